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

// The disc's geometry and the marks' texts, which every step of drawing the pie shares.
struct PieGeometry {
    std::vector<QString> texts;  // each point's mark, when the marks show
    double rx = 0, ry = 0;       // the top's radii
    double wall = 0;             // the side wall's height in 3D
    double lineHeight = 0;       // of a mark
    QPointF centre;              // of the top
    QRectF top;                  // the top's ellipse
};

// The marks' texts and the disc as large as fits beside and above them.
PieGeometry measurePie(const Canvas& c, const QRectF& area, const Series& series, double total) {
    const Chart& chart = c.chart;
    const View3D& view = chart.view3D();
    const PieTilt tilt = view.enabled ? PieTiltOf(view) : PieTilt{};
    const QFontMetricsF metrics(c.markFont);
    const bool marks = series.marksVisible;
    PieGeometry g;
    g.lineHeight = metrics.height() + 2;
    g.texts.resize(series.points.size());
    double widest = 0;
    if (marks) {
        for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
            g.texts[static_cast<size_t>(i)] = MarkText(series, i, total, chart.valueFormat());
            widest = std::max(widest, metrics.horizontalAdvance(g.texts[static_cast<size_t>(i)]));
        }
    }
    const double textRoom = marks ? std::min(widest, area.width() * 0.24) : 0;
    const double labelRoom = marks ? textRoom + 22 : 0;
    double rx = (area.width() - 2 * labelRoom) / 2;
    const double height = area.height() - (marks ? 2 * g.lineHeight : 0);
    rx = std::min(rx, height / (2 * tilt.ratio + tilt.wall));
    g.rx = std::max(4.0, rx * 0.94 * c.zoom);
    g.ry = g.rx * tilt.ratio;
    g.wall = g.rx * tilt.wall;
    g.centre = QPointF(area.center().x(), area.center().y() - g.wall / 2);
    g.top = QRectF(g.centre.x() - g.rx, g.centre.y() - g.ry, 2 * g.rx, 2 * g.ry);
    return g;
}

// The slices of the points with a finite value other than zero, clockwise from twelve o'clock
// turned by the 3D view's rotation.
std::vector<Slice> slicesOf(const Chart& chart, const Series& series, double total) {
    const View3D& view = chart.view3D();
    double angle = 90.0 - (view.enabled ? std::fmod(view.rotation, 360) : 0.0);
    std::vector<Slice> slices;
    for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
        const double v = std::abs(series.points[static_cast<size_t>(i)].value);
        if (!(v > 0) || !std::isfinite(v)) continue;
        const double span = -360.0 * v / total;
        slices.push_back({i, angle, span, PointColor(series, 0, i)});
        angle += span;
    }
    return slices;
}

// The side wall under the near half of the disc, each slice's piece in its colour.
void drawWall(QPainter& p, const PieGeometry& g, const std::vector<Slice>& slices) {
    std::vector<WallPiece> pieces;
    for (const Slice& s : slices) nearParts(s.start + s.span, s.start, s.color, pieces);
    // The pieces at the sides lie behind those at the front.
    std::sort(pieces.begin(), pieces.end(), [](const WallPiece& a, const WallPiece& b) {
        const auto off = [](const WallPiece& w) {
            return std::abs(std::fmod((w.from + w.to) / 2, 360.0) - 270.0);
        };
        return off(a) > off(b);
    });
    const QRectF& top = g.top;
    const QRectF bottom = top.translated(0, g.wall);
    // Filled without antialiasing like the slices; the outline drawn last smooths the wall's
    // lower edge and the disc's rim its upper one. Each piece is shaded darker towards the
    // sides by one gradient across the whole wall, in opaque colours.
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

// The slices on the top, then the white lines that part them and the white rim.
void drawSlices(QPainter& p, bool in3D, const PieGeometry& g, const std::vector<Slice>& slices) {
    // Slices are filled without an outline and without antialiasing, the costly part of a
    // large pie; the white lines that part them and the white rim round the disc are drawn
    // antialiased over their edges afterwards.
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Slice& s : slices) {
        QPainterPath path;
        if (std::abs(s.span) >= 359.999) {
            path.addEllipse(g.top);
        } else {
            path.moveTo(g.centre);
            path.arcTo(g.top, s.start, s.span);
            path.closeSubpath();
        }
        if (in3D) {
            // A light from the upper left over the whole disc.
            QLinearGradient light(g.top.topLeft(), g.top.bottomRight());
            light.setColorAt(0, detail::Blend(s.color, Qt::white, 70));
            light.setColorAt(0.6, s.color);
            p.setBrush(light);
        } else {
            p.setBrush(s.color);
        }
        p.drawPath(path);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, in3D ? 1.0 : 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(g.top);
    if (slices.size() <= 1) return;
    for (const Slice& s : slices) p.drawLine(g.centre, onEllipse(g.top, s.start));
    if (g.wall <= 0.5) return;
    for (const Slice& s : slices) {
        const double sine = std::sin(qDegreesToRadians(s.start));
        if (sine < 0) {
            const QPointF edge = onEllipse(g.top, s.start);
            p.drawLine(edge, edge + QPointF(0, g.wall));
        }
    }
}

// The marks outside the disc, joined to their slices by leader lines.
void drawPieMarks(Canvas& c, const QRectF& area, const PieGeometry& g,
                  const std::vector<Slice>& slices) {
    QPainter& p = c.painter;
    const QFontMetricsF metrics(c.markFont);
    PieFrame frame;
    frame.centre = g.centre;
    frame.rx = g.rx;
    frame.ry = g.ry;
    frame.wall = g.wall;
    frame.bounds = c.labelBounds.isValid() ? c.labelBounds.intersected(area) : area;
    frame.lineHeight = g.lineHeight;
    frame.fontHeight = metrics.height();
    std::vector<PieLabelWish> wishes;
    for (const Slice& s : slices) {
        wishes.push_back({s.start + s.span / 2, std::abs(s.span),
                          metrics.horizontalAdvance(g.texts[static_cast<size_t>(s.point)])});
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
        const QString text = metrics.elidedText(g.texts[static_cast<size_t>(s.point)],
                                                Qt::ElideRight, place.textBox.width() + 0.5);
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(place.textBox.adjusted(-1, 0, 1, 0),
                   (place.right ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, text);
    }
}

}  // namespace

void drawPie(Canvas& c, const QRectF& area) {
    QPainter& p = c.painter;
    const Series& series = c.chart.series().front();
    const double total = SeriesTotal(series);
    if (total <= 0) return;
    const PieGeometry g = measurePie(c, area, series, total);
    const std::vector<Slice> slices = slicesOf(c.chart, series, total);

    p.save();
    if (c.zoomed()) p.setClipRect(area, Qt::IntersectClip);
    if (g.wall > 0.5) drawWall(p, g, slices);
    drawSlices(p, c.chart.view3D().enabled, g, slices);
    if (series.marksVisible && !slices.empty()) drawPieMarks(c, area, g, slices);
    p.restore();
}

}  // namespace pelmora::chart::detail
