#pragma once
// The statement of one account and its month totals, built in memory from the account's
// movements (account_balance.h) and its opening amount; nothing is stored.
//
// Statement rows (CDS_AccountDetail, and the period view CDSStat with the same fields):
// RecordID, DependDate (date), Type ("收入"/"支出"), Remark (200 bytes), Income, Payout (the
// amount in one of the two, the other empty), Balance (running balance after the row), Source
// (category, "转帐", "开户", "期初余额"), RowNO (1-based), PerBalance (Income − Payout),
// SourceTypeID (0 opening row, 1 ledger row, 2 booking row, 3 period opening row), PrikeyID
// (RecordID of the ledger or booking row, 0 for opening rows).

#include <QDate>
#include <QString>
#include <QStringList>
#include <utility>

#include "engine/dataset.h"

namespace pelmora::ledger {

// Creates `out` empty with the statement's fields.
void CreateStatementDataSet(engine::Dataset& out);

// Builds the full statement: the opening row ("开户", the opening amount as income, dated by the
// opening date text, empty when blank or no date), then the account's ledger rows in date order
// and its booking rows, all in date order (rows of one date keep that order: opening row, ledger
// rows, booking rows), with the running balance from 0. False when a table could not be read
// (the statement then holds what was read).
bool BuildAccountStatement(engine::Dataset& out, int userNum, int accountId,
                           const QString& openDateText, double opening);

// The period view of a built statement: "期初余额" dated `begin` carrying the balance of the last
// row dated before `begin` (0 when none), then every row with begin <= DependDate <= end,
// numbered from 2.
void BuildPeriodView(engine::Dataset& statement, engine::Dataset& view, const QDate& begin,
                     const QDate& end);

// The presets of "检索(&S)", in menu order.
inline const QStringList kStatementPresets = {
    QStringLiteral("显示所有记录"),   QStringLiteral("显示近一周记录"), QStringLiteral("显示近一月记录"),
    QStringLiteral("显示近一年记录"), QStringLiteral("显示本周记录"),   QStringLiteral("显示本月记录"),
    QStringLiteral("显示本年记录")};
// The begin and end of preset `index` (position in kStatementPresets) for today.
std::pair<QDate, QDate> StatementPresetPeriod(int index, const QDate& today);
// The first day of the "all records" period, which the begin edit does not show.
inline const QDate kAllRecordsBegin{2000, 1, 1};

// The month totals (dxM_Stat): StatYear, StatMonth, Income, Payout, Balance, and the calculated
// row number RecId; one row per month with movements, in chronological order; the opening amount
// is income of the opening month (2000-01 when the opening date text is blank).
bool BuildAccountMonthTotals(engine::Dataset& out, int userNum, int accountId,
                             const QString& openDateText, double opening);

}  // namespace pelmora::ledger
