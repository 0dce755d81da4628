// The chart's layout arithmetic, and that the texts of crowded charts never overlap.

#include "ui/chart/chart_layout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>

#include "ui/chart/chart_export.h"
#include "ui/chart/chart_print.h"
#include "ui/chart_samples.h"

namespace pelmora::chart {
namespace {

TEST(ChartLayout, NiceScalesEndOnWholeStepsAndHoldZero) {
    struct Case {
        double lo, hi;
        int ticks;
        AxisScale expected;
    };
    const Case cases[] = {
        {0, 15100, 8, {0, 16000, 2000}},
        {1200, 9800, 5, {0, 10000, 2000}},
        {-350, 820, 6, {-400, 1000, 200}},
        {0, 0, 5, {0, 1, 0.2}},
        {0, 1, 5, {0, 1, 0.2}},
        {-5, -1, 4, {-6, 0, 2}},
    };
    for (const Case& c : cases) {
        const AxisScale s = NiceScale(c.lo, c.hi, c.ticks);
        EXPECT_DOUBLE_EQ(s.step, c.expected.step) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(s.low, c.expected.low) << c.lo << ".." << c.hi;
        EXPECT_DOUBLE_EQ(s.high, c.expected.high) << c.lo << ".." << c.hi;
    }
}

TEST(ChartLayout, LabelStepLeavesOutLabelsThatWouldNotFit) {
    EXPECT_EQ(LabelStep(40, 20), 1);
    EXPECT_EQ(LabelStep(26, 20), 1) << "20 plus a 6 pixel gap fits exactly";
    EXPECT_EQ(LabelStep(25, 20), 2);
    EXPECT_EQ(LabelStep(8, 30), 5);
    EXPECT_EQ(LabelStep(0, 30), 1);
}

TEST(ChartLayout, SpreadLabelsKeepTheirOrderAndDistanceInsideTheHeight) {
    const double line = 14;
    struct Case {
        std::vector<double> wishes;
        double top, bottom;
    };
    const Case cases[] = {
        {{50, 52, 54, 200}, 0, 300},            // a crowd and a loner
        {{5, 6, 7}, 0, 300},                    // crowded at the top edge
        {{295, 296, 297, 298}, 0, 300},         // crowded at the bottom edge
        {{10, 300, 40, 20, 30}, 0, 100},        // more than fit comfortably, any order
        {std::vector<double>(30, 150.0), 0, 300},  // thirty at one place
    };
    for (const Case& c : cases) {
        const std::vector<double> ys = SpreadLabels(c.wishes, line, c.top, c.bottom);
        ASSERT_EQ(ys.size(), c.wishes.size());
        std::vector<size_t> order(ys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.wishes[a] < c.wishes[b]; });
        for (size_t k = 0; k < order.size(); ++k) {
            const double y = ys[order[k]];
            EXPECT_GE(y, c.top + line / 2 - 1e-9);
            EXPECT_LE(y, c.bottom - line / 2 + 1e-9);
            if (k == 0) continue;
            const double gap = y - ys[order[k - 1]];
            if (PieLabelCapacity(line, c.top, c.bottom) >= static_cast<int>(ys.size())) {
                EXPECT_GE(gap, line - 1e-9) << "labels " << k - 1 << " and " << k;
            } else {
                EXPECT_GT(gap, 0) << "squeezed, still in order";
            }
        }
    }
    EXPECT_EQ(SpreadLabels({120}, line, 0, 300), std::vector<double>{120}) << "a free label stays put";
}

TEST(ChartLayout, ElevationAndRotationTurnTheDepth) {
    View3D v;
    v.elevation = 360;
    v.rotation = 360;
    const QPointF straight = DepthVector(v, 100);
    EXPECT_NEAR(straight.y(), 0, 1e-9) << "straight on: no height";
    EXPECT_GT(straight.x(), 0);
    v.elevation = 331;
    const QPointF above = DepthVector(v, 100);
    EXPECT_LT(above.y(), -20) << "from above the depth rises";
    v.elevation = 30;
    EXPECT_GT(DepthVector(v, 100).y(), 20) << "from below it falls";
    v.elevation = 331;
    v.rotation = 180;
    EXPECT_LT(DepthVector(v, 100).x(), 0) << "turned the other way";
    v.rotation = 345;
    EXPECT_LT(DepthVector(v, 100).x(), above.x()) << "less to the side";

    View3D pie;
    pie.elevation = 360;
    EXPECT_DOUBLE_EQ(PieTiltOf(pie).ratio, 1.0);
    EXPECT_DOUBLE_EQ(PieTiltOf(pie).wall, 0.0);
    pie.elevation = 316;
    const PieTilt steep = PieTiltOf(pie);
    pie.elevation = 345;
    const PieTilt shallow = PieTiltOf(pie);
    EXPECT_LT(steep.ratio, shallow.ratio);
    EXPECT_GT(steep.wall, shallow.wall);
}

TEST(ChartLayout, PrintRectScaleAndProportionalMargins) {
    const QRectF paper(0, 0, 1000, 500);
    EXPECT_EQ(PrintRect({10, 20, 30, 40}, paper), QRectF(QPointF(100, 100), QPointF(700, 300)));
    EXPECT_DOUBLE_EQ(PrintScale(0, 600), 6.25);
    EXPECT_DOUBLE_EQ(PrintScale(-100, 600), 3.125) << "finest: half the size";
    EXPECT_DOUBLE_EQ(PrintScale(50, 96), 1.0) << "out of range counts as normal";

    // A wide chart on landscape paper: full width less 10 % each side, centred up and down.
    const PrintMargins wide = ProportionalMargins({600, 200}, {1000, 700});
    EXPECT_EQ(wide, (PrintMargins{10, 31, 10, 31}));
    const PrintMargins tall = ProportionalMargins({300, 600}, {1000, 700});
    EXPECT_EQ(tall, (PrintMargins{36, 10, 36, 10}));
    const QRectF r = PrintRect(tall, paper.adjusted(0, 0, 0, 200));
    EXPECT_NEAR(r.width() / r.height(), 0.5, 0.03);
}

// Every text of an SVG with its box, from the text's position and the chart's font.
struct TextBox {
    QString text;
    QRectF box;
};

// QSvgGenerator writes each change of the painter's transform as a group with a matrix; the
// texts after it are in that group's coordinates.
std::vector<TextBox> textBoxes(const QByteArray& svg) {
    static const QRegularExpression element(QStringLiteral(
        "<g [^>]*transform=\"matrix\\(([^)]*)\\)\"|"
        "<text [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*font-size=\"([0-9.]+)\"[^>]*>([^<]*)</text>"));
    std::vector<TextBox> boxes;
    QTransform transform;
    const QString text = QString::fromUtf8(svg);
    for (auto it = element.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            const QStringList v = m.captured(1).split(QLatin1Char(','));
            transform = QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                                   v[4].toDouble(), v[5].toDouble());
            continue;
        }
        QFont font(QStringLiteral("宋体"));
        font.setPixelSize(static_cast<int>(m.captured(4).toDouble()));
        const QFontMetricsF metrics(font);
        const double x = m.captured(2).toDouble(), baseline = m.captured(3).toDouble();
        const QString t = m.captured(5);
        const QRectF local(x, baseline - metrics.ascent(), metrics.horizontalAdvance(t), metrics.height());
        // Shrunk by a pixel all round: touching is not overlapping.
        boxes.push_back({t, transform.mapRect(local).adjusted(1, 1, -1, -1)});
    }
    return boxes;
}

