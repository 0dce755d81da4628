// The chart widget shows its chart and follows every change of it.

#include "ui/chart/chart_widget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "ui/chart_samples.h"

namespace pelmora::chart {
namespace {

// Counts the paint events reaching the watched object. Returning false lets painting go ahead as
// usual.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST(ChartWidget, AChangeOfTheChartPaintsTheWidgetAgain) {
    ChartWidget w;
    w.resize(300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    PaintCounter counter;
    // The filter is installed only after exposure, and pending events are processed before
    // `before` is read, so only paints caused by the title change are counted.
    w.installEventFilter(&counter);
    QCoreApplication::processEvents();
    const int before = counter.paints;
    w.chart().setTitleText(QStringLiteral("标题"));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, before);
}

TEST(ChartWidget, DrawsItsChartAgainAfterEachChangeAndKeepsItsSize) {
    ChartWidget w;
    w.resize(500, 320);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The chart's display size follows the widget's size when it is shown and again after each
    // resize.
    EXPECT_EQ(w.chart().displaySize(), QSizeF(500, 320));

    // grab() renders the widget immediately, so each image reflects the chart just after the
    // change before it.
    const QImage empty = w.grab().toImage();
    test::monthlyChart(w.chart(), SeriesKind::Bar, 12);
    const QImage bars = w.grab().toImage();
    EXPECT_NE(empty, bars);
    w.chart().setLegendVisible(false);
    const QImage noLegend = w.grab().toImage();
    EXPECT_NE(bars, noLegend);
    w.chart().set3D(true);
    EXPECT_NE(noLegend, w.grab().toImage());

    w.resize(300, 200);
    EXPECT_EQ(w.chart().displaySize(), QSizeF(300, 200));
}

TEST(ChartWidget, ZoomGlidesInTheGivenNumberOfFramesOrAtOnce) {
    ChartWidget w;
    test::categoryChart(w.chart(), SeriesKind::Bar, 8);
    w.resize(300, 200);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.chart().zoomPercent(110);
    // Without animation steps the shown zoom jumps straight to the chart's zoom.
    EXPECT_DOUBLE_EQ(w.shownZoom(), 1.1) << "no animation by default";

    w.setZoomAnimationSteps(10);
    w.chart().zoomPercent(110);
    EXPECT_DOUBLE_EQ(w.shownZoom(), 1.1) << "starts where it was";
    std::vector<double> seen;
    // qWaitFor keeps processing events for up to 3000 ms. `seen` records each distinct shown zoom
    // on the way, and ascending order means the glide never steps back.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        if (seen.empty() || seen.back() != w.shownZoom()) seen.push_back(w.shownZoom());
        return w.shownZoom() == w.chart().zoom();
    }, 3000));
    EXPECT_DOUBLE_EQ(w.shownZoom(), 1.21);
    EXPECT_GE(seen.size(), 3u) << "steps on the way";
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    w.chart().undoZoom();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.shownZoom() == 1.0; }, 3000));
}

}  // namespace
}  // namespace pelmora::chart
