// The chart drawn offscreen into images, SVG and PDF, flat and in 3D.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <set>

#include "support/pdf_text.h"
#include "support/scripted_seams.h"
#include "ui/chart/chart_export.h"
#include "ui/chart/chart_print.h"
#include "ui/chart/chart_render.h"
#include "ui/chart_samples.h"

namespace pelmora::chart {
namespace {

using test::categoryChart;
using test::monthlyChart;

// How many different colours an image holds (a blank image holds one).
int colourCount(const QImage& image) {
    // Samples only every third pixel in each direction, so the result is a lower bound on the real
    // colour count. An 800x500 image gives 267x167 samples.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// The share of pixels that differ between two images of one size.
double difference(const QImage& a, const QImage& b) {
    // The sampling grid is taken from a's size, so b must be at least as large as a. `all` counts
    // the samples, e.g. 300x200 = 60000 for a 600x400 image, so a share of 0.02 means 1200
    // differing samples.
    int differ = 0, all = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2, ++all) differ += a.pixel(x, y) != b.pixel(x, y);
    }
    return static_cast<double>(differ) / all;
}

// The texts of an SVG document's text elements, concatenated.
QString svgTexts(const QByteArray& svg, bool* wellFormed) {
    QXmlStreamReader xml(svg);
    QString texts;
    while (!xml.atEnd()) {
        // Each text element contributes its text, including text in child elements, followed by
        // '|'. The separator stops a label from matching across the end of one element and the
        // start of the next.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("text")) {
            texts += xml.readElementText(QXmlStreamReader::IncludeChildElements) + QLatin1Char('|');
        }
    }
    *wellFormed = !xml.hasError();
    return texts;
}

// Pairs a series kind with the name used in trace messages and file names.
struct Kind {
    const char* name;
    SeriesKind kind;
    QStringList labels;  // texts every picture of this kind shows
};

// Built once on the first call. Bar and line both use the 24-month sample chart and the pie uses
// the ten-category one, as chosen by sampleChart, so their expected labels differ.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all{
        {"bar", SeriesKind::Bar, {QStringLiteral("收支分析图"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("1月")}},
        {"line", SeriesKind::Line, {QStringLiteral("收支分析图"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("5月")}},
        {"pie", SeriesKind::Pie, {QStringLiteral("分类汇总情况"), QStringLiteral("餐饮"), QStringLiteral("住房物业"), QStringLiteral("%")}}};
    return all;
}

class ChartRenderTest : public ::testing::Test {
protected:
    // Every test gets its own temporary directory, removed when the fixture is destroyed.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    // Tests below queue answers in seams.files (paths and file types) and read back
    // seams.prompter, which records the messages shown.
    test::ScopedSeams seams;
};

// Covers 3 kinds in flat and 3D mode, which makes 6 cases, each exported as PNG, SVG and PDF under
// a base name such as "bar-3d".
TEST_F(ChartRenderTest, EverySeriesKindFlatAnd3DGivesValidPngSvgAndPdfWithItsTexts) {
    for (const Kind& k : kinds()) {
        for (bool in3D : {false, true}) {
            SCOPED_TRACE(std::string(k.name) + (in3D ? " 3D" : " flat"));
            Chart c;
            test::sampleChart(c, k.kind);
            c.set3D(in3D);
            const QString base = dir.filePath(QString::fromLatin1(k.name) + (in3D ? "-3d" : "-flat"));

            ASSERT_TRUE(SaveChartImage(c, base + ".png", ImageKind::Png, QSize(800, 500)));
            const QImage png(base + ".png");
            ASSERT_EQ(png.size(), QSize(800, 500));
            // Forty sampled colours separates a drawn chart, with its gradients and text, from a
            // blank or nearly blank picture.
            EXPECT_GT(colourCount(png), 40) << "a drawn chart, not a blank picture";

            ASSERT_TRUE(SaveChartImage(c, base + ".svg", ImageKind::Svg, QSize(800, 500)));
            QFile svgFile(base + ".svg");
            ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
            bool wellFormed = false;
            const QString texts = svgTexts(svgFile.readAll(), &wellFormed);
            EXPECT_TRUE(wellFormed);
            // The labels must be written as SVG text elements, not as outlines, or they would not
            // appear in the collected texts.
            for (const QString& label : k.labels) EXPECT_TRUE(texts.contains(label)) << label.toStdString();

            const QString pdf = base + ".pdf";
            {
                QPdfWriter writer(pdf);
                writer.setPageSize(QPageSize(QPageSize::A4));
                writer.setPageOrientation(QPageLayout::Landscape);
                writer.setPageMargins(QMarginsF(0, 0, 0, 0));
                QPainter painter(&writer);
                // With zero margins, the target rectangle is the whole landscape A4 page in device
                // units, and the writer's resolution is passed with it.
                DrawChartOnPaper(c, painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())),
                                 writer.resolution());
            }
            // Without the PDF text tool only the text check is skipped. The PDF has still been
            // written, and `continue` moves on to the next mode.
            if (!test::PdfToTextAvailable()) continue;
            const QString pdfText = test::PdfPages(pdf).join(QString());
            for (const QString& label : k.labels) {
                EXPECT_TRUE(test::PdfTextHolds(pdfText, label)) << label.toStdString() << " in " << pdfText.toStdString();
            }
        }
    }
}

