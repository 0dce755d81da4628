/*
 * Checks the trade path. ReadTradeForm checks the dialog's text fields in a fixed order and fills
 * a TradeRequest, and MoneyOfTrade works out the amount, fees and signed total. PostTrade writes
 * the journal row, the holding movement, the holding and the account balance together. The
 * HoldingsTest fixture gives the user, the account, buy and sell helpers, snapshots of the trade
 * tables and a prompter that records message boxes. failSavesOf makes one table's save fail, so a
 * failed or impossible trade can be shown to change nothing. UndoLastHoldingMovement is then
 * checked against what those writes left.
 */
#include "securities/stock_trades.h"

#include <gtest/gtest.h>

#include "platform/format.h"
#include "securities/holdings_fixture.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::Answer;

const QString kCode = QStringLiteral("600000");

TEST(TradeFormTest, ChecksInTheDialogsOrderAndReadsTheNumbers) {
    // The good form has its code and commission padded with spaces, an empty stamp and stock
    // account 7. Each case changes one or two fields of a copy of it.
    const TradeForm good{QDate(2024, 3, 15),
                         QStringLiteral(" 600000 "),
                         QStringLiteral("浦发银行"),
                         QStringLiteral("300"),
                         QStringLiteral("9.40"),
                         QStringLiteral("   15.00"),
                         QString(),
                         QStringLiteral("1"),
                         QStringLiteral("备注"),
                         7};
    const struct {
        const char* what;
        std::function<void(TradeForm&)> change;
        QString message;
    } cases[] = {
        {"empty code", [](TradeForm& f) { f.code = QStringLiteral("  "); }, kCodeRequired},
        {"no count", [](TradeForm& f) { f.count.clear(); }, kCountRequired},
        {"zero count", [](TradeForm& f) { f.count = QStringLiteral("0"); }, kCountRequired},
        {"negative count", [](TradeForm& f) { f.count = QStringLiteral("-5"); }, kCountRequired},
        {"count beyond the table's integers",
         [](TradeForm& f) { f.count = QStringLiteral("3000000000"); }, kCountRequired},
        {"price 0.09", [](TradeForm& f) { f.price = QStringLiteral("0.09"); }, kPriceRequired},
        {"negative price", [](TradeForm& f) { f.price = QStringLiteral("-12"); }, kPriceRequired},
        {"price no number", [](TradeForm& f) { f.price = QStringLiteral("."); }, kPriceRequired},
        {"no account", [](TradeForm& f) { f.stockAccountId = 0; }, kAccountRequired},
        {"no date", [](TradeForm& f) { f.date = QDate(); }, kTradeDateRequired},
        {"negative fee", [](TradeForm& f) { f.stamp = QStringLiteral("-1"); }, kFeesInvalid},
        {"fee no number", [](TradeForm& f) { f.other = QStringLiteral("x"); }, kFeesInvalid},
        {"price past the money range", [](TradeForm& f) { f.price = QStringLiteral("1e20"); },
         kTradeMoneyTooLarge},
        {"amount past the money range",
         [](TradeForm& f) {
             // 2,000,000,000 × 500,000 makes an amount of 10^15.
             f.count = QStringLiteral("2000000000");
             f.price = QStringLiteral("500000");
         },
         kTradeMoneyTooLarge},
        {"fees that add up past it",
         [](TradeForm& f) {
             // Each fee passes the fee check by itself; only their sum of 1.8 × 10^15 is refused.
             f.commission = QStringLiteral("900000000000000");
             f.stamp = QStringLiteral("900000000000000");
         },
         kTradeMoneyTooLarge},
        {"code checked before count",
         [](TradeForm& f) {
             // With both fields empty the code's message comes back, which shows the code is
             // checked first.
             f.code.clear();
             f.count.clear();
         },
         kCodeRequired},
        {"price 0.10 is taken", [](TradeForm& f) { f.price = QStringLiteral("0.10"); }, QString()},
    };
    for (const auto& c : cases) {
        TradeForm form = good;
        c.change(form);
        TradeRequest r;
        EXPECT_EQ(ReadTradeForm(form, TradeSide::Buy, r), c.message) << c.what;
    }
    TradeRequest r;
    // A sale reads the same fields: the code is trimmed, the empty stamp reads as 0, and the
    // padded commission reads as 15.
    ASSERT_EQ(ReadTradeForm(good, TradeSide::Sell, r), QString());
    EXPECT_EQ(r.side, TradeSide::Sell);
    EXPECT_EQ(r.code, kCode);
    EXPECT_EQ(r.count, 300);
    EXPECT_EQ(r.price, 9.40);
    EXPECT_EQ(r.commission, 15.0);
    EXPECT_EQ(r.stamp, 0.0);
    EXPECT_EQ(r.other, 1.0);
    EXPECT_EQ(r.stockAccountId, 7);
}

