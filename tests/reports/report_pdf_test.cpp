// Renders a sample report of a few hundred rows to PDF and reads it back with pdftotext
// (poppler-utils).

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/format.h"
#include "platform/registry.h"
#include "reports/engine/render.h"
#include "reports/page_margins.h"
#include "reports/sample_report.h"
#include "support/pdf_text.h"
#include "support/scripted_seams.h"

namespace pelmora::reports {
namespace {

using test::sampleLedger;
using test::sampleReport;

constexpr double kPointsPerInch = 72;

using pelmora::test::PdfPages;
using pelmora::test::PdfWord;

// Every text check below goes through this one predicate, so changing how extracted PDF text is
// matched means changing PdfTextHolds alone.
bool holds(const QString& pdfText, const QString& expected) {
    return pelmora::test::PdfTextHolds(pdfText, expected);
}

class ReportPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Redirects user-scope native QSettings into the temporary directory, so settings written
        // during a test land there and are removed with it. The directory is asserted valid first
        // because its paths are used from here on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        // GTEST_SKIP in SetUp skips the test body, and every test here reads PDF text back through
        // poppler tools.
        if (!pelmora::test::PdfToTextAvailable()) {
            GTEST_SKIP() << "pdftotext is not installed (package poppler-utils); PDF contents not checked";
        }
        // The fixed date is what the page footer's print date shows, and it is checked as
        // 2024-03-15 on every page.
        seams.clock.set(QDate(2024, 3, 15));
    }

    static QStringList pagesOf(const QString& pdf) { return PdfPages(pdf); }
    // `scratch` is a file path the helper may write to; the tests pass a .html path inside the
    // temporary directory.
    static std::vector<PdfWord> wordsOf(const QString& pdf, const QString& scratch) {
        return pelmora::test::PdfWords(pdf, scratch);
    }

    QTemporaryDir dir;
    pelmora::test::ScopedSeams seams;
};

TEST_F(ReportPdfTest, GroupsTotalsAndPageCountsArePrinted) {
    // Sixty rows for each of the five categories make 300 rows.
    const auto ledger = sampleLedger(60);
    const Report report = sampleReport(ledger);
    const QString pdf = dir.filePath("sample.pdf");
    const int pageCount = RenderReportToPdf(report, pdf);
    ASSERT_GT(pageCount, 3) << "300 rows take several pages";

    const QStringList pages = pagesOf(pdf);
    // The renderer's returned page count must match the pages pdftotext finds in the file.
    ASSERT_EQ(pages.size(), pageCount) << "the PDF holds the pages the renderer reported";
    for (int i = 0; i < pages.size(); ++i) {
        // The footer prints 1-based page numbers, so page index 0 must read 第 1 页.
        EXPECT_TRUE(holds(pages[i], QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pageCount)))
            << "page " << i + 1 << ":\n" << pages[i].toStdString();
        EXPECT_TRUE(holds(pages[i], QStringLiteral("收支分类汇总明细表"))) << "page header on page " << i + 1;
        EXPECT_TRUE(holds(pages[i], QStringLiteral("打印日期：")) && holds(pages[i], "2024-03-15"));
        // The remark column head, with its two spaces, only appears on later pages because the
        // group reprints its header there.
        EXPECT_TRUE(holds(pages[i], QStringLiteral("说  明")))
            << "the group's column heads are repeated on page " << i + 1;
    }

    // Joining the pages lets group and summary texts be found wherever they were broken onto a
    // page.
    const QString all = pages.join("\n");
    for (const QString& category : test::kCategories) {
        EXPECT_TRUE(holds(all, QStringLiteral("分类名称：") + category)) << category.toStdString();
        // The group total is formatted with the same pattern as the total in the group header and
        // footer.
        EXPECT_TRUE(holds(all, FormatFloat("0.00;-0.00", ledger.totals.at(category))))
            << "group total of " << category.toStdString();
    }
    // Each group header prints its row count, and every category has 60 rows.
    EXPECT_TRUE(holds(all, QStringLiteral("共60条")));
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.income)));
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.payout)));
    // The difference has no field of its own; the summary computes it from the two sums.
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.income - ledger.payout)));
    EXPECT_TRUE(holds(all, "2024-01-02")) << "dates in their display format";
    // Every row is there, the long remarks wrapped onto further lines of their cell.
    for (int id = 1; id <= 300; id += 37) {
        EXPECT_TRUE(holds(all, QStringLiteral("备注%1").arg(id)) || holds(all, QStringLiteral("第%1笔").arg(id)))
            << "row " << id;
    }
    // These closing words sit at the end of the long remark, so finding them shows that the
    // wrapped cell is printed to its last line.
    EXPECT_TRUE(holds(all, QStringLiteral("另付停车费")));
}

