#pragma once
// The main window TFm_Main: the MDI frame that every module window opens in, with the main menu,
// the tool bar, the navigator, the status bar, the background picture and the tray icon. Its
// start-up and shut-down logic lives in Startup; the window forwards its show, close and timer
// events there. The rules that need no widgets are in main_window_logic.h.
//
// Every menu item, tool button and navigator link runs a QAction named after its component
// ("N_..."), shared by all entries that run the same command; tool buttons ("TB_...") and
// navigator links ("NL_...") are ActionLinks that follow their action's enabled and visible
// states.

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <functional>

#include "shell/options.h"
#include "ui/mdi.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;

namespace pelmora::users {
class MainWindowLock;
}

namespace pelmora::shell {

class Startup;
class TRzGroupBar;
class MdiWallPaper;

class TFm_Main final : public QMainWindow, public OptionTarget {
    Q_OBJECT
public:
    // `startup` must outlive the window.
    explicit TFm_Main(Startup& startup, QWidget* parent = nullptr);
    ~TFm_Main() override;

    QMdiArea* mdiArea() const { return mdiArea_; }
    // Closes every module window, the last opened first; false when one of them refused and is
    // still open.
    bool closeModuleWindows();

    // Opens a module window of class W: an open one is brought forward; otherwise `create`
    // makes one (the window takes it), which is shown and destroyed when closed. Either way the
    // window takes the keyboard focus (ui::ActivateModuleWindow).
    template <class W>
    W* openModule(const std::function<W*()>& create) {
        if (W* open = ui::FindMDIChild<W>(mdiArea_)) return open;
        W* window = create();
        // The frame around a window would take its size hint; a window that gave itself a size
        // keeps it, so that its columns and buttons show.
        const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
        QMdiSubWindow* sub = mdiArea_->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        if (wanted.isValid()) sub->resize(sub->size() + wanted - window->size());
        ui::KeepInsideArea(sub);
        ui::ActivateModuleWindow(sub, true);
        return window;
    }
    // The same for a window made with its default constructor.
    template <class W>
    W* openModule() {
        return openModule<W>([] { return new W; });
    }
    // The same for a window made with its default constructor that opens maximised; an open one
    // only comes forward.
    template <class W>
    W* openMaximisedModule() {
        const bool open = ui::FindMDIChild<W>(mdiArea_, {}, false) != nullptr;
        W* window = openModule<W>();
        if (!open) window->parentWidget()->showMaximized();
        return window;
    }

    // Log in (at start-up, after a restore): LoggedIn := False, then the modal login dialog
    // owned by this window; afterwards the log-in or log-out state with its user pane, and the
    // month totals after a login. True when a user logged in.
    bool Login();
    // What Login() asks the user with; null (the default) is the modal login dialog over this
    // window. True when a user logged in (LoggedIn, CurrentUserNum and CurrentUserName set).
    void setLoginPrompt(std::function<bool(QWidget*)> prompt) { loginPrompt_ = std::move(prompt); }
    // Log out: after "您确信要注销吗？" closes every module window, writes "注销系统", leaves the
    // program logged out and stops the alert blinking. When a window refuses to close, the user
    // stays logged in and nothing changes.
    void LogOut();
    // The logged-out state: commands off, alerts stopped, no user name or month totals shown.
    void showLoggedOut();
    // The menu's "登录(&L)": Login(), then the recent-alerts check after a login.
    void onLoginClicked();
    // The log-in (true) and log-out (false) states of the commands, tool bar and navigator.
    void EnableFunctions(bool on);
    // The ledger's totals of this month for the logged-in user into the month-totals pane (zeros
    // while the data file has no ledger yet); the pane keeps its text when the ledger cannot be
    // read.
    void ShowMonthTotals();
    // Today's weekday into the weekday pane.
    void ShowWeekday();
    // The alert label: red and bold with the 500 ms blink while alerts are pending, black and
    // not bold without. Run by the recent-alerts check.
    void setAlertsPending(bool pending);
    // The near-term alert window behind a click on the alert label; null shows nothing.
    void setAlertWindowOpener(std::function<void()> open) { alertOpener_ = std::move(open); }
    // The recent-alerts check run after a login from the menu; null does nothing.
    void setRecentAlertsCheck(std::function<void()> check) { alertsCheck_ = std::move(check); }

