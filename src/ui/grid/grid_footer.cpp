/*
 * Paints the footer as a strip of cells, each placed under the header section of whichever view
 * shows its column, frozen or main, and hands right clicks on to the grid. cellRect turns a
 * section's viewport position into footer coordinates, so the cells follow scrolling and resizing
 * whenever the footer repaints. textRect builds on cellRect to let a long figure spill into empty
 * neighbouring cells. paintEvent first draws every cell frame and then every text over them,
 * reading the bold setting from the grid each time.
 */
#include "ui/grid/grid_footer.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"

namespace pelmora::ui {

GridFooter::GridFooter(TdxDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    setObjectName(QStringLiteral("Footer"));
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooter::sizeHint() const {
    QFont f = font();
    // The height is always measured with a bold font, so turning footer bold on or off never
    // changes it.
    f.setBold(true);
    return QSize(100, QFontMetrics(f).height() + 8);
}

QRect GridFooter::cellRect(GridColumn* column) const {
    if (!column || !column->inHeader()) return {};
    // A frozen column is measured in the frozen view when there is one, and otherwise in the main
    // view.
    QTreeView* view = column->isFrozen() && grid_->frozenView() ? grid_->frozenView() : grid_->view();
    const QHeaderView* header = view->header();
    if (header->isSectionHidden(column->index())) return {};
    // origin is the distance from the footer's left edge to the view's viewport, both mapped into
    // grid coordinates. Adding the section's viewport position gives the cell's x. For example, a
    // viewport 20 px to the right and a section at 100 give x 120.
    const QPoint origin = view->viewport()->mapTo(grid_, QPoint()) - mapTo(grid_, QPoint());
    const QRect cell(origin.x() + header->sectionViewportPosition(column->index()), 1,
                     header->sectionSize(column->index()), height() - 2);
    // Cut to the viewport's span, so a section scrolled partly out is drawn only where the view
    // shows it.
    return cell.intersected(QRect(origin.x(), 0, view->viewport()->width(), height()));
}

QFont GridFooter::textFont() const {
    QFont f = font();
    f.setBold(grid_->footerBold());
    return f;
}

QRect GridFooter::textRect(GridColumn* column) const {
    const QRect cell = cellRect(column);
    if (cell.isEmpty()) return {};
    const int need = QFontMetrics(textFont()).horizontalAdvance(grid_->footerText(column));
    // Text sits 4 px in from the cell's left side and 5 px from its right.
    const auto inner = [](const QRect& r) { return r.adjusted(4, 0, -5, 0); };
    QRect room = cell;
    const std::vector<GridColumn*> shown = grid_->headerColumns();
    const auto at = std::find(shown.begin(), shown.end(), column);
    if (at == shown.end()) return inner(room);
    // Growth to the right stops at the first neighbour that has no cell, shows text of its own, or
    // does not start beyond room's right edge. This way one figure never covers another.
    for (auto next = at + 1; inner(room).width() < need && next != shown.end(); ++next) {
        const QRect beside = cellRect(*next);
        if (beside.isEmpty() || !grid_->footerText(*next).isEmpty() || beside.left() < room.right())
            break;
        room.setRight(beside.right());
    }
    // Cells to the left are added only if the room is still too narrow after the right side. For
    // example, a 90 px figure in a 50 px cell, with empty 60 px cells on both sides, takes only
    // the right one, since 110 minus the 9 px padding is enough.
    for (auto before = at; inner(room).width() < need && before != shown.begin();) {
        --before;
        const QRect beside = cellRect(*before);
        if (beside.isEmpty() || !grid_->footerText(*before).isEmpty() ||
            beside.right() > room.left())
            break;
        room.setLeft(beside.left());
    }
    return inner(room);
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QFont f = textFont();
    p.setFont(f);
    const QFontMetrics fm(f);
    const std::vector<GridColumn*> shown = grid_->headerColumns();
    p.setPen(palette().color(QPalette::Mid));
    for (GridColumn* col : shown) {
        const QRect cell = cellRect(col);
        if (!cell.isEmpty()) p.drawRect(cell.adjusted(1, 0, -2, -1));
    }
    p.setPen(palette().color(QPalette::ButtonText));
    for (GridColumn* col : shown) {
        const QString text = grid_->footerText(col);
        // A column with no footer text draws nothing, not even its background fill.
        const QRect room = text.isEmpty() ? QRect() : textRect(col);
        if (room.isEmpty()) continue;
        // A figure that took room beside its cell starts from its cell's side.
        const QRect cell = cellRect(col).adjusted(4, 0, -5, 0);
        Qt::Alignment align = col->alignment();
        // If the room grew only to the left, the text is right-aligned against its own cell's
        // right edge. If it grew only to the right, it is left-aligned. In any other case the
        // column's alignment holds.
        if (room.left() < cell.left() && room.right() == cell.right())
            align = Qt::AlignRight;
        else if (room.right() > cell.right() && room.left() == cell.left())
            align = Qt::AlignLeft;
        // The text area is filled first, wiping out the frame lines of the neighbouring cells it
        // spreads over.
        p.fillRect(room.adjusted(-2, 1, 2, -1), palette().color(QPalette::Button));
        p.drawText(room, int(align | Qt::AlignVCenter),
                   fm.elidedText(text, Qt::ElideRight, room.width()));
    }
}

void GridFooter::mouseReleaseEvent(QMouseEvent* e) {
    // Right clicks anywhere on the footer go to the grid's general handler, at the screen
    // position.
    if (e->button() == Qt::RightButton) grid_->otherRightClicked(e->globalPosition().toPoint());
}

}  // namespace pelmora::ui
