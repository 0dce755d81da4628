/*
 * Checks the holdings book that one stock account's screen reads. It covers how holdings are
 * valued (from the NewPrice on the holding row, else the latest manual StockPrice row), the
 * movement list that follows the current holding, reload, and switching accounts. The fixture's
 * buy writes holdings through the trade path. addManualPrice and setNewPrice write the two price
 * sources straight into their tables, so the book is built and its accounts loaded only after all
 * of them.
 */
#include "securities/stock_holding_book.h"

#include <gtest/gtest.h>

#include "securities/holdings_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using engine::Value;

class HoldBookTest : public HoldingsTest {
protected:
    // Appends one dated manual price for the fixture's user; several can exist per code, and the
    // book values the holding at the one with the latest date.
    static void addManualPrice(const QString& code, const QDate& date, double price) {
        pelmora::test::appendRow("StockPrice", [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(kUser);
            ds.field("StockCode").setAsString(code);
            ds.field("StockDate").setAsDate(date);
            ds.field("StockPrice").setAsCurrency(price);
        });
    }
    // Writes the price onto the stored holding row itself, the price the book prefers over any
    // manual one.
    static void setNewPrice(const QString& code, double price) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kStockHoldTable, QString()));
        ASSERT_TRUE(ds.locate("StockCode", code));
        ds.edit();
        ds.field("NewPrice").setAsCurrency(price);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kStockHoldTable));
    }
};

TEST_F(HoldBookTest, HoldingsAreValuedAtTheFetchedPriceElseTheLatestManualOne) {
    ASSERT_TRUE(buy(QStringLiteral("600000"), 100, 10.00));
    ASSERT_TRUE(buy(QStringLiteral("600000"), 100, 10.00));
    ASSERT_TRUE(buy(QStringLiteral("000001"), 200, 5.00));
    ASSERT_TRUE(buy(QStringLiteral("600036"), 300, 20.00));
    setNewPrice(QStringLiteral("000001"), 6.00);
    // The later-dated 12.00 is added before the earlier 11.00, so the chosen price follows the
    // date, not the order the rows were added.
    addManualPrice(QStringLiteral("600000"), QDate(2024, 3, 10), 12.00);
    addManualPrice(QStringLiteral("600000"), QDate(2024, 3, 1), 11.00);
    addManualPrice(QStringLiteral("000001"), QDate(2024, 3, 10), 7.00);
    const int other = addStockAccount(QStringLiteral("华泰"), bank);

    StockHoldBook book(kUser);
    ASSERT_TRUE(ui::LoadTable(book.accounts(), kStockAccountTable, QString()));
    book.showAccount(account);
    Dataset& rows = book.holdings();
    // The two purchases of 600000 share one holding row, so four buys give three rows.
    ASSERT_EQ(rows.recordCount(), 3);
    // For 600000, 200 shares × 12.00 = 2,400 against a cost of 2,000 gives 400 in the Banlance
    // column; 600036 has no price, so its 300 × 20.00 = 6,000 is all shown as lost.
    const struct {
        const char* code;
        double value, profit;
    } cases[] = {
        {"600000", 2400.0, 400.0},  // the later manual price, 12.00
        {"000001", 1200.0, 200.0},  // the fetched 6.00 over the manual 7.00
        {"600036", 0.0, -6000.0},   // no price at all
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rows.locate("StockCode", QString::fromLatin1(c.code)));
        EXPECT_EQ(rows.field("NewlyValue").asFloat(), c.value) << c.code;
        EXPECT_EQ(rows.field("Banlance").asFloat(), c.profit) << c.code;
        EXPECT_EQ(rows.field("StockAcountName").asString(), QStringLiteral("国信"));
    }

    // The movements follow the current holding.
    ASSERT_TRUE(rows.locate("StockCode", QStringLiteral("600000")));
    // The movement list is reloaded for whichever holding row is current, so moving the cursor
    // alone does not change it.
    book.showMovementsOfCurrent();
    EXPECT_EQ(book.movements().recordCount(), 2);
    ASSERT_TRUE(rows.locate("StockCode", QStringLiteral("000001")));
    book.showMovementsOfCurrent();
    EXPECT_EQ(book.movements().recordCount(), 1);
    // A reload shows what was written meanwhile, the movements of the current holding too.
    ASSERT_TRUE(buy(QStringLiteral("000001"), 100, 5.00));
    // The current holding survives the reload by code, and its movement list now holds both
    // purchases of 000001.
    book.reload();
    EXPECT_EQ(book.currentCode(), QStringLiteral("000001"));
    EXPECT_EQ(book.movements().recordCount(), 2);

    // An account with no holdings gives an open but empty holdings list and a closed movement
    // list. Account 0 closes the holdings list too, and then there is nothing to undo.
    book.showAccount(other);
    EXPECT_TRUE(book.holdings().isEmpty());
    EXPECT_FALSE(book.movements().active());
    book.showAccount(0);
    EXPECT_FALSE(book.holdings().active());
    EXPECT_EQ(book.undoLast(), UndoOutcome::Nothing);
}

}  // namespace
}  // namespace pelmora::securities::test
