/*
 * Computes the stock income calculator's fees and gain from one input and stores nothing. The
 * inputs are checked for zero, the market's fee row is picked, and each side's charges are built
 * into a Side and summed by sideFees. Every total goes through FeeText and is read back, so later
 * sums use the two-decimal values the user sees.
 */
#include "securities/stock_income.h"

#include <algorithm>

#include "securities/stock_charges.h"

namespace pelmora::securities {

namespace {

// One side's charges before the market's choice: 上海A股 counts the transfer fee, the other markets
// count settlement instead.
struct Side {
    double stamp, commission, settlement, transfer;
};

// Parses a fee text back into a number, so sums are taken over the rounded values; the trim drops
// the field-width padding.
double readBack(const QString& text) { return text.trimmed().toDouble(); }

double sideFees(IncomeMarket market, const StockChargeRates& r, const Side& s) {
    double commission = s.commission;
    // Floor on commission: for example, 2.4 with LowCommision 5 counts as 5.
    if (market != IncomeMarket::ShanghaiB) commission = std::max(commission, r.LowCommision);
    if (market == IncomeMarket::ShanghaiA) return s.stamp + commission + s.transfer;
    return s.stamp + commission + s.settlement;
}

}  // namespace

StockIncomeResult CalculateStockIncome(const StockIncomeInput& in,
                                       const std::vector<StockChargeRates>& rows,
                                       bool stampOnSalesOnly) {
    StockIncomeResult result;
    // The checks stop at the first zero, so with both price and count at 0 only the price message
    // is given; negative values pass.
    if (in.buyPrice == 0) {
        result.refusal = QStringLiteral("请输入购买价格！");
        return result;
    }
    if (in.count == 0) {
        result.refusal = QStringLiteral("请输入买入数量！");
        return result;
    }
    if (in.marketPrice == 0) {
        result.refusal = QStringLiteral("请输入当前市价！");
        return result;
    }
    // List index 0 to 3 picks fee rows 1 to 4.
    const StockChargeRates r = RatesOfRow(rows, int(in.market) + 1);
    const double a = double(in.count);
    // Bonus shares are sold but cost nothing: 1000 bought plus 100 bonus gives k = 1100.
    const double k = a + double(in.stockDividend);
    const double bought = a * in.buyPrice;
    const double sold = k * in.marketPrice;

    const Side buy{stampOnSalesOnly ? 0.0 : bought * r.StampTaxRate, bought * r.CommisionRate,
                   bought * r.BalanceRate, std::max(bought * r.TransferRate, r.LowTransfer)};
    // The sale's transfer fee is on the a bought shares, while its other charges are on all k
    // shares sold.
    const Side sell{sold * r.StampTaxRate, sold * r.CommisionRate, sold * r.BalanceRate,
                    std::max(a * in.marketPrice * r.TransferRate, r.LowTransfer)};

    result.buyFeesText = FeeText(sideFees(in.market, r, buy));
    result.sellFeesText = FeeText(sideFees(in.market, r, sell));
    // Each side is rounded before the sum, so 5.004 + 5.004 gives 5.00 + 5.00 = 10.00 rather than
    // 10.01.
    const double fees = readBack(result.buyFeesText) + readBack(result.sellFeesText);
    result.totalFeesText = FeeText(fees);
    // Example: a = 1000, e = 10, d = 11, g = 0, h = 50 and fees 30.00 give 50 + 11000 − 10000 − 30
    // = 1020.00.
    result.profitText = FeeText(in.cashDividend + (sold - bought - readBack(result.totalFeesText)));
    return result;
}

}  // namespace pelmora::securities
