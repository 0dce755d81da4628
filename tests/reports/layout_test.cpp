/*
 * Tests report layout and rendering by building small Reports over in-memory rows or a Dataset and
 * laying them out on a PDF writer. flowOf turns each page's placed bands into short words, so that
 * whole flows can be compared as string lists. Those flows check group headers and footers, inner
 * groups restarting, page breaks with repeated headers, and bands that stretch. Other tests check
 * how the printable area is clamped, how a Dataset is read without moving its cursor, and how
 * values are formatted for display.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfWriter>
#include <cmath>

#include "engine/dataset.h"
#include "reports/engine/render.h"
#include "reports/sample_report.h"

namespace pelmora::reports {
namespace {

// A PDF writer into memory: a 1200 dpi device to lay reports out on.
class Device {
public:
    // sink is declared before writer, so it is built first and its address is valid here; it is
    // opened in the body before anything is written.
    Device() : writer(&sink) {
        sink.open(QIODevice::WriteOnly);
        writer.setResolution(1200);
    }
    QBuffer sink;
    QPdfWriter writer;
};

// Makes one row per category, with Money counting up from 1: {"a","a","b"} gives (a,1), (a,2),
// (b,3). Equal categories must be adjacent to form one group.
std::shared_ptr<RowsSource> rowsOf(const QStringList& categories) {
    auto rows = std::make_shared<RowsSource>(QStringList{"Source", "Money"},
                                             std::vector<std::vector<QVariant>>{});
    // A double, so every Money value is stored as a double QVariant.
    double money = 1;
    for (const QString& c : categories) rows->append({c, money++});
    return rows;
}

// The report's flow as "band row first-last" words, page by page, page bands left out.
std::vector<QStringList> flowOf(const Report& r, const std::vector<PageLayout>& pages) {
    std::vector<QStringList> out;
    for (const PageLayout& page : pages) {
        QStringList words;
        for (const PlacedBand& b : page.bands) {
            QString name;
            // Bands are matched by address against r's own members, so the pages must come from
            // laying out this very Report and not a copy.
            if (b.band == &r.detail) name = "D";
            if (b.band == &r.summary) name = "S";
            for (size_t g = 0; g < r.groups.size(); ++g) {
                if (b.band == &r.groups[g].header) name = QStringLiteral("H%1").arg(g);
                if (b.band == &r.groups[g].footer) name = QStringLiteral("F%1").arg(g);
            }
            // Page headers, page footers and column headers match no name and are dropped here.
            if (name.isEmpty()) continue;
            words << QStringLiteral("%1 %2 %3-%4").arg(name).arg(b.row.row).arg(b.row.first).arg(b.row.last);
        }
        out.push_back(words);
    }
    return out;
}

// Rows a,a,b,c,c,c form three groups. Each header is placed at its group's first row and each
// footer at its last row, and both carry the group's range. The summary sees all six rows.
// Thirteen 5 mm bands make 65 mm, which fits on one page.
TEST(ReportLayout, GroupHeadersAndFootersFrameTheirRowsAndTotalsSeeTheirScope) {
    Report r;
    r.data = rowsOf({"a", "a", "b", "c", "c", "c"});
    r.groupBy("Source").header.height = 5;
    r.groups[0].footer.height = 5;
    r.detail.height = 5;
    r.summary.height = 5;
    Device d;
    const auto pages = LayOutReport(r, d.writer);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(flowOf(r, pages)[0],
              QStringList({"H0 0 0-2", "D 0 0-1", "D 1 1-2", "F0 1 0-2",  //
                           "H0 2 2-3", "D 2 2-3", "F0 2 2-3",              //
                           "H0 3 3-6", "D 3 3-4", "D 4 4-5", "D 5 5-6", "F0 5 3-6", "S 5 0-6"}));
}

// Month 12 appears twice in a row, but H1 still restarts at row 1 because the Year changed there.
// At row 2 only the Month changes, so only H1 starts. Footers keep their default height and appear
// in no word.
TEST(ReportLayout, AnInnerGroupRestartsWhenAnOuterKeyChanges) {
    Report r;
    auto rows = std::make_shared<RowsSource>(QStringList{"Year", "Month"},
                                             std::vector<std::vector<QVariant>>{
                                                 {2023, 12}, {2024, 12}, {2024, 1}});
    r.data = rows;
    r.groupBy("Year").header.height = 5;
    r.groupBy("Month").header.height = 5;
    r.detail.height = 5;
    Device d;
    EXPECT_EQ(flowOf(r, LayOutReport(r, d.writer))[0],
              QStringList({"H0 0 0-1", "H1 0 0-1", "D 0 0-1", "H0 1 1-3", "H1 1 1-2", "D 1 1-2",
                           "H1 2 2-3", "D 2 2-3"}));
}

// A4 portrait with zero margins is 297 mm tall, so the page footer is placed at 297 − 17 = 280.
// 100 rows at 25 a page give 4 pages. Each page holds the page header, the group header, 25
// details and the page footer: 28 bands.
TEST(ReportLayout, PagesBreakBeforeABandThatDoesNotFitAndRepeatHeaders) {
    Report r;
    r.page = {Paper::A4, Orientation::Portrait, Margins::all(0)};
    r.data = rowsOf(QStringList(100, "x"));
    r.pageHeader.height = 20;
    r.pageFooter.height = 17;
    Group& g = r.groupBy("Source");
    g.header.height = 10;
    g.reprintHeader = true;
    r.detail.height = 10;
    Device d;
    const auto pages = LayOutReport(r, d.writer);
    // 297 − 20 − 17 = 260 mm a page: the header and 25 rows, then the repeated header and 25.
    ASSERT_EQ(pages.size(), 4u);
    for (const PageLayout& page : pages) {
        ASSERT_GE(page.bands.size(), 3u);
        EXPECT_EQ(page.bands.front().band, &r.pageHeader);
        EXPECT_EQ(page.bands[1].band, &g.header);
        EXPECT_DOUBLE_EQ(page.bands[1].top, 20);
        EXPECT_EQ(page.bands.back().band, &r.pageFooter);
        EXPECT_DOUBLE_EQ(page.bands.back().top, 297 - 17);
        EXPECT_EQ(page.bands.size(), 28u);
        for (const PlacedBand& b : page.bands) EXPECT_LE(b.top + b.height, 297 + 1e-9);
    }
    // bands[2] is the first detail band on page 2, after the page header and the repeated group
    // header.
    EXPECT_EQ(pages[1].bands[2].row.row, 25) << "rows go on where the last page stopped";
    EXPECT_EQ(pages[1].bands.front().row.first, 25) << "the page header sees the page's rows";
    EXPECT_EQ(pages[1].bands.front().row.last, 50);
}

TEST(ReportLayout, MarginsThatLeaveNoRoomAreReducedAndEveryPageTakesABand) {
    // Margins are in inches and the area is in millimetres. Letter landscape is 279.4 × 215.9 mm,
    // and 100 inches a side leaves nothing, so both sides shrink to kMinPrintable.
    PageSetup setup{Paper::Letter, Orientation::Landscape, Margins::all(100)};
    const QRectF area = setup.printableArea();
    EXPECT_NEAR(area.width(), PageSetup::kMinPrintable, 1e-9);
    EXPECT_NEAR(area.height(), PageSetup::kMinPrintable, 1e-9);
    EXPECT_NEAR(area.center().x(), 279.4 / 2, 1e-9) << "both sides shrink alike";

    // Margins are top, left, right, bottom. The negative top and the NaN left count as 0, and the
    // right margin of 0.5 in takes 0.5 × 25.4 = 12.7 mm off the width.
    setup.margins = {-1, std::nan(""), 0.5, 0};
    EXPECT_EQ(setup.printableArea(), QRectF(0, 0, 279.4 - 12.7, 215.9));

    Report r;
    r.page.margins = Margins::all(1000);
    r.data = rowsOf(QStringList(40, "x"));
    // Even a band that cannot fit is placed on a page of its own. flowOf drops the page bands, so
    // each page shows just its one detail.
    r.pageHeader.height = 30;  // taller than the area itself
    r.pageFooter.height = 30;
    r.detail.height = 6;
    Device d;
    const auto pages = LayOutReport(r, d.writer);
    EXPECT_EQ(pages.size(), 40u) << "one row a page, never an empty page";
    for (const auto& words : flowOf(r, pages)) EXPECT_EQ(words.size(), 1);
}

// Only the detail band's heights are checked. The short remark stays at the designed 6 mm, and the
// long one wraps inside its 30 mm column.
TEST(ReportLayout, AStretchingTextGrowsItsBandAndTheRuledBoxesWithIt) {
    Report r;
    r.data = std::make_shared<RowsSource>(
        QStringList{"Remark"},
        std::vector<std::vector<QVariant>>{{QStringLiteral("短")},
                                           {QString(60, QChar(0x4E2D))}});
    addRuledColumns(r.columnHeader, r.detail, 0, 0, 6, 6,
                    {Column{"说  明", 30, "Remark"}.wrapped()});
    Device d;
    const auto pages = LayOutReport(r, d.writer);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<double> heights;
    for (const PlacedBand& b : pages[0].bands) {
        if (b.band == &r.detail) heights.push_back(b.height);
    }
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_DOUBLE_EQ(heights[0], 6) << "a short remark keeps the designed height";
    EXPECT_GT(heights[1], 6 * 5) << "sixty characters in a 30 mm column take many lines";
}

TEST(ReportLayout, ADatasetIsReadInItsViewOrderWithoutMovingItsCursor) {
    engine::Dataset ds;
    ds.setFieldDefs({{"RecordID", engine::FieldType::AutoInc},
                     {"RecordDate", engine::FieldType::Date},
                     {"Remark", engine::FieldType::String, 20},
                     {"Money", engine::FieldType::Currency},
                     {"UserNum", engine::FieldType::Integer}});
    ds.createDataSet();
    // With i % 2 + 1, only i = 0, 2 and 4 get UserNum 1. Their dates run 5, 3 and 1 January, and
    // their Money is 0, 3.0 and 6.0.
    for (int i = 0; i < 5; ++i) {
        ds.append();
        ds.field("RecordDate").setAsDate(QDate(2024, 1, 5 - i));
        ds.field("Remark").setAsString(QStringLiteral("备注%1").arg(i));
        ds.field("Money").setAsFloat(i * 1.5);
        ds.field("UserNum").setAsInteger(i % 2 + 1);
        ds.post();
    }
    ASSERT_TRUE(ds.setFilter(QStringLiteral("UserNum=1")).isOk());
    ASSERT_TRUE(ds.setFiltered(true).isOk());
    // Ordering by RecordDate puts i = 4 (1 January, 6.0) first and i = 0 last, and i = 0 was the
    // first record appended. setRecNo(2) then lands on i = 2 within this filtered, ordered view.
    ASSERT_TRUE(ds.setIndexFieldNames("RecordDate").isOk());
    ds.setRecNo(2);

    const DatasetSource source(ds);
    ASSERT_EQ(source.rowCount(), 3);
    EXPECT_EQ(source.value(0, "RecordDate"), QVariant(QDate(2024, 1, 1)));
    EXPECT_EQ(source.value(0, "Remark"), QVariant(QStringLiteral("备注4")));
    EXPECT_EQ(source.value(0, "Money").toDouble(), 6.0);
    EXPECT_EQ(source.value(2, "RecordID"), QVariant(qlonglong(1)));
    // An unknown field and a row past rowCount both give an invalid QVariant rather than failing.
    EXPECT_FALSE(source.value(0, "Missing").isValid());
    EXPECT_FALSE(source.value(3, "Remark").isValid());

    Report r;
    r.data = std::make_shared<DatasetSource>(ds);
    r.detail.field({0, 0, 50, 5}, "Remark");
    r.summary.total({0, 0, 50, 5}, "Money", TotalKind::Sum, "0.00");
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    // Three short rows are expected to render as a single page.
    EXPECT_EQ(RenderReport(r, writer), 1);
    EXPECT_EQ(ds.recNo(), 2) << "the caller's position is kept";
    EXPECT_EQ(ds.field("Remark").asString(), QStringLiteral("备注2"));
}

struct DisplayCase {
    QVariant value;
    const char* format;
    const char* expected;
};

// A format has a positive section and a negative section split by ';'. The negative section
// supplies its own sign: -5.0 with ",0.00;,0.00" prints as "5.00". A comma adds thousands
// separators. An empty format gives the default text, a string ignores a number format, and a null
// value prints as nothing.
TEST(ReportLayout, DataTextsShowValuesInTheirDisplayFormats) {
    const DisplayCase cases[] = {
        {1234.5, "0.00;-0.00", "1234.50"},
        {-1234.5, ",0.00;-,0.00", "-1,234.50"},
        {-5.0, ",0.00;,0.00", "5.00"},
        {2.5, "", "2.5"},
        {qlonglong(42), "", "42"},
        {42, "0.00", "42.00"},
        {QDate(2024, 2, 9), "yyyy-MM-dd", "2024-02-09"},
        {QDate(2024, 2, 9), "", "2024-02-09"},
        {true, "", "True"},
        {QStringLiteral("现金"), "0.00", "现金"},
        {QVariant(), "0.00", ""},
    };
    for (const DisplayCase& c : cases) {
        // On a failure, the value and the format are printed with it.
        EXPECT_EQ(displayText(c.value, c.format), QString::fromUtf8(c.expected))
            << c.value.toString().toStdString() << " with " << c.format;
    }
}

}  // namespace
}  // namespace pelmora::reports
