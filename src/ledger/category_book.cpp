/*
 * Keeps one user's HappenType categories in a dataset ordered by OrderNum and makes every change
 * to them, saving each at once. Questions about level, children, parent and siblings rebuild the
 * tree from the dataset with BuildCategoryTree, while positional work goes through goTo and
 * orderOf on the dataset itself. Saving a category also runs RenameCascade, so ledger (Quorvex)
 * and budget rows follow its name and order, then calls the ledger window's reload hook when one
 * is set. Import works on its own fresh load of the table and reloads the book afterwards.
 */
#include "ledger/category_book.h"

#include <QHash>
#include <QSet>

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {
namespace {

using engine::Dataset;
using engine::Value;

const std::string kLedgerTable = "Quorvex";
const std::string kBudgetTable = "Budget";
const QString kNewCategoryName = QStringLiteral("新增分类");

using storage::UserFilter;

// Writes `text` into the string field of every row in the view whose text differs; true when
// any did. Compares and writes the stored GBK bytes cell by cell, so that a long run of rows costs
// neither conversions nor edits. A row the write moves in (or out of) the view is met again at
// its place, where it needs no write.
bool rewriteField(Dataset& ds, const char* field, const QString& text) {
    if (!ds.active()) return false;
    const int f = ds.fieldIndex(field);
    const engine::Field target = ds.fieldAt(f);
    // The text is converted to GBK once and cut to the field's size, so the comparison uses the
    // bytes a write would store; a field size of 0 applies no cut.
    std::string bytes = gbk::fromUnicode(text);
    if (target.size() > 0 && bytes.size() > size_t(target.size()))
        bytes = std::string(gbk::cutBytes(bytes, size_t(target.size())));
    auto holds = [&](int pos) {
        const engine::Row& row = *ds.rowAt(pos);
        // A null cell counts as holding the text only when the text is empty.
        return row.isNull(f) ? bytes.empty() : row.bytesAt(f) == bytes;
    };
    bool changed = false;
    ds.disableControls();
    for (int pos = 0; pos < ds.recordCount();) {
        if (holds(pos)) {
            ++pos;
            continue;
        }
        ds.setBytesAt(pos, f, bytes);
        changed = true;
    }
    ds.enableControls();
    return changed;
}

// Records the level of every non-root node by id, descending through all children.
void collect(const std::vector<CategoryNode>& nodes, QHash<int, int>& levels) {
    for (const CategoryNode& n : nodes) {
        if (!n.isRoot()) levels.insert(n.id, n.level);
        collect(n.children, levels);
    }
}

// Appends the node and then its whole subtree depth first; each child gets this node's text as its
// parent name.
void exportBranch(const CategoryNode& node, const QString& parentName, Dataset& out) {
    out.append();
    out.field("TypeName").setAsString(node.text);
    out.field("SortName").setAsString(node.type);
    out.field("UpTypeName").setAsString(parentName);
    out.field("Remark").setAsString(node.remark);
    out.post();
    for (const CategoryNode& child : node.children) exportBranch(child, node.text, out);
}

}  // namespace

LedgerViewHooks& ledgerViewHooks() {
    static LedgerViewHooks hooks;
    return hooks;
}

bool RenameCascade(int userNum, int id, bool hasParent, int budgetOrder, const QString& name) {
    // The same user and category filter selects both the ledger rows and the budget rows.
    const QString filter = storage::UserFilter(userNum) + QStringLiteral(" And HappenTypeNum=%1").arg(id);
    Dataset ledger;
    if (!ui::LoadMatchingRows(ledger, kLedgerTable, filter)) return false;
    // The ledger table is saved only when some Source value changed.
    if (rewriteField(ledger, "Source", name) && !ui::SaveTable(ledger, kLedgerTable))
        return false;

    Dataset budget;
    if (!ui::LoadTable(budget, kBudgetTable, filter)) return false;
    if (!budget.active() || budget.isEmpty()) return true;
    // A sub-category's budget name gets four leading blanks; a first-level one keeps the name as
    // is.
    const QString budgetName = hasParent ? QStringLiteral("    ") + name : name;
    bool changed = rewriteField(budget, "HappenTypeName", budgetName);
    // Every budget row whose OrderNum is null or differs from budgetOrder is set to it; the isNull
    // test matters because a null reads as 0 and would pass as equal when budgetOrder is 0.
    for (budget.first(); !budget.eof(); budget.next()) {
        if (budget.field("OrderNum").asInteger() == budgetOrder &&
            !budget.field("OrderNum").isNull())
            continue;
        budget.edit();
        budget.field("OrderNum").setAsInteger(budgetOrder);
        budget.post();
        changed = true;
    }
    // The budget table is saved only when a name or an order changed.
    return !changed || ui::SaveTable(budget, kBudgetTable);
}

CategoryBook::CategoryBook(int userNum)
    : userNum_(userNum), categories_(std::make_unique<Dataset>()) {}

CategoryBook::~CategoryBook() = default;

bool CategoryBook::load() {
    // A new dataset replaces the old one, so a failed read does not leave the previous rows in
    // place.
    categories_ = std::make_unique<Dataset>();
    if (!ui::LoadTable(*categories_, kHappenTypeTable, UserFilter(userNum_))) return false;
    if (categories_->active()) categories_->setIndexFieldNames("OrderNum");
    return true;
}

bool CategoryBook::reload() { return load(); }

bool CategoryBook::open() {
    if (!load()) return false;
    Dataset& ds = *categories_;
    if (!ds.active()) return true;

    bool changed = false;
    QHash<int, int> parentOf;
    // Null parents become 0 first, so every category enters parentOf with a usable parent id.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.field("ParentNodeID").isNull()) {
            ds.edit();
            ds.field("ParentNodeID").setAsInteger(0);
            ds.post();
            changed = true;
        }
        parentOf.insert(ds.field("RecordID").asInteger(), ds.field("ParentNodeID").asInteger());
    }
    // A category whose parent is gone goes, and so does everything below it.
    QSet<int> doomed;
    // Repeats until a pass marks nothing new, so orphans' children, grandchildren and further
    // descendants are marked even when hash order visits them before their parent.
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = parentOf.constBegin(); it != parentOf.constEnd(); ++it) {
            if (doomed.contains(it.key()) || it.value() == 0) continue;
            // Parent 0 means first level and never dooms a row; any other parent doomed or absent
            // from the user's rows dooms it.
            if (!parentOf.contains(it.value()) || doomed.contains(it.value())) {
                doomed.insert(it.key());
                grew = true;
            }
        }
    }
    for (int id : doomed) {
        if (ds.locate("RecordID", Value(id))) {
            ds.del();
            changed = true;
        }
    }
    ds.first();
    return !changed || ui::SaveTable(ds, kHappenTypeTable);
}