    // The global hot key of HotKeyText (quietly none where it cannot be grabbed), released at
    // close.
    void RegisterAppHotKey();
    void UnregisterAppHotKey();
    // The automatic lock, the hot-key handler and the gate of the tray icon.
    users::MainWindowLock* appLock() const { return lock_; }

    // The navigator's visibility (as set, whether or not the window is on screen).
    bool navigatorShown() const;
    QDockWidget* navigatorDock() const { return navigatorDock_; }
    TRzGroupBar* groupBar() const { return groupBar_; }
    QToolBar* toolBar() const { return toolBar_; }
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }
    MdiWallPaper* wallPaper() const { return wallPaper_; }

    // Shows or hides the securities, base-data and tools menus ("M_Stock", "M_Base",
    // "M_Tools") and navigator groups ("RzGroup6", "RzGroup4", "RzGroup2") and switches the
    // tray icon ("TrayIcon").
    void applyViewOptions(const ViewOptions& view) override;
    // ApplySkin: the skin's style for the application (the plain style for -1, shell/skin_style.h)
    // and the frame colours of its table row on the navigator and the status panes. An index
    // outside -1..5 changes nothing.
    void applySkin(int skinIndex) override;
    void applyGridColors() override;
    // ApplyBackground: the user's picture and mode, or no picture when the file is missing.
    void applyBackground() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Minimised while the tray icon shows, the program leaves the task bar; restored, it is
    // listed again. A new font or skin fits the status panes to their texts again.
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // main_window_menus.cpp
    QAction* command(const char* name, const QString& caption);
    void buildMenus();
    void buildToolBar();
    void buildNavigator();
    void buildTray();
    void connectCommands();
    void fillWindowMenu();
    void tileModuleWindows(Qt::Orientation orientation);
    // "层叠": the module windows stepped down from the top left, each inside the work area.
    void cascadeModuleWindows();
    // The tool buttons at their designed width, or narrower, down to their captions' width,
    // so that all of them show down to the last, 退出系统, in a narrow window.
    void fitToolBar();
    // main_window_status.cpp
    void buildStatusBar();
    // The panes at their designed widths, wider where the current font needs it to show their
    // texts whole.
    void fitStatusPanes();
    void blinkAlert();
    void setAlertLook(bool emphasised);
    void onAlertLabelClicked();

    void onStartTimer();
    void onOnlineUpdateClicked();
    void onOptionClicked();
    void onShowNavigatorClicked();
    void onNavigatorSideClicked();
    void onCalculatorClicked();
    void onNotepadClicked();
    void onHelpClicked();
    void onSupportClicked();
    void onBackupClicked();
    void onRestoreClicked();
    void onYearEndClicked();
    void onHistoryClicked();
    // After a restore: the module windows closed, the logged-out state, the login, then the
    // table check of the restored data file.
    void loginAfterRestore();
    void onPasswordManagerClicked();
    void showOrHideFromTray();
    void restoreFromTray();
    void setNavigatorShown(bool shown);
    bool showLeftBar() const;
    bool hasModuleWindows() const;

    Startup& startup_;
    QMdiArea* mdiArea_;
    // The one-shot start timer, started by the first show.
    QTimer* startTimer_;
    // Blinks the alert label every 500 ms while alerts are pending.
    QTimer* alertBlinkTimer_;
    QTimer* clockTimer_;
    users::MainWindowLock* lock_;
    QToolBar* toolBar_ = nullptr;
    QDockWidget* navigatorDock_ = nullptr;
    TRzGroupBar* groupBar_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    MdiWallPaper* wallPaper_;
    QLabel* userPane_ = nullptr;
    QLabel* clockPane_ = nullptr;
    QLabel* weekdayPane_ = nullptr;
    QWidget* alertPane_ = nullptr;
    QLabel* alertLabel_ = nullptr;
    QLabel* monthTotalsPane_ = nullptr;
    bool alertEmphasised_ = false;
    bool navigatorWanted_ = true;
    bool skipsTaskbar_ = false;
    std::function<void()> alertOpener_;
    std::function<bool(QWidget*)> loginPrompt_;
    std::function<void()> alertsCheck_;
};

// The main window while it exists, otherwise null.
TFm_Main* Fm_Main();

// ShowMonthTotals on the main window when there is one.
void ShowMonthTotals();

}  // namespace pelmora::shell
