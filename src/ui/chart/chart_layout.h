#pragma once
// The arithmetic behind the chart's drawing: axis scales, which category labels fit, how pie
// labels are spread so that none overlaps, and where the 3D view puts the depth. Plain
// functions without a painter.

#include <QPointF>
#include <QRectF>
#include <vector>

#include "ui/chart/chart.h"

namespace pelmora::chart {

// A value axis: from `low` to `high` in steps of `step` (1, 2 or 5 times a power of ten).
struct AxisScale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// The scale that shows every value from `minValue` to `maxValue` and zero, with about
// `targetTicks` steps, its ends on whole steps. Equal values still give a scale one step high.
AxisScale NiceScale(double minValue, double maxValue, int targetTicks);

// A step of 1, 2 or 5 times a power of ten that divides `span` into about targetTicks parts.
double NiceStep(double span, int targetTicks);

// Every how many categories a label is written so that labels `labelWidth` wide, with a gap,
// fit into slots `slotWidth` wide: 1 writes all of them.
int LabelStep(double slotWidth, double labelWidth);

// Pie labels on one side of the pie: given the wished-for centres `ys` (any order) of labels
// `lineHeight` high between `top` and `bottom`, returns one centre per label in the same order,
// no two closer than lineHeight, the wished order kept, and the sum of the squared distances
// from the wishes as small as it can be (a crowd spreads round where it wished to be). Labels
// that cannot all fit are squeezed evenly over the height; callers drop labels first when that
// would happen (see PieLabelCapacity).
std::vector<double> SpreadLabels(const std::vector<double>& ys, double lineHeight, double top,
                                 double bottom);

// How many labels lineHeight high fit between top and bottom.
int PieLabelCapacity(double lineHeight, double top, double bottom);

// A pie as its labels see it: the centre and radii of its top disc, the height of its wall
// below (0 when flat), the rectangle the labels stay inside, and two distances between the
// centres of labels on one side: the wished one and the least one a crowded side shrinks to.
struct PieFrame {
    QPointF centre;
    double rx = 0;
    double ry = 0;
    double wall = 0;
    QRectF bounds;
    double lineHeight = 0;
    double fontHeight = 0;
};

// One slice's label: the slice's mid-angle in degrees (counter-clockwise from three o'clock,
// as Qt counts), its size (the smallest slices lose their labels first) and the text's width.
struct PieLabelWish {
    double midAngle = 0;
    double weight = 0;
    double textWidth = 0;
};

// Where a label goes. The leader line runs from `anchor` on the slice's rim out along its
// mid-angle to `knee`, to `elbow` level with the text and on to `end`; the text is written in
// `textBox` beside end, away from the pie, elided when the box is narrower than the text.
// `shown` is false for a label that found no room.
struct PieLabelPlace {
    bool shown = false;
    bool right = false;
    QPointF anchor;
    QPointF knee;
    QPointF elbow;
    QPointF end;
    QRectF textBox;
};

// Lays out the labels of a pie, one place per wish in the same order. Each label stands on
// the side of its slice's mid-angle; the labels of a side keep the order of their slices from
// top to bottom, lineHeight apart (down to fontHeight on a crowded side), as near their
// slices' height as the others let them, inside the bounds. Leader lines stay outside the disc
// and its wall, and neither cross each other nor run through a text. A side keeps as many
// labels as fit that way, dropping the smallest slices' labels first; a text is cut short no
// more than it would be beside the pie's widest point.
std::vector<PieLabelPlace> LayoutPieLabels(const PieFrame& frame,
                                           const std::vector<PieLabelWish>& wishes);

// Where the back of the 3D view lies from its front, for a depth `length` pixels long:
// rotation turns the depth to the left or right (360 and 0 point it up and to the right at
// 45 degrees), elevation tilts the view up or down (360 and 0 look straight on, so the depth
// has no height; 345 shows the tops a little). The y part is negative upwards.
QPointF DepthVector(const View3D& view, double length);

// How flat a 3D pie looks: the ratio of the tilted disc's height to its width (1 straight on)
// and the wall's share of the radius, from the elevation and the depth percent.
struct PieTilt {
    double ratio = 1;
    double wall = 0;
};
PieTilt PieTiltOf(const View3D& view);

// The text of a point's mark, legend value or percentage; `total` is the sum of the series'
// absolute values.
QString MarkText(const Series& series, int point, double total, const QString& valueFormat);
QString PercentText(double value, double total);

// Sum of the absolute values of a series' points. Values that are not finite numbers count
// as missing here and everywhere a chart is drawn: no bar, no line point, no slice.
double SeriesTotal(const Series& series);

// The colour a point of a series is drawn in; seriesIndex places the series in the palette.
QColor PointColor(const Series& series, int seriesIndex, int point);
QColor SeriesColor(const Series& series, int seriesIndex);

}  // namespace pelmora::chart
