#pragma once
// Input as a user gives it. Typing any text into a widget, one key event per character:
// QTest::keyClicks() only knows Latin-1 keys, and the program's texts are Chinese; numbers into
// spin boxes the same way. Choosing in a drop-down list with the arrow keys, a page of a tab
// widget with a click on its tab, an item of a list or tree with a click on it, and a check box
// toggled with the space bar.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QModelIndex>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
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
// the old text selected and replaced (by the Delete key when `text` is empty), the focus out (so
// editingFinished and focus-out handlers run), then the events that follow handled.
inline void typeInto(QWidget* window, const char* name, const QString& text) {
    auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    QApplication::setActiveWindow(window);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus()) << name;
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        typeText(edit, text);
    edit->clearFocus();
    QCoreApplication::processEvents();
}

// Types the whole number `value` into a shown spin box as typeInto does: the old number selected
// and replaced, then the focus out (no Enter, which a dialog would take for its default button).
inline void typeNumber(QAbstractSpinBox* box, int value) {
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(box->window());
    box->setFocus();
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    box->selectAll();
    typeText(box, QString::number(value));
    box->clearFocus();
    QCoreApplication::processEvents();
}

// Chooses the item at `index` of a drop-down list with the arrow keys, as a user does.
inline void chooseByKeys(QComboBox* box, int index) {
    ASSERT_GE(index, 0) << box->objectName().toStdString();
    box->setFocus();
    for (int presses = box->count() + 1; presses > 0 && box->currentIndex() != index; --presses)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), index) << box->objectName().toStdString();
}
// Chooses the item whose caption is `caption` with the arrow keys.
inline void chooseByKeys(QComboBox* box, const QString& caption) {
    const int index = box->findText(caption);
    ASSERT_GE(index, 0) << caption.toStdString();
    chooseByKeys(box, index);
}

// Shows page `index` of the tab widget with a click on its tab.
inline void clickTab(QTabWidget* tabs, int index) {
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    ASSERT_EQ(tabs->currentIndex(), index) << tabs->objectName().toStdString();
}

// Makes the item at `index` of a shown list or tree the current one with a click on it, scrolled
// into view first as a user scrolls to it.
inline void clickItem(QAbstractItemView* view, const QModelIndex& index) {
    ASSERT_TRUE(index.isValid()) << view->objectName().toStdString();
    ASSERT_TRUE(view->isVisible()) << view->objectName().toStdString();
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    ASSERT_TRUE(view->viewport()->rect().contains(centre)) << index.data().toString().toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    ASSERT_EQ(view->currentIndex(), index) << index.data().toString().toStdString();
}

// Toggles the check box of the item at `index` of a shown list or tree: a click on the item, then
// the space bar.
inline void toggleCheck(QAbstractItemView* view, const QModelIndex& index) {
    ASSERT_NO_FATAL_FAILURE(clickItem(view, index));
    const int before = index.data(Qt::CheckStateRole).toInt();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_NE(index.data(Qt::CheckStateRole).toInt(), before)
        << index.data().toString().toStdString();
}

// Ticks (or clears) a shown check box as a user does: the focus on it and the space bar, unless it
// is so already.
inline void tickBox(QAbstractButton* box, bool ticked) {
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible() && box->isEnabled()) << box->objectName().toStdString();
    if (box->isChecked() == ticked) return;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_EQ(box->isChecked(), ticked) << box->objectName().toStdString();
}

}  // namespace pelmora::test
