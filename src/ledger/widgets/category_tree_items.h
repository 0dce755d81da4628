#pragma once
// Turns the category tree (category_tree.h) into items of a tree widget: each item carries its
// category's id (0 for a root), its level and its root's type, and shows the node image of its
// level. Every window that shows categories fills its tree this way.

#include <QString>
#include <vector>

#include "ledger/category_tree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace pelmora::ledger {

// Item data roles.
inline constexpr int kCategoryIdRole = 0x0100;     // Qt::UserRole
inline constexpr int kCategoryLevelRole = 0x0101;  // 0 root, 1 to 3
inline constexpr int kCategoryTypeRole = 0x0102;   // "收入" or "支出"

// Clears the tree and adds the roots with everything below them, the roots expanded; the
// tree's signals are blocked meanwhile and no item is made current.
void FillCategoryTree(QTreeWidget* tree, const std::vector<CategoryNode>& roots);

int CategoryIdOf(const QTreeWidgetItem* item);
int CategoryLevelOf(const QTreeWidgetItem* item);
QString CategoryTypeOf(const QTreeWidgetItem* item);

// The item of a category (id > 0) or of the root of that type (id 0); null when none.
QTreeWidgetItem* FindCategoryItem(QTreeWidget* tree, int id, const QString& rootType = {});

}  // namespace pelmora::ledger
