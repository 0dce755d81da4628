/*
 * Exercises CategoryBook and the category-tree helpers against the HappenType table of the ledger
 * fixture. Categories hang at most three levels below the two roots, income and expense. The tests
 * cover building that tree, repairing parents on open, adding, deleting and moving categories,
 * renames that carry into Quorvex and Budget rows, and export and import through a sheet. Each
 * test seeds rows with the fixture's addCategory and addLedgerRow, opens a CategoryBook for kUser,
 * and checks results by reading the tables back with column. failSavesOf and allowSaves make saves
 * fail, to show that a failed save leaves the stored tables unchanged.
 */
#include "ledger/category_book.h"

#include "ledger/ledger_fixture.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using Answer = platform::Answer;

// "name/level" of every node, depth first, roots included.
QStringList shape(const std::vector<CategoryNode>& nodes) {
    // Recursion puts each node before its whole subtree, so the list is in depth-first preorder
    // with roots at level 0.
    QStringList out;
    for (const CategoryNode& n : nodes) {
        out << QStringLiteral("%1/%2").arg(n.text).arg(n.level);
        out << shape(n.children);
    }
    return out;
}

class CategoryBookTest : public LedgerTest {};

TEST_F(CategoryBookTest, TreeFollowsOrderNumShowsThreeLevelsAndLeavesOutWhatHangsNowhere) {
    const QString in = kIncomeType, out = kExpenseType;
    // 工资 gets OrderNum 20 and 利息 gets 10, so 利息 is expected before 工资 although it was added later.
    const int salary = addCategory("工资", in, 0, kUser, 20);
    addCategory("利息", in, 0, kUser, 10);
    const int food = addCategory("餐饮", out);
    const int lunch = addCategory("午餐", out, food);
    const int canteen = addCategory("食堂", out, lunch);
    // The tree stops at level 3, so 窗口 below 食堂 is expected to be missing from the shape.
    addCategory("窗口", out, canteen);            // fourth level: not shown
    addCategory("孤儿", out, 9999);               // parent missing
    addCategory("别人的", out, 0, kUser + 1);     // another user
    addCategory("其他", QStringLiteral("杂项"));  // neither root
    addCategory("奖金", in, salary);

    const auto roots = LoadCategoryTree(kUser);
    EXPECT_EQ(shape(roots), QStringList({"收入/0", "利息/1", "工资/1", "奖金/2", "支出/0", "餐饮/1",
                                         "午餐/2", "食堂/3"}));
    // In these three checks the image index equals the node's level: 午餐 is 2, 餐饮 is 1 and the root
    // is 0.
    EXPECT_EQ(roots[1].children[0].children[0].image(), 2);
    EXPECT_EQ(roots[1].children[0].image(), 1);
    EXPECT_EQ(roots[0].image(), 0);

    std::vector<QString> numbers;
    // OutlineOf leaves out the root itself and numbers the branch below it: 餐饮 gets "1", its child
    // "1.1" and the grandchild "1.1.1".
    for (const OutlineLine& line : OutlineOf(roots[1]))
        numbers.push_back(line.number + line.node->text);
    EXPECT_EQ(numbers, (std::vector<QString>{"1餐饮", "1.1午餐", "1.1.1食堂"}));

    // Options limit the tree to the expense type and two levels, so the income root goes and 食堂 at
    // level 3 is cut.
    CategoryTreeOptions expenseTwoLevels{{kExpenseType}, 2};
    EXPECT_EQ(shape(LoadCategoryTree(kUser, expenseTwoLevels)),
              QStringList({"支出/0", "餐饮/1", "午餐/2"}));
}

TEST_F(CategoryBookTest, OpeningRewritesEmptyParentsAndRemovesOrphansWithTheirBranches) {
    const int kept = addCategory("保留", kExpenseType);
    const int orphan = addCategory("孤儿", kExpenseType, 9999);
    const int below = addCategory("孤儿之下", kExpenseType, orphan);
    addCategory("更下", kExpenseType, below);
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, "HappenType", QString()));
        ASSERT_TRUE(ds.locate("RecordID", engine::Value(kept)));
        ds.edit();
        // Clearing ParentNodeID makes it null, which open is expected to rewrite to 0.
        ds.field("ParentNodeID").clear();
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, "HappenType"));
    }
    CategoryBook book(kUser);
    // open removes 孤儿, whose parent 9999 does not exist, together with 孤儿之下 and 更下 below it, so
    // only 保留 remains.
    ASSERT_TRUE(book.open());
    EXPECT_EQ(column("HappenType", QString(), "TypeName"), QStringList{"保留"});
    EXPECT_EQ(column("HappenType", QString(), "ParentNodeID"), QStringList{"0"});
}

