/*
 * Makes finished files last on disk. SyncFile and SyncFolder both go through syncPath, which asks
 * the fault seam before it opens and fsyncs the path. CommitFile chains them: it syncs the part,
 * renames it over the target, then syncs the target's folder. Each failure becomes an IoError
 * whose text carries FileErrorReason of the error number.
 */
#include "storage/file_commit.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "storage/file_faults.h"

namespace pelmora::storage {

namespace {

// fsync of a file or folder opened with `flags`: 0 or the error number.
int syncPath(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    if (const int fault = InjectedFault(FileOperation::Sync, name.toStdString())) return fault;
    const int fd = ::open(name.constData(), flags | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is read before close, so a failing close cannot overwrite the fsync's error number.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

Status syncFailure(const QString& path, int error) {
    return Status::ioError("不能把 " + path.toStdString() + " 写入磁盘（" + FileErrorReason(error) +
                           "）");
}

}  // namespace

Status SyncFile(const QString& path) {
    const int error = syncPath(path, O_RDONLY);
    return error ? syncFailure(path, error) : Status::ok();
}

Status SyncFolder(const QString& folder) {
    const int error = syncPath(folder, O_RDONLY | O_DIRECTORY);
    // These three numbers are how a file system says it cannot fsync a folder at all; any other
    // error is reported.
    if (error == EINVAL || error == ENOTSUP || error == ENOSYS) return Status::ok();
    return error ? syncFailure(folder, error) : Status::ok();
}

Status CommitFile(const QString& part, const QString& target) {
    if (Status s = SyncFile(part); !s) return s;
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) !=
        0)
        return Status::ioError("不能写入 " + target.toStdString() + "（" + FileErrorReason(errno) +
                               "）");
    return SyncFolder(QFileInfo(target).absolutePath());
}

}  // namespace pelmora::storage
