#pragma once
// What every form shares: its font, its place on the screen and, for dialogs, their buttons.

#include <QFont>
#include <QPoint>
#include <QSize>

class QWidget;

namespace pelmora::ui {

// The forms' "宋体" at the given size (9 pt unless a form says otherwise); the font substitution
// installed at start-up draws it with Noto Serif CJK SC.
QFont FormFont(int pointSize = 9);

// Moves the window, frame included, to the centre of the primary screen's free area. The frame is
// known only once the window is shown, so call it after show() for framed windows.
void CenterOnScreen(QWidget* window);

// The window flags of a dialog that the user may resize (one showing a list): a title and a
// close button, no minimise or maximise button.
inline constexpr Qt::WindowFlags kSizableDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint;
// The same for a dialog that keeps the size it opens with (every form).
inline constexpr Qt::WindowFlags kDialogFlags =
    kSizableDialogFlags | Qt::MSWindowsFixedSizeDialogHint;

// The top left corner that centres a window of `size` (frame excluded) on `owner`'s window when
// that is on screen, otherwise on the free area of the screen (the owner's, else the primary).
QPoint CentredPosition(const QSize& size, const QWidget* owner);

// Names the program to the system: the organisation and application names ("Zelk", "Finance")
// that name the user's data folder, and no application display name. On X11 a display name is
// appended to every window's title (" — Pelmora"), which cut the short captions of message boxes
// ("信息", "警告") to nothing but the program's name; each window carries its own caption whole,
// and the main window's caption ("Pelmora个人理财系统") is the one that names the program.
void SetProgramNames();

// Installs once on the application the rule every dialog (QDialog window) follows when it is
// shown: it opens centred on its owner or the screen (CentredPosition) unless it was placed
// explicitly, keeps the size it opens with when its flags say so (MSWindowsFixedSizeDialogHint,
// as kDialogFlags and the toolkit's message boxes have), so that window managers offer no
// maximise button. Dialogs keep the flags they were made with; those of the program are made
// with kDialogFlags or kSizableDialogFlags.
void InstallDialogRules();

}  // namespace pelmora::ui
