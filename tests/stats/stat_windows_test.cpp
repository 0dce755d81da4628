// The statistics windows on small ledgers: what their pages show, their chart controls, the year
// boxes, the exports and reports they hand on, and the refusal to show an unreadable ledger as an
// empty one.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "platform/sheets/xlsx_package.h"
#include "reports/printer_check.h"
#include "stats/custom_type_stat_window.h"
#include "stats/finance_stat_window.h"
#include "stats/month_detail_window.h"
#include "stats/stat_output.h"
#include "stats/stats_fixture.h"
#include "stats/type_stat_window.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/year_stat_window.h"
#include "support/typing.h"
#include "ui/grid/db_grid.h"

namespace pelmora::stats::test {
namespace {

// Drives the statistics windows on a four-row fixture ledger. Each test builds a window, calls
// compute or load, then checks the dataset, grid footers and chart series it built. Controls are
// reached by object name through child and clicked or typed into. Scripted seams supply today's
// date, the save-dialog answers and the message boxes, so answers are queued in seams.files before
// a click and shown texts are read from seams.prompter afterwards. The two type texts match the
// Type values the fixture stores for income and payout.
const QString kIn = QStringLiteral("收入");
const QString kOut = QStringLiteral("支出");

// Finds a descendant of w by object name and type W, which defaults to QPushButton. A miss is
// logged as a non-fatal failure naming the object, and nullptr is still returned to the caller.
template <class W = QPushButton>
W* child(QWidget* w, const char* name) {
    W* found = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Point labels of a series in drawing order, so a whole month or category axis can be compared as
// one list.
QStringList labels(const chart::Series& s) {
    QStringList out;
    for (const chart::ChartPoint& p : s.points) out << p.label;
    return out;
}

class StatWindowsTest : public StatsTest {
protected:
    void SetUp() override {
        StatsTest::SetUp();
        // Fixed before any window is built, so windows that open on today's year and month open on
        // January 2024.
        seams.clock.set(QDate(2024, 1, 20));
        addCategories(kIn, {QStringLiteral("工资")});
        addCategories(kOut, {QStringLiteral("餐饮"), QStringLiteral("交通")});
        // The last field of each entry is the stored running balance: 5000, then 13000 after the
        // salary, then 12960 and 12900 after the two payouts. The December row has record type 2
        // and source 开户, the opening entry.
        addEntries({
            {QDate(2023, 12, 1), kIn, 5000, QStringLiteral("开户"), 2, {}, 0, 1, QStringLiteral("开户时初始结余额"), 5000},
            {QDate(2024, 1, 5), kIn, 8000, QStringLiteral("工资"), 1, {}, 0, 1, {}, 13000},
            {QDate(2024, 1, 6), kOut, 40, QStringLiteral("餐饮"), 1, {QStringLiteral("2")}, 0, 1, {}, 12960},
            {QDate(2024, 1, 7), kOut, 60, QStringLiteral("交通"), 1, {QStringLiteral("x")}, 0, 1, {}, 12900},
        });
    }
};

TEST_F(StatWindowsTest, MonthlyStatisticsTableChartAndTitle) {
    TFm_FinanceStat window(QDate(2023, 11, 1), QDate(2024, 2, 1));
    window.appendTitleLine(MonthRangeTitle(QStringLiteral("202311"), QStringLiteral("202401")));
    ASSERT_TRUE(window.compute());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("统计"));
    EXPECT_EQ(window.pages()->tabText(0), QStringLiteral("统计表"));
    EXPECT_EQ(window.pages()->tabText(1), QStringLiteral("统计图"));

    engine::Dataset& stat = window.monthTable();
    // November to January: the end date 2024-02-01 is the first month left out, so three rows
    // result.
    ASSERT_EQ(stat.recordCount(), 3);
    stat.first();
    EXPECT_EQ(stat.field("Title").asString(), QStringLiteral("2023年11月"));
    EXPECT_TRUE(stat.field("Balance").isNull());  // a month without rows
    ui::TdxDBGrid* grid = window.grid();
    EXPECT_TRUE(grid->isFooterVisible());
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("year"))), QStringLiteral("合计："));
    // 13,000.00 is the 5,000 opening row in December plus the 8,000 salary in January, so the
    // month table counts the opening entry as income.
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Income"))), QStringLiteral("13,000.00"));
    EXPECT_FALSE(grid->columnByField(QStringLiteral("Title"))->isVisible());

    chart::Chart& c = window.chartPage()->chart();
    // The first title line stays empty and the appended range title follows it; typing a title
    // later replaces both lines.
    EXPECT_EQ(c.titleLines(), (QStringList{QString(), QStringLiteral("2023年11月至2024年01月收支分析图")}));
    ASSERT_EQ(c.series().size(), 2u);
    EXPECT_EQ(c.series()[0].kind, chart::SeriesKind::Bar);
    EXPECT_EQ(c.series()[0].title, kIn);
    EXPECT_EQ(labels(c.series()[1]), (QStringList{QStringLiteral("11月"), QStringLiteral("12月"), QStringLiteral("1月")}));
    child<QRadioButton>(window.chartPage(), "RB_Line")->click();
    EXPECT_EQ(c.series()[0].kind, chart::SeriesKind::Line);
    // The payout series' third point is January: 40 + 60 = 100.
    EXPECT_EQ(c.series()[1].points[2].value, 100);

    // Shown first, because tab clicks and typing go through the visible widgets.
    window.show();
    ASSERT_NO_FATAL_FAILURE(pelmora::test::clickTab(window.pages(), 1));
    ASSERT_NO_FATAL_FAILURE(
        pelmora::test::typeInto(window.chartPage(), "Edit1", QStringLiteral("我的图")));
    EXPECT_EQ(c.titleLines(), QStringList{QStringLiteral("我的图")});
    child<QRadioButton>(window.chartPage(), "RB_LegendBottom")->click();
    EXPECT_EQ(c.legendAlignment(), chart::LegendAlignment::Bottom);

    // The zoom buttons and 恢复.
    QPushButton* undo = child(window.chartPage(), "Btn_UndoZoom");
    EXPECT_FALSE(undo->isEnabled());
    child(window.chartPage(), "Btn_ZoomIn")->click();
    // One Zoom In click leaves the zoom at 1.1 and enables 恢复, which then returns to the unzoomed
    // state and disables itself again.
    EXPECT_DOUBLE_EQ(c.zoom(), 1.1);
    EXPECT_TRUE(undo->isEnabled());
    undo->click();
    EXPECT_FALSE(c.zoomed());
    EXPECT_FALSE(undo->isEnabled());

    // 保存 with the PNG type chosen and a name without an extension: a PNG file, named so.
    seams.files.paths.push_back(dir.filePath(QStringLiteral("月收支图")));
    // File-type index 1 is the PNG choice; the dialog answers are queued and consumed by the next
    // save.
    seams.files.fileTypes.push_back(1);
    child(window.chartPage(), "Btn_Save")->click();
    // The upper-case .PNG extension is added to the bare name.
    QFile png(dir.filePath(QStringLiteral("月收支图.PNG")));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // Only the eight-byte PNG signature is compared, not the image itself.
    EXPECT_EQ(png.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));

    // 打印 without a printer.
    reports::installPrinterProbe([] { return false; });
    child(window.chartPage(), "Btn_Print")->click();
    // Cleared right after the click, so the probe reporting no printer affects only this click.
    reports::installPrinterProbe({});
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("打印机没有安装。")});
}

