/*
 * Checks the pure holding arithmetic: how added shares average the cost, how per-ten distributions
 * become share and cash totals, how an undo restores the holding before the last movement, and how
 * a holding is valued. ApplyMovement and ReplayMovements run forward. UndoLastMovement takes the
 * current state and the history whose last element is the movement to take back. The random test
 * checks that the two stay exact inverses over a long run.
 */
#include "securities/stock_holding.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/format.h"

namespace pelmora::securities {
namespace {

// The worked cases: each adds shares to a holding and states the count and the cost after it,
// as the purchase, bonus and rights rules give them.
TEST(StockHoldingRules, SharesAddedGiveTheWorkedCountsAndCosts) {
    // Each case gives ApplyMovement the held count and cost plus one purchase movement. Bonus
    // shares come in at price 0 and rights at their subscription price, both counted by
    // NewSharesPerTen. For rights 3 per 10 at 6.50 on 800 at 12.00: 240 new shares, 9,600 + 1,560
    // = 11,160 over 1,040 shares, 10.7308.
    const struct {
        const char* what;
        int64_t held;
        double cost;
        int64_t added;
        double price;
        int64_t countAfter;
        double costAfter;  // to four decimals
    } cases[] = {
        {"500 at 8.20, bought 300 at 9.40", 500, 8.20, 300, 9.40, 800, 8.65},
        {"1,000 at 8.00, bought 1,000 at 10.00", 1000, 8.00, 1000, 10.00, 2000, 9.00},
        {"bonus 2 per 10 on 1,250 at 8.00", 1250, 8.00, NewSharesPerTen(2, 1250), 0, 1500, 6.6667},
        {"rights 3 per 10 at 6.50 on 800 at 12.00", 800, 12.00, NewSharesPerTen(3, 800), 6.50, 1040,
         10.7308},
        {"rights 3 per 10 at 5.00 on 1,000 at 10.00", 1000, 10.00, NewSharesPerTen(3, 1000), 5.00,
         1300, 8.8462},
        {"bonus 3 per 10 on 1,005 at 9.00", 1005, 9.00, NewSharesPerTen(3, 1005), 0, 1306, 6.9257},
        {"a new holding costs its price", 0, 0, 300, 9.40, 300, 9.40},
    };
    for (const auto& c : cases) {
        const HoldingState after =
            ApplyMovement({c.held, c.cost}, {kPurchaseMovement, c.added, c.price});
        EXPECT_EQ(after.count, c.countAfter) << c.what;
        // Averages such as 10,000 over 1,500 shares do not end, so costs are compared at four
        // decimals here.
        EXPECT_EQ(RoundTo(after.cost, 4), c.costAfter) << c.what;
    }
    EXPECT_EQ(CostAfterAdding(0, 0, 300, 9.40), 9.40);
    // Bonus shares at no price spread the cost: 9,045.00 over 1,306 shares.
    EXPECT_NEAR(CostAfterAdding(1005, 9.0, 301, 0), 6.92572741194487, 1e-12);
}

TEST(StockHoldingRules, DistributionsPerTenSharesGiveTheWorkedTotals) {
    const struct {
        double perTen;
        int64_t shares;
        int64_t newShares;
    } shares[] = {
        {0.7, 700, 49}, {2, 1250, 250}, {3, 800, 240},    {3, 1005, 301}, {3, 1000, 300},
        {0.3, 10, 0},   {0, 5000, 0},   {1.1, 1000, 110}, {0.1, 999, 9},
    };
    // The new shares are perTen × shares / 10, cut down to a whole share. So 3 per 10 on 1,005
    // gives 301.5, taken as 301; 0.1 on 999 gives 9.99, taken as 9; and 0.3 on 10 gives none.
    for (const auto& s : shares)
        EXPECT_EQ(NewSharesPerTen(s.perTen, s.shares), s.newShares) << s.perTen << " " << s.shares;

    // The cash keeps the factor 0.09: a tenth less ten per cent.
    const struct {
        double perTen;
        int64_t shares;
        double cash;
    } cash[] = {{1.8, 1200, 194.40}, {2.5, 1000, 225.00}, {0.35, 3000, 94.50}, {0, 100, 0}};
    // Cash is perTen × shares / 10 × 0.9. For 1.8 on 1,200 that is 216 less ten per cent, 194.40.
    // Both sides go through MoneyUnits rather than being compared as raw doubles.
    for (const auto& c : cash)
        EXPECT_EQ(MoneyUnits(CashDividendTotal(c.perTen, c.shares)), MoneyUnits(c.cash))
            << c.perTen << " " << c.shares;
}

TEST(StockHoldingRules, AnUndoRestoresTheCostBeforeTheMovementExactly) {
    const std::vector<Movement> history = {{kOpeningMovement, 500, 8.20},
                                           {kPurchaseMovement, 300, 9.40}};
    // The opening row and the purchase replay to 800 shares at 6,920 / 800 = 8.65.
    const HoldingState now = ReplayMovements(history);
    EXPECT_EQ(now.count, 800);
    EXPECT_EQ(RoundTo(now.cost, 4), 8.65);
    const HoldingState undone = UndoLastMovement(now, history);
    EXPECT_EQ(undone.count, 500);
    // This check is exact, so the undone cost must equal 8.20 to the last bit, not just at four
    // decimals.
    EXPECT_EQ(undone.cost, 8.20);

    // A sale gives its shares back at the unchanged cost; a dividend changes nothing.
    const std::vector<Movement> sold = {{kPurchaseMovement, 1000, 8.00},
                                        {kSaleMovement, -300, 9.00},
                                        {kCashDividendMovement, 0, 0}};
    const HoldingState afterSale = ReplayMovements(sold);
    // The sale carries a negative amount; it lowers the count and leaves the cost at 8.00.
    EXPECT_EQ(afterSale, (HoldingState{700, 8.00}));
    EXPECT_EQ(UndoLastMovement(afterSale, sold), afterSale);
    const std::vector<Movement> saleLast(sold.begin(), sold.end() - 1);
    EXPECT_EQ(UndoLastMovement(afterSale, saleLast), (HoldingState{1000, 8.00}));

    // Taking back the purchase that made the holding leaves nothing; an opening row stays.
    const std::vector<Movement> one = {{kPurchaseMovement, 300, 9.40}};
    // Taking back the purchase that made the holding gives an all-zero HoldingState.
    EXPECT_EQ(UndoLastMovement(ReplayMovements(one), one), HoldingState{});
    const std::vector<Movement> opening = {{kOpeningMovement, 100, 5.00}};
    EXPECT_EQ(UndoLastMovement({100, 5.00}, opening), (HoldingState{100, 5.00}));
    // An opening movement is never taken back, and an empty history also leaves the holding as
    // given.
    EXPECT_EQ(UndoLastMovement({100, 5.00}, {}), (HoldingState{100, 5.00}));
}

TEST(StockHoldingRules, AHistoryThatDoesNotExplainTheHoldingIsUndoneByTheFormula) {
    // The holding says 1,000 at 10.00, its only movement a purchase of 300 at 12.00.
    const std::vector<Movement> history = {{kPurchaseMovement, 300, 12.00}};
    // The history replays to 300 shares, not the 1,000 held, so the purchase is taken off by
    // formula: 10,000 − 3,600 = 6,400 over 700 shares.
    const HoldingState undone = UndoLastMovement({1000, 10.00}, history);
    EXPECT_EQ(undone.count, 700);
    EXPECT_NEAR(undone.cost, 9.14285714285714, 1e-12);  // 6,400.00 over 700 shares
    // Taking 300 off 200 shares would leave no shares, so the result is the empty holding.
    EXPECT_EQ(UndoLastMovement({200, 10.00}, history), HoldingState{});
    const std::vector<Movement> sale = {{kSaleMovement, -300, 12.00}};
    // Undoing a sale puts its 300 shares back at the holding's cost, whatever the sale price was.
    EXPECT_EQ(UndoLastMovement({400, 10.00}, sale), (HoldingState{700, 10.00}));
}

// Random trades, bonus and rights issues and dividends on one holding, then every movement
// taken back, last first: each undo gives back exactly the holding before its movement.
TEST(StockHoldingRules, UndoingEveryMovementWalksBackThroughEveryEarlierHolding) {
    // The fixed seed makes every run draw the same 300 movements.
    std::mt19937 random(20240315);
    std::vector<Movement> history;
    std::vector<HoldingState> states{HoldingState{}};
    for (int step = 0; step < 300; ++step) {
        const HoldingState now = states.back();
        Movement m;
        const int pick = int(random() % 5);
        const double price = double(10 + random() % 5000) / 100;
        // An empty holding can only take a purchase, so every sale, bonus and rights movement has
        // shares to work on.
        if (now.count == 0 || pick == 0) {
            m = {kPurchaseMovement, int64_t(100 * (1 + random() % 50)), price};
        } else if (pick == 1) {
            // A sale takes between one share and the whole holding; selling everything forces a
            // purchase on the next step.
            m = {kSaleMovement, -int64_t(1 + random() % uint64_t(now.count)), price};
        } else if (pick == 2) {
            // Bonus ratios run from 0.0 to 4.9 per ten and rights ratios from 0.0 to 2.9; a ratio
            // of 0 adds a movement with no shares.
            m = {kBonusMovement, NewSharesPerTen(double(random() % 50) / 10, now.count), 0};
        } else if (pick == 3) {
            m = {kRightsMovement, NewSharesPerTen(double(random() % 30) / 10, now.count), price};
        } else {
            m = {kCashDividendMovement, 0, 0};
        }
        history.push_back(m);
        states.push_back(ApplyMovement(now, m));
    }
    while (!history.empty()) {
        // states.back() is the holding after history.back(). Once both are popped, the new
        // states.back() is what the undo must equal exactly.
        const HoldingState undone = UndoLastMovement(states.back(), history);
        history.pop_back();
        states.pop_back();
        ASSERT_EQ(undone, states.back()) << "after taking back movement " << history.size() + 1;
    }
}

TEST(StockHoldingRules, TheValueUsesTheFetchedPriceElseTheManualOne) {
    const struct {
        int64_t count;
        double cost, newPrice, manual;
        double value, profit;
    } cases[] = {
        {100, 10.00, 0, 12.00, 1200.00, 200.00},
        {100, 10.00, 0, 0, 0, -1000.00},
        {100, 10.00, 11.00, 12.00, 1100.00, 100.00},
        {300, 9.40, 9.00, 0, 2700.00, -120.00},
    };
    for (const auto& c : cases) {
        // A non-zero fetched newPrice wins over the manual price. With neither, the value is 0 and
        // the profit is the whole cost lost, −1,000. The last case gives 300 × 9.00 = 2,700
        // against a cost of 2,820, so −120.
        const HoldingValue v = ValueOfHolding(c.count, c.cost, c.newPrice, c.manual);
        EXPECT_EQ(MoneyUnits(v.marketValue), MoneyUnits(c.value));
        EXPECT_EQ(MoneyUnits(v.profit), MoneyUnits(c.profit));
    }
}

}  // namespace
}  // namespace pelmora::securities
