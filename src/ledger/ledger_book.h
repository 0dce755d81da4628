#pragma once
// The income and expense ledger (table Quorvex) of one user: the one writer of ledger rows, the
// running balance, the opening-balance row, balance adjustments, deleting entries, marks and the
// line-item flag.
//
// Row kinds (RecordType): empty or 1 an ordinary entry, 2 the user's single opening-balance row,
// 3 a balance adjustment. RealBalance of a row is the running total of the user's rows in
// RecordDate, RecordID order up to and including the row: "收入" adds Money, any other Type
// subtracts it, an empty Money adds nothing.
//
// Every user operation (add, change, delete, adjust) commits its ledger rows, the recomputed
// balances, the account marks and the line items it removes in one unit of work: when any save
// fails, the user is told and every table stays as it was. The recomputation runs on a dataset
// of its own and writes only rows whose balance changed.

#include <QColor>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::ledger {

inline constexpr char kBalanceDetailTable[] = "BalanceDetail";
inline constexpr char kCustomSetTable[] = "CustomSet";

enum class RecordKind { Ordinary = 1, Opening = 2, Adjustment = 3 };
// The kind of the dataset's current row; an empty RecordType is an ordinary entry.
RecordKind RecordKindOf(engine::Dataset& quorvex);

inline const QString kOpeningSource = QStringLiteral("开户");
inline const QString kOpeningRemark = QStringLiteral("开户时初始结余额");
inline const QString kAdjustSource = QStringLiteral("调整余额");
// How a failed commit of ledger rows is reported (as an error).
inline const QString kLedgerSaveFailed = QStringLiteral("收支记录保存失败，数据未作改动。");

// What the ledger window, the entry editor and other writers tell about one entry.
struct LedgerEntry {
    QDate date;
    QString type;                 // "收入" or "支出" (anything but "收入" is a payout)
    std::optional<double> money;  // empty: no amount
    QString source;               // the category's name
    int happenTypeNum = 0;        // the category's RecordID; 0 = none
    QString remark;
    int account = 0;              // RecordID in AccountManage; 0 = none
    int familyMember = 0;         // RecordID in FamilyMember; 0 = none
    QString customFields[5];
    // Shown as the row's 所属帐户 / 收支人员 when it has no account / member (an imported name
    // that none of the user's accounts or members carries); ignored otherwise.
    QString unlinkedAccountName;
    QString unlinkedMemberName;
};

// The one writer of a ledger row's fields: the row must be in edit or insert state. Writes the
// entry's fields and the stored copies: Income (for "收入") or PayOut (otherwise) and banlance
// (signed Money); the other direction's copy keeps what it held; AccountName and
// FamilyMemberName from the user's account and member rows of those ids (open or closed
// accounts); a row that keeps an account the user no longer has keeps its stored AccountName.
void WriteLedgerRow(engine::Dataset& quorvex, int userNum, const LedgerEntry& entry);

// Full recomputation of the user's RealBalance (in the caller's unit of work, if any). False when
// the table could not be read or written (the user was told).
bool RecalcRunningBalance(int userNum);

// Σ Money (opening amounts) over all the user's accounts, open and closed.
double SumAccountOpeningAmounts(int userNum);
// Creates the opening row (dated `today`, amount = the account sums) when the user has no row of
// RecordType 2, then recomputes in full. True when a row was created.
bool EnsureOpeningBalanceRow(int userNum, const QDate& today);

// Whether a save numbers the row: the entry editor stores the RecordID of a row whose OrderNum
// is empty there; every other writer leaves OrderNum as it is.
enum class OrderNumbering { Leave, FromRecordId };

// Adds entries in one unit of work: the rows, the marks of their accounts and the recomputation
// from the earliest of their dates. Returns their RecordIDs, empty after a failure (nothing
// written).
std::vector<int> AddLedgerEntries(int userNum, const std::vector<LedgerEntry>& entries,
                                  OrderNumbering numbering = OrderNumbering::Leave);
// Changes an ordinary entry; marks its former and its new account; recomputes in full.
bool ChangeLedgerEntry(int userNum, int recordId, const LedgerEntry& entry,
                       OrderNumbering numbering = OrderNumbering::Leave);

struct DeleteResult {
    bool ok = true;
    int deleted = 0;
    QDate recomputedFrom;
};
// Deletes the user's entries with these ids, skipping the opening row, with their line items
// (BalanceDetail), marks their accounts, and recomputes from the earliest deleted date but today
// at the latest. One unit of work.
DeleteResult DeleteLedgerEntries(int userNum, const std::vector<int>& recordIds, const QDate& today);

// The book balance on a day: RealBalance of the user's last row dated on or before it; 0 when none.
double BookBalanceOn(int userNum, const QDate& day);
// The opening row dialog's rule: the earliest date of the user's other rows, or today when none.
QDate EarliestOtherEntryDate(int userNum, const QDate& today);
inline const QString kOpeningTooLate = QStringLiteral("开户日期不能晚于其它收支日期！");
// Changes the opening row's date and amount, then recomputes in full. Refuses (with the message
// above, as information) a blank date or one later than EarliestOtherEntryDate.
bool ChangeOpeningRow(int userNum, const QDate& date, std::optional<double> money, const QDate& today);

// Posts a balance adjustment dated `date` that brings the book balance of that day to `actual`:
// the difference as "收入" when > 0, else as "支出" of −difference (0 included); remark today's
// date yyyy-MM-dd followed by "调整余额". Marks its account; recomputes in full. Returns the
// row's RecordID, 0 after a failure.
int AdjustBalance(int userNum, const QDate& date, double actual, int account, const QDate& today);

// The sixteen mark colours in menu order.
struct MarkColour {
    QString caption;
    QString name;  // stored RecordColor
    QColor colour;
};
const std::vector<MarkColour>& MarkColours();
// The colour a stored RecordColor names: a colour identifier, else a number ("$00FF0000" or
// decimal, in the toolkit's BGR order), else aqua.
QColor ColourOfMark(const QString& recordColor);
// Sets Flag = 1 (and RecordColor when a name is given) on the row and saves; clear sets Flag = 0
// and keeps the colour name.
bool SetRowMark(int recordId, std::optional<QString> colourName);
bool ClearRowMark(int recordId);

// HasDetail := 1 when the entry has line items, else 0; saves the ledger.
bool UpdateHasDetailFlag(int recordId);

// What the ledger window does while it is open and what the main window offers; null when absent.
struct LedgerHooks {
    std::function<void()> showMonthTotals;  // the main window's month totals
    // The monthly statistics over a month range: first month, the month after the last, last.
    std::function<void(const QString&, const QString&, const QString&)> showMonthRangeStat;
};
LedgerHooks& ledgerHooks();

}  // namespace pelmora::ledger
