#pragma once
// The process-wide state that start-up sets and the rest of the program reads: the program's
// folders and data file, the hot key, the skin, and who is logged in. Paths use "/" and every
// folder ends with "/".
//
// The program's folder (AppPath) holds only what comes with the program (help, pictures, the
// updater) and may be read-only; everything the program writes lives in the user's data folder
// (UserDataFolder(), ~/.local/share/Zelk/Finance/): Data/ (the data file, its copies and the
// default backup folder), SysCfg/ (options and grid layouts) and History/ (year-end copies).

#include <QString>

namespace pelmora {

// Application title: main window caption, tray hint, message of the second instance.
inline const QString AppTitle = QStringLiteral("Pelmora个人理财系统");

struct AppState {
    // The program's folder.
    QString AppPath;
    // The writable folders, in the user's data folder.
    QString DataPath;
    QString SysCfgPath;
    QString HistoryPath;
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

// The user's data folder: QStandardPaths' AppDataLocation for the organisation "Zelk" and the
// application "Finance" (~/.local/share/Zelk/Finance/), with "/" at the end; empty when the
// system names none (no home folder). The application's organisation and application names
// must be set to those first.
QString UserDataFolder();

// Sets AppPath from the program's folder, and DataPath ("Data/"), SysCfgPath ("SysCfg/"),
// SysParamIniFile ("SysCfg/SysParam.ini") and HistoryPath ("History/") in `dataFolder`
// (backslashes turned into "/", a trailing "/" added to both). Creates the Data and SysCfg
// folders when they are missing; History is made when it is first needed. A folder that cannot
// be created is left missing; opening the data file reports it. From then on every file the
// process creates is its user's alone (platform::UsePrivateFileModes), and so are the data
// folder (unless it is the program's folder), Data, SysCfg and an existing History (0700).
void setAppFolders(const QString& appPath, const QString& dataFolder);
// The same with the data folders inside the program's folder (a private program folder, as in
// the tests).
void setAppFolders(const QString& appPath);

}  // namespace pelmora
