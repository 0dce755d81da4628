#pragma once
// The process-wide state that start-up sets and the rest of the program reads: the program's
// folders and data file, the hot key, the skin, and who is logged in. Paths use "/" and every
// folder ends with "/".

#include <QString>

namespace pelmora {

// Application title: main window caption, tray hint, message of the second instance.
inline const QString AppTitle = QStringLiteral("Pelmora个人理财系统");

struct AppState {
    // The program's folder; DataPath and SysCfgPath lie inside it.
    QString AppPath;
    QString DataPath;
    QString SysCfgPath;
    // SysCfg/SysParam.ini: the per-user and shared options.
    QString SysParamIniFile;
    // The data file in use; restore and the history view point it elsewhere.
    QString DataFileName;
    QString HotKeyText;
    // Skin in use, -1 to 5.
    int CurrentSkinIndex = 5;
    // False until the main window was first shown; while false, a cancelled login ends the
    // program.
    bool MainFormShown = false;
    bool LoggedIn = false;
    int CurrentUserNum = 0;
    QString CurrentUserName;
    // 0 normally, -1 once the lock timer fired.
    int AppLocked = 0;
};

// The one instance for the whole run.
AppState& appState();

// Sets AppPath (backslashes turned into "/", a trailing "/" added), DataPath, SysCfgPath and
// SysParamIniFile from the program's folder, and creates the Data and SysCfg folders when they
// are missing. A folder that cannot be created is left missing; opening the data file reports it.
void setAppFolders(const QString& appPath);

}  // namespace pelmora
