/*
 * Asks the platform file chooser for a folder, starting at root or at the desktop when root is
 * empty. On success it returns the folder with forward slashes and a trailing slash; on cancel it
 * clears folder and returns false.
 */
#include "ui/folder_browser.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/seams.h"

namespace pelmora::ui {

bool BrowseForFolder(QWidget* owner, const QString& title, const QString& root, QString& folder) {
    Q_UNUSED(owner);
    const QString start =
        root.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : root;
    const QString chosen = platform::fileChooser().chooseFolder(title, start);
    if (chosen.isEmpty()) {
        folder.clear();
        return false;
    }
    folder = QDir::fromNativeSeparators(chosen);
    // The trailing slash lets callers append a file name directly.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return true;
}

}  // namespace pelmora::ui
