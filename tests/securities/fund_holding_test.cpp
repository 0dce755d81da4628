/*
 * Checks the fund arithmetic without storage. ReplayFund folds a list of moves into units, a
 * per-unit cost and an overdrawn flag. The number helpers turn amounts, net values and percent
 * rates into units, charges and redemption money, and FundWorthOf values a holding. In the
 * replays, a subscription adds units × net value to the cost pool, a split adds units at no cost,
 * a redemption keeps the per-unit cost, and a dividend changes nothing.
 */
#include "securities/fund_holding.h"

#include <gtest/gtest.h>

#include "platform/format.h"

namespace pelmora::securities::test {
namespace {

using K = JournalKind;

// The day doubles as the row id, so these moves sort the same way by date and by id.
FundMove move(K kind, int day, int64_t units, double netValue = 0, double money = 0) {
    return {kind, QDate(2024, 1, day), day, units, netValue, money};
}

TEST(FundReplay, TheWorkedCasesGiveUnitsAndCost) {
    const struct {
        const char* what;
        std::vector<FundMove> moves;
        int64_t units;
        double cost;  // to five decimals
    } cases[] = {
        {"2,000 at 1.05 and 1,000 at 1.20",
         {move(K::FundSubscribe, 1, 2000, 1.05), move(K::FundSubscribe, 2, 1000, 1.20)},
         3000,
         1.1},
        {"then a split adding 3,000",
         {move(K::FundSubscribe, 1, 2000, 1.05), move(K::FundSubscribe, 2, 1000, 1.20),
          move(K::FundSplit, 3, 3000)},
         6000,
         0.55},
        {"then a redemption of 1,000",
         {move(K::FundSubscribe, 1, 2000, 1.05), move(K::FundSubscribe, 2, 1000, 1.20),
          move(K::FundSplit, 3, 3000), move(K::FundRedeem, 4, 1000, 0.6)},
         5000,
         0.55},
        {"4,829 at 1.023 onto 2,000 at 1.000",
         {move(K::FundSubscribe, 1, 2000, 1.0), move(K::FundSubscribe, 2, 4829, 1.023)},
         6829,
         1.01626},
        {"a split of 1.5 on 2,001 at 1.20 adds 1,000",
         {move(K::FundSubscribe, 1, 2001, 1.2), move(K::FundSplit, 2, 3001 - 2001)},
         3001,
         0.80013},
        {"1,000 at 1.000, 1,000 at 1.200, a redemption of 500",
         {move(K::FundSubscribe, 1, 1000, 1.0), move(K::FundSubscribe, 2, 1000, 1.2),
          move(K::FundRedeem, 3, 500, 1.3)},
         1500,
         1.1},
        {"the same without the second subscription",
         {move(K::FundSubscribe, 1, 1000, 1.0), move(K::FundRedeem, 3, 500, 1.3)},
         500,
         1.0},
        {"a split adding 1,500 to 1,500 at 1.100",
         {move(K::FundSubscribe, 1, 1500, 1.1), move(K::FundSplit, 2, 1500)},
         3000,
         0.55},
        {"a dividend changes nothing",
         {move(K::FundSubscribe, 1, 1500, 1.1), move(K::FundDividend, 2, 0, 0, 88)},
         1500,
         1.1},
        {"no rows", {}, 0, 0},
    };
    // First case: (2000 × 1.05 + 1000 × 1.20) / 3000 = 3300 / 3000 = 1.1. The split then spreads
    // 3300 over 6000 units, giving 0.55.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FundReplay r = ReplayFund(c.moves);
        EXPECT_EQ(r.position.units, c.units);
        // Cost is compared at five decimals; for example, 2000 + 4829 × 1.023 = 6940.067 over 6829
        // units gives 1.01626.
        EXPECT_DOUBLE_EQ(RoundTo(r.position.cost, 5), c.cost);
        EXPECT_FALSE(r.overdrawn);
    }
}

TEST(FundReplay, RowsAreReplayedInDateOrderThenByRecordId) {
    // A redemption entered later but dated before the second subscription.
    std::vector<FundMove> moves = {move(K::FundSubscribe, 1, 1000, 1.0),
                                   move(K::FundSubscribe, 10, 1000, 2.0),
                                   {K::FundRedeem, QDate(2024, 1, 5), 99, 500, 1.5, 0}};
    // The redemption dated the 5th is replayed before the subscription of the 10th despite its
    // larger id, leaving 500 at 1.0 before 1000 are added at 2.0.
    EXPECT_DOUBLE_EQ(ReplayFund(moves).position.cost, (500 * 1.0 + 1000 * 2.0) / 1500);
    // On one day, the row entered first comes first; an undated row comes before every other.
    moves = {{K::FundSplit, QDate(2024, 1, 1), 7, 1000, 0, 0},
             {K::FundSubscribe, QDate(2024, 1, 1), 3, 1000, 1.0, 0},
             {K::FundSubscribe, QDate(), 9, 1000, 3.0, 0}};
    const FundReplay r = ReplayFund(moves);
    EXPECT_EQ(r.position.units, 3000);
    // The undated row comes first with 1000 at 3.0. Id 3 then adds 1000 at 1.0 and id 7 splits in
    // 1000 more, giving 4000 over 3000 units.
    EXPECT_DOUBLE_EQ(r.position.cost, 4000.0 / 3000);
    // Rows on the given date count: the day before sees only the undated 1000, and the day itself
    // sees all 3000.
    EXPECT_EQ(FundUnitsOn(moves, QDate(2023, 12, 31)), 1000);
    EXPECT_EQ(FundUnitsOn(moves, QDate(2024, 1, 1)), 3000);
}

TEST(FundReplay, NeverDividesByNoUnitsAndSaysWhenItWasOverdrawn) {
    const struct {
        const char* what;
        std::vector<FundMove> moves;
        int64_t units;
        double cost;
    } cases[] = {
        {"a redemption beyond the units held",
         {move(K::FundSubscribe, 1, 100, 1.5), move(K::FundRedeem, 2, 101, 1.0)},
         0,
         1.5},
        {"a redemption before any subscription",
         {move(K::FundRedeem, 1, 100, 1.0), move(K::FundSubscribe, 2, 100, 2.0)},
         100,
         2.0},
        {"a split taking every unit",
         {move(K::FundSubscribe, 1, 100, 1.5), move(K::FundSplit, 2, -100)},
         0,
         0},
        {"a subscription of negative units",
         {move(K::FundSubscribe, 1, 100, 1.5), move(K::FundSubscribe, 2, -300, 1.0)},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A redemption beyond the holding stops at 0 units and keeps the last cost. Losing every
        // unit to a split or a negative subscription resets the cost to 0.
        const FundReplay r = ReplayFund(c.moves);
        EXPECT_TRUE(r.overdrawn);
        EXPECT_EQ(r.position.units, c.units);
        EXPECT_DOUBLE_EQ(r.position.cost, c.cost);
    }
    // A split of units not held gives units at cost 0, without dividing by 0.
    const FundReplay fromNothing = ReplayFund({move(K::FundSplit, 1, 50)});
    EXPECT_TRUE(fromNothing.overdrawn);
    EXPECT_EQ(fromNothing.position.units, 50);
    EXPECT_EQ(fromNothing.position.cost, 0);
}

TEST(FundNumbers, UnitsChargesAndAmountsOfTheOperations) {
    const struct {
        double amount, netValue, rate;
        std::optional<int64_t> units;
        double charge;
    } subscriptions[] = {
        {10000, 1.25, 1.5, 7881, 150},
        {5000, 1.023, 1.2, 4829, 60},
        {1000, 1.0, 0, 1000, 0},
        // Quotients that doubles give as 2.9999999999999996 and 4.999999999999999.
        {3.3, 1.1, 0, 3, 0},
        {5.5825, 1.1, 1.5, 5, 0.0837375},
        {100, 0, 1.5, std::nullopt, 1.5},
        {100, -1.2, 0, std::nullopt, 0},
        {-100, 1.0, 0, -100, 0},
    };
    for (const auto& s : subscriptions) {
        SCOPED_TRACE(s.amount);
        // Units are the amount divided by 1 + rate/100 and by the net value, rounded down: 10000 /
        // 1.015 / 1.25 = 7881.77 gives 7881. A net value of 0 or below gives no units at all.
        EXPECT_EQ(SubscriptionUnits(s.amount, s.netValue, s.rate), s.units);
        // The charge is rate/100 of the whole amount, so 1.5% of 10000 is 150.
        EXPECT_NEAR(FundCharge(s.amount, s.rate), s.charge, 1e-12);
    }
    // Redemption money is units × net value less the rate: 1300 × (1 − 0.005) = 1293.5, whose 0.5%
    // charge is 6.4675.
    EXPECT_DOUBLE_EQ(RedemptionAmount(1000, 1.3, 0.5), 1293.5);
    EXPECT_DOUBLE_EQ(FundCharge(1293.5, 0.5), 6.4675);
    EXPECT_DOUBLE_EQ(RedemptionAmount(597, 1.0, 0), 597);

    const struct {
        int64_t units;
        double ratio;
        int64_t after;
    } splits[] = {
        {1500, 2, 3000}, {2001, 1.5, 3001}, {700, 0.07, 49}, {3, 0.1, 0}, {1000, 1.001, 1001}};
    // Units after a split are units × ratio rounded down, so 2001 × 1.5 = 3001.5 gives 3001 and 3
    // × 0.1 gives 0. Yet 1000 × 1.001 must give 1001 even when the double product lands just below
    // it.
    for (const auto& s : splits) EXPECT_EQ(UnitsAfterSplit(s.units, s.ratio), s.after) << s.ratio;
}

TEST(FundWorth, ValueAndProfitNeedANetValue) {
    // 2,000 at 1.05 (−2,100), 1,000 at 1.20 (−1,200), a split, 1,000 redeemed for 597.
    const std::optional<FundWorth> w = FundWorthOf(0.60, 5000, MoneyUnits(-2100 - 1200 + 597));
    ASSERT_TRUE(w);
    EXPECT_EQ(FormatFloat(QStringLiteral("0.000;-0.000"), w->value), QStringLiteral("3000.000"));
    // Value is 0.60 × 5000 = 3000, and profit is the value plus that money: 3000 − 2703 = 297.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.000;-0.000"), w->profit), QStringLiteral("297.000"));
    const std::optional<FundWorth> v = FundWorthOf(1.2, 1500, MoneyUnits(-1000 - 1200 + 550));
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->value, 1800);
    EXPECT_DOUBLE_EQ(v->profit, 150);
    // A net value of 0 or below gives no worth at all rather than a worth of 0.
    EXPECT_FALSE(FundWorthOf(0, 1500, 0));
    EXPECT_FALSE(FundWorthOf(-1, 1500, 0));
}

}  // namespace
}  // namespace pelmora::securities::test