std::vector<CategoryNode> CategoryBook::tree() { return BuildCategoryTree(*categories_); }

bool CategoryBook::goTo(int id) {
    Dataset& ds = *categories_;
    if (!ds.active() || id <= 0) return false;
    // Skips the locate when the current browsed row already is the category; recNo above 0 means
    // there is a current row.
    if (ds.state() == Dataset::State::Browse && ds.recNo() > 0 &&
        ds.field("RecordID").asInteger() == id)
        return true;
    return ds.locate("RecordID", Value(id));
}

int CategoryBook::levelOf(int id) {
    const auto roots = tree();
    const CategoryNode* node = FindCategory(roots, id);
    return node ? node->level : 0;
}

bool CategoryBook::hasChildren(int id) {
    const auto roots = tree();
    const CategoryNode* node = FindCategory(roots, id);
    return node && !node->children.empty();
}

int CategoryBook::orderOf(int id) {
    Dataset& ds = *categories_;
    for (int pos = 0, n = ds.recordCount(); pos < n; ++pos) {
        // Reads rows by position rather than moving the cursor, so the current record stays where
        // it is; a non-integer OrderNum counts as 0.
        const Value v = ds.valueAt(pos, ds.fieldIndex("RecordID"));
        if (v.isInt() && v.intValue() == id) {
            const Value order = ds.valueAt(pos, ds.fieldIndex("OrderNum"));
            return order.isInt() ? int(order.intValue()) : 0;
        }
    }
    return 0;
}

int CategoryBook::append(const QString& type, int parentId) {
    Dataset& ds = *categories_;
    // A pending edit is posted or dropped before the append, so it is not mixed into the new row.
    ds.postOrDrop();
    ds.append();
    ds.field("UserNum").setAsInteger(userNum_);
    ds.field("TypeName").setAsString(kNewCategoryName);
    ds.field("Type").setAsString(type);
    ds.field("ParentNodeID").setAsInteger(parentId);
    ds.post();
    // RecordID is known only after the post; it then becomes the order value, so new RecordID 42
    // gets OrderNum 42.
    const int id = ds.field("RecordID").asInteger();
    // The row is found again by id before the edit, because the OrderNum index may have moved the
    // cursor.
    goTo(id);
    ds.edit();
    ds.field("OrderNum").setAsInteger(id);
    ds.post();
    if (!ui::SaveTable(ds, kHappenTypeTable)) {
        // On a failed save the unsaved append is discarded and 0 means nothing was added.
        storage::DiscardUnsaved(ds, kHappenTypeTable);
        return 0;
    }
    goTo(id);
    return id;
}

