/*
 * Turns the rows of a HappenType dataset into the plain category tree. BuildCategoryTree copies
 * each row into a CategoryRow, stable-sorts the rows by OrderNum and indexes them by parent id.
 * addChildren then grows each requested root downward from parent 0 until the level limit is
 * reached. LoadCategoryTree only reads the user's rows and hands them to the builder. FindCategory
 * and ParentOf search a built tree depth first through findIn, and OutlineOf numbers a root's
 * descendants for display.
 */
#include "ledger/category_tree.h"

#include <QHash>
#include <algorithm>

#include "base/gbk.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {
namespace {

// One HappenType row as read: the texts are decoded from GBK bytes, and a missing or non-integer
// number reads as 0.
struct CategoryRow {
    int id;
    int parentId;
    int order;
    int viewPos;
    QString name, type, remark;
};

// Fills node.children recursively from byParent and stops once node.level reaches levels. With
// levels 3 a root (level 0) gets level 1 children, which get level 2, which get level 3 and stop
// there. Each child inherits the root's type, not its own row's Type.
void addChildren(CategoryNode& node, const QHash<int, std::vector<const CategoryRow*>>& byParent,
                 int levels) {
    if (node.level >= levels) return;
    const auto it = byParent.constFind(node.isRoot() ? 0 : node.id);
    if (it == byParent.constEnd()) return;
    for (const CategoryRow* row : *it) {
        // Below a root only the root's own type; deeper, every row naming the parent.
        if (node.isRoot() && row->type != node.type) continue;
        CategoryNode child;
        child.id = row->id;
        child.parentId = row->parentId;
        child.level = node.level + 1;
        child.text = row->name;
        child.type = node.type;
        child.remark = row->remark;
        addChildren(child, byParent, levels);
        node.children.push_back(std::move(child));
    }
}

// Depth-first search for a category with the id; roots are never matched because their id is 0.
// When found, *parent receives the node whose children held it, so a level 1 category reports its
// root.
const CategoryNode* findIn(const std::vector<CategoryNode>& nodes, int id,
                           const CategoryNode** parent, const CategoryNode* above) {
    for (const CategoryNode& n : nodes) {
        if (!n.isRoot() && n.id == id) {
            if (parent) *parent = above;
            return &n;
        }
        if (const CategoryNode* found = findIn(n.children, id, parent, &n)) return found;
    }
    return nullptr;
}

// Numbers children 1, 2, 3 in stored order, each deeper one prefixed by its parent's number: the
// second child of "1" becomes "1.2". The node pointers point into node's children and stay valid
// only while that tree is unchanged.
void outline(const CategoryNode& node, const QString& prefix, std::vector<OutlineLine>& out) {
    int position = 0;
    for (const CategoryNode& child : node.children) {
        const QString number = prefix.isEmpty()
                                   ? QString::number(++position)
                                   : prefix + QLatin1Char('.') + QString::number(++position);
        out.push_back({number, &child});
        outline(child, number, out);
    }
}

}  // namespace

std::vector<CategoryNode> BuildCategoryTree(engine::Dataset& categories,
                                            const CategoryTreeOptions& options) {
    std::vector<CategoryRow> rows;
    if (categories.active()) {
        const int fId = categories.fieldIndex("RecordID");
        const int fParent = categories.fieldIndex("ParentNodeID");
        const int fOrder = categories.fieldIndex("OrderNum");
        const int fName = categories.fieldIndex("TypeName");
        const int fType = categories.fieldIndex("Type");
        const int fRemark = categories.fieldIndex("Remark");
        const int n = categories.recordCount();
        rows.reserve(size_t(n));
        for (int pos = 0; pos < n; ++pos) {
            auto text = [&](int f) {
                const engine::Value v = categories.valueAt(pos, f);
                return v.isBytes() ? gbk::toUnicode(v.bytes()) : QString();
            };
            auto number = [&](int f) {
                const engine::Value v = categories.valueAt(pos, f);
                return v.isInt() ? int(v.intValue()) : 0;
            };
            rows.push_back({number(fId), number(fParent), number(fOrder), pos, text(fName),
                            text(fType), text(fRemark)});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CategoryRow& a, const CategoryRow& b) { return a.order < b.order; });
    QHash<int, std::vector<const CategoryRow*>> byParent;
    // The pointers into rows stay valid because rows is not resized after this point.
    for (const CategoryRow& row : rows) byParent[row.parentId].push_back(&row);

    // Out-of-range levels are pulled in: 0 becomes 1, and 5 becomes kCategoryLevels.
    const int levels = std::clamp(options.levels, 1, kCategoryLevels);
    std::vector<CategoryNode> roots;
    for (const QString& type : options.roots) {
        CategoryNode root;
        root.text = type;
        root.type = type;
        addChildren(root, byParent, levels);
        roots.push_back(std::move(root));
    }
    return roots;
}

std::vector<CategoryNode> LoadCategoryTree(int userNum, const CategoryTreeOptions& options) {
    engine::Dataset categories;
    ui::ShowTable(categories, kHappenTypeTable, storage::UserFilter(userNum));
    return BuildCategoryTree(categories, options);
}

const CategoryNode* FindCategory(const std::vector<CategoryNode>& roots, int id) {
    return findIn(roots, id, nullptr, nullptr);
}

const CategoryNode* ParentOf(const std::vector<CategoryNode>& roots, int id) {
    const CategoryNode* parent = nullptr;
    return findIn(roots, id, &parent, nullptr) ? parent : nullptr;
}

std::vector<OutlineLine> OutlineOf(const CategoryNode& root) {
    std::vector<OutlineLine> out;
    outline(root, QString(), out);
    return out;
}

}  // namespace pelmora::ledger
