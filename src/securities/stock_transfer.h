#pragma once
// Money moved between a securities account and its linked bank account (AccountManage), as
// plain functions: the check of the amount typed, the split of money taken out into principal
// and profit, and the writing and deleting of a transfer.
//
// A transfer is booked on both sides and remembered in StockTransfer: a journal row of the
// securities account ("资金转入" or "资金转出", stock_accounts.h), a booking row of the bank
// account (TransferDetail, TransferID 0, RecordType 4, through ledger/transfers.h), and, for money
// taken out beyond the principal put in, the profit as a ledger income (kind "Stock") that the
// user posts through the linked-entry dialog. Every row of one transfer, the securities account's
// cached Balance and the marks of the accounts touched are written in one unit of work: all of
// them, or, after a failure the user is told of, none.
//
// Using it (the transfer dialog does this):
//   StockTransferPlan plan;
//   if (QString problem = PlanStockTransfer(user, request, plan); !problem.isEmpty()) { tell; }
//   std::optional<PostedStockTransfer> posted;
//   const ledger::LinkedSaves write = [&](int incomeId) {
//       posted = PostStockTransfer(plan, incomeId);
//       return posted.has_value();
//   };
//   // The dialog writes the income and the transfer in one unit of work, or neither.
//   if (plan.split.profit <= 0 || ledger::AddLinkedIncome(-1, plan.bankAccountId, -1,
//           ledger::kLinkedStock, plan.split.profit, date, owner, write) <= 0)
//       write(0);  // no income: the transfer on its own
//   if (posted) { /* refresh the open windows */ }

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace pelmora::securities {

enum class TransferDirection { In, Out };  // In: from the bank into the securities account

// StockTransfer.TransferType: "转入" or "转出". DO NOT CHANGE: stored in data files.
QString TransferTypeOf(TransferDirection direction);

// ---------------------------------------------------------------- the amount typed

inline const QString kAmountEmpty = QStringLiteral("金额不能为空,请重新输入!");
inline const QString kAmountZero = QStringLiteral("金额不能为0,请重新输入!");
inline const QString kAmountNotPositive = QStringLiteral("金额必须大于0,请重新输入!");
// The amount must be a number above 0: blank text gives kAmountEmpty, a number that is 0 in any
// form ("0", "0.00", "-0") kAmountZero, anything else that is not a number above 0 ("-5", "-",
// ".") kAmountNotPositive. Empty text when the amount may be used.
QString CheckTransferAmount(const QString& text);

// ---------------------------------------------------------------- principal and profit

struct PastTransfer {
    int recordId = 0;
    TransferDirection direction = TransferDirection::In;
    double money = 0;
};

// The principal still in the securities account for a new transfer: every transfer of the
// account, whatever its date (a transfer dated before others counts them all), replayed from 0
// in the order they were made (RecordID), as each was split when it was made. A transfer in adds
// its money; a transfer out takes back as much as the principal still covers and no more, so the
// principal never falls below 0 and profit taken out earlier is never counted again.
double RemainingPrincipal(std::vector<PastTransfer> transfers);

struct TransferSplit {
    double bankPart = 0;  // the bank account's booking
    double profit = 0;    // offered as a ledger income
};
// A transfer in books the whole amount on the bank side. A transfer out books on the bank side
// what the principal covers and offers the rest as profit: amount ≤ principal gives
// {amount, 0}; 0 < principal < amount gives {principal, amount − principal}; a principal of 0
// gives {0, amount}. Computed in whole ten-thousandths.
TransferSplit SplitTransfer(TransferDirection direction, double amount, double principal);

// ---------------------------------------------------------------- making and deleting transfers

struct StockTransferRequest {
    int stockAccountId = 0;
    TransferDirection direction = TransferDirection::In;
    QDate date;
    double amount = 0;  // checked with CheckTransferAmount: above 0
    QString remark;     // 说明, at most 200 bytes (longer texts are cut)
};

// What a transfer will book, worked out before anything is written.
struct StockTransferPlan {
    StockTransferRequest request;
    int userNum = 0;
    int bankAccountId = 0;  // BankAcountID of the securities account
    QString accountName;    // AcountName of the securities account
    TransferSplit split;
};

inline const QString kNoMoneyToMoveOut = QStringLiteral("该股票帐户中无资金可转出!");
inline const QString kNoBankAccount =
    QStringLiteral("该证券帐户没有关联银行帐户,请先在帐户信息中选择银行帐户!");
inline const QString kNoSuchStockAccount = QStringLiteral("该证券帐户已不存在!");
inline const QString kNoTransferTables = QStringLiteral("证券转帐所需的数据表无法读取,没有转帐。");

// Reads the user's securities account and its transfers and fills `plan`. The message to show
// when the transfer cannot be made (the account is gone, has no bank account, a transfer out of
// an account whose balance was never computed, a table that cannot be read), else empty.
QString PlanStockTransfer(int userNum, const StockTransferRequest& request,
                          StockTransferPlan& plan);

// The bank side's remark: "帐户转帐转证券帐户(" + name + ")" for a transfer in,
// "帐户转帐从证券帐户(" + name + ")转入" for one out.
QString BankSideRemark(TransferDirection direction, const QString& accountName);

struct PostedStockTransfer {
    int transferId = 0;  // StockTransfer.RecordID
    int historyId = 0;   // the journal row
    int bookingId = 0;   // the bank side's TransferDetail row; 0 when there is none
    int financeId = -1;  // the ledger income; 0 when one was offered but not posted, −1 none
    int type = 1;        // StockTransfer.Type: 3 booking and income, 2 income only, 1 otherwise
    double bankPart = 0;
    bool incomeDeclined = false;  // a profit was offered and not posted
};

inline const QString kStockTransferSaveFailed =
    QStringLiteral("资金转帐没有保存：数据文件写入失败，各帐户没有改变。");
inline const QString kIncomeDeclined =
    QStringLiteral("没有记录股票收益收入,转出的全部金额已记入银行帐户。");

// Writes the planned transfer in one unit of work (the caller's, when one is open): the journal
// row, the bank side's booking (when the bank part is above 0), the StockTransfer row naming the
// profit's ledger income `incomeId` (the RecordID of the entry written in the same unit of work
// by the linked-entry dialog; 0 when the user posted none), the securities account's Balance (the
// journal's sum) and the mark of the bank account. A profit without an income entry is booked on
// the bank side with the principal: the bank side then carries the whole amount, and the result
// says so (incomeDeclined). None when nothing was saved (the user was told).
std::optional<PostedStockTransfer> PostStockTransfer(const StockTransferPlan& plan, int incomeId);

// Deletes the transfer with this RecordID in one unit of work: the StockTransfer row, the bank
// side's booking (marking its account), the ledger income (recomputing the running balance and
// marking its account), the journal row, the securities account's Balance from its journal and
// the mark of the bank account the transfer was booked on. True when deleted; false when there is
// no such transfer of one of the user's securities accounts or a table could not be read or
// written (the user was told of a failed write; nothing changed).
bool DeleteStockTransfer(int userNum, int transferId, const QDate& today);

// After the date of the journal row `historyId` was changed in the journal window: when a
// transfer of the user owns the row, the transfer (TransferDate) and its bank side's booking move to `date`
// as well, so that both sides and the transfer history tell the same day; the ledger income of
// its profit is an entry of the ledger and keeps its own date. Saves inside the caller's unit of
// work. True when moved or when no transfer owns the row; false when a table could not be read or
// written.
bool MoveStockTransferOfJournalRow(int userNum, int historyId, const QDate& date);

}  // namespace pelmora::securities
