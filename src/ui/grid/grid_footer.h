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

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TdxDBGrid* grid_;
};

}  // namespace pelmora::ui
