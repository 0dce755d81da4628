#pragma once
// One view of a grid's rows: the grid's main view, or the frozen band's view beside it. Both
// show the same model and share one selection. Group rows are drawn across the whole row, with
// their expand arrow indented by their level; a right click outside the header goes to the
// grid (the window's own menu).

#include <QTreeView>

namespace pelmora::ui {

class GridHeader;
class TdxDBGrid;

class GridView : public QTreeView {
    Q_OBJECT
public:
    GridView(TdxDBGrid* grid, bool frozen, QWidget* parent);

    GridHeader* gridHeader() const { return header_; }
    bool isFrozenSide() const { return frozen_; }
    // The expand arrow of a group row, in viewport coordinates.
    QRect groupArrowRect(const QModelIndex& index) const;
    // Lays the header and the scroll ranges out again (after the header's height changed).
    void relayout() { updateGeometries(); }

protected:
    // Tab and Backtab go to the next or previous column of the row, shown in the header's order
    // (then on to the next or previous row), so a row is typed in column by column.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    // A tree row's branch area takes the colour its cells have.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TdxDBGrid* grid_;
    GridHeader* header_;
    bool frozen_;
};

}  // namespace pelmora::ui
