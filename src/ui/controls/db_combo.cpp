/*
 * Implements the two data-aware combo boxes and helpers that fill and size them. DBComboBox writes
 * the item text when the user picks an item, and in editable mode every keystroke as well. Any
 * write that is not Written makes it show the field's value again, and losing the focus commits
 * and re-shows. DBLookupComboBox keeps a second DataSource, list_, as its item source: item text
 * is the list field and item data is the key. Every change to that dataset rebuilds the items. The
 * bound field's key is matched to an item through findData().
 */
#include "ui/controls/db_combo.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

#include "base/gbk.h"
#include "ui/combo_fill.h"

namespace pelmora::ui {

using WriteResult = FieldLink::WriteResult;

// ---------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), DataAware(this) {
    connect(link_, &FieldLink::dataChanged, this, &DBComboBox::refresh);
    // activated comes only from the user's choice, so setting the index in code writes nothing.
    connect(this, &QComboBox::activated, this, [this](int index) { write(itemText(index)); });
    // Runs the local setEditable(), which builds the line edit's validator and typing hook.
    setEditable(true);
}

DBComboBox::DBComboBox(DataSource* source, const std::string& field, QWidget* parent)
    : DBComboBox(parent) {
    bind(source, field);
}

void DBComboBox::setEditable(bool editable) {
    // Skips only when nothing would change. An editable box that has no validator_ yet is still
    // set up.
    if (editable == isEditable() && (validator_ || !editable)) return;
    QComboBox::setEditable(editable);
    setUpEditor();
    refresh();
}

void DBComboBox::setUpEditor() {
    // A list-only box has no line edit, so validator_ stays null and setMaxBytes() only stores the
    // setting.
    validator_ = nullptr;
    QLineEdit* editor = lineEdit();
    if (!editor) return;
    // Typed texts are not added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    validator_ = new StoredTextValidator(maxBytes(), editor);
    editor->setValidator(validator_);
    // textEdited is sent for typing, not for setEditText() in refresh(), so showing the field does
    // not write it back.
    connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) {
        userModified_ = true;
        write(text);
    });
}

void DBComboBox::setMaxBytes(int maxBytes) {
    maxBytes_ = maxBytes;
    // The validator gets the limit in force, not the raw setting.
    if (validator_) validator_->setMaxBytes(this->maxBytes());
}

int DBComboBox::maxBytes() const {
    // Negative means no limit (0). Zero takes the field size, so a 20-byte field gives 20. A
    // positive value is used as given.
    if (maxBytes_ < 0) return 0;
    return maxBytes_ > 0 ? maxBytes_ : link_->fieldSize();
}

void DBComboBox::refresh() {
    // The limit is renewed before the bound check, on every refresh.
    if (validator_) validator_->setMaxBytes(maxBytes());
    if (!link_->isBound()) return;
    const auto field = link_->field();
    const QString text = field ? field->asString() : QString();
    // Keeps the index and text changes below from reaching the box's listeners.
    const QSignalBlocker block(this);
    // findText() gives -1 for a text not in the list, so a list-only box then shows no item.
    setCurrentIndex(findText(text));
    // An editable box shows the field's text even when it is not an item.
    if (isEditable()) setEditText(text);
    userModified_ = false;
}

void DBComboBox::write(const QString& text) {
    if (!link_->isBound()) return;
    // A result other than Written shows the stored value again, replacing what was typed.
    if (link_->write([&text](engine::Field& f) { f.setAsString(text); }) == WriteResult::Written)
        userModified_ = false;
    else
        refresh();
}

void DBComboBox::commit() {
    if (!link_->isBound()) return;
    // Writes typed text still pending, then shows the stored value whatever came of it.
    if (userModified_ && isEditable()) write(currentText());
    refresh();
}

void DBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // The base handling runs first; the field is committed only when endsEditing() judges the edit
    // finished.
    if (endsEditing(event)) commit();
}

void DBComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Sent after the list has closed, whether or not an item was chosen.
    Q_EMIT closeUp();
}

// ---------------------------------------------------------------- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(QWidget* parent)
    : QComboBox(parent), DataAware(this), list_(new DataSource(this)) {
    connect(link_, &FieldLink::dataChanged, this, &DBLookupComboBox::refresh);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::choose);
    // Every reload, insert, delete or change in the list dataset rebuilds the items.
    connect(list_, &DataSource::dataSetChanged, this, &DBLookupComboBox::refill);
    connect(list_, &DataSource::rowInserted, this, &DBLookupComboBox::refill);
    connect(list_, &DataSource::rowRemoved, this, &DBLookupComboBox::refill);
    connect(list_, &DataSource::rowChanged, this, &DBLookupComboBox::refill);
}

