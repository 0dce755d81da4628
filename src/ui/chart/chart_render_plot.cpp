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

}  // namespace

void drawPlot(Canvas& c, const QRectF& area) {
    QPainter& p = c.painter;
    const Chart& chart = c.chart;
    const auto& all = chart.series();
    std::vector<int> bars, lines;
    size_t count = 0;
    double lo = 0, hi = 0;
    bool marks = false;
    for (int s = 0; s < static_cast<int>(all.size()); ++s) {
        const Series& series = all[static_cast<size_t>(s)];
        if (series.kind == SeriesKind::Pie) continue;
        (series.kind == SeriesKind::Bar ? bars : lines).push_back(s);
        count = std::max(count, series.points.size());
        marks = marks || series.marksVisible;
        for (const ChartPoint& pt : series.points) {
            if (!std::isfinite(pt.value)) continue;
            lo = std::min(lo, pt.value);
            hi = std::max(hi, pt.value);
        }
    }
    if (count == 0) return;
    const double n = static_cast<double>(count);

    const QFontMetricsF axisMetrics(c.axisFont);
    const QFontMetricsF markMetrics(c.markFont);
    const bool axes = chart.axesVisible();
    const int ticks = std::max(2, static_cast<int>(area.height() / 48));
    AxisScale scale = NiceScale(lo, hi, ticks);
    if (marks && hi > 0 && (scale.high - hi) / (scale.high - scale.low) < 0.08) {
        scale.high += scale.step;
    }
    double vlo = scale.low, vhi = scale.high, clo = -0.5, chi = n - 0.5;
    double step = scale.step;
    if (c.zoomed()) {
        const double vc = (vlo + vhi) / 2, vh = (vhi - vlo) / 2 / c.zoom;
        const double cc = (clo + chi) / 2, ch = (chi - clo) / 2 / c.zoom;
        vlo = vc - vh;
        vhi = vc + vh;
        clo = cc - ch;
        chi = cc + ch;
        step = NiceStep(vhi - vlo, ticks);
    }
    std::vector<double> tickValues;
    for (double t = std::ceil(vlo / step - 1e-9) * step; t <= vhi + step * 1e-9; t += step) {
        tickValues.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
    }
    double labelWidth = 0;
    const QString axisFormat = chart.valueFormat();
    for (double t : tickValues) {
        labelWidth = std::max(labelWidth, axisMetrics.horizontalAdvance(FormatFloat(axisFormat, t)));
    }

    QRectF plot = area.adjusted(axes ? labelWidth + 10 : 2, axisMetrics.height() / 2, -2,
                                axes ? -(axisMetrics.height() + 8) : -2);
    const View3D& view = chart.view3D();
    QPointF depth(0, 0);
    if (view.enabled) {
        depth = DepthVector(view, std::min(plot.width(), plot.height()) * view.depth / 100.0 * 0.6);
    }
    if (depth.x() > 0) plot.setRight(plot.right() - depth.x());
    else plot.setLeft(plot.left() - depth.x());
    if (depth.y() < 0) plot.setTop(plot.top() - depth.y());
    else plot.setBottom(plot.bottom() - depth.y());
    if (plot.width() < 4 || plot.height() < 4) return;

    auto X = [&](double category) { return plot.left() + (category - clo) / (chi - clo) * plot.width(); };
    auto Y = [&](double v) { return plot.bottom() - (v - vlo) / (vhi - vlo) * plot.height(); };

    // Walls and grid.
    if (view.enabled) {
        p.setPen(QPen(QColor(0xBC, 0xC2, 0xCB), 0.8));
        p.setBrush(chart.backWallColor());
        p.drawRect(plot.translated(depth));
        p.setBrush(QColor(0xE6, 0xEA, 0xF0));
        p.drawPolygon(depth.x() >= 0 ? quad(plot.bottomLeft(), plot.topLeft(), depth)
                                     : quad(plot.bottomRight(), plot.topRight(), depth));
        p.setBrush(QColor(0xD5, 0xDB, 0xE4));
        p.drawPolygon(depth.y() <= 0 ? quad(plot.bottomLeft(), plot.bottomRight(), depth)
                                     : quad(plot.topLeft(), plot.topRight(), depth));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(chart.backWallColor());
        p.drawRect(plot);
    }
    p.setPen(QPen(kGridLine, 0.8));
    p.setBrush(Qt::NoBrush);
    const double wallX = depth.x() >= 0 ? plot.left() : plot.right();
    for (double t : tickValues) {
        const double y = Y(t);
        if (view.enabled) {
            p.drawPolyline(QPolygonF{{QPointF(wallX, y), QPointF(wallX, y) + depth,
                                      QPointF(depth.x() >= 0 ? plot.right() : plot.left(), y) + depth}});
        } else {
            p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    if (axes) {
        p.setFont(c.axisFont);
        p.setPen(kAxisText);
        for (double t : tickValues) {
            const double y = Y(t);
            p.drawText(QRectF(area.left(), y - axisMetrics.height() / 2, plot.left() - area.left() - 6,
                              axisMetrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, FormatFloat(axisFormat, t));
        }
    }

    p.save();
    if (c.zoomed()) p.setClipRect(plot.united(plot.translated(depth)), Qt::IntersectClip);
    std::vector<PendingMark> pending;
    const double slot = plot.width() / (chi - clo);
    const double zero = Y(std::clamp(0.0, vlo, vhi));
    const auto visible = [&](int i) { return i >= std::floor(clo) - 1 && i <= std::ceil(chi) + 1; };

    // Bars, nearest last: with the depth going right, the bar to the right stands in front.
    if (!bars.empty()) {
        const int m = static_cast<int>(bars.size());
        const double group = slot * (m > 1 ? 0.8 : 0.66);
        const double width = group / m;
        // Bars are about as deep as they are wide, in the middle of the plot's depth.
        const double length = std::hypot(depth.x(), depth.y());
        const double share = length > 0 ? std::min(0.7, width * 1.1 / length) : 0.0;
        const QPointF barDepth = depth * share;
        const QPointF barFront = depth * ((1 - share) / 2);
        std::vector<std::pair<int, int>> order;  // category, series position
        for (int i = 0; i < static_cast<int>(count); ++i) {
            for (int k = 0; k < m; ++k) order.emplace_back(i, k);
        }
        if (depth.x() < 0) std::reverse(order.begin(), order.end());
        for (const auto& [i, k] : order) {
            const Series& series = all[static_cast<size_t>(bars[static_cast<size_t>(k)])];
            if (i >= static_cast<int>(series.points.size()) || !visible(i)) continue;
            const double v = series.points[static_cast<size_t>(i)].value;
            if (!std::isfinite(v)) continue;
            const QColor color = PointColor(series, bars[static_cast<size_t>(k)], i);
            const double x0 = X(i) - group / 2 + k * width + width * 0.06;
            const double y = Y(v);
            QRectF front(QPointF(x0, std::min(y, zero)), QPointF(x0 + width * 0.88, std::max(y, zero)));
            if (view.enabled) {
                front.translate(barFront);
                drawBar3D(p, front, barDepth, color);
            } else {
                drawBar2D(p, front, color);
            }
            if (series.marksVisible) {
                const QString text = MarkText(series, i, SeriesTotal(series), chart.valueFormat());
                const double h = markMetrics.height() + 2;
                QPointF centre(front.center().x(), v >= 0 ? front.top() - h / 2 - 3 : front.bottom() + h / 2 + 3);
                if (view.enabled) centre += QPointF(barDepth.x() / 2, std::min(0.0, barDepth.y()));
                pending.push_back({markBox(markMetrics, text, centre), text});
            }
        }
    }

    // Lines, the first series in front; in 3D each series is a ribbon in its own depth slot.
    const int lineCount = static_cast<int>(lines.size());
    for (int k = lineCount - 1; k >= 0; --k) {
        const int s = lines[static_cast<size_t>(k)];
        const Series& series = all[static_cast<size_t>(s)];
        const QColor color = SeriesColor(series, s);
        QPolygonF points;
        std::vector<int> pointIndex;  // the series' point drawn at each corner
        for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
            const double v = series.points[static_cast<size_t>(i)].value;
            if (!std::isfinite(v)) continue;
            points << QPointF(X(i), Y(v));
            pointIndex.push_back(i);
        }
        if (view.enabled) {
            const QPointF near = depth * (static_cast<double>(k) / lineCount);
            const QPointF far = depth * (static_cast<double>(k + 1) / lineCount) - near;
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
        } else {
            p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(points);
            if (points.size() <= 60) {
                for (qsizetype i = 0; i < points.size(); ++i) {
                    p.setPen(QPen(PointColor(series, s, pointIndex[static_cast<size_t>(i)]), 1.8));
                    p.setBrush(Qt::white);
                    p.drawEllipse(points[i], 3.2, 3.2);
                }
            }
        }
        if (series.marksVisible) {
            const double total = SeriesTotal(series);
            for (qsizetype i = 0; i < points.size(); ++i) {
                const QString text =
                    MarkText(series, pointIndex[static_cast<size_t>(i)], total, chart.valueFormat());
                const double h = markMetrics.height() + 2;
                const QPointF at = points[i] + (view.enabled ? depth * (k + 0.5) / lineCount : QPointF());
                pending.push_back({markBox(markMetrics, text, at - QPointF(0, h / 2 + 6)), text});
            }
        }
    }
    p.restore();

    // Axis lines, the zero line and the category labels in front of the series.
    if (axes) {
        p.setPen(QPen(kAxisLine, 1));
        p.drawLine(plot.bottomLeft(), plot.topLeft());
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
    }
    if (vlo < 0 && vhi > 0) {
        p.setPen(QPen(kAxisLine.darker(120), 1));
        p.drawLine(QPointF(plot.left(), zero), QPointF(plot.right(), zero));
    }
    if (axes) {
        std::vector<QString> labels(count);
        double widest = 0;
        for (size_t i = 0; i < count; ++i) {
            for (const Series& series : all) {
                if (series.kind != SeriesKind::Pie && i < series.points.size() &&
                    !series.points[i].label.isEmpty()) {
                    labels[i] = series.points[i].label;
                    break;
                }
            }
            widest = std::max(widest, axisMetrics.horizontalAdvance(labels[i]));
        }
        const int every = LabelStep(slot, widest);
        p.setFont(c.axisFont);
        p.setPen(kAxisText);
        for (int i = 0; i < static_cast<int>(count); i += every) {
            const double x = X(i);
            if (x < plot.left() - 1 || x > plot.right() + 1) continue;
            const double w = slot * every;
            p.drawText(QRectF(x - w / 2, plot.bottom() + 4, w, axisMetrics.height()),
                       Qt::AlignHCenter | Qt::AlignTop,
                       axisMetrics.elidedText(labels[static_cast<size_t>(i)], Qt::ElideRight, w));
        }
    }
    // Marks stay over the plot, clear of the value axis' labels.
    const double markLeft = std::min(plot.left(), plot.left() + depth.x());
    const double markRight = std::max(plot.right(), plot.right() + depth.x());
    for (PendingMark& m : pending) {
        if (m.box.left() < markLeft) m.box.moveLeft(markLeft);
        if (m.box.right() > markRight) m.box.moveRight(markRight);
    }
    drawMarks(p, c.markFont, pending);
}

}  // namespace pelmora::chart::detail
