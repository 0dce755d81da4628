/*
 * Checks the storage lookups and balance recalculation against a fresh data file. Each test
 * creates only the catalogue tables it needs and fills them through put. It then calls the lookup
 * or write under test and reads the results back through stored or the file's bytes. The fixture
 * makes user 1 the logged-in user for each test, so rows with UserNum 2 or 3 stand for other
 * users. The scripted seams record every prompt, and several tests require that none was raised.
 */
#include "storage/lookups.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <map>
#include <vector>

#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::storage {
namespace {

using Texts = std::vector<QString>;
using StoredRow = std::map<std::string, QString>;

// A fresh data file opened as the program's data file, with user 1 logged in. Tables are
// created from the catalogue only where a test asks for them.
class LookupsTest : public test::DataFileTest {
protected:
    void SetUp() override {
        // The current user is kept before the base setup runs so that TearDown can put it back,
        // because appState is shared by every test in the process.
        savedUser = appState().CurrentUserNum;
        appState().CurrentUserNum = 1;
        DataFileTest::SetUp();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the base fixture is torn down while user 1
        // is still current, and only then is the saved user restored.
        DataFileTest::TearDown();
        appState().CurrentUserNum = savedUser;
    }

    // Appends the rows in order, each giving the texts of `fields`, and saves the table.
    static void put(const std::string& table, const std::vector<const char*>& fields,
                    const std::vector<Texts>& rows) {
        Dataset ds;
        // A failed ASSERT here returns only from put, not from the test, so the test's later
        // checks then fail against the rows that are missing.
        ASSERT_TRUE(LoadTable(ds, table, QString()));
        ASSERT_TRUE(ds.active()) << table;
        for (const Texts& row : rows) {
            ds.append();
            // row.at(i) throws if a row gives fewer texts than there are fields, so every row must
            // give one text per field, in the order of fields.
            for (size_t i = 0; i < fields.size(); ++i) ds.field(fields[i]).setAsString(row.at(i));
            ds.post();
        }
        ASSERT_TRUE(SaveTable(ds, table));
    }

    // Every stored row of the table as field name → text, in stored order or that of `order`.
    static std::vector<StoredRow> stored(const std::string& table, const std::string& order = {}) {
        Dataset ds;
        EXPECT_TRUE(LoadTable(ds, table, QString()));
        std::vector<StoredRow> out;
        // A table that does not load yields no rows, and the EXPECT above has already failed the
        // test.
        if (!ds.active()) return out;
        if (!order.empty()) {
            // With "RecordID" as the order, rows come back in id order whatever order they were
            // entered in.
            EXPECT_TRUE(ds.setIndexFieldNames(order));
        }
        for (ds.first(); !ds.eof(); ds.next()) {
            StoredRow row;
            // Only the data fields are copied. The map keys them by name, so two StoredRows are
            // equal when they hold the same texts under the same names, whatever the order of the
            // fields.
            for (int f = 0; f < ds.dataFieldCount(); ++f)
                row[ds.fieldAt(f).name()] = ds.fieldAt(f).asString();
            out.push_back(std::move(row));
        }
        return out;
    }

