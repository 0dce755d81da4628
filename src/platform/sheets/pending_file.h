#pragma once
// A file written under a temporary name in its target's folder and renamed over the target only
// once it is complete, so that a failed or interrupted export leaves no partial file and an
// existing file of that name stays as it was until the new one replaces it.

#include <QString>

#include "base/status.h"

namespace pelmora::sheets {

class PendingFile {
public:
    explicit PendingFile(QString target);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Removes the temporary file unless commit() succeeded.
    ~PendingFile();

    // Creates an empty temporary file of a fresh hidden name (".<file name>.<random>.part") in
    // the target's folder. NotFound when that folder does not exist, InvalidArgument for an
    // empty target or one that names a folder, IoError when the folder is not writable.
    Status create();
    // The temporary file's path, valid after create() succeeded.
    const QString& tempPath() const { return temp_; }
    // Renames the temporary file over the target. An existing target keeps its permissions; a
    // new one gets the usual permissions of a new file. IoError when the rename fails, in which
    // case the temporary file is removed as well.
    Status commit();

private:
    QString target_;
    QString temp_;
    bool committed_ = false;
};

}  // namespace pelmora::sheets