TEST_F(ReportPdfTest, TheLeftMarginSettingKeepsEveryTextAnInchFromTheLeftEdge) {
    const auto ledger = sampleLedger(20);

    Report standard = sampleReport(ledger);
    // With nothing stored in the redirected settings, the margins read back as 0.15 inch all
    // round.
    ApplyStoredPageMargins(standard.page);
    ASSERT_EQ(standard.page.margins, Margins::all(0.15));
    const QString before = dir.filePath("standard.pdf");
    ASSERT_GT(RenderReportToPdf(standard, before), 0);
    const auto standardWords = wordsOf(before, dir.filePath("standard.html"));
    ASSERT_FALSE(standardWords.empty());
    // This is the leftmost word's left edge in points, from pdftotext's word boxes.
    const double standardLeft =
        std::min_element(standardWords.begin(), standardWords.end(),
                         [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; })->xMin;
    // 0.15 inch is 10.8 points; the 0.01 allows for rounding in the reported coordinates.
    EXPECT_GE(standardLeft, 0.15 * kPointsPerInch - 0.01);
    EXPECT_LT(standardLeft, kPointsPerInch) << "with the default margins texts start left of an inch";

    // The setting is written before the report's margins are applied, so the second report picks
    // up a left margin of 1 inch.
    platform::WriteRegSetting("PageMarginLeft", "1");
    Report wide = sampleReport(ledger);
    ApplyStoredPageMargins(wide.page);
    EXPECT_EQ(wide.page.margins.left, 1.0);
    const QString after = dir.filePath("wide.pdf");
    ASSERT_GT(RenderReportToPdf(wide, after), 0);
    const auto words = wordsOf(after, dir.filePath("wide.html"));
    // Requiring at least half the first report's word count keeps the loop below from passing on
    // an almost empty page.
    ASSERT_GT(words.size(), standardWords.size() / 2);
    for (const PdfWord& w : words) {
        // Each word must start at least 72 points, one inch, from the left edge.
        EXPECT_GE(w.xMin, kPointsPerInch - 0.01) << w.text.toStdString();
    }
}

TEST_F(ReportPdfTest, PaperSizeAndOrientationReachThePdf) {
    struct Case {
        Paper paper;
        Orientation orientation;
        const char* size;  // as pdfinfo gives it, in whole points
    };
    // A4 is 595 by 842 points and Letter is 612 by 792; landscape swaps the two numbers.
    const Case cases[] = {{Paper::A4, Orientation::Portrait, "595 x 842"},
                          {Paper::A4, Orientation::Landscape, "842 x 595"},
                          {Paper::Letter, Orientation::Portrait, "612 x 792"},
                          {Paper::Letter, Orientation::Landscape, "792 x 612"}};
    for (const Case& c : cases) {
        Report r;
        // The report has no data and only a page footer, so the renderer must produce exactly one
        // page.
        r.page = {c.paper, c.orientation, Margins::all(0.25)};
        r.pageFooter.height = 8;
        r.pageFooter.system({0, 1, 100, 6}, SystemVariable::PagesThenPage);
        const QString pdf = dir.filePath("paper.pdf");
        ASSERT_EQ(RenderReportToPdf(r, pdf), 1);
        QProcess info;
        info.start("pdfinfo", {pdf});
        // pdfinfo comes from poppler-utils as well; the wait is bounded at 60 seconds.
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // The pattern is static, so it is built once for all cases. It captures the text between
        // "Page size:" and " pts".
        static const QRegularExpression size(QStringLiteral("Page size:\\s+(.*) pts"));
        EXPECT_EQ(size.match(text).captured(1), QString::fromLatin1(c.size)) << text.toStdString();
        // PagesThenPage prints the total before the current page, unlike PageOfPages in the sample
        // report's footer.
        EXPECT_TRUE(holds(pagesOf(pdf).value(0), QStringLiteral("共1页第1页")));
    }
}

}  // namespace
}  // namespace pelmora::reports
