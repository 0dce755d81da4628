#pragma once
// The chart of every statistics window: bar, line and pie series with title, legend, axes,
// background, zoom, a 3D view and the settings used when it is printed. The chart only holds
// what is to be drawn; chart_render.h draws it into any painter, chart_widget.h shows it.
// Every setter that changes the picture emits changed(), so a widget showing the chart and a
// dialog acting on it stay in step.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pelmora::chart {

enum class SeriesKind { Bar, Line, Pie };

// What the mark next to a bar, a line point or a pie slice shows.
enum class MarkStyle { Value, Label, Percent, LabelPercent, LabelValue };

struct ChartPoint {
    double value = 0;
    QString label;
    // The point's own colour; without one the series colour (or, when the series colours
    // each point, the next colour of the palette) is used.
    std::optional<QColor> color;
};

struct Series {
    Series() = default;
    explicit Series(SeriesKind kind, QString title = {}, std::optional<QColor> color = {})
        : kind(kind), title(std::move(title)), color(std::move(color)) {}

    SeriesKind kind = SeriesKind::Bar;
    QString title;
    // The series colour; without one the palette colour of the series' position.
    std::optional<QColor> color;
    // Each point its own palette colour (pies always do, unless points carry colours).
    bool colorEachPoint = false;
    bool marksVisible = false;
    MarkStyle markStyle = MarkStyle::Value;
    std::vector<ChartPoint> points;
};

enum class LegendAlignment { Left, Right, Top, Bottom };

// How a legend line of a point reads: its label alone, or with the value or its percentage of
// the series total before (Left) or after it (Right).
enum class LegendTextStyle { Plain, LeftValue, RightValue, LeftPercent, RightPercent };

struct ChartGradient {
    bool visible = false;
    QColor start = QColor(0xF7, 0xF9, 0xFC);
    QColor end = QColor(0xDC, 0xE5, 0xF2);
};

// The 3D view. Elevation and rotation are angles in degrees (360 and 0 both face the chart
// straight on, so the defaults look at it from a little above and to the right); depth is a
// percent of the plot's size; zoom a percent of the normal size; the offsets move the drawing
// by that many pixels.
struct View3D {
    bool enabled = false;
    int depth = 15;
    int elevation = 345;
    int rotation = 345;
    int zoom = 100;
    int horizontalOffset = 0;
    int verticalOffset = 0;
    friend bool operator==(const View3D&, const View3D&) = default;
};

// Print margins in whole percent of the paper.
struct PrintMargins {
    int left = 15;
    int top = 15;
    int right = 15;
    int bottom = 15;
    friend bool operator==(const PrintMargins&, const PrintMargins&) = default;
};

// The colour of the i-th series or point when it has none of its own.
QColor PaletteColor(int index);

class Chart final : public QObject {
    Q_OBJECT
public:
    explicit Chart(QObject* parent = nullptr);

    // Series, drawn in order; bars of several series stand side by side.
    const std::vector<Series>& series() const { return series_; }
    void addSeries(Series series);
    void setSeries(int index, Series series);
    void clearSeries();

    // The title, one entry per line (an empty line keeps its height).
    const QStringList& titleLines() const { return titleLines_; }
    void setTitleText(const QString& text);  // split at line breaks
    QString titleText() const { return titleLines_.join(QLatin1Char('\n')); }
    // The first title line that is not blank, trimmed: the chart's name on print jobs and in
    // SVG files. Empty when there is none.
    QString name() const;
    const QFont& titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);

    bool legendVisible() const { return legendVisible_; }
    void setLegendVisible(bool visible);
    LegendAlignment legendAlignment() const { return legendAlignment_; }
    void setLegendAlignment(LegendAlignment alignment);
    LegendTextStyle legendTextStyle() const { return legendTextStyle_; }
    void setLegendTextStyle(LegendTextStyle style);
    const QFont& legendFont() const { return legendFont_; }
    void setLegendFont(const QFont& font);

    bool axesVisible() const { return axesVisible_; }
    void setAxesVisible(bool visible);
    const QFont& axisFont() const { return axisFont_; }
    void setAxisFont(const QFont& font);
    const QFont& markFont() const { return markFont_; }
    void setMarkFont(const QFont& font);
    // One font for axes, legend and marks at once, as the statistics windows set them.
    void setTextFont(const QFont& font);
    // The number format of marks, axis labels and legend values (see FormatFloat).
    QString valueFormat() const { return valueFormat_; }
    void setValueFormat(const QString& format);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    const ChartGradient& gradient() const { return gradient_; }
    void setGradientVisible(bool visible);
    void setGradientStart(const QColor& color);
    void setGradientEnd(const QColor& color);
    QColor backWallColor() const { return backWallColor_; }
    void setBackWallColor(const QColor& color);

    // Zoom of the plot: percent multiplies the present zoom around the plot's centre (110
    // enlarges by a tenth); undoZoom returns to the whole picture.
    double zoom() const { return zoom_; }
    bool zoomed() const { return zoom_ != 1.0; }
    void zoomPercent(double percent);
    void undoZoom();

    const View3D& view3D() const { return view3D_; }
    void setView3D(const View3D& view);
    void set3D(bool enabled);
    void set3DDepth(int percent);
    void set3DElevation(int degrees);
    void set3DRotation(int degrees);
    void set3DZoom(int percent);
    void set3DHorizontalOffset(int pixels);
    void set3DVerticalOffset(int pixels);

    // Printing: margins, the proportional flag and the resolution (-100 fine ... 0 normal).
    // They change no picture on the screen and emit nothing.
    const PrintMargins& printMargins() const { return printMargins_; }
    void setPrintMargins(const PrintMargins& margins) { printMargins_ = margins; }
    bool printProportional() const { return printProportional_; }
    void setPrintProportional(bool on) { printProportional_ = on; }
    int printResolution() const { return printResolution_; }
    void setPrintResolution(int resolution);

    // The size the chart was last shown at; images and proportional print margins keep its
    // shape. A widget showing the chart keeps it up to date.
    QSizeF displaySize() const { return displaySize_; }
    void setDisplaySize(const QSizeF& size);

    // Asks everyone showing the chart to draw it again.
    void repaint() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    template <typename T>
    void assign(T& member, const T& value);

    std::vector<Series> series_;
    QStringList titleLines_;
    QFont titleFont_;
    QColor titleColor_ = QColor(0x1F, 0x3A, 0x68);
    bool legendVisible_ = true;
    LegendAlignment legendAlignment_ = LegendAlignment::Right;
    LegendTextStyle legendTextStyle_ = LegendTextStyle::Plain;
    QFont legendFont_;
    bool axesVisible_ = true;
    QFont axisFont_;
    QFont markFont_;
    QString valueFormat_ = QStringLiteral("#,##0.##");
    QColor color_ = QColor(0xF4, 0xF6, 0xFA);
    ChartGradient gradient_;
    QColor backWallColor_ = Qt::white;
    double zoom_ = 1.0;
    View3D view3D_;
    PrintMargins printMargins_;
    bool printProportional_ = true;
    int printResolution_ = 0;
    QSizeF displaySize_{640, 400};
};

}  // namespace pelmora::chart
