#include "storage/app_state.h"

#include <QDir>

namespace pelmora {

AppState& appState() {
    static AppState state;
    return state;
}

void setAppFolders(const QString& appPath) {
    AppState& s = appState();
    s.AppPath = QDir::fromNativeSeparators(appPath);
    if (!s.AppPath.endsWith(QLatin1Char('/'))) s.AppPath += QLatin1Char('/');
    s.DataPath = s.AppPath + QStringLiteral("Data/");
    s.SysParamIniFile = s.AppPath + QStringLiteral("SysCfg/SysParam.ini");
    QDir().mkpath(s.DataPath);
    s.SysCfgPath = s.AppPath + QStringLiteral("SysCfg/");
    QDir().mkpath(s.SysCfgPath);
}

}  // namespace pelmora
