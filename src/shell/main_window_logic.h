#pragma once
// The main window's rules that need no widgets: which commands the log-in state switches, the
// month totals of the status bar, the weekday pane, the background picture's settings and
// decoding, the desktop programs behind "计算器(&C)" and "记事本(&N)", and the style sheet of
// each skin.

#include <QDate>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace pelmora::engine {
class Dataset;
}

namespace pelmora::shell {

// ---- log-in and log-out states (EnableFunctions)

// Object names of the commands that are enabled exactly when a user is logged in. "收支预算" is
// the budget submenu ("M_Budget"), switched through its menu action.
const std::vector<QString>& CommandsEnabledWhenLoggedIn();
// Enabled exactly when nobody is logged in.
inline const QString kLoginCommand = QStringLiteral("N_Login");
// Shown (not disabled) exactly when a user is logged in: "存款计算器".
inline const QString kDepositCalculatorCommand = QStringLiteral("N_DepositCalc");

// ---- month totals

struct MonthTotals {
    double income = 0;
    double expense = 0;
};

// The ledger filter of the month that holds `today` for `userNum`: from the 1st to the day
// before the same day one month later, dates as "yyyy-MM-dd".
QString MonthTotalsFilter(const QDate& today, int userNum);
// Sums the rows the dataset shows: rows whose Money is null are skipped; Type "收入" is income,
// any other type (empty or unknown included) is expense. A dataset without Type or Money
// fields gives zeros.
MonthTotals SumMonthTotals(engine::Dataset& ledger);
// "本月累计收入：…，本月累计支出：…，差额：…" with every amount as "0.00".
QString MonthTotalsText(const MonthTotals& totals);
// Loads "Quorvex" for the month of `today` and `userNum` and gives the pane's text, all zeros
// when the data file holds no ledger yet; nothing when the table cannot be read (the pane then
// stays as it was).
std::optional<QString> ReadMonthTotalsText(const QDate& today, int userNum);

// "星期日" .. "星期六" for the date's weekday.
QString WeekdayText(const QDate& date);
// "当前登录用户：" + the name.
QString UserPaneText(const QString& userName);
inline const QString kNotLoggedInText = QStringLiteral("未登录");

// ---- background picture

enum class WallpaperMode { Center = 0, Tile = 1, Stretch = 2, TopLeft = 3 };

struct BackgroundSettings {
    QString file;  // BackGroundFile of the user's section
    QString mode;  // BackGroundMode, trimmed
};

// Reads the user's background settings. On the first run of a version (the "SysInfo" value
// "Version" is empty) it also deletes SysCfg/AddressBook.Ini and writes the application
// version into that value.
BackgroundSettings ReadBackgroundSettings();
// The mode a stored text selects: digits 0..3 give their mode; other digits and any other
// text keep `current`.
WallpaperMode WallpaperModeFromText(const QString& text, WallpaperMode current);
// The picture as the main window shows it, in any format the toolkit reads, told by the file's
// content whatever its extension; a null image when the file is missing or holds no picture.
QImage LoadBackgroundPicture(const QString& fileName);

// ---- desktop programs

// The calculators and text editors looked for, in this order.
const QStringList& CalculatorPrograms();
const QStringList& TextEditorPrograms();
// Starts the first of `candidates` that `installed` accepts, through the launcher seam.
// False when none is installed or it could not be started. By default a program is installed
// when it is found on the PATH.
bool StartFirstInstalled(const QStringList& candidates,
                         const std::function<bool(const QString&)>& installed = {});
inline const QString kCalculatorFailed = QStringLiteral("运行计算器失败！");
inline const QString kNotepadFailed = QStringLiteral("运行记事本失败！");

// Opens a web or "mailto:" address with the desktop's handler; when that cannot be done, says so
// and shows the address (OpenAddressFailedText) so that the user can open it by hand. False then.
bool OpenAddress(const QString& address);
// "无法打开以下地址，请手动打开：" + a line break + the address.
QString OpenAddressFailedText(const QString& address);

}  // namespace pelmora::shell
