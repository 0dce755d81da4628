/*
 * Remembers, in one function-local static, the folder of the last file or folder any dialog
 * returned, and opens every dialog of the chooser seam from DialogStartFolder. Each Choose
 * function asks fileChooser() for a path and then records it through NoteChosenFile or
 * NoteChosenFolder, so the next dialog starts there. A cancelled dialog returns empty text, which
 * leaves the remembered folder as it was. Save dialogs go through proposedPath, which joins the
 * suggested name to the start folder.
 */
#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelmora::platform {
namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

// Needs an absolute path that exists as a directory right now, so a remembered folder removed
// since, or a relative path, falls through to the next choice.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

// The proposal for a save dialog: `name` inside the start folder, or `name` itself when it
// names its own folder.
QString proposedPath(const QString& name) {
    // An absolute name is proposed unchanged; an empty one proposes just the start folder.
    if (!name.isEmpty() && QDir::isAbsolutePath(name)) return name;
    const QDir start(DialogStartFolder());
    return name.isEmpty() ? start.path() : start.filePath(name);
}

}  // namespace

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

QString DialogStartFolder(const QString& proposed) {
    if (isFolder(lastFolder())) return lastFolder();
    if (isFolder(proposed)) return proposed;
    return DocumentsFolder();
}

void NoteChosenFile(const QString& path) {
    if (!path.isEmpty()) NoteChosenFolder(QFileInfo(path).absolutePath());
}

void NoteChosenFolder(const QString& folder) {
    // Stored absolute and cleaned, so it passes isFolder's absolute check later; a relative folder
    // is resolved against the working folder here.
    if (!folder.isEmpty()) lastFolder() = QDir::cleanPath(QDir(folder).absolutePath());
}

void ForgetChosenFolder() { lastFolder().clear(); }

QString ChooseFileToOpen(const QString& caption, const QString& filter,
                         const QString& proposedFolder) {
    const QString path =
        fileChooser().openFile(caption, DialogStartFolder(proposedFolder), filter);
    NoteChosenFile(path);
    return path;
}

QString ChooseFileToSave(const QString& caption, const QString& name, const QString& filter) {
    const QString path = fileChooser().saveFile(caption, proposedPath(name), filter);
    NoteChosenFile(path);
    return path;
}

SaveChoice ChooseFileAndTypeToSave(const QString& caption, const QString& name,
                                   const QString& filter) {
    SaveChoice choice = fileChooser().saveFileAndType(caption, proposedPath(name), filter);
    NoteChosenFile(choice.path);
    return choice;
}

QString ChooseFolder(const QString& caption, const QString& proposedFolder) {
    const QString folder = fileChooser().chooseFolder(caption, DialogStartFolder(proposedFolder));
    NoteChosenFolder(folder);
    return folder;
}

}  // namespace pelmora::platform
