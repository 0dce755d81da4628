#pragma once
// The household's money is its user's alone: every folder the program makes in the user's data
// folder is readable by him only (0700) and every file it writes there too (0600), also the
// temporary files of a save, a restore and an attachment. Nothing here includes QtWidgets.

#include <QString>

namespace pelmora::platform {

// Makes every file and folder this process creates from now on its user's alone (umask 077):
// files made by libraries (SQLite's journals, zip's temporary files) included. Run at start-up
// before anything is written.
void UsePrivateFileModes();
// Creates the folder with its missing parents and gives it mode 0700, also when it existed
// already (a folder an earlier version made readable by others is tightened). False when it
// cannot be made.
bool MakePrivateFolder(const QString& folder);
// Gives an existing file mode 0600 (a copy keeps the mode of what it was copied from). False
// when the mode cannot be set.
bool MakePrivateFile(const QString& file);

}  // namespace pelmora::platform
