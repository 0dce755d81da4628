#include "ledger/widgets/category_tree_items.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace pelmora::ledger {
namespace {

QIcon imageOf(int image) {
    QStyle* s = QApplication::style();
    switch (image) {
        case 0:
            return s->standardIcon(QStyle::SP_DirHomeIcon);
        case 1:
            return s->standardIcon(QStyle::SP_DirIcon);
        default:
            return s->standardIcon(QStyle::SP_FileIcon);
    }
}

QTreeWidgetItem* makeItem(const CategoryNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{node.text});
    item->setData(0, kCategoryIdRole, node.id);
    item->setData(0, kCategoryLevelRole, node.level);
    item->setData(0, kCategoryTypeRole, node.type);
    item->setIcon(0, imageOf(node.image()));
    for (const CategoryNode& child : node.children) item->addChild(makeItem(child));
    return item;
}

}  // namespace

void FillCategoryTree(QTreeWidget* tree, const std::vector<CategoryNode>& roots) {
    const QSignalBlocker quiet(tree);
    tree->clear();
    for (const CategoryNode& root : roots) {
        QTreeWidgetItem* item = makeItem(root);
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
        if (id > 0 || CategoryTypeOf(*it) == rootType) return *it;
    }
    return nullptr;
}

}  // namespace pelmora::ledger
