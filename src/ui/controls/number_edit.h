#pragma once
// Number edits that can hold no value: a spin edit for whole numbers and a number edit for
// amounts. Empty text is no value; bound to a field, empty text stores null and null shows as
// empty text. Unbound, they are plain editors read through value().

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <cstdint>
#include <optional>

#include "ui/controls/field_link.h"
#include "ui/controls/number_input.h"

namespace pelmora::ui {

// Whole numbers between minimum() and maximum() (by default the 32-bit range), typed by the
// rule of number_text.h: digits, and a minus sign when the range allows negative numbers. A key
// that would take the number past the range on its side of zero is not taken; a number short of
// the range (0 where it starts at 1) may be typed, but when the edit loses the focus or Enter is
// pressed it is not stored and the value stays as it was. Either is told in a note below the
// edit. Stepping from no value starts at 0 brought into the range.
class SpinEdit : public QAbstractSpinBox, public DataAware {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    SpinEdit(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // nullopt when the edit is empty or holds no whole number in the range yet.
    std::optional<int> value() const;
    // Shows the value, brought into the range (empty for nullopt); bound, writes it.
    void setValue(std::optional<int> value);
    // A value shown already stays as it is until it is edited.
    void setRange(int minimum, int maximum);
    int minimum() const { return min_; }
    int maximum() const { return max_; }

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

Q_SIGNALS:
    // The value changed (typed, stepped, set in code, or the field's value shown).
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void userEdited();
    void commit();
    void showValue(std::optional<int> value);
    void noteValue();
    bool write(std::optional<int> value);

    int min_ = INT32_MIN;
    int max_ = INT32_MAX;
    std::optional<int> last_;
    bool userModified_ = false;
};

// Decimal numbers typed by the rule of number_text.h ("12", "-0.5", "3."; with a minus sign and
// any number of decimals); a refused key is told in a note
// below the edit. An amount typed here is written as typed (converted by the field); the
// field's value shows as the field's text. No calculator drops down.
class CalcEdit : public QLineEdit, public DataAware {
    Q_OBJECT
public:
    explicit CalcEdit(QWidget* parent = nullptr);
    CalcEdit(DataSource* source, const std::string& field, QWidget* parent = nullptr);

    // nullopt when the edit is empty or holds no number yet ("-", ".").
    std::optional<double> value() const;
    bool isBlank() const { return text().trimmed().isEmpty(); }
    // Shows the value (empty for nullopt); bound, writes it.
    void setValue(std::optional<double> value);

Q_SIGNALS:
    // The value changed (typed, set in code, or the field's value shown).
    void valueChanged();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void userEdited();
    void commit();
    void noteValue();

    std::optional<double> last_;
    bool userModified_ = false;
};

// The same controls: bound through their DataAware members or their second constructors.
using DBSpinEdit = SpinEdit;
using DBCalcEdit = CalcEdit;

}  // namespace pelmora::ui
