/*
 * Checks the securities fee rules against the seven StockCharge rows a new user gets. FeeRowOfCode
 * and FeeRowOfMarket choose a fee row for a code. ComputeTradeFees prices one trade under a row's
 * rates, and CalculateStockIncome combines a purchase and a sale into fee and profit texts.
 * defaultRows builds those rates through an in-memory Dataset using the catalogue's StockCharge
 * fields, so the tests read the rows exactly as the rules read them.
 */
#include "securities/fee_rules.h"

#include <gtest/gtest.h>

#include "engine/dataset.h"
#include "securities/stock_charges.h"
#include "securities/stock_income.h"
#include "securities/stock_lists.h"
#include "storage/catalogue.h"
#include "storage/default_stock_charges.h"

namespace pelmora::securities {
namespace {

// The seven rows a new user gets, read back as the rules read them.
std::vector<StockChargeRates> defaultRows() {
    engine::Dataset ds;
    // The field definitions must be set before createDataSet builds the dataset they describe.
    ds.setFieldDefs(storage::tableDef("StockCharge").fields);
    ds.createDataSet();
    storage::AppendDefaultStockCharges(ds, 1);
    std::vector<StockChargeRates> rows;
    // RatesOfCurrentRow reads the row the cursor is on, so the rows come out in the order they
    // were appended.
    for (ds.first(); !ds.eof(); ds.next()) rows.push_back(RatesOfCurrentRow(ds));
    return rows;
}

// A code is charged by the market StockTypeOf names, the market its trades store: the growth
// board has no fee row of its own, and codes beginning with 5 are named 深市基金 like those
// beginning with 1.
TEST(FeeRowOfCode, ChoosesTheRowOfTheMarketTheCodeIsNamedBy) {
    const struct {
        const char* code;
        int row;
    } cases[] = {
        {"600000", kShanghaiA},    {"900901", kShanghaiB}, {"000001", kShenzhenA},
        {"300750", kNoFeeRow},     {"200002", kShenzhenB}, {"510050", kShenzhenFund},
        {"150001", kShenzhenFund}, {"400001", kNoFeeRow},  {"700001", kNoFeeRow},
        {"800001", kNoFeeRow},     {"A00001", kNoFeeRow},  {"600", kNoFeeRow},
        {"", kNoFeeRow},
    };
    // Both paths must agree: the code directly, and the market name StockTypeOf gives for it.
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(FeeRowOfCode(code), c.row) << c.code;
        EXPECT_EQ(FeeRowOfMarket(StockTypeOf(code)), c.row) << c.code;
    }
    EXPECT_EQ(FeeRowOfMarket(QStringLiteral("创业板")), kNoFeeRow);
    EXPECT_EQ(FeeRowOfMarket(QString()), kNoFeeRow);
}

TEST(ComputeTradeFees, ChargesEachMarketRowByItsRules) {
    const std::vector<StockChargeRates> rows = defaultRows();
    ASSERT_EQ(rows.size(), 7u);
    // Zeroing HighBalance on the 深B row removes the cap seen in the case "深B cut to the limit",
    // where other is 500 instead of 1000.
    StockChargeRates noMinimumB = rows[3];
    noMinimumB.HighBalance = 0;
    const struct {
        const char* what;
        int row;
        StockChargeRates rates;
        int64_t count;
        double price;
        TradeSide side;
        bool salesOnly;
        double commission, stamp, other, total;
    } cases[] = {
        {"沪A buy, stamp on sales only", 1, rows[0], 1000, 10, TradeSide::Buy, true, 15, 0, 1, 10016},
        {"沪A sale carries the stamp", 1, rows[0], 1000, 10, TradeSide::Sell, true, 15, 10, 1, 9974},
        {"沪A buy with the switch off", 1, rows[0], 1000, 10, TradeSide::Buy, false, 15, 10, 1, 10026},
        {"沪A minimums", 1, rows[0], 100, 10, TradeSide::Buy, true, 5, 0, 1, 1006},
        {"沪A transfer per share", 1, rows[0], 5000, 2, TradeSide::Buy, true, 15, 0, 5, 10020},
        {"沪B settlement, no minimum", 2, rows[1], 100, 1, TradeSide::Sell, true, 0.15, 0.1, 0.05, 99.7},
        {"沪B buy", 2, rows[1], 1000, 10, TradeSide::Buy, true, 15, 0, 5, 10020},
        {"深A minimum commission", 3, rows[2], 100, 10, TradeSide::Buy, true, 5, 0, 0, 1005},
        {"深A sale", 3, rows[2], 100, 10, TradeSide::Sell, true, 5, 1, 0, 994},
        {"深B below the limit", 4, rows[3], 1000, 10, TradeSide::Buy, true, 15, 0, 5, 10020},
        {"深B cut to the limit", 4, rows[3], 2000000, 1, TradeSide::Sell, true, 3000, 2000, 500, 1994500},
        {"深B without a limit", 4, noMinimumB, 2000000, 1, TradeSide::Sell, true, 3000, 2000, 1000, 1994000},
        {"沪基金 minimum, no stamp", 5, rows[4], 100, 1, TradeSide::Sell, true, 5, 0, 0, 95},
        {"深基金 commission only", 6, rows[5], 1000, 1, TradeSide::Sell, false, 1.5, 0, 0, 998.5},
        {"no fee row", kNoFeeRow, rows[0], 1000, 1, TradeSide::Buy, false, 0, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TradeFees f = ComputeTradeFees(c.row, c.rates, c.count, c.price, c.side, c.salesOnly);
        // The amount is always count × price, whatever the row.
        EXPECT_DOUBLE_EQ(f.amount, double(c.count) * c.price);
        EXPECT_NEAR(f.commission, c.commission, 1e-9);
        EXPECT_NEAR(f.stamp, c.stamp, 1e-9);
        EXPECT_NEAR(f.other, c.other, 1e-9);
        EXPECT_NEAR(f.total, c.total, 1e-9);
    }
}

TEST(ComputeTradeFees, MarksTheFixedTextsOfEachRow) {
    // Only the flags are checked here, so row 0's rates serve for every row number. Rows 5, 6 and
    // no fee row compute neither stamp nor other, and row 3 computes stamp only.
    const StockChargeRates rates = defaultRows()[0];
    const struct {
        int row;
        bool stamp, other;
    } cases[] = {{1, true, true}, {2, true, true}, {3, true, false}, {4, true, true},
                 {5, false, false}, {6, false, false}, {kNoFeeRow, false, false}};
    for (const auto& c : cases) {
        const TradeFees f = ComputeTradeFees(c.row, rates, 100, 1, TradeSide::Sell, true);
        EXPECT_EQ(f.stampComputed, c.stamp) << c.row;
        EXPECT_EQ(f.otherComputed, c.other) << c.row;
    }
    // FeeText right-aligns two decimals in 15 characters: seven spaces then "10016.00".
    EXPECT_EQ(FeeText(10016), QStringLiteral("       10016.00"));
}

TEST(CalculateStockIncome, WorksTheExamplesThrough) {
    const std::vector<StockChargeRates> rows = defaultRows();
    const struct {
        const char* what;
        StockIncomeInput in;
        bool salesOnly;
        const char *buy, *sell, *total, *profit;
    } cases[] = {
        {"上海A股 1000 at 10 sold at 12", {IncomeMarket::ShanghaiA, 10, 1000, 0, 0, 12}, true,
         "25.00", "42.00", "67.00", "1933.00"},
        // The sale: stamp 13.2, commission 19.8, transfer on the 1,000 bought shares 12.
        {"with stock and cash dividends", {IncomeMarket::ShanghaiA, 10, 1000, 50, 100, 12}, true,
         "25.00", "45.00", "70.00", "3180.00"},
        {"stamp on purchases too", {IncomeMarket::ShanghaiA, 10, 1000, 0, 0, 12}, false,
         "35.00", "42.00", "77.00", "1923.00"},
        {"深圳A股 minimum commissions", {IncomeMarket::ShenzhenA, 10, 100, 0, 0, 11}, true,
         "5.00", "6.10", "11.10", "88.90"},
        {"上海B股 no minimum, settlement", {IncomeMarket::ShanghaiB, 1, 100, 0, 0, 1}, true,
         "0.20", "0.30", "0.50", "-0.50"},
        {"深圳B股 settlement not limited", {IncomeMarket::ShenzhenB, 1, 2000000, 0, 0, 1}, true,
         "4000.00", "6000.00", "10000.00", "-10000.00"},
        {"a price of 0.01 is accepted", {IncomeMarket::ShenzhenA, 0.01, 100, 0, 0, 0.01}, true,
         "5.00", "5.00", "10.00", "-10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StockIncomeResult r = CalculateStockIncome(c.in, rows, c.salesOnly);
        EXPECT_TRUE(r.refusal.isEmpty());
        EXPECT_EQ(r.buyFeesText.trimmed(), QString::fromLatin1(c.buy));
        EXPECT_EQ(r.sellFeesText.trimmed(), QString::fromLatin1(c.sell));
        EXPECT_EQ(r.totalFeesText.trimmed(), QString::fromLatin1(c.total));
        EXPECT_EQ(r.profitText.trimmed(), QString::fromLatin1(c.profit));
        // The profit text keeps its fixed width of 15 characters even though the comparisons above
        // trim it.
        EXPECT_EQ(r.profitText.size(), 15);
    }
}

// Each input is filled one step further than the last, showing the checks run in the order price,
// count, current price. A refusal leaves the fee texts empty.
TEST(CalculateStockIncome, RefusesMissingInputInOrder) {
    const struct {
        StockIncomeInput in;
        const char* refusal;
    } cases[] = {
        {{IncomeMarket::ShanghaiA, 0, 0, 0, 0, 0}, "请输入购买价格！"},
        {{IncomeMarket::ShanghaiA, 10, 0, 0, 0, 0}, "请输入买入数量！"},
        {{IncomeMarket::ShanghaiA, 10, 100, 0, 0, 0}, "请输入当前市价！"},
    };
    for (const auto& c : cases) {
        const StockIncomeResult r = CalculateStockIncome(c.in, defaultRows(), true);
        EXPECT_EQ(r.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(r.buyFeesText.isEmpty());
    }
}

}  // namespace
}  // namespace pelmora::securities
