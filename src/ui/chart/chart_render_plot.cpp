// Bars and lines on a value axis, flat or in 3D (bars with shaded top and side faces, lines as
// ribbons, walls behind them).

#include <QLinearGradient>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "ui/chart/chart_layout.h"
#include "ui/chart/chart_render_parts.h"

namespace pelmora::chart::detail {
namespace {

const QColor kAxisText(0x44, 0x4A, 0x55);
const QColor kAxisLine(0x9A, 0xA3, 0xB0);
const QColor kGridLine(0xE1, 0xE4, 0xE9);

QPolygonF quad(QPointF a, QPointF b, QPointF depth) { return {{a, b, b + depth, a + depth}}; }

// Every pen is opaque: Qt strokes translucent antialiased lines through a slow path, many
// times the cost of an opaque one.
//
// Bars are filled in solid colours without outlines: a gradient or an antialiased outline per
// bar costs far more than the bar itself, and a chart may have hundreds. Their fronts are
// upright rectangles, so they need no antialiasing either.
void drawBar2D(QPainter& p, const QRectF& front, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(front);
    p.setRenderHint(QPainter::Antialiasing, true);
}

void drawBar3D(QPainter& p, const QRectF& front, QPointF depth, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color.darker(128));
    if (depth.x() >= 0) {
        p.drawPolygon(quad(front.topRight(), front.bottomRight(), depth));
    } else {
        p.drawPolygon(quad(front.topLeft(), front.bottomLeft(), depth));
    }
    p.setBrush(color.lighter(128));
    if (depth.y() <= 0) {
        p.drawPolygon(quad(front.topLeft(), front.topRight(), depth));
    } else {
        p.drawPolygon(quad(front.bottomLeft(), front.bottomRight(), depth));
    }
    drawBar2D(p, front, color);
}

struct PendingMark {
    QRectF box;
    QString text;
};

// Draws the marks in order, leaving out any that would cover one already drawn.
void drawMarks(QPainter& p, const QFont& font, const std::vector<PendingMark>& marks) {
    p.setFont(font);
    std::vector<QRectF> taken;
    for (const PendingMark& m : marks) {
        const bool overlaps = std::any_of(taken.begin(), taken.end(), [&](const QRectF& r) {
            return r.intersects(m.box);
        });
        if (overlaps) continue;
        taken.push_back(m.box);
        drawMark(p, m.box, m.text);
    }
}

// The plot's geometry, which every step of drawing it shares.
struct PlotFrame {
    std::vector<int> bars, lines;  // positions of the bar and line series in the chart
    size_t count = 0;              // categories: the most points of any series
    double lo = 0, hi = 0;         // the finite values' range, zero included
    bool marks = false;            // some series shows its marks
    std::vector<double> ticks;     // the values of the value axis' grid lines
    double vlo = 0, vhi = 0;       // the value range shown
    double clo = 0, chi = 0;       // the category range shown (categories centred on integers)
    QRectF plot;                   // the front of the plot, inside the walls
    QPointF depth;                 // the 3D view's depth; none when flat
    bool in3D = false;

