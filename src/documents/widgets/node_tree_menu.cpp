/*
 * Builds the shared tree context menu and names it and its entries for lookup by object name. Only
 * rename is wired here. The menu pops up at the clicked point in the tree.
 */
#include "documents/widgets/node_tree_menu.h"

#include <QAction>
#include <QMenu>

#include "ui/controls/db_tree.h"
#include "ui/named_widgets.h"

namespace pelmora::tools {

NodeTreeMenu MakeNodeTreeMenu(QWidget* owner, ui::DBTreeView* tree) {
    NodeTreeMenu m;
    m.menu = ui::Named(new QMenu(owner), "PM_Tree");
    m.addChild = ui::NamedAction(m.menu, "N_AddChild", QStringLiteral("添加子节点"));
    m.addSibling = ui::NamedAction(m.menu, "N_AddSibling", QStringLiteral("添加同级节点"));
    QAction* rename = ui::NamedAction(m.menu, "N_Rename", QStringLiteral("重命名"));
    m.deleteNode = ui::NamedAction(m.menu, "N_DeleteNode", QStringLiteral("删除节点"));
    m.menu->addActions({m.addChild, m.addSibling, rename, m.deleteNode});
    QObject::connect(rename, &QAction::triggered, tree, &ui::DBTreeView::startRename);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    QMenu* menu = m.menu;
    // The point arrives in viewport coordinates, hence the mapping through the viewport. Because
    // the menu is the connection's context, the connection ends when the menu is destroyed.
    QObject::connect(tree, &QWidget::customContextMenuRequested, menu, [tree, menu](const QPoint& pos) {
        menu->popup(tree->viewport()->mapToGlobal(pos));
    });
    return m;
}

}  // namespace pelmora::tools
