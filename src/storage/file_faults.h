#pragma once
// The file layer under the data file. Every SQLite database the program opens (the data file,
// the snapshots that backups are made from, the scratch copies that are checked) goes through
// one VFS of ours, which hands every call on to the system's own. Its seam lets a test make the
// layer fail as a full disk or a folder that may not be written would (as leveldb's fault
// injection does), with the operating system's error number; root ignores file modes, so a
// read-only folder would not do. The program's own copies of files (the start-up copy, the
// restore's files) ask the same seam before they write.

#include <functional>
#include <string>

namespace pelmora::storage {

enum class FileOperation {
    Create,    // a new file: a journal, a copy, an extracted file
    Write,     // bytes written to a file
    Sync,      // a file flushed to the disk
    Truncate,  // a file cut short
};

// The error number (ENOSPC, EACCES ...) that the operation on the file at `path` fails with;
// 0 lets it through. Called on the thread doing the file work.
using FileFaults = std::function<int(FileOperation op, const std::string& path)>;

// Installs the faults; an empty function (the default) lets everything through. Set only while
// no file work runs.
void SetFileFaults(FileFaults faults);
// The error number an operation fails with under the installed faults; 0 without any.
int InjectedFault(FileOperation op, const std::string& path);

// The operating system's reason for a failed file operation in words for the user ("磁盘已满" for
// ENOSPC, "没有写入权限" for EACCES ...); a general one for 0 or an error number not named.
std::string FileErrorReason(int error);

// The name of the VFS that every database of the program is opened with (registered with
// SQLite on first use).
const char* DataFileVfs();

}  // namespace pelmora::storage
