#pragma once
// Buying and selling stocks in a securities account, and taking back a holding's last movement,
// as plain functions that the trade dialogs and the holdings window call.
//
// A trade writes, in one unit of work, the journal row ("证券买入" or "证券卖出", through the one
// journal writer of stock_accounts.h), the holding's movement (StockHoldDetail), the holding
// (StockHold: added to, created, reduced or, when sold out, deleted) and the securities
// account's cached Balance; after a failure the user was told of, none of them has changed.
// Holdings are read from the data file, never from a window's dataset: a window reloads its
// rows after a write.
//
// Using it (the trade dialog does this):
//   TradeRequest request;
//   if (QString problem = ReadTradeForm(form, side, request); !problem.isEmpty()) { tell; }
//   if (auto posted = PostTrade(user, request)) { /* refresh the open windows */ }

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "securities/fee_rules.h"
#include "securities/stock_accounts.h"

namespace pelmora::securities {

// ---------------------------------------------------------------- what the dialog holds

// The texts of a trade dialog when OK is pressed.
struct TradeForm {
    QDate date;  // invalid when the date edit is blank or holds no date
    QString code, name, count, price;
    QString commission, stamp, other;  // 佣金, 印花税, 其他费用: blank counts as 0
    QString remark;
    int stockAccountId = 0;  // 0 when no account is shown
};

// A trade checked and read into numbers.
struct TradeRequest {
    TradeSide side = TradeSide::Buy;
    int stockAccountId = 0;
    QDate date;
    QString code, name;                           // trimmed
    int count = 0;                                // above 0
    double price = 0;                             // at least kLowestPrice
    double commission = 0, stamp = 0, other = 0;  // each 0 or more
    QString remark;
};

// The lowest price a trade takes.
inline constexpr double kLowestPrice = 0.1;

inline const QString kCodeRequired = QStringLiteral("请输入股票代码!");
inline const QString kCountRequired = QStringLiteral("请输入买入股票数量!");
inline const QString kPriceRequired = QStringLiteral("请输入买入股票价格!");
inline const QString kAccountRequired = QStringLiteral("请选择股票帐号!");
inline const QString kFeesInvalid =
    QStringLiteral("佣金、印花税和其他费用必须是不小于0的数字,请重新输入!");
inline const QString kNotHeld = QStringLiteral("您当前没有持该股票,不能卖出!");
inline const QString kSellingTooMany =
    QStringLiteral("您卖出股票的数量大于了你所持股票的数量不能交易!");
inline const QString kHoldingTooLarge = QStringLiteral("持股数量超出了可记录的范围,不能交易!");
inline const QString kTradeMoneyTooLarge = QStringLiteral("交易金额超出了可记录的范围,不能交易!");
inline const QString kNoTradeTables = QStringLiteral("证券交易所需的数据表无法读取,没有交易。");
inline const QString kTradeSaveFailed =
    QStringLiteral("交易没有保存：数据文件写入失败，持股、明细、流水和资金余额都没有改变。");
inline const QString kUndoSaveFailed =
    QStringLiteral("没有撤销：数据文件写入失败，持股、明细、流水和资金余额都没有改变。");

// A number typed into an edit: the trimmed text read with "." as the decimal point; none for
// text that is not a finite number (blank included).
std::optional<double> TypedNumber(const QString& text);

// Checks the form in the dialog's order and reads it into `out`: an empty trimmed code
// (kCodeRequired), a count that is not a whole number above 0 (kCountRequired), a price that
// is not a number of at least kLowestPrice (kPriceRequired), no account (kAccountRequired), no
// date (kTradeDateRequired of stock_journal.h), a fee that is not blank and not a number of 0 or
// more (kFeesInvalid), an amount, fees or total past the money range (kTradeMoneyTooLarge). The
// message to show, or empty text when `out` holds the trade.
QString ReadTradeForm(const TradeForm& form, TradeSide side, TradeRequest& out);

// What a trade books: the amount count × price and the fees, summed in whole ten-thousandths.
struct TradeMoney {
    double amount = 0;  // 金额
    double fees = 0;    // Charge: commission + stamp + other
    double total = 0;   // 合计: amount + fees for a purchase, amount − fees for a sale
    // A figure past the money range (IsMoneyAmount): it shows the end of the range and the
    // trade cannot be booked.
    bool outOfRange = false;
};
TradeMoney MoneyOfTrade(const TradeRequest& r);

// ---------------------------------------------------------------- writing a trade

struct PostedTrade {
    int historyId = 0;  // the journal row
    int detailId = 0;   // the movement
    int holdingId = 0;  // the holding; 0 when a sale deleted it
    int countAfter = 0;
    double costAfter = 0;
};

// Writes the trade of the user in one unit of work: the journal row (StockCount = count,
// StockPrice = price, Commision, Charge = the fees, Money = − total for a purchase and + total
// for a sale), the movement (OperTypeID 2 or 3, Amount = ± count, Money as the journal's), the
// holding of the code in the account, and the account's Balance from its journal. A purchase adds
// to the holding at CostAfterAdding or creates it at the price; a sale lowers the count and keeps
// the cost, and deletes the holding it sells out. A sale of a code the account does not hold
// (kNotHeld, information) or of more shares than it holds (kSellingTooMany, a warning) is refused
// before anything is written. None when nothing was written (the user was told why).
std::optional<PostedTrade> PostTrade(int userNum, const TradeRequest& request);

// ---------------------------------------------------------------- 撤销上一步

enum class UndoOutcome {
    Nothing,  // no movement, an opening row last, or no such holding: nothing was changed
    Undone,
    Failed,  // a table could not be read or written (the user was told); nothing was changed
};

// Takes back the last movement (by DetailID) of the code in the securities account, in one unit
// of work: its journal row is deleted when there is one, the holding takes the state
// UndoLastMovement of stock_holding.h gives (deleted when no shares are left), the movement is
// deleted and the account's Balance follows its journal.
UndoOutcome UndoLastHoldingMovement(int userNum, int stockAccountId, const QString& code);

// ---------------------------------------------------------------- shared by the writers

// The filter of a holding's movements: "StockAcountID=" + account + " And StockCode=" + code,
// the code quoted so that it compares as the exact text.
QString MovementFilter(int stockAccountId, const QString& code);
// The filter of the user's holding of the code in the account.
QString HoldingFilter(int userNum, int stockAccountId, const QString& code);

// True when the data file holds the journal, the holdings, their movements and the accounts.
bool HasTradeTables();

// One event of a holding as the trade and distribution writers book it: a journal row and the
// movement it makes, OperTypeID `movementKind` and Amount `shares` (+ in, − out), with the row's
// date, code, name, price (0 when it has none), account and Money.
struct HoldingBooking {
    JournalEntry entry;
    int movementKind = 0;  // MovementKind; OperTypeName is its name
    int shares = 0;
};
// The rows one booking was written as.
struct BookedRows {
    int historyId = 0;  // the journal row
    int detailId = 0;   // the movement (HoldID 0)
};
// Appends the bookings' journal rows in their order, then their movements, each naming its row,
// and saves the journal and the movements, inside the caller's unit of work. The rows of each
// booking, in order; none when a table could not be read or written.
std::optional<std::vector<BookedRows>> WriteHoldingBookings(
    int userNum, const std::vector<HoldingBooking>& bookings);

}  // namespace pelmora::securities
