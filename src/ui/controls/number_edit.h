#pragma once
// Number edits that can hold no value: a spin edit for whole numbers and a number edit for
// amounts. Empty text is no value; bound to a field, empty text stores null and null shows as
// empty text. Unbound, they are plain editors read through value().

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <cstdint>
#include <optional>

#include "ui/controls/field_link.h"

namespace pelmora::ui {

// Whole numbers between minimum() and maximum() (by default the 32-bit range). Typing is
// limited to digits (and a minus sign when the range allows negative numbers); a number
// outside the range may be typed and is brought into it when the edit loses the focus or Enter
// is pressed. Stepping from no value starts at 0 brought into the range.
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

// Decimal numbers with an optional minus sign ("12", "-0.5", "3."). An amount typed here is
// written as typed (converted by the field); the field's value shows as the field's text. No
// calculator drops down.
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
