#pragma once
// The stock income calculator's rule: what shares bought at one price yield when sold at today's
// price, after the dividends received and the fees of both sides. Stores nothing.

#include <QString>
#include <cstdint>
#include <vector>

#include "securities/fee_rules.h"

namespace pelmora::securities {

// The calculator's markets, in the order of its list: 上海A股, 上海B股, 深圳A股, 深圳B股; each
// takes the fee row of the same number (1 to 4).
enum class IncomeMarket { ShanghaiA = 0, ShanghaiB = 1, ShenzhenA = 2, ShenzhenB = 3 };

struct StockIncomeInput {
    IncomeMarket market = IncomeMarket::ShanghaiA;
    double buyPrice = 0;       // 购买价格 e
    int64_t count = 0;         // 买入数量 a
    double cashDividend = 0;   // 现金股利 h
    int64_t stockDividend = 0; // 股票股利 g (shares)
    double marketPrice = 0;    // 当日市价 d
};

struct StockIncomeResult {
    // The message for missing input ("请输入购买价格！", "请输入买入数量！", "请输入当前市价！");
    // empty when the texts below were computed.
    QString refusal;
    QString buyFeesText;    // 买入费用
    QString sellFeesText;   // 卖出费用
    QString totalFeesText;  // 交易费用
    QString profitText;     // 投资该股票的损益
};

// With k = a + g shares sold, the buying side charges stamp a·e·S (none when stampOnSalesOnly),
// commission a·e·C, settlement a·e·B and the transfer fee a·e·T raised to LowTransfer; the
// selling side stamp k·d·S, commission k·d·C, settlement k·d·B and the transfer fee a·d·T raised
// to LowTransfer. 上海A股 takes stamp + commission + transfer fee, the others stamp + commission
// + settlement; commissions are raised to LowCommision except on 上海B股. Each side is written
// "%15.2f", the fees are the sum of the two texts read back, and the result is
// h + k·d − a·e − fees, all "%15.2f". `rows` are the user's market rows (index 0 = row 1).
StockIncomeResult CalculateStockIncome(const StockIncomeInput& in,
                                       const std::vector<StockChargeRates>& rows,
                                       bool stampOnSalesOnly);

}  // namespace pelmora::securities
