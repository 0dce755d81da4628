#pragma once
// Answering the program's input dialog (ui/input_query.h) from a test: the answer is scheduled
// before the code under test opens the dialog, and given once it shows, as a user gives it.

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "support/typing.h"

namespace pelmora::test {

// Answers the next InputQueryEx: the text typed over what the box holds (an empty text deletes
// it) and OK clicked, or Cancel clicked when `text` is null. `asked`, when given, counts the
// dialogs answered.
inline void answerInput(const QString& text, int* asked = nullptr) {
    QTimer::singleShot(0, [text, asked] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("InputQueryEx") && w->isVisible()) {
                if (asked) ++*asked;
                if (!text.isNull()) {
                    auto* edit = w->findChild<QLineEdit*>(QStringLiteral("Edit"));
                    edit->selectAll();
                    if (text.isEmpty()) {
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                        QApplication::sendEvent(edit, &press);
                    }
                    typeText(edit, text);
                }
                const QString button =
                    text.isNull() ? QStringLiteral("CancelButton") : QStringLiteral("OKButton");
                w->findChild<QAbstractButton*>(button)->click();
                return;
            }
        }
    });
}

}  // namespace pelmora::test
