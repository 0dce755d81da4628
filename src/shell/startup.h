#pragma once
// The order in which the program comes up and goes down. The steps that belong to the windows
// or to other parts of the program (skins, hot key, backup, login, table check, plans) are
// reached through StartupHooks, so the same order drives the real windows and the tests.

#include <QString>

#include "base/status.h"

namespace pelmora::shell {

// Every hook does nothing by default unless its comment says otherwise.
class StartupHooks {
public:
    virtual ~StartupHooks() = default;

    // ---- start-up
    // Shows the splash window without waiting; hideSplash closes and frees it.
    virtual void showSplash() {}
    virtual void hideSplash() {}
    // Creates the (still invisible) main window; its creation handler follows.
    virtual void createMainWindow() {}
    virtual void applySkin([[maybe_unused]] int skinIndex) {}
    // Date separator "-", short date "yyyy-MM-dd", long date "yyyy'年'M'月'd'日'", times
    // "HH:mm:ss" (SetDateTimeFormats).
    virtual void setDateTimeFormats();
    // The automatic backup when it is due; runs once the data file is open and checked.
    virtual void checkPeriodicBackup() {}
    // The data file was found damaged at start-up and the user chose to restore it from a
    // backup archive: the restore dialog (before the login). True when the data file was
    // replaced; it is then opened again. False (the default) ends the program.
    virtual bool restoreDamagedDataFile() { return false; }
    virtual void registerHotKey() {}
    virtual void writeUpdateIni() {}
    // Today's weekday into the status bar's weekday pane.
    virtual void showWeekday() {}
    // The modal login while the main window is invisible. True when a user logged in, who is
    // then in LoggedIn, CurrentUserNum and CurrentUserName. By default the administrator
    // (user 1, "admin") is logged in without asking.
    virtual bool login();
    // The data module with its table check (missing tables, upgrades, the user's default rows).
    virtual void createDataModule() {}
    virtual void showMainWindow([[maybe_unused]] bool maximized) {}
    // Run by the start timer, in this order.
    virtual void runDuePlans() {}
    virtual void checkRecentAlerts() {}

    // ---- shut-down
    // Asks every open module window whether it may close, without closing any; false when one
    // of them refuses.
    virtual bool moduleWindowsMayClose() { return true; }
    // Closes every open module window once the user has agreed to leave; false when one of
    // them still refuses.
    virtual bool closeModuleWindows() { return true; }
    // The registry flag ExitTip. Off by default.
    virtual bool exitTipEnabled() { return false; }
    // The login-log row of type 2 "退出系统".
    virtual void writeExitLog() {}
    // The ini value ExitAutoBackUp of section "Public" is "1". Off by default.
    virtual bool exitAutoBackUpEnabled() { return false; }
    // The automatic backup dated today.
    virtual void autoBackup() {}
    virtual void unregisterHotKey() {}
};

// The start-up and shut-down logic of the main window. Holds no window itself; the data file it
// opens becomes the program's ContainerDataSet and is released by formClose() or, at the
// latest, by the destructor.
class Startup {
public:
    // `appPath` is the program's folder, `dataFolder` the user's data folder that holds the
    // writable folders (UserDataFolder() for the program).
    Startup(StartupHooks& hooks, QString appPath, QString dataFolder);
    // The writable folders inside the program's folder (a private program folder).
    Startup(StartupHooks& hooks, QString appPath);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    // Shows the splash, creates the main window (formCreate), hides the splash, runs the
    // login, creates the data module and shows the main window. False when the program must
    // end instead of entering its message loop: the data file did not open and was not restored
    // (nothing after the offer runs) or the login was cancelled (no table is touched and the main
    // window is never shown).
    bool run();

    // The main window's creation handler: skin, date formats, hot key text, window state,
    // folders (the writable folders of earlier versions beside the program are moved into the
    // data folder once, and the user is told), the scratch files of work killed in an earlier
    // run (storage/leftovers.h), the data file (legacy copy, creation at a first start only,
    // opening and the full check, the history copies of killed carry-overs settled, the periodic
    // backup, the ".Bak" copy, both only of a file that passed the check, the copy never replaced
    // by a file without tables), hot key, updater ini, weekday. False when the data file did not
    // open (or is missing while the start-up copy or a backup archive is there) and the user
    // chose not to restore it.
    bool formCreate();
    // Whether the main window starts maximised (registry MainFormMax anything but "0").
    bool mainFormMaximized() const { return maximized_; }

    // The main window's show handler: sets MainFormShown. True only for the first show, when
    // the window must start its one-shot start timer.
    bool formShow();
    // The start timer's tick: due plans, then recent alerts. Runs once per run; later calls do
    // nothing.
    void onStartTimer();

    // The main window's close question: the module windows are asked whether they may close,
    // then the exit question when it is on; only then are the module windows closed, and the
    // exit log row and the exit backup follow. False keeps the program running with its
    // windows as they were. Once it has agreed, later calls agree at once without repeating
    // anything.
    bool closeQuery();
    // The main window closes: unregisters the hot key and releases the data file.
    void formClose();

    // The online update. True when the updater was started (or failed to start, which is not
    // reported) after the close question agreed: the caller then ends the program, whose
    // close question agrees without asking again. False when the program keeps running.
    bool runOnlineUpdate();

private:
    // The data folder of this run, after moving the folders of earlier versions into it.
    QString settleDataFolder();
    void prepareDataFile();
    bool openDataFile();
    // The message of a data file that did not open (damaged, missing, or no data file at all: a
    // folder, an empty or a text file), naming it and why, with the offer to restore it from the
    // start-up copy or a backup archive; asked again after a restore that failed or was
    // cancelled. True when the data file was replaced, false when the user chose to end the
    // program.
    bool offerRestore(const QString& path, const Status& why);

    StartupHooks& hooks_;
    QString appPath_;
    QString dataFolder_;
    bool maximized_ = false;
    bool openedDataFile_ = false;
    bool startTimerRan_ = false;
    bool exitAgreed_ = false;
};

}  // namespace pelmora::shell
