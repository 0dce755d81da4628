/*
 * Draws a whole chart onto a painter in device-independent canvas units. DrawChart moves and
 * scales the painter into rect, fills the background, then stacks the title at the top and the
 * legend on its chosen side. It passes the plot area that remains, transformed by the 3D view when
 * that is enabled, to drawPie or drawPlot through a Canvas. LegendEntries lists series, or with a
 * single series its points, and the detail helpers give the drawing parts pixel-sized fonts and
 * opaque blended colours. RenderChartImage runs the same path on a white image.
 */
#include "ui/chart/chart_render.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "ui/chart/chart_layout.h"
#include "ui/chart/chart_render_parts.h"

namespace pelmora::chart {
namespace detail {

QFont canvasFont(const QFont& font) {
    QFont f = font;
    // Point sizes become pixels at 96 per inch, so 12 pt gives 16 px; a font with no size falls
    // back to 9 pt, which is 12 px, and the result is never under 1.
    if (f.pixelSize() <= 0) {
        const double points = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    }
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QRectF markBox(const QFontMetricsF& metrics, const QString& text, const QPointF& centre) {
    // Leaves 8 units of horizontal and 2 of vertical room around the text.
    const double w = metrics.horizontalAdvance(text) + 8;
    const double h = metrics.height() + 2;
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

QColor Blend(const QColor& base, const QColor& over, int alpha) {
    // Integer weighted average, with +127 for rounding: base 0, over 255 and alpha 128 give (32640
    // + 127) / 255 = 128. Both inputs' own alpha is ignored, so the result is opaque.
    const auto mix = [alpha](int b, int o) { return (b * (255 - alpha) + o * alpha + 127) / 255; };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()));
}

void drawMark(QPainter& painter, const QRectF& box, const QString& text) {
    // Straight edges only: stroking curves with antialiasing costs many times more.
    painter.setPen(QPen(QColor(0xCC, 0xCF, 0xD4), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.setPen(QColor(0x33, 0x33, 0x33));
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace detail

namespace {

using detail::Canvas;

void drawBackground(QPainter& p, const Chart& chart, const QRectF& r) {
    if (chart.gradient().visible) {
        // The gradient runs vertically, from the rectangle's top edge to its bottom.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, chart.gradient().start);
        g.setColorAt(1, chart.gradient().end);
        p.fillRect(r, g);
    } else {
        p.fillRect(r, chart.color());
    }
}

// Draws the title lines centred at the top of `area` and returns the height they took.
double drawTitle(QPainter& p, const Chart& chart, const QRectF& area) {
    if (chart.titleLines().isEmpty()) return 0;
    const QFont font = detail::canvasFont(chart.titleFont());
    const QFontMetricsF m(font);
    p.setFont(font);
    p.setPen(chart.titleColor());
    double y = area.top();
    for (const QString& line : chart.titleLines()) {
        // A line wider than the area is cut with an ellipsis, not wrapped.
        const QString shown = m.elidedText(line, Qt::ElideRight, area.width());
        p.drawText(QRectF(area.left(), y, area.width(), m.height()), Qt::AlignCenter, shown);
        y += m.lineSpacing();
    }
    // Sum of the line spacings plus 0.4 of a line as a gap; two lines with spacing 15 and height
    // 14 give 35.6.
    return y - area.top() + m.height() * 0.4;
}

// Filled by layoutLegend and read by drawLegend. shown counts the entries that fit; any later ones
// are not drawn.
struct LegendLayout {
    QRectF box;
    int columns = 1;
    int rows = 0;
    double columnWidth = 0;
    double rowHeight = 0;
    double textWidth = 0;
    double rightWidth = 0;
    size_t shown = 0;
};

// Places the legend in `area` on its side and returns where, with the area left for the plot
// in `rest`.
LegendLayout layoutLegend(const Chart& chart, const std::vector<LegendEntry>& entries,
                          const QFontMetricsF& m, const QRectF& area, QRectF& rest) {
    LegendLayout l;
    rest = area;
    // With a hidden or empty legend, shown and rows stay 0, so drawLegend draws nothing and the
    // plot keeps the whole area.
    if (!chart.legendVisible() || entries.empty()) return l;
    const double pad = 6;
    const double swatch = m.ascent() * 0.9;
    l.rowHeight = m.height() * 1.3;
    for (const LegendEntry& e : entries) {
        l.textWidth = std::max(l.textWidth, m.horizontalAdvance(e.text));
        if (!e.right.isEmpty()) l.rightWidth = std::max(l.rightWidth, m.horizontalAdvance(e.right));
    }
    const bool side = chart.legendAlignment() == LegendAlignment::Left ||
                      chart.legendAlignment() == LegendAlignment::Right;
    const double maxItem = (side ? area.width() * 0.32 : area.width() * 0.45);
    // The text column is capped at the item's share of the area, less the swatch and right column,
    // but never below 20.
    l.textWidth = std::min(l.textWidth, std::max(20.0, maxItem - swatch - l.rightWidth - 16));
    // A column holds the swatch, a 6-unit gap, the text, an optional right value after a 10-unit
    // gap, and 10 units before the next column.
    l.columnWidth = swatch + 6 + l.textWidth + (l.rightWidth > 0 ? l.rightWidth + 10 : 0) + 10;
    const size_t n = entries.size();
    if (side) {
        // At the side, rows fill the height and up to 3 columns are used. With 20 entries and room
        // for 4 rows, this gives 3 columns and 4 rows, so 12 are shown.
        const int capacity = std::max(1, static_cast<int>((area.height() - 2 * pad) / l.rowHeight));
        l.columns = std::min(3, static_cast<int>((n + capacity - 1) / capacity));
        l.rows = static_cast<int>(std::min<size_t>((n + l.columns - 1) / l.columns, capacity));
    } else {
        // At the top or bottom, as many columns fit the width as there are entries at most, with
        // up to 4 rows.
        l.columns = std::max(1, static_cast<int>((area.width() - 2 * pad) / l.columnWidth));
        l.columns = static_cast<int>(std::min<size_t>(l.columns, n));
        l.rows = std::min(4, static_cast<int>((n + l.columns - 1) / l.columns));
    }
    l.shown = std::min(n, static_cast<size_t>(l.columns) * static_cast<size_t>(l.rows));
    // The -10 drops the gap after the last column.
    const double w = l.columns * l.columnWidth + 2 * pad - 10;
    const double h = l.rows * l.rowHeight + 2 * pad;
    const double gap = 10;
    // The plot area loses the box's extent plus a 10-unit gap on the legend's side.
    switch (chart.legendAlignment()) {
        case LegendAlignment::Right:
            l.box = QRectF(area.right() - w, area.center().y() - h / 2, w, h);
            rest.setRight(l.box.left() - gap);
            break;
        case LegendAlignment::Left:
            l.box = QRectF(area.left(), area.center().y() - h / 2, w, h);
            rest.setLeft(l.box.right() + gap);
            break;
        case LegendAlignment::Top:
            l.box = QRectF(area.center().x() - w / 2, area.top(), w, h);
            rest.setTop(l.box.bottom() + gap);
            break;
        case LegendAlignment::Bottom:
            l.box = QRectF(area.center().x() - w / 2, area.bottom() - h, w, h);
            rest.setBottom(l.box.top() - gap);
            break;
    }
    return l;
}

void drawLegend(QPainter& p, const std::vector<LegendEntry>& entries, const QFont& font,
                const QFontMetricsF& m, const LegendLayout& l) {
    if (l.shown == 0) return;
    p.setPen(QPen(QColor(0xC6, 0xCB, 0xD2), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(l.box, 4, 4);
    p.setFont(font);
    const double pad = 6;
    const double swatch = m.ascent() * 0.9;
    for (size_t i = 0; i < l.shown; ++i) {
        // Entries fill column by column: entry i goes to column i / rows.
        const int column = static_cast<int>(i) / l.rows;
        const int row = static_cast<int>(i) % l.rows;
        const double x = l.box.left() + pad + column * l.columnWidth;
        const double y = l.box.top() + pad + row * l.rowHeight;
        const LegendEntry& e = entries[i];
        p.setPen(QPen(e.color.darker(130), 1));
        p.setBrush(e.color);
        p.drawRect(QRectF(x, y + (l.rowHeight - swatch) / 2, swatch, swatch));
        p.setPen(QColor(0x30, 0x30, 0x30));
        const QRectF textRect(x + swatch + 6, y, l.textWidth, l.rowHeight);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(e.text, Qt::ElideRight, l.textWidth));
        if (!e.right.isEmpty()) {
            p.drawText(QRectF(textRect.right() + 10, y, l.rightWidth, l.rowHeight),
                       Qt::AlignRight | Qt::AlignVCenter, e.right);
        }
    }
}

}  // namespace

std::vector<LegendEntry> LegendEntries(const Chart& chart) {
    std::vector<LegendEntry> entries;
    const auto& all = chart.series();
    // With zero or several series the legend lists series, and with zero it stays empty; only a
    // single series lists its points.
    if (all.size() != 1) {
        for (size_t s = 0; s < all.size(); ++s) {
            entries.push_back({SeriesColor(all[s], static_cast<int>(s)), all[s].title, {}});
        }
        return entries;
    }
    const Series& series = all.front();
    // Each point's percentage is taken against this total.
    const double total = SeriesTotal(series);
    const QString format = chart.valueFormat();
    for (int i = 0; i < static_cast<int>(series.points.size()); ++i) {
        const ChartPoint& point = series.points[static_cast<size_t>(i)];
        LegendEntry e{PointColor(series, 0, i), point.label, {}};
        switch (chart.legendTextStyle()) {
            case LegendTextStyle::Plain: break;
            case LegendTextStyle::LeftValue:
                e.text = FormatFloat(format, point.value) + QLatin1Char(' ') + point.label;
                break;
            case LegendTextStyle::RightValue: e.right = FormatFloat(format, point.value); break;
            case LegendTextStyle::LeftPercent:
                e.text = PercentText(point.value, total) + QLatin1Char(' ') + point.label;
                break;
            case LegendTextStyle::RightPercent: e.right = PercentText(point.value, total); break;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

void DrawChart(const Chart& chart, QPainter& painter, const QRectF& rect, double scale,
               std::optional<double> zoom) {
    // A positive scale is also needed for the canvas division below.
    if (rect.isEmpty() || scale <= 0) return;
    // Matched by the restore at the end, so the caller gets its transform, clip and render hints
    // back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(rect.topLeft());
    painter.scale(scale, scale);
    // The canvas is in canvas units: a rect 1200 wide at scale 2 gives a canvas 600 wide.
    const QRectF canvas(0, 0, rect.width() / scale, rect.height() / scale);
    // Intersecting keeps any clip that the caller had set.
    painter.setClipRect(canvas, Qt::IntersectClip);
    drawBackground(painter, chart, canvas);

    // The padding is 2.5 percent of the shorter side, but at least 8; a 600x400 canvas gets 10.
    const double pad = std::max(8.0, std::min(canvas.width(), canvas.height()) * 0.025);
    QRectF area = canvas.adjusted(pad, pad, -pad, -pad);
    area.setTop(area.top() + drawTitle(painter, chart, area));

    // The same font metrics lay out and draw the legend, so the measured widths and the drawn text
    // agree.
    const std::vector<LegendEntry> entries = LegendEntries(chart);
    const QFont legendFont = detail::canvasFont(chart.legendFont());
    const QFontMetricsF legendMetrics(legendFont);
    QRectF plot;
    const LegendLayout legend = layoutLegend(chart, entries, legendMetrics, area, plot);
    drawLegend(painter, entries, legendFont, legendMetrics, legend);

    // The first series' kind alone chooses between pie and plot.
    if (plot.width() > 10 && plot.height() > 10 && !chart.series().empty()) {
        painter.save();
        const View3D& view = chart.view3D();
        QTransform viewTransform;
        if (view.enabled) {
            const QPointF centre = plot.center();
            // The view zoom is in percent with a floor of 0.01, so 150 scales by 1.5 about the
            // plot's centre before the offsets shift it.
            const double zoom = std::max(0.01, view.zoom / 100.0);
            viewTransform.translate(centre.x() + view.horizontalOffset, centre.y() + view.verticalOffset);
            viewTransform.scale(zoom, zoom);
            viewTransform.translate(-centre.x(), -centre.y());
            painter.setTransform(viewTransform, true);
        }
        // labelBounds maps the plot back through the inverse view transform, so labels stay inside
        // the visible plot after the 3D scaling; without a 3D view it is the plot itself.
        Canvas c{painter, chart, detail::canvasFont(chart.axisFont()),
                 detail::canvasFont(chart.markFont()), zoom.value_or(chart.zoom()),
                 viewTransform.inverted().mapRect(plot)};
        if (chart.series().front().kind == SeriesKind::Pie) {
            detail::drawPie(c, plot);
        } else {
            detail::drawPlot(c, plot);
        }
        painter.restore();
    }
    painter.restore();
}

QImage RenderChartImage(const Chart& chart, const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image's memory is not cleared when it is created, so the fill gives the chart a defined
    // backdrop.
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawChart(chart, painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter is ended before the image is returned.
    painter.end();
    return image;
}

}  // namespace pelmora::chart
