#pragma once
// The goods categories (GoodType, per user): a tree of any depth over ParentRecordID, as the
// goods window's filter, the item editor and the category dialog show it, and the rules of the
// category dialog "物品分类维护" without its window.
//
// The tree: every row whose ParentRecordID is 0 or empty is a top-level node; below each node
// the rows naming its RecordID as parent, in the table's order, to any depth. A row whose parent
// is not in the tree is left out, and so is a row met again below itself (a loop in stored
// rows). Nodes are ledger::CategoryNode values: id = RecordID, parentId, level (1 for a
// top-level node), text = GoodTypeName, remark; their type is empty.
//
// Goods name their category by its name (GoodsManage.GoodsType), loans by its RecordID
// (OnLoanAccount.AssetType): a category either of them uses cannot be deleted.

#include <QString>
#include <vector>

#include "engine/dataset.h"
#include "ledger/category_tree.h"

namespace pelmora::goods {

inline constexpr char kGoodTypeTable[] = "GoodType";
// The name a new category starts with.
inline const QString kNewGoodTypeName = QStringLiteral("新增分类");
// The tool button "添加子类(&S)" adds no category below this level.
inline constexpr int kGoodTypeToolLevels = 4;

inline const QString kGoodTypeUsedByGoods =
    QStringLiteral("该物品分类在物品管理中已被使用,不能被删除!");
inline const QString kGoodTypeUsedByLoans =
    QStringLiteral("该物品分类在个人贷款中已被使用,不能被删除!");
inline const QString kGoodTypeHasChildren = QStringLiteral("该物品分类下还有子类,不能被删除!");

// The tree of the rows in the dataset's view (see above); the cursor is not moved.
std::vector<ledger::CategoryNode> BuildGoodTypeTree(engine::Dataset& types);
// Loads the user's categories and builds their tree; empty when the data file has no such table
// or it cannot be read (the user was told).
std::vector<ledger::CategoryNode> LoadGoodTypeTree(int userNum);

// The category dialog's rules. The dialog shows tree(); the name and remark edits are bound to
// types(), which stands on the selected category.
class GoodTypeBook {
public:
    explicit GoodTypeBook(int userNum);
    GoodTypeBook(const GoodTypeBook&) = delete;
    GoodTypeBook& operator=(const GoodTypeBook&) = delete;

    engine::Dataset& types() { return types_; }
    int userNum() const { return userNum_; }

    // Reads the user's categories again (a pending edit is dropped). False when they cannot be
    // read.
    bool load();
    std::vector<ledger::CategoryNode> tree() { return BuildGoodTypeTree(types_); }

    // Reads the categories again and goes to the one with this RecordID; false when it is gone.
    bool select(int id);
    // The selected category's RecordID; 0 when none.
    int selectedId();

    // Adds a category "新增分类" with the given parent (0: a top-level category), reading the
    // table again first, and saves it; the new row is current. Its RecordID; 0 when it could not
    // be saved (the user was told) or the table cannot be read.
    int addCategory(int parentId);

    // Why the category cannot be deleted: it has sub-categories, goods of the user are filed
    // under its name, or a loan of the user names it as its asset's category. Empty when it
    // can. A table that cannot be read counts as a refusal with the table layer's message.
    QString deleteRefusal(int id);
    // Deletes the category after deleteRefusal() (a warning when refused) and the question
    // "您确信要删除当前记录吗？". True when it was deleted and saved.
    bool remove(int id);

    // "保存(&S)": posts a pending edit and saves. False when the save failed (the user was told):
    // the categories are then as stored, and what was typed waits as a pending edit for the next
    // "保存(&S)" or "取消(&C)".
    bool save();
    // "取消(&C)": drops a pending edit.
    void cancel();

private:
    int userNum_;
    engine::Dataset types_;
};

}  // namespace pelmora::goods