TEST_F(StatWindowsTest, MonthlyStatisticsExport) {
    TFm_FinanceStat window(QDate(2023, 12, 1), QDate(2024, 2, 1));
    ASSERT_TRUE(window.compute());
    const QString path = dir.filePath(QStringLiteral("月收支.xlsx"));
    seams.files.paths.push_back(path);
    // BitBtn1 is the export button; it takes the queued path and reports it in one message.
    child(&window, "BitBtn1")->click();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("数据已导出到") + path});
    // The title is merged over A1:G1, one column beyond the table's six.
    sheets::XlsxPackage package;
    QByteArray xml;
    ASSERT_TRUE(package.open(path));
    ASSERT_TRUE(package.read(QStringLiteral("xl/worksheets/sheet1.xml"), xml));
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:G1\"/>")) << xml.toStdString();

    // A reversed range: no row, an empty chart and an export that asks nothing.
    TFm_FinanceStat reversed(QDate(2024, 2, 1), QDate(2023, 12, 1));
    ASSERT_TRUE(reversed.compute());
    EXPECT_EQ(reversed.monthTable().recordCount(), 0);
    EXPECT_TRUE(reversed.chartPage()->chart().series()[0].points.empty());
    child(&reversed, "BitBtn1")->click();
    // Still one dialog call: the empty table's export returns before asking for a path.
    EXPECT_EQ(seams.files.calls.size(), 1u);
}

