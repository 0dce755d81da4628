#pragma once
// The trading-fee rules: which of a user's seven fee rows a stock code is charged with, and the
// fees of one purchase or sale. Plain functions on numbers; the trade dialogs and the stock
// income calculator call them, the rows themselves come from stock_charges.h.

#include <QString>
#include <cstdint>

namespace pelmora::securities {

// One StockCharge row: the rates of one market. Rates are fractions of the trade amount except
// TransferRate (money per share); Low* are minimums in money, HighBalance the upper limit of the
// settlement fee (0: none).
struct StockChargeRates {
    double StampTaxRate = 0;
    double CommisionRate = 0;
    double LowCommision = 0;
    double TransferRate = 0;
    double LowTransfer = 0;
    double BalanceRate = 0;
    double HighBalance = 0;
    double TakeUpCommision = 0;    // open-ended fund subscription rate, only edited
    double AtoneforCommision = 0;  // open-ended fund redemption rate, only edited
};

// The market rows, numbered as a user's rows are taken in RecordID order.
enum FeeRow : int {
    kNoFeeRow = 0,
    kShanghaiA = 1,      // 沪A股
    kShanghaiB = 2,      // 沪B股
    kShenzhenA = 3,      // 深A股
    kShenzhenB = 4,      // 深B股
    kShanghaiFund = 5,   // 沪基金: no market name selects it
    kShenzhenFund = 6,   // 深基金
    kOpenEndedFund = 7,  // 开放式基金
};

// The fee row of a market as StockTypeOf names it: "沪市股票" 沪A股, "沪市B股" 沪B股,
// "深市股票" 深A股, "深市B股" 深B股, "深市基金" 深基金. Every other name has no fee row: the
// growth board ("创业板", codes beginning with 3) and codes without a market are charged nothing,
// and the user types their fees. No name selects 沪基金: codes beginning with 1 and with 5 are
// both named "深市基金".
int FeeRowOfMarket(const QString& market);
// The fee row of a stock code: FeeRowOfMarket(StockTypeOf(code)), so a code is charged by the
// market its trades store.
int FeeRowOfCode(const QString& code);

enum class TradeSide { Buy, Sell };

// The fees of one trade of `count` shares at `price`.
struct TradeFees {
    double amount = 0;      // count × price
    double commission = 0;  // 佣金
    double stamp = 0;       // 印花税
    double other = 0;       // 其他费用: transfer fee (沪A股) or settlement fee (B shares)
    double fees = 0;        // what the total carries
    double total = 0;       // amount + fees for a purchase, amount − fees for a sale
    // False where the row shows the fixed text "0" instead of a computed fee: the stamp tax of
    // the fund rows, the other fees of 深A股 and the fund rows, everything without a fee row.
    bool stampComputed = false;
    bool otherComputed = false;
};

// The fee rules for market row `row` (FeeRow; any other value charges nothing):
//   stamp = amount × StampTaxRate, none on purchases when stampOnSalesOnly (单向征收印花税);
//   commission = amount × CommisionRate, raised to LowCommision on 沪A股, 深A股 and the two
//     fund rows (the B-share rows have no minimum);
//   沪A股 adds the transfer fee count × TransferRate, raised to LowTransfer;
//   the B-share rows add the settlement fee amount × BalanceRate, which on 深B股 is cut to
//     HighBalance when that is above 0;
//   the fund rows carry the commission only; 深A股 stamp and commission.
// Without a fee row every fee is 0 and the total is the amount.
TradeFees ComputeTradeFees(int row, const StockChargeRates& rates, int64_t count, double price,
                           TradeSide side, bool stampOnSalesOnly);

// A fee or total as the dialogs show it: "%15.2f" (two decimals, blanks in front to 15
// characters).
QString FeeText(double value);

}  // namespace pelmora::securities
