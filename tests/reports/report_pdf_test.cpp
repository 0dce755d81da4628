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
#include "support/scripted_seams.h"

namespace pelmora::reports {
namespace {

using test::sampleLedger;
using test::sampleReport;

constexpr double kPointsPerInch = 72;

// Qt's PDF writer names each glyph by the lowest code point that the font draws with it, so a
// glyph shared by a radical and an ideograph reads back as the radical ("页" as U+2EDA, "支" as
// U+2F40). Maps such radicals to the ideograph of the same glyph in the report font, and drops
// white space, which pdftotext leaves out between Chinese characters and digits.
QString readable(const QString& text) {
    static const QHash<QChar, QChar> ideographOf = [] {
        const QRawFont font = QRawFont::fromFont(qtFont(Font{}, -12));
        QString radicals, ideographs;
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c) radicals += QChar(c);
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) ideographs += QChar(c);
        const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
        const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
        QHash<quint32, QChar> byGlyph;
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
            if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i])) byGlyph.insert(ideographGlyphs[i], ideographs[i]);
        }
        QHash<QChar, QChar> map;
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            if (radicalGlyphs[i] != 0 && byGlyph.contains(radicalGlyphs[i])) map.insert(radicals[i], byGlyph.value(radicalGlyphs[i]));
        }
        return map;
    }();
    QString out;
    for (QChar c : text) {
        if (!c.isSpace()) out += ideographOf.value(c, c);
    }
    return out;
}

bool holds(const QString& pdfText, const QString& expected) {
    return readable(pdfText).contains(readable(expected));
}

class ReportPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            GTEST_SKIP() << "pdftotext is not installed (package poppler-utils); PDF contents not checked";
        }
        seams.clock.set(QDate(2024, 3, 15));
    }

    // The PDF's text, one entry per page.
    static QStringList pagesOf(const QString& pdf) {
        QProcess p;
        p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
        return pages;
    }

    struct Word {
        double xMin;
        QString text;
    };
    static std::vector<Word> wordsOf(const QString& pdf, const QString& html) {
        QProcess p;
        p.start("pdftotext", {"-bbox", "-enc", "UTF-8", pdf, html});
        EXPECT_TRUE(p.waitForFinished(60000));
        QFile f(html);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        std::vector<Word> words;
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            words.push_back({m.captured(1).toDouble(), m.captured(2)});
        }
        return words;
    }

    QTemporaryDir dir;
    pelmora::test::ScopedSeams seams;
};

TEST_F(ReportPdfTest, GroupsTotalsAndPageCountsArePrinted) {
    const auto ledger = sampleLedger(60);
    const Report report = sampleReport(ledger);
    const QString pdf = dir.filePath("sample.pdf");
    const int pageCount = RenderReportToPdf(report, pdf);
    ASSERT_GT(pageCount, 3) << "300 rows take several pages";

    const QStringList pages = pagesOf(pdf);
    ASSERT_EQ(pages.size(), pageCount) << "the PDF holds the pages the renderer reported";
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(holds(pages[i], QStringLiteral("第 %1 页 共 %2 页").arg(i + 1).arg(pageCount)))
            << "page " << i + 1 << ":\n" << pages[i].toStdString();
        EXPECT_TRUE(holds(pages[i], QStringLiteral("收支分类汇总明细表"))) << "page header on page " << i + 1;
        EXPECT_TRUE(holds(pages[i], QStringLiteral("打印日期：")) && holds(pages[i], "2024-03-15"));
        EXPECT_TRUE(holds(pages[i], QStringLiteral("说  明")))
            << "the group's column heads are repeated on page " << i + 1;
    }

    const QString all = pages.join("\n");
    for (const QString& category : test::kCategories) {
        EXPECT_TRUE(holds(all, QStringLiteral("分类名称：") + category)) << category.toStdString();
        EXPECT_TRUE(holds(all, FormatFloat("0.00;-0.00", ledger.totals.at(category))))
            << "group total of " << category.toStdString();
    }
    EXPECT_TRUE(holds(all, QStringLiteral("共60条")));
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.income)));
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.payout)));
    EXPECT_TRUE(holds(all, FormatFloat("￥,0.00;-￥,0.00", ledger.income - ledger.payout)));
    EXPECT_TRUE(holds(all, "2024-01-02")) << "dates in their display format";
    // Every row is there, the long remarks wrapped onto further lines of their cell.
    for (int id = 1; id <= 300; id += 37) {
        EXPECT_TRUE(holds(all, QStringLiteral("备注%1").arg(id)) || holds(all, QStringLiteral("第%1笔").arg(id)))
            << "row " << id;
    }
    EXPECT_TRUE(holds(all, QStringLiteral("另付停车费")));
}

TEST_F(ReportPdfTest, TheLeftMarginSettingKeepsEveryTextAnInchFromTheLeftEdge) {
    const auto ledger = sampleLedger(20);

    Report standard = sampleReport(ledger);
    ApplyStoredPageMargins(standard.page);
    ASSERT_EQ(standard.page.margins, Margins::all(0.15));
    const QString before = dir.filePath("standard.pdf");
    ASSERT_GT(RenderReportToPdf(standard, before), 0);
    const auto standardWords = wordsOf(before, dir.filePath("standard.html"));
    ASSERT_FALSE(standardWords.empty());
    const double standardLeft =
        std::min_element(standardWords.begin(), standardWords.end(),
                         [](const Word& a, const Word& b) { return a.xMin < b.xMin; })->xMin;
    EXPECT_GE(standardLeft, 0.15 * kPointsPerInch - 0.01);
    EXPECT_LT(standardLeft, kPointsPerInch) << "with the default margins texts start left of an inch";

    platform::WriteRegSetting("PageMarginLeft", "1");
    Report wide = sampleReport(ledger);
    ApplyStoredPageMargins(wide.page);
    EXPECT_EQ(wide.page.margins.left, 1.0);
    const QString after = dir.filePath("wide.pdf");
    ASSERT_GT(RenderReportToPdf(wide, after), 0);
    const auto words = wordsOf(after, dir.filePath("wide.html"));
    ASSERT_GT(words.size(), standardWords.size() / 2);
    for (const Word& w : words) {
        EXPECT_GE(w.xMin, kPointsPerInch - 0.01) << w.text.toStdString();
    }
}

TEST_F(ReportPdfTest, PaperSizeAndOrientationReachThePdf) {
    struct Case {
        Paper paper;
        Orientation orientation;
        const char* size;  // as pdfinfo gives it, in whole points
    };
    const Case cases[] = {{Paper::A4, Orientation::Portrait, "595 x 842"},
                          {Paper::A4, Orientation::Landscape, "842 x 595"},
                          {Paper::Letter, Orientation::Portrait, "612 x 792"},
                          {Paper::Letter, Orientation::Landscape, "792 x 612"}};
    for (const Case& c : cases) {
        Report r;
        r.page = {c.paper, c.orientation, Margins::all(0.25)};
        r.pageFooter.height = 8;
        r.pageFooter.system({0, 1, 100, 6}, SystemVariable::PagesThenPage);
        const QString pdf = dir.filePath("paper.pdf");
        ASSERT_EQ(RenderReportToPdf(r, pdf), 1);
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        static const QRegularExpression size(QStringLiteral("Page size:\\s+(.*) pts"));
        EXPECT_EQ(size.match(text).captured(1), QString::fromLatin1(c.size)) << text.toStdString();
        EXPECT_TRUE(holds(pagesOf(pdf).value(0), QStringLiteral("共1页第1页")));
    }
}

}  // namespace
}  // namespace pelmora::reports
