// The goods summary by category without its window: totals, shares by cost and by value, the
// table, the chart points and the exported sheet.

#include "goods/goods_summary.h"

#include <QTemporaryDir>
#include <limits>
#include <random>

#include "goods/goods_fixture.h"
#include "platform/format.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xlsx_package.h"
#include "platform/sheets_test_support.h"
#include "ui/progress_sink.h"
#include "spreadsheets/sheet_export.h"

namespace pelmora::goods::test {
namespace {

// "name|amount|cost|price|percent" per total, "|out of range" after a total past the range.
QStringList lines(const std::vector<GoodsTypeTotal>& totals) {
    // Each total becomes one string, so a whole summary compares in one EXPECT_EQ. Amounts go
    // through FloatToStr, so a total past the range shows as its 15-digit end value. An empty
    // percent leaves the fifth field blank.
    QStringList out;
    for (const GoodsTypeTotal& t : totals)
        out << QStringLiteral("%1|%2|%3|%4|%5%6")
                   .arg(t.typeName, FloatToStr(t.amount()), FloatToStr(t.cost()),
                        FloatToStr(t.price()), t.percent,
                        t.outOfRange ? QStringLiteral("|out of range") : QString());
    return out;
}

class GoodsSummaryTest : public GoodsTest {
protected:
    // Loads the totals of the fixture's user unless another filter text is passed. A failed load
    // is reported, but the vector is still returned, so the caller's comparison shows what came
    // back.
    static std::vector<GoodsTypeTotal> summary(
        const QString& filter = QStringLiteral("UserNum=1")) {
        std::vector<GoodsTypeTotal> totals;
        EXPECT_TRUE(LoadGoodsSummary(filter, totals));
        return totals;
    }
};

TEST_F(GoodsSummaryTest, EdgeCases) {
    // Each case gives the goods to store, the basis the shares are worked out by, and the expected
    // lines from lines().
    struct Case {
        const char* what;
        std::vector<Item> goods;
        PercentBasis basis;
        QStringList expected;
    };
    // In the first case 家电 costs 3000+1000=4000 and the deleted category 1000, so by cost the
    // shares of 5000 are 80% and 20%, and the unnamed item with cost 0 gets 0%. With all costs 0
    // the value basis still gives 50/200=25% and 150/200=75%. The precision case adds
    // 0.0001+0.0001+0.1=0.1002 and 3×0.3333=0.9999. Two sums of 900000000000000 each fit the
    // range, but together they pass its end of about 922337203685477, so no type gets a share.
    const Case cases[] = {
        {"types in the order of their first item, a deleted category's name keeps its row",
         {{QStringLiteral("家电"), QStringLiteral("冰箱"), 1, 3000, 2000},
          {QStringLiteral("已删除的分类"), QStringLiteral("旧相机"), 2, 1000, 0},
          {QStringLiteral("家电"), QStringLiteral("电视"), 1, 1000, 2000},
          {QString(), QStringLiteral("没有分类"), 1, 0, 0}},
         PercentBasis::Cost,
         {"家电|2|4000|4000|     80.00%", "已删除的分类|2|1000|0|     20.00%",
          "|1|0|0|      0.00%"}},
        {"all costs 0: no shares by cost",
         {{QStringLiteral("杂项"), QStringLiteral("赠品"), 1, 0, 50},
          {QStringLiteral("家电"), QStringLiteral("旧货"), 1, 0, 150}},
         PercentBasis::Cost,
         {"杂项|1|0|50|", "家电|1|0|150|"}},
        {"all costs 0 but by value",
         {{QStringLiteral("杂项"), QStringLiteral("赠品"), 1, 0, 50},
          {QStringLiteral("家电"), QStringLiteral("旧货"), 1, 0, 150}},
         PercentBasis::Value,
         {"杂项|1|0|50|     25.00%", "家电|1|0|150|     75.00%"}},
        {"sums in currency precision: each addend rounded to ten-thousandths",
         {{QStringLiteral("耗材"), QStringLiteral("甲"), 0.33333, 0.00005, 0},
          {QStringLiteral("耗材"), QStringLiteral("乙"), 0.33333, 0.00005, 0},
          {QStringLiteral("耗材"), QStringLiteral("丙"), 0.33333, 0.1, 0}},
         PercentBasis::Cost,
         {"耗材|0.9999|0.1002|0|    100.00%"}},
        // What older imports stored from "1e20", "nan" and "inf": the sums stay at the end of
        // the range (922337203685477.5807 shown to 15 digits), never wrap round or show "NAN".
        {"sums past the range stay at its end, no share is worked out",
         {{QStringLiteral("房产"), QStringLiteral("甲"), 1, 1e20, 0},
          {QStringLiteral("房产"), QStringLiteral("乙"), 1, 1e20, 0},
          {QStringLiteral("家电"), QStringLiteral("冰箱"), 1, 3000, 2000}},
         PercentBasis::Cost,
         {"房产|2|922337203685478|0||out of range", "家电|1|3000|2000|"}},
        {"totals within the range that add up past it: no share",
         {{QStringLiteral("房产"), QStringLiteral("甲"), 1, 900000000000000, 0},
          {QStringLiteral("家电"), QStringLiteral("乙"), 1, 900000000000000, 0}},
         PercentBasis::Cost,
         {"房产|1|900000000000000|0|", "家电|1|900000000000000|0|"}},
        {"no number and infinities",
         {{QStringLiteral("杂项"), QStringLiteral("坏"), std::numeric_limits<double>::quiet_NaN(),
           10, -std::numeric_limits<double>::infinity()},
          {QStringLiteral("家电"), QStringLiteral("好"), 1, 30, 5}},
         PercentBasis::Value,
         {"杂项|0|10|-922337203685478||out of range", "家电|1|30|5|"}},
    };
    // The NaN amount counts as 0, and the minus-infinite value stays at the negative end, flagged
    // like the 1e20 sums. Once any total is flagged, every type's percent stays empty, the
    // unflagged 家电 included.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storage::DataFile* file = storage::containerDataSet();
        // The goods table is dropped and made again for each case, so items of earlier cases do
        // not add to the totals.
        ASSERT_TRUE(file->deleteTable(kGoodsTable));
        pelmora::test::createCatalogueTable(kGoodsTable);
        for (const Item& item : c.goods) addItem(item);
        std::vector<GoodsTypeTotal> totals = summary();
        ApplyPercentages(totals, c.basis);
        EXPECT_EQ(lines(totals), c.expected);
    }
}

TEST_F(GoodsSummaryTest, SwitchingTheBasisWorksEverySharesOutAgain) {
    addItem({QStringLiteral("家电"), QStringLiteral("冰箱"), 1, 300, 100});
    addItem({QStringLiteral("家具"), QStringLiteral("书架"), 1, 100, 0});
    std::vector<GoodsTypeTotal> totals = summary();
    // By cost, 300 and 100 of 400 give 75% and 25%. By value, 100 and 0 of 100 give 100% and 0%.
    // The same totals take new shares each time the basis changes.
    ApplyPercentages(totals, PercentBasis::Cost);
    EXPECT_EQ(lines(totals),
              (QStringList{"家电|1|300|100|     75.00%", "家具|1|100|0|     25.00%"}));
    ApplyPercentages(totals, PercentBasis::Value);
    EXPECT_EQ(lines(totals),
              (QStringList{"家电|1|300|100|    100.00%", "家具|1|100|0|      0.00%"}));

    // The table rows get RecordID 1 and 2 in totals order. Moving to the second row checks that
    // writing the shares back leaves the current record where it was.
    Dataset table;
    FillGoodsSummaryTable(table, totals);
    table.setRecNo(2);
    ApplyPercentages(totals, PercentBasis::Cost);
    WriteSummaryPercentages(table, totals);
    EXPECT_EQ(table.recNo(), 2);
    QStringList shown;
    for (table.first(); !table.eof(); table.next())
        shown << table.field("RecordID").asString() + u'|' + table.field("TypeName").asString() +
                     u'|' + table.field("Percent").asString();
    EXPECT_EQ(shown, (QStringList{"1|家电|     75.00%", "2|家具|     25.00%"}));

    // The chart takes its values from the basis passed, here value, so 家电 is 100 although the
    // totals last got their shares by cost.
    const auto points = SummaryChartPoints(totals, PercentBasis::Value);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], std::make_pair(QStringLiteral("家电"), 100.0))
        << "bars and slices by the chosen basis";
}

