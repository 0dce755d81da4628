/*
 * Builds tree-widget items from CategoryNode trees and reads back the id, level and type stored in
 * each item's data roles. FillCategoryTree builds each root's subtree recursively with makeItem,
 * sharing one NodeImages for the whole fill. FindCategoryItem walks every item to find a category
 * id, or a root of a given type.
 */
#include "ledger/widgets/category_tree_items.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pelmora::ledger {
namespace {

// The pictures of the three kinds of node (home, folder, leaf), made once per tree: each
// standardIcon() call decodes the style's pictures anew, 64 KB at the largest size.
struct NodeImages {
    NodeImages() {
        QStyle* s = QApplication::style();
        kinds[0] = s->standardIcon(QStyle::SP_DirHomeIcon);
        kinds[1] = s->standardIcon(QStyle::SP_DirIcon);
        kinds[2] = s->standardIcon(QStyle::SP_FileIcon);
    }
    // Image 0 gives home and 1 gives folder; every other value gives the leaf picture.
    const QIcon& of(int image) const { return kinds[image == 0 ? 0 : image == 1 ? 1 : 2]; }
    QIcon kinds[3];
};

QTreeWidgetItem* makeItem(const CategoryNode& node, const NodeImages& images) {
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    item->setData(0, kCategoryIdRole, node.id);
    item->setData(0, kCategoryLevelRole, node.level);
    item->setData(0, kCategoryTypeRole, node.type);
    item->setIcon(0, images.of(node.image()));
    // Builds depth-first, so each subtree is complete before its parent is added to the tree.
    for (const CategoryNode& child : node.children) item->addChild(makeItem(child, images));
    return item;
}

}  // namespace

void FillCategoryTree(QTreeWidget* tree, const std::vector<CategoryNode>& roots) {
    // Blocks signals so that clearing and refilling do not emit them for each item.
    const QSignalBlocker quiet(tree);
    tree->clear();
    const NodeImages images;
    for (const CategoryNode& root : roots) {
        QTreeWidgetItem* item = makeItem(root, images);
        tree->addTopLevelItem(item);
        item->setExpanded(true);
    }
}

int CategoryIdOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCategoryIdRole).toInt() : 0;
}

int CategoryLevelOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCategoryLevelRole).toInt() : 0;
}

QString CategoryTypeOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCategoryTypeRole).toString() : QString();
}

QTreeWidgetItem* FindCategoryItem(QTreeWidget* tree, int id, const QString& rootType) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (CategoryIdOf(*it) != id) continue;
        // Categories match on id alone. Ids of 0 or below are roots and must also match rootType,
        // since roots share id 0.
        if (id > 0 || CategoryTypeOf(*it) == rootType) return *it;
    }
    return nullptr;
}

}  // namespace pelmora::ledger