TEST(TradeFormTest, TheTotalIsTheAmountWithTheFeesInWholeTenThousandths) {
    const struct {
        TradeSide side;
        int count;
        double price, commission, stamp, other;
        double amount, fees, total;
    } cases[] = {
        {TradeSide::Buy, 1000, 10.00, 15, 0, 1, 10000, 16, 10016},
        {TradeSide::Sell, 1000, 10.00, 15, 10, 1, 10000, 26, 9974},
        {TradeSide::Buy, 300, 9.40, 5, 0, 1, 2820, 6, 2826},
        {TradeSide::Buy, 3, 0.1, 0.1, 0.2, 0, 0.3, 0.3, 0.6},
        {TradeSide::Sell, 100, 0.10, 5, 0.01, 1, 10, 6.01, 3.99},
    };
    // Fees are commission + stamp + other. A buy adds them to the amount and a sale takes them
    // off, so 10,000 − 26 = 9,974. The exact checks hold because the results come out in whole
    // ten-thousandths, so 3 × 0.1 matches 0.3.
    for (const auto& c : cases) {
        TradeRequest r;
        r.side = c.side;
        r.count = c.count;
        r.price = c.price;
        r.commission = c.commission;
        r.stamp = c.stamp;
        r.other = c.other;
        const TradeMoney m = MoneyOfTrade(r);
        EXPECT_EQ(m.amount, c.amount);
        EXPECT_EQ(m.fees, c.fees);
        EXPECT_EQ(m.total, c.total);
    }
}

TEST_F(HoldingsTest, ABuyWritesJournalMovementHoldingAndBalanceAndASecondOneAveragesTheCost) {
    // The first buy costs 4,100 plus 6 in fees, the second 2,820 plus 6.
    ASSERT_TRUE(PostTrade(kUser, trade(TradeSide::Buy, kCode, 500, 8.20, 5, 0, 1)));
    const std::optional<PostedTrade> second =
        PostTrade(kUser, trade(TradeSide::Buy, kCode, 300, 9.40, 5, 0, 1));
    ASSERT_TRUE(second);
    // The cost is the plain share average, 6,920 / 800 = 8.65; the fees raise the money paid, not
    // the cost.
    EXPECT_EQ(holding(kCode), (std::pair{800, CostAfterAdding(500, 8.20, 300, 9.40)}));
    EXPECT_EQ(RoundTo(holding(kCode)->second, 4), 8.65);
    EXPECT_EQ(second->countAfter, 800);

    const auto rows = journal();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, second->historyId);
    EXPECT_EQ(rows[1].type, QStringLiteral("证券买入"));
    EXPECT_EQ(rows[1].count, 300);
    EXPECT_EQ(rows[1].price, 9.40);
    // A buy's money is negative. The charge holds all three fees, while the commission holds its
    // own part only.
    EXPECT_EQ(rows[1].money, -2826.0);
    EXPECT_EQ(rows[1].commission, 5.0);
    EXPECT_EQ(rows[1].charge, 6.0);
    const auto moves = movements(kCode);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].kind, kPurchaseMovement);
    EXPECT_EQ(moves[1].name, QStringLiteral("买入股票"));
    EXPECT_EQ(moves[1].amount, 300);
    EXPECT_EQ(moves[1].money, -2826.0);
    // The movement carries the journal row's id, which ties the two together for undo.
    EXPECT_EQ(moves[1].historyId, second->historyId);
    EXPECT_EQ(balance(), -(4100 + 6) - 2826.0);
}

TEST_F(HoldingsTest, SellingLowersTheCountAtTheSameCostAndSellingOutDeletesTheHolding) {
    ASSERT_TRUE(buy(kCode, 1000, 8.00));
    // 300 × 9.00 = 2,700 less 6 in fees gives the 2,694 received, while the cost stays at 8.00.
    const std::optional<PostedTrade> part = sell(kCode, 300, 9.00, 6);
    ASSERT_TRUE(part);
    EXPECT_EQ(holding(kCode), (std::pair{700, 8.00}));
    EXPECT_EQ(journal().back().type, QStringLiteral("证券卖出"));
    EXPECT_EQ(journal().back().money, 2694.0);
    EXPECT_EQ(movements(kCode).back().amount, -300);
    EXPECT_EQ(movements(kCode).back().money, 2694.0);
    EXPECT_EQ(balance(), -8000 + 2694.0);

    const std::optional<PostedTrade> out = sell(kCode, 700, 10.00);
    ASSERT_TRUE(out);
    // Selling the last shares deletes the holding, reported as holdingId 0, but its three
    // movements stay.
    EXPECT_EQ(out->holdingId, 0);
    EXPECT_FALSE(holding(kCode));
    EXPECT_EQ(movements(kCode).size(), 3u);
}

TEST_F(HoldingsTest, ASaleThatCannotBeMadeWritesNothing) {
    ASSERT_TRUE(buy(kCode, 1000, 8.00));
    const std::string before = tradeTables();
    // Selling more than is held and selling a code not held are both refused before any write,
    // each with its own warning.
    EXPECT_FALSE(sell(kCode, 1001, 9.00));
    EXPECT_FALSE(sell(QStringLiteral("600001"), 100, 9.00));
    EXPECT_EQ(tradeTables(), before);
    const auto& boxes = seams.prompter.asked;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, platform::MessageKind::Warning);
    EXPECT_EQ(boxes[0].text, kSellingTooMany);
    EXPECT_EQ(boxes[1].text, kNotHeld);
}