TEST_F(GoodsSummaryTest, TheWindowsFilterSelectsTheGoods) {
    addItem({.type = QStringLiteral("家电"),
             .name = QStringLiteral("冰箱"),
             .cost = 10,
             .bought = QDate(2023, 5, 1)});
    addItem({.type = QStringLiteral("家电"),
             .name = QStringLiteral("电视"),
             .cost = 20,
             .bought = QDate(2024, 5, 1)});
    addItem({.type = QStringLiteral("O'Neil"),
             .name = QStringLiteral("球"),
             .cost = 5,
             .bought = QDate(2024, 6, 1)});
    addItem(
        {.type = QStringLiteral("家电"), .name = QStringLiteral("别人的"), .cost = 99, .user = 2});
    // The start date of 2024-01-01 leaves out the 2023 fridge, and the kUser filter leaves out the
    // other user's item, so 家电 counts only the 20 television. The second filter names a category
    // whose name holds a quote.
    EXPECT_EQ(lines(summary(GoodsFilterText({QDate(2024, 1, 1), {}, {}}, kUser))),
              (QStringList{"家电|1|20|0|", "O'Neil|1|5|0|"}));
    EXPECT_EQ(lines(summary(GoodsFilterText({{}, {}, QStringLiteral("O'Neil")}, kUser))),
              QStringList{"O'Neil|1|5|0|"});
}