TEST_F(CategoryBookTest, AddingGivesNewCategoriesTheirOwnIdAsOrderAndStopsAtTheThirdLevel) {
    const int food = addCategory("餐饮", kExpenseType);
    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());

    // A child of 0 is a top-level category of the given type; addSibling and addChild with an
    // empty type take their type from food, so all three others become expense categories.
    const int top = book.addChild(0, kIncomeType);
    const int sibling = book.addSibling(food);
    const int child = book.addChild(food, QString());
    const int grandchild = book.addChild(child, QString());
    // grandchild is at level 3, so addChild refuses and returns 0 instead of an id.
    EXPECT_EQ(book.addChild(grandchild, QString()), 0) << "a fourth level is never made";
    EXPECT_FALSE(book.canAddChild(grandchild));
    EXPECT_TRUE(book.canAddChild(child));

    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "HappenType", QString()));
    const struct {
        int id;
        const char* type;
        int parent;
    } expected[] = {
        {top, "收入", 0}, {sibling, "支出", 0}, {child, "支出", food}, {grandchild, "支出", child}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(ds.locate("RecordID", engine::Value(e.id)));
        EXPECT_EQ(ds.field("TypeName").asString(), QStringLiteral("新增分类"));
        EXPECT_EQ(ds.field("Type").asString(), QString::fromUtf8(e.type));
        EXPECT_EQ(ds.field("ParentNodeID").asInteger(), e.parent);
        // Each new category's OrderNum equals its own RecordID, which places it after the
        // categories that already exist.
        EXPECT_EQ(ds.field("OrderNum").asInteger(), e.id);
        EXPECT_EQ(ds.field("UserNum").asInteger(), kUser);
    }
    EXPECT_EQ(book.levelOf(grandchild), 3);
}

TEST_F(CategoryBookTest, SavingRenamesTheUsersLedgerRowsAndBudgetRowsByTheFourBlankRule) {
    const int food = addCategory("餐饮", kExpenseType, 0, kUser, 7);
    const int lunch = addCategory("午餐", kExpenseType, food);
    const int other = addCategory("交通", kExpenseType);
    addLedgerRow(lunch, "午餐");
    // Both lunch rows are renamed, including the one under 旧名, so matching goes by category number
    // and not by the old name; the row of kUser + 1 keeps 午餐.
    addLedgerRow(lunch, "旧名");
    addLedgerRow(other, "交通");
    addLedgerRow(lunch, "午餐", kUser + 1);
    Dataset budget;
    // The filter " 1>2 " matches no row, so the dataset is opened only to append budget rows.
    ASSERT_TRUE(ui::LoadTable(budget, "Budget", QStringLiteral(" 1>2 ")));
    for (int id : {food, lunch}) {
        budget.append();
        budget.field("UserNum").setAsInteger(kUser);
        budget.field("HappenTypeNum").setAsInteger(id);
        budget.field("HappenTypeName").setAsString(QStringLiteral("x"));
        budget.post();
    }
    ASSERT_TRUE(ui::SaveTable(budget, "Budget"));
    int reloads = 0;
    // The hook counts ledger-view reloads; each of the two saves below is expected to trigger
    // exactly one.
    ledgerViewHooks().reloadLedgerView = [&reloads] { ++reloads; };

    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    // The name holds both a double and a single quote, so any filter built from it has to quote it
    // correctly.
    const QString quoted = QStringLiteral("工作\"午'餐");
    for (const auto& [id, name] :
         {std::pair{lunch, quoted}, std::pair{food, QStringLiteral("吃饭")}}) {
        ASSERT_TRUE(book.goTo(id));
        book.dataSet().edit();
        book.dataSet().field("TypeName").setAsString(name);
        ASSERT_TRUE(book.save(id));
    }
    ledgerViewHooks().reloadLedgerView = nullptr;

    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(column("Quorvex", QStringLiteral("UserNum=1"), "Source"),
              QStringList({quoted, quoted, "交通"}));
    EXPECT_EQ(column("Quorvex", QStringLiteral("UserNum=2"), "Source"), QStringList{"午餐"});
    // 午餐 is at level 2, so its budget name is prefixed with four spaces; 餐饮 at level 1 has none.
    EXPECT_EQ(column("Budget", QString(), "HappenTypeName"),
              QStringList({"吃饭", QStringLiteral("    ") + quoted}));
    // Both budget rows end with OrderNum 7, the value given to 餐饮, the lunch row included.
    EXPECT_EQ(column("Budget", QString(), "OrderNum"), QStringList({"7", "7"}));
    // The name holding both quotes filters as written.
    EXPECT_EQ(column("Quorvex", QStringLiteral("Source=") + storage::QuotedFilterText(quoted),
                     "HappenTypeNum")
                  .size(),
              2);
}