    double x(double category) const { return plot.left() + (category - clo) / (chi - clo) * plot.width(); }
    double y(double value) const { return plot.bottom() - (value - vlo) / (vhi - vlo) * plot.height(); }
    double slot() const { return plot.width() / (chi - clo); }
    double zero() const { return y(std::clamp(0.0, vlo, vhi)); }
    bool visible(int category) const {
        return category >= std::floor(clo) - 1 && category <= std::ceil(chi) + 1;
    }
};

// The bar and line series, how many categories they have and the range of their values.
PlotFrame collectSeries(const Chart& chart) {
    PlotFrame f;
    const auto& all = chart.series();
    for (int s = 0; s < static_cast<int>(all.size()); ++s) {
        const Series& series = all[static_cast<size_t>(s)];
        if (series.kind == SeriesKind::Pie) continue;
        (series.kind == SeriesKind::Bar ? f.bars : f.lines).push_back(s);
        f.count = std::max(f.count, series.points.size());
        f.marks = f.marks || series.marksVisible;
        for (const ChartPoint& pt : series.points) {
            if (!std::isfinite(pt.value)) continue;
            f.lo = std::min(f.lo, pt.value);
            f.hi = std::max(f.hi, pt.value);
        }
    }
    return f;
}

// The value axis' scale and the ranges shown, zoomed around the centre; `height` is the area's.
void scaleValues(PlotFrame& f, const Canvas& c, double height) {
    const int ticks = std::max(2, static_cast<int>(height / 48));
    AxisScale scale = NiceScale(f.lo, f.hi, ticks);
    // Room for the marks above the highest bar.
    if (f.marks && f.hi > 0 && (scale.high - f.hi) / (scale.high - scale.low) < 0.08) {
        scale.high += scale.step;
    }
    f.vlo = scale.low;
    f.vhi = scale.high;
    f.clo = -0.5;
    f.chi = static_cast<double>(f.count) - 0.5;
    double step = scale.step;
    if (c.zoomed()) {
        const double vc = (f.vlo + f.vhi) / 2, vh = (f.vhi - f.vlo) / 2 / c.zoom;
        const double cc = (f.clo + f.chi) / 2, ch = (f.chi - f.clo) / 2 / c.zoom;
        f.vlo = vc - vh;
        f.vhi = vc + vh;
        f.clo = cc - ch;
        f.chi = cc + ch;
        step = NiceStep(f.vhi - f.vlo, ticks);
    }
    for (double t = std::ceil(f.vlo / step - 1e-9) * step; t <= f.vhi + step * 1e-9; t += step) {
        f.ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    }
}

// The plot inside `area`, beside the value labels and above the category labels when the axes
// show, made smaller by the 3D view's depth; false when too little is left to draw in.
bool placePlot(PlotFrame& f, const Canvas& c, const QRectF& area) {
    const Chart& chart = c.chart;
    const QFontMetricsF axisMetrics(c.axisFont);
    const bool axes = chart.axesVisible();
    double labelWidth = 0;
    for (double t : f.ticks) {
        labelWidth = std::max(labelWidth, axisMetrics.horizontalAdvance(FormatFloat(chart.valueFormat(), t)));
    }
    QRectF& plot = f.plot;
    plot = area.adjusted(axes ? labelWidth + 10 : 2, axisMetrics.height() / 2, -2,
                         axes ? -(axisMetrics.height() + 8) : -2);
    const View3D& view = chart.view3D();
    f.in3D = view.enabled;
    if (view.enabled) {
        f.depth = DepthVector(view, std::min(plot.width(), plot.height()) * view.depth / 100.0 * 0.6);
    }
    const QPointF depth = f.depth;
    if (depth.x() > 0) plot.setRight(plot.right() - depth.x());
    else plot.setLeft(plot.left() - depth.x());
    if (depth.y() < 0) plot.setTop(plot.top() - depth.y());
    else plot.setBottom(plot.bottom() - depth.y());
    return plot.width() >= 4 && plot.height() >= 4;
}

// The back wall (with the side and floor in 3D) and the grid lines of the value axis.
void drawWallsAndGrid(Canvas& c, const PlotFrame& f) {
    QPainter& p = c.painter;
    const QRectF& plot = f.plot;
    const QPointF depth = f.depth;
    if (f.in3D) {
        p.setPen(QPen(QColor(0xBC, 0xC2, 0xCB), 0.8));
        p.setBrush(c.chart.backWallColor());
        p.drawRect(plot.translated(depth));
        p.setBrush(QColor(0xE6, 0xEA, 0xF0));
        p.drawPolygon(depth.x() >= 0 ? quad(plot.bottomLeft(), plot.topLeft(), depth)
                                     : quad(plot.bottomRight(), plot.topRight(), depth));
        p.setBrush(QColor(0xD5, 0xDB, 0xE4));
        p.drawPolygon(depth.y() <= 0 ? quad(plot.bottomLeft(), plot.bottomRight(), depth)
                                     : quad(plot.topLeft(), plot.topRight(), depth));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(c.chart.backWallColor());
        p.drawRect(plot);
    }
    p.setPen(QPen(kGridLine, 0.8));
    p.setBrush(Qt::NoBrush);
    const double wallX = depth.x() >= 0 ? plot.left() : plot.right();
    for (double t : f.ticks) {
        const double y = f.y(t);
        if (f.in3D) {
            p.drawPolyline(QPolygonF{{QPointF(wallX, y), QPointF(wallX, y) + depth,
                                      QPointF(depth.x() >= 0 ? plot.right() : plot.left(), y) + depth}});
        } else {
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
}

// The values of the grid lines, right-aligned left of the plot.
void drawValueLabels(Canvas& c, const PlotFrame& f, const QRectF& area) {
    QPainter& p = c.painter;
    const QFontMetricsF axisMetrics(c.axisFont);
    p.setFont(c.axisFont);
    p.setPen(kAxisText);
    for (double t : f.ticks) {
        const double y = f.y(t);
        p.drawText(QRectF(area.left(), y - axisMetrics.height() / 2, f.plot.left() - area.left() - 6,
                          axisMetrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, FormatFloat(c.chart.valueFormat(), t));
    }
}

// The bars, nearest last: with the depth going right, the bar to the right stands in front.
// Their marks are added to `pending`.
void drawBars(Canvas& c, const PlotFrame& f, std::vector<PendingMark>& pending) {
    if (f.bars.empty()) return;
    QPainter& p = c.painter;
    const Chart& chart = c.chart;
    const QFontMetricsF markMetrics(c.markFont);
    const int m = static_cast<int>(f.bars.size());
    const double group = f.slot() * (m > 1 ? 0.8 : 0.66);
    const double width = group / m;
    // Bars are about as deep as they are wide, in the middle of the plot's depth.
    const double length = std::hypot(f.depth.x(), f.depth.y());
    const double share = length > 0 ? std::min(0.7, width * 1.1 / length) : 0.0;
    const QPointF barDepth = f.depth * share;
    const QPointF barFront = f.depth * ((1 - share) / 2);
    const double zero = f.zero();
    std::vector<std::pair<int, int>> order;  // category, series position
    for (int i = 0; i < static_cast<int>(f.count); ++i) {
        for (int k = 0; k < m; ++k) order.emplace_back(i, k);
    }
    if (f.depth.x() < 0) std::reverse(order.begin(), order.end());
    for (const auto& [i, k] : order) {
        const int s = f.bars[static_cast<size_t>(k)];
        const Series& series = chart.series()[static_cast<size_t>(s)];
        if (i >= static_cast<int>(series.points.size()) || !f.visible(i)) continue;
        const double v = series.points[static_cast<size_t>(i)].value;
        if (!std::isfinite(v)) continue;
        const QColor color = PointColor(series, s, i);
        const double x0 = f.x(i) - group / 2 + k * width + width * 0.06;
        const double y = f.y(v);
        QRectF front(QPointF(x0, std::min(y, zero)), QPointF(x0 + width * 0.88, std::max(y, zero)));
        if (f.in3D) {
            front.translate(barFront);
            drawBar3D(p, front, barDepth, color);
        } else {
            drawBar2D(p, front, color);
        }
        if (series.marksVisible) {
            const QString text = MarkText(series, i, SeriesTotal(series), chart.valueFormat());
            const double h = markMetrics.height() + 2;
            QPointF centre(front.center().x(), v >= 0 ? front.top() - h / 2 - 3 : front.bottom() + h / 2 + 3);
            if (f.in3D) centre += QPointF(barDepth.x() / 2, std::min(0.0, barDepth.y()));
            pending.push_back({markBox(markMetrics, text, centre), text});
        }
    }
}

// One line series, the k-th of `lineCount`: in 3D a ribbon in its own slot of the depth, flat a
// line with a dot at each point while there are few.
void drawLine(QPainter& p, const PlotFrame& f, const Series& series, int s, int k,
              const QPolygonF& points, const std::vector<int>& pointIndex) {
    const int lineCount = static_cast<int>(f.lines.size());
    const QColor color = SeriesColor(series, s);
    if (f.in3D) {
        const QPointF near = f.depth * (static_cast<double>(k) / lineCount);
        const QPointF far = f.depth * (static_cast<double>(k + 1) / lineCount) - near;
        p.setPen(QPen(color.darker(150), 0.8));
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const bool rising = points[i + 1].y() < points[i].y();
            p.setBrush(rising == (far.y() <= 0) ? color.lighter(118) : color.darker(115));
            p.drawPolygon(quad(points[i] + near, points[i + 1] + near, far));
        }
        if (points.size() == 1) {
            p.setBrush(color);
            p.drawPolygon(quad(points[0] + near - QPointF(3, 0), points[0] + near + QPointF(3, 0), far));
        }
        p.setPen(QPen(color.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(points.translated(near));
        return;
    }
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
    if (points.size() > 60) return;
    for (qsizetype i = 0; i < points.size(); ++i) {
        p.setPen(QPen(PointColor(series, s, pointIndex[static_cast<size_t>(i)]), 1.8));
        p.setBrush(Qt::white);
        p.drawEllipse(points[i], 3.2, 3.2);
    }
}

// The line series, the first in front; their marks are added to `pending`.
void drawLines(Canvas& c, const PlotFrame& f, std::vector<PendingMark>& pending) {
    const Chart& chart = c.chart;
    const QFontMetricsF markMetrics(c.markFont);
    const int lineCount = static_cast<int>(f.lines.size());
    for (int k = lineCount - 1; k >= 0; --k) {
        const int s = f.lines[static_cast<size_t>(k)];
        const Series& series = chart.series()[static_cast<size_t>(s)];
        QPolygonF points;
        std::vector<int> pointIndex;  // the series' point drawn at each corner
        for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
            const double v = series.points[static_cast<size_t>(i)].value;
            if (!std::isfinite(v)) continue;
            points << QPointF(f.x(i), f.y(v));
            pointIndex.push_back(i);
        }
        drawLine(c.painter, f, series, s, k, points, pointIndex);
        if (!series.marksVisible) continue;
        const double total = SeriesTotal(series);
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QString text =
                MarkText(series, pointIndex[static_cast<size_t>(i)], total, chart.valueFormat());
            const double h = markMetrics.height() + 2;
            const QPointF at = points[i] + (f.in3D ? f.depth * (k + 0.5) / lineCount : QPointF());
            pending.push_back({markBox(markMetrics, text, at - QPointF(0, h / 2 + 6)), text});
        }
    }
}

// The axis lines (when the axes show) and the zero line, in front of the series.
void drawAxisLines(Canvas& c, const PlotFrame& f) {
    QPainter& p = c.painter;
    if (c.chart.axesVisible()) {
        p.setPen(QPen(kAxisLine, 1));
        p.drawLine(f.plot.bottomLeft(), f.plot.topLeft());
        p.drawLine(f.plot.bottomLeft(), f.plot.bottomRight());
    }
    if (f.vlo < 0 && f.vhi > 0) {
        p.setPen(QPen(kAxisLine.darker(120), 1));
        p.drawLine(QPointF(f.plot.left(), f.zero()), QPointF(f.plot.right(), f.zero()));
    }
}

// Under the plot, each category's label (the first series' that has one), as many as fit.
void drawCategoryLabels(Canvas& c, const PlotFrame& f) {
    QPainter& p = c.painter;
    const QFontMetricsF axisMetrics(c.axisFont);
    std::vector<QString> labels(f.count);
    double widest = 0;
    for (size_t i = 0; i < f.count; ++i) {
        for (const Series& series : c.chart.series()) {
            if (series.kind != SeriesKind::Pie && i < series.points.size() &&
                !series.points[i].label.isEmpty()) {
                labels[i] = series.points[i].label;
                break;
            }
        }
        widest = std::max(widest, axisMetrics.horizontalAdvance(labels[i]));
    }
    const double slot = f.slot();
    const int every = LabelStep(slot, widest);
    p.setFont(c.axisFont);
    p.setPen(kAxisText);
    for (int i = 0; i < static_cast<int>(f.count); i += every) {
        const double x = f.x(i);
        if (x < f.plot.left() - 1 || x > f.plot.right() + 1) continue;
        const double w = slot * every;
        p.drawText(QRectF(x - w / 2, f.plot.bottom() + 4, w, axisMetrics.height()),
                   Qt::AlignHCenter | Qt::AlignTop,
                   axisMetrics.elidedText(labels[static_cast<size_t>(i)], Qt::ElideRight, w));
    }
}

// The marks, kept over the plot, clear of the value axis' labels.
void drawMarksOverPlot(Canvas& c, const PlotFrame& f, std::vector<PendingMark>& pending) {
    const double markLeft = std::min(f.plot.left(), f.plot.left() + f.depth.x());
    const double markRight = std::max(f.plot.right(), f.plot.right() + f.depth.x());
    for (PendingMark& m : pending) {
        if (m.box.left() < markLeft) m.box.moveLeft(markLeft);
        if (m.box.right() > markRight) m.box.moveRight(markRight);
    }
    drawMarks(c.painter, c.markFont, pending);
}

}  // namespace

void drawPlot(Canvas& c, const QRectF& area) {
    PlotFrame f = collectSeries(c.chart);
    if (f.count == 0) return;
    scaleValues(f, c, area.height());
    if (!placePlot(f, c, area)) return;
    drawWallsAndGrid(c, f);
    if (c.chart.axesVisible()) drawValueLabels(c, f, area);

    QPainter& p = c.painter;
    p.save();
    if (c.zoomed()) p.setClipRect(f.plot.united(f.plot.translated(f.depth)), Qt::IntersectClip);
    std::vector<PendingMark> pending;
    drawBars(c, f, pending);
    drawLines(c, f, pending);
    p.restore();

    drawAxisLines(c, f);
    if (c.chart.axesVisible()) drawCategoryLabels(c, f);
    drawMarksOverPlot(c, f, pending);
}

}  // namespace pelmora::chart::detail
