#pragma once
// The automatic lock: minimising the program with the registry value FormMin "1" starts the lock
// timer Tim_Lock; when it fires, the program is locked (AppLocked -1) until the login password
// is given again.

#include <QObject>

class QTimer;

namespace pelmora::users {

// True while AppLocked is -1.
bool AppIsLocked();

class AppLock final : public QObject {
    Q_OBJECT
public:
    // The timer Tim_Lock is a child of this object (single shot, 1000 ms at first, stopped).
    explicit AppLock(QObject* parent = nullptr);

    QTimer* lockTimer() const { return lockTimer_; }

    // The program was minimised. Does nothing unless FormMin is "1". Then the interval comes from
    // LockMinute: that many minutes, 10 ms for "0" (and for a negative count); an empty value
    // keeps the interval in force; any other text that is not a whole number shows the error
    // "“<text>”不是有效的整数。" and leaves the timer as it was. The timer is
    // (re)started. Restoring the program does not stop it.
    void programMinimized();

Q_SIGNALS:
    // The lock timer fired and AppLocked is now -1.
    void locked();

private:
    void onLockTimerTimeout();

    QTimer* lockTimer_;
};

}  // namespace pelmora::users
