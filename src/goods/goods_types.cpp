/*
 * Turns a user's goods-type rows into a category tree and edits those rows through GoodTypeBook.
 * BuildGoodTypeTree reads the rows and groups them by parent id. It then grows one tree from each
 * row with no parent, attaching children recursively. GoodTypeBook keeps one types dataset that
 * load reloads and cancel settles. select positions that dataset on a row, so deleteRefusal has to
 * run before remove deletes the current row.
 */
#include "goods/goods_types.h"

#include <QHash>
#include <QSet>

#include "base/gbk.h"
#include "goods/goods_book.h"
#include "liabilities/loan_book.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::goods {

using engine::Dataset;
using ledger::CategoryNode;

namespace {

using storage::UserFilter;

// Anything stored as something other than text reads as an empty name.
QString textOf(const engine::Value& v) {
    return v.isBytes() ? gbk::toUnicode(v.bytes()) : QString();
}

// A float id is truncated, so 2.9 gives 2. Null or text gives 0, which the tree treats as having
// no parent.
int idOf(const engine::Value& v) {
    return v.isInt() ? int(v.intValue()) : v.isFloat() ? int(v.floatValue()) : 0;
}

const QString kCheckFailed = QStringLiteral("无法检查该物品分类是否已被使用,没有删除。");

// One type row copied out of the dataset, so the tree can be built without moving the dataset's
// cursor.
struct TypeRow {
    int id;
    int parentId;
    QString name;
    QString remark;
};

// placed keeps any id from being attached twice and ends recursion on a cycle. A row is skipped
// when its id has already been placed anywhere in the tree.
void addChildren(CategoryNode& node, const QHash<int, std::vector<const TypeRow*>>& byParent,
                 QSet<int>& placed) {
    const auto it = byParent.constFind(node.id);
    if (it == byParent.constEnd()) return;
    for (const TypeRow* row : *it) {
        if (placed.contains(row->id)) continue;
        placed.insert(row->id);
        CategoryNode child{
            row->id, row->parentId, node.level + 1, row->name, QString(), row->remark, {}};
        addChildren(child, byParent, placed);
        node.children.push_back(std::move(child));
    }
}

// Whether any row of `table` passes the filter. Nothing passes when the data file has no such
// table; `readable` turns false when the table cannot be read.
bool anyRow(const char* table, const QString& filter, bool& readable) {
    Dataset ds;
    readable = ui::LoadMatchingRows(ds, table, filter);
    return readable && ds.active() && !ds.isEmpty();
}

}  // namespace

// Rows whose chain of parents never reaches a row with parent 0 are left out of the tree. For
// example, rows 1 (parent 2) and 2 (parent 1) appear nowhere.
std::vector<CategoryNode> BuildGoodTypeTree(Dataset& types) {
    std::vector<CategoryNode> top;
    if (!types.active()) return top;
    const int idField = types.fieldIndex("RecordID");
    const int parentField = types.fieldIndex("ParentRecordID");
    const int nameField = types.fieldIndex("GoodTypeName");
    const int remarkField = types.fieldIndex("Remark");
    // Remark is optional, but missing any of the other three fields yields an empty tree.
    if (idField < 0 || parentField < 0 || nameField < 0) return top;
    std::vector<TypeRow> rows;
    rows.reserve(size_t(types.recordCount()));
    for (int pos = 0; pos < types.recordCount(); ++pos) {
        rows.push_back({idOf(types.valueAt(pos, idField)), idOf(types.valueAt(pos, parentField)),
                        textOf(types.valueAt(pos, nameField)),
                        remarkField < 0 ? QString() : textOf(types.valueAt(pos, remarkField))});
    }
    // byParent holds pointers into rows. This is safe because rows is not changed after this
    // point.
    QHash<int, std::vector<const TypeRow*>> byParent;
    for (const TypeRow& row : rows)
        if (row.parentId != 0) byParent[row.parentId].push_back(&row);
    QSet<int> placed;
    for (const TypeRow& row : rows) {
        // Only rows with parent 0 start a tree, and the first row with a given id wins.
        if (row.parentId != 0 || placed.contains(row.id)) continue;
        placed.insert(row.id);
        CategoryNode node{row.id, 0, 1, row.name, QString(), row.remark, {}};
        addChildren(node, byParent, placed);
        top.push_back(std::move(node));
    }
    return top;
}

