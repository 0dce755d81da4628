/*
 * Carries out the start-up hooks by passing each one on to the main window, the data module, or
 * the ledger, storage and platform helpers. The constructor gives this object to startup_ as its
 * hooks, so Startup chooses the order of the calls. Until createMainWindow has run, the hooks that
 * check main_ do nothing or simply pass. runDuePlans and checkRecentAlerts act for the logged-in
 * user from the app state, and checkRecentAlerts keeps what it finds in recentAlerts_ for the
 * alert window that the main window opens later.
 */
#include "shell/shell_window.h"

#include "shell/main_window.h"
#include "ledger/alert_window.h"
#include "ledger/plan_window.h"
#include "ledger/plans.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "shell/backup_dialog.h"
#include "storage/backup.h"
#include "platform/registry.h"
#include "shell/splash_window.h"
#include "storage/settings.h"
#include "ui/mdi.h"
#include "ui/table_reports.h"
#include "users/login_log.h"

namespace pelmora::shell {

ShellWindows::ShellWindows(const QString& appPath, const QString& dataFolder)
    : startup_(*this, appPath, dataFolder) {}

// The program's folder also serves as the data folder.
ShellWindows::ShellWindows(const QString& appPath) : ShellWindows(appPath, appPath) {}

ShellWindows::~ShellWindows() {
    // The main window, whose callbacks capture this, is destroyed before the splash is hidden and
    // before the members are torn down.
    main_.reset();
    HideSplash();
}

void ShellWindows::showSplash() { ShowSplash(); }

void ShellWindows::hideSplash() { HideSplash(); }

void ShellWindows::createMainWindow() {
    main_ = std::make_unique<TFm_Main>(startup_);
    // A login prompt is passed on only when one was set before the window was created.
    if (loginPrompt_) main_->setLoginPrompt(loginPrompt_);
    main_->setRecentAlertsCheck([this] { checkRecentAlerts(); });
    main_->setAlertWindowOpener([this] { ledger::ShowRecentAlertsWindow(recentAlerts_, main_.get()); });
}

void ShellWindows::runDuePlans() {
    // With nobody logged in there is no user number, so no plan runs and no alert window is shown.
    if (!appState().LoggedIn) return;
    const ledger::DuePlanRun run = ledger::RunDuePlans(appState().CurrentUserNum, platform::clock().today(),
                                                       ledger::ProgramPlanDialogs(main_.get()));
    // Month totals are refreshed only when at least one plan occurrence ran.
    if (run.occurrences > 0 && main_) main_->ShowMonthTotals();
    ledger::ShowAlertWindow(run.reminders, main_.get());
}

void ShellWindows::checkRecentAlerts() {
    // The list is cleared first, so a check made while logged out leaves it empty and the pending
    // flag off.
    recentAlerts_.clear();
    if (appState().LoggedIn)
        recentAlerts_ = ledger::CollectRecentAlerts(appState().CurrentUserNum, platform::clock().today());
    if (main_) main_->setAlertsPending(!recentAlerts_.empty());
}

void ShellWindows::applySkin(int skinIndex) {
    if (main_) main_->applySkin(skinIndex);
}

void ShellWindows::showWeekday() {
    if (main_) main_->ShowWeekday();
}

void ShellWindows::createDataModule() {
    dataModule_ = std::make_unique<storage::TDM_Main>();
    ui::Tell(dataModule_->CheckAllTables());
}

bool ShellWindows::login() { return main_ && main_->Login(); }

void ShellWindows::registerHotKey() {
    if (main_) main_->RegisterAppHotKey();
}

void ShellWindows::unregisterHotKey() {
    if (main_) main_->UnregisterAppHotKey();
}

void ShellWindows::writeExitLog() {
    // A failure was told; the exit goes on.
    users::WriteLoginLog(users::LogExit, users::kLogExitTitle);
}

void ShellWindows::showMainWindow(bool maximized) {
    if (maximized) {
        main_->showMaximized();
    } else {
        main_->show();
    }
}

void ShellWindows::writeUpdateIni() { storage::WriteUpdateIni(); }

bool ShellWindows::moduleWindowsMayClose() {
    // Without a main window there are no module windows to hold up closing, so the check passes.
    return !main_ || ui::ModuleWindowsMayClose(main_->mdiArea());
}

bool ShellWindows::closeModuleWindows() { return !main_ || main_->closeModuleWindows(); }

bool ShellWindows::exitTipEnabled() { return platform::ExitTipEnabled(); }

bool ShellWindows::exitAutoBackUpEnabled() {
    // Only the exact text "1" enables it; a missing or other value reads as off.
    return storage::ReadPublicSetting(QStringLiteral("ExitAutoBackUp")) == QStringLiteral("1");
}

void ShellWindows::checkPeriodicBackup() { ui::Tell(storage::CheckPeriodicBackup().notices); }

void ShellWindows::autoBackup() {
    ui::Tell(storage::AutoBackup(platform::clock().today()).notices);
}

bool ShellWindows::restoreDamagedDataFile() { return ShowDataRestoreDialog(nullptr); }

}  // namespace pelmora::shell