TEST_F(StatWindowsTest, YearBoxesOpenOnThisYearFrom2000To2100) {
    const struct {
        QDate today;
        int shown;
    } cases[] = {{QDate(2024, 1, 20), 2024}, {QDate(2031, 6, 1), 2031}, {QDate(2150, 1, 1), 2100}, {QDate(1999, 5, 5), 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.year());
        // Set before each construction, since the boxes take their starting values when the
        // windows are built.
        seams.clock.set(c.today);
        TFm_MonthDetail detail;
        TFm_YearStat year;
        TFm_TypeStat month(TFm_TypeStat::Mode::Month);
        for (QSpinBox* box : {detail.yearBox(), year.yearBox(), child<QSpinBox>(&month, "SE_Year")}) {
            EXPECT_EQ(box->value(), c.shown);
            EXPECT_EQ(box->minimum(), 2000);
            EXPECT_EQ(box->maximum(), 2100);
        }
        EXPECT_EQ(detail.monthBox()->value(), c.today.month());
    }
}

TEST_F(StatWindowsTest, CategorySummaryPanelsChartAndCustomColumns) {
    // Field one is a visible number (份数), field two a visible text (地点), and the other three are
    // hidden.
    setCustomFields({std::tuple{1, 2, QStringLiteral("份数")}, std::tuple{1, 1, QStringLiteral("地点")},
                     std::tuple{0, 2, QString()}, std::tuple{0, 1, QString()}, std::tuple{0, 1, QString()}});
    TFm_TypeStat window(TFm_TypeStat::Mode::LedgerFilter);
    // Type 1 selects payout, which is reflected in the (支出) chart title.
    window.setFilter(QStringLiteral(" UserNum=1"), 1);
    ASSERT_TRUE(window.compute());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("分类汇总"));
    EXPECT_TRUE(child<QWidget>(&window, "Panel1")->isVisibleTo(&window));
    EXPECT_FALSE(child<QWidget>(&window, "Panel2")->isVisibleTo(&window));
    EXPECT_EQ(window.chartPage()->titleBox()->text(), QStringLiteral("分类汇总情况(支出)"));
    EXPECT_EQ(window.chartPage()->chart().titleText(), QStringLiteral("分类汇总情况(支出)"));

    ui::TdxDBGrid* grid = window.grid();
    EXPECT_EQ(grid->columnByField(QStringLiteral("CustomField1"))->caption(), QStringLiteral("份数"));
    // 地点 is marked visible but is a text field, and it gets neither a shown column nor a
    // customizable one.
    EXPECT_FALSE(grid->columnByField(QStringLiteral("CustomField2"))->isVisible());
    EXPECT_FALSE(grid->columnByField(QStringLiteral("CustomField2"))->isCustomizable());
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Money"))), QStringLiteral("100.00"));
    // Custom field one sums "2" from the 餐饮 row and 0 for the unparsable "x" of the 交通 row.
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("CustomField1"))), QStringLiteral("2"));
    engine::Dataset& stat = window.categoryTable();
    stat.first();
    // 餐饮 is the first row: 40 of the 100 payout total gives 40.00%, padded on the left.
    EXPECT_EQ(stat.field("Percent").asString(), QStringLiteral("     40.00%"));

    // The pie disables the zoom buttons, the bars enable them.
    const chart::Chart& c = window.chartPage()->chart();
    ASSERT_EQ(c.series().size(), 1u);
    EXPECT_EQ(c.series()[0].kind, chart::SeriesKind::Pie);
    EXPECT_TRUE(c.view3D().enabled);
    EXPECT_EQ(c.legendTextStyle(), chart::LegendTextStyle::RightPercent);
    // With the pie chart the zoom buttons are disabled.
    EXPECT_FALSE(child(window.chartPage(), "Btn_ZoomIn")->isEnabled());
    child<QRadioButton>(window.chartPage(), "RB_Bar")->click();
    EXPECT_EQ(c.series()[0].kind, chart::SeriesKind::Bar);
    EXPECT_EQ(labels(c.series()[0]), (QStringList{QStringLiteral("餐饮"), QStringLiteral("交通")}));
    EXPECT_TRUE(child(window.chartPage(), "Btn_ZoomIn")->isEnabled());

    // The export: one column per shown custom field after 百分比.
    const spreadsheets::SheetLayout sheet = CategoryStatSheet(ReadCustomColumns(kUser));
    ASSERT_EQ(sheet.columns.size(), 5u);
    EXPECT_EQ(sheet.columns[4].head, QStringLiteral("份数"));
    // With settings stored but no field shown, the sheet keeps only its four base columns.
    EXPECT_EQ(CategoryStatSheet(CustomColumns{.hasSettings = true, .shown = {}}).columns.size(), 4u);

    window.show();
    child(window.chartPage(), "Btn_Exit")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StatWindowsTest, MonthCategorySummaryRecomputesFromItsPanel) {
    TFm_TypeStat window(TFm_TypeStat::Mode::Month);
    // The filter is built from the year and month boxes, which open on January 2024, and from
    // income as the starting type.
    window.buildMonthFilter();
    ASSERT_TRUE(window.compute());
    EXPECT_TRUE(child<QWidget>(&window, "Panel2")->isVisibleTo(&window));
    EXPECT_FALSE(child<QWidget>(&window, "Panel1")->isVisibleTo(&window));
    EXPECT_EQ(window.categories().size(), 1u);  // January's income: 工资 (the opening row is left out)
    window.show();
    // Index 1 of CB_Type is payout, giving January's two payout categories after the recompute.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(child<QComboBox>(&window, "CB_Type"), 1));
    child(&window, "Btn_Stat")->click();
    EXPECT_EQ(window.categories().size(), 2u);
    EXPECT_EQ(window.chartPage()->titleBox()->text(), QStringLiteral("分类汇总情况(支出)"));
    // December 2023 holds only the opening income row, so its payout summary is empty and its
    // filter stops before the first of January.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::typeNumber(child<QSpinBox>(&window, "SE_Month"), 12));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::typeNumber(child<QSpinBox>(&window, "SE_Year"), 2023));
    child(&window, "Btn_Stat")->click();
    EXPECT_TRUE(window.categories().empty());
    EXPECT_TRUE(window.filterText().contains(QStringLiteral("RecordDate <'2024-01-01'")));
}

