#pragma once
// The login log: one LoginLog row for every login, log-out and program exit.

#include <QString>
#include <functional>
#include <string>

namespace pelmora::users {

inline const std::string kLoginLogTable = "LoginLog";

enum LogType { LogLogin = 1, LogExit = 2, LogLogout = 3 };
inline const QString kLogLoginTitle = QStringLiteral("登录系统");
inline const QString kLogExitTitle = QStringLiteral("退出系统");
inline const QString kLogLogoutTitle = QStringLiteral("注销系统");

// Appends {LogDate now, UserNum CurrentUserNum, UserName CurrentUserName, LogType, Title, empty
// Remark} and saves the table. Does nothing when the data file has no LoginLog (as on the first
// login into a new data file, which comes before the table check creates it). A table that
// could not be read or written is told, and nothing else is done about it.
void WriteLoginLog(int logType, const QString& title);

// The filter of the login-log window: none (" ") for the administrator, otherwise
// "UserNum=" + the user's number.
QString LoginLogFilter(int userNum);

// The log-out question "您确信要注销吗？"; on Yes runs `leave` (closing the user's windows), and
// when it succeeds appends the "注销系统" row and clears LoggedIn (CurrentUserNum and
// CurrentUserName keep the user's values, so the exit row still names him). True when the user
// logged out; false, with nothing written, after No or when `leave` failed (a window refused
// to close).
bool ConfirmLogOut(const std::function<bool()>& leave = {});

}  // namespace pelmora::users