    // Installs the scripted seams for the test's lifetime; prompter.asked collects every message
    // shown.
    test::ScopedSeams seams;
    int savedUser = 0;
};

// A label, a deferred call and the text it must return. Numeric results are turned into text with
// QString::number so one table holds every kind of case.
struct TextCase {
    const char* what;
    std::function<QString()> call;
    QString expected;
};

TEST_F(LookupsTest, LookupsFindTheExactKeyAmongTheCurrentUsersRows) {
    for (const char* t :
         {"StockCode", "FundCode", "AccountManage", "FamilyMember", "StockAccount", "StockHistory"})
        test::createCatalogueTable(t);
    // "000001" is both a stock code and a fund code with different names, so each lookup must read
    // its own table.
    put("StockCode", {"StockCode", "StockName"}, {{"600000", "浦发银行"}, {"000001", "深发展Ａ"}});
    put("FundCode", {"FundCode", "FundName"}, {{"020001", "国泰金鹰增长"}, {"000001", "华夏成长"}});
    // Ids 1, 2, 3 in each table.
    put("AccountManage", {"AccountAlias", "UserNum"},
        {{"工资卡", "1"}, {"别人的卡", "2"}, {"现金", "1"}});
    // "张三" is stored first for user 2 (id 1) and then for user 1 (id 2), so MemberIdOf must pass
    // over the other user's row and give 2.
    put("FamilyMember", {"MemberName", "UserNum"}, {{"张三", "2"}, {"张三", "1"}, {"李四", "1"}});
    put("StockAccount", {"MoneyAcountCode", "UserNum"},
        {{"A-100", "1"}, {"B-200", "2"}, {"C-300", "1"}});
    // Stock account 1 appears in user 1's journal and account 3 only in user 2's, so
    // StockAccountUnused gives 0 for 1 and 1 for 3.
    put("StockHistory", {"StockAcountID", "UserNum"}, {{"1", "1"}, {"3", "2"}});

    // A generic lambda, so the same helper turns both int and double results into text.
    auto number = [](auto v) { return QString::number(v); };
    // Keys match only as stored: a prefix, a code without its leading zeros, or text that is not a
    // number finds nothing. Ids of rows that belong to user 2 give an empty result.
    const TextCase cases[] = {
        {"stock name", [] { return StockNameOf("600000"); }, "浦发银行"},
        {"stock code with leading zeros", [] { return StockNameOf("000001"); }, "深发展Ａ"},
        {"stock code prefix", [] { return StockNameOf("60000"); }, ""},
        {"stock code without its zeros", [] { return StockNameOf("1"); }, ""},
        {"empty stock code", [] { return StockNameOf(""); }, ""},
        {"fund code as stored", [] { return FundNameOf("020001"); }, "国泰金鹰增长"},
        {"fund code of zeros and a one", [] { return FundNameOf("000001"); }, "华夏成长"},
        {"fund code without its leading zero", [] { return FundNameOf("20001"); }, ""},
        {"fund code without its zeros", [] { return FundNameOf("1"); }, ""},
        {"fund code that is no number", [] { return FundNameOf("ABC"); }, ""},
        {"own account", [] { return AccountAliasOf(3); }, "现金"},
        {"another user's account", [] { return AccountAliasOf(2); }, ""},
        {"account id as text", [] { return AccountAliasOf(QStringLiteral("1")); }, "工资卡"},
        {"empty account text", [] { return AccountAliasOf(QString()); }, ""},
        {"account text that is no number", [] { return AccountAliasOf(QStringLiteral("1x")); }, ""},
        {"own member", [] { return MemberNameOf(3); }, "李四"},
        {"another user's member", [] { return MemberNameOf(1); }, ""},
        {"member id of a name both users have", [=] { return number(MemberIdOf("张三")); }, "2"},
        {"member id of an unknown name", [=] { return number(MemberIdOf("王五")); }, "0"},
        {"member id of a name prefix", [=] { return number(MemberIdOf("张")); }, "0"},
        {"own money account", [] { return StockMoneyAccountOf(3); }, "C-300"},
        {"another user's money account", [] { return StockMoneyAccountOf(2); }, ""},
        {"stock account in the user's journal", [=] { return number(StockAccountUnused(1)); }, "0"},
        {"stock account only in another user's journal",
         [=] { return number(StockAccountUnused(3)); }, "1"},
        {"stock account in no journal", [=] { return number(StockAccountUnused(9)); }, "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    // Neither a hit nor a miss shows a message.
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(LookupsTest, MissingTablesGiveEmptyResultsAndChangeNothingWithoutAMessage) {
    auto number = [](auto v) { return QString::number(v); };
    // With no tables at all, every lookup gives its empty value: "" for text and 0 for counts and
    // prices. StockAccountUnused gives 1, so an account with no journal counts as unused.
    const TextCase cases[] = {
        {"StockNameOf", [] { return StockNameOf("600000"); }, ""},
        {"FundNameOf", [] { return FundNameOf("20001"); }, ""},
        {"AccountAliasOf", [] { return AccountAliasOf(1); }, ""},
        {"MemberNameOf", [] { return MemberNameOf(1); }, ""},
        {"MemberIdOf", [=] { return number(MemberIdOf("张三")); }, "0"},
        {"StockMoneyAccountOf", [] { return StockMoneyAccountOf(1); }, ""},
        {"StockAccountUnused", [=] { return number(StockAccountUnused(1)); }, "1"},
        {"MonthsOfType", [=] { return number(MonthsOfType(1)); }, "0"},
        {"LastStockPrice", [=] { return number(LastStockPrice("600000")); }, "0"},
        {"HappenTypeDescendants", [] { return HappenTypeDescendants(1); }, ""},
        {"HappenTypePath", [] { return HappenTypePath(1); }, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;

    // The writes on missing tables must be silent as well and must create nothing.
    AddCustomStock("600000", "浦发银行");
    AddCustomFund("020001", "国泰金鹰增长");
    RecalcRealBalance();
    // The container still holds no rows after the adds and the recalculation.
    EXPECT_TRUE(containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(LookupsTest, MonthsOfTypeLooksOnlyAtTheUsersOwnTermsAndSystemTerms) {
    test::createCatalogueTable("Months");
    // Type 14 is user 3's own term first and then user 1's. Type 12 is user 2's system term first
    // and then user 1's own term.
    put("Months", {"MonthsType", "Months", "IsSys", "UserNum"},
        {
            {"1", "12", "1", "1"},
            {"13", "7", "0", "2"},
            {"5", "60", "1", "2"},
            {"14", "99", "0", "3"},
            {"14", "18", "0", "1"},
            {"12", "360", "1", "2"},
            {"12", "6", "0", "1"},
        });
    const struct {
        const char* what;
        int type;
        int expected;
    } cases[] = {
        {"the user's system term", 1, 12},
        {"another user's own term", 13, 0},
        {"a system term the user was never given", 5, 60},
        {"the user's own term over another user's earlier one", 14, 18},
        {"the user's own term over another user's earlier system term", 12, 6},
        {"an unknown code", 99, 0},
    };
    // System rows of any user count, and own rows count only for user 1. Where both exist, user
    // 1's own row wins, so type 12 gives 6, not 360. Type 13 is only user 2's own term, so it
    // gives 0.
    for (const auto& c : cases) EXPECT_EQ(MonthsOfType(c.type), c.expected) << c.what;
}

TEST_F(LookupsTest, LastStockPriceIsTheUsersLatestDatedPriceWhateverTheEntryOrder) {
    test::createCatalogueTable("StockPrice");
    // Code 000002 has two rows dated 2024-06-01, entered as 5 and then 6, and the later one (6)
    // wins. The undated 7 is entered last but still loses.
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
    for (const auto& c : cases) EXPECT_EQ(LastStockPrice(c.code), c.expected) << c.what;
    // Read in one pass for every code, the same prices.
    const QHash<QString, double> all = LatestStockPrices(1).value();
    for (const auto& c : cases)
        EXPECT_EQ(all.value(QString::fromLatin1(c.code)), c.expected) << c.what;
    EXPECT_EQ(all.size(), 2);
    // The user asked for, whoever is logged in.
    const QHash<QString, double> others = LatestStockPrices(2).value();
    EXPECT_EQ(others, (QHash<QString, double>{{"600000", 99}, {"600036", 30}}));
}

TEST_F(LookupsTest, CategoryDescendantsAndPathFollowTheParentLinks) {
    test::createCatalogueTable("HappenType");
    // Stored order 5, 7, 8, 9: the descendants are depth first, not in stored order. 20 and 21
    // are each other's parent; 30 names a parent that does not exist.
    put("HappenType", {"RecordID", "TypeName", "ParentNodeID", "UserNum"},
        {
            {"5", "日常支出", "0", "1"},
            {"7", "餐饮", "5", "1"},
            {"8", "交通", "5", "1"},
            {"9", "早餐", "7", "1"},
            {"12", "工资", "0", "2"},
            {"20", "甲", "21", "1"},
            {"21", "乙", "20", "1"},
            {"30", "孤儿", "31", "1"},
        });
    // Descendants are written between commas in depth-first order: for 5 that is 7, then 7's child
    // 9, then 8. The path joins names from the root down, each followed by "-->". Parent 0 ends
    // the walk, and so does the missing parent 31. Row 12 belongs to user 2 and still yields its
    // path. The unknown id 404 gives empty text for both.
    const struct {
        int id;
        QString descendants;
        QString path;
    } cases[] = {
        {5, ",7,9,8,", "日常支出-->"},
        {7, ",9,", "日常支出-->餐饮-->"},
        {9, "", "日常支出-->餐饮-->早餐-->"},
        {8, "", "日常支出-->交通-->"},
        {12, "", "工资-->"},
        {30, "", "孤儿-->"},
        {404, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HappenTypeDescendants(c.id), c.descendants) << c.id;
        EXPECT_EQ(HappenTypePath(c.id), c.path) << c.id;
    }
    // In the cycle 20↔21, the descendants of 20 list 21 once and never come back to 20.
    EXPECT_EQ(HappenTypeDescendants(20), ",21,");
    const QString cycle = HappenTypePath(20);
    // The walk up a cycle stops after 64 names, ending with 21 and then 20 itself.
    EXPECT_EQ(cycle.count(QStringLiteral("-->")), 64);
    EXPECT_TRUE(cycle.endsWith(QStringLiteral("乙-->甲-->")));
}

TEST_F(LookupsTest, WatchListAddsOnceForTheCurrentUserWhateverOtherUsersWatch) {
    test::createCatalogueTable("CustomStock");
    test::createCatalogueTable("CustomFund");
    // User 2 already watches both codes, yet user 1's add must still store a row of its own.
    put("CustomStock", {"StockCode", "StockName", "UserNum"}, {{"600000", "浦发银行", "2"}});
    put("CustomFund", {"FundCode", "FundName", "UserNum"}, {{"020001", "国泰金鹰", "2"}});

    // StockType comes from the code: 600000 gives 沪市股票. FuhndType is left empty.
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
        // The second add finds user 1's row and stores nothing more.
        c.add();
        auto rows = stored(c.table);
        ASSERT_EQ(rows.size(), 2u) << c.table;
        // The other user's row stays first and unchanged.
        EXPECT_EQ(rows[0]["UserNum"], "2") << c.table;
        EXPECT_EQ(rows[1], c.added) << c.table;
    }
}

TEST_F(LookupsTest, WatchListAddOfACodeWithoutAMarketStoresAnEmptyMarket) {
    test::createCatalogueTable("CustomStock");
    // A code with no market prefix must not throw and stores an empty StockType.
    EXPECT_NO_THROW(AddCustomStock("A600000", "某股"));
    auto rows = stored("CustomStock");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["StockCode"], "A600000");
    EXPECT_EQ(rows[0]["StockType"], QString());
}

TEST_F(LookupsTest, RecalcRealBalanceRunsOverTheUsersRowsInDateAndIdOrder) {
    test::createCatalogueTable("Quorvex");
    // Entered out of date order; the ids (first column) follow the order of entry.
    put("Quorvex",
        {"RecordID", "RecordDate", "Type", "Money", "UserNum", "RecordType", "RealBalance"},
        {
            {"1", "2024-03-05", "支出", "30", "1", "", ""},
            {"2", "2024-03-01", "收入", "500", "1", "", ""},
            {"3", "2024-03-05", "收入", "20", "2", "", "777"},
            {"4", "2024-03-05", "", "10", "1", "", ""},
            {"5", "2024-03-02", "支出", "", "1", "", "123"},
            {"6", "2024-03-03", "转帐", "40", "1", "3", ""},
            {"7", "2024-01-01", "收入", "1000", "1", "2", ""},
        });
    // Trace for user 1 in date-then-id order: 7 gives 1000, 2 gives +500 = 1500, 5 (no money)
    // stays 1500 over its stored 123, 6 gives −40 = 1460, 1 gives −30 = 1430, and 4 (no type)
    // gives −10 = 1420.
    RecalcRealBalance();

    // The user's order is 7, 2, 5, 6, 1, 4; user 2's row keeps its stored balance.
    const std::map<QString, QString> expected = {
        {"7", "1000"}, {"2", "1500"}, {"5", "1500"}, {"6", "1460"},
        {"1", "1430"}, {"4", "1420"}, {"3", "777"},
    };
    auto rows = stored("Quorvex", "RecordID");
    ASSERT_EQ(rows.size(), expected.size());
    for (auto& row : rows)
        EXPECT_EQ(row["RealBalance"], expected.at(row["RecordID"]))
            << row["RecordID"].toStdString();
    EXPECT_TRUE(seams.prompter.asked.empty());

    // A second pass over balances that are right writes nothing at all.
    auto fileBytes = [this] {
        QFile f(dataFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The bytes are taken after the first pass, so the second pass is compared with balances that
    // are already right.
    const QByteArray before = fileBytes();
    RecalcRealBalance();
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(LookupsTest, RecalcRealBalanceInWorksOnTheLoadedRowsAndSavesNothing) {
    test::createCatalogueTable("Quorvex");
    put("Quorvex", {"RecordID", "RecordDate", "Type", "Money", "UserNum", "RealBalance"},
        {
            {"1", "2024-03-01", "收入", "100", "1", "999"},
            {"2", "2024-03-05", "支出", "30", "1", ""},
            {"3", "2024-03-04", "收入", "20", "2", "777"},
            {"4", "", "收入", "5", "1", "1"},
        });
    // The file's bytes are read before the dataset is touched so that they can be compared at the
    // end.
    QFile file(dataFilePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // All users' rows and one not yet saved, as a writer holds them before its save.
    Dataset ds;
    ASSERT_TRUE(LoadTable(ds, "Quorvex", QString()));
    ds.append();
    ds.field("RecordDate").setAsString("2024-03-03");
    ds.field("Type").setAsString("收入");
    ds.field("Money").setAsString("50");
    ds.field("UserNum").setAsInteger(1);
    ds.post();
    // The id is assigned on post. It is kept to check that the recalculation leaves the cursor on
    // this row.
    const int newId = ds.field("RecordID").asInteger();

    // From 03-02: rows 4 (no date) and 1 keep their balances, the total goes on from row 1's.
    EXPECT_TRUE(RecalcRealBalanceIn(ds, 1, QDate(2024, 3, 2)));
    EXPECT_EQ(ds.field("RecordID").asInteger(), newId);
    const std::map<int, QString> expected = {
        {1, "999"}, {4, "1"}, {newId, "1049"}, {2, "1019"}, {3, "777"}};
    for (ds.first(); !ds.eof(); ds.next())
        EXPECT_EQ(ds.field("RealBalance").asString(), expected.at(ds.field("RecordID").asInteger()))
            << ds.field("RecordID").asInteger();
    // A pass over balances that are already right reports false, because nothing changed.
    EXPECT_FALSE(RecalcRealBalanceIn(ds, 1, QDate(2024, 3, 2)));

    // The dataset was never saved, so the file must match its bytes from before the load.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

}  // namespace
}  // namespace pelmora::storage
