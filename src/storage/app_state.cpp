#include "storage/app_state.h"

#include <QDir>
#include <QStandardPaths>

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
    QDir().mkpath(s.DataPath);
    s.SysCfgPath = data + QStringLiteral("SysCfg/");
    QDir().mkpath(s.SysCfgPath);
    s.HistoryPath = data + QStringLiteral("History/");
}

void setAppFolders(const QString& appPath) { setAppFolders(appPath, appPath); }

}  // namespace pelmora
