/*
 * Implements the holding arithmetic as pure functions. ApplyMovement folds one movement into a
 * count-and-cost state, and ReplayMovements folds a whole history starting from an empty state.
 * UndoLastMovement replays every movement but the last. When the full replay does not reproduce
 * the current state, it subtracts the last movement from the current state instead. ValueOfHolding
 * prices a holding, and the per-ten helpers size distributions.
 */
#include "securities/stock_holding.h"

#include "platform/format.h"

namespace pelmora::securities {

QString MovementNameOf(int kind) {
    switch (kind) {
        case kOpeningMovement:
            return QStringLiteral("初始数量");
        case kPurchaseMovement:
            return QStringLiteral("买入股票");
        case kSaleMovement:
            return QStringLiteral("卖出股票");
        case kCashDividendMovement:
            return QStringLiteral("分红");
        case kBonusMovement:
            return QStringLiteral("送股");
        case kRightsMovement:
            return QStringLiteral("配股");
        default:
            return {};
    }
}

double CostAfterAdding(int64_t held, double cost, int64_t added, double price) {
    // No shares afterwards would divide by zero, so the old cost is returned.
    if (held + added == 0) return cost;
    if (held == 0) return price;
    // 100 held at 10 plus 50 added at 16 gives (50×16 + 100×10) / 150 = 12.
    return (double(added) * price + double(held) * cost) / double(added + held);
}

HoldingState ApplyMovement(const HoldingState& before, const Movement& m) {
    switch (m.kind) {
        case kOpeningMovement:
            return {m.amount, m.price};
        case kPurchaseMovement:
        case kBonusMovement:
        case kRightsMovement:
            return {before.count + m.amount,
                    CostAfterAdding(before.count, before.cost, m.amount, m.price)};
        case kSaleMovement:
            // The amount of a sale is negative: 300 held with amount −100 leaves 200 at the same
            // cost.
            return {before.count + m.amount, before.cost};
        default:
            return before;
    }
}

HoldingState ReplayMovements(const std::vector<Movement>& movements) {
    HoldingState state;
    for (const Movement& m : movements) state = ApplyMovement(state, m);
    return state;
}

HoldingState UndoLastMovement(const HoldingState& now, const std::vector<Movement>& movements) {
    if (movements.empty() || movements.back().kind == kOpeningMovement) return now;
    const std::vector<Movement> earlier(movements.begin(), movements.end() - 1);
    const HoldingState before = ReplayMovements(earlier);
    // The states are compared exactly, doubles included. The replay result is used only when it
    // reproduces the stored cost bit for bit.
    if (ApplyMovement(before, movements.back()) == now) return before;

    const Movement& last = movements.back();
    // For example, now 150 at 12 with a last purchase of 50 at 16 gives remaining 100 and cost
    // (150×12 − 50×16) / 100 = 10. A sale of −100 from now 200 gives remaining 300.
    const int64_t remaining = now.count - last.amount;
    switch (last.kind) {
        case kPurchaseMovement:
        case kBonusMovement:
        case kRightsMovement:
            if (remaining <= 0) return {};
            return {remaining, (double(now.count) * now.cost - double(last.amount) * last.price) /
                                   double(remaining)};
        case kSaleMovement:
            if (remaining <= 0) return {};
            return {remaining, now.cost};
        default:
            return now;
    }
}

HoldingValue ValueOfHolding(int64_t count, double cost, double newPrice, double manualPrice) {
    HoldingValue v;
    // For example, newPrice 0 and manualPrice 8.5 with 100 shares at cost 7 give value 850 and
    // profit 150.
    v.price = newPrice > 0 ? newPrice : (manualPrice > 0 ? manualPrice : 0);
    v.marketValue = v.price * double(count);
    v.profit = double(count) * (v.price - cost);
    return v;
}

double CashDividendTotal(double perTen, int64_t shares) { return perTen * double(shares) * 0.09; }

int64_t NewSharesPerTen(double perTen, int64_t shares) {
    return FloorShares(perTen * double(shares) / 10);
}

}  // namespace pelmora::securities
