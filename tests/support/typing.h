#pragma once
// Typing any text into a widget, one key event per character: QTest::keyClicks() only knows
// Latin-1 keys, and the program's texts are Chinese.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

// Types into the line edit `name` of `window` as a user does: the window active, the focus in,
// the old text selected and replaced, the focus out (so editingFinished and focus-out handlers
// run), then the events that follow handled.
inline void typeInto(QWidget* window, const char* name, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    QApplication::setActiveWindow(window);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus()) << name;
    edit->selectAll();
    typeText(edit, text);
    edit->clearFocus();
    QCoreApplication::processEvents();
}

}  // namespace pelmora::test