DBLookupComboBox::DBLookupComboBox(DataSource* source, const std::string& field, QWidget* parent)
    : DBLookupComboBox(parent) {
    bind(source, field);
}

void DBLookupComboBox::setListSource(engine::Dataset* list, const std::string& keyField,
                                     const std::string& listField) {
    keyField_ = keyField;
    listField_ = listField;
    // With the same dataset only the field names are new, so the items are rebuilt here.
    if (list_->dataSet() == list)
        refill();
    else
        list_->setDataSet(list);
}

engine::Dataset* DBLookupComboBox::listDataSet() const { return list_->dataSet(); }

void DBLookupComboBox::refill() {
    // The shown key is saved before clear() so an unbound box can reselect it afterwards.
    const QString shown = keyValue();
    const QSignalBlocker block(this);
    clear();
    engine::Dataset* ds = list_->dataSet();
    if (ds && ds->active()) {
        const int kf = ds->fieldIndex(keyField_);
        const int lf = ds->fieldIndex(listField_);
        // A key or list field the dataset lacks leaves the list empty.
        if (kf >= 0 && lf >= 0) {
            // Read by position so that the list's cursor does not move.
            const int n = ds->recordCount();
            for (int i = 0; i < n; ++i)
                addItem(cellText(ds->valueAt(i, lf)), cellText(ds->valueAt(i, kf)));
        }
    }
    // Bound, the field decides the item. Unbound, the saved key is found again, giving no item if
    // its row is gone.
    if (link_->isBound())
        refresh();
    else
        setCurrentIndex(shown.isEmpty() ? -1 : findData(shown));
}

void DBLookupComboBox::refresh() {
    if (!link_->isBound()) return;
    const auto field = link_->field();
    // A null field gives an empty key, which shows no item, as does a key with no matching row.
    const QString key = field && !field->isNull() ? field->asString() : QString();
    const QSignalBlocker block(this);
    setCurrentIndex(key.isEmpty() ? -1 : findData(key));
}

QString DBLookupComboBox::keyValue() const {
    return currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
}

void DBLookupComboBox::choose(int index) {
    // -1 (Shift+Del) or an index out of range gives an empty key.
    const QString key = index >= 0 && index < count() ? itemData(index).toString() : QString();
    if (link_->isBound()) {
        // When the write fails, the field's key is shown again and keyChosen is not sent.
        if (link_->write([&key](engine::Field& f) { f.setAsString(key); }) !=
            WriteResult::Written) {
            refresh();
            return;
        }
    }
    {
        // Blocked so listeners hear only keyChosen, after the item is shown.
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }
    Q_EMIT keyChosen(key);
}

void DBLookupComboBox::setKeyValue(const QString& key) {
    if (link_->isBound()) {
        // keyChosen is sent only for a written key. refresh() then shows whatever the field holds.
        if (link_->write([&key](engine::Field& f) { f.setAsString(key); }) == WriteResult::Written)
            Q_EMIT keyChosen(key);
        refresh();
        return;
    }
    // Unbound, it only selects; no keyChosen is sent.
    setCurrentIndex(key.isEmpty() ? -1 : findData(key));
}

void DBLookupComboBox::setDropDownWidth(int width) {
    dropDownWidth_ = std::max(0, width);
    // The minimum width of the list view; 0 puts no floor under it, so it follows the box.
    view()->setMinimumWidth(dropDownWidth_);
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    // Shift+Del clears the choice by writing an empty key.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ShiftModifier)) {
        choose(-1);
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DBLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    Q_EMIT closeUp();
}

// ---------------------------------------------------------------- helpers

void FillDBComboFromTable(DBComboBox* box, const std::string& fileType, const QString& filter,
                          const std::string& fieldName) {
    {
        // Filling changes items and index, so the box's signals are held until the field's text is
        // shown again below.
        const QSignalBlocker block(box);
        FillComboFromTable(box, fileType, filter, fieldName);
    }
    box->refresh();
}

void FitLookupDropDown(DBLookupComboBox* box) {
    // The items are the list-field texts of the list dataset's rows, in its order.
    int longest = 0;
    for (int i = 0; i < box->count(); ++i)
        longest = std::max(longest, gbk::byteLength(box->itemText(i)));
    const int zeroWidth = QFontMetrics(box->font()).horizontalAdvance(QLatin1Char('0'));
    // For a longest text of 12 bytes and a "0" 7 pixels wide, this is 12 × 7 + 25 = 109.
    const int wanted = longest * zeroWidth + 25;
    // Only widens. When the box is already wide enough, any earlier drop-down width stays.
    if (wanted > box->width()) box->setDropDownWidth(wanted);
}

}  // namespace pelmora::ui
