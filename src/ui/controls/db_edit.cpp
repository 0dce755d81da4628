/*
 * Implements the data-aware line edit, masked edit, memo and label. DBEdit sends each keystroke
 * through userEdited() into the field. The write result decides whether the text stays pending
 * (Invalid) or is replaced by the stored value (Refused). Enter and a finished focus-out run
 * commit(), which retries pending text and then shows the field. DBMaskEdit reuses that path and
 * overrides only what is written, turning an empty mask into an empty text. DBMemo measures each
 * change in stored bytes, where a line break counts one extra, trims it through MendStoredText,
 * writes "\r\n" line breaks and tells teller_ what was cut.
 */
#include "ui/controls/db_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "base/gbk.h"

namespace pelmora::ui {

using WriteResult = FieldLink::WriteResult;

// ---------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent), DataAware(this), validator_(new StoredTextValidator(0, this)) {
    // Starts with no limit; refresh() and setMaxBytes() set the one in force.
    setValidator(validator_);
    connect(link_, &FieldLink::dataChanged, this, &DBEdit::refresh);
    // textEdited is not sent by setText() in refresh(), so showing the field never writes it back.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::userEdited);
}

DBEdit::DBEdit(DataSource* source, const std::string& field, QWidget* parent) : DBEdit(parent) {
    bind(source, field);
}

void DBEdit::setMaxBytes(int maxBytes) {
    maxBytes_ = maxBytes;
    validator_->setMaxBytes(this->maxBytes());
}

int DBEdit::maxBytes() const {
    // setMaxBytes(-1) gives 0 (no limit), 0 on a 30-byte field gives 30, and 8 gives 8.
    if (maxBytes_ < 0) return 0;
    return maxBytes_ > 0 ? maxBytes_ : link_->fieldSize();
}

QString DBEdit::textForField(const engine::Field& field) const { return field.asString(); }

QString DBEdit::textToWrite() const { return text(); }

void DBEdit::refresh() {
    validator_->setMaxBytes(maxBytes());
    if (!link_->isBound()) return;
    const auto field = link_->field();
    // Goes through textForField() so a subclass can shape what is shown.
    setText(field ? textForField(*field) : QString());
    userModified_ = false;
}

void DBEdit::userEdited() {
    if (!link_->isBound()) return;
    const QString value = textToWrite();
    switch (link_->write([&value](engine::Field& f) { f.setAsString(value); })) {
        case WriteResult::Written:
            userModified_ = false;
            break;
        // A text that does not convert stays as typed and is marked pending for commit() to retry.
        case WriteResult::Invalid:
            userModified_ = true;
            break;
        // A refused write puts the stored value back at once.
        case WriteResult::Refused:
            refresh();
            break;
    }
}

void DBEdit::commit() {
    if (!link_->isBound()) return;
    // Even after a retry, refresh() shows the stored value, so a text that still does not convert
    // is replaced.
    if (userModified_) userEdited();
    refresh();
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (endsEditing(event)) commit();
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    // Committed before the base handling, so the field is already written when the base class
    // reacts to Enter.
    if (isEnterKey(event)) commit();
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- DBMaskEdit

DBMaskEdit::DBMaskEdit(QWidget* parent) : DBEdit(parent) {}

DBMaskEdit::DBMaskEdit(DataSource* source, const std::string& field, const QString& mask,
                       QWidget* parent)
    : DBEdit(parent) {
    setEditMask(mask);
    bind(source, field);
}

void DBMaskEdit::setEditMask(const QString& mask) {
    // The mask limits the length itself.
    setMaxBytes(-1);
    // A scratch edit with the same mask yields the text of the mask with nothing typed, for
    // textToWrite() to compare against.
    QLineEdit probe;
    probe.setInputMask(mask);
    blankText_ = probe.text();
    // The mask is set after probing; refresh() then shows the field within it.
    setInputMask(mask);
    refresh();
}

QString DBMaskEdit::textToWrite() const {
    const QString t = text();
    // An untyped mask writes an empty text instead of its literal characters.
    return t == blankText_ ? QString() : t;
}

// ---------------------------------------------------------------- DBMemo

namespace {

// Stored bytes of one character of the memo: a line break is stored as "\r\n".
int storedBytes(const QString& piece) {
    // The byte length plus one for each "\n", since storage turns it into "\r\n": "ab\n" counts
    // one more than its GBK length.
    return gbk::byteLength(piece) + int(piece.count(QLatin1Char('\n')));
}

}  // namespace

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent), DataAware(this), teller_(new StoredTextTeller(this)) {
    connect(link_, &FieldLink::dataChanged, this, &DBMemo::refresh);
    // textChanged also fires for setPlainText(), which is why userChanged() checks loading_.
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::userChanged);
}

DBMemo::DBMemo(DataSource* source, const std::string& field, QWidget* parent) : DBMemo(parent) {
    bind(source, field);
}

// Only stored; the next change is measured against it.
void DBMemo::setMaxBytes(int maxBytes) { maxBytes_ = maxBytes; }

int DBMemo::maxBytes() const {
    if (maxBytes_ < 0) return 0;
    // A memo field's size of 0 leaves the memo unlimited.
    return maxBytes_ > 0 ? maxBytes_ : link_->fieldSize();
}

QString DBMemo::storedText() const {
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void DBMemo::refresh() {
    if (!link_->isBound()) return;
    const auto field = link_->field();
    QString t = field ? field->asString() : QString();
    // Both stored forms become "\n": "a\r\nb\rc" reads as "a\nb\nc".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    loading_ = true;
    setPlainText(t);
    loading_ = false;
    // The baseline from which the next change's size is worked out.
    before_ = t;
}

void DBMemo::userChanged() {
    if (loading_) return;
    QString text = toPlainText();
    int pos = textCursor().position();
    QString dropped;
    // The change's size is the growth since before_; pasting 5 characters into 10 gives 5. Bytes
    // are counted with storedBytes.
    const StoredTextCut cut = MendStoredText(
        text, pos, maxBytes(), int(text.size() - before_.size()), dropped, storedBytes);
    // Only a mended text is put back, with the caret at pos. loading_ keeps this from re-entering.
    if (text != toPlainText()) {
        loading_ = true;
        setPlainText(text);
        QTextCursor cursor = textCursor();
        cursor.setPosition(pos);
        setTextCursor(cursor);
        loading_ = false;
    }
    before_ = text;
    // The "\r\n" form is written; a failed write shows the stored text again.
    if (link_->isBound()) {
        const QString value = storedText();
        if (link_->write([&value](engine::Field& f) { f.setAsString(value); }) !=
            WriteResult::Written)
            refresh();
    }
    // The teller hears what was dropped and the limit after the write, also when unbound.
    teller_->note(dropped, cut, maxBytes());
}

// ---------------------------------------------------------------- DBLabel

DBLabel::DBLabel(QWidget* parent) : QLabel(parent), DataAware(this) {
    connect(link_, &FieldLink::dataChanged, this, &DBLabel::refresh);
}

DBLabel::DBLabel(DataSource* source, const std::string& field, QWidget* parent) : DBLabel(parent) {
    bind(source, field);
}

void DBLabel::refresh() {
    // Unlike the editors it has no bound check; without a field it shows an empty text.
    const auto field = link_->field();
    setText(field ? field->asString() : QString());
}

}  // namespace pelmora::ui