int CategoryBook::addSibling(int id) {
    const auto roots = tree();
    const CategoryNode* node = FindCategory(roots, id);
    if (!node) return 0;
    return append(node->type, node->parentId);
}

int CategoryBook::addChild(int id, const QString& rootType) {
    if (!categories_->active()) return 0;
    // Id 0 stands for a root, and only the kIncomeType or kExpenseType root may get a first-level
    // child.
    if (id == 0)
        return rootType == kIncomeType || rootType == kExpenseType ? append(rootType, 0) : 0;
    const auto roots = tree();
    const CategoryNode* node = FindCategory(roots, id);
    // A category already on level kCategoryLevels gets no child.
    if (!node || node->level >= kCategoryLevels) return 0;
    return append(node->type, node->id);
}

bool CategoryBook::save(int id) {
    Dataset& ds = *categories_;
    storage::DataFile* file = storage::containerDataSet();
    if (!file || !ds.active()) return false;
    ds.postOrDrop();
    if (!goTo(id)) return false;
    const QString name = ds.field("TypeName").asString();
    const int parentId = ds.field("ParentNodeID").asInteger();
    // A first-level category passes its own OrderNum to the budget cascade; a sub-category passes
    // its parent's.
    const int budgetOrder = parentId == 0 ? ds.field("OrderNum").asInteger() : orderOf(parentId);

    if (!ui::SaveInOneUnit(
            [&] {
                return ui::SaveTable(ds, kHappenTypeTable) &&
                       RenameCascade(userNum_, id, parentId != 0, budgetOrder, name);
            },
            QStringLiteral("数据保存失败，修改没有写入数据文件。")))
        return false;
    // The ledger window is reloaded only when its hook is set.
    if (ledgerViewHooks().reloadLedgerView) ledgerViewHooks().reloadLedgerView();
    return true;
}

CategoryBook::DeleteResult CategoryBook::remove(int id) {
    const auto roots = tree();
    const CategoryNode* node = FindCategory(roots, id);
    if (!node) return DeleteResult::Unknown;
    if (!node->children.empty()) return DeleteResult::HasChildren;
    Dataset ledger;
    // Any ledger row with this HappenTypeNum blocks the delete.
    if (ui::LoadTable(ledger, kLedgerTable, QStringLiteral(" HappenTypeNum=%1").arg(id)) &&
        ledger.active() && !ledger.isEmpty()) {
        platform::prompter().warning(QStringLiteral("该收支分类在收支管理中已被使用,不能被删除!"));
        return DeleteResult::InUse;
    }
    if (!goTo(id)) return DeleteResult::Unknown;
    // Any false result from DeleteCurrentAndSave, including the user's No, becomes Declined.
    return ui::DeleteCurrentAndSave(*categories_, kHappenTypeTable, true)
               ? DeleteResult::Deleted
               : DeleteResult::Declined;
}

bool CategoryBook::move(int id, int step) {
    const auto roots = tree();
    // The siblings come from the parent node, so only categories under the same parent exchange
    // places.
    const CategoryNode* parent = ParentOf(roots, id);
    if (!parent) return false;
    const auto& siblings = parent->children;
    int at = 0;
    while (at < int(siblings.size()) && siblings[size_t(at)].id != id) ++at;
    // Step is added to the position: the first sibling (position 0) with step -1 gives -1 and is
    // refused.
    const int other = at + step;
    if (other < 0 || other >= int(siblings.size())) return false;
    const int otherId = siblings[size_t(other)].id;

    Dataset& ds = *categories_;
    ds.postOrDrop();
    const int order = orderOf(id);
    int otherOrder = orderOf(otherId);
    // Siblings that share an order value still have to change places.
    if (order == otherOrder) otherOrder = order + step;
    for (const auto& [row, value] : {std::pair{id, otherOrder}, std::pair{otherId, order}}) {
        if (!goTo(row)) return false;
        ds.edit();
        ds.field("OrderNum").setAsInteger(value);
        ds.post();
    }
    const bool saved = ui::SaveTable(ds, kHappenTypeTable);
    // A failed save discards both edits; either way the cursor returns to the moved category.
    if (!saved) storage::DiscardUnsaved(ds, kHappenTypeTable);
    goTo(id);
    return saved;
}

std::unique_ptr<Dataset> CategoryBook::exportList() {
    auto out = std::make_unique<Dataset>();
    using engine::FieldType;
    out->setFieldDefs({{"TypeName", FieldType::String, 50},
                       {"SortName", FieldType::String, 10},
                       {"UpTypeName", FieldType::String, 50},
                       {"Remark", FieldType::String, 100}});
    out->createDataSet();
    // The roots themselves are not exported; their children are the first-level rows, written with
    // an empty parent name.
    for (const CategoryNode& root : tree())
        for (const CategoryNode& node : root.children) exportBranch(node, QString(), *out);
    out->first();
    return out;
}

