#pragma once
// One running copy of the program per user session: a lock file "ZELKFINANCE.lock" in the
// temporary folder, held for the whole run. A lock left behind by a process that no longer
// runs does not count.

#include <QLockFile>
#include <QString>

namespace pelmora::shell {

class SingleInstance {
public:
    // `lockPath` defaults to defaultLockPath().
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    // Releases the lock when this object holds it.
    ~SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting. True when this object now holds it (also when it held it
    // already); false when a live process holds it.
    bool acquire();

    static QString defaultLockPath();

private:
    QLockFile lock_;
};

// Takes the lock; when another copy of the program holds it, shows the information
// "Pelmora个人理财系统已在本机运行。" and returns false: the program must end without doing
// anything else.
bool CheckSingleInstance(SingleInstance& instance);

}  // namespace pelmora::shell
