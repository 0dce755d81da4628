#pragma once
// The main window TFm_Main: the MDI frame that every module window opens in. Its start-up and
// shut-down logic lives in Startup; the window forwards its show, close and timer events there.

#include <QMainWindow>

#include "shell/options.h"

class QMdiArea;
class QTimer;

namespace pelmora::users {
class MainWindowLock;
}

namespace pelmora::shell {

class Startup;

class TFm_Main final : public QMainWindow, public OptionTarget {
    Q_OBJECT
public:
    // `startup` must outlive the window.
    explicit TFm_Main(Startup& startup, QWidget* parent = nullptr);
    ~TFm_Main() override;

    QMdiArea* mdiArea() const { return MDIClient; }
    // Closes every module window; false when one of them refused and is still open.
    bool closeModuleWindows();

    // Log in (at start-up, from the menu, after a restore): LoggedIn := False, then the modal
    // login dialog owned by this window. True when a user logged in.
    bool Login();
    // Log out: after "您确信要注销吗？" writes "注销系统", closes every module window and leaves the
    // program logged out.
    void LogOut();
    // The global hot key of HotKeyText (quietly none where it cannot be grabbed), released at
    // close.
    void RegisterAppHotKey();
    void UnregisterAppHotKey();
    // The automatic lock, the hot-key handler and the gate of the tray icon.
    users::MainWindowLock* appLock() const { return Lock; }

    // Shows or hides the securities, base-data and tools menus ("M_Stock", "M_Base",
    // "M_Tools") and navigator groups ("RzGroup6", "RzGroup4", "RzGroup2") and switches the
    // tray icon ("TrayIcon"); a part the window does not have is skipped.
    void applyViewOptions(const ViewOptions& view) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void Timer1Timer();
    void N_OnlineUpdateClick();
    void N_OptionClick();

    Startup& startup_;
    QMdiArea* MDIClient;
    // The one-shot start timer, started by the first show.
    QTimer* Timer1;
    users::MainWindowLock* Lock;
};

// The main window while it exists, otherwise null.
TFm_Main* Fm_Main();

}  // namespace pelmora::shell
