/*
 * Locks the main window behind the login password. An event filter on the window handles two
 * changes. Minimising records the window's shown state and arms the AppLock. Restoring while
 * locked shows the veil over the contents and queues a password prompt. The hot key and the tray
 * reach the window through hotKeyPressed, unlockToShow and restoreAndRaise, which ask first while
 * locked. shownState_ joins the two halves: it is set on minimising and put back on each restore.
 */
#include "users/lock_window.h"

#include <QEvent>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "platform/hotkey.h"
#include "storage/app_state.h"
#include "users/app_lock.h"
#include "users/input_pass_dialog.h"

namespace pelmora::users {
namespace {

// The states a restored window comes back in.
constexpr Qt::WindowStates kShownStates = Qt::WindowMaximized | Qt::WindowFullScreen;

}  // namespace

MainWindowLock::MainWindowLock(QWidget* mainWindow)
    : QObject(mainWindow),
      window_(mainWindow),
      lock_(new AppLock(this)),
      hotKey_(new platform::GlobalHotKey(this)),
      veil_(new QWidget(mainWindow)) {
    setObjectName(QStringLiteral("MainWindowLock"));
    veil_->setObjectName(QStringLiteral("LockVeil"));
    veil_->setAutoFillBackground(true);
    veil_->hide();
    window_->installEventFilter(this);
    SetProgramWindow(window_);
    connect(hotKey_, &platform::GlobalHotKey::activated, this, &MainWindowLock::hotKeyPressed);
}

// Clears the prompt's program window only while it still points at this window, so a lock made
// later for another window keeps its registration.
MainWindowLock::~MainWindowLock() {
    if (ProgramWindow() == window_) SetProgramWindow(nullptr);
}

bool MainWindowLock::registerHotKey(const QString& hotKeyText) {
    return hotKey_->registerKey(hotKeyText);
}

void MainWindowLock::unregisterHotKey() { hotKey_->unregisterKey(); }

void MainWindowLock::hotKeyPressed(QChar key) {
    const QString text = appState().HotKeyText;
    // An empty HotKeyText ignores every key; otherwise only its last character counts, so with a
    // text ending in "P" only P passes.
    if (text.isEmpty() || key != text.back()) return;
    window_->raise();
    if (AppIsLocked() && AskLoginPassword() == -1) return;
    restoreAndRaise();
}

bool MainWindowLock::unlockToShow() { return !AppIsLocked() || AskLoginPassword() != -1; }

void MainWindowLock::restoreAndRaise() {
    Q_EMIT showing();
    uncover();
    // Only a minimised window gets a state; shownState_ holds what it was when minimised, e.g.
    // WindowMaximized, or nothing for a normal window.
    if (window_->isMinimized()) window_->setWindowState(shownState_ | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool MainWindowLock::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Resize && veil_->isVisible()) {
        veil_->setGeometry(window_->rect());
    } else if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
        const bool minimized = window_->windowState().testFlag(Qt::WindowMinimized);
        if (!wasMinimized && minimized) {
            // Keeps only maximised or full screen from the state before minimising;
            // askBeforeShowing and restoreAndRaise put it back.
            shownState_ = change->oldState() & kShownStates;
            lock_->programMinimized();
        } else if (wasMinimized && !minimized && AppIsLocked()) {
            veil_->setGeometry(window_->rect());
            veil_->raise();
            veil_->show();
            if (!asking_) {
                asking_ = true;
                // Queued so that the modal prompt runs after this state change has been handled,
                // not inside the filter; asking_ keeps repeated restores from queuing a second
                // prompt.
                QMetaObject::invokeMethod(this, &MainWindowLock::askBeforeShowing,
                                          Qt::QueuedConnection);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowLock::askBeforeShowing() {
    // The lock is checked again, as the program may have been unlocked between queuing and
    // running.
    const int answer = AppIsLocked() ? AskLoginPassword() : 1;
    asking_ = false;
    if (answer == 1 && !AppIsLocked()) {
        uncover();
        if (!window_->isMinimized() && (window_->windowState() & kShownStates) != shownState_)
            window_->setWindowState(shownState_ | Qt::WindowActive);
        window_->raise();
        window_->activateWindow();
    } else {
        // A refused or cancelled prompt, or one that returned at once because another was open,
        // minimises the window again with the veil still shown.
        window_->setWindowState(window_->windowState() | Qt::WindowMinimized);
    }
}

void MainWindowLock::uncover() { veil_->hide(); }

}  // namespace pelmora::users
