#pragma once
// The work of the category maintenance window on one user's categories (HappenType): the clean-up
// at opening, adding, saving with the rename cascade, deleting, reordering, the export list and
// the import of a category sheet. Every change is written at once. Messages go through the
// prompter seam.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "engine/dataset.h"
#include "ledger/category_tree.h"

namespace pelmora::ledger {

// What the ledger window does while it is open, so that writers elsewhere can refresh it;
// each is null while no ledger window is open.
struct LedgerViewHooks {
    std::function<void()> reloadLedgerView;     // ReloadLedgerView
    std::function<void()> reloadFamilyMembers;  // reloads its member list CDS_Family
};
LedgerViewHooks& ledgerViewHooks();

// The rename cascade of a category: every ledger row (Quorvex) of the user with HappenTypeNum = id
// gets Source := name; every budget row (Budget) of the user for the category gets
// HappenTypeName := name, with four leading blanks when the category has a parent, and OrderNum :=
// budgetOrder. Both tables are saved, inside the caller's unit of work when there is one. False
// when a table could not be read or written (the user has been told).
bool RenameCascade(int userNum, int id, bool hasParent, int budgetOrder, const QString& name);

// One row of the category sheet: columns 1 to 4 of a sheet row from row 2 on.
struct CategorySheetRow {
    QString typeName;    // 分类名称
    QString sortName;    // 类别: "收入" or "支出"
    QString upTypeName;  // 上级分类名称, empty for a first-level category
    QString remark;
};

struct CategoryImportResult {
    bool saved = false;
    int added = 0;
    int sameName = 0;  // rows left out because a category of that type and name existed
    // Rows that no tree would show, with their sheet row numbers (from 2): a type other than
    // "收入" or "支出", or a parent on the last shown level.
    std::vector<std::pair<int, CategorySheetRow>> unplaceable;
};

class CategoryBook {
public:
    explicit CategoryBook(int userNum);
    ~CategoryBook();
    CategoryBook(const CategoryBook&) = delete;
    CategoryBook& operator=(const CategoryBook&) = delete;

    // Loads the user's categories (ordered by OrderNum), writes 0 into every empty ParentNodeID,
    // removes every category whose parent does not exist together with everything below it,
    // and saves when anything changed. False when the table cannot be read.
    bool open();
    // Reloads the categories (after an import) without the clean-up.
    bool reload();

    // The user's categories, ordered by OrderNum; the window's editors are bound to it.
    engine::Dataset& dataSet() { return *categories_; }
    // The tree of the rows as they are now (posted rows only).
    std::vector<CategoryNode> tree();

    // Moves the dataset to the category; false when the user has no such category.
    bool goTo(int id);
    // The level of a shown category (1 to 3); 0 for an id the tree does not show.
    int levelOf(int id);
    bool hasChildren(int id);
    // Whether the commands apply to a shown category: a child needs a level below 3, deleting
    // needs no children.
    bool canAddChild(int id) { return levelOf(id) > 0 && levelOf(id) < kCategoryLevels; }
    bool canDelete(int id) { return levelOf(id) > 0 && !hasChildren(id); }

    // Appends "新增分类" with OrderNum := its RecordID and saves. A sibling of the category, a
    // child of the category, or (id 0) a first-level category of the root `rootType`. Returns the
    // new id; 0 when it would not be shown (a child of a third-level category, an unknown id).
    int addSibling(int id);
    int addChild(int id, const QString& rootType);

    // "保存(&S)": posts the category's pending edit and saves the table together with the rename
    // cascade (one unit of work: all or nothing), then reloads the open ledger window. False
    // when nothing could be written.
    bool save(int id);

    enum class DeleteResult { Deleted, InUse, Declined, HasChildren, Unknown };
    // Refuses a category the ledger uses ("该收支分类在收支管理中已被使用,不能被删除!") and one
    // with children; otherwise asks "您确信要删除当前记录吗？" and deletes and saves on Yes.
    DeleteResult remove(int id);

    // Exchanges OrderNum with the previous (step -1) or next (step +1) sibling and saves; false
    // for the first sibling moving up, the last moving down, or an unknown id.
    bool move(int id, int step);

    // The export list (TypeName, SortName, UpTypeName, Remark): "收入" then "支出", depth first in
    // tree order; first-level rows have no parent name.
    std::unique_ptr<engine::Dataset> exportList();

    // Appends the rows in order: a row is left out when `skipSameName` is set and a category
    // with its type and name exists (rows appended earlier count), and when no tree would show
    // it. The parent is the first category of the row's type named as its parent (0 when the
    // row names none or none exists yet). All rows are saved together or none is.
    CategoryImportResult import(const std::vector<CategorySheetRow>& rows, bool skipSameName);

private:
    bool load();
    int append(const QString& type, int parentId);
    int orderOf(int id);

    int userNum_;
    std::unique_ptr<engine::Dataset> categories_;
};

// The completion text of an import: how many categories were added and which sheet rows were
// left out because no tree would show them.
QString ImportCompletionText(const CategoryImportResult& result);

}  // namespace pelmora::ledger
