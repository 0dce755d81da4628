#pragma once
// Account balances and the account marks. An account's balance is its opening amount plus the
// signed amounts of its movements: its ledger rows (Quorvex) other than the opening-balance row
// (RecordType 2) and its transfer booking rows (TransferDetail, whatever their RecordType). An
// income ("收入", exactly) adds its Money, any other Type subtracts it. The balance and the year
// and month counts are cached in the account's AccountManage row and recomputed only for rows
// marked stale (IsReCalcBalance = 1) or last recomputed in another month.
//
// Every writer of a ledger or booking row marks the accounts it touched through
// MarkAccountsStale, inside its own unit of work, so the mark and the row reach the file
// together.
//
// Accounts are referred to by the RecordID of their AccountManage row; ledger and booking rows
// keep it as decimal text in their Account field (a text that is no whole number names none).

#include <QDate>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::ledger {

inline constexpr char kAccountTable[] = "AccountManage";
inline constexpr char kTransferInfoTable[] = "TransferInfo";
inline constexpr char kTransferDetailTable[] = "TransferDetail";
inline constexpr char kQuorvexTable[] = "Quorvex";

inline const QString kIncome = QStringLiteral("收入");
inline const QString kPayout = QStringLiteral("支出");

// The account id a row's Account text names; 0 when it names none.
int AccountIdOfText(const QString& text);
// The same of the text's stored bytes (decimal digits, blanks around allowed).
int AccountIdOfBytes(std::string_view bytes);

// One movement of an account.
struct AccountMovement {
    int account = 0;
    double date = 0;  // day number (with the time of day when the row has one); 0 when empty
    bool dated = false;
    bool income = false;
    double money = 0;
    enum class Kind { Ledger, Booking } kind = Kind::Ledger;
    int rowId = 0;  // RecordID of the ledger or booking row
    QString source;
    QString remark;
    int transferId = 0;  // booking rows
};

// Walks the user's movements of the accounts that `wanted` accepts (all when it is empty): the
// ledger rows first, in stored order, then the booking rows. Source and remark are read only
// `withTexts`. False when a table could not be read (LoadTable told the user); a table the data
// file does not hold has no rows.
bool ForEachAccountMovement(int userNum, const std::function<bool(int account)>& wanted,
                            const std::function<void(const AccountMovement&)>& visit,
                            bool withTexts = false);

// The bounds of today's calendar year and month, as day numbers: [yearStart, nextYear) and
// [monthStart, nextMonth) (the whole last day of the month counts).
struct PeriodBounds {
    double yearStart, nextYear, monthStart, nextMonth;
    explicit PeriodBounds(const QDate& today);
    bool inYear(double day) const { return day >= yearStart && day < nextYear; }
    bool inMonth(double day) const { return day >= monthStart && day < nextMonth; }
};

struct AccountFigures {
    double balance = 0;
    int yearCount = 0;   // movements dated in today's calendar year
    int monthCount = 0;  // movements dated in today's calendar month
    void add(const AccountMovement& m, const PeriodBounds& bounds);
};

// The balance rule for one account: opening + every movement. Counts only movements of this
// calendar year and month (rows dated in later years are not this year's). `ok`, when given,
// is cleared when a table could not be read (the figures then hold what was read).
AccountFigures ComputeAccountBalance(int userNum, int accountId, double opening, const QDate& today,
                                     bool* ok = nullptr);

// The balance rule for many accounts at once, from one walk over the user's movements: for each
// account of `openings` (RecordID → opening amount) its opening plus its movements. None when a
// table could not be read (LoadTable told the user): figures of a walk read in part are never
// given out.
std::optional<std::map<int, AccountFigures>> ComputeAccountBalances(
    int userNum, const std::map<int, double>& openings, const QDate& today);

// The six analysis amounts of an account: income and payout of this month, this year and in all.
struct AccountTotals {
    double monthIncome = 0, monthPayout = 0;
    double yearIncome = 0, yearPayout = 0;
    double totalIncome = 0, totalPayout = 0;
};
AccountTotals ComputeAccountTotals(int userNum, int accountId, const QDate& today);

// Whether an account row needs recomputing today: marked stale, or ThisYear/ThisMonth (empty
// counts as 0) not today's.
bool AccountNeedsRecalc(engine::Dataset& accounts, const QDate& today);

// Recomputes the rows of the loaded AccountManage dataset that need it (Balance, ThisYearTimes,
// ThisMonthTimes, IsReCalcBalance 0, ThisYear, ThisMonth), walking the user's movements once
// for all of them, then saves the table (always, even when no row changed) and moves back to
// the row that was current. Rows not loaded are not touched. Returns 1 when the table was saved
// (or no dataset is open). A movement table that cannot be read returns 0 and writes nothing:
// the rows stay as they were (still stale) and the user was told by the table's reader; a
// failed write returns 0 as well (SaveTable told the user).
int RecalcAccountBalances(engine::Dataset& accounts, int userNum, const QDate& today);

// The one account mark: sets IsReCalcBalance = 1 on the user's accounts with these ids (ids
// that name no account of the user are skipped; 0 is no account) and saves AccountManage,
// inside the caller's unit of work when there is one. False when the table could not be read
// or written (the user has been told).
bool MarkAccountsStale(int userNum, const std::vector<int>& accountIds);

}  // namespace pelmora::ledger
