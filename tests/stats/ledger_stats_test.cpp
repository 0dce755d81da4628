// The statistics computations on small ledgers: the month table, the category table with its
// percentages and custom fields, the year table, and their filter texts. The tables of the
// shared ledger are kept as golden CSV files in tests/stats/golden.

#include <limits>

#include "stats/stat_tables.h"
#include "stats/stats_fixture.h"

namespace pelmora::stats::test {
namespace {

const QString kIn = QStringLiteral("收入");
const QString kOut = QStringLiteral("支出");

// Four months over a year's end for user 1, with the opening row, an adjustment, an entry of an
// odd type, custom fields, two categories of one name, and rows of another user and outside the
// range.
class SmallLedgerTest : public StatsTest {
protected:
    void SetUp() override {
        StatsTest::SetUp();
        addCategories(kIn, {QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("退款")});
        addCategories(kOut, {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("房租"),
                             QStringLiteral("退款"), QStringLiteral("未用")});
        addEntries({
            {QDate(2023, 10, 31), kIn, 999, QStringLiteral("工资")},  // before the range
            {QDate(2023, 11, 1), kIn, 5000, QStringLiteral("开户"), 2},
            {QDate(2023, 11, 5), kIn, 8000.5, QStringLiteral("工资")},
            {QDate(2023, 11, 6), kOut, 35.25, QStringLiteral("餐饮"), 1, {QStringLiteral("2"), QStringLiteral("早餐")}},
            {QDate(2023, 11, 30), kOut, 1800, QStringLiteral("房租"), 1, {QStringLiteral(" 12.5 ")}},
            {QDate(2023, 11, 20), QStringLiteral("转帐"), 100, QStringLiteral("交通")},
            {QDate(2024, 1, 2), kOut, 64.75, QStringLiteral("餐饮"), 1, {QStringLiteral("3")}},
            {QDate(2024, 1, 8), kIn, 30, QStringLiteral("退款")},
            {QDate(2024, 1, 9), kOut, 30, QStringLiteral("退款")},
            {QDate(2024, 1, 15), kOut, 20, QStringLiteral("交通"), 3},
            {QDate(2024, 1, 31), kIn, 8000.5, QStringLiteral("工资"), 1, {QString(), QStringLiteral("1,000")}},
            {QDate(2024, 1, 31), kOut, 12, QStringLiteral("已删分类")},
            {QDate(2024, 2, 29), kIn, 1200, QStringLiteral("奖金")},
            {QDate(2024, 3, 1), kOut, 999, QStringLiteral("餐饮")},  // after the range
            {QDate(2024, 1, 5), kOut, 777, QStringLiteral("餐饮"), 1, {}, 0, 2},  // another user
        });
    }
};

TEST_F(SmallLedgerTest, MonthTableMatchesItsGoldenFile) {
    std::vector<MonthTotal> months;
    ASSERT_TRUE(ComputeMonthTotals(kUser, QDate(2023, 11, 1), QDate(2024, 3, 1), months));
    const QString csv = MonthCsv(months);
    EXPECT_EQ(csv, Golden(QStringLiteral("month-table.csv"), csv));
}

TEST_F(SmallLedgerTest, MonthRanges) {
    struct Case {
        QString first, following;
        int rows;
        QString firstTitle;
    } cases[] = {
        {QStringLiteral("202311"), QStringLiteral("202312"), 1, QStringLiteral("2023年11月")},
        {QStringLiteral("202312"), QStringLiteral("202401"), 1, QStringLiteral("2023年12月")},  // December
        {QStringLiteral("202401"), QStringLiteral("202311"), 0, {}},                           // reversed
        {QStringLiteral("202311"), QStringLiteral("202503"), 16, QStringLiteral("2023年11月")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toStdString() + "-" + c.following.toStdString());
        std::vector<MonthTotal> months;
        ASSERT_TRUE(ComputeMonthTotals(kUser, MonthOfText(c.first), MonthOfText(c.following), months));
        ASSERT_EQ(int(months.size()), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(MonthTitle(months[0].year, months[0].month), c.firstTitle);
        }
    }
    std::vector<MonthTotal> december;
    ASSERT_TRUE(ComputeMonthTotals(kUser, MonthOfText(QStringLiteral("202312")), MonthOfText(QStringLiteral("202401")),
                                   december));
    EXPECT_FALSE(december[0].booked);
    EXPECT_EQ(MonthRangeTitle(QStringLiteral("200801"), QStringLiteral("200812")),
              QStringLiteral("2008年01月至2008年12月收支分析图"));
    EXPECT_EQ(MonthRangeFilter(QDate(2008, 1, 1), QDate(2009, 1, 1), 3),
              QStringLiteral("RecordDate >= '2008-01-01' and RecordDate<'2009-01-01' And UserNum=3"));
    EXPECT_FALSE(MonthOfText(QStringLiteral("2008")).isValid());
}

TEST_F(SmallLedgerTest, CategoryTablesMatchTheirGoldenFiles) {
    setCustomFields({std::tuple{1, 2, QStringLiteral("份数")}, std::tuple{1, 1, QStringLiteral("备注")},
                     std::tuple{0, 2, QStringLiteral("隐藏")}, std::tuple{0, 1, QString()},
                     std::tuple{0, 1, QString()}});
    const CustomColumns columns = ReadCustomColumns(kUser);
    const QString ledgerFilter = QStringLiteral("RecordDate >= '2023-11-01' And RecordDate <= '2024-02-29' And  UserNum=1");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        std::vector<CategoryTotal> rows;
        ASSERT_TRUE(ComputeCategoryTotals(CategoryFilter(ledgerFilter, type), columns, rows));
        const QString csv = CategoryCsv(rows);
        EXPECT_EQ(csv, Golden(type == 0 ? QStringLiteral("category-income.csv") : QStringLiteral("category-payout.csv"), csv));
    }
}

TEST_F(SmallLedgerTest, CategoryEdgeCases) {
    const CustomColumns all = ReadCustomColumns(kUser);  // no settings: all five summed
    auto totals = [&all](const QString& filter) {
        std::vector<CategoryTotal> rows;
        EXPECT_TRUE(ComputeCategoryTotals(filter, all, rows));
        return rows;
    };
    // A filter limited to income gives an empty payout summary.
    EXPECT_TRUE(totals(CategoryFilter(QStringLiteral("Type='收入' And UserNum=1"), 1)).empty());
    // The month mode of December reads up to the first of January; nothing was booked then.
    EXPECT_EQ(MonthCategoryFilter(kUser, 2023, 12, 0),
              QStringLiteral("UserNum=1 And RecordDate >= '2023-12-01' And RecordDate <'2024-01-01'"));
    EXPECT_TRUE(totals(CategoryFilter(MonthCategoryFilter(kUser, 2023, 12, 0), 1)).empty());
    // Custom-field texts: " 12.5 " counts 12.5, "早餐" and "1,000" count 0.
    const std::vector<CategoryTotal> november = totals(CategoryFilter(MonthCategoryFilter(kUser, 2023, 11, 0), 1));
    // The entry of an odd type is neither income nor payout here.
    ASSERT_EQ(november.size(), 2u);
    EXPECT_EQ(november[0].name, QStringLiteral("餐饮"));
    EXPECT_EQ(november[0].custom[0], 2);
    EXPECT_EQ(november[0].custom[1], 0);
    EXPECT_EQ(november[1].name, QStringLiteral("房租"));
    EXPECT_EQ(november[1].custom[0], 12.5);
    // Percentages of a zero total stay empty.
    addEntries({{QDate(2023, 12, 3), kOut, 0, QStringLiteral("餐饮")}});
    const std::vector<CategoryTotal> zero = totals(CategoryFilter(MonthCategoryFilter(kUser, 2023, 12, 0), 1));
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_TRUE(zero[0].percent.isEmpty());
    EXPECT_EQ(PercentText(1, 3), QStringLiteral("     33.33%"));
    // A member chosen narrows the month.
    EXPECT_EQ(MonthCategoryFilter(kUser, 2024, 2, 7),
              QStringLiteral("UserNum=1 And RecordDate >= '2024-02-01' And RecordDate <'2024-03-01' And FamilyMemberNum = 7 "));
}

// Amounts each within the money range whose sums are not: every table shows the end of the
// range instead of wrapping round, and no share is worked out.
TEST_F(SmallLedgerTest, SumsPastTheRangeStayAtItsEnd) {
    constexpr double kLargest = 900000000000000;  // 9e14, within ±922,337,203,685,477.58
    addEntries({{QDate(2023, 12, 3), kOut, kLargest, QStringLiteral("餐饮")},
                {QDate(2023, 12, 4), kOut, kLargest, QStringLiteral("餐饮")},
                {QDate(2023, 12, 5), kOut, kLargest, QStringLiteral("房租")}});
    const double end = MoneyOfUnits(std::numeric_limits<int64_t>::max());
    std::vector<MonthTotal> months;
    ASSERT_TRUE(ComputeMonthTotals(kUser, QDate(2023, 12, 1), QDate(2024, 1, 1), months));
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0].payout, end);
    std::vector<CategoryTotal> rows;
    ASSERT_TRUE(ComputeCategoryTotals(CategoryFilter(MonthCategoryFilter(kUser, 2023, 12, 0), 1),
                                      ReadCustomColumns(kUser), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].money, end);
    EXPECT_EQ(rows[1].money, kLargest);
    EXPECT_TRUE(rows[0].percent.isEmpty() && rows[1].percent.isEmpty());
    std::vector<YearRow> year;
    ASSERT_TRUE(ComputeYearTable(kUser, 2023, YearType::Payout, year));
    ASSERT_FALSE(year.empty());
    EXPECT_EQ(year[0].name, QStringLiteral("餐饮"));
    EXPECT_EQ(year[0].months[11], -end);
    EXPECT_EQ(year[0].total, -end);
}

