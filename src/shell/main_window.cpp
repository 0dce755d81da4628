#include "shell/main_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>

#include "shell/about_dialog.h"
#include "storage/app_state.h"
#include "shell/artwork.h"
#include "shell/option_dialog.h"
#include "shell/startup.h"
#include "users/edit_pass_dialog.h"
#include "users/lock_window.h"
#include "users/login_dialog.h"
#include "users/login_log.h"
#include "users/login_log_window.h"

namespace pelmora::shell {
namespace {

TFm_Main* gMainWindow = nullptr;

}  // namespace

TFm_Main* Fm_Main() { return gMainWindow; }

TFm_Main::TFm_Main(Startup& startup, QWidget* parent)
    : QMainWindow(parent),
      startup_(startup),
      MDIClient(new QMdiArea(this)),
      Timer1(new QTimer(this)),
      Lock(new users::MainWindowLock(this)) {
    setObjectName(QStringLiteral("Fm_Main"));
    setWindowTitle(AppTitle);
    setFont(FormFont());
    resize(800, 600);

    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(MDIClient);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFm_Main::Timer1Timer);

    buildMenus();
    gMainWindow = this;
}

TFm_Main::~TFm_Main() {
    if (gMainWindow == this) gMainWindow = nullptr;
}

void TFm_Main::buildMenus() {
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&Y)"));
    system->setObjectName(QStringLiteral("M_System"));
    QAction* login = system->addAction(QStringLiteral("登录(&L)"));
    login->setObjectName(QStringLiteral("N_Login"));
    login->setShortcut(Qt::Key_F9);
    connect(login, &QAction::triggered, this, &TFm_Main::Login);
    QAction* editPass = system->addAction(QStringLiteral("修改密码(&E)"));
    editPass->setObjectName(QStringLiteral("N_EditPass"));
    connect(editPass, &QAction::triggered, this, [this] { users::ShowEditPassDialog(this); });
    QAction* logout = system->addAction(QStringLiteral("注销(&O)"));
    logout->setObjectName(QStringLiteral("N_Logout"));
    logout->setShortcut(Qt::Key_F10);
    connect(logout, &QAction::triggered, this, &TFm_Main::LogOut);
    system->addSeparator();
    QAction* exit = system->addAction(QStringLiteral("退出系统(&X)"));
    exit->setObjectName(QStringLiteral("N_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* functions = menuBar()->addMenu(QStringLiteral("系统功能(&G)"));
    functions->setObjectName(QStringLiteral("M_SysFunction"));
    QAction* loginLog = functions->addAction(QStringLiteral("登录日志"));
    loginLog->setObjectName(QStringLiteral("N_LoginLog"));
    connect(loginLog, &QAction::triggered, this, [this] { users::ShowLoginLog(this); });
    QAction* options = functions->addAction(QStringLiteral("选项(&O)"));
    options->setObjectName(QStringLiteral("N_Option"));
    connect(options, &QAction::triggered, this, &TFm_Main::N_OptionClick);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("M_Help"));
    QAction* update = help->addAction(QStringLiteral("在线升级"));
    update->setObjectName(QStringLiteral("N_OnlineUpdate"));
    connect(update, &QAction::triggered, this, &TFm_Main::N_OnlineUpdateClick);
    QAction* about = help->addAction(QStringLiteral("关于(&A)"));
    about->setObjectName(QStringLiteral("N_About"));
    connect(about, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

bool TFm_Main::closeModuleWindows() {
    MDIClient->closeAllSubWindows();
    const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
    return std::none_of(windows.begin(), windows.end(),
                        [](const QMdiSubWindow* w) { return !w->isHidden(); });
}

bool TFm_Main::Login() {
    appState().LoggedIn = false;
    return users::ShowLoginDialog(this);
}

void TFm_Main::LogOut() {
    if (!users::ConfirmLogOut()) return;
    closeModuleWindows();
}

void TFm_Main::RegisterAppHotKey() { Lock->registerHotKey(appState().HotKeyText); }

void TFm_Main::UnregisterAppHotKey() { Lock->unregisterHotKey(); }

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
    if (auto* tray = findChild<QSystemTrayIcon*>(QStringLiteral("TrayIcon")))
        tray->setVisible(view.trayOn);
}

void TFm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (startup_.formShow()) {
        setWindowTitle(AppTitle);
        Timer1->start();
        applyViewOptions(ReadViewOptions());
    }
}

void TFm_Main::closeEvent(QCloseEvent* event) {
    if (!startup_.closeQuery()) {
        event->ignore();
        return;
    }
    startup_.formClose();
    event->accept();
}

void TFm_Main::Timer1Timer() { startup_.onStartTimer(); }

void TFm_Main::N_OptionClick() {
    ShowOptionDialog();
    update();
}

void TFm_Main::N_OnlineUpdateClick() {
    if (startup_.runOnlineUpdate()) close();
}

}  // namespace pelmora::shell
