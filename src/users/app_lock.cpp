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

AppLock::AppLock(QObject* parent) : QObject(parent), Tim_Lock(new QTimer(this)) {
    Tim_Lock->setObjectName(QStringLiteral("Tim_Lock"));
    Tim_Lock->setInterval(1000);
    Tim_Lock->setSingleShot(true);
    connect(Tim_Lock, &QTimer::timeout, this, &AppLock::Tim_LockTimer);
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
        if (count <= 0) {
            Tim_Lock->setInterval(kAtOnceMs);
        } else {
            Tim_Lock->setInterval(count >= INT_MAX / kMinuteMs ? INT_MAX : int(count) * kMinuteMs);
        }
    }
    Tim_Lock->start();
}

void AppLock::Tim_LockTimer() {
    Tim_Lock->stop();
    appState().AppLocked = -1;
    Q_EMIT locked();
}

}  // namespace pelmora::users