TEST(ChartLayout, TextsOfCrowdedChartsDoNotOverlap) {
    struct Case {
        const char* name;
        SeriesKind kind;
        int points;
        bool in3D;
        QSize size;
    };
    const Case cases[] = {
        {"24 months of bars", SeriesKind::Bar, 24, false, {640, 400}},
        {"24 months of bars in 3D", SeriesKind::Bar, 24, true, {640, 400}},
        {"24 months of lines", SeriesKind::Line, 24, false, {480, 320}},
        {"30 pie slices", SeriesKind::Pie, 30, false, {700, 450}},
        {"30 pie slices in 3D", SeriesKind::Pie, 30, true, {700, 450}},
        {"30 bars with values", SeriesKind::Bar, 30, false, {700, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart chart;
        if (c.kind != SeriesKind::Pie && c.points == 24) {
            test::monthlyChart(chart, c.kind, c.points);
        } else {
            test::categoryChart(chart, c.kind, c.points);
        }
        if (c.in3D) test::summary3D(chart);
        const QByteArray svg = ChartSvg(chart, c.size);
        const std::vector<TextBox> boxes = textBoxes(svg);
        ASSERT_GT(boxes.size(), 10u);
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_FALSE(boxes[i].text.contains(QChar(0x2026))) << "cut short: " << boxes[i].text.toStdString();
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_FALSE(boxes[i].box.intersects(boxes[j].box))
                    << boxes[i].text.toStdString() << " / " << boxes[j].text.toStdString();
            }
        }
    }
}

TEST(ChartLayout, TheLegendStandsOnItsSide) {
    struct Case {
        LegendAlignment alignment;
        bool (*where)(const QRectF& box, const QSize& size);
    };
    const Case cases[] = {
        {LegendAlignment::Left, [](const QRectF& b, const QSize& s) { return b.right() < s.width() / 4.0; }},
        {LegendAlignment::Right, [](const QRectF& b, const QSize& s) { return b.left() > s.width() * 3 / 4.0; }},
        {LegendAlignment::Top, [](const QRectF& b, const QSize& s) { return b.bottom() < s.height() / 4.0; }},
        {LegendAlignment::Bottom, [](const QRectF& b, const QSize& s) { return b.top() > s.height() * 3 / 4.0; }},
    };
    const QSize size(640, 400);
    for (const Case& c : cases) {
        Chart chart;
        test::categoryChart(chart, SeriesKind::Pie, 4);
        Series s = chart.series().front();
        s.marksVisible = false;  // the legend's texts are then the only labels
        chart.setSeries(0, s);
        chart.setLegendAlignment(c.alignment);
        int found = 0;
        for (const TextBox& t : textBoxes(ChartSvg(chart, size))) {
            if (t.text != QStringLiteral("交通")) continue;
            ++found;
            EXPECT_TRUE(c.where(t.box, size)) << static_cast<int>(c.alignment);
        }
        EXPECT_EQ(found, 1);
        chart.setLegendVisible(false);
        for (const TextBox& t : textBoxes(ChartSvg(chart, size))) EXPECT_NE(t.text, QStringLiteral("交通"));
    }
}

}  // namespace
}  // namespace pelmora::chart