TEST_F(StatWindowsTest, CustomFieldSummaryListsIncomeCategories) {
    // Income for user 1; 工资 is the only income category with an entry, since the opening row's
    // source 开户 is not a category.
    TFm_CustomTypeStat window(QStringLiteral(" UserNum=1"), 0);
    ASSERT_TRUE(window.compute());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("自定义字段分类汇总"));
    engine::Dataset& mem = window.customTotals();
    ASSERT_EQ(mem.recordCount(), 1);
    mem.first();
    EXPECT_EQ(mem.field("TypeName").asString(), QStringLiteral("工资"));
    EXPECT_EQ(mem.field("RecId").asInteger(), 1);
    // No custom settings are stored in this test, so the caption falls back to the default name.
    EXPECT_EQ(window.grid()->columnByField(QStringLiteral("CustomField5"))->caption(), QStringLiteral("自定义字段五"));
}

TEST_F(StatWindowsTest, YearTableHidesCategoriesWithoutAmounts) {
    TFm_YearStat window;
    ASSERT_TRUE(window.compute());
    engine::Dataset& year = window.yearTable();
    EXPECT_EQ(year.recordCount(), 3);  // 工资, 餐饮, 交通 all booked in 2024
    addCategories(kOut, {QStringLiteral("未用")});
    // The new category has no 2024 entry, so recomputing still hides it while the hide-empty box
    // is checked.
    child(&window, "Btn_Stat")->click();
    EXPECT_EQ(year.recordCount(), 3);
    // Unchecking the box shows the empty category both in the table and as a fourth chart point.
    window.hideEmptyBox()->click();
    EXPECT_EQ(year.recordCount(), 4);
    EXPECT_EQ(window.chartPage()->chart().series()[0].points.size(), 4u);
    year.last();
    EXPECT_EQ(year.field("RecID").asInteger(), 4);
    EXPECT_EQ(YearStatSheet().columns.size(), 15u);
}

