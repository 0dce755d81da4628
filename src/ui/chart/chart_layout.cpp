/*
 * Pure arithmetic for drawing charts, with no shared state. NiceScale builds an axis from
 * NiceStep, and LabelStep thins category labels. PieLabelCapacity and SpreadLabels fit pie labels
 * into a height, while DepthVector and PieTiltOf project the 3D view. MarkText, PercentText and
 * the colour functions give a point's text and colour, and PointColor falls back to SeriesColor.
 */
#include "ui/chart/chart_layout.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/format.h"

namespace pelmora::chart {
namespace {

// An angle in degrees brought into (-180, 180].
double signedDegrees(int degrees) {
    double d = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign of its argument, so d starts in (-360, 360): 350 gives -10, -190 gives
    // 170, and 540 gives 180.
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

double NiceStep(double span, int targetTicks) {
    // The negated test also catches NaN, so a NaN, infinite, zero or negative span gives a step of
    // 1.
    if (!(span > 0) || !std::isfinite(span)) return 1;
    const double raw = span / std::max(1, targetTicks);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    // For a span of 73 and 5 ticks: raw 14.6, magnitude 10, fraction 1.46, which gives nice 2 and
    // a step of 20.
    const double nice = fraction <= 1 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * magnitude;
}

AxisScale NiceScale(double minValue, double maxValue, int targetTicks) {
    // Zero is always on the scale: values 3 to 8 give low 0 and high 8.
    double low = std::min(0.0, minValue);
    double high = std::max(0.0, maxValue);
    if (!std::isfinite(low) || !std::isfinite(high)) return {};
    if (high - low <= 0) high = low + 1;
    const double step = NiceStep(high - low, targetTicks);
    // A hair of tolerance keeps 100 from rounding up to the next step after 0.1 * 1000.
    const double eps = step * 1e-9;
    // For values -3 to 73 with 5 ticks, the step is 20 (span 76, raw 15.2), low floors to -20 and
    // high ceils to 80.
    return {std::floor((low + eps) / step) * step, std::ceil((high - eps) / step) * step, step};
}

int LabelStep(double slotWidth, double labelWidth) {
    if (slotWidth <= 0) return 1;
    const double needed = labelWidth + 6;
    // A slot 20 wide and a label 45 wide need 51, so 2.55 rounds up and every third label is
    // written. The tolerance keeps an exact fit such as 34 (40 / 20 = 2) at 2.
    return std::max(1, static_cast<int>(std::ceil(needed / slotWidth - 1e-9)));
}

int PieLabelCapacity(double lineHeight, double top, double bottom) {
    if (lineHeight <= 0) return 0;
    // A negative height gives 0, not a negative count.
    return std::max(0, static_cast<int>(std::floor((bottom - top) / lineHeight)));
}

std::vector<double> SpreadLabels(const std::vector<double>& ys, double lineHeight, double top,
                                 double bottom) {
    const size_t n = ys.size();
    std::vector<double> placed(n);
    if (n == 0) return placed;
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // A stable sort keeps equal wishes in their input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return ys[a] < ys[b]; });

    const double first = top + lineHeight / 2;
    const double last = bottom - lineHeight / 2;
    // The distance from the first centre to the last when the labels sit exactly lineHeight apart.
    const double span = static_cast<double>(n - 1) * lineHeight;
    if (span > last - first) {
        // Too many for the height: evenly spaced, in the wished order.
        const double gap = n > 1 ? (last - first) / static_cast<double>(n - 1) : 0;
        for (size_t k = 0; k < n; ++k) placed[order[k]] = first + gap * static_cast<double>(k);
        return placed;
    }
    // With the k-th label's wish lowered by k lines, the labels are apart exactly when these
    // shifted positions do not fall. The nearest such positions are the running means of the
    // blocks that would otherwise fall (pool adjacent violators); clamping them to the
    // height keeps them the nearest.
    struct Block {
        double sum;
        double count;
        double mean() const { return sum / count; }
    };
    std::vector<Block> blocks;
    for (size_t k = 0; k < n; ++k) {
        // Example with lineHeight 10: wishes 10 and 12 shift to 10 and 2. These fall, so they pool
        // to mean 6 and the labels land at 6 and 16, each 4 from its wish.
        blocks.push_back({ys[order[k]] - static_cast<double>(k) * lineHeight, 1});
        while (blocks.size() > 1 && blocks[blocks.size() - 2].mean() >= blocks.back().mean()) {
            blocks[blocks.size() - 2].sum += blocks.back().sum;
            blocks[blocks.size() - 2].count += blocks.back().count;
            blocks.pop_back();
        }
    }
    size_t k = 0;
    for (const Block& b : blocks) {
        // Clamping the shifted position to [first, last - span] keeps label k between first + k
        // lines and last minus the lines after it.
        const double at = std::clamp(b.mean(), first, last - span);
        for (int i = 0; i < static_cast<int>(b.count); ++i, ++k) {
            placed[order[k]] = at + static_cast<double>(k) * lineHeight;
        }
    }
    return placed;
}

QPointF DepthVector(const View3D& view, double length) {
    // Rotation 0 gives a turn of 45 degrees, and elevation 345 gives a tilt of +15 degrees, so dy
    // is -0.26 of length and the back lies upwards.
    const double turn = qDegreesToRadians(45.0 - signedDegrees(view.rotation));
    const double tilt = qDegreesToRadians(-signedDegrees(view.elevation));
    const double dx = length * std::cos(turn);
    // At 45 degrees of tilt the depth rises as far as it reaches sideways.
    double dy = -length * std::sin(turn) * std::sin(tilt) / std::sin(qDegreesToRadians(45.0));
    // The division by sin 45 can reach about 1.41 times length; the clamp caps it at 1.2.
    dy = std::clamp(dy, -1.2 * length, 1.2 * length);
    return {dx, dy};
}

PieTilt PieTiltOf(const View3D& view) {
    const double tilt = std::abs(qDegreesToRadians(signedDegrees(view.elevation)));
    PieTilt result;
    // An elevation of 330 tilts 30 degrees, so the ratio is 0.5; a steep tilt stops at 0.18 so the
    // disc never vanishes.
    result.ratio = std::clamp(1.0 - std::sin(tilt), 0.18, 1.0);
    // The wall shows as much as the disc is tilted away from the viewer.
    result.wall = std::clamp(view.depth / 100.0, 0.0, 1.0) * 0.9 * std::sqrt(1 - result.ratio * result.ratio);
    return result;
}

double SeriesTotal(const Series& series) {
    double total = 0;
    for (const ChartPoint& p : series.points) {
        if (std::isfinite(p.value)) total += std::abs(p.value);
    }
    return total;
}

QString PercentText(double value, double total) {
    // A value of -25 out of a total of 200 reads "12.5%", since the sign is dropped.
    if (total <= 0) return QStringLiteral("0%");
    return FormatFloat(QStringLiteral("##0.##"), std::abs(value) * 100.0 / total) +
           QLatin1Char('%');
}

QString MarkText(const Series& series, int point, double total, const QString& valueFormat) {
    // point must be a valid index into series.points; it is not checked.
    const ChartPoint& p = series.points[static_cast<size_t>(point)];
    const QString value = FormatFloat(valueFormat, p.value);
    switch (series.markStyle) {
        case MarkStyle::Value: return value;
        case MarkStyle::Label: return p.label.isEmpty() ? value : p.label;
        case MarkStyle::Percent: return PercentText(p.value, total);
        case MarkStyle::LabelPercent: return p.label + QLatin1Char(' ') + PercentText(p.value, total);
        case MarkStyle::LabelValue: return p.label + QLatin1Char(' ') + value;
    }
    return value;
}

QColor SeriesColor(const Series& series, int seriesIndex) {
    return series.color.value_or(PaletteColor(seriesIndex));
}

QColor PointColor(const Series& series, int seriesIndex, int point) {
    const ChartPoint& p = series.points[static_cast<size_t>(point)];
    if (p.color) return *p.color;
    // Precedence: the point's own colour, then a palette colour per point for pies or
    // colorEachPoint, then the series colour.
    if (series.colorEachPoint || series.kind == SeriesKind::Pie) return PaletteColor(point);
    return SeriesColor(series, seriesIndex);
}

}  // namespace pelmora::chart
