#pragma once
// The automatic lock and the global hot key of the main window: minimising arms the lock timer,
// and while the program is locked every way back to the window goes through the login
// password (AskLoginPassword).

#include <QChar>
#include <QObject>

class QWidget;

namespace pelmora::platform {
class GlobalHotKey;
}

namespace pelmora::users {

class AppLock;

class MainWindowLock final : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `mainWindow`, watches its minimising and restoring, and makes it the
    // program window of the password prompt.
    explicit MainWindowLock(QWidget* mainWindow);
    ~MainWindowLock() override;

    AppLock& appLock() const { return *lock_; }
    platform::GlobalHotKey& hotKey() const { return *hotKey_; }

    // RegisterAppHotKey: grabs the key of `hotKeyText`; quietly nothing where that is not
    // possible (see GlobalHotKey::registerKey). True when grabbed.
    bool registerHotKey(const QString& hotKeyText);
    void unregisterHotKey();

    // The hot-key handler: ignores a key other than the last character of HotKeyText; brings
    // the program to the front; while locked asks the password and stops when it is refused;
    // else restores the window and brings it to the front.
    void hotKeyPressed(QChar key);
    // The gate of the tray icon's double click and its show item: true when the program is not
    // locked or the right password was given; false (do nothing more) when it was refused.
    bool unlockToShow();
    // Restores the window from minimised to the state it had before (maximised, full screen or
    // normal) and brings it to the front, after emitting showing().
    void restoreAndRaise();

    // The cover that hides the window's contents while it is restored but locked; a child of
    // the main window named "LockVeil", hidden when the program is not locked.
    QWidget* veil() const { return veil_; }

Q_SIGNALS:
    // The window is about to be restored by the hot key (the tray icon sets its hint here).
    void showing();

protected:
    // Minimising arms the lock timer. Restoring while locked by any other way (the task bar,
    // the window manager, a program call) covers the window's contents at once and asks the
    // password: the right one uncovers them and gives the window back the state it had before it
    // was minimised, a refusal minimises the window again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askBeforeShowing();
    void uncover();

    QWidget* window_;
    AppLock* lock_;
    platform::GlobalHotKey* hotKey_;
    QWidget* veil_;
    bool asking_ = false;
    // Maximised or full screen as the window was when it was last minimised.
    Qt::WindowStates shownState_;
};

}  // namespace pelmora::users
