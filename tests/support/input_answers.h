#pragma once
// Answering the program's input dialog (ui/input_query.h) from a test: the answer is scheduled
// before the code under test opens the dialog, and given once it shows.

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace pelmora::test {

// Answers the next InputQueryEx: the text and OK, or Cancel when `text` is null. `asked`, when
// given, counts the dialogs answered.
inline void answerInput(const QString& text, int* asked = nullptr) {
    QTimer::singleShot(0, [text, asked] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("InputQueryEx") && w->isVisible()) {
                if (asked) ++*asked;
                w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(text);
                QMetaObject::invokeMethod(w, text.isNull() ? "reject" : "accept");
                return;
            }
        }
    });
}

}  // namespace pelmora::test
