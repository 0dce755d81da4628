#pragma once
// Shared by the chart's drawing units: the fonts resolved for the canvas and the parts that
// draw the plot of bars and lines and the pie. Internal to src/ui/chart.

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <vector>

#include "ui/chart/chart.h"

namespace pelmora::chart::detail {

// A font in canvas units: point sizes become pixels at 96 per inch, so the layout does not
// depend on the device drawn on.
QFont canvasFont(const QFont& font);

struct Canvas {
    QPainter& painter;
    const Chart& chart;
    QFont axisFont;
    QFont markFont;
    double zoom = 1;  // the plot's zoom, 1 for the whole picture
    // The plot's rectangle as the painter now sees it (the 3D view may scale and move the
    // drawing): what must stay visible, such as pie labels, stays inside it.
    QRectF labelBounds;

    bool zoomed() const { return zoom != 1.0; }
};

// `over` laid over `base` with the opacity alpha / 255, as one opaque colour. The chart is
// drawn without transparency, so that a printer or a PDF converter never has to flatten it into
// a picture: its lines and texts stay lines and texts on paper.
QColor Blend(const QColor& base, const QColor& over, int alpha);

// Draws a text in a soft rounded box, centred on `centre`; returns the box.
QRectF markBox(const QFontMetricsF& metrics, const QString& text, const QPointF& centre);
void drawMark(QPainter& painter, const QRectF& box, const QString& text);

// The axes, walls and bar and line series inside `area`.
void drawPlot(Canvas& canvas, const QRectF& area);
// The first pie series inside `area`.
void drawPie(Canvas& canvas, const QRectF& area);

}  // namespace pelmora::chart::detail
