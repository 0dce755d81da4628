#pragma once
// The income and expense category tree (table HappenType) as every window that shows categories
// builds it: two roots, "收入" and "支出", and below each up to three levels of the user's
// categories, siblings in OrderNum order. The builder gives a plain structure; windows turn it
// into items (category_tree_items.h).

#include <QString>
#include <QStringList>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::ledger {

inline constexpr char kHappenTypeTable[] = "HappenType";
inline const QString kIncomeType = QStringLiteral("收入");
inline const QString kExpenseType = QStringLiteral("支出");
// Categories are shown at most this many levels below a root.
inline constexpr int kCategoryLevels = 3;

struct CategoryNode {
    int id = 0;        // the category's RecordID; 0 for a root
    int parentId = 0;  // ParentNodeID; 0 below a root and for the roots
    int level = 0;     // 0 for a root, 1 directly below it, up to kCategoryLevels
    QString text;      // TypeName, or the root's caption
    QString type;      // the root the node belongs to: "收入" or "支出"
    QString remark;
    std::vector<CategoryNode> children;

    // The node image: 0 for a root, 1 directly below a root, 2 deeper.
    int image() const { return level == 0 ? 0 : level == 1 ? 1 : 2; }
    bool isRoot() const { return level == 0; }
};

struct CategoryTreeOptions {
    // The roots, in order; the linked-entry dialog shows one direction only.
    QStringList roots{kIncomeType, kExpenseType};
    // Levels shown below a root (1 to kCategoryLevels).
    int levels = kCategoryLevels;
};

// Builds the tree from the rows in the dataset's view (the user's categories): for each root a
// node captioned with its type, below it the categories of that Type whose ParentNodeID is 0
// (an empty ParentNodeID counts as 0), below each the rows naming it as parent, and so on down to
// `levels`. Siblings come in OrderNum order (rows with equal OrderNum in view order). A row whose
// parent is not shown, and anything deeper than `levels`, is left out. The cursor is not moved.
std::vector<CategoryNode> BuildCategoryTree(engine::Dataset& categories,
                                            const CategoryTreeOptions& options = {});

// Loads the user's categories ("UserNum=" + user) and builds their tree; two empty roots when the
// data file has no such table or it cannot be read.
std::vector<CategoryNode> LoadCategoryTree(int userNum, const CategoryTreeOptions& options = {});

// The node with the id below the roots (depth first); null when none. Roots are not found by id.
const CategoryNode* FindCategory(const std::vector<CategoryNode>& roots, int id);
// The node with that id and the list of its siblings (the parent's children); null when none.
const CategoryNode* ParentOf(const std::vector<CategoryNode>& roots, int id);

// One line of a root's outline: "1", "1.2", "1.2.3" and the category it numbers.
struct OutlineLine {
    QString number;
    const CategoryNode* node;
};
// Every category below the root, depth first, each numbered by its parent's number, "." and
// its position among its siblings from 1.
std::vector<OutlineLine> OutlineOf(const CategoryNode& root);

}  // namespace pelmora::ledger