CategoryImportResult CategoryBook::import(const std::vector<CategorySheetRow>& rows,
                                          bool skipSameName) {
    CategoryImportResult result;
    Dataset work;
    // Works on a separate load of the table, so a failed import leaves the book's dataset
    // untouched.
    if (!ui::LoadTable(work, kHappenTypeTable, UserFilter(userNum_)) || !work.active())
        return result;
    work.setIndexFieldNames("OrderNum");

    // Every category of the user in OrderNum order (shown or not), and the levels of the shown.
    struct Known {
        int id;
        QString type, name;
    };
    std::vector<Known> known;
    for (work.first(); !work.eof(); work.next())
        known.push_back({work.field("RecordID").asInteger(), work.field("Type").asString(),
                         work.field("TypeName").asString()});
    QHash<int, int> levels;
    // Only shown categories get a level; a parent missing from levels is taken as on the last
    // level, so its rows come out unplaceable.
    collect(BuildCategoryTree(work), levels);
    // Returns the first match in OrderNum order, then among rows added during this import in their
    // order.
    auto find = [&known](const QString& type, const QString& name) -> const Known* {
        for (const Known& k : known)
            if (k.type == type && k.name == name) return &k;
        return nullptr;
    };

    try {
        // The first entry of rows reports as sheet row 2, row 1 being the heading.
        int sheetRow = 1;
        for (const CategorySheetRow& row : rows) {
            ++sheetRow;
            if (skipSameName && find(row.sortName, row.typeName)) {
                ++result.sameName;
                continue;
            }
            int parentId = 0;
            int level = 1;
            if (!row.upTypeName.isEmpty()) {
                // A parent name not found among categories of the row's type leaves the row on the
                // first level.
                if (const Known* parent = find(row.sortName, row.upTypeName)) {
                    parentId = parent->id;
                    // A parent one level above the last gives a row on the last level; a parent on
                    // the last level gives a level past kCategoryLevels, refused below.
                    level = levels.value(parentId, kCategoryLevels) + 1;
                }
            }
            if ((row.sortName != kIncomeType && row.sortName != kExpenseType) ||
                level > kCategoryLevels) {
                result.unplaceable.emplace_back(sheetRow, row);
                continue;
            }
            work.append();
            work.field("Type").setAsString(row.sortName);
            work.field("TypeName").setAsString(row.typeName);
            work.field("UserNum").setAsInteger(userNum_);
            work.field("ParentNodeID").setAsInteger(parentId);
            work.field("Remark").setAsString(row.remark);
            work.post();
            const int id = work.field("RecordID").asInteger();
            // The row is found again by id before setting OrderNum, since the OrderNum index may
            // have moved the cursor.
            work.locate("RecordID", Value(id));
            work.edit();
            work.field("OrderNum").setAsInteger(id);
            work.post();
            // Names are kept as the table stores them (cut to the field's size).
            work.locate("RecordID", Value(id));
            known.push_back({id, row.sortName, work.field("TypeName").asString()});
            levels.insert(id, level);
            ++result.added;
        }
    } catch (const std::exception&) {
        platform::prompter().information(QStringLiteral("导入出错"));
        return CategoryImportResult{};
    }
    result.saved = ui::SaveTable(work, kHappenTypeTable);
    // A failed save also returns an empty result, so the counts are lost.
    if (!result.saved) return CategoryImportResult{};
    // Reloads the book so its dataset shows the imported rows.
    load();
    return result;
}

QString ImportCompletionText(const CategoryImportResult& result) {
    QString text = QStringLiteral("已导入%1个收支分类。").arg(result.added);
    if (result.sameName > 0)
        text += QStringLiteral("\n同名类别未导入：%1个。").arg(result.sameName);
    if (!result.unplaceable.empty()) {
        text +=
            QStringLiteral("\n以下各行没有导入（类别不是“收入”或“支出”，或上级分类已是第三级）：");
        // Each left-out row is listed with its sheet number and names, trimmed so an empty parent
        // name leaves no trailing blank.
        for (const auto& [sheetRow, row] : result.unplaceable)
            text += QLatin1Char('\n') + QStringLiteral("第%1行：%2 %3 %4")
                                            .arg(sheetRow)
                                            .arg(row.typeName, row.sortName, row.upTypeName)
                                            .trimmed();
    }
    return text;
}

}  // namespace pelmora::ledger
