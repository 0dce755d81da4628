/*
 * Reads a bank statement sheet into StatementRow values and turns the listed rows into ledger
 * entries. ReadBankStatement finds the heading, then walks the movement rows converting the date
 * and the two amount cells. It hands the rows over only when every row converted.
 * StatementFailureText turns its result into a message, telling a file failure (row 0) from a bad
 * cell. ImportBankStatement maps each row to a LedgerEntry and writes them all in one
 * AddLedgerEntries call.
 */
#include "ledger/bank_statement_import.h"

#include <QDir>
#include <QTime>

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_import.h"
#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/sheets/sheet_reader.h"
#include "spreadsheets/mapped_import.h"

namespace pelmora::ledger {

namespace {

constexpr int kHeadingSearchRows = 10;
constexpr int kRemarkBytes = 50;

StatementReadResult badCell(int row, int column, const QString& text, const char* what) {
    return {spreadsheets::WrongCellText(text, what), row, column};
}

// A date, optionally followed by a time ("2024-03-01 09:15:02"); invalid when the text is none.
QDate statementDate(const QString& text) {
    // Only the first blank splits date from time, and the time after it is trimmed: "2024-03-01
    // 9:15" gives the time "9:15", accepted by the H:m format; the time is checked but not kept.
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString timePart = blank < 0 ? QString() : text.mid(blank + 1).trimmed();
    if (!timePart.isEmpty() && !QTime::fromString(timePart, QStringLiteral("H:m:s")).isValid() &&
        !QTime::fromString(timePart, QStringLiteral("H:m")).isValid())
        return {};
    try {
        return TextToDate(blank < 0 ? text : text.left(blank));
    } catch (const ConvertError&) {
        return {};
    }
}

}  // namespace

StatementReadResult ReadBankStatement(const QString& path, std::vector<StatementRow>& rows) {
    rows.clear();
    sheets::SheetData sheet;
    if (Status read = sheets::readSheet(path, sheet); !read) return {read};
    int first = 2;
    for (int r = 1; r <= kHeadingSearchRows; ++r) {
        if (sheet.cell(r, 1).trimmed() == kStatementHeading) {
            // Skips the heading row and the row after it: a heading in row 3 makes the movements
            // start at row 5.
            first = r + 2;
            break;
        }
    }
    // Rows are gathered locally and moved into `rows` only after the last row converted, so a bad
    // cell anywhere leaves the cleared list empty.
    std::vector<StatementRow> read;
    // The first row with a blank first cell ends the statement, even if later rows hold data.
    for (int r = first; !sheet.cell(r, 1).trimmed().isEmpty(); ++r) {
        StatementRow row;
        const QString dateText = sheet.cell(r, 1).trimmed();
        row.date = statementDate(dateText);
        if (!row.date.isValid()) return badCell(r, 1, dateText, "日期");
        row.remark = gbk::cutText(sheet.cell(r, 2).trimmed(), kRemarkBytes);
        // Column 5 is handled before column 6, so with both amounts present the payout overwrites
        // type and money; with both cells blank, type stays empty and money unset.
        for (const auto& [column, target, type] :
             {std::tuple{5, &row.income, &kIncome}, std::tuple{6, &row.payout, &kPayout}}) {
            const QString text = sheet.cell(r, column).trimmed();
            if (text.isEmpty()) continue;
            double amount = 0;
            if (Status s = ImportedAmount(text, amount); !s) return {s, r, column};
            *target = amount;
            row.type = *type;
            row.money = *target;
        }
        read.push_back(std::move(row));
    }
    rows = std::move(read);
    return {};
}

QString StatementFailureText(const QString& path, const StatementReadResult& result) {
    // Row 0 marks a failure from readSheet rather than from a cell.
    if (result.row == 0) return spreadsheets::ReadFailureText(path, result.status);
    return QStringLiteral("数据文件“%1”第%2行第%3列的%4。没有列出任何记录。")
        .arg(QDir::toNativeSeparators(path))
        .arg(result.row)
        .arg(result.column)
        .arg(QString::fromStdString(result.status.message()));
}

bool ImportBankStatement(int userNum, const std::vector<StatementRow>& rows, int account, int member) {
    if (rows.empty()) return true;
    std::vector<LedgerEntry> entries;
    entries.reserve(rows.size());
    for (const StatementRow& row : rows) {
        LedgerEntry e;
        e.date = row.date;
        e.type = row.type;
        e.money = row.money;
        e.remark = row.remark;
        // The summary fills both remark and source, the category name; no category id is set.
        e.source = row.remark;
        // Ids of 0 or below become 0, meaning no account or member.
        e.account = std::max(account, 0);
        e.familyMember = std::max(member, 0);
        entries.push_back(std::move(e));
    }
    return !AddLedgerEntries(userNum, entries).empty();
}

}  // namespace pelmora::ledger
