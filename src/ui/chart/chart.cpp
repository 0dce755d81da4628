/*
 * Implements the chart's setters and its fallback palette. Most setters go through assign, which
 * stores a value and emits changed() only when it differs, so an unchanged setting causes no
 * redraw. Print settings and the display size are stored without a signal.
 */
#include "ui/chart/chart.h"

#include <algorithm>
#include <array>

namespace pelmora::chart {
namespace {

QFont songFont(int pointSize, bool bold = false) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace

QColor PaletteColor(int index) {
    // Ten clear colours that stay apart from each other; past ten they return lighter, then
    // darker, so neighbouring slices of a long pie never share a colour.
    static const std::array<QColor, 10> base{
        QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0xE1, 0x57, 0x59),
        QColor(0x76, 0xB7, 0xB2), QColor(0x59, 0xA1, 0x4F), QColor(0xED, 0xC9, 0x48),
        QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7), QColor(0x9C, 0x75, 0x5F),
        QColor(0x8C, 0x8C, 0xC8)};
    // Negative indices take the first colour. Example: 13 gives base[3] lighter, since 13 / 10 is
    // 1; 25 gives base[5] darker; 30 starts over at base[0] unchanged.
    const int i = index < 0 ? 0 : index;
    const QColor c = base[static_cast<size_t>(i % 10)];
    switch ((i / 10) % 3) {
        case 1: return c.lighter(135);
        case 2: return c.darker(130);
        default: return c;
    }
}

// The axis, legend and mark fonts start at 9 points, the title at 12 points bold.
Chart::Chart(QObject* parent)
    : QObject(parent),
      titleFont_(songFont(12, true)),
      legendFont_(songFont(9)),
      axisFont_(songFont(9)),
      markFont_(songFont(9)) {}

template <typename T>
void Chart::assign(T& member, const T& value) {
    // T must compare with ==, as View3D does through its defaulted operator; an equal value ends
    // here without a signal.
    if (member == value) return;
    member = value;
    Q_EMIT changed();
}

void Chart::addSeries(Series series) {
    series_.push_back(std::move(series));
    Q_EMIT changed();
}

void Chart::setSeries(int index, Series series) {
    // An index outside the list is ignored without a signal.
    if (index < 0 || index >= static_cast<int>(series_.size())) return;
    series_[static_cast<size_t>(index)] = std::move(series);
    Q_EMIT changed();
}

void Chart::clearSeries() {
    if (series_.empty()) return;
    series_.clear();
    Q_EMIT changed();
}

void Chart::setTitleText(const QString& text) {
    QString normalised = text;
    // Only CRLF pairs become plain line breaks; an empty text gives no lines at all, while "\n"
    // gives two empty ones.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines =
        normalised.isEmpty() ? QStringList() : normalised.split(QLatin1Char('\n'));
    assign(titleLines_, lines);
}

QString Chart::name() const {
    for (const QString& line : titleLines_) {
        if (!line.trimmed().isEmpty()) return line.trimmed();
    }
    return {};
}

void Chart::setTitleFont(const QFont& font) { assign(titleFont_, font); }
void Chart::setTitleColor(const QColor& color) { assign(titleColor_, color); }
void Chart::setLegendVisible(bool visible) { assign(legendVisible_, visible); }
void Chart::setLegendAlignment(LegendAlignment alignment) { assign(legendAlignment_, alignment); }
void Chart::setLegendTextStyle(LegendTextStyle style) { assign(legendTextStyle_, style); }
void Chart::setLegendFont(const QFont& font) { assign(legendFont_, font); }
void Chart::setAxesVisible(bool visible) { assign(axesVisible_, visible); }
void Chart::setAxisFont(const QFont& font) { assign(axisFont_, font); }
void Chart::setMarkFont(const QFont& font) { assign(markFont_, font); }

void Chart::setTextFont(const QFont& font) {
    // Each of the three setters emits through assign; blocking gathers them into the single signal
    // below, which is sent even when no font changed.
    QSignalBlocker quiet(this);
    setAxisFont(font);
    setLegendFont(font);
    setMarkFont(font);
    quiet.unblock();
    Q_EMIT changed();
}

void Chart::setValueFormat(const QString& format) { assign(valueFormat_, format); }
void Chart::setColor(const QColor& color) { assign(color_, color); }
void Chart::setGradientVisible(bool visible) { assign(gradient_.visible, visible); }
void Chart::setGradientStart(const QColor& color) { assign(gradient_.start, color); }
void Chart::setGradientEnd(const QColor& color) { assign(gradient_.end, color); }
void Chart::setBackWallColor(const QColor& color) { assign(backWallColor_, color); }

void Chart::zoomPercent(double percent) {
    if (percent <= 0) return;
    // The factor multiplies the present zoom: 1.0 at 110 percent becomes 1.1, and 40 at 200
    // percent is held to 50. A percent of zero or less is ignored.
    assign(zoom_, std::clamp(zoom_ * percent / 100.0, 0.05, 50.0));
}

void Chart::undoZoom() { assign(zoom_, 1.0); }

void Chart::setView3D(const View3D& view) { assign(view3D_, view); }

void Chart::set3D(bool enabled) { assign(view3D_.enabled, enabled); }
// Depth is held to 0..1000 percent and the 3D zoom kept non-negative; angles and offsets are
// stored as given.
void Chart::set3DDepth(int percent) { assign(view3D_.depth, std::clamp(percent, 0, 1000)); }
void Chart::set3DElevation(int degrees) { assign(view3D_.elevation, degrees); }
void Chart::set3DRotation(int degrees) { assign(view3D_.rotation, degrees); }
void Chart::set3DZoom(int percent) { assign(view3D_.zoom, std::max(0, percent)); }
void Chart::set3DHorizontalOffset(int pixels) { assign(view3D_.horizontalOffset, pixels); }
void Chart::set3DVerticalOffset(int pixels) { assign(view3D_.verticalOffset, pixels); }

void Chart::setPrintResolution(int resolution) {
    // Held to -100..0 and stored without emitting, like the other print settings.
    printResolution_ = std::clamp(resolution, -100, 0);
}

void Chart::setDisplaySize(const QSizeF& size) {
    // A size without positive width and height is ignored, so displaySize always keeps a usable
    // shape.
    if (size.width() > 0 && size.height() > 0) displaySize_ = size;
}

}  // namespace pelmora::chart