TEST_F(CategoryBookTest, ARenameIsWrittenWholeOrNotAtAll) {
    const int food = addCategory("餐饮", kExpenseType);
    addLedgerRow(food, "餐饮");
    Dataset budget;
    ASSERT_TRUE(ui::LoadTable(budget, "Budget", QStringLiteral(" 1>2 ")));
    budget.append();
    budget.field("UserNum").setAsInteger(kUser);
    budget.field("HappenTypeNum").setAsInteger(food);
    budget.post();
    ASSERT_TRUE(ui::SaveTable(budget, "Budget"));

    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.goTo(food));
    book.dataSet().edit();
    book.dataSet().field("TypeName").setAsString(QStringLiteral("吃饭"));
    // Saving Budget fails, so the whole rename has to fail, including the HappenType and Quorvex
    // rows.
    failSavesOf("Budget");
    EXPECT_FALSE(book.save(food));
    allowSaves();

    // Releasing the container dataset and reopening the data file makes the reads below come from
    // what was actually written.
    storage::releaseContainerDataSet();
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(column("HappenType", QString(), "TypeName"), QStringList{"餐饮"});
    EXPECT_EQ(column("Quorvex", QString(), "Source"), QStringList{"餐饮"});
}

TEST_F(CategoryBookTest, DeletingRefusesUsedCategoriesAndParentsAndAsksForTheRest) {
    const int food = addCategory("餐饮", kExpenseType);
    const int lunch = addCategory("午餐", kExpenseType, food);
    const int used = addCategory("交通", kExpenseType);
    // Only another user's ledger row uses 交通, yet remove still reports InUse, so the check is not
    // limited to kUser.
    addLedgerRow(used, "交通", kUser + 1);

    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    EXPECT_EQ(book.remove(used), CategoryBook::DeleteResult::InUse);
    // HasChildren is reported without any prompt: the expected texts hold one refusal and two
    // confirmations only.
    EXPECT_EQ(book.remove(food), CategoryBook::DeleteResult::HasChildren);
    EXPECT_FALSE(book.canDelete(food));
    // Answers are taken in order: No declines the first delete of 午餐 and Yes lets the second one
    // go through.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    EXPECT_EQ(book.remove(lunch), CategoryBook::DeleteResult::Declined);
    EXPECT_EQ(book.remove(lunch), CategoryBook::DeleteResult::Deleted);
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({"该收支分类在收支管理中已被使用,不能被删除!", "您确信要删除当前记录吗？",
                           "您确信要删除当前记录吗？"}));
    EXPECT_EQ(column("HappenType", QString(), "TypeName"), QStringList({"餐饮", "交通"}));
}

TEST_F(CategoryBookTest, MovingExchangesOrderWithTheNeighbourAndStopsAtTheEnds) {
    const int a = addCategory("甲", kExpenseType);
    const int b = addCategory("乙", kExpenseType);
    const int c = addCategory("丙", kExpenseType);
    addCategory("收", kIncomeType);

    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    // 甲 is first and 丙 last among the expense categories, so both moves beyond the ends fail and
    // change nothing.
    EXPECT_FALSE(book.move(a, -1));
    EXPECT_FALSE(book.move(c, +1));
    // Swapping 丙 with 乙 gives 甲 丙 乙; moving 甲 down then gives 丙 甲 乙, which the reopened book is
    // expected to show.
    EXPECT_TRUE(book.move(c, -1));
    EXPECT_TRUE(book.move(a, +1));

    CategoryBook reopened(kUser);
    ASSERT_TRUE(reopened.open());
    QStringList order;
    const auto roots = reopened.tree();
    for (const CategoryNode& n : roots[1].children) order << n.text;
    EXPECT_EQ(order, QStringList({"丙", "甲", "乙"}));
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "HappenType", QString()));
    ASSERT_TRUE(ds.locate("RecordID", engine::Value(b)));
    // 乙 took 丙's order value in the first swap, and the check expects that value to be 丙's id.
    EXPECT_EQ(ds.field("OrderNum").asInteger(), c);
}

