/*
 * Tool window that lists the grid's hidden columns and trades them with the header by drag and
 * drop. refresh rebuilds the list from the grid. A drag started in the list carries a column
 * marked with the Chooser origin, while drops coming from elsewhere are passed to the grid's
 * dropOnChooser. A double click asks the grid to show the column, and closing the window tells the
 * grid through chooserClosed. The grid must outlive this window.
 */
#include "ui/grid/column_chooser.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/grid/db_grid.h"
#include "ui/grid/grid_drag.h"

namespace pelmora::ui {

namespace {

// Each item stores its column's index in the grid under this role, and every handler maps the item
// back through grid_->column. An index that no longer resolves is ignored.
constexpr int kColumnRole = Qt::UserRole + 1;

// The list starts our own column drag instead of an item drag.
class ChooserList : public QListWidget {
public:
    ChooserList(TdxDBGrid* grid, QWidget* parent) : QListWidget(parent), grid_(grid) {}

protected:
    // Replaces the list's usual item drag with a column drag of the current item. The Chooser
    // origin lets this window reject the drag when it is dropped back on itself.
    void startDrag(Qt::DropActions) override {
        QListWidgetItem* item = currentItem();
        if (!item) return;
        if (GridColumn* col = grid_->column(item->data(kColumnRole).toInt()))
            startColumnDrag(this, col, DragOrigin::Chooser);
    }

private:
    TdxDBGrid* grid_;
};

}  // namespace

ColumnChooser::ColumnChooser(TdxDBGrid* grid, QWidget* parent)
    : QWidget(parent, Qt::Tool), grid_(grid), list_(new ChooserList(grid, this)) {
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(caption());
    setAcceptDrops(true);
    list_->setObjectName(QStringLiteral("ColumnList"));
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    // The list and its viewport refuse drops, so an incoming drop reaches this window's own drag
    // handlers.
    list_->setAcceptDrops(false);
    list_->viewport()->setAcceptDrops(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(list_);
    resize(220, 260);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (GridColumn* col = grid_->column(item->data(kColumnRole).toInt())) grid_->showColumn(col);
    });
}

QString ColumnChooser::caption() { return QStringLiteral("字段列表(拖动字段到列表头恢复字段)"); }

void ColumnChooser::refresh() {
    list_->clear();
    for (GridColumn* col : grid_->columnsInOrder()) {
        // A shown, grouped or non-customizable column is left out of the list.
        if (col->isVisible() || col->isGrouped() || !col->isCustomizable()) continue;
        auto* item = new QListWidgetItem(col->caption(), list_);
        item->setData(kColumnRole, col->index());
    }
}

void ColumnChooser::closeEvent(QCloseEvent* e) {
    // The base handler runs first, then the grid is told, so the grid can clear its menu check
    // mark.
    QWidget::closeEvent(e);
    grid_->chooserClosed();
}

void ColumnChooser::dragEnterEvent(QDragEnterEvent* e) {
    DragOrigin origin;
    GridColumn* col = columnFromMime(grid_, e->mimeData(), &origin);
    // Only a column drag that did not start in this list is accepted. Hovering with the window's
    // own item shows a refusal.
    if (col && origin != DragOrigin::Chooser) e->acceptProposedAction();
    else e->ignore();
}

void ColumnChooser::dragMoveEvent(QDragMoveEvent* e) {
    DragOrigin origin;
    GridColumn* col = columnFromMime(grid_, e->mimeData(), &origin);
    if (col && origin != DragOrigin::Chooser) e->acceptProposedAction();
    else e->ignore();
}

void ColumnChooser::dropEvent(QDropEvent* e) {
    DragOrigin origin;
    GridColumn* col = columnFromMime(grid_, e->mimeData(), &origin);
    // Rejects an unknown payload, and a drag that started here, without touching the grid.
    if (!col || origin == DragOrigin::Chooser) return e->ignore();
    e->acceptProposedAction();
    grid_->dropOnChooser(col);
}

}  // namespace pelmora::ui
