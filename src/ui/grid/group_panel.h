#pragma once
// The group panel above a grid's header: one button per grouping column, first level first.
// Dropping a header section onto it groups by that column; dragging a button back to the header
// ungroups it; clicking a button reverses the order of its groups; a right click on a button
// opens the column menu. While nothing is grouped it shows the hint "拖动字段到此处按照字段分组".

#include <QWidget>

class QMimeData;

namespace pelmora::ui {

class GridColumn;
class TdxDBGrid;

class GroupPanel : public QWidget {
    Q_OBJECT
public:
    GroupPanel(TdxDBGrid* grid, QWidget* parent);

    static QString hintText();
    // The button of a grouping level, and the column whose button is at a point.
    QRect buttonRect(int level) const;
    GridColumn* columnAt(const QPoint& pos) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    int buttonHeight() const;
    int dropLevel(int x, int* markX) const;
    bool accepts(const QMimeData* mime) const;

    TdxDBGrid* grid_;
    GridColumn* pressed_ = nullptr;
    QPoint pressPos_;
    int markX_ = -1;
};

}  // namespace pelmora::ui
