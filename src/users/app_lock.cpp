/*
 * Starts a single-shot timer when the program is minimised. When the timer fires, it sets the
 * shared AppLocked state to -1 and emits locked, and AppIsLocked reads that same state.
 */
#include "users/app_lock.h"

#include <QTimer>
#include <climits>

#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"

namespace pelmora::users {

namespace {

constexpr int kAtOnceMs = 10;
constexpr int kMinuteMs = 60000;

}  // namespace

bool AppIsLocked() { return appState().AppLocked == -1; }

AppLock::AppLock(QObject* parent) : QObject(parent), lockTimer_(new QTimer(this)) {
    lockTimer_->setObjectName(QStringLiteral("Tim_Lock"));
    lockTimer_->setInterval(1000);
    lockTimer_->setSingleShot(true);
    connect(lockTimer_, &QTimer::timeout, this, &AppLock::onLockTimerTimeout);
}

void AppLock::programMinimized() {
    if (platform::ReadRegSetting(QStringLiteral("FormMin")) != QStringLiteral("1")) return;
    const QString minutes = platform::ReadRegSetting(QStringLiteral("LockMinute"));
    if (!minutes.isEmpty()) {
        bool isNumber = false;
        const qlonglong count = minutes.toLongLong(&isNumber);
        if (!isNumber) {
            platform::prompter().error(QStringLiteral("“%1”不是有效的整数。").arg(minutes));
            return;
        }
        // A zero or negative count locks almost at once.
        if (count <= 0) {
            lockTimer_->setInterval(kAtOnceMs);
        } else {
            // The interval is clamped to fit an int. INT_MAX / 60000 is 35791, so 35791 minutes or
            // more become INT_MAX ms, while 5 minutes become 300000 ms.
            lockTimer_->setInterval(count >= INT_MAX / kMinuteMs ? INT_MAX
                                                                 : int(count) * kMinuteMs);
        }
    }
    lockTimer_->start();
}

void AppLock::onLockTimerTimeout() {
    lockTimer_->stop();
    appState().AppLocked = -1;
    Q_EMIT locked();
}

}  // namespace pelmora::users
