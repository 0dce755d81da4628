/*
 * Computes the geometry of the chart print preview sheet in widget pixels. PaperRect places the
 * paper on the control from the printer page's proportions; ChartRectOnPaper and MarginsOf convert
 * between percentage margins and the chart rectangle on that paper. HitTest tells which edge,
 * corner or body a point grabs, and DragChartRect moves that part while keeping it on the paper.
 * All rectangles use exclusive right and bottom edges.
 */
#include "reports/chart_paper.h"

#include <QtMath>
#include <cmath>
#include <cstdlib>

namespace pelmora::reports {
namespace {

// std::lround rounds halves away from zero: 2.5 becomes 3.
int rounded(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// A portrait page of 2480 by 3508 on a 400 by 300 control: height = 300 − 30 = 270, width =
// round(270 × 2480 / 3508) = 191, left = floor(209 / 2) = 104, top = 15, giving 104, 15, 295, 285.
SheetRect PaperRect(QSize page, QSize client) {
    const int W = page.width(), H = page.height();
    const int w = client.width(), h = client.height();
    SheetRect r;
    // Only a taller page takes the height-bound branch; a square page is laid out by width.
    if (W < H) {
        const int height = h - rounded(h * 10 / 100.0);
        // A zero page height would divide by zero, so the paper then takes the control's width.
        const int width = H > 0 ? rounded(static_cast<double>(height) * W / H) : w;
        r.left = static_cast<int>(std::floor((w - width) / 2.0));
        r.top = rounded(h * 5 / 100.0);
        r.right = r.left + width;
        r.bottom = r.top + height;
    } else {
        const int width = w - rounded(w * 10 / 100.0);
        const int height = W > 0 ? rounded(static_cast<double>(width) * H / W) : h;
        r.left = rounded(w * 5 / 100.0);
        r.top = static_cast<int>(std::floor((h - height) / 2.0));
        r.right = r.left + width;
        r.bottom = r.top + height;
    }
    return r;
}

SheetRect ChartRectOnPaper(const SheetRect& paper, const chart::PrintMargins& m) {
    const double w = paper.width(), h = paper.height();
    // A paper 191 pixels wide with a left margin of 10 gives round(19.1) = 19 pixels.
    return {paper.left + rounded(m.left * w / 100), paper.top + rounded(m.top * h / 100),
            paper.right - rounded(m.right * w / 100), paper.bottom - rounded(m.bottom * h / 100)};
}

// The inverse of ChartRectOnPaper up to rounding: 19 pixels on 191 gives round(9.95) = 10 percent
// again.
chart::PrintMargins MarginsOf(const SheetRect& c, const SheetRect& paper) {
    // An empty paper counts as one pixel wide or high so the division stays finite.
    const double w = paper.width() > 0 ? paper.width() : 1;
    const double h = paper.height() > 0 ? paper.height() : 1;
    return {rounded((c.left - paper.left) * 100 / w), rounded((c.top - paper.top) * 100 / h),
            rounded((paper.right - c.right) * 100 / w), rounded((paper.bottom - c.bottom) * 100 / h)};
}

DragMode HitTest(QPoint p, const SheetRect& c) {
    // A distance below 5 means the point lies within 4 pixels of that edge.
    const bool nearLeft = std::abs(p.x() - c.left) < 5;
    const bool nearRight = std::abs(p.x() - c.right) < 5;
    const bool nearTop = std::abs(p.y() - c.top) < 5;
    const bool nearBottom = std::abs(p.y() - c.bottom) < 5;
    // Corners are checked before single edges, so a point near two edges grabs the corner; when
    // the rectangle is narrower than 10 pixels, left and top win over right and bottom.
    if (nearLeft && nearTop) return DragMode::TopLeft;
    if (nearLeft && nearBottom) return DragMode::BottomLeft;
    if (nearRight && nearTop) return DragMode::TopRight;
    if (nearRight && nearBottom) return DragMode::BottomRight;
    if (nearLeft) return DragMode::Left;
    if (nearRight) return DragMode::Right;
    if (nearTop) return DragMode::Top;
    if (nearBottom) return DragMode::Bottom;
    return c.contains(p) ? DragMode::Move : DragMode::None;
}

SheetRect DragChartRect(DragMode mode, const SheetRect& current, QPoint pointer, const SheetRect& paper,
                        QPoint start, const SheetRect& startRect) {
    // Dragging past the paper freezes the rectangle where it was rather than clamping it.
    if (!paper.contains(pointer)) return current;
    SheetRect r = current;
    const int x = pointer.x(), y = pointer.y();
    const bool left = mode == DragMode::Left || mode == DragMode::TopLeft || mode == DragMode::BottomLeft;
    const bool right = mode == DragMode::Right || mode == DragMode::TopRight || mode == DragMode::BottomRight;
    const bool top = mode == DragMode::Top || mode == DragMode::TopLeft || mode == DragMode::TopRight;
    const bool bottom = mode == DragMode::Bottom || mode == DragMode::BottomLeft || mode == DragMode::BottomRight;
    // Each edge moves only between the paper's edge and the opposite chart edge, so the rectangle
    // never turns inside out or leaves the paper.
    if (left && x >= paper.left && x < current.right) r.left = x;
    if (right && x <= paper.right && x > current.left) r.right = x;
    if (top && y >= paper.top && y < current.bottom) r.top = y;
    if (bottom && y <= paper.bottom && y > current.top) r.bottom = y;
    // A move works from the rectangle at the press and the pointer's offset since, not from the
    // current rectangle, so rounding never accumulates.
    if (mode == DragMode::Move) {
        SheetRect moved;
        moved.left = std::max(paper.left, startRect.left + x - start.x());
        moved.top = std::max(paper.top, startRect.top + y - start.y());
        moved.right = std::min(paper.right, moved.left + startRect.width());
        moved.bottom = std::min(paper.bottom, moved.top + startRect.height());
        // The candidate is taken only when its top-left and bottom-right points both pass
        // paper.contains; otherwise the rectangle stays as it was.
        if (paper.contains({moved.left, moved.top}) && paper.contains({moved.right, moved.bottom})) r = moved;
    }
    return r;
}

}  // namespace pelmora::reports
