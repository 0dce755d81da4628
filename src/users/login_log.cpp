/*
 * Writes LoginLog rows through the container data file and the table helpers. It also runs the
 * log-out sequence, whose row must be written while CurrentUserNum and CurrentUserName still name
 * the user.
 */
#include "users/login_log.h"

#include "engine/dataset.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "users/user_login.h"

namespace pelmora::users {

void WriteLoginLog(int logType, const QString& title) {
    storage::DataFile* file = storage::containerDataSet();
    if (!file || !file->hasTable(kLoginLogTable)) return;
    engine::Dataset log;
    // The condition " 1>2 " matches no row, so the dataset gets the table's fields without its
    // rows before one is appended.
    if (!ui::LoadTable(log, kLoginLogTable, QStringLiteral(" 1>2 ")) || !log.active()) return;
    const AppState& s = appState();
    log.append();
    log.field("LogDate").setAsQDateTime(platform::clock().now());
    log.field("UserNum").setAsInteger(s.CurrentUserNum);
    log.field("UserName").setAsString(s.CurrentUserName);
    log.field("LogType").setAsInteger(logType);
    log.field("Title").setAsString(title);
    log.post();
    (void)ui::SaveTable(log, kLoginLogTable);  // a failure was told
}

QString LoginLogFilter(int userNum) {
    if (userNum == kAdministratorNum) return QStringLiteral(" ");
    return storage::UserFilter(userNum);
}

bool ConfirmLogOut(const std::function<bool()>& leave) {
    if (!platform::prompter().confirm(QStringLiteral("您确信要注销吗？"))) return false;
    if (leave && !leave()) return false;
    // Written before LoggedIn is cleared; an empty `leave` is skipped.
    WriteLoginLog(LogLogout, kLogLogoutTitle);  // a failure was told; the log-out goes on
    appState().LoggedIn = false;
    return true;
}

}  // namespace pelmora::users
