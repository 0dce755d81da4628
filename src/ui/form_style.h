#pragma once
// What every form shares: its font and its place on the screen.

#include <QFont>

class QWidget;

namespace pelmora::ui {

// The forms' "宋体" at the given size (9 pt unless a form says otherwise); the font substitution
// installed at start-up draws it with Noto Serif CJK SC.
QFont FormFont(int pointSize = 9);

// Moves the window, frame included, to the centre of the primary screen's free area. The frame is
// known only once the window is shown, so call it after show() for framed windows.
void CenterOnScreen(QWidget* window);

}  // namespace pelmora::ui
