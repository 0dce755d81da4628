#pragma once
// The arithmetic of a stock holding (StockHold) and its movements (StockHoldDetail), as plain
// functions on numbers: the average cost after shares are added, the market value and profit,
// the replay of a holding's movements and the undo of its last one, and the totals of a
// dividend, bonus or rights distribution. The writers (stock_trades.h, stock_dividend.h) and the
// holdings window call these; nothing here reads or writes a table.
//
// Share counts are whole numbers (int64_t here; the tables hold 32-bit integers). The average
// cost excludes fees and is stored as computed.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelmora::securities {

// StockHoldDetail.OperTypeID. DO NOT CHANGE: stored in data files.
enum MovementKind : int {
    kOpeningMovement = 1,       // "初始数量": the holding as it stood when movements began
    kPurchaseMovement = 2,      // "买入股票"
    kSaleMovement = 3,          // "卖出股票" (Amount negative)
    kCashDividendMovement = 4,  // "分红": no shares, the cash in Money
    kBonusMovement = 5,         // "送股": shares at price 0
    kRightsMovement = 6,        // "配股": shares bought at the rights price
};

// StockHoldDetail.OperTypeName of a kind; empty for any other number. DO NOT CHANGE: stored in
// data files.
QString MovementNameOf(int kind);

struct HoldingState {
    int64_t count = 0;
    double cost = 0;  // average cost per share
    bool operator==(const HoldingState&) const = default;
};

// The average cost after `added` shares at `price` join `held` shares at `cost`:
// (added × price + held × cost) / (added + held). A holding that starts from nothing costs
// `price` exactly; with no shares at all afterwards the cost stays `cost`.
double CostAfterAdding(int64_t held, double cost, int64_t added, double price);

// One movement as the replay reads it.
struct Movement {
    int kind = 0;        // MovementKind
    int64_t amount = 0;  // change of the share count (negative for sales)
    double price = 0;    // StockPrice
};

// The holding after one movement: an opening row sets count and cost to its amount and price;
// purchases, bonus and rights shares add their amount at their price (CostAfterAdding); a sale
// changes the count only; a cash dividend (and any unknown kind) changes nothing.
HoldingState ApplyMovement(const HoldingState& before, const Movement& m);
// The holding that the movements give, replayed from nothing in order.
HoldingState ReplayMovements(const std::vector<Movement>& movements);

// The holding after taking back the last of `movements` (the holding's whole history, in
// DetailID order, ending with the movement taken back), given the holding as it stands now.
// When replaying the history gives the holding as it stands, the result is the replay without
// the last movement, so an undo restores the earlier cost to the last bit. Otherwise (a history
// that does not explain the holding) the last movement is taken out of the current state:
// count m − a and cost (m × c − a × q) / (m − a) for additions, the count m − a for a sale,
// nothing for a cash dividend; a count that drops to 0 or below leaves count 0 and cost 0.
// Empty `movements`, and an opening row as the last movement, leave the holding unchanged.
HoldingState UndoLastMovement(const HoldingState& now, const std::vector<Movement>& movements);

// ---------------------------------------------------------------- market value and profit

struct HoldingValue {
    double price = 0;        // the price used: the fetched price, else the manual price, else 0
    double marketValue = 0;  // 市值: price × count
    double profit = 0;       // 买卖盈亏: count × (price − cost)
};
// The fetched price `newPrice` counts when above 0; otherwise the manual price when above 0.
HoldingValue ValueOfHolding(int64_t count, double cost, double newPrice, double manualPrice);

// ---------------------------------------------------------------- distributions per 10 shares

// The cash of a dividend of `perTen` yuan per 10 shares on `shares` shares, as earlier versions
// booked it: perTen × shares × 0.09 (a tenth less the dividend tax of ten per cent of it).
double CashDividendTotal(double perTen, int64_t shares);
// The new shares of a bonus or rights issue of `perTen` per 10 shares on `shares` shares:
// floor(perTen × shares / 10), floored by the decimal rule of the money module, so that 0.7 per
// 10 on 700 shares gives 49 and not 48.
int64_t NewSharesPerTen(double perTen, int64_t shares);

}  // namespace pelmora::securities