TEST_F(HoldingsTest, AFailedSaveOfASaleLeavesEverythingAsItWas) {
    ASSERT_TRUE(buy(kCode, 1000, 8.00));
    // Each pass makes the save of a different table fail; wherever it fails, no table may keep
    // part of the sale.
    for (const char* table :
         {kStockHistoryTable, kStockHoldDetailTable, kStockHoldTable, kStockAccountTable}) {
        SCOPED_TRACE(table);
        const std::string before = tradeTables();
        seams.prompter.asked.clear();
        failSavesOf(table);
        EXPECT_FALSE(sell(kCode, 1000, 9.00));
        allowSaves();
        EXPECT_EQ(tradeTables(), before);
        EXPECT_EQ(holding(kCode), (std::pair{1000, 8.00}));
        EXPECT_EQ(balance(), -8000.0);
        // One error box per failure, with no warning on top of it.
        ASSERT_EQ(seams.prompter.asked.size(), 1u) << "the failure is told once";
        EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    }
    // Nothing was left half done: the same sale goes through afterwards.
    ASSERT_TRUE(sell(kCode, 1000, 9.00));
    EXPECT_FALSE(holding(kCode));
    EXPECT_EQ(balance(), 1000.0);
}

TEST_F(HoldingsTest, UndoTakesBackTheLastMovementOfEachKind) {
    // Undoing the purchase that made the holding removes holding, movement and journal row.
    ASSERT_TRUE(buy(kCode, 300, 9.40, 5));
    // Undoing the only purchase removes the holding, its movement and its journal row, and returns
    // the balance to 0, fees included.
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_FALSE(holding(kCode));
    EXPECT_TRUE(movements(kCode).empty());
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(balance(), 0.0);
    // With no movement left there is nothing to undo, and that is reported rather than done.
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Nothing);

    // A sale of 300 out of 1,000 comes back at the unchanged cost.
    ASSERT_TRUE(buy(kCode, 500, 8.20));
    ASSERT_TRUE(buy(kCode, 500, 9.00));
    // 500 at 8.20 and 500 at 9.00 average to 8.60. The stored cost is read back so that the
    // comparison below can be exact.
    const double cost = holding(kCode)->second;
    ASSERT_TRUE(sell(kCode, 300, 10.00));
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_EQ(holding(kCode), (std::pair{1000, cost}));
    // The second purchase comes off at exactly the cost before it.
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    // The second undo returns exactly to 500 at 8.20, with the journal and balance back to the
    // first purchase alone.
    EXPECT_EQ(holding(kCode), (std::pair{500, 8.20}));
    EXPECT_EQ(journal().size(), 1u);
    EXPECT_EQ(balance(), -4100.0);
}

TEST_F(HoldingsTest, AnOpeningRowIsNotUndone) {
    // A holding of 100 at 5.00 is written straight into the tables with an opening movement and no
    // journal row.
    const int holdingId = pelmora::test::appendRow(kStockHoldTable, [&](Dataset& ds) {
        ds.field("UserNum").setAsInteger(kUser);
        ds.field("StockAcountID").setAsInteger(account);
        ds.field("StockCode").setAsString(kCode);
        ds.field("Count").setAsInteger(100);
        ds.field("StockHoldCost").setAsCurrency(5.0);
    });
    pelmora::test::appendRow(kStockHoldDetailTable, [&](Dataset& ds) {
        ds.field("HoldID").setAsInteger(holdingId);
        ds.field("StockCode").setAsString(kCode);
        ds.field("OperTypeID").setAsInteger(kOpeningMovement);
        ds.field("Amount").setAsInteger(100);
        ds.field("StockPrice").setAsCurrency(5.0);
        ds.field("StockAcountID").setAsInteger(account);
    });
    const std::string before = tradeTables();
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Nothing);
    EXPECT_EQ(tradeTables(), before);
    // A purchase on top of it is undone back to the opening holding.
    ASSERT_TRUE(buy(kCode, 100, 7.0));
    // 500 + 700 = 1,200 over 200 shares gives 6.00; the undo then returns to the opening 100 at
    // 5.00.
    EXPECT_EQ(holding(kCode), (std::pair{200, 6.0}));
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_EQ(holding(kCode), (std::pair{100, 5.0}));
}

TEST_F(HoldingsTest, CodesCompareAsExactTexts) {
    // "1" is neither padded to six digits nor compared as a number, so it makes a second holding
    // beside "000001".
    ASSERT_TRUE(buy(QStringLiteral("000001"), 100, 10.0));
    ASSERT_TRUE(buy(QStringLiteral("1"), 200, 20.0));
    EXPECT_EQ(holding(QStringLiteral("000001")), (std::pair{100, 10.0}));
    EXPECT_EQ(holding(QStringLiteral("1")), (std::pair{200, 20.0}));
    EXPECT_EQ(movements(QStringLiteral("000001")).size(), 1u);
}

}  // namespace
}  // namespace pelmora::securities::test
