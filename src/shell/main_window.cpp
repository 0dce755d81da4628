/*
 * Builds and runs the program's main frame. The constructor makes the MDI area, the timers, the
 * lock and the wallpaper, builds the menus, tool bar, navigator, status bar and tray, and only
 * then registers the window as Fm_Main. Log-in state changes go through Login, LogOut and
 * showLoggedOut, which all end in EnableFunctions to switch the commands, the tool bar and the
 * navigator. Show, close and the one-shot start timer are forwarded to Startup, and the
 * OptionTarget overrides apply view options, skin, grid colours and background on request.
 * Commands that replace or switch the data file refuse while any module window is open.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "documents/documents.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "platform/window_hints.h"
#include "shell/about_dialog.h"
#include "shell/artwork.h"
#include "shell/backup_dialog.h"
#include "shell/group_bar.h"
#include "shell/help_window.h"
#include "shell/main_window_logic.h"
#include "shell/mdi_wallpaper.h"
#include "shell/option_dialog.h"
#include "shell/skin_preview.h"
#include "shell/skin_style.h"
#include "shell/startup.h"
#include "shell/year_end.h"
#include "shell/year_end_dialog.h"
#include "storage/app_state.h"
#include "storage/data_module.h"
#include "storage/settings.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mnemonics.h"
#include "ui/table_reports.h"
#include "users/input_pass_dialog.h"
#include "users/lock_window.h"
#include "users/login_dialog.h"
#include "users/login_log.h"
#include "vault/pass_manage_window.h"

namespace pelmora::shell {
namespace {

// Set as the last step of the constructor and cleared by the destructor; Fm_Main() and the free
// ShowMonthTotals read it.
TFm_Main* gMainWindow = nullptr;

// Below this width the navigator gives way to the client area.
constexpr int kNavigatorMinWidth = 900;

}  // namespace

TFm_Main* Fm_Main() { return gMainWindow; }

// Does nothing before the main window is built or after it is destroyed.
void ShowMonthTotals() {
    if (TFm_Main* main = Fm_Main()) main->ShowMonthTotals();
}

// The timers, the lock and the MDI area are children of this window, so Qt deletes them with it.
// The builders run in a fixed order, and gMainWindow is set only after all of them finish, so
// Fm_Main() stays null while the window is half built.
TFm_Main::TFm_Main(Startup& startup, QWidget* parent)
    : QMainWindow(parent),
      startup_(startup),
      mdiArea_(new QMdiArea(this)),
      startTimer_(new QTimer(this)),
      alertBlinkTimer_(new QTimer(this)),
      clockTimer_(new QTimer(this)),
      lock_(new users::MainWindowLock(this)),
      wallPaper_(new MdiWallPaper(mdiArea_)) {
    setObjectName(QStringLiteral("Fm_Main"));
    setWindowTitle(AppTitle);
    // The program's font everywhere, also in the menus (windows of their own) and wherever a new
    // skin's style sheet leaves a widget with the toolkit's default font.
    QApplication::setFont(FormFont());
    setFont(FormFont());
    setWindowIcon(QIcon(ProductMark(QSize(64, 64))));
    // 898 is below kNavigatorMinWidth (900), so at this size a resize event hides the navigator
    // until the window is widened.
    resize(898, 632);

    mdiArea_->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(mdiArea_);

    // The start timer fires once, 1000 ms after showEvent starts it, and hands over to
    // Startup::onStartTimer.
    startTimer_->setObjectName(QStringLiteral("Timer1"));
    startTimer_->setInterval(1000);
    startTimer_->setSingleShot(true);
    connect(startTimer_, &QTimer::timeout, this, &TFm_Main::onStartTimer);
    // Runs blinkAlert every 500 ms until it is stopped; showLoggedOut is one place that stops it.
    alertBlinkTimer_->setObjectName(QStringLiteral("Tim_CreditCardAlert"));
    alertBlinkTimer_->setInterval(500);
    connect(alertBlinkTimer_, &QTimer::timeout, this, &TFm_Main::blinkAlert);

    buildMenus();
    buildToolBar();
    buildNavigator();
    buildStatusBar();
    buildTray();
    connectCommands();
    // Alt+letter in a module window runs its own captions before the main menu's.
    new ui::ModuleMnemonics(mdiArea_);
    gMainWindow = this;
}

TFm_Main::~TFm_Main() {
    // Clears the global only if it still points to this window.
    if (gMainWindow == this) gMainWindow = nullptr;
    // The skin is the main window's: the windows left behind draw plain again.
    if (InstalledSkinStyle()) InstallSkinStyle(-1);
}

// Counts hidden sub-windows too, so a window that is closed but not yet deleted still blocks the
// commands that check this.
bool TFm_Main::hasModuleWindows() const { return !mdiArea_->subWindowList().isEmpty(); }

bool TFm_Main::closeModuleWindows() {
    const QList<QMdiSubWindow*> windows =
        mdiArea_->subWindowList(QMdiArea::CreationOrder);
    // Closes the windows in reverse creation order, the newest first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->close();
    // A sub-window with WA_DeleteOnClose is deleted later, so it can still be listed here. It
    // counts as closed once it is hidden; only a visible one means a window refused.
    const QList<QMdiSubWindow*> left = mdiArea_->subWindowList();
    return std::none_of(left.begin(), left.end(),
                        [](const QMdiSubWindow* w) { return !w->isHidden(); });
}

bool TFm_Main::Login() {
    // LoggedIn is cleared before the prompt, so a cancelled login leaves the program logged out.
    appState().LoggedIn = false;
    // setLoginPrompt can replace the dialog. Whichever prompt runs is what sets the user fields.
    const bool in = loginPrompt_ ? loginPrompt_(this) : users::ShowLoginDialog(this);
    EnableFunctions(in);
    if (in) {
        userPane_->setText(UserPaneText(appState().CurrentUserName));
        // The new user name may be wider than the pane, so the panes are fitted again.
        fitStatusPanes();
        ShowMonthTotals();
    } else {
        userPane_->setText(kNotLoggedInText);
    }
    return in;
}

void TFm_Main::onLoginClicked() {
    // The alerts check runs only after a successful login.
    if (Login() && alertsCheck_) alertsCheck_();
}

void TFm_Main::LogOut() {
    // A window that refused to close (its save failed) keeps the user logged in with it.
    if (!users::ConfirmLogOut([this] { return closeModuleWindows(); })) return;
    // Runs before showLoggedOut, while CurrentUserNum is still the number of the user who is
    // leaving.
    tools::RemoveViewedAttachments(appState().CurrentUserNum);
    showLoggedOut();
}

void TFm_Main::showLoggedOut() {
    EnableFunctions(false);
    appState().LoggedIn = false;
    // Stopping the timer before resetting the look leaves the label plain, with no later tick to
    // toggle it back.
    alertBlinkTimer_->stop();
    setAlertLook(false);
    // The alerts belong to the user who left: nobody sees them behind the label any more.
    if (alertsCheck_) alertsCheck_();
    // Nor his name or his month's totals.
    userPane_->setText(kNotLoggedInText);
    monthTotalsPane_->clear();
}

void TFm_Main::EnableFunctions(bool on) {
    // The login command is always in the opposite state to the other commands.
    if (QAction* login = findChild<QAction*>(kLoginCommand)) login->setEnabled(!on);
    for (const QString& name : CommandsEnabledWhenLoggedIn()) {
        if (QAction* action = findChild<QAction*>(name)) {
            action->setEnabled(on);
        } else if (QMenu* menu = findChild<QMenu*>(name)) {
            menu->menuAction()->setEnabled(on);
        }
    }
    // The deposit calculator is hidden while logged out, not just disabled.
    if (QAction* deposit = findChild<QAction*>(kDepositCalculatorCommand)) deposit->setVisible(on);
    toolBar_->setVisible(on);
    if (on) {
        // When logged in, the navigator follows the saved ShowLeftBar setting, and the N_ShowNav
        // check mark is kept in step with it.
        const bool wanted = showLeftBar();
        setNavigatorShown(wanted);
        findChild<QAction*>(QStringLiteral("N_ShowNav"))->setChecked(wanted);
    } else {
        setNavigatorShown(false);
    }
}

bool TFm_Main::showLeftBar() const {
    // A missing setting reads as "1", so the navigator is shown; any other stored value hides it.
    return storage::ReadUserSettingDef(QStringLiteral("ShowLeftBar"), QStringLiteral("1")) ==
           QStringLiteral("1");
}

bool TFm_Main::navigatorShown() const { return !navigatorDock_->isHidden(); }

void TFm_Main::setNavigatorShown(bool shown) { navigatorDock_->setVisible(shown); }

void TFm_Main::onShowNavigatorClicked() {
    const bool shown = !navigatorShown();
    setNavigatorShown(shown);
    findChild<QAction*>(QStringLiteral("N_ShowNav"))->setChecked(shown);
    // The toggle is saved per user, so the next login restores it.
    storage::WriteUserSetting(QStringLiteral("ShowLeftBar"),
                              shown ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFm_Main::onNavigatorSideClicked() {
    // Moves the dock to the other side; a dock in any area other than the left goes to the left.
    const Qt::DockWidgetArea side = dockWidgetArea(navigatorDock_) == Qt::LeftDockWidgetArea
                                        ? Qt::RightDockWidgetArea
                                        : Qt::LeftDockWidgetArea;
    addDockWidget(side, navigatorDock_);
}

void TFm_Main::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    fitToolBar();
    // Below 900 px the navigator is hidden. When the window is widened again, say from 898 to
    // 1000, it comes back only if a user is logged in, ShowLeftBar is "1" and it is still hidden.
    if (width() < kNavigatorMinWidth) {
        setNavigatorShown(false);
    } else if (appState().LoggedIn && showLeftBar() && !navigatorShown()) {
        setNavigatorShown(true);
    }
}

void TFm_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitStatusPanes();
        fitToolBar();
    }
    // skipsTaskbar_ holds the last value sent, so SetSkipTaskbar runs only when it changes.
    // Minimising with the tray icon visible gives true; restoring gives false.
    if (event->type() != QEvent::WindowStateChange) return;
    const bool skip = isMinimized() && trayIcon_->isVisible();
    if (skip == skipsTaskbar_) return;
    skipsTaskbar_ = skip;
    platform::SetSkipTaskbar(windowHandle(), skip);
}

void TFm_Main::RegisterAppHotKey() { lock_->registerHotKey(appState().HotKeyText); }

void TFm_Main::UnregisterAppHotKey() { lock_->unregisterHotKey(); }

void TFm_Main::applyViewOptions(const ViewOptions& view) {
    const std::pair<const char*, bool> menus[] = {
        {"M_Stock", view.showStock}, {"M_Base", view.showBase}, {"M_Tools", view.showTools}};
    for (const auto& [name, shown] : menus)
        if (QMenu* menu = findChild<QMenu*>(QString::fromLatin1(name)))
            menu->menuAction()->setVisible(shown);
    const std::pair<const char*, bool> groups[] = {{"RzGroup6", view.showStock},
                                                   {"RzGroup4", view.showBaseBar},
                                                   {"RzGroup2", view.showToolsBar}};
    for (const auto& [name, shown] : groups)
        if (QWidget* group = findChild<QWidget*>(QString::fromLatin1(name)))
            group->setVisible(shown);
    // The icon shows only if the user wants it and a system tray exists. The "switchedOn" property
    // keeps the user's choice even when the icon cannot show.
    trayIcon_->setVisible(view.trayOn && QSystemTrayIcon::isSystemTrayAvailable());
    trayIcon_->setProperty("switchedOn", view.trayOn);
}

void TFm_Main::applySkin(int skinIndex) {
    const std::optional<FrameColors> colors = frameColors(skinIndex);
    // An index with no frame colours changes nothing, not even the style.
    if (!colors) return;
    InstallSkinStyle(skinIndex);
    groupBar_->setColors(colors->navigatorBar, colors->navigatorGroups,
                           colors->groupCaptionFont);
    for (QWidget* pane : {static_cast<QWidget*>(userPane_), static_cast<QWidget*>(clockPane_),
                          static_cast<QWidget*>(weekdayPane_), alertPane_,
                          static_cast<QWidget*>(monthTotalsPane_)}) {
        QPalette p = pane->palette();
        p.setColor(QPalette::Window, colors->statusPanes);
        pane->setPalette(p);
        // A QLabel paints its Window colour only with autoFillBackground on.
        pane->setAutoFillBackground(true);
    }
}

void TFm_Main::applyGridColors() {
    // Only grids inside the MDI area, that is in module windows, are recoloured.
    for (ui::TdxDBGrid* grid : mdiArea_->findChildren<ui::TdxDBGrid*>()) ui::ApplyGridColors(grid);
}

void TFm_Main::applyBackground() {
    const BackgroundSettings settings = ReadBackgroundSettings();
    if (!QFileInfo::exists(settings.file)) {
        // With the file missing, the picture is cleared and the mode is left as it was.
        wallPaper_->setPicture({});
        return;
    }
    // Mode text that is not a valid number keeps the current mode.
    wallPaper_->setMode(WallpaperModeFromText(settings.mode, wallPaper_->mode()));
    wallPaper_->setPicture(LoadBackgroundPicture(settings.file));
    groupBar_->setFixedWidth(groupBar_->width() + 1);
    groupBar_->fitWidth();
    // Runs pending events so the new picture and widths take effect before the call returns.
    QCoreApplication::processEvents();
}

void TFm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Startup decides whether this show runs the start-up steps; when it returns false, the rest
    // is skipped and the start timer never starts.
    if (!startup_.formShow()) return;
    setWindowTitle(AppTitle);
    startTimer_->start();
    if (width() < kNavigatorMinWidth) setNavigatorShown(false);
    applyViewOptions(ReadViewOptions());
    applyBackground();
    const bool wanted = showLeftBar();
    setNavigatorShown(wanted);
    findChild<QAction*>(QStringLiteral("N_ShowNav"))->setChecked(wanted);
}

void TFm_Main::closeEvent(QCloseEvent* event) {
    // When Startup refuses, the close is ignored and the window stays open.
    if (!startup_.closeQuery()) {
        event->ignore();
        return;
    }
    startup_.formClose();
    trayIcon_->hide();
    event->accept();
}

void TFm_Main::onStartTimer() { startup_.onStartTimer(); }

void TFm_Main::onOptionClicked() {
    ShowOptionDialog();
    update();
}

void TFm_Main::onOnlineUpdateClicked() {
    // The window closes only when the online update reports success.
    if (startup_.runOnlineUpdate()) close();
}

void TFm_Main::onCalculatorClicked() {
    // Starts the first installed calculator; the error appears when none is found or its start
    // fails.
    if (!StartFirstInstalled(CalculatorPrograms())) platform::prompter().error(kCalculatorFailed);
}

void TFm_Main::onNotepadClicked() {
    if (!StartFirstInstalled(TextEditorPrograms())) platform::prompter().error(kNotepadFailed);
}

void TFm_Main::onHelpClicked() { ShowHelp(this); }

// OpenAddress shows its own warning when the address cannot be opened.
void TFm_Main::onSupportClicked() { OpenAddress(TFm_About::webAddress()); }

void TFm_Main::onBackupClicked() {
    // With BackRight set to "1", only user number 1 may back up; any other value lets every user
    // do it.
    if (platform::ReadRegSetting(QStringLiteral("BackRight")) == QStringLiteral("1") &&
        appState().CurrentUserNum != 1) {
        platform::prompter().information(QStringLiteral("只有管理员才能备份数据"));
        return;
    }
    ShowDataBackupDialog(this);
}

void TFm_Main::onRestoreClicked() {
    // The open-windows check comes before the rights check, so it is the first message a user
    // sees.
    if (hasModuleWindows()) {
        platform::prompter().information(QStringLiteral("请先关闭其他窗口后，再进行数据恢复！"));
        return;
    }
    if (platform::ReadRegSetting(QStringLiteral("BackRight")) == QStringLiteral("1") &&
        appState().CurrentUserNum != 1) {
        platform::prompter().information(QStringLiteral("只有管理员才能恢复数据"));
        return;
    }
    // Only a completed restore leads to the new login.
    if (ShowDataRestoreDialog(this)) loginAfterRestore();
}

void TFm_Main::loginAfterRestore() {
    closeModuleWindows();
    // The user, his totals and his alerts were those of the data that was replaced.
    showLoggedOut();
    Login();
    // The result of the table check is passed to ui::Tell; the check is skipped when there is no
    // data module.
    if (storage::TDM_Main* dm = storage::DM_Main()) ui::Tell(dm->CheckAllTables());
}

void TFm_Main::onYearEndClicked() {
    if (hasModuleWindows()) {
        platform::prompter().information(QStringLiteral("请先关闭其他窗口后，再进行结转！"));
        return;
    }
    // The ledger is empty afterwards: the month totals say so.
    if (ShowYearEndCarryOverDialog(this)) ShowMonthTotals();
}

void TFm_Main::onHistoryClicked() {
    // Windows showing the tables of the data file in use would go on writing into it.
    if (hasModuleWindows()) {
        platform::prompter().information(QStringLiteral("请先关闭其他窗口后，再查看历史数据！"));
        return;
    }
    // Opening history data changes the data file in use, so the month totals are read again.
    if (OpenHistoryData()) ShowMonthTotals();
}

void TFm_Main::onPasswordManagerClicked() {
    // A result of -1 returns without opening the password manager.
    if (users::AskLoginPassword() == -1) return;
    openModule<tools::TFm_PassManage>();
}

}  // namespace pelmora::shell
