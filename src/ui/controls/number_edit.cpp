/*
 * Implements the spin and calc edits as write-through editors of an optional number. Each user
 * edit goes through userEdited(), which writes a complete value to the bound field at once and
 * leaves half-typed text alone. commit(), run when focus is lost or Enter is pressed, either
 * stores what is shown or puts back the field's value or the last value. refresh(), connected to
 * the link's dataChanged, shows the field's value. last_ and noteValue() make valueChanged fire
 * once for each new value, and userModified_ marks an edit not yet written.
 */
#include "ui/controls/number_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <algorithm>

#include "platform/format.h"
#include "ui/controls/input_notes.h"

namespace pelmora::ui {

using WriteResult = FieldLink::WriteResult;

namespace {

// A whole number of the text, unclamped; nullopt for an empty or partial text.
std::optional<qint64> wholeNumber(const QString& text) {
    bool ok = false;
    // toLongLong fails on partial texts such as "-", on empty text and on numbers beyond 64 bits.
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- SpinEdit

SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent), DataAware(this) {
    connect(link_, &FieldLink::dataChanged, this, &SpinEdit::refresh);
    // textEdited, not textChanged, so setText from refresh or showValue is not taken as a user
    // edit.
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpinEdit::userEdited);
}

SpinEdit::SpinEdit(DataSource* source, const std::string& field, QWidget* parent)
    : SpinEdit(parent) {
    bind(source, field);
}

std::optional<int> SpinEdit::value() const {
    const auto v = wholeNumber(lineEdit()->text());
    // Out of the range counts as no value: 0 typed with the range 1..10 reads as nullopt.
    if (!v || *v < min_ || *v > max_) return std::nullopt;
    return int(*v);
}

void SpinEdit::setRange(int minimum, int maximum) {
    min_ = minimum;
    // A maximum below the minimum is raised to it: setRange(5, 2) gives 5..5.
    max_ = std::max(minimum, maximum);
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    (void)pos;
    // Full-width forms become ASCII first, so the checks see ASCII digits.
    input = AsciiNumberText(input);
    QString why = NumberTypingRefusal(input, NumberForm{min_ < 0, 0, 12});
    const auto v = wholeNumber(input);
    // Typing on can only take a number further from zero.
    if (why.isEmpty() && v && ((*v > max_ && *v > 0) || (*v < min_ && *v < 0)))
        why = WholeNumberRangeMessage(min_, max_);
    // Example: with the range -5..100, "-6" and "101" are refused, while "0" with the range 1..100
    // is let through as Intermediate.
    if (!why.isEmpty()) {
        // The note is deferred to after this event, and the key is refused.
        ShowInputNote(const_cast<SpinEdit*>(this), why);
        return QValidator::Invalid;
    }
    // Empty text is accepted: it means no value.
    if (input.trimmed().isEmpty()) return QValidator::Acceptable;
    // A number short of the range is Intermediate: it can be typed, but commit() does not store
    // it.
    return v && *v >= min_ && *v <= max_ ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString&) const {
    // A number out of the range is not brought into it: commit() leaves the value as it was.
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    const auto v = value();
    // With no whole number shown both directions are enabled, since stepping then starts from 0.
    if (!v) return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (*v < max_) e |= StepUpEnabled;
    if (*v > min_) e |= StepDownEnabled;
    return e;
}

void SpinEdit::stepBy(int steps) {
    const auto v = wholeNumber(lineEdit()->text());
    // No value starts at 0 rather than 0 plus steps: with the range 1..10 and an empty edit, one
    // step up gives 1 after the clamp.
    const qint64 next = v ? *v + steps : 0;
    lineEdit()->setText(QString::number(std::clamp<qint64>(next, min_, max_)));
    lineEdit()->selectAll();
    // Counted as a user edit, so the stepped value is written and announced.
    userEdited();
}

void SpinEdit::showValue(std::optional<int> value) {
    lineEdit()->setText(value ? QString::number(*value) : QString());
    noteValue();
}

void SpinEdit::noteValue() {
    const auto v = value();
    // Half-typed text keeps last_, so no signal fires until a complete value appears.
    if (!lineEdit()->text().trimmed().isEmpty() && !v) return;  // half typed
    if (v == last_) return;
    last_ = v;
    Q_EMIT valueChanged();
}

bool SpinEdit::write(std::optional<int> value) {
    if (!link_->isBound()) return true;
    const auto written = link_->writeOrClear(
        value.has_value(), [&value](engine::Field& f) { f.setAsInteger(*value); });
    if (written == WriteResult::Written) return true;
    // On Refused or Invalid the edit shows the field's value again, and false tells the caller
    // nothing was stored.
    refresh();
    return false;
}

void SpinEdit::setValue(std::optional<int> value) {
    if (value) value = std::clamp(*value, min_, max_);
    showValue(value);
    // An unbound edit always counts as written.
    if (write(value)) userModified_ = false;
}

void SpinEdit::refresh() {
    if (!link_->isBound()) return;
    const auto field = link_->field();
    // A null or missing field shows as empty text.
    showValue(field && !field->isNull() ? std::optional<int>(field->asInteger()) : std::nullopt);
    userModified_ = false;
}

void SpinEdit::userEdited() {
    userModified_ = true;
    const QString t = lineEdit()->text();
    const auto v = value();
    // Half-typed or out-of-range text is not written; userModified_ stays set for commit().
    if (!t.trimmed().isEmpty() && !v) return;  // half typed or out of the range for now
    if (write(v)) userModified_ = false;
    noteValue();
}

void SpinEdit::commit() {
    const auto typed = wholeNumber(lineEdit()->text());
    if (typed && (*typed < min_ || *typed > max_)) {
        // Not stored: the value stays as it was, and the user is told why.
        ShowInputNote(this, WholeNumberRangeMessage(min_, max_));
    } else if (lineEdit()->text().trimmed().isEmpty() || typed) {
        const std::optional<int> v = typed ? std::optional<int>(int(*typed)) : std::nullopt;
        // Only an edit that is still unwritten is written now; showValue leaves the flag
        // untouched.
        const bool pending = userModified_;
        // Shows the number in its plain form: " 007" shows as 7.
        showValue(v);
        if (pending && write(v)) userModified_ = false;
        return;
    }
    // Reached for a number out of the range or for text that is no number: a bound edit shows the
    // field's value, an unbound one the last complete value.
    if (link_->isBound())
        refresh();
    else
        showValue(last_);
    userModified_ = false;
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QAbstractSpinBox::focusOutEvent(event);
    // The base class handles the event first; only a real end of editing commits.
    if (endsEditing(event)) commit();
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // Commits before the base class handles the key, so whatever the key sets off next sees the
    // stored value.
    if (isEnterKey(event)) commit();
    QAbstractSpinBox::keyPressEvent(event);
}

// ---------------------------------------------------------------- CalcEdit

CalcEdit::CalcEdit(QWidget* parent) : QLineEdit(parent), DataAware(this) {
    setValidator(new NumberValidator({}, this, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(link_, &FieldLink::dataChanged, this, &CalcEdit::refresh);
    connect(this, &QLineEdit::textEdited, this, &CalcEdit::userEdited);
}

CalcEdit::CalcEdit(DataSource* source, const std::string& field, QWidget* parent)
    : CalcEdit(parent) {
    bind(source, field);
}

std::optional<double> CalcEdit::value() const { return NumberOfText(text()); }

void CalcEdit::noteValue() {
    const auto v = value();
    if (!isBlank() && !v) return;  // half typed
    if (v == last_) return;
    last_ = v;
    Q_EMIT valueChanged();
}

void CalcEdit::refresh() {
    if (!link_->isBound()) return;
    const auto field = link_->field();
    // Shows the field's own text rather than a formatted double.
    setText(field ? field->asString() : QString());
    userModified_ = false;
    noteValue();
}

void CalcEdit::setValue(std::optional<double> value) {
    // Unlike typing, a value set in code is shown in FloatToStr's form before it is written.
    setText(value ? FloatToStr(*value) : QString());
    noteValue();
    if (!link_->isBound()) return;
    const auto written = link_->writeOrClear(value.has_value(),
                                             [&value](engine::Field& f) { f.setAsFloat(*value); });
    if (written == WriteResult::Written)
        userModified_ = false;
    else
        refresh();
}

void CalcEdit::userEdited() {
    userModified_ = true;
    if (!isBlank() && !value()) return;  // half typed
    if (link_->isBound()) {
        const QString t = text().trimmed();
        // Writes the trimmed text and lets the field convert it, so the field's own parsing
        // decides what is stored.
        switch (link_->write([&t](engine::Field& f) { f.setAsString(t); })) {
            case WriteResult::Written:
                userModified_ = false;
                break;
            // userModified_ stays set and the text is left as typed, so the user can go on typing.
            case WriteResult::Invalid:
                return;  // a fraction for a whole-number field
            case WriteResult::Refused:
                refresh();
                return;
        }
    } else {
        // Unbound, nothing is left to write.
        userModified_ = false;
    }
    noteValue();
}

void CalcEdit::commit() {
    // Blank or a number: an unwritten edit is written first.
    if (isBlank() || value()) {
        if (userModified_) userEdited();
        // Even after a successful write, a bound edit shows the field's value in the field's own
        // text.
        if (link_->isBound()) refresh();
        return;
    }
    // Not a number: the edit goes back to the value it had.
    if (link_->isBound())
        refresh();
    else
        setText(last_ ? FloatToStr(*last_) : QString());
    userModified_ = false;
}

void CalcEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (endsEditing(event)) commit();
}

void CalcEdit::keyPressEvent(QKeyEvent* event) {
    if (isEnterKey(event)) commit();
    QLineEdit::keyPressEvent(event);
}

}  // namespace pelmora::ui
