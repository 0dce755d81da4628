#pragma once
// The column chooser of a grid, a small tool window captioned "字段列表(拖动字段到列表头恢复字段)":
// it lists the hidden columns the user may show. Dragging one onto the header (or double-clicking
// it) shows it again; dropping a header section onto the box hides that column. Closing the box
// with its own close button tells the grid, which clears the menu's check mark.

#include <QWidget>

class QListWidget;

namespace pelmora::ui {

class TdxDBGrid;

class ColumnChooser : public QWidget {
    Q_OBJECT
public:
    ColumnChooser(TdxDBGrid* grid, QWidget* parent);

    static QString caption();
    // Lists the hidden, customizable, ungrouped columns in display order.
    void refresh();
    QListWidget* list() const { return list_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TdxDBGrid* grid_;
    QListWidget* list_;
};

}  // namespace pelmora::ui
