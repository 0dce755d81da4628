/*
 * Draws and drives one tree view of a grid's model, using the grid for colours, the model for
 * group rows and levels, and a GridHeader it creates as its header. Data rows go through the tree
 * view's own painting and the grid's cell delegate. Group rows are painted here across the whole
 * viewport width, with their arrow and text lined up against the frozen band's view when there is
 * one. A left press on that arrow expands or collapses the group, Tab and Backtab walk the row's
 * visible columns, and right-button releases are reported to the grid.
 */
#include "ui/grid/grid_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_header.h"

namespace pelmora::ui {

GridView::GridView(TdxDBGrid* grid, bool frozen, QWidget* parent)
    : QTreeView(parent), grid_(grid), header_(new GridHeader(grid, frozen, this)), frozen_(frozen) {
    setObjectName(frozen ? QStringLiteral("FrozenView") : QStringLiteral("View"));
    setHeader(header_);
    // The tree view sets these with its own sorting, which the grid does not use.
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(true);
    setUniformRowHeights(true);
    // Rows get no root decoration; group rows draw their own arrow in drawRow, and groupArrowRect
    // places it for hit testing.
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No trigger of the view itself starts an editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new GridCellDelegate(grid, this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the grid's own bar sits below the footer
    // The frozen view scrolls vertically without a bar of its own.
    if (frozen) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Context menu events are suppressed on both the view and its viewport, so a right click
    // reaches only mouseReleaseEvent.
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    setDragEnabled(false);
}

QRect GridView::groupArrowRect(const QModelIndex& index) const {
    const QRect row = visualRect(index);
    // Data rows (level -1) are treated as level 0. With an indentation of 20, a level-2 group's
    // arrow spans x 40 to 60 over the row's height.
    const int level = qMax(0, grid_->model()->groupLevel(index));
    const int step = indentation();
    return QRect(level * step, row.y(), step, row.height());
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridModel* m = grid_->model();
    if (!m->isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A group row does not scroll sideways. Beside a frozen band, the band's view starts the
    // row and this view goes on with the rest of it.
    const QRect r(0, option.rect.y(), viewport()->width(), option.rect.height());
    int shift = 0;
    // shift is how far this viewport's left edge lies to the right of the frozen view's, in screen
    // pixels. For example, with the frozen viewport at 100 and this one at 300, shift is 200. A
    // level-0 arrow then lands at x −200 and the text starts from there, so what this view shows
    // continues what the band drew.
    if (!frozen_ && grid_->frozenView())
        shift = viewport()->mapToGlobal(QPoint()).x() - grid_->frozenView()->viewport()->mapToGlobal(QPoint()).x();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    QColor back = grid_->groupNodeColor();
    if (!back.isValid()) back = palette().color(QPalette::Button);
    // The group colour comes from the grid, else the palette's button colour; a selected group row
    // takes the highlight colour instead.
    painter->fillRect(r, selected ? palette().color(QPalette::Highlight) : back);

    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = QRect(qMax(0, m->groupLevel(index)) * indentation() - shift, r.y(), indentation(), r.height());
    arrow.state = QStyle::State_Children | QStyle::State_Item;
    if (isExpanded(index)) arrow.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, this);

    painter->save();
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(arrow.rect.right() + 4, r.y(), r.right() - arrow.rect.right() - 6, r.height());
    // Clipping to the row keeps the text inside it, and save/restore keeps the pen and clip from
    // leaking into later rows.
    painter->setClipRect(r);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m->groupText(index));
    painter->setPen(palette().color(QPalette::Mid));
    // A line in the palette's mid colour under each group row separates it from the next row.
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->restore();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    // Other moves, moves with no current index, and moves from a group row take the tree view's
    // own path.
    if ((action != MoveNext && action != MovePrevious) || !current.isValid() ||
        grid_->model()->isGroupRow(current))
        return QTreeView::moveCursor(action, modifiers);
    const QHeaderView* h = header();
    const int step = action == MoveNext ? 1 : -1;
    QModelIndex row = current;
    int visual = h->visualIndex(current.column()) + step;
    // At most two rows are scanned: the rest of the current row, then the neighbouring row from
    // its first or last visual column. Tab at the last visible column lands on the first visible
    // column of the row below. Reaching a group row or the end of the rows, or finding two rows
    // with no visible column, leaves the cursor where it was.
    for (int rows = 0; rows < 2; ++rows) {
        for (; visual >= 0 && visual < h->count(); visual += step) {
            const int logical = h->logicalIndex(visual);
            if (!h->isSectionHidden(logical)) return row.siblingAtColumn(logical);
        }
        row = step > 0 ? indexBelow(row) : indexAbove(row);
        if (!row.isValid() || grid_->model()->isGroupRow(row)) return current;
        visual = step > 0 ? 0 : h->count() - 1;
    }
    return current;
}

void GridView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // The colour is read from the column holding the branches (column 0 when treePosition is
    // negative). Selected rows keep the view's own branch painting.
    const QVariant back = index.siblingAtColumn(treePosition() < 0 ? 0 : treePosition()).data(Qt::BackgroundRole);
    if (!selected && back.canConvert<QColor>()) painter->fillRect(rect, back.value<QColor>());
    QTreeView::drawBranches(painter, rect, index);
}

void GridView::mousePressEvent(QMouseEvent* e) {
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && idx.isValid() && grid_->model()->isGroupRow(idx) &&
        groupArrowRect(idx).contains(e->position().toPoint())) {
        setExpanded(idx, !isExpanded(idx));
        return;
    }
    QTreeView::mousePressEvent(e);
}

void GridView::mouseReleaseEvent(QMouseEvent* e) {
    // The release is still passed on to the tree view after the grid has been told.
    if (e->button() == Qt::RightButton) grid_->otherRightClicked(e->globalPosition().toPoint());
    QTreeView::mouseReleaseEvent(e);
}

}  // namespace pelmora::ui