TEST(GoodsPercentTest, SharesOfManyTypesAddUpToOneHundredWithinRounding) {
    // A fixed seed makes the 200 rounds the same on every run. Each round has 1 to 30 types, costs
    // below 100000000 units and values below 1000 units, so with few types a value sum of 0 can
    // occur and every percent must stay empty.
    std::mt19937 random(43);
    for (int round = 0; round < 200; ++round) {
        std::vector<GoodsTypeTotal> totals(size_t(1 + random() % 30));
        for (GoodsTypeTotal& t : totals) {
            t.costUnits = int64_t(random() % 100000000);
            t.priceUnits = int64_t(random() % 1000);
        }
        for (PercentBasis basis : {PercentBasis::Cost, PercentBasis::Value}) {
            ApplyPercentages(totals, basis);
            int64_t sum = 0;
            for (const GoodsTypeTotal& t : totals) sum += t.unitsBy(basis);
            double shares = 0;
            for (const GoodsTypeTotal& t : totals) {
                if (sum == 0) {
                    EXPECT_TRUE(t.percent.isEmpty());
                    continue;
                }
                // Each non-empty percent is 11 characters, the number right-aligned before '%', as
                // in "     75.00%" and "    100.00%". Chopping the '%' and trimming leaves a
                // number to add up.
                ASSERT_EQ(t.percent.size(), 11) << t.percent.toStdString();
                shares += t.percent.chopped(1).trimmed().toDouble();
            }
            if (sum > 0) {
                // Each share is rounded to two decimals and is off by at most 0.005, so n shares
                // can miss 100 by up to 0.005·n. The 1e-9 covers the floating-point addition.
                EXPECT_NEAR(shares, 100.0, 0.005 * double(totals.size()) + 1e-9);
            }
        }
    }
}

TEST_F(GoodsSummaryTest, TheExportedSheetHasTheMergedTitleHeadsAndNumbers) {
    // Costs of 1500 and 500 give shares of 1500/2000=75% and 25%, the values shown in the sheet's
    // last column.
    addItem({QStringLiteral("家电"), QStringLiteral("冰箱"), 1.5, 1500, 1000.25});
    addItem({QStringLiteral("家具"), QStringLiteral("书架"), 2, 500, 50});
    std::vector<GoodsTypeTotal> totals = summary();
    ApplyPercentages(totals, PercentBasis::Cost);
    Dataset table;
    FillGoodsSummaryTable(table, totals);
    const QString path = dir.filePath(QStringLiteral("分类汇总.xlsx"));
    ui::NoProgress quiet;
    ASSERT_TRUE(spreadsheets::WriteDatasetSheet(table, GoodsSummarySheet(), path, quiet));
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(path, sheet));
    // Row one is the title, row two the heads, then one row per type. The read-back text shows 1.5
    // and 1000.25 as stored, not padded to two decimals.
    sheets::testing::expectSheet(sheet, {{"分类汇总情况"},
                                         {"序号", "分类名称", "数量", "成本", "估值", "百分比"},
                                         {"1", "家电", "1.5", "1500", "1000.25", "     75.00%"},
                                         {"2", "家具", "2", "500", "50", "     25.00%"}});
    // The XML inside the xlsx package is read to check what the cell values cannot show: the title
    // cell spans the six columns A to F, and money cells carry a two-decimal thousands format.
    sheets::XlsxPackage package;
    ASSERT_TRUE(package.open(path));
    QByteArray sheetXml, styles;
    ASSERT_TRUE(package.read(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml));
    ASSERT_TRUE(package.read(QStringLiteral("xl/styles.xml"), styles));
    EXPECT_TRUE(sheetXml.contains(R"(<mergeCell ref="A1:F1"/>)"));
    EXPECT_TRUE(styles.contains("#,##0.00;-#,##0.00"));
}

}  // namespace
}  // namespace pelmora::goods::test