// A name ending in .bmp or .png, in any case, is kept and decides the format even against the
// dialog type. Any other name gets the chosen type's extension in upper case appended. For
// example, "d.wmf" with type 0 becomes "d.wmf.BMP".
TEST_F(ChartRenderTest, BitmapFilesAreValidBitmapsAndNamesWithoutAKnownExtensionBecomeBmp) {
    Chart c;
    test::sampleChart(c, SeriesKind::Bar);
    c.setDisplaySize(QSizeF(640, 400));
    struct Case {
        QString chosen;
        int type;  // the file type chosen in the dialog: BMP, PNG, SVG
        QString written;
        const char* format;
    };
    const Case cases[] = {{"a.BMP", 0, "a.BMP", "bmp"},
                          {"b.png", 0, "b.png", "png"},
                          {"c", 0, "c.BMP", "bmp"},
                          {"d.wmf", 0, "d.wmf.BMP", "bmp"},
                          {"e", 1, "e.PNG", "png"},
                          {"f.bmp", 1, "f.bmp", "bmp"},
                          {"g.chart", 1, "g.chart.PNG", "png"}};
    for (const Case& t : cases) {
        // Each iteration queues exactly one path and one type for the scripted file dialog that
        // SaveChartImageAs consumes.
        seams.files.paths.push_back(dir.filePath(t.chosen));
        seams.files.fileTypes.push_back(t.type);
        ASSERT_TRUE(SaveChartImageAs(c)) << t.chosen.toStdString();
        QImage image;
        // The format is given explicitly, so the file's content is checked rather than its
        // extension.
        ASSERT_TRUE(image.load(dir.filePath(t.written), t.format)) << t.written.toStdString();
        QFile file(dir.filePath(t.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const bool png = t.format == std::string("png");
        EXPECT_EQ(file.read(png ? 4 : 2), png ? QByteArray("\x89PNG") : QByteArray("BM"))
            << "the file starts with the signature of its type";
        // The size comes from the display size set above, not from a fixed export size.
        EXPECT_EQ(image.size(), QSize(640, 400)) << "the size the chart was shown at";
    }
    // The first dialog call received the chart image filter and a directory as its starting point.
    EXPECT_EQ(seams.files.calls.front().filter, ChartImageFilter());
    EXPECT_TRUE(QFileInfo(seams.files.calls.front().dir).isDir()) << "no name proposed";

    // A path inside a folder that does not exist makes the save fail with exactly one message that
    // names the path.
    seams.files.paths.push_back(dir.filePath("missing-folder/x.png"));
    EXPECT_FALSE(SaveChartImageAs(c));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{QStringLiteral("图像文件无法保存：") + dir.filePath("missing-folder/x.png")});
    // No answer is queued, so the dialog yields nothing. The call fails without a second message,
    // which is why asked stays at one.
    EXPECT_FALSE(SaveChartImageAs(c)) << "cancelled";
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
}

TEST_F(ChartRenderTest, The3DOptionsChangeThePicture) {
    for (SeriesKind kind : {SeriesKind::Bar, SeriesKind::Line, SeriesKind::Pie}) {
        Chart c;
        test::sampleChart(c, kind);
        const QSize size(600, 400);
        // Each setting change below is measured against the 3D picture `deep`, not against the
        // flat one.
        const QImage flat = RenderChartImage(c, size);
        c.set3D(true);
        const QImage deep = RenderChartImage(c, size);
        EXPECT_GT(difference(flat, deep), 0.02) << "3D differs from flat";

        // Builds a fresh chart with c's whole 3D view, 3D switched on included, so the single
        // setter applied is the only difference from `deep`.
        auto changed = [&](auto set) {
            Chart other;
            test::sampleChart(other, kind);
            other.setView3D(c.view3D());
            set(other);
            return difference(deep, RenderChartImage(other, size));
        };
        EXPECT_GT(changed([](Chart& o) { o.set3DElevation(320); }), 0.01) << "elevation";
        EXPECT_GT(changed([](Chart& o) { o.set3DRotation(20); }), 0.01) << "rotation";
        EXPECT_GT(changed([](Chart& o) { o.set3DZoom(60); }), 0.02) << "zoom";
        EXPECT_GT(changed([](Chart& o) { o.set3DHorizontalOffset(40); }), 0.01) << "offset";
        EXPECT_GT(changed([](Chart& o) { o.set3DVerticalOffset(40); }), 0.01) << "offset";
    }
}

TEST_F(ChartRenderTest, ZoomEnlargesThePlotAndUndoZoomRestoresIt) {
    Chart c;
    categoryChart(c, SeriesKind::Bar, 8);
    const QImage whole = RenderChartImage(c, QSize(600, 400));
    // Zoom steps multiply: two steps of 110 % give 1.1 × 1.1 = 1.21, not 1.2.
    c.zoomPercent(110);
    c.zoomPercent(110);
    EXPECT_NEAR(c.zoom(), 1.21, 1e-9);
    EXPECT_GT(difference(whole, RenderChartImage(c, QSize(600, 400))), 0.02);
    // One undo clears both zoom steps at once. The picture then matches the unzoomed one exactly,
    // so the drawing depends only on the chart state.
    c.undoZoom();
    EXPECT_FALSE(c.zoomed());
    EXPECT_EQ(difference(whole, RenderChartImage(c, QSize(600, 400))), 0.0);
}

TEST_F(ChartRenderTest, LegendLinesFollowTheTextStyleAndListSeriesWhenThereAreSeveral) {
    Chart c;
    Series s(SeriesKind::Pie);
    s.points = {{30, QStringLiteral("收入"), {}}, {10, QStringLiteral("支出"), {}}};
    c.addSeries(s);
    struct Case {
        LegendTextStyle style;
        QString text;
        QString right;
    };
    // 30 of 30 + 10 is 75 %. Right styles put the percent or value in the separate right column,
    // while left styles prefix the text with it and a space.
    const Case cases[] = {{LegendTextStyle::Plain, "收入", ""},
                          {LegendTextStyle::RightPercent, "收入", "75%"},
                          {LegendTextStyle::LeftPercent, "75% 收入", ""},
                          {LegendTextStyle::RightValue, "收入", "30"},
                          {LegendTextStyle::LeftValue, "30 收入", ""}};
    for (const Case& t : cases) {
        c.setLegendTextStyle(t.style);
        const auto entries = LegendEntries(c);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].text, t.text);
        EXPECT_EQ(entries[0].right, t.right);
        EXPECT_NE(entries[0].color, entries[1].color) << "each slice its own colour";
    }
    // monthlyChart replaces the pie with two line series of 3 points each. The legend then has 2
    // entries, one per series, not 6 points.
    monthlyChart(c, SeriesKind::Line, 3);
    const auto series = LegendEntries(c);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].text, QStringLiteral("收入"));
    EXPECT_EQ(series[0].color, QColor(0xD9, 0x3F, 0x3F)) << "the series' own colour";
}

