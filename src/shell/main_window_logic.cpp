/*
 * Holds the main window's helpers that need no widgets: the commands switched by log-in state, the
 * month totals, the weekday and user pane texts, the background settings and picture, and starting
 * outside programs or addresses. The month totals pass from MonthTotalsFilter through
 * ui::LoadMatchingRows on the "Quorvex" table to SumMonthTotals and MonthTotalsText, with
 * ReadMonthTotalsText running all of these. Program starts and warnings go through the platform
 * launcher and prompter.
 */
#include "shell/main_window_logic.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

#include "engine/dataset.h"
#include "platform/dates.h"
#include "platform/format.h"
#include "platform/ini_file.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::shell {
namespace {

// A row whose Type is exactly this text is income; every other type counts as expense.
const QString kIncome = QStringLiteral("收入");
const QString kSysInfo = QStringLiteral("SysInfo");

// Always two decimals; for example 1234.5 becomes "1234.50".
QString money(double v) { return pelmora::FormatFloat(QStringLiteral("0.00"), v); }

// Empty text is rejected, and so is any character outside ASCII 0 to 9, including signs, spaces
// and full-width digits.
bool allDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

const std::vector<QString>& CommandsEnabledWhenLoggedIn() {
    // Built once on first use. The "M_" names are menus, which EnableFunctions switches through
    // their menu action.
    static const std::vector<QString> names = {
        QStringLiteral("N_EditPass"),     QStringLiteral("N_Logout"),
        QStringLiteral("N_NavSide"),      QStringLiteral("N_ShowNav"),
        QStringLiteral("N_AccountManage"), QStringLiteral("N_Quorvex"),
        QStringLiteral("N_CustomField"),  QStringLiteral("N_HappenType"),
        QStringLiteral("N_Backup"),       QStringLiteral("N_Restore"),
        QStringLiteral("N_Option"),       QStringLiteral("N_DataManage"),
        QStringLiteral("N_IncomeTax"),    QStringLiteral("N_GoodsManage"),
        QStringLiteral("N_GoodType"),     QStringLiteral("N_FamilyMember"),
        QStringLiteral("N_CustomerInfo"), QStringLiteral("N_Bank"),
        QStringLiteral("N_StockCharge"),  QStringLiteral("N_StockIncome"),
        QStringLiteral("N_Plan"),         QStringLiteral("N_StockAccount"),
        QStringLiteral("N_StockHold"),    QStringLiteral("N_StockHistory"),
        QStringLiteral("N_StockCode"),    QStringLiteral("N_CertManage"),
        QStringLiteral("N_OnLoan"),       QStringLiteral("M_Budget"),
        QStringLiteral("N_Credit"),       QStringLiteral("N_Debt"),
        QStringLiteral("N_NoteMain"),     QStringLiteral("N_PassManage"),
        QStringLiteral("N_Calendar"),     QStringLiteral("N_FundHold"),
        QStringLiteral("N_YearEnd"),      QStringLiteral("N_History"),
        QStringLiteral("N_LoginLog"),     QStringLiteral("N_BalanceSheet"),
        QStringLiteral("M_Onloan"),
    };
    return names;
}

QString MonthTotalsFilter(const QDate& today, int userNum) {
    const QDate first(today.year(), today.month(), 1);
    // The last day is one day before NextMonthSameDay(first), so the range covers the whole month
    // of `today`. The dates are written as yyyy-MM-dd.
    const QDate last = pelmora::NextMonthSameDay(first).addDays(-1);
    return QStringLiteral(" RecordDate >= '") + first.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("' And RecordDate<='") + last.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("' And UserNum=") + QString::number(userNum);
}

MonthTotals SumMonthTotals(engine::Dataset& ledger) {
    MonthTotals totals;
    const auto type = ledger.findField("Type");
    const auto amount = ledger.findField("Money");
    // A ledger without a Type or Money field gives zero totals.
    if (!type || !amount) return totals;
    for (ledger.first(); !ledger.eof(); ledger.next()) {
        // Rows with a null amount are left out of both totals. For example, income 100, expense 30
        // and one null row give income 100 and expense 30.
        if (amount->isNull()) continue;
        if (type->asString() == kIncome)
            totals.income += amount->asCurrency();
        else
            totals.expense += amount->asCurrency();
    }
    return totals;
}

QString MonthTotalsText(const MonthTotals& totals) {
    // The difference is income minus expense; 100 and 30 give "差额：70.00".
    return QStringLiteral("本月累计收入：") + money(totals.income) +
           QStringLiteral("，本月累计支出：") + money(totals.expense) + QStringLiteral("，差额：") +
           money(totals.income - totals.expense);
}

std::optional<QString> ReadMonthTotalsText(const QDate& today, int userNum) {
    engine::Dataset ledger;
    // Returns nullopt when the rows cannot be loaded; the caller then keeps the pane's old text.
    if (!ui::LoadMatchingRows(ledger, "Quorvex", MonthTotalsFilter(today, userNum)))
        return std::nullopt;
    // A data file without a ledger yet (the first login on a new file comes before its tables
    // are made) holds no rows of this month either.
    if (!ledger.active()) return MonthTotalsText({});
    return MonthTotalsText(SumMonthTotals(ledger));
}

QString WeekdayText(const QDate& date) {
    static const QString names[] = {
        QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"),
        QStringLiteral("星期四"), QStringLiteral("星期五"), QStringLiteral("星期六"),
        QStringLiteral("星期日")};
    // dayOfWeek is 1 for Monday through 7 for Sunday. An invalid date gives 0 and so an empty
    // text.
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? names[day - 1] : QString();
}

QString UserPaneText(const QString& userName) {
    return QStringLiteral("当前登录用户：") + userName;
}

BackgroundSettings ReadBackgroundSettings() {
    BackgroundSettings s;
    s.file = storage::ReadUserSetting(QStringLiteral("BackGroundFile"));
    // The mode is trimmed but the file name is not.
    s.mode = storage::ReadUserSetting(QStringLiteral("BackGroundMode")).trimmed();
    const QString ini = appState().SysParamIniFile;
    // As a side effect, when the system ini has no Version entry, AddressBook.Ini is removed and
    // the current version is written. This happens only once for each ini file.
    if (platform::ReadIniString(ini, kSysInfo, QStringLiteral("Version")).isEmpty()) {
        QFile::remove(appState().SysCfgPath + QStringLiteral("AddressBook.Ini"));
        platform::WriteIniString(ini, kSysInfo, QStringLiteral("Version"),
                                 storage::GetAppVersion());
    }
    return s;
}

WallpaperMode WallpaperModeFromText(const QString& text, WallpaperMode current) {
    // "2" gives mode 2, while "4", "-1", " 2" and "" all keep `current`. allDigits rejects signs
    // and spaces before toInt sees the text.
    if (!allDigits(text)) return current;
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n > 3) return current;
    return static_cast<WallpaperMode>(n);
}

