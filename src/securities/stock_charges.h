#pragma once
// The current user's trading-fee rows (StockCharge) and the stamp-tax switch TaxDanXiang, as the
// fee settings dialog, the stock income calculator and the trade dialogs read them.

#include <string>
#include <vector>

#include "engine/dataset.h"
#include "securities/fee_rules.h"

namespace pelmora::securities {

inline const std::string kStockChargeTable = "StockCharge";

// Loads the current user's StockCharge rows into ds, ordered by RecordID, so that view position
// k − 1 holds market row k. A user without any row gets the seven default rows, saved at once;
// when that save fails (reported), ds stays empty and the next load builds them again. False
// when the table could not be read, or the data file has no such table (ds stays closed).
bool LoadUserStockCharges(engine::Dataset& ds);
// The rates of ds's current row.
StockChargeRates RatesOfCurrentRow(engine::Dataset& ds);
// The current user's rates of market rows 1 to 7 (index 0 holds row 1), loaded as above (the
// default rates when the default rows could not be stored); rows the user lacks, or every row
// when the table cannot be read, are all zero.
std::vector<StockChargeRates> UserStockCharges();
// Market row `row` (1 to 7) of such a list; zero rates for a row outside it.
StockChargeRates RatesOfRow(const std::vector<StockChargeRates>& rows, int row);

// The current user's fee rules as the trade dialogs and the income calculator read them once,
// when they open, rather than each time fees are computed: his rates of market rows 1 to 7
// (UserStockCharges) and his stamp-tax switch (StampOnSalesOnly).
struct UserFeeRules {
    std::vector<StockChargeRates> rows;
    bool stampOnSalesOnly = true;

    // The fees of a trade in a stock as the trade dialogs charge it: the fee row of the code
    // (FeeRowOfCode), these rates of that row and this switch. A code without a fee row is
    // charged nothing: the total is count × price.
    TradeFees tradeFees(const QString& code, int64_t count, double price, TradeSide side) const;
};
// Reads them; a failure was told (the rules are then as UserStockCharges and StampOnSalesOnly
// give them).
UserFeeRules LoadUserFeeRules();

// TaxDanXiang: true ("1", the default, stored when missing) when stamp tax is charged on sales
// only, false ("0") when on purchases as well. A failure to read or store the switch is told;
// SetStampOnSalesOnly is then false.
[[nodiscard]] bool StampOnSalesOnly();
[[nodiscard]] bool SetStampOnSalesOnly(bool on);

}  // namespace pelmora::securities
