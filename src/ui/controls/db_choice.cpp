/*
 * Implements the data-aware check box and radio group. Each control connects its link's
 * dataChanged to refresh(), which reads the field and shows it. Each also connects a user-action
 * signal to a handler that writes through link_->write(). When that write does not come back
 * Written, the handler calls refresh() so the control shows what is stored. Unbound, refresh() and
 * the writes are skipped, but the radio group still shows and reports its choice. Radio buttons
 * carry their item index as their id in group_, so checkedId() and idClicked give item indexes
 * directly.
 */
#include "ui/controls/db_choice.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

namespace pelmora::ui {

using WriteResult = FieldLink::WriteResult;

// ---------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), DataAware(this) {
    // Runs whenever the link reports a data change, so the box follows the field.
    connect(link_, &FieldLink::dataChanged, this, &DBCheckBox::refresh);
    // clicked comes from the user (or click()), not from setChecked(), so refresh() showing the
    // field never writes it back.
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::userClicked);
}

DBCheckBox::DBCheckBox(const QString& text, DataSource* source, const std::string& field,
                       QWidget* parent)
    : DBCheckBox(parent) {
    setText(text);
    bind(source, field);
}

void DBCheckBox::setValueChecked(const QString& value) {
    checked_ = value;
    refresh();
}

void DBCheckBox::setValueUnchecked(const QString& value) {
    unchecked_ = value;
    refresh();
}

void DBCheckBox::setValues(const QString& checked, const QString& unchecked) {
    checked_ = checked;
    unchecked_ = unchecked;
    refresh();
}

void DBCheckBox::refresh() {
    if (!link_->isBound()) return;
    bool on = false;
    // A missing or null field leaves on false, so null shows unticked.
    if (const auto field = link_->field(); field && !field->isNull()) {
        if (field->type() == engine::FieldType::Boolean) {
            on = field->asBoolean();
        } else {
            const QString text = field->asString();
            // For example, with checked_ "Y;1" and field text "y", the comparison with "Y" ignores
            // case and ticks the box.
            for (const QString& v : checked_.split(QLatin1Char(';')))
                if (text.compare(v, Qt::CaseInsensitive) == 0) on = true;
        }
    }
    setChecked(on);
}

void DBCheckBox::userClicked(bool on) {
    if (!link_->isBound()) return;
    // Only the first of the ';'-separated values is written: "Y;1" writes "Y", "N;0" writes "N".
    const QString value = (on ? checked_ : unchecked_).section(QLatin1Char(';'), 0, 0);
    const auto written = link_->write([&](engine::Field& f) {
        if (f.type() == engine::FieldType::Boolean)
            f.setAsBoolean(on);
        else
            f.setAsString(value);
    });
    // Invalid or refused writes put the box back to the stored value instead of leaving an
    // unstored tick.
    if (written != WriteResult::Written) refresh();
}

// ---------------------------------------------------------------- DBRadioGroup

DBRadioGroup::DBRadioGroup(QWidget* parent)
    : QGroupBox(parent),
      DataAware(this),
      group_(new QButtonGroup(this)),
      grid_(new QGridLayout(this)) {
    group_->setExclusive(true);
    connect(link_, &FieldLink::dataChanged, this, &DBRadioGroup::refresh);
    // The id passed is the one setItems() gave the button, which is the item's index.
    connect(group_, &QButtonGroup::idClicked, this, &DBRadioGroup::choose);
}

DBRadioGroup::DBRadioGroup(const QString& title, DataSource* source, const std::string& field,
                           QWidget* parent)
    : DBRadioGroup(parent) {
    setTitle(title);
    bind(source, field);
}

void DBRadioGroup::setItems(const QStringList& captions, const QStringList& values) {
    // Deleting each button also takes it out of the grid, so layOut() starts from an empty grid.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    captions_ = captions;
    // Values of another length than the captions are dropped, so values() falls back to the
    // captions.
    values_ = values.size() == captions.size() ? values : QStringList();
    for (int i = 0; i < captions_.size(); ++i)
        group_->addButton(new QRadioButton(captions_[i], this), i);
    layOut();
    refresh();
}

void DBRadioGroup::setColumns(int columns) {
    // At least one column, so layOut() never divides by zero.
    columns_ = std::max(1, columns);
    layOut();
}

void DBRadioGroup::layOut() {
    const int n = int(captions_.size());
    // rows is columns rounded up: 5 items in 2 columns give 3 rows, and item 4 lands at row 1,
    // column 1. With no items the loop does not run.
    const int rows = (n + columns_ - 1) / columns_;
    // Items run down the first column, then the next, as the classic radio group lays them out.
    for (int i = 0; i < n; ++i)
        grid_->addWidget(button(i), rows ? i % rows : 0, rows ? i / rows : 0);
}

QRadioButton* DBRadioGroup::button(int index) const {
    return qobject_cast<QRadioButton*>(group_->button(index));
}

// -1 when no button is checked.
int DBRadioGroup::itemIndex() const { return group_->checkedId(); }

// An index with no button, such as -1 or one past the end, clears the selection.
void DBRadioGroup::showIndex(int index) {
    if (QAbstractButton* b = group_->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; release it to show no choice.
    if (QAbstractButton* b = group_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted just
        // for this.
        group_->setExclusive(false);
        b->setChecked(false);
        group_->setExclusive(true);
    }
}

void DBRadioGroup::setItemIndex(int index) {
    // Choosing the shown item again neither writes nor signals.
    if (index == itemIndex()) return;
    if (link_->isBound()) {
        // choose() writes and signals, or on failure re-shows the field without signalling.
        choose(index);
        return;
    }
    showIndex(index);
    Q_EMIT itemChanged(itemIndex());
}

void DBRadioGroup::refresh() {
    if (!link_->isBound()) return;
    int index = -1;
    if (const auto field = link_->field(); field && !field->isNull()) {
        const QString text = field->asString();
        index = int(values().indexOf(text));
    }
    showIndex(index);
}

void DBRadioGroup::choose(int index) {
    if (link_->isBound()) {
        const QStringList vals = values();
        // An index with no value, such as -1, writes an empty string.
        const QString value = index >= 0 && index < vals.size() ? vals[index] : QString();
        if (link_->write([&value](engine::Field& f) { f.setAsString(value); }) !=
            WriteResult::Written) {
            refresh();
            return;
        }
        // A user click has already checked the button, but setItemIndex() relies on this to show
        // the choice.
        showIndex(index);
    }
    // Reports the index actually checked, which may be -1.
    Q_EMIT itemChanged(itemIndex());
}

}  // namespace pelmora::ui
