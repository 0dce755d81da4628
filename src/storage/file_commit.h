#pragma once
// Files that must last once the program says they are made (a backup, a restored data file, a
// year-end copy): their bytes reach the disk before they take their name, and the name reaches
// the disk right after, so that a power cut cannot take back a file reported as made, nor leave
// a name that holds less than the whole file. Every sync asks the file layer's seam first
// (file_faults.h), so tests can make it fail.

#include <QString>

#include "base/status.h"

namespace pelmora::storage {

// Writes the file's bytes to the disk (fsync). IoError, with the reason in words, when the
// file cannot be opened or synced.
Status SyncFile(const QString& path);
// Writes the folder's entries (files made, renamed or removed in it) to the disk. IoError when
// it cannot; a file system that cannot sync folders at all (some network and FUSE file systems)
// counts as done.
Status SyncFolder(const QString& folder);
// Puts the finished file `part` in place of `target`: syncs `part`, renames it over `target` in
// one step (an existing target is replaced only by the whole file) and syncs the folder.
// IoError when the sync or the rename failed (`part` stays and `target` is as it was) or when
// only the folder could not be synced (the file is in place, but may not last a power cut).
Status CommitFile(const QString& part, const QString& target);

}  // namespace pelmora::storage