TEST_F(CategoryBookTest, ExportListsEachBranchDepthFirstWithItsParentsName) {
    const int food = addCategory("餐饮", kExpenseType);
    const int lunch = addCategory("午餐", kExpenseType, food);
    addCategory("食堂", kExpenseType, lunch);
    addCategory("交通", kExpenseType);
    addCategory("工资", kIncomeType);
    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    auto list = book.exportList();
    QStringList rows;
    for (list->first(); !list->eof(); list->next())
        rows << list->field("TypeName").asString() + "|" + list->field("SortName").asString() +
                    "|" + list->field("UpTypeName").asString();
    // The income root comes first; every row shows its root's name as SortName, and first-level
    // rows have an empty UpTypeName.
    EXPECT_EQ(rows, QStringList({"工资|收入|", "餐饮|支出|", "午餐|支出|餐饮", "食堂|支出|午餐",
                                 "交通|支出|"}));
}

std::vector<CategorySheetRow> sheet() {
    // Sheet rows number from 2, after a heading, so the rows 窗口, 奖金 and the empty one are rows 6,
    // 7 and 8.
    return {{"早餐", "支出", "餐饮", "先于上级"},  // its parent comes later: first level
            {"餐饮", "支出", "", ""},
            {"午餐", "支出", "餐饮", ""},
            {"食堂", "支出", "午餐", ""},
            {"窗口", "支出", "食堂", ""},  // would be a fourth level
            {"奖金", "收人", "", ""},      // neither root
            {"", "", "", ""}};
}

TEST_F(CategoryBookTest, ImportPlacesRowsOnlyWhereATreeShowsThemAndSkipsSameNamesWhenAsked) {
    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    // With true, names that already exist are skipped; the added rows are 早餐, 餐饮, 午餐 and 食堂, with
    // 早餐 at the first level because 餐饮 comes after it in the sheet.
    CategoryImportResult first = book.import(sheet(), true);
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.added, 4);
    ASSERT_EQ(first.unplaceable.size(), 3u);
    EXPECT_EQ(first.unplaceable[0].first, 6);
    EXPECT_EQ(first.unplaceable[1].first, 7);
    EXPECT_EQ(first.unplaceable[2].first, 8);
    EXPECT_EQ(shape(book.tree()),
              QStringList({"收入/0", "支出/0", "早餐/1", "餐饮/1", "午餐/2", "食堂/3"}));
    // Each row left out is listed with its non-empty cells joined by spaces, so the empty row 8
    // shows only "第8行：".
    EXPECT_EQ(ImportCompletionText(first),
              QStringLiteral("已导入4个收支分类。\n以下各行没有导入（类别不是“收入”或“支出”，或上级"
                             "分类已是第三级）："
                             "\n第6行：窗口 支出 食堂\n第7行：奖金 收人\n第8行："));

    // All four names now exist, so they count as sameName and the expense root keeps its two
    // children.
    CategoryImportResult again = book.import(sheet(), true);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.sameName, 4);
    EXPECT_EQ(book.tree()[1].children.size(), 2u);

    CategoryImportResult duplicates = book.import(sheet(), false);
    EXPECT_EQ(duplicates.added, 4);
    EXPECT_EQ(column("HappenType", QString(), "TypeName").size(), 8);
    // The duplicate children hang below the first category of their parent's name.
    EXPECT_EQ(book.tree()[1].children[1].children.size(), 3u);
}

TEST_F(CategoryBookTest, AnImportThatCannotBeSavedLeavesNothingBehind) {
    addCategory("餐饮", kExpenseType);
    CategoryBook book(kUser);
    ASSERT_TRUE(book.open());
    // Only HappenType saves fail, so the import's own write is what fails.
    failSavesOf("HappenType");
    const CategoryImportResult result = book.import(sheet(), true);
    allowSaves();
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.added, 0);
    // The dataset has no changes left, so the rows of the failed import were dropped and not just
    // left unsaved.
    EXPECT_FALSE(book.dataSet().hasChanges());
    // A later save of the window's own rows writes nothing of the failed import.
    ASSERT_TRUE(book.goTo(book.tree()[1].children[0].id));
    ASSERT_TRUE(book.save(book.tree()[1].children[0].id));
    EXPECT_EQ(column("HappenType", QString(), "TypeName"), QStringList{"餐饮"});
}

}  // namespace
}  // namespace pelmora::ledger::test
