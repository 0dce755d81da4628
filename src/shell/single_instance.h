#pragma once
// One running copy of the program per user: a lock file "ZELKFINANCE.lock" in the user's own
// runtime folder, held for the whole run, so that other accounts on the machine are never kept
// out. A lock left behind by a process that no longer runs never blocks: whoever finds it takes
// it over, whatever the file holds (another host name, or nothing because its owner died while
// writing it).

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

    // The user's runtime folder (XDG_RUNTIME_DIR, or the per-user folder the system offers in
    // its place) + "/ZELKFINANCE.lock"; the home folder when there is no runtime folder.
    static QString defaultLockPath();

private:
    QString path_;
    QLockFile lock_;
};

// Takes the lock; when another copy of the program holds it, shows the information
// "Pelmora个人理财系统已在本机运行。" and returns false: the program must end without doing
// anything else.
bool CheckSingleInstance(SingleInstance& instance);

}  // namespace pelmora::shell
