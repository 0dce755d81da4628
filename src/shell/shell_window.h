#pragma once
// The program's windows put to work in the start-up order: the splash, the main window with its
// login, lock and hot key, and, until their own work lands, the default hooks.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "ledger/recent_alerts.h"

#include "shell/startup.h"
#include "storage/data_module.h"

class QWidget;

namespace pelmora::shell {

class TFm_Main;

class ShellWindows final : public StartupHooks {
public:
    // `appPath` is the program's folder, `dataFolder` the user's data folder (Startup).
    ShellWindows(const QString& appPath, const QString& dataFolder);
    // The writable folders inside the program's folder (a private program folder).
    explicit ShellWindows(const QString& appPath);
    ~ShellWindows() override;

    // Runs the start-up up to the shown main window; false when the program must end.
    bool start() { return startup_.run(); }
    Startup& startup() { return startup_; }
    // Null before start() created it.
    TFm_Main* mainForm() const { return main_.get(); }
    // Handed to the main window when start() creates it (TFm_Main::setLoginPrompt).
    void setLoginPrompt(std::function<bool(QWidget*)> prompt) { loginPrompt_ = std::move(prompt); }

    void showSplash() override;
    void hideSplash() override;
    void createMainWindow() override;
    // The main window's ApplySkin.
    void applySkin(int skinIndex) override;
    // The main window's weekday pane.
    void showWeekday() override;
    // Creates the program's data module (DM_Main), which checks every table for the user who
    // has just logged in.
    void createDataModule() override;
    // The main window's login (TFm_Main::Login).
    bool login() override;
    void showMainWindow(bool maximized) override;
    void registerHotKey() override;
    void unregisterHotKey() override;
    // The login-log row "退出系统".
    void writeExitLog() override;
    // Rewrites the updater's ini file when it still names the obsolete update server.
    void writeUpdateIni() override;
    // The user's due plans (the dialogs of plans that ask first, then the reminders collected).
    void runDuePlans() override;
    // The recent alerts of the user; the alert label blinks while there are any.
    void checkRecentAlerts() override;
    const std::vector<ledger::RecentAlert>& recentAlerts() const { return recentAlerts_; }
    bool moduleWindowsMayClose() override;
    bool closeModuleWindows() override;
    // The registry's ExitTip (on, and stored as on, when missing).
    bool exitTipEnabled() override;
    // ExitAutoBackUp of the ini section "Public" is "1".
    bool exitAutoBackUpEnabled() override;
    // The weekly and version backup (CheckPeriodicBackup), the exit backup (AutoBackup dated
    // today) and the restore dialog offered for a damaged data file at start-up.
    void checkPeriodicBackup() override;
    void autoBackup() override;
    bool restoreDamagedDataFile() override;

private:
    Startup startup_;
    // Destroyed before startup_, which it refers to.
    std::unique_ptr<TFm_Main> main_;
    // Lives from the start-up login to the end of the run.
    std::unique_ptr<storage::TDM_Main> dataModule_;
    // What the last recent-alerts check found, listed by a click on the alert label.
    std::vector<ledger::RecentAlert> recentAlerts_;
    std::function<bool(QWidget*)> loginPrompt_;
};

}  // namespace pelmora::shell
