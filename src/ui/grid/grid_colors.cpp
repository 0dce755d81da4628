/*
 * Colours grids and tree lists from the current skin, doing nothing when skinColors gives no
 * colours. ApplyGridColors passes three colours to the grid's setters. ApplyTreeListColors sets
 * the header palette and keeps two colours as view properties. It swaps a plain
 * QStyledItemDelegate for GroupNodeDelegate, which reads its colour from the view at paint time.
 */
#include "ui/grid/grid_colors.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include "storage/app_state.h"
#include "ui/grid/db_grid.h"
#include "ui/skin_colors.h"

namespace pelmora::ui {

namespace {

// Fills the rows that have children with the tree's group-node colour.
class GroupNodeDelegate : public QStyledItemDelegate {
public:
    explicit GroupNodeDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Read on every styling, so later ApplyTreeListColors calls take effect without a new
        // delegate. The test uses column 0, so each cell of a parent row is filled.
        const QColor node = tree_->property("groupNodeColor").value<QColor>();
        if (node.isValid() && index.model() && index.model()->hasChildren(index.siblingAtColumn(0)))
            option->backgroundBrush = node;
    }

private:
    QTreeView* tree_;
};

void setHeaderColor(QHeaderView* header, const QColor& c) {
    QPalette pal = header->palette();
    pal.setColor(QPalette::Button, c);
    pal.setColor(QPalette::Window, c);
    header->setPalette(pal);
}

}  // namespace

void ApplyGridColors(TdxDBGrid* grid) {
    if (!grid) return;
    const std::optional<SkinColors> colors = skinColors(appState().CurrentSkinIndex);
    if (!colors) return;
    grid->setGroupPanelColor(colors->gridGroupPanel);
    grid->setGroupNodeColor(colors->gridGroupNode);
    grid->setHeaderColor(colors->gridHeader);
}

void ApplyTreeListColors(QTreeView* tree) {
    if (!tree) return;
    const std::optional<SkinColors> colors = skinColors(appState().CurrentSkinIndex);
    if (!colors) return;
    setHeaderColor(tree->header(), colors->treeHeader);
    tree->setProperty("groupNodeColor", colors->treeGroupNode);
    tree->setProperty("bandColor", colors->treeBand);
    QAbstractItemDelegate* current = tree->itemDelegate();
    // The exact type match keeps subclasses, including a GroupNodeDelegate already installed, so
    // repeated calls do not replace it again.
    if (current && current->metaObject() == &QStyledItemDelegate::staticMetaObject) {
        tree->setItemDelegate(new GroupNodeDelegate(tree));
        // The old delegate is deleted later, and only when the tree owns it.
        if (current->parent() == tree) current->deleteLater();
    }
    tree->viewport()->update();
}

}  // namespace pelmora::ui