TEST_F(StatsTest, CustomFieldSettings) {
    const CustomColumns none = ReadCustomColumns(kUser);
    EXPECT_FALSE(none.hasSettings);
    EXPECT_EQ(none.shownCount(), 5);
    EXPECT_EQ(none.captions[0], QStringLiteral("自定义字段一"));
    EXPECT_EQ(none.captions[4], QStringLiteral("自定义字段五"));
    EXPECT_EQ(none.footerSum, (std::array<bool, 5>{}));

    setCustomFields({std::tuple{1, 2, QStringLiteral("里程")}, std::tuple{1, 1, QStringLiteral("地点")},
                     std::tuple{0, 2, QStringLiteral("隐藏")}, std::tuple{1, 0, QStringLiteral("无类")},
                     std::tuple{1, 2, QStringLiteral("人数")}});
    const CustomColumns set = ReadCustomColumns(kUser);
    EXPECT_TRUE(set.hasSettings);
    EXPECT_EQ(set.shown, (std::array<bool, 5>{true, false, false, false, true}));
    EXPECT_EQ(set.captions[4], QStringLiteral("人数"));

    const struct {
        const char* text;
        double value;
    } numbers[] = {{"", 0}, {"   ", 0}, {"12.5", 12.5}, {" -3 ", -3}, {"abc", 0}, {"1,000", 0}, {"1e3", 1000}, {"inf", 0}};
    for (const auto& n : numbers) EXPECT_EQ(CustomFieldNumber(QString::fromUtf8(n.text)), n.value) << n.text;
}

