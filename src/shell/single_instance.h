#pragma once
// One running copy of the program per data folder: a lock file "ZELKFINANCE.lock" in the data
// folder itself, held for the whole run. Two copies never use the same data file, however they
// were started (another desktop session, a terminal without XDG_RUNTIME_DIR, the folder reached
// through a symbolic link), while copies for other data folders (other accounts, another
// XDG_DATA_HOME) run side by side. A lock left behind by a process that no longer runs never
// blocks: whoever finds it takes it over, whatever the file holds (another host name, or nothing
// because its owner died while writing it).

#include <QLockFile>
#include <QString>

namespace pelmora::shell {

class SingleInstance {
public:
    // `lockPath` is normally lockPathIn(the data folder).
    explicit SingleInstance(const QString& lockPath);
    // Releases the lock when this object holds it.
    ~SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock without waiting, making its folder first when it is missing. True when this
    // object now holds it (also when it held it already); false when a live process holds it or
    // the lock file cannot be made (heldElsewhere() tells which).
    bool acquire();
    // After a failed acquire(): true when a live process holds the lock, false when the lock
    // file could not be made at all (a folder that may not be written, a full disk).
    bool heldElsewhere() const;
    // The folder whose data the lock guards (the lock file's folder), with the system's
    // separators, as the user is told it.
    QString folder() const;

    // The lock file of the data folder `dataFolder`: dataFolder + "/ZELKFINANCE.lock".
    static QString lockPathIn(const QString& dataFolder);

private:
    QString path_;
    QLockFile lock_;
};

inline const QString kAlreadyRunning = QStringLiteral("Pelmora个人理财系统已在本机运行。");
// Takes the lock; when another copy of the program holds it, shows the information
// kAlreadyRunning + a line naming the data folder in use ("正在使用的数据目录：" + folder) and
// returns false: the program must end without doing anything else. A lock file that cannot be
// made at all does not stop the program: its data folder cannot be written either, which the
// start-up reports.
bool CheckSingleInstance(SingleInstance& instance);

}  // namespace pelmora::shell
