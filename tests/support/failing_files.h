#pragma once
// The data file's layer made to fail for a test, as a full disk or a folder that may not be
// written would: through the file layer's seam (storage/file_faults.h), since tests run as root
// and root writes into read-only folders all the same.

#include <QString>
#include <cerrno>
#include <string>

#include "storage/file_faults.h"

namespace pelmora::test {

// Installs faults for its lifetime.
class FailingFiles {
public:
    explicit FailingFiles(storage::FileFaults faults) { storage::SetFileFaults(std::move(faults)); }
    ~FailingFiles() { storage::SetFileFaults({}); }
    FailingFiles(const FailingFiles&) = delete;
    FailingFiles& operator=(const FailingFiles&) = delete;
};

// The disk is full: every write fails with ENOSPC (creating a file still works, writing into it
// does not), for files whose path contains `within` (every file when empty).
inline storage::FileFaults DiskFull(const QString& within = {}) {
    const std::string part = within.toStdString();
    return [part](storage::FileOperation op, const std::string& path) {
        const bool hit = part.empty() || path.find(part) != std::string::npos;
        return hit && op == storage::FileOperation::Write ? ENOSPC : 0;
    };
}

// The folder may not be written: every new file (a journal, a copy) fails with EACCES, for files
// whose path contains `within` (every file when empty).
inline storage::FileFaults FolderReadOnly(const QString& within = {}) {
    const std::string part = within.toStdString();
    return [part](storage::FileOperation op, const std::string& path) {
        const bool hit = part.empty() || path.find(part) != std::string::npos;
        return hit && op == storage::FileOperation::Create ? EACCES : 0;
    };
}

}  // namespace pelmora::test
