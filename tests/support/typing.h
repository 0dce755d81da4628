#pragma once
// Typing any text into a widget, one key event per character: QTest::keyClicks() only knows
// Latin-1 keys, and the program's texts are Chinese.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace pelmora::test {

inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace pelmora::test
