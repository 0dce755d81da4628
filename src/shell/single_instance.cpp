#include "shell/single_instance.h"

#include <QDir>

#include "platform/seams.h"

namespace pelmora::shell {

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
    // Only a dead owner makes a lock stale, however long the first copy has been running.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::acquire() { return lock_.isLocked() || lock_.tryLock(0); }

QString SingleInstance::defaultLockPath() {
    return QDir::tempPath() + QStringLiteral("/ZELKFINANCE.lock");
}

bool CheckSingleInstance(SingleInstance& instance) {
    if (instance.acquire()) return true;
    platform::prompter().information(QStringLiteral("Pelmora个人理财系统已在本机运行。"));
    return false;
}

}  // namespace pelmora::shell
