#pragma once
// Putting a chart on paper: the rectangle its print margins leave, the scale its print
// resolution asks for and the proportional margins that keep its shape. Works on any painter;
// printing on a printer is the reports layer's (reports/chart_printing.h).

#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include "ui/chart/chart.h"

namespace pelmora::chart {

// Where the chart lies on the sheet `paper`: each margin is that percentage of the paper's
// width (left, right) or height (top, bottom).
QRectF PrintRect(const PrintMargins& margins, const QRectF& paper);

// Device units per canvas unit when printing at `deviceDpi`: resolution 0 draws text and lines
// at their screen size in inches, -100 at half of it (a canvas twice as large, finer detail).
double PrintScale(int resolution, double deviceDpi);

// Margins that keep the shape of a chart shown at `chartSize` on a sheet of `paperSize`: the
// largest rectangle of that shape inside the sheet less 10 percent on each side, centred.
PrintMargins ProportionalMargins(const QSizeF& chartSize, const QSizeF& paperSize);

// Draws the chart inside its print margins on the sheet `paper` of a device of `deviceDpi`
// dots per inch, at its print resolution.
void DrawChartOnPaper(const Chart& chart, QPainter& painter, const QRectF& paper, double deviceDpi);

}  // namespace pelmora::chart
