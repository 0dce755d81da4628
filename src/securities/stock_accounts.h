#pragma once
// Securities accounts (StockAccount) and their journal (StockHistory), as plain functions that
// every securities window and writer calls: the journal row writer, the cash balances, and the
// checks that keep an account or a journal row from being deleted while something else still
// refers to it.
//
// The journal is the securities account's cash ledger: an account's balance is the sum of the
// signed Money of its journal rows (stock_journal_kinds.h). StockAccount.Balance caches that sum;
// it is brought up to date by RecalcStockAccountBalances, or for one account by
// StoreStockAccountBalance inside a writer's unit of work. Sums are kept in whole ten-thousandths
// (MoneyUnits), so thousands of rows add up without drift.
//
// Tables that cannot be read have been reported by LoadTable ("文件打开出错!"); the functions
// then write nothing and say so in their result. Every row is one user's: "the user" below is
// the userNum passed in.

#include <QDate>
#include <QString>
#include <map>
#include <optional>

#include "engine/dataset.h"
#include "securities/stock_journal_kinds.h"

namespace pelmora::securities {

// ---------------------------------------------------------------- the journal's rows

// What a writer tells about one journal row.
struct JournalEntry {
    int stockAccountId = 0;  // StockAccount.RecordID
    JournalKind kind = JournalKind::TransferIn;
    QDate date;
    // The event's amount, unsigned: Money is stored as SignedMoneyOf(kind, amount).
    double amount = 0;
    // StockAcount, never read: the securities account's id as text, for cash transfers the
    // linked bank account's id.
    QString accountText;
    QString stockType;  // market name; a fund row's holding RecordID as text; empty for cash
    QString stockCode;
    QString stockName;
    std::optional<double> price;
    std::optional<int> count;
    std::optional<double> commission;
    std::optional<double> charge;
    QString remark;
};

// Loads a securities table for appending: it holds none of the stored rows (none has a key
// below 0) and shows every row it is given, so a new row stays current with the key its post
// gave it. False when the table could not be read or the data file has none.
bool LoadTableForAppend(engine::Dataset& ds, const char* table, const char* keyField = "RecordID");
// The same for the journal.
bool LoadJournalForAppend(engine::Dataset& journal);
// The one writer of a journal row: appends the entry as a row of the user to `journal`, posts it
// and returns its RecordID. Saving is the caller's, inside its unit of work.
int AppendJournalRow(engine::Dataset& journal, int userNum, const JournalEntry& entry);

// ---------------------------------------------------------------- balances

// The user's journal summed per securities account (StockAcountID → Σ Money); accounts without
// rows are absent. None when the journal could not be read. A data file without a journal gives
// an empty map.
std::optional<std::map<int, double>> StockJournalBalances(int userNum);

// RecalcStockAccountBalances: Balance := the sum of the journal's Money of the account (0 for an
// account without rows) on every row of the loaded StockAccount dataset, from first to last,
// then one save of the table. Only rows whose Balance changes are written. The row that was
// current stays current. False when the journal could not be read (nothing is changed) or the
// save failed (SaveTable told the user; the dataset then shows the accounts as stored again).
bool RecalcStockAccountBalances(engine::Dataset& accounts, int userNum);

// Stores the journal's sum as Balance of the user's account `stockAccountId` (read afresh from
// the data file) and saves StockAccount, inside the caller's unit of work when there is one.
// True when stored or there is no such account; false when a table could not be read or written.
bool StoreStockAccountBalance(int userNum, int stockAccountId);

// ---------------------------------------------------------------- what refers to what

// What keeps a securities account from being deleted: rows of the user's journal, stock or fund
// holdings, holding movements or transfers that name it.
enum class StockAccountUse { Unused, Journal, Holdings, Transfers, Unreadable };
StockAccountUse StockAccountUseOf(int userNum, int stockAccountId);
inline const QString kStockAccountInUse = QStringLiteral("该股票帐户正在使用中,不能被删除!");

// Who owns a journal row besides the journal: a transfer between the bank and the securities
// account (StockTransfer.StockHistoryID), a holding movement written with a trade or a dividend
// (StockHoldDetail.HistoryID), or, for a fund row, the fund holding it is a row of (a holding of
// its account and its code that its StockType names, FundHoldingIdOf). Such a row is deleted
// only with its owner, where the owner is deleted.
enum class JournalOwner { None, Transfer, Holding, Fund, Unreadable };
// The owner of the user's journal row `historyId`; None when there is no such row.
JournalOwner JournalOwnerOf(int userNum, int historyId);
// The refusal to show for a row that has an owner (where to delete it instead); empty for None.
QString JournalOwnerMessage(JournalOwner owner);

inline const QString kJournalOfTransfer = QStringLiteral(
    "该流水是资金转帐记录,不能在此删除,请在证券帐户管理的“转帐历史”(转帐明细)中删除该笔转帐!");
inline const QString kJournalOfHolding =
    QStringLiteral("该流水是股票交易记录,不能在此删除,请在“持股情况”中用“撤销上一步”删除!");
inline const QString kJournalOfFund =
    QStringLiteral("该流水是基金交易记录,不能在此删除,请在“持基情况”的明细中删除!");
inline const QString kJournalUnreadable =
    QStringLiteral("无法确认该流水是否属于其他记录,没有删除。");

}  // namespace pelmora::securities