TEST_F(StatWindowsTest, MonthDetailListsTheOpeningEntryAndPrintsTheRunningBalance) {
    // 9 December 2023 makes the window open on December, where only the opening row lies.
    seams.clock.set(QDate(2023, 12, 9));
    addMember(QStringLiteral("李四"));
    TFm_MonthDetail window;
    ASSERT_TRUE(window.load());
    engine::Dataset& rows = window.rows();
    ASSERT_EQ(rows.recordCount(), 1);
    rows.first();
    EXPECT_EQ(rows.field("DetailIncome").asFloat(), 5000);
    EXPECT_TRUE(rows.field("DetailPayout").isNull());
    EXPECT_EQ(rows.field("RecID").asInteger(), 1);

    window.show();
    ASSERT_NO_FATAL_FAILURE(pelmora::test::typeNumber(window.monthBox(), 1));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::typeNumber(window.yearBox(), 2024));
    child(&window, "Btn_Stat")->click();
    ASSERT_EQ(rows.recordCount(), 3);
    rows.last();
    // DetailBalance belongs to one row: the last January row is the 60 payout of 7 January, so it
    // reads -60 rather than a running figure.
    EXPECT_EQ(rows.field("DetailBalance").asFloat(), -60);
    const reports::Report report = MonthDetailReport(rows, 2024, 1, QStringLiteral("张三"));
    EXPECT_EQ(report.title, QStringLiteral("2024年1月收支明细表"));
    bool balanceColumn = false;
    // The running balance reaches the report as a RealBalance item, which this loop looks for.
    for (const reports::Item& i : report.detail.items) balanceColumn = balanceColumn || i.text == QStringLiteral("RealBalance");
    EXPECT_TRUE(balanceColumn);
}

TEST_F(StatWindowsTest, AnUnreadableLedgerOpensNoWindow) {
    damageLedger();
    TFm_FinanceStat monthly(QDate(2024, 1, 1), QDate(2024, 2, 1));
    EXPECT_FALSE(monthly.compute());
    TFm_TypeStat summary(TFm_TypeStat::Mode::LedgerFilter);
    summary.setFilter(QStringLiteral(" UserNum=1"), 0);
    EXPECT_FALSE(summary.compute());
    TFm_MonthDetail detail;
    EXPECT_FALSE(detail.load());
    TFm_YearStat year;
    EXPECT_FALSE(year.compute());
    // The openers show nothing after the warning.
    ShowMonthRangeStat(QStringLiteral("202401"), QStringLiteral("202402"), QStringLiteral("202401"));
    ShowMonthDetail();
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {QStringLiteral("个人收支管理")});
}

}  // namespace
}  // namespace pelmora::stats::test
