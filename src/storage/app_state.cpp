#include "storage/app_state.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/private_files.h"

namespace pelmora {

AppState& appState() {
    static AppState state;
    return state;
}

namespace {

QString folderPath(const QString& path) {
    QString folder = QDir::fromNativeSeparators(path);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

}  // namespace

QString UserDataFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folderPath(folder);
}

void setAppFolders(const QString& appPath, const QString& dataFolder) {
    AppState& s = appState();
    s.AppPath = folderPath(appPath);
    const QString data = folderPath(dataFolder);
    s.DataPath = data + QStringLiteral("Data/");
    s.SysParamIniFile = data + QStringLiteral("SysCfg/SysParam.ini");
    // Everything written from here on is the user's alone, and so are the folders that hold it,
    // also those an earlier version made readable by others.
    platform::UsePrivateFileModes();
    if (data != s.AppPath) platform::MakePrivateFolder(data);
    platform::MakePrivateFolder(s.DataPath);
    s.SysCfgPath = data + QStringLiteral("SysCfg/");
    platform::MakePrivateFolder(s.SysCfgPath);
    s.HistoryPath = data + QStringLiteral("History/");
    if (QDir(s.HistoryPath).exists()) platform::MakePrivateFolder(s.HistoryPath);
}

void setAppFolders(const QString& appPath) { setAppFolders(appPath, appPath); }

}  // namespace pelmora
