#pragma once
// The sheet of the chart print preview: where the paper and the chart lie on the page control,
// which part of the chart rectangle the mouse is over, and how dragging moves and resizes it.
// Rectangles here have exclusive right and bottom edges, as the paper and chart rectangles
// are computed: right = left + width.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "ui/chart/chart.h"

namespace pelmora::reports {

struct SheetRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    // left <= x < right and top <= y < bottom.
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    QRect toQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

// The paper as drawn on a page control of `client` size for a printer page of `page` size
// (any unit): an upright sheet is 90 % of the control's height, centred across, 5 % from the
// top; any other sheet 90 % of its width, centred up and down, 5 % from the left.
SheetRect PaperRect(QSize page, QSize client);

// The chart's rectangle on the paper: each margin that percentage of the paper's width or
// height, rounded to whole pixels.
SheetRect ChartRectOnPaper(const SheetRect& paper, const chart::PrintMargins& margins);

// The margins (whole percent) that a chart rectangle leaves on the paper.
chart::PrintMargins MarginsOf(const SheetRect& chart, const SheetRect& paper);

// What a mouse press at a point would drag. The values are the page's drag modes.
enum class DragMode {
    None = 0,
    Left = 1,
    Top = 2,
    Right = 3,
    Bottom = 4,
    Move = 5,
    TopLeft = 6,
    TopRight = 7,
    BottomLeft = 8,
    BottomRight = 9
};

// Edges and corners within 4 pixels of the point; inside the rectangle a move.
DragMode HitTest(QPoint point, const SheetRect& chart);

// The chart rectangle after the pointer moved to `pointer` during a drag of `mode` that began
// at `start` with the rectangle `startRect`. An edge follows the pointer between the paper's
// edge (inclusive) and the opposite chart edge (exclusive) and otherwise stays; a move keeps
// the size and is taken only while both corners stay inside the paper. Pointers outside the
// paper change nothing.
SheetRect DragChartRect(DragMode mode, const SheetRect& current, QPoint pointer, const SheetRect& paper,
                        QPoint start, const SheetRect& startRect);

// Whether a typed margin may be taken: it and the margin opposite stay below 100 together.
inline bool MarginAccepted(int value, int opposite) { return value + opposite < 100; }

}  // namespace pelmora::reports
