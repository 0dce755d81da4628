/*
 * Connects the typed-number rule to Qt inputs. NumberValidator maps full-width characters to ASCII
 * and asks NumberTypingRefusal whether the text can still become a number of its form; on a
 * refusal it shows the reason below the note field and rejects the key. NumberSpinBox adds the
 * same mapping to QSpinBox's own range check and states the range in a note.
 */
#include "ui/controls/number_input.h"

#include <QLineEdit>

#include "ui/controls/input_notes.h"

namespace pelmora::ui {

NumberValidator::NumberValidator(const NumberForm& form, QWidget* noteField, QObject* parent)
    : QValidator(parent), form_(form), noteField_(noteField) {}

QValidator::State NumberValidator::validate(QString& input, int&) const {
    input = AsciiNumberText(input);
    if (const QString why = NumberTypingRefusal(input, form_); !why.isEmpty()) {
        ShowInputNote(noteField_, why);
        return Invalid;
    }
    // A blank text is Acceptable so that the input can be cleared. A partial text such as "-" or
    // "12." passes the refusal check, but NumberOfText gives nullopt for it, so it stays
    // Intermediate.
    return input.trimmed().isEmpty() || NumberOfText(input) ? Acceptable : Intermediate;
}

void SetNumberInput(QLineEdit* edit, const NumberForm& form) {
    // The edit is both the parent and the note field, so the validator is deleted with the edit
    // and notes appear below the edit itself.
    edit->setValidator(new NumberValidator(form, edit, edit));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QString WholeNumberRangeMessage(int minimum, int maximum) {
    return QStringLiteral("此处只能输入%1到%2之间的整数。").arg(minimum).arg(maximum);
}

NumberSpinBox::NumberSpinBox(QWidget* parent) : QSpinBox(parent) {}

QValidator::State NumberSpinBox::validate(QString& input, int& pos) const {
    input = AsciiNumberText(input);
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state == QValidator::Invalid)
        ShowInputNote(const_cast<NumberSpinBox*>(this),
                      WholeNumberRangeMessage(minimum(), maximum()));
    return state;
}

void NumberSpinBox::fixup(QString& input) const {
    // Called when the editing ends with a text that is no number of the range.
    ShowInputNote(const_cast<NumberSpinBox*>(this), WholeNumberRangeMessage(minimum(), maximum()));
    QSpinBox::fixup(input);
}

}  // namespace pelmora::ui
