#pragma once
// Draws a chart into any painter: a widget, an image, an SVG generator, a PDF writer or a
// printer. The same code serves all of them, so what is printed is what is shown.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <optional>
#include <vector>

#include "ui/chart/chart.h"

namespace pelmora::chart {

// Draws `chart` filling `rect` of the painter. The chart is laid out on a canvas of
// rect.size() / scale units (text sizes in points are taken at 96 units per inch there) and
// scaled by `scale` into rect, so a printer at 600 dots per inch passes 600 / 96 to see the
// chart as on the screen, and a larger scale-down gives finer print. The painter's state is
// restored afterwards. `zoom`, when given, is the plot's zoom to draw at instead of the
// chart's own (a widget gliding from one zoom to the next).
void DrawChart(const Chart& chart, QPainter& painter, const QRectF& rect, double scale = 1.0,
               std::optional<double> zoom = std::nullopt);

// The chart drawn on a new image of that size (ARGB32 premultiplied).
QImage RenderChartImage(const Chart& chart, const QSize& size);

// One line of the legend: a colour swatch, the text, and a value or percentage written at the
// right of the legend (empty unless the text style puts it there). With one series the legend
// lists its points, with several the series.
struct LegendEntry {
    QColor color;
    QString text;
    QString right;
};
std::vector<LegendEntry> LegendEntries(const Chart& chart);

}  // namespace pelmora::chart
