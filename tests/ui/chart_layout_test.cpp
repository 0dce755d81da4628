// The chart's layout arithmetic, and that the texts of crowded charts never overlap.

#include "ui/chart/chart_layout.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QLineF>
#include <QRegularExpression>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "ui/chart/chart_export.h"
#include "ui/chart/chart_print.h"
#include "ui/chart_samples.h"

namespace pelmora::chart {
namespace {

// Each expected scale includes zero and ends on whole multiples of its step. For example,
// 1200..9800 over 5 ticks has its low pulled down to 0, giving 0..10000 in steps of 2000.
// -350..820 over 6 ticks gives a step of 200 and ends of -400 and 1000. An empty range such as
// 0..0 still becomes 0..1 in steps of 0.2, and an all-negative range such as -5..-1 is lifted to
// end at 0.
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

// Per the messages, a label needs its width plus a 6 pixel gap. 25 pixels of room per label for a
// 20-pixel label falls one short, so every second label is kept. With 8 pixels each and a 30-pixel
// label, 36 / 8 = 4.5 is rounded up to 5. Zero room still gives 1, never a division by zero.
TEST(ChartLayout, LabelStepLeavesOutLabelsThatWouldNotFit) {
    EXPECT_EQ(LabelStep(40, 20), 1);
    EXPECT_EQ(LabelStep(26, 20), 1) << "20 plus a 6 pixel gap fits exactly";
    EXPECT_EQ(LabelStep(25, 20), 2);
    EXPECT_EQ(LabelStep(8, 30), 5);
    EXPECT_EQ(LabelStep(0, 30), 1);
}

// For every case, each label must stay half a line inside top and bottom, and the labels must keep
// the order of their wishes. Where PieLabelCapacity says they all fit, neighbours must be at least
// a line apart; otherwise they need only move strictly downward.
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
        // A stable sort keeps equal wishes, as in the thirty labels at 150, in index order, which
        // is the order the spread must keep for them.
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
    // The three wishes form one crowd centred on their mean, 52, and are placed 14 apart as 38,
    // 52, 66 in order of their wishes. They come back in input order, so the wish 50 gets 38.
    EXPECT_EQ(SpreadLabels({52, 50, 54}, line, 0, 300), (std::vector<double>{52, 38, 66}))
        << "a crowd spreads round where it wished to be";
    // The first crowd's mean of 3 would put a label at -4, so it is held at top + 7 and gives 7
    // and 21. The second crowd centres on 200.5, giving 193.5 and 207.5.
    EXPECT_EQ(SpreadLabels({2, 4, 200, 201}, line, 0, 300), (std::vector<double>{7, 21, 193.5, 207.5}))
        << "held off the edge, and each crowd on its own";
}

// The mid-angles and sizes of a pie's slices drawn clockwise from twelve o'clock, as the chart
// draws them.
std::vector<PieLabelWish> pieWishes(const std::vector<double>& values, double textWidth) {
    // Angles are in degrees counter-clockwise from three o'clock, so 90 is twelve o'clock and a
    // negative span turns clockwise. For 5, 3, 2, the spans are -180, -108 and -72, and the
    // mid-angles are 0, -144 and -234. The weight is the slice's size in degrees.
    double total = 0;
    for (double v : values) total += v;
    std::vector<PieLabelWish> wishes;
    double angle = 90;
    for (double v : values) {
        const double span = -360.0 * v / total;
        wishes.push_back({angle + span / 2, std::abs(span), textWidth});
        angle += span;
    }
    return wishes;
}

// A flat pie with labels of a 15 pixel font, 18 pixels apart when there is room.
PieFrame flatPie(QPointF centre, double radius, const QRectF& bounds) {
    PieFrame f;
    f.centre = centre;
    f.rx = f.ry = radius;
    f.bounds = bounds;
    f.lineHeight = 18;
    f.fontHeight = 15;
    return f;
}

// Whether segments a-b and c-d cross or touch (not counting a shared end).
bool segmentsMeet(QPointF a, QPointF b, QPointF c, QPointF d) {
    // Only a proper crossing counts. Each segment's ends must lie strictly on opposite sides of
    // the other's line, so any zero cross product, as for a shared end, an end lying on the other
    // segment, or collinear pieces, gives false.
    const auto cross = [](QPointF o, QPointF p, QPointF q) {
        return (p.x() - o.x()) * (q.y() - o.y()) - (p.y() - o.y()) * (q.x() - o.x());
    };
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether a point lies inside the pie: its top disc, its wall or its bottom disc.
bool insidePie(const PieFrame& f, QPointF p) {
    // The discs are tested on the normalised ellipse with 0.99 rather than 1, and the wall is
    // narrowed by half a pixel, so points on the rim itself are not counted as inside. For a flat
    // pie the wall is 0: both discs coincide and the wall test is empty.
    const auto inDisc = [&](double cy) {
        const double x = (p.x() - f.centre.x()) / f.rx, y = (p.y() - cy) / f.ry;
        return x * x + y * y < 0.99;
    };
    const bool inWall = std::abs(p.x() - f.centre.x()) < f.rx - 0.5 && p.y() > f.centre.y() &&
                        p.y() < f.centre.y() + f.wall;
    return inDisc(f.centre.y()) || inDisc(f.centre.y() + f.wall) || inWall;
}

TEST(ChartLayout, PieLabelsStandBesideTheirSlicesWithoutOverlapOrCrossing) {
    std::vector<double> thirty;  // a household's spending: the rent, then falling fast
    // The rent is 4800, then 1500 falling by 11 % per slice, down to about 57 for the last.
    for (int i = 0; i < 30; ++i) thirty.push_back(i == 0 ? 4800 : 1500 * std::pow(0.89, i - 1));
    std::vector<double> tinyButOne(20, 1.0);
    // With 2000 and twenty 1s, each tiny slice is 360 / 2020, about 0.18 degrees, far below the
    // 7.2 degrees that guarantee a label. Only the large slice is sure to keep its label.
    tinyButOne.insert(tinyButOne.begin(), 2000.0);
    const std::vector<double> three{5, 3, 2};
    const PieFrame flat = flatPie({350, 250}, 150, QRectF(0, 40, 700, 420));
    PieFrame tilted = flat;  // the 3D look of the statistics
    tilted.ry = 80;
    tilted.wall = 30;
    PieFrame low = tilted;  // less height than thirty labels need
    // Labels are 15 pixels high, so this 220-pixel height holds 14 per side, fewer than the thirty
    // slices need.
    low.bounds = QRectF(0, 140, 700, 220);
    struct Case {
        const char* name;
        const std::vector<double>& values;
        PieFrame frame;
        double textWidth;
        bool full;  // a crowded side holds as many labels as its height takes at the least distance
        size_t leastShown;
    };
    // The tiny slices crowd at twelve o'clock: the room above the pie fills with their labels
    // (60 pixels above the flat pie, 130 above the tilted one).
    const Case cases[] = {
        {"three slices", three, flat, 80, true, 3},
        {"three slices in 3D", three, tilted, 80, true, 3},
        {"thirty slices", thirty, flat, 70, false, 0},
        {"thirty slices in 3D", thirty, tilted, 70, false, 0},
        {"thirty slices in 3D, low", thirty, low, 70, true, 0},
        {"all tiny but one", tinyButOne, flat, 60, false, 1 + 3},
        {"all tiny but one in 3D", tinyButOne, tilted, 60, false, 1 + 7},
        {"long texts", thirty, tilted, 400, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PieFrame& f = c.frame;
        const std::vector<PieLabelWish> wishes = pieWishes(c.values, c.textWidth);
        const std::vector<PieLabelPlace> places = LayoutPieLabels(f, wishes);
        ASSERT_EQ(places.size(), wishes.size());
        EXPECT_GE(std::count_if(places.begin(), places.end(), [](const PieLabelPlace& p) { return p.shown; }),
                  static_cast<std::ptrdiff_t>(c.leastShown));
        for (bool right : {false, true}) {
            std::vector<size_t> side, shown;
            for (size_t i = 0; i < places.size(); ++i) {
                if (places[i].right != right) continue;
                side.push_back(i);
                if (places[i].shown) shown.push_back(i);
            }
            // Labels go only for want of room, the smallest first; a slice of a fiftieth of the
            // pie or more always keeps its label.
            const size_t room = static_cast<size_t>(f.bounds.height() / f.fontHeight);
            EXPECT_LE(shown.size(), std::min(side.size(), room));
            if (c.full && side.size() > room) {
                EXPECT_EQ(shown.size(), room) << "packed at the font's height";
            }
            for (size_t i : side) {
                // 360 / 50 = 7.2 degrees is a fiftieth of the pie.
                EXPECT_TRUE(places[i].shown || wishes[i].weight < 360 / 50.0) << i;
                for (size_t j : shown) {
                    // A hidden label's weight may not exceed that of any shown label on its side.
                    EXPECT_TRUE(places[i].shown || wishes[i].weight <= wishes[j].weight) << "smallest go first";
                }
            }
            // Top to bottom in the order of their slices.
            std::vector<size_t> byText = shown, bySlice = shown;
            std::sort(byText.begin(), byText.end(), [&](size_t a, size_t b) {
                return places[a].textBox.center().y() < places[b].textBox.center().y();
            });
            std::stable_sort(bySlice.begin(), bySlice.end(), [&](size_t a, size_t b) {
                return places[a].knee.y() < places[b].knee.y();
            });
            // Texts are sorted by their centres and slices by the heights of their knees. Equal
            // lists mean no two labels on a side swap places from top to bottom.
            EXPECT_EQ(byText, bySlice) << (right ? "right" : "left");
        }
        for (size_t i = 0; i < places.size(); ++i) {
            const PieLabelPlace& a = places[i];
            if (!a.shown) continue;
            SCOPED_TRACE(i);
            // A label stands on the right exactly when its slice's mid-angle points right or
            // straight up or down, cos >= 0.
            EXPECT_EQ(a.right, std::cos(wishes[i].midAngle * M_PI / 180) >= 0) << "on its slice's side";
            EXPECT_TRUE(f.bounds.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(a.textBox));
            EXPECT_GE(a.textBox.height(), f.fontHeight - 1e-9);
            // A long text may be narrowed, but never below the smaller of its own width and two
            // font heights. For the 400-pixel texts that floor is 30 pixels.
            EXPECT_GE(a.textBox.width(), std::min(c.textWidth, 2 * f.fontHeight) - 1e-9);
            EXPECT_GE(a.textBox.center().y(), a.end.y() - 1e-9);
            EXPECT_LE(a.textBox.center().y(), a.end.y() + 1e-9);
            const QPointF line[] = {a.anchor, a.knee, a.elbow, a.end};
            // Each leader runs anchor, knee, elbow, end. Only the 39 inner points of each piece
            // are sampled, so the anchor, which lies on the pie's edge, is not counted as inside
            // the pie.
            for (int k = 0; k + 1 < 4; ++k) {
                for (int step = 1; step < 40; ++step) {
                    const QPointF at = line[k] + (line[k + 1] - line[k]) * (step / 40.0);
                    EXPECT_FALSE(insidePie(f, at)) << "leader across the pie, piece " << k;
                }
            }
            // A 9 by 5 grid of points over the text box, corners included.
            for (double x = 0; x <= 1; x += 0.125) {
                for (double y = 0; y <= 1; y += 0.25) {
                    const QPointF at(a.textBox.left() + x * a.textBox.width(), a.textBox.top() + y * a.textBox.height());
                    EXPECT_FALSE(insidePie(f, at)) << "text over the pie";
                }
            }
            for (size_t j = i + 1; j < places.size(); ++j) {
                const PieLabelPlace& b = places[j];
                if (!b.shown) continue;
                // Shrinking one box by a hundredth of a pixel lets boxes that merely share an edge
                // pass.
                EXPECT_FALSE(a.textBox.adjusted(0.01, 0.01, -0.01, -0.01).intersects(b.textBox)) << "with " << j;
                const QPointF other[] = {b.anchor, b.knee, b.elbow, b.end};
                for (int k = 0; k + 1 < 4; ++k) {
                    for (int m = 0; m + 1 < 4; ++m) {
                        EXPECT_FALSE(segmentsMeet(line[k], line[k + 1], other[m], other[m + 1]))
                            << "leaders cross: " << j << " pieces " << k << ", " << m;
                    }
                    // Here both ends of each piece are sampled, so a leader may not even end
                    // inside another label's text.
                    for (int step = 0; step <= 40; ++step) {
                        EXPECT_FALSE(b.textBox.contains(line[k] + (line[k + 1] - line[k]) * (step / 40.0)))
                            << "leader through the text of " << j;
                        EXPECT_FALSE(a.textBox.contains(other[k] + (other[k + 1] - other[k]) * (step / 40.0)))
                            << "leader of " << j << " through the text";
                    }
                }
            }
        }
    }
}

TEST(ChartLayout, PieLabelsWithRoomStayLevelWithTheirSlices) {
    // With plenty of room around three slices, no label needs to move up or down: the elbow stays
    // level with the knee and the whole leader stays under 30 pixels.
    const PieFrame f = flatPie({300, 200}, 120, QRectF(0, 0, 600, 400));
    const std::vector<PieLabelPlace> places = LayoutPieLabels(f, pieWishes({5, 3, 2}, 60));
    for (const PieLabelPlace& p : places) {
        ASSERT_TRUE(p.shown);
        EXPECT_DOUBLE_EQ(p.elbow.y(), p.knee.y()) << "no need to move";
        EXPECT_LT(QLineF(p.anchor, p.end).length(), 30) << "a short leader";
    }
}

TEST(ChartLayout, ElevationAndRotationTurnTheDepth) {
    // Elevation 360 with rotation 360 is the straight-on view, where depth goes only sideways.
    // Screen y grows downward, so an elevation of 331 lifts the depth and 30 lowers it. A rotation
    // of 180 turns it left, and 345 gives less sideways reach than 360.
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
    // The straight-on pie is a flat circle. Per the checks that follow, the steeper view at 316
    // gives a flatter ellipse and a taller wall than the shallower one at 345.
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
    // Margins are percentages of the paper, given as left, top, right, bottom. On 1000 by 500
    // paper, 10, 20, 30, 40 give left 100, top 100, right 1000 - 300 = 700 and bottom 500 - 200 =
    // 300.
    EXPECT_EQ(PrintRect({10, 20, 30, 40}, paper), QRectF(QPointF(100, 100), QPointF(700, 300)));
    // 600 / 96 = 6.25 at 0. At -100 the scale halves to 3.125, and 50 with 96 gives 96 / 96 = 1.
    EXPECT_DOUBLE_EQ(PrintScale(0, 600), 6.25);
    EXPECT_DOUBLE_EQ(PrintScale(-100, 600), 3.125) << "finest: half the size";
    EXPECT_DOUBLE_EQ(PrintScale(50, 96), 1.0) << "out of range counts as normal";

    // A wide chart on landscape paper: full width less 10 % each side, centred up and down.
    const PrintMargins wide = ProportionalMargins({600, 200}, {1000, 700});
    // A 600 by 200 chart widened to 800 is about 266.7 high, which leaves (700 - 266.7) / 2, about
    // 216.7, or 31 % of the height, above and below.
    EXPECT_EQ(wide, (PrintMargins{10, 31, 10, 31}));
    const PrintMargins tall = ProportionalMargins({300, 600}, {1000, 700});
    // A 300 by 600 chart is 560 high at 80 % of 700, and therefore 280 wide, which leaves (1000 -
    // 280) / 2 = 360, or 36 %. On the 1000 by 700 paper that gives a 280 by 560 rectangle, a ratio
    // of 0.5.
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
    // Group 1 is the matrix of a group; groups 2 to 5 are a text's x, baseline, font size and
    // content. Only texts whose attributes come in that order and hold no nested markup match.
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
            // Each matrix replaces the transform rather than composing with it. QTransform's
            // six-argument order is the same as SVG's matrix(a, b, c, d, e, f).
            transform = QTransform(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(),
                                   v[4].toDouble(), v[5].toDouble());
            continue;
        }
        QFont font(QStringLiteral("宋体"));
        // Boxes are measured in a fixed font at the size written in the SVG, truncated to whole
        // pixels. The box spans from the ascent above the baseline over the font's full height.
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
        // Non-pie charts of 24 points use the monthly sample and all others the category sample.
        // Each render must yield more than ten texts, none shortened with an ellipsis and no two
        // overlapping.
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
        // A four-slice pie is drawn with the legend on each side in turn. The category "交通" must
        // appear exactly once, within the outer quarter of the image on the legend's side, and not
        // at all once the legend is hidden.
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
