#pragma once
// The rules of an open-ended fund holding as plain functions over its journal rows: the replay
// that rebuilds units and average net value, the units a subscription buys, the amount a
// redemption pays, the units after a split, and the holding's market value and profit.
//
// A holding (FundHold) is always what its journal rows (StockHistory rows of the four fund kinds
// whose StockType holds the holding's RecordID) replay to: the rows are taken in StockDate order
// (an undated row first, rows of one day by RecordID), starting from 0 units at cost 0:
//   基金申购 n units at net value p: cost = (units × cost + n × p) / (units + n), units += n;
//   基金赎回 n units:                units −= n, cost unchanged;
//   基金拆分 n units added:          cost = units × cost / (units + n), units += n;
//   基金分红:                        nothing.
// Units are whole numbers. The replay never divides by a unit count of 0 or less: a redemption
// of more units than are held at its date leaves 0 units, a subscription or split that would
// leave 0 units or fewer leaves 0 units at cost 0, a split of a fund not held at its date adds
// its units at cost 0, and each of these marks the replay overdrawn. The writers refuse any
// change that would make a replay overdrawn.

#include <QDate>
#include <cstdint>
#include <optional>
#include <vector>

#include "securities/stock_journal_kinds.h"

namespace pelmora::securities {

// One fund journal row as the replay reads it.
struct FundMove {
    JournalKind kind = JournalKind::FundSubscribe;
    QDate date;           // invalid: undated, replayed first
    int recordId = 0;     // orders the rows of one day
    int64_t units = 0;    // StockCount
    double netValue = 0;  // StockPrice
    double money = 0;     // Money, signed
};

struct FundPosition {
    int64_t units = 0;  // Count
    double cost = 0;    // StockHoldCost: average net value paid per unit, fees excluded
};

struct FundReplay {
    FundPosition position;
    // A redemption took more units than were held at its date, a subscription or split left 0
    // units or fewer, or a split found no units.
    bool overdrawn = false;
    // Σ Money of the rows, in whole ten-thousandths.
    int64_t moneyUnits = 0;
};

// The replay's order: date (undated first), then RecordID.
bool FundMoveBefore(const FundMove& a, const FundMove& b);
// One step of the replay, applied to `position`; false when it overdrew.
bool ApplyFundMove(FundPosition& position, const FundMove& move);
// The whole replay of a holding's rows, in any order given.
FundReplay ReplayFund(std::vector<FundMove> moves);
// The units held at the end of `date` (rows dated later left out; undated rows counted).
int64_t FundUnitsOn(std::vector<FundMove> moves, const QDate& date);

// ---------------------------------------------------------------- the operations' numbers

// 申购份数 of a subscription: floor(amount / (netValue × (1 + rate / 100))), read by the money
// module's decimal rule so that a quotient like 4829.9999999999995 is not a unit short. None
// when the divisor is not above 0 (the units typed stay as they are).
std::optional<int64_t> SubscriptionUnits(double amount, double netValue, double ratePercent);
// The fee of a subscription or redemption as the journal keeps it: rate × amount / 100.
double FundCharge(double amount, double ratePercent);
// 赎回金额: units × netValue × (1 − rate / 100), stored as computed.
double RedemptionAmount(int64_t units, double netValue, double ratePercent);
// 拆分后份额: floor(units × ratio) by the decimal rule.
int64_t UnitsAfterSplit(int64_t units, double ratio);

// 市值 and 买卖盈亏 of a holding: with a net value above 0, value = netValue × units and
// profit = value + Σ Money of its rows (subscriptions negative, redemptions and dividends
// positive); none without a net value.
struct FundWorth {
    double value = 0;
    double profit = 0;
};
std::optional<FundWorth> FundWorthOf(double netValue, int64_t units, int64_t moneyUnits);

}  // namespace pelmora::securities
