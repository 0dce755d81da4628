// The pie: a disc of slices, in 3D a tilted disc with a side wall, marks outside it joined to
// their slices by leader lines and spread so that none covers another.

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "ui/chart/chart_layout.h"
#include "ui/chart/chart_render_parts.h"

namespace pelmora::chart::detail {
namespace {

struct Slice {
    int point;
    double start;  // degrees, counter-clockwise from three o'clock as Qt counts
    double span;   // negative: slices run clockwise
    QColor color;
};

struct WallPiece {
    double from;
    double to;
    QColor color;
};

// The parts of [lo, hi] (degrees) that lie on the near half of the disc (180 ... 360).
void nearParts(double lo, double hi, const QColor& color, std::vector<WallPiece>& out) {
    const double shift = std::floor(lo / 360.0) * 360.0;
    lo -= shift;
    hi -= shift;
    for (double window : {180.0, 540.0}) {
        const double a = std::max(lo, window), b = std::min(hi, window + 180.0);
        if (b > a) out.push_back({a, b, color});
    }
}

QPointF onEllipse(const QRectF& r, double degrees) {
    const double a = qDegreesToRadians(degrees);
    return {r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a)};
}

}  // namespace

void drawPie(Canvas& c, const QRectF& area) {
    QPainter& p = c.painter;
    const Chart& chart = c.chart;
    const Series& series = chart.series().front();
    const double total = SeriesTotal(series);
    if (total <= 0) return;

    const View3D& view = chart.view3D();
    const PieTilt tilt = view.enabled ? PieTiltOf(view) : PieTilt{};
    const QFontMetricsF metrics(c.markFont);
    const bool marks = series.marksVisible;
    const double lineHeight = metrics.height() + 2;

    std::vector<QString> texts(series.points.size());
    double widest = 0;
    if (marks) {
        for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
            texts[static_cast<size_t>(i)] = MarkText(series, i, total, chart.valueFormat());
            widest = std::max(widest, metrics.horizontalAdvance(texts[static_cast<size_t>(i)]));
        }
    }
    const double textRoom = marks ? std::min(widest, area.width() * 0.24) : 0;
    const double labelRoom = marks ? textRoom + 22 : 0;
    double rx = (area.width() - 2 * labelRoom) / 2;
    const double height = area.height() - (marks ? 2 * lineHeight : 0);
    rx = std::min(rx, height / (2 * tilt.ratio + tilt.wall));
    rx = std::max(4.0, rx * 0.94 * c.zoom);
    const double ry = rx * tilt.ratio;
    const double wall = rx * tilt.wall;
    const QPointF centre(area.center().x(), area.center().y() - wall / 2);
    const QRectF top(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);

    double angle = 90.0 - (view.enabled ? std::fmod(view.rotation, 360) : 0.0);
    std::vector<Slice> slices;
    for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
        const double v = std::abs(series.points[static_cast<size_t>(i)].value);
        if (!(v > 0) || !std::isfinite(v)) continue;
        const double span = -360.0 * v / total;
        slices.push_back({i, angle, span, PointColor(series, 0, i)});
        angle += span;
    }

    p.save();
    if (c.zoomed()) p.setClipRect(area, Qt::IntersectClip);
    if (wall > 0.5) {
        std::vector<WallPiece> pieces;
        for (const Slice& s : slices) nearParts(s.start + s.span, s.start, s.color, pieces);
        // The pieces at the sides lie behind those at the front.
        std::sort(pieces.begin(), pieces.end(), [](const WallPiece& a, const WallPiece& b) {
            const auto off = [](const WallPiece& w) {
                return std::abs(std::fmod((w.from + w.to) / 2, 360.0) - 270.0);
            };
            return off(a) > off(b);
        });
        const QRectF bottom = top.translated(0, wall);
        // Filled without antialiasing like the slices; the outline drawn last smooths the
        // wall's lower edge and the disc's rim its upper one. Each piece is shaded darker
        // towards the sides by one gradient across the whole wall, in opaque colours.
        p.setPen(Qt::NoPen);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const WallPiece& w : pieces) {
            QPainterPath path;
            path.arcMoveTo(top, w.from);
            path.arcTo(top, w.from, w.to - w.from);
            path.lineTo(onEllipse(bottom, w.to));
            path.arcTo(bottom, w.to, w.from - w.to);
            path.closeSubpath();
            const QColor face = w.color.darker(125);
            QLinearGradient shade(top.left(), 0, top.right(), 0);
            shade.setColorAt(0, detail::Blend(face, Qt::black, 110));
            shade.setColorAt(0.45, face);
            shade.setColorAt(1, detail::Blend(face, Qt::black, 120));
            p.setBrush(shade);
            p.drawPath(path);
        }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0x55, 0x5B, 0x66), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawArc(bottom, 180 * 16, 180 * 16);
        p.drawLine(onEllipse(top, 180), onEllipse(bottom, 180));
        p.drawLine(onEllipse(top, 0), onEllipse(bottom, 0));
    }
    // Slices are filled without an outline and without antialiasing, the costly part of a
    // large pie; the white lines that part them and the white rim round the disc are drawn
    // antialiased over their edges afterwards.
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Slice& s : slices) {
        QPainterPath path;
        if (std::abs(s.span) >= 359.999) {
            path.addEllipse(top);
        } else {
            path.moveTo(centre);
            path.arcTo(top, s.start, s.span);
            path.closeSubpath();
        }
        if (view.enabled) {
            // A light from the upper left over the whole disc.
            QLinearGradient light(top.topLeft(), top.bottomRight());
            light.setColorAt(0, detail::Blend(s.color, Qt::white, 70));
            light.setColorAt(0.6, s.color);
            p.setBrush(light);
        } else {
            p.setBrush(s.color);
        }
        p.drawPath(path);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, view.enabled ? 1.0 : 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(top);
    if (slices.size() > 1) {
        for (const Slice& s : slices) p.drawLine(centre, onEllipse(top, s.start));
        if (wall > 0.5) {
            for (const Slice& s : slices) {
                const double sine = std::sin(qDegreesToRadians(s.start));
                if (sine < 0) {
                    const QPointF edge = onEllipse(top, s.start);
                    p.drawLine(edge, edge + QPointF(0, wall));
                }
            }
        }
    }

    if (marks && !slices.empty()) {
        PieFrame frame;
        frame.centre = centre;
        frame.rx = rx;
        frame.ry = ry;
        frame.wall = wall;
        frame.bounds = c.labelBounds.isValid() ? c.labelBounds.intersected(area) : area;
        frame.lineHeight = lineHeight;
        frame.fontHeight = metrics.height();
        std::vector<PieLabelWish> wishes;
        for (const Slice& s : slices) {
            wishes.push_back({s.start + s.span / 2, std::abs(s.span),
                              metrics.horizontalAdvance(texts[static_cast<size_t>(s.point)])});
        }
        const std::vector<PieLabelPlace> places = LayoutPieLabels(frame, wishes);
        p.setFont(c.markFont);
        for (size_t k = 0; k < slices.size(); ++k) {
            const PieLabelPlace& place = places[k];
            if (!place.shown) continue;
            const Slice& s = slices[k];
            p.setPen(QPen(s.color.darker(130), 0.9));
            p.drawPolyline(QPolygonF{{place.anchor, place.knee, place.elbow, place.end}});
            // A hair of slack: the box is measured to the text's own width.
            const QString text = metrics.elidedText(texts[static_cast<size_t>(s.point)],
                                                    Qt::ElideRight, place.textBox.width() + 0.5);
            p.setPen(QColor(0x33, 0x33, 0x33));
            p.drawText(place.textBox.adjusted(-1, 0, 1, 0),
                       (place.right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
        }
    }
    p.restore();
}

}  // namespace pelmora::chart::detail
