#pragma once
// The balance sheet "资产负债": what the logged-in user owns and owes at this moment, in eight
// fixed items, read from the tables of the accounts, securities, goods, credits, debts and loans.
// Nothing here writes a table or shows a window.
//
// The figures come in two steps. ReadSheetInputs reads the tables once; a BalanceSheet made from
// what it read values every holding at the price already known and asks the web (in parallel,
// securities/quote_batch.h) only for the holdings without one, so a window can show the figures
// at once and fill them in.
//
// Footing. Each row is its amounts summed as they are stored and rounded once to the cent, so it
// is what the window that owns them shows (the loan window's principal owed, the accounts' and
// securities accounts' balances, the goods summary); 总资产, 总负债 and 净资产 are summed from the
// rows as shown (whole cents, MoneySum), so the sheet adds up on screen. Netting the raw doubles
// instead may differ from that by half a cent for each row not already in whole cents: by at
// most a cent where, as this program writes them, only the loans' principal and the securities
// carry fractions of a cent.
//
// A sheet some of whose figures are missing says so (incomplete(), SheetNote): an item with rows
// that could not be read, an item past what a sum can hold, a holding without a price.

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "securities/quote_batch.h"

namespace pelmora::ui {
class ProgressSink;
}

namespace pelmora::balance_sheet {

// The items in the order the sheet shows them. DO NOT CHANGE the order: it is the sheet's.
enum class Item { Cash, Deposits, CreditCards, Securities, Goods, Credits, Debts, Loans };
inline constexpr int kItemCount = 8;
inline constexpr Item kItems[kItemCount] = {Item::Cash,       Item::Deposits, Item::CreditCards,
                                            Item::Securities, Item::Goods,    Item::Credits,
                                            Item::Debts,      Item::Loans};

// "现金", "存款", "信用卡", "证券资产", "物品", "债权", "债务", "个人贷款".
QString ItemName(Item item);
// Credit cards, debts and loans are shown under 负债, the others under 资产.
bool IsLiability(Item item);

// The account kinds (AccountManage.AccountType) the sheet counts; accounts of any other kind,
// or of none, are not counted.
inline const QString kCashAccount = QStringLiteral("现金");
inline const QString kCurrentAccount = QStringLiteral("活期");
inline const QString kTimeDepositAccount = QStringLiteral("定期");
inline const QString kCreditCardAccount = QStringLiteral("信用卡");

// One stock or fund holding as the sheet values it.
struct Holding {
    bool fund = false;
    QString code;
    QString name;
    int64_t count = 0;  // shares or units
    // The price known without asking the web: the holding's NewPrice, for a stock else the
    // user's latest manual price of the code (LatestStockPrices); 0 when there is none. Only a
    // holding without one is quoted.
    double knownPrice = 0;
};

// What the tables hold: each item's stored amounts summed as they are, none rounded on its own.
struct SheetInputs {
    double cash = 0;           // Σ Balance of the cash accounts
    double deposits = 0;       // Σ Balance of the current and time-deposit accounts
    double creditCards = 0;    // Σ Balance of the credit cards: negative while money is owed
    double stockCash = 0;      // Σ Balance of the securities accounts
    double goods = 0;          // Σ Price (估值) of the goods, as the goods summary totals it
    double credits = 0;        // Σ CDBanlance of the credits
    double debts = 0;          // Σ CDBanlance of the debts
    double loanPrincipal = 0;  // the principal of the loans' open instalments
    // The stock holdings, then the fund holdings, each in stored order; holdings of no shares
    // are left out.
    std::vector<Holding> holdings;
    // The items some of whose rows could not be read (LoadTable told the user), in sheet order.
    // What could be read is counted.
    std::vector<Item> unread;
};

// Reads the user's figures: every account balance as cached in AccountManage, except that an
// account marked stale (IsReCalcBalance = 1) is recomputed from its movements first, in memory
// (when its movements cannot be read, its cached balance is taken and its item is unread); the
// securities accounts' cached balances; the holdings with their known prices (the manual prices
// of `userNum`); goods, credits, debts and the open principal of the loans (OpenLoanPrincipal).
// `progress` advances once per item.
SheetInputs ReadSheetInputs(int userNum, const QDate& today, ui::ProgressSink& progress);

// The goods' value: Σ Price (估值) of the user's GoodsManage rows, as the goods summary totals
// it; 0 when the data file has no goods table, none when it cannot be read.
std::optional<double> GoodsValue(int userNum);

// The largest amount a row may hold: an eighth of what a sum of ten-thousandths can, so that
// the totals of the eight rows can always be held. A row past it counts nothing and is named.
inline constexpr double kRowLimit = 9223372036854775807.0 / 8 / 10000;

// A holding whose web quote gave no price: left out of the sum and named in the sheet's note.
struct UnpricedHolding {
    QString code;
    QString name;
};

class BalanceSheet {
public:
    explicit BalanceSheet(SheetInputs inputs);

