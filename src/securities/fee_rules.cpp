/*
 * Maps a market name to a fee row by scanning a fixed table, and computes one trade's fees from a
 * row's rates. The stamp tax, the plain commission and the commission raised to its minimum are
 * worked out once before the switch, and each row's case picks which of them it keeps. A fee left
 * unpicked stays 0. The fees add the three parts, and the total adds them for a buy or subtracts
 * them for a sale.
 */
#include "securities/fee_rules.h"

#include <algorithm>

#include "platform/format.h"
#include "securities/stock_lists.h"

namespace pelmora::securities {

int FeeRowOfMarket(const QString& market) {
    static const struct {
        const char16_t* market;
        int row;
    } rows[] = {{u"沪市股票", kShanghaiA},
                {u"沪市B股", kShanghaiB},
                {u"深市股票", kShenzhenA},
                {u"深市B股", kShenzhenB},
                {u"深市基金", kShenzhenFund}};
    for (const auto& r : rows)
        if (market == QStringView(r.market)) return r.row;
    return kNoFeeRow;
}

int FeeRowOfCode(const QString& code) { return FeeRowOfMarket(StockTypeOf(code)); }

TradeFees ComputeTradeFees(int row, const StockChargeRates& rates, int64_t count, double price,
                           TradeSide side, bool stampOnSalesOnly) {
    TradeFees f;
    f.amount = double(count) * price;
    const double stamp = (side == TradeSide::Buy && stampOnSalesOnly) ? 0.0
                                                                       : f.amount * rates.StampTaxRate;
    const double commission = f.amount * rates.CommisionRate;
    // Example: amount 10000 at CommisionRate 0.0003 gives 3; with LowCommision 5 the raised
    // commission is 5.
    const double raisedCommission = std::max(commission, rates.LowCommision);
    switch (row) {
        case kShanghaiA:
            f.commission = raisedCommission;
            f.stamp = stamp;
            // Based on the share count, not the amount: 1000 shares at TransferRate 0.001 give 1,
            // raised to LowTransfer when that is higher.
            f.other = std::max(double(count) * rates.TransferRate, rates.LowTransfer);
            f.stampComputed = f.otherComputed = true;
            break;
        case kShanghaiB:
        case kShenzhenB: {
            f.commission = commission;
            f.stamp = stamp;
            double settlement = f.amount * rates.BalanceRate;
            // A HighBalance of 0 or less means no cap, and 沪B股 is never capped.
            if (row == kShenzhenB && rates.HighBalance > 0)
                settlement = std::min(settlement, rates.HighBalance);
            f.other = settlement;
            f.stampComputed = f.otherComputed = true;
            break;
        }
        case kShenzhenA:
            f.commission = raisedCommission;
            f.stamp = stamp;
            f.stampComputed = true;
            break;
        case kShanghaiFund:
        case kShenzhenFund:
            f.commission = raisedCommission;
            break;
        default:
            break;
    }
    f.fees = f.commission + f.stamp + f.other;
    // Example: amount 10000 with fees 8 gives 10008 on a buy and 9992 on a sale.
    f.total = side == TradeSide::Buy ? f.amount + f.fees : f.amount - f.fees;
    return f;
}

QString FeeText(double value) { return FormatPrintf("%15.2f", value); }

}  // namespace pelmora::securities
