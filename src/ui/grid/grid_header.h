#pragma once
// The column header of a grid view. Clicking a section sorts by it; dragging a section moves the
// column (within the header, into or out of the frozen band, onto the group panel or into the
// column chooser); a right click opens the grid's column menu. While the grid shows bands, a
// strip above the sections carries the band's caption ("冻结字段" over the frozen band). The
// grid's column bands (TdxDBGrid::setBands) stand in that strip over their columns in the main
// header; a column in no band then spans the strip and the caption row.

#include <QHeaderView>

namespace pelmora::ui {

class GridColumn;
class TdxDBGrid;

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(TdxDBGrid* grid, bool frozen, QWidget* parent);

    bool isFrozenSide() const { return frozen_; }
    void setBand(bool visible, const QString& caption);
    // The height of the band strip; 0 without one.
    int bandHeight() const;
    // The section's caption sits below the band strip (else it spans the whole height).
    bool underBand(int logicalIndex) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The visible column a drop at x goes before (nullptr: after the last), and where the
    // insertion mark stands.
    GridColumn* dropTarget(int x, int* markX) const;
    bool nearSectionEdge(int x) const;
    // The grid's column bands are drawn here (the main header of a grid that has some).
    bool showsColumnBands() const;
    void paintColumnBands(QPainter& p);
    // A press or release at the point belongs to the band strip (not to a section).
    bool inBandStrip(const QPoint& pos) const;

    TdxDBGrid* grid_;
    bool frozen_;
    bool band_ = false;
    QString bandCaption_;
    int pressed_ = -1;  // the section a left press may start dragging
    QPoint pressPos_;
    int markX_ = -1;
};

}  // namespace pelmora::ui