QImage LoadBackgroundPicture(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) return {};
    QImageReader reader(fileName);
    // The format is read from the content, so a file with the wrong extension still loads. A
    // missing or unreadable file gives a null image.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

const QStringList& CalculatorPrograms() {
    // Tried in this order; the first one found is the one used.
    static const QStringList programs = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
        QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return programs;
}

const QStringList& TextEditorPrograms() {
    static const QStringList programs = {
        QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
        QStringLiteral("kate"),              QStringLiteral("kwrite"),
        QStringLiteral("mousepad"),          QStringLiteral("pluma"),
        QStringLiteral("xed"),               QStringLiteral("leafpad"),
        QStringLiteral("xedit")};
    return programs;
}

bool StartFirstInstalled(const QStringList& candidates,
                         const std::function<bool(const QString&)>& installed) {
    for (const QString& program : candidates) {
        // With no `installed` check given, a program counts as installed when it is found on the
        // search path.
        const bool found = installed ? installed(program)
                                     : !QStandardPaths::findExecutable(program).isEmpty();
        // Stops at the first installed program and returns its start result; if that start fails,
        // the later programs are not tried.
        if (found) return platform::launcher().startProgram(program, {});
    }
    return false;
}

bool OpenAddress(const QString& address) {
    if (platform::launcher().openUrl(address)) return true;
    // On failure, the user is shown the address to open it by hand.
    platform::prompter().warning(OpenAddressFailedText(address));
    return false;
}

QString OpenAddressFailedText(const QString& address) {
    return QStringLiteral("无法打开以下地址，请手动打开：\n") + address;
}

}  // namespace pelmora::shell
