#include "securities/fee_rules.h"

#include <algorithm>

#include "platform/format.h"

namespace pelmora::securities {

int FeeRowOfCode(const QString& code) {
    if (code.size() <= 3) return kNoFeeRow;
    switch (code[0].unicode()) {
        case u'6':
            return kShanghaiA;
        case u'9':
            return kShanghaiB;
        case u'0':
        case u'3':
            return kShenzhenA;
        case u'2':
            return kShenzhenB;
        case u'5':
            return kShanghaiFund;
        case u'1':
            return kShenzhenFund;
        default:
            return kNoFeeRow;
    }
}

TradeFees ComputeTradeFees(int row, const StockChargeRates& rates, int64_t count, double price,
                           TradeSide side, bool stampOnSalesOnly) {
    TradeFees f;
    f.amount = double(count) * price;
    const double stamp = (side == TradeSide::Buy && stampOnSalesOnly) ? 0.0
                                                                       : f.amount * rates.StampTaxRate;
    const double commission = f.amount * rates.CommisionRate;
    const double raisedCommission = std::max(commission, rates.LowCommision);
    switch (row) {
        case kShanghaiA:
            f.commission = raisedCommission;
            f.stamp = stamp;
            f.other = std::max(double(count) * rates.TransferRate, rates.LowTransfer);
            f.stampComputed = f.otherComputed = true;
            break;
        case kShanghaiB:
        case kShenzhenB: {
            f.commission = commission;
            f.stamp = stamp;
            double settlement = f.amount * rates.BalanceRate;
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
    f.total = side == TradeSide::Buy ? f.amount + f.fees : f.amount - f.fees;
    return f;
}

QString FeeText(double value) { return FormatPrintf("%15.2f", value); }

}  // namespace pelmora::securities
