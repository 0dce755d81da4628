/*
 * Turns a chart's print settings into geometry on a sheet: percent margins become the target
 * rectangle, the print resolution and the device DPI become a scale, and proportional margins
 * follow the chart's on-screen shape. DrawChartOnPaper passes that rectangle and scale to
 * DrawChart.
 */
#include "ui/chart/chart_print.h"

#include <algorithm>
#include <cmath>

#include "ui/chart/chart_render.h"

namespace pelmora::chart {

QRectF PrintRect(const PrintMargins& m, const QRectF& paper) {
    return QRectF(QPointF(paper.left() + m.left * paper.width() / 100.0,
                          paper.top() + m.top * paper.height() / 100.0),
                  QPointF(paper.right() - m.right * paper.width() / 100.0,
                          paper.bottom() - m.bottom * paper.height() / 100.0));
}

double PrintScale(int resolution, double deviceDpi) {
    // Only negative resolutions change anything: -50 gives finer 1.5, and positive values clamp to
    // 1. At 600 dpi and -100 the scale is 600 / 96 / 2 = 3.125.
    const double finer = 1.0 + std::clamp(-resolution, 0, 100) / 100.0;
    return deviceDpi / 96.0 / finer;
}

PrintMargins ProportionalMargins(const QSizeF& chartSize, const QSizeF& paperSize) {
    PrintMargins m{10, 10, 10, 10};
    if (chartSize.isEmpty() || paperSize.isEmpty()) return m;
    const double availW = paperSize.width() * 0.8;
    const double availH = paperSize.height() * 0.8;
    const double shape = chartSize.width() / chartSize.height();
    double w = availW, h = availW / shape;
    if (h > availH) {
        h = availH;
        w = availH * shape;
    }
    // Example: on a 200x100 sheet a square chart first gets w = 160, so h = 160, which exceeds 80;
    // both become 80, so side = 30 and upDown = 10 percent.
    const int side = static_cast<int>(std::lround((paperSize.width() - w) / 2 * 100 / paperSize.width()));
    const int upDown = static_cast<int>(std::lround((paperSize.height() - h) / 2 * 100 / paperSize.height()));
    // Capping at 49 keeps each pair of opposite margins under 100 percent in total.
    m.left = m.right = std::clamp(side, 0, 49);
    m.top = m.bottom = std::clamp(upDown, 0, 49);
    return m;
}

void DrawChartOnPaper(const Chart& chart, QPainter& painter, const QRectF& paper, double deviceDpi) {
    const QRectF target = PrintRect(chart.printMargins(), paper);
    // Margins that meet or cross leave an empty rectangle, and nothing is drawn.
    if (target.width() <= 0 || target.height() <= 0) return;
    DrawChart(chart, painter, target, PrintScale(chart.printResolution(), deviceDpi));
}

}  // namespace pelmora::chart
