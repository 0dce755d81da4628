#pragma once
// The bank-statement import without windows: reading one bank's statement export (a CSV file in
// GBK, or a workbook) into the statement list, and adding the listed movements to the ledger.
//
// Layout read: the heading row is the first of rows 1 to 10 whose first cell, trimmed, is
// "交易日期"; the movements start two rows below it (row 2 when no row holds that heading) and
// end before the first row whose first cell is blank. Per row: cell 1 the date and time of the
// movement (the program's formats, "yyyy-MM-dd HH:mm:ss", time optional), cell 2 the summary,
// cell 5 the income and cell 6 the payout, each with thousands separators ("8,500.00"). A row
// with a payout is a payout (also when it has an income as well); a row with neither has no
// type and no amount.
//
// Nothing is listed from a statement that cannot be read completely: a date or amount that does
// not convert (an amount as the ledger import reads it: ImportedAmount, so "nan", "inf" and
// amounts past the money range are refused) stops the reading with an error naming the sheet
// row and the cell.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "base/status.h"

namespace pelmora::ledger {

inline const QString kStatementHeading = QStringLiteral("交易日期");

// One movement of the statement list.
struct StatementRow {
    QDate date;
    QString remark;                // the summary, trimmed, cut to 50 bytes
    std::optional<double> income;  // cell 5
    std::optional<double> payout;  // cell 6
    QString type;                  // "收入", "支出" or empty
    std::optional<double> money;   // the amount of the type
};

struct StatementReadResult {
    // Ok; the reader's error when the file cannot be read; InvalidArgument "“text”不是有效的日期"
    // (or "金额") for a cell that does not convert.
    Status status;
    // The sheet row and column of the cell that does not convert; 0 otherwise.
    int row = 0;
    int column = 0;
    bool ok() const { return status.isOk(); }
};

// Reads the statement file (sheets::readSheet: .csv, .xlsx, .xls) into `rows`, which is empty
// after any failure.
StatementReadResult ReadBankStatement(const QString& path, std::vector<StatementRow>& rows);

// The message after a failed read: ReadFailureText for a file that cannot be read; for a cell
// that does not convert, the file, the row and the cell, and that nothing was listed.
QString StatementFailureText(const QString& path, const StatementReadResult& result);

// Adds one ordinary ledger entry per row, in list order: its date, type and amount, the summary
// as remark and as category name (no category id), `account` and `member` when above 0 (ids of
// the user's AccountManage and FamilyMember rows). One unit of work through AddLedgerEntries:
// the rows, the account's mark and the running balance together, or nothing (the user has been
// told why). True when written; an empty list writes nothing and is true.
bool ImportBankStatement(int userNum, const std::vector<StatementRow>& rows, int account, int member);

}  // namespace pelmora::ledger
