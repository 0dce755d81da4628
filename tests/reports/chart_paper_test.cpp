// The sheet of the chart print preview: paper and chart rectangles, the hit test and dragging.

#include "reports/chart_paper.h"

#include <gtest/gtest.h>

namespace pelmora::reports {
namespace {

TEST(ChartPaper, PaperTakesNinetyPercentOfTheControlAlongTheSheetsLongSide) {
    struct Case {
        QSize page, client;
        SheetRect expected;
    };
    const Case cases[] = {
        // Upright A4 (210 x 297) on 400 x 300: height 270, width 191, centred across, 15 down.
        {{210, 297}, {400, 300}, {104, 15, 295, 285}},
        // Landscape: width 360, height 360 * 210 / 297 = 255, 20 from the left, centred down.
        {{297, 210}, {400, 300}, {20, 22, 380, 277}},
        // A square sheet counts as not upright.
        {{100, 100}, {200, 100}, {10, -40, 190, 140}},
        // No page known: the control's height.
        {{0, 0}, {200, 100}, {10, 0, 190, 100}},
        // An odd difference is split with the extra pixel on the right.
        {{210, 297}, {401, 300}, {105, 15, 296, 285}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaperRect(c.page, c.client), c.expected) << c.page.width() << "x" << c.page.height();
    }
}

TEST(ChartPaper, ChartRectangleAndMarginsConvertBothWays) {
    const SheetRect paper{20, 22, 380, 277};  // 360 x 255
    const chart::PrintMargins m{10, 20, 15, 5};
    const SheetRect r = ChartRectOnPaper(paper, m);
    EXPECT_EQ(r, (SheetRect{56, 73, 326, 264}));
    EXPECT_EQ(MarginsOf(r, paper), m);
    EXPECT_EQ(ChartRectOnPaper(paper, {0, 0, 0, 0}), paper);
}

TEST(ChartPaper, HitTestFindsCornersBeforeEdgesAndEdgesBeforeTheInside) {
    const SheetRect c{100, 100, 300, 200};
    struct Case {
        QPoint at;
        DragMode mode;
    };
    const Case cases[] = {
        {{102, 97}, DragMode::TopLeft},    {{96, 204}, DragMode::BottomLeft},
        {{304, 100}, DragMode::TopRight},  {{300, 196}, DragMode::BottomRight},
        {{104, 150}, DragMode::Left},      {{295, 150}, DragMode::Move},
        {{296, 150}, DragMode::Right},     {{200, 104}, DragMode::Top},
        {{200, 196}, DragMode::Bottom},    {{200, 150}, DragMode::Move},
        {{95, 150}, DragMode::None},       {{105, 150}, DragMode::Move},
        // Each edge is tested on one coordinate only: far along the edge's line still counts.
        {{100, 400}, DragMode::Left},
    };
    for (const Case& c2 : cases) {
        EXPECT_EQ(HitTest(c2.at, c), c2.mode) << c2.at.x() << "," << c2.at.y();
    }
}

TEST(ChartPaper, EdgesFollowThePointerBetweenThePaperEdgeAndTheOppositeEdge) {
    const SheetRect paper{20, 20, 420, 320};
    const SheetRect c{100, 100, 300, 200};
    auto drag = [&](DragMode mode, const SheetRect& from, QPoint to) {
        return DragChartRect(mode, from, to, paper, {}, {});
    };
    EXPECT_EQ(drag(DragMode::Left, c, {60, 150}), (SheetRect{60, 100, 300, 200}));
    EXPECT_EQ(drag(DragMode::Left, c, {20, 150}), (SheetRect{20, 100, 300, 200})) << "the paper edge itself";
    EXPECT_EQ(drag(DragMode::Left, c, {299, 150}), (SheetRect{299, 100, 300, 200}));
    // Dragging the left edge on beyond the right edge leaves it at its last place to the left.
    SheetRect r = c;
    for (int x : {200, 280, 299, 300, 350, 410}) r = drag(DragMode::Left, r, {x, 150});
    EXPECT_EQ(r, (SheetRect{299, 100, 300, 200}));
    EXPECT_EQ(drag(DragMode::Right, c, {100, 150}), c) << "not onto the left edge";
    EXPECT_EQ(drag(DragMode::Bottom, c, {150, 100}), c);
    EXPECT_EQ(drag(DragMode::Top, c, {150, 30}), (SheetRect{100, 30, 300, 200}));
    EXPECT_EQ(drag(DragMode::BottomRight, c, {350, 250}), (SheetRect{100, 100, 350, 250}));
    // A corner moves each edge under its own condition.
    EXPECT_EQ(drag(DragMode::TopLeft, c, {310, 40}), (SheetRect{100, 40, 300, 200}));
    // A pointer off the paper changes nothing.
    EXPECT_EQ(drag(DragMode::Left, c, {10, 150}), c);
    EXPECT_EQ(drag(DragMode::Right, c, {420, 150}), c);
}

TEST(ChartPaper, MovingStopsAtThePaperEdgeWithoutChangingTheSize) {
    const SheetRect paper{20, 20, 420, 320};
    const SheetRect start{100, 100, 300, 200};
    const QPoint grab{200, 150};
    auto move = [&](const SheetRect& current, QPoint to) {
        return DragChartRect(DragMode::Move, current, to, paper, grab, start);
    };
    EXPECT_EQ(move(start, {230, 140}), (SheetRect{130, 90, 330, 190}));
    // Towards the top-left corner: pinned to the paper's left and top, same size.
    EXPECT_EQ(move(start, {100, 60}), (SheetRect{20, 20, 220, 120}));
    EXPECT_EQ(move(start, {21, 21}), (SheetRect{20, 20, 220, 120}));
    // Towards the bottom-right corner: taken while the far corner stays inside the paper, then
    // the rectangle stays where it was.
    SheetRect r = start;
    for (int step = 0; step <= 200; step += 10) r = move(r, grab + QPoint(step, step));
    EXPECT_EQ(r.width(), 200);
    EXPECT_EQ(r.height(), 100);
    EXPECT_LT(r.right, paper.right);
    EXPECT_LT(r.bottom, paper.bottom);
    EXPECT_GE(r.bottom, paper.bottom - 10) << "stopped within one step of the edge";
}

TEST(ChartPaper, TypedMarginsMustStayBelowAHundredWithTheOppositeOne) {
    EXPECT_FALSE(MarginAccepted(60, 50));
    EXPECT_FALSE(MarginAccepted(50, 50));
    EXPECT_TRUE(MarginAccepted(49, 50));
    EXPECT_TRUE(MarginAccepted(0, 99));
}

}  // namespace
}  // namespace pelmora::reports
