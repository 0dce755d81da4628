#include "shell/main_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "shell/about_dialog.h"
#include "storage/app_state.h"
#include "shell/artwork.h"
#include "shell/startup.h"

namespace pelmora::shell {
namespace {

TFm_Main* gMainWindow = nullptr;

}  // namespace

TFm_Main* Fm_Main() { return gMainWindow; }

TFm_Main::TFm_Main(Startup& startup, QWidget* parent)
    : QMainWindow(parent),
      startup_(startup),
      MDIClient(new QMdiArea(this)),
      Timer1(new QTimer(this)) {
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
    QAction* exit = system->addAction(QStringLiteral("退出系统(&X)"));
    exit->setObjectName(QStringLiteral("N_Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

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

void TFm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (startup_.formShow()) {
        setWindowTitle(AppTitle);
        Timer1->start();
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

void TFm_Main::N_OnlineUpdateClick() {
    if (startup_.runOnlineUpdate()) close();
}

}  // namespace pelmora::shell
