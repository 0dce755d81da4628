#include "shell/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/private_files.h"
#include "platform/seams.h"

namespace pelmora::shell {
namespace {

// A lock file whose owner may still be writing its first lines: a process that has just
// created it holds it already, but its content cannot be read yet.
constexpr qint64 kYoungLockSeconds = 10;

// Removes the lock file at `path` when no process holds it. A running copy keeps a lock on the
// open file for its whole run (the system drops it when the process ends, however it ends), so
// a file that can be locked here belongs to nobody. The file is removed while locked here and
// only when the path still names the file that was looked at, so a lock that another copy has
// just made is never removed.
bool removeAbandonedLock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // gone already: try again
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        qint64 pid = 0;
        QString host, app;
        const bool written = QLockFile(path).getLockInfo(&pid, &host, &app);
        const QDateTime modified = QFileInfo(path).lastModified();
        const bool young = qAbs(modified.secsTo(QDateTime::currentDateTime())) < kYoungLockSeconds;
        struct stat opened {}, named {};
        if ((written || !young) && ::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            removed = ::unlink(name.constData()) == 0;
        }
    }
    ::close(fd);
    return removed;
}

}  // namespace

SingleInstance::SingleInstance(const QString& lockPath) : path_(lockPath), lock_(lockPath) {
    // Only a dead owner makes a lock stale, however long the first copy has been running.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::acquire() {
    if (lock_.isLocked()) return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    bool taken = lock_.tryLock(0);
    if (!taken && lock_.error() == QLockFile::LockFailedError && removeAbandonedLock(path_))
        taken = lock_.tryLock(0);
    if (taken) platform::MakePrivateFile(path_);
    return taken;
}

bool SingleInstance::heldElsewhere() const {
    return !lock_.isLocked() && lock_.error() == QLockFile::LockFailedError;
}

QString SingleInstance::folder() const {
    return QDir::toNativeSeparators(QFileInfo(path_).absolutePath());
}

QString SingleInstance::lockPathIn(const QString& dataFolder) {
    QString folder = QDir::fromNativeSeparators(dataFolder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QStringLiteral("ZELKFINANCE.lock");
}

bool CheckSingleInstance(SingleInstance& instance) {
    if (instance.acquire() || !instance.heldElsewhere()) return true;
    platform::prompter().information(kAlreadyRunning + QStringLiteral("\n正在使用的数据目录：") +
                                     instance.folder());
    return false;
}

}  // namespace pelmora::shell
