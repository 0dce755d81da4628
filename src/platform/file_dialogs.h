#pragma once
// Where the program's file dialogs start, and the dialogs asked through the file chooser seam
// (seams.h) from there. A dialog starts in the folder of the last file or folder chosen in any
// of them since the chooser was installed; before any choice, in the folder its caller proposes
// when that exists, else in the user's documents folder (the home folder when there is none).
// Never in the working folder, which is wherever the program happened to be started from.

#include <QString>

#include "platform/seams.h"

namespace pelmora::platform {

// The folder a dialog starts in by the rule above; `proposed` is an absolute folder or empty.
QString DialogStartFolder(const QString& proposed = {});
// The user's documents folder, or the home folder when there is none.
QString DocumentsFolder();
// Remembers the folder of a chosen file, or a chosen folder itself; an empty path changes
// nothing.
void NoteChosenFile(const QString& path);
void NoteChosenFolder(const QString& folder);
// Forgets the choices (a newly installed chooser starts afresh).
void ForgetChosenFolder();

// The open dialog from the start folder; the chosen path or empty when cancelled.
QString ChooseFileToOpen(const QString& caption, const QString& filter,
                         const QString& proposedFolder = {});
// The save dialog from the start folder, proposing `name` (a bare file name, or empty); a
// `name` that is already a path keeps its folder.
QString ChooseFileToSave(const QString& caption, const QString& name, const QString& filter);
SaveChoice ChooseFileAndTypeToSave(const QString& caption, const QString& name,
                                   const QString& filter);
// The folder dialog from the start folder.
QString ChooseFolder(const QString& caption, const QString& proposedFolder = {});

}  // namespace pelmora::platform
