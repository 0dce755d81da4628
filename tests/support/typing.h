#pragma once
// Typing any text into a widget, one key event per character: QTest::keyClicks() only knows
// Latin-1 keys, and the program's texts are Chinese.

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace pelmora::test {

// A character outside the basic plane (an emoji, a rare ideograph) is one key event holding its
// surrogate pair, as a keyboard or input method delivers it.
inline void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QString c = text.mid(i, units);
        i += units;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, c);
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace pelmora::test
