/*
 * Implements the fund replay and the operations' arithmetic. ReplayFund sorts the moves with
 * FundMoveBefore, folds each one through ApplyFundMove into a position, and sums every row's Money
 * through MoneySum. FundUnitsOn drops rows dated after the given date, then replays the rest. The
 * remaining functions are plain arithmetic, with floors taken by FloorShares.
 */
#include "securities/fund_holding.h"

#include <algorithm>
#include <cmath>

#include "platform/format.h"

namespace pelmora::securities {

bool FundMoveBefore(const FundMove& a, const FundMove& b) {
    // An undated row sorts before a dated one; two undated rows compare equal by date and fall
    // through to RecordID.
    if (a.date.isValid() != b.date.isValid()) return !a.date.isValid();
    if (a.date != b.date) return a.date < b.date;
    return a.recordId < b.recordId;
}

bool ApplyFundMove(FundPosition& p, const FundMove& m) {
    // Adds n units bought at `netValue` (a split adds units bought at 0); the total paid stays.
    auto add = [&p](int64_t n, double netValue) {
        const int64_t units = p.units + n;
        // Resetting here keeps the division below from ever using a unit count of 0 or less.
        if (units <= 0) {
            p = {};
            return false;
        }
        // Example: 100 units at 1.2 plus 50 at 1.5 gives (120 + 75) / 150 = 1.3; a split of 50 at
        // 0 gives 120 / 150 = 0.8.
        p.cost = (double(p.units) * p.cost + double(n) * netValue) / double(units);
        p.units = units;
        return true;
    };
    switch (m.kind) {
        case JournalKind::FundSubscribe:
            return add(m.units, m.netValue);
        case JournalKind::FundSplit: {
            // A split of units not held gives them at cost 0, and says the replay went wrong.
            const bool held = p.units > 0;
            // add() runs before `held` is checked, so the units are added even when none were
            // held.
            return add(m.units, 0) && held;
        }
        case JournalKind::FundRedeem:
            if (m.units > p.units) {
                // Units are cleared while the cost is kept.
                p.units = 0;
                return false;
            }
            p.units -= m.units;
            return true;
        default:
            return true;
    }
}

FundReplay ReplayFund(std::vector<FundMove> moves) {
    std::sort(moves.begin(), moves.end(), FundMoveBefore);
    FundReplay r;
    MoneySum money;
    for (const FundMove& m : moves) {
        // Once set, overdrawn stays set, and the replay goes on with the remaining rows.
        if (!ApplyFundMove(r.position, m)) r.overdrawn = true;
        // Money is summed for every row, dividends included, whether or not the step overdrew.
        money.addMoney(m.money);
    }
    r.moneyUnits = money.units();
    return r;
}

int64_t FundUnitsOn(std::vector<FundMove> moves, const QDate& date) {
    std::erase_if(moves, [&](const FundMove& m) {
        // An invalid `date` keeps every row, and undated rows are always kept.
        return date.isValid() && m.date.isValid() && m.date > date;
    });
    return ReplayFund(std::move(moves)).position.units;
}

std::optional<int64_t> SubscriptionUnits(double amount, double netValue, double ratePercent) {
    const double perUnit = netValue * (1 + ratePercent / 100);
    // The negated test also rejects NaN. Example: amount 1000, net value 1.0, rate 1.5 gives
    // perUnit 1.015 and 985.2…, which floors to 985 units.
    if (!(perUnit > 0) || !std::isfinite(perUnit)) return std::nullopt;
    return FloorShares(amount / perUnit);
}

double FundCharge(double amount, double ratePercent) { return ratePercent * amount / 100; }

double RedemptionAmount(int64_t units, double netValue, double ratePercent) {
    // Example: 1000 units at 1.2 with rate 0.5 gives 1200 × 0.995 = 1194.
    return double(units) * netValue * (1 - ratePercent / 100);
}

int64_t UnitsAfterSplit(int64_t units, double ratio) { return FloorShares(double(units) * ratio); }

std::optional<FundWorth> FundWorthOf(double netValue, int64_t units, int64_t moneyUnits) {
    if (!(netValue > 0)) return std::nullopt;
    FundWorth w;
    w.value = netValue * double(units);
    // Money is signed, so paid subscriptions lower the profit and redemptions and dividends raise
    // it.
    w.profit = w.value + MoneyOfUnits(moneyUnits);
    return w;
}

}  // namespace pelmora::securities
