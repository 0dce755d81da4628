#pragma once
// The balance sheet "资产负债": what the logged-in user owns and owes at this moment, in eight
// fixed items, read from the tables of the accounts, securities, goods, credits, debts and loans.
// Nothing here writes a table or shows a window.
//
// The figures come in two steps. ReadSheetInputs reads the tables once; a BalanceSheet made from
// what it read values every holding at the price already known and then takes the web quotes of
// the holdings as they come in (securities/quote_batch.h), so a window can show the figures at
// once and fill them in. Sums are kept in whole ten-thousandths (MoneyUnits) so that many rows
// add up without drift.

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "securities/quote_batch.h"

namespace pelmora::exchange {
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
    // user's manual price (LastStockPrice); 0 when there is none.
    double knownPrice = 0;
};

// What the tables hold, every amount in ten-thousandths. A table that could not be read counts
// nothing (LoadTable has told the user).
struct SheetInputs {
    int64_t cash = 0;           // Σ Balance of the cash accounts
    int64_t deposits = 0;       // Σ Balance of the current and time-deposit accounts
    int64_t creditCards = 0;    // Σ Balance of the credit cards: negative while money is owed
    int64_t stockCash = 0;      // Σ Balance of the securities accounts
    int64_t goods = 0;          // Σ Price (估值) of the goods
    int64_t credits = 0;        // Σ CDBanlance of the credits
    int64_t debts = 0;          // Σ CDBanlance of the debts
    int64_t loanPrincipal = 0;  // the principal of the loans' open instalments
    // The stock holdings, then the fund holdings, each in stored order; holdings of no shares
    // are left out.
    std::vector<Holding> holdings;
};

// Reads the user's figures: every account balance as cached in AccountManage, except that an
// account marked stale (IsReCalcBalance = 1) is recomputed from its movements first, in memory
// (when its movements cannot be read, its cached balance is taken); the securities accounts'
// cached balances; the holdings with their known prices; goods, credits, debts and the open
// principal of the loans (OpenLoanPrincipal). `userNum` is the logged-in user (manual prices are
// looked up for him). `progress` advances once per item.
SheetInputs ReadSheetInputs(int userNum, const QDate& today, exchange::ProgressSink& progress);

// The goods' value: Σ Price (估值) of the user's GoodsManage rows, as the goods summary totals
// it, in ten-thousandths; 0 when the data file has no goods table or it cannot be read.
int64_t GoodsValueUnits(int userNum);

// A holding whose web quote gave no price: named in the sheet's note.
struct UnpricedHolding {
    QString code;
    QString name;
    double lastPrice = 0;  // the known price it is counted at; 0: left out of the sum
};

class BalanceSheet {
public:
    explicit BalanceSheet(SheetInputs inputs);

    const SheetInputs& inputs() const { return inputs_; }

    // The quotes to ask: one per code and kind held, a stock in the market of its code, a fund in
    // any market, in the order the holdings come.
    const std::vector<securities::QuoteRequest>& quoteRequests() const { return requests_; }
    // The answer to quoteRequests()[index]. A price above 0 becomes the price of every holding
    // of that code and kind; otherwise they keep their known price. A second answer to the same
    // request, or an index out of range, changes nothing.
    void applyQuote(int index, const securities::QuoteResult& result);
    // Whether some request has no answer yet.
    bool quotesPending() const { return answered_ < int(requests_.size()); }

    // The item's amount under 资产 or 负债; 0 in the other column.
    double asset(Item item) const;
    double liability(Item item) const;
    double totalAssets() const;
    double totalLiabilities() const;
    // totalAssets() − totalLiabilities()
    double netAssets() const;

    // The holdings without a current price, in the order of the holdings: those whose quote
    // failed (no connection, an error status, the time limit), and those with no price at all
    // once their quote answered without one. Those counted at their known price say so.
    std::vector<UnpricedHolding> unpriced() const;
    // Whether the sheet lacks a current price for some holding (unpriced() is not empty).
    bool incomplete() const { return !unpriced().empty(); }

private:
    int64_t itemUnits(Item item) const;
    int64_t securitiesUnits() const;

    SheetInputs inputs_;
    std::vector<securities::QuoteRequest> requests_;
    std::vector<int> requestOf_;  // per holding: its index in requests_
    // Per request: the answer so far.
    struct Answer {
        bool answered = false;
        bool failed = false;
        double price = 0;
    };
    std::vector<Answer> answers_;
    int answered_ = 0;
};

// The note on holdings without a current price: "数据不完整，以下证券未取得最新价格：" and each
// holding as "名称(代码，按最近价格计)" or "名称(代码，未计入)", at most `shown` of them, the rest
// counted ("等共N只"). Empty when the list is.
QString UnpricedNote(const std::vector<UnpricedHolding>& holdings, int shown = 10);

}  // namespace pelmora::balance_sheet
