/*
 * Sets the process umask and gives folders and files owner-only modes through Qt's permission
 * calls.
 */
#include "platform/private_files.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>

namespace pelmora::platform {

void UsePrivateFileModes() { ::umask(077); }

bool MakePrivateFolder(const QString& folder) {
    // An empty path fails at once; mkpath also succeeds on an existing folder, so that folder is
    // tightened too.
    if (folder.isEmpty() || !QDir().mkpath(folder)) return false;
    return QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
}

bool MakePrivateFile(const QString& file) {
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace pelmora::platform
