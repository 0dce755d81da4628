// The lookups of the securities tables: names by code, the manual prices, the watch-list adds
// and the market a code names.
#include <gtest/gtest.h>

#include <QHash>

#include "securities/fund_lists.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"
#include "support/user_rows_fixture.h"

namespace pelmora::securities {
namespace {

using CodeLookupsTest = test::UserRowsTest;
using test::TextCase;

// Each catalogue table is created empty, and `put` stores rows in the order given.
TEST_F(CodeLookupsTest, NamesByCodeFindTheExactCode) {
    for (const char* t : {"StockCode", "FundCode"}) test::createCatalogueTable(t);
    // 600000 appears twice, and only the first row's name may win.
    put("StockCode", {"StockCode", "StockName"},
        {{"600000", "浦发银行"}, {"000001", "深发展Ａ"}, {"600000", "浦发银行后一行"}});
    put("FundCode", {"FundCode", "FundName"}, {{"020001", "国泰金鹰增长"}, {"000001", "华夏成长"}});

    const QHash<QString, QString> stocks = StockNames();
    const QHash<QString, QString> funds = FundNames();
    // Lookups are by the exact stored string, so prefixes, codes with stripped zeros and empty
    // codes find nothing, and QHash::value then returns an empty QString.
    const TextCase cases[] = {
        {"stock name", [&] { return stocks.value("600000"); }, "浦发银行"},
        {"stock code with leading zeros", [&] { return stocks.value("000001"); }, "深发展Ａ"},
        {"stock code prefix", [&] { return stocks.value("60000"); }, ""},
        {"stock code without its zeros", [&] { return stocks.value("1"); }, ""},
        {"empty stock code", [&] { return stocks.value(""); }, ""},
        {"fund code as stored", [&] { return funds.value("020001"); }, "国泰金鹰增长"},
        {"fund code of zeros and a one", [&] { return funds.value("000001"); }, "华夏成长"},
        {"fund code without its leading zero", [&] { return funds.value("20001"); }, ""},
        {"fund code without its zeros", [&] { return funds.value("1"); }, ""},
        {"fund code that is no number", [&] { return funds.value("ABC"); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    // Three stock rows hold only two distinct codes.
    EXPECT_EQ(stocks.size(), 2) << "a code's first row names it";
    // A successful lookup never prompts the user.
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// No tables are created here, so every lookup runs against absent tables.
TEST_F(CodeLookupsTest, MissingTablesGiveEmptyResultsAndChangeNothingWithoutAMessage) {
    EXPECT_TRUE(StockNames().isEmpty());
    EXPECT_TRUE(FundNames().isEmpty());
    // The prices result equals an empty hash rather than reporting a failure.
    EXPECT_EQ(LatestStockPrices(1), (QHash<QString, double>{}));

    AddCustomStock("600000", "浦发银行");
    AddCustomFund("020001", "国泰金鹰增长");
    // Adds to absent watch-list tables store no rows anywhere in the container.
    EXPECT_TRUE(storage::containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// Only user 1's rows count. The latest date wins regardless of entry order, a same-date tie goes
// to the row entered last, and an undated row never wins.
TEST_F(CodeLookupsTest, LatestStockPricesAreTheUsersLatestDatedPricesWhateverTheEntryOrder) {
    test::createCatalogueTable("StockPrice");
    put("StockPrice", {"StockCode", "StockDate", "StockPrice", "UserNum"},
        {
            {"600000", "2024-05-03", "10.5", "1"},
            {"600000", "2024-05-01", "9", "1"},
            {"600000", "2024-05-09", "99", "2"},
            {"000002", "2024-06-01", "5", "1"},
            {"000002", "2024-06-01", "6", "1"},
            {"000002", "", "7", "1"},
            {"600036", "2024-05-01", "30", "2"},
        });
    const struct {
        const char* what;
        const char* code;
        double expected;
    } cases[] = {
        {"later date entered first", "600000", 10.5},
        {"same date: the row entered last; an undated row never wins", "000002", 6},
        {"only another user's price", "600036", 0},
        {"a code prefix", "60000", 0},
        {"no price at all", "601398", 0},
    };
    const QHash<QString, double> all = LatestStockPrices(1).value();
    for (const auto& c : cases)
        EXPECT_EQ(all.value(QString::fromLatin1(c.code)), c.expected) << c.what;
    // Of user 1's codes only 600000 and 000002 have prices; 600036 belongs to user 2.
    EXPECT_EQ(all.size(), 2);
    // The user asked for, whoever is logged in.
    const QHash<QString, double> others = LatestStockPrices(2).value();
    EXPECT_EQ(others, (QHash<QString, double>{{"600000", 99}, {"600036", 30}}));
}

// User 2's existing entry must neither block user 1's add nor be changed, and a repeated add
// stores nothing more.
TEST_F(CodeLookupsTest, WatchListAddsOnceForTheCurrentUserWhateverOtherUsersWatch) {
    test::createCatalogueTable("CustomStock");
    test::createCatalogueTable("CustomFund");
    put("CustomStock", {"StockCode", "StockName", "UserNum"}, {{"600000", "浦发银行", "2"}});
    put("CustomFund", {"FundCode", "FundName", "UserNum"}, {{"020001", "国泰金鹰", "2"}});

    // Each expected row also holds the name's PY code as shown, the market StockTypeOf gives
    // (empty for funds) and the adding user 1. The column names are used as the table defines
    // them, including FuhndType.
    const struct {
        std::string table;
        std::function<void()> add;
        StoredRow added;
    } cases[] = {
        {"CustomStock",
         [] { AddCustomStock("600000", "浦发银行"); },
         {{"StockCode", "600000"},
          {"StockName", "浦发银行"},
          {"StockPY", "PFYX"},
          {"StockType", "沪市股票"},
          {"UserNum", "1"}}},
        {"CustomFund",
         [] { AddCustomFund("020001", "国泰金鹰"); },
         {{"FundCode", "020001"},
          {"FundName", "国泰金鹰"},
          {"FundPY", "GTJY"},
          {"FuhndType", ""},
          {"UserNum", "1"}}},
    };
    for (const auto& c : cases) {
        c.add();
        c.add();
        auto rows = stored(c.table);
        // Both adds run, yet only user 2's row and one row for user 1 are stored.
        ASSERT_EQ(rows.size(), 2u) << c.table;
        EXPECT_EQ(rows[0]["UserNum"], "2") << c.table;
        EXPECT_EQ(rows[1], c.added) << c.table;
    }
}

TEST_F(CodeLookupsTest, WatchListAddOfACodeWithoutAMarketStoresAnEmptyMarket) {
    test::createCatalogueTable("CustomStock");
    // A code beginning with a letter still gets its row, with an empty market rather than an
    // error.
    EXPECT_NO_THROW(AddCustomStock("A600000", "某股"));
    auto rows = stored("CustomStock");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["StockCode"], "A600000");
    EXPECT_EQ(rows[0]["StockType"], QString());
}

// Markets by first digit: 0 is 深市股票, 1 and 5 are 深市基金, 2 is 深市B股, 3 is 创业板, 6 is 沪市股票 and 9 is
// 沪市B股, while 4, 7 and 8 have none. The four-character 6000 gets a market and the three-character
// 600 does not.
TEST(StockTypeOf, NamesTheMarketByTheFirstDigit) {
    const struct {
        QString code;
        QString market;
    } cases[] = {
        {QStringLiteral("000001"), QStringLiteral("深市股票")},
        {QStringLiteral("150001"), QStringLiteral("深市基金")},
        {QStringLiteral("200002"), QStringLiteral("深市B股")},
        {QStringLiteral("300001"), QStringLiteral("创业板")},
        {QStringLiteral("400001"), QString()},
        {QStringLiteral("500001"), QStringLiteral("深市基金")},
        {QStringLiteral("600000"), QStringLiteral("沪市股票")},
        {QStringLiteral("700001"), QString()},
        {QStringLiteral("800001"), QString()},
        {QStringLiteral("900901"), QStringLiteral("沪市B股")},
        {QStringLiteral("6000"), QStringLiteral("沪市股票")},
        {QStringLiteral("600"), QString()},
        {QStringLiteral("A"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(StockTypeOf(c.code), c.market);
    }
}

// Only an ASCII digit leads to a market: a letter, a leading space or a full-width ６ gives none.
TEST(StockTypeOf, GivesNoMarketWhenALongCodeDoesNotStartWithADigit) {
    for (const QString& code :
         {QStringLiteral("A00001"), QStringLiteral(" 60000"), QStringLiteral("６00000")}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(StockTypeOf(code), QString());
    }
}

}  // namespace
}  // namespace pelmora::securities
