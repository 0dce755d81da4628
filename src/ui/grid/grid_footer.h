#pragma once
// The footer row under a grid's views: one cell under each header column, showing the column's
// footer summary or text, lined up with the sections as they scroll and resize.

#include <QWidget>

namespace pelmora::ui {

class GridColumn;
class TdxDBGrid;

class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(TdxDBGrid* grid, QWidget* parent);

    QSize sizeHint() const override;
    // The cell under a column in the footer's coordinates, clipped to its view; empty when the
    // column has no header section.
    QRect cellRect(GridColumn* column) const;
    // Where the column's footer text is drawn: inside its cell, or, for a figure wider than the
    // cell, on into the cells beside it that show nothing (first those to the right, then those
    // to the left), so that a long sum is not cut. Empty when the column has no cell.
    QRect textRect(GridColumn* column) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QFont textFont() const;

    TdxDBGrid* grid_;
};

}  // namespace pelmora::ui