TEST_F(ChartRenderTest, EmptyChartsDrawWithoutSeries) {
    Chart c;
    c.setTitleText(QStringLiteral("空"));
    // A title alone on the background must still give more than one sampled colour.
    EXPECT_GT(colourCount(RenderChartImage(c, QSize(300, 200))), 1) << "title on the background";
    Series empty(SeriesKind::Pie);
    c.addSeries(empty);
    c.set3D(true);
    // These renders check nothing: they only have to return, covering an empty pie in 3D, an
    // all-zero bar series and a 1x1 image.
    RenderChartImage(c, QSize(300, 200));
    Series zeros(SeriesKind::Bar);
    zeros.points = {{0, "a", {}}, {0, "b", {}}};
    c.setSeries(0, zeros);
    RenderChartImage(c, QSize(300, 200));
    RenderChartImage(c, QSize(1, 1));
    // Values no sum can use are drawn as nothing rather than bringing the drawing down.
    for (SeriesKind kind : {SeriesKind::Bar, SeriesKind::Line, SeriesKind::Pie}) {
        Series odd(kind);
        odd.marksVisible = true;
        // NaN, infinity, a huge negative value and one ordinary value, with marks switched on so
        // their labels are drawn as well.
        odd.points = {{qQNaN(), "a", {}}, {qInf(), "b", {}}, {-1e300, "c", {}}, {5, "d", {}}};
        c.setSeries(0, odd);
        for (bool in3D : {false, true}) {
            c.set3D(in3D);
            RenderChartImage(c, QSize(300, 200));
            // The SVG path is exercised too, in both modes.
            ChartSvg(c, QSize(300, 200));
        }
    }
}

}  // namespace
}  // namespace pelmora::chart
