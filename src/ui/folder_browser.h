#pragma once
// BrowseForFolder: the folder picker of the options and backup dialogs.

#include <QString>

class QWidget;

namespace pelmora::ui {

// Asks for a folder through the file-chooser seam, captioned `title` and starting at `root`, or
// at the user's desktop when `root` is empty. On a choice `folder` receives the chosen path with
// "/" separators and a trailing "/" and the result is true; on cancel `folder` becomes empty and
// the result is false.
//
// The chooser is modal for the whole application, so the program's other windows are disabled
// while it is open. The seam parents its dialog on the active window; `owner` is not passed on
// (the seam takes no parent) and is kept so that callers name the window they ask from.
bool BrowseForFolder(QWidget* owner, const QString& title, const QString& root, QString& folder);

}  // namespace pelmora::ui