// A read failure yields an empty tree, so the filter then offers only its "every category" entry.
std::vector<CategoryNode> LoadGoodTypeTree(int userNum) {
    Dataset types;
    if (!ui::LoadTable(types, kGoodTypeTable, UserFilter(userNum))) return {};
    return BuildGoodTypeTree(types);
}

GoodTypeBook::GoodTypeBook(int userNum) : userNum_(userNum) {}

bool GoodTypeBook::load() {
    // A pending edit is cancelled before reloading, so any change not yet saved is lost.
    cancel();
    return ui::LoadTable(types_, kGoodTypeTable, UserFilter(userNum_)) && types_.active();
}

// select first reloads the whole table, so its result reflects the stored rows. It leaves the
// dataset positioned on the row for that id.
bool GoodTypeBook::select(int id) {
    if (!load()) return false;
    return id > 0 && types_.locate("RecordID", engine::Value(id));
}

// Returns 0 when the dataset is closed or empty.
int GoodTypeBook::selectedId() {
    return types_.active() && !types_.isEmpty() ? types_.field("RecordID").asInteger() : 0;
}

// A new category starts with a placeholder name under parentId, where 0 makes it a top-level
// category.
int GoodTypeBook::addCategory(int parentId) {
    if (!load()) return 0;
    types_.append();
    types_.field("UserNum").setAsInteger(userNum_);
    types_.field("GoodTypeName").setAsString(kNewGoodTypeName);
    types_.field("ParentRecordID").setAsInteger(parentId);
    types_.post();
    // The id is read after post, from the row that was just posted.
    const int id = types_.field("RecordID").asInteger();
    if (ui::SaveTable(types_, kGoodTypeTable)) return id;
    // When saving fails, the table is reloaded, which drops the unsaved row. The 0 result then
    // matches "nothing added".
    load();
    return 0;
}

// An empty result allows the delete. The checks run in a fixed order: child categories, then goods
// naming this type, then loans using its id. When a table cannot be read, the check stops with
// kCheckFailed rather than allowing the delete.
QString GoodTypeBook::deleteRefusal(int id) {
    if (!select(id)) return kCheckFailed;
    const QString name = types_.field("GoodTypeName").asString();
    bool readable = true;
    // anyRow returns false when a table is unreadable, so readable has to be checked after each
    // call before a false result is trusted.
    if (anyRow(kGoodTypeTable,
               UserFilter(userNum_) + QStringLiteral(" And ParentRecordID=%1").arg(id), readable))
        return kGoodTypeHasChildren;
    if (!readable) return kCheckFailed;
    // Goods refer to their type by name text, not by id. The name is quoted into the filter.
    if (anyRow(kGoodsTable,
               UserFilter(userNum_) + QStringLiteral(" And GoodsType=") +
                   storage::QuotedFilterText(name),
               readable))
        return kGoodTypeUsedByGoods;
    if (!readable) return kCheckFailed;
    if (anyRow(liabilities::kOnLoanAccountTable,
               UserFilter(userNum_) + QStringLiteral(" And AssetType=%1").arg(id), readable))
        return kGoodTypeUsedByLoans;
    if (!readable) return kCheckFailed;
    return QString();
}

// Depends on deleteRefusal having left types_ positioned on the row for this id. An empty refusal
// means that select succeeded.
bool GoodTypeBook::remove(int id) {
    const QString refusal = deleteRefusal(id);
    if (!refusal.isEmpty()) {
        platform::prompter().warning(refusal);
        return false;
    }
    return ui::DeleteCurrentAndSave(types_, kGoodTypeTable, true);
}

bool GoodTypeBook::save() {
    if (!types_.active()) return false;
    types_.postOrDrop();
    if (ui::SaveTable(types_, kGoodTypeTable)) return true;
    // When saving fails, the unsaved changes are discarded while the current row is kept.
    storage::DiscardUnsavedKeepingRow(types_, kGoodTypeTable);
    return false;
}

// Only Edit and Insert states are cancelled. In any other state, nothing happens.
void GoodTypeBook::cancel() {
    if (types_.state() == Dataset::State::Edit || types_.state() == Dataset::State::Insert)
        types_.cancel();
}

}  // namespace pelmora::goods