TEST_F(SmallLedgerTest, YearTablesMatchTheirGoldenFiles) {
    const struct {
        YearType type;
        const char* golden;
    } cases[] = {{YearType::Both, "year-2024-both.csv"},
                 {YearType::Income, "year-2024-income.csv"},
                 {YearType::Payout, "year-2024-payout.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        std::vector<YearRow> rows;
        ASSERT_TRUE(ComputeYearTable(kUser, 2024, c.type, rows));
        const QString csv = YearCsv(rows);
        EXPECT_EQ(csv, Golden(QString::fromLatin1(c.golden), csv));
    }
    // Both directions: income categories first, then payout ones; the payout "退款" entry is
    // netted into the income row of that name, which then sums to 0 and is hidden; the deleted
    // category gets a row of its own at the end.
    std::vector<YearRow> rows;
    ASSERT_TRUE(ComputeYearTable(kUser, 2024, YearType::Both, rows));
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[2].name, QStringLiteral("退款"));
    EXPECT_FALSE(rows[2].shown);
    EXPECT_EQ(rows[6].name, QStringLiteral("退款"));
    EXPECT_EQ(rows[6].total, 0);
    EXPECT_EQ(rows[8].name, QStringLiteral("已删分类"));
    EXPECT_EQ(rows[8].months[0], -12);

    // In the table, a month whose entries cancel out reads 0.00; a month without entries is empty.
    Dataset table;
    FillYearStat(table, rows, false);
    table.first();
    table.next();
    table.next();
    ASSERT_EQ(table.field("TypeName").asString(), QStringLiteral("退款"));
    EXPECT_FALSE(table.field("January").isNull());
    EXPECT_EQ(table.field("January").asFloat(), 0);
    EXPECT_TRUE(table.field("February").isNull());
}

TEST_F(SmallLedgerTest, AnUnreadableLedgerFailsEveryComputationOnce) {
    damageLedger();
    std::vector<MonthTotal> months;
    EXPECT_FALSE(ComputeMonthTotals(kUser, QDate(2023, 11, 1), QDate(2024, 3, 1), months));
    EXPECT_TRUE(months.empty());
    std::vector<CategoryTotal> categories;
    EXPECT_FALSE(ComputeCategoryTotals(CategoryFilter(QStringLiteral("UserNum=1"), 0), ReadCustomColumns(kUser), categories));
    EXPECT_TRUE(categories.empty());
    std::vector<YearRow> rows;
    EXPECT_FALSE(ComputeYearTable(kUser, 2024, YearType::Both, rows));
    EXPECT_TRUE(rows.empty());
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {QStringLiteral("个人收支管理")});
}

}  // namespace
}  // namespace pelmora::stats::test