    const SheetInputs& inputs() const { return inputs_; }

    // The quotes to ask: one per code and kind among the holdings without a known price, a stock
    // in the market of its code, a fund in any market, in the order the holdings come.
    const std::vector<securities::QuoteRequest>& quoteRequests() const { return requests_; }
    // The answer to quoteRequests()[index]. A price above 0 becomes the price of the holdings of
    // that code and kind that have none. A second answer to the same request, or an index out of
    // range, changes nothing.
    void applyQuote(int index, const securities::QuoteResult& result);
    // Whether some request has no answer yet.
    bool quotesPending() const { return answered_ < int(requests_.size()); }

    // The item's amount under 资产 or 负债, in whole cents; 0 in the other column, and 0 for an
    // item past kRowLimit.
    double asset(Item item) const;
    double liability(Item item) const;
    // Sums of the rows as shown.
    double totalAssets() const;
    double totalLiabilities() const;
    // totalAssets() − totalLiabilities()
    double netAssets() const;

    // The items past kRowLimit, in sheet order.
    std::vector<Item> beyondLimit() const;
    // The holdings without a price, in the order of the holdings, once their quote answered
    // without one or failed (no connection, an error status, the time limit).
    std::vector<UnpricedHolding> unpriced() const;
    // Whether some figure is missing: an unread item, an item past the limit, a holding
    // without a price.
    bool incomplete() const;

private:
    // The item's stored amounts summed as they are, with the sign of its column.
    double itemSum(Item item) const;
    // The item's row in ten-thousandths, rounded once to whole cents; none past kRowLimit.
    std::optional<int64_t> rowUnits(Item item) const;
    int64_t shownUnits(Item item) const { return rowUnits(item).value_or(0); }
    double securitiesSum() const;

    SheetInputs inputs_;
    std::vector<securities::QuoteRequest> requests_;
    std::vector<int> requestOf_;  // per holding: its index in requests_; −1 when not quoted
    // Per request: the answer so far.
    struct Answer {
        bool answered = false;
        double price = 0;
    };
    std::vector<Answer> answers_;
    int answered_ = 0;
};

// The note on holdings without a price: "数据不完整，以下证券未取得最新价格：" and each holding as
// "名称(代码，未计入)", at most `shown` of them, the rest counted ("等共N只"). Empty when the list
// is.
QString UnpricedNote(const std::vector<UnpricedHolding>& holdings, int shown = 10);
// The notes on what the sheet lacks, one line each: the items with rows that could not be read
// ("数据不完整，以下项目有数据无法读取：…"), the items past the limit ("数据不完整，以下项目的金额
// 超出可计算的范围，未计入：…"), then UnpricedNote. Empty when nothing is missing.
QString SheetNote(const BalanceSheet& sheet, int shownHoldings = 10);

}  // namespace pelmora::balance_sheet
