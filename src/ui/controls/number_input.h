#pragma once
// Inputs of numbers that keep to the one rule of typed numbers (number_text.h): a key that would
// make the text no number of the input's form is not taken, and a note just below the input
// says why (ShowInputNote); every other key is taken. Full-width digits and minus signs are
// taken as their ASCII forms.

#include <QSpinBox>
#include <QValidator>

#include "ui/controls/number_text.h"

class QLineEdit;

namespace pelmora::ui {

class NumberValidator : public QValidator {
    Q_OBJECT
public:
    // `noteField`: the control the notes are shown below (the edit itself, or the control it is
    // part of); the validator belongs to `parent`.
    NumberValidator(const NumberForm& form, QWidget* noteField, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    NumberForm form_;
    QWidget* noteField_;
};

// Makes `edit` an input of numbers of the form: its validator, the text right-aligned.
void SetNumberInput(QLineEdit* edit, const NumberForm& form);

// "此处只能输入1到12之间的整数。"
QString WholeNumberRangeMessage(int minimum, int maximum);

// A spin box whose refused keys, and a number out of its range left when the editing ends (it
// goes back to the value it had), are told in a note below it.
class NumberSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

}  // namespace pelmora::ui
