// The monthly budget: its rows, the setup's save and sync, and the execution against the ledger.

#include "budgets/monthly_budget.h"

#include "budgets/budget_amounts.h"
#include "budget_fixture.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::budgets::test {
namespace {

// Tests the monthly budget of one user against the BudgetTest fixture, which supplies categories,
// ledger entries, save failures and a prompter that records messages. The MonthlyBudget rows are
// built from the category tree two levels deep and stored on the first load, then edited, saved or
// synced. ComputeMonthlyExecution joins those stored amounts with the month's ledger sums, and
// FillExecutionTable turns the result into a table. Other tests read LedgerMonthSums and
// MonthBounds directly to pin the month's date range and the flooring of sums to whole cents.
const QString kOut = QStringLiteral("支出");
const QString kIn = QStringLiteral("收入");

class MonthlyBudgetTest : public BudgetTest {
protected:
    // Sets the amount (and remark) of the user's Budget row of the category, straight in the table.
    void setBudget(int categoryId, double amount, const QString& remark = {}) {
        // Edits the stored Budget table rather than the MonthlyBudget, so a loaded budget only
        // sees the value after it loads again.
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kBudgetTable, QString()));
        // Finds the row by category id; with no row for that category the test stops here instead
        // of editing an unrelated record.
        ASSERT_TRUE(ds.locate("HappenTypeNum", engine::Value(categoryId)));
        ds.edit();
        ds.field("BudgetValue").setAsCurrency(amount);
        if (!remark.isEmpty()) ds.field("Remark").setAsString(remark);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kBudgetTable));
    }
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a value; on
    // failure the caller gets whatever rows were filled.
    std::vector<ExecutionRow> execution(int year, int month, bool withSubs) {
        std::vector<ExecutionRow> rows;
        EXPECT_TRUE(ComputeMonthlyExecution(kUser, year, month, withSubs, rows));
        return rows;
    }
    // Returns null when no row has that name, so callers dereferencing it assume the row exists;
    // names of second-level rows carry four leading spaces.
    static const ExecutionRow* rowNamed(const std::vector<ExecutionRow>& rows, const QString& name) {
        for (const ExecutionRow& r : rows)
            if (r.name == name) return &r;
        return nullptr;
    }
};

TEST_F(MonthlyBudgetTest, RowsFollowTheCategoryTreeTwoLevelsDeep) {
    const int food = category("餐饮", kOut, 0, kUser, 20);
    const int wage = category("工资", kIn, 0, kUser, 10);
    category("晚餐", kOut, food, kUser, 9);
    const int lunch = category("午餐", kOut, food, kUser, 3);
    // A child of a child sits below the two levels the budget shows, so it gets no row.
    category("工作餐", kOut, lunch);  // third level: no row
    // A category of another user must not appear among this user's rows.
    category("别人的", kOut, 0, kOtherUser);
    (void)wage;

    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());
    Dataset& rows = budget.rows();
    QStringList names;
    for (rows.first(); !rows.eof(); rows.next())
        names << QStringLiteral("%1:%2:%3")
                     .arg(rows.field("RecID").asInteger())
                     .arg(rows.field("HappenTypeName").asString())
                     .arg(rows.field("OrderNum").asInteger());
    // Income order 10 sorts before food order 20; the children follow their parent with four
    // spaces of indent, take the parent's OrderNum 20, and sort among themselves by their own
    // order, lunch 3 before dinner 9.
    EXPECT_EQ(names.join('|'), "1:工资:10|2:餐饮:20|3:    午餐:20|4:    晚餐:20");

    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kBudgetTable, QStringLiteral("UserNum=1")));
    // Loading is enough to store the rows: four rows for user 1, all with a zero amount.
    EXPECT_EQ(stored.recordCount(), 4) << "the first rows are stored at once";
    EXPECT_EQ(stored.field("BudgetValue").asFloat(), 0.0);
}

TEST_F(MonthlyBudgetTest, SyncKeepsTheAmountsShownButNoRemarksAndFollowsTheCategories) {
    const int food = category("餐饮", kOut);
    const int travel = category("交通", kOut);
    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());
    // Stored as 80 with a remark, then reloaded, so the shown travel row holds 80 before sync.
    setBudget(travel, 80, QStringLiteral("公交"));
    ASSERT_TRUE(budget.load());
    Dataset& rows = budget.rows();
    ASSERT_TRUE(rows.locate("HappenTypeNum", engine::Value(food)));
    rows.edit();
    rows.field("BudgetValue").setAsCurrency(500);  // typed, not saved
    rows.field("Remark").setAsString("每月");
    rows.post();
    // Renaming and adding categories after the load checks that sync picks up both.
    pelmora::test::editRow("HappenType", travel, [](Dataset& ds) { ds.field("TypeName").setAsString("出行"); });
    const int books = category("书籍", kOut);

    ASSERT_TRUE(budget.sync());
    EXPECT_FALSE(budget.hasUnsavedChanges());
    QStringList seen;
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kBudgetTable, QStringLiteral("UserNum=1")));
    stored.setIndexFieldNames("OrderNum;RecordID");
    for (stored.first(); !stored.eof(); stored.next())
        seen << QStringLiteral("%1=%2 %3")
                    .arg(stored.field("HappenTypeName").asString(), FormatFloat("0.00", stored.field("BudgetValue").asFloat()),
                         stored.field("Remark").asString());
    // Food keeps the unsaved 500, travel keeps 80 under its new name, the new category gets 0.00,
    // and every remark is empty, typed or stored.
    EXPECT_EQ(seen.join('|'), "餐饮=500.00 |出行=80.00 |书籍=0.00 ");
    (void)books;
}

TEST_F(MonthlyBudgetTest, AFailedSyncLeavesTheStoredAndTheShownRows) {
    const int food = category("餐饮", kOut);
    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());
    Dataset& rows = budget.rows();
    rows.edit();
    rows.field("BudgetValue").setAsCurrency(321);
    rows.post();
    category("新分类", kOut);
    // The snapshot is taken after the new category exists, so a partial sync would show up as a
    // difference in Budget.
    const std::string before = pelmora::test::storedTables({"Budget"});
    failSavesOf("Budget");
    EXPECT_FALSE(budget.sync());
    allowSaves();
    // A failed sync leaves the stored table exactly as before.
    EXPECT_EQ(pelmora::test::storedTables({"Budget"}), before);
    ASSERT_TRUE(rows.locate("HappenTypeNum", engine::Value(food)));
    EXPECT_EQ(rows.field("BudgetValue").asFloat(), 321.0) << "the typed amount is still there to save";
    EXPECT_TRUE(budget.hasUnsavedChanges());
    // The kept edit can still be saved once saves are allowed again.
    EXPECT_TRUE(budget.save());
}

TEST_F(MonthlyBudgetTest, FirstRowsThatCannotBeStoredAreNotShownAndAreBuiltAgainOnTheNextLoad) {
    const int food = category("餐饮", kOut);
    MonthlyBudget budget(kUser);
    failSavesOf(kBudgetTable);
    ASSERT_TRUE(budget.load());
    allowSaves();
    // The failed first save is reported once through the prompter and load still returns true.
    EXPECT_EQ(seams.prompter.asked.size(), 1u) << "the failed save is reported";
    EXPECT_EQ(budget.rows().recordCount(), 0) << "nothing shown that is not stored";
    EXPECT_FALSE(budget.hasUnsavedChanges());
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kBudgetTable, QString()));
    EXPECT_EQ(stored.recordCount(), 0);

    // With no stored rows, the next load builds and stores them again.
    ASSERT_TRUE(budget.load());
    ASSERT_EQ(budget.rows().recordCount(), 1);
    EXPECT_EQ(budget.rows().field("HappenTypeNum").asInteger(), food);
    ASSERT_TRUE(ui::LoadTable(stored, kBudgetTable, QString()));
    EXPECT_EQ(stored.recordCount(), 1);
}

TEST_F(MonthlyBudgetTest, TheWorkedCaseOfOneMonth) {
    const int food = category("餐饮", kOut);
    const int rent = category("房租", kOut);
    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());
    setBudget(food, 500);
    // March 1 and March 31 both count: 123.45 + 76.55 = 200.00.
    entry(food, QDate(2024, 3, 1), 123.45);
    entry(food, QDate(2024, 3, 31), 76.55);
    entry(food, QDate(2024, 4, 1), 1000);        // the next month
    entry(food, QDate(2024, 2, 29), 1000);       // the month before
    // An entry of another user in the same month and category is left out.
    entry(food, QDate(2024, 3, 10), 1000, kOut, kOtherUser);
    entry(rent, QDate(2024, 3, 5), 1500);

    const std::vector<ExecutionRow> rows = execution(2024, 3, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "餐饮");
    EXPECT_EQ(FormatFloat(kBudgetMoneyFormat, rows[0].actual), "200.00");
    // Balance is actual minus budget: 200 − 500 = −300, and the ratio is −300 / 500 = −60.00%.
    EXPECT_EQ(FormatFloat(kBudgetMoneyFormat, rows[0].balance), "-300.00");
    EXPECT_EQ(rows[0].ratio, "-60.00%");
    EXPECT_EQ(rows[1].budget, 0.0);
    EXPECT_EQ(rows[1].actual, 1500.0);
    // Rent has no budget, yet its 1500 spent still makes a row.
    EXPECT_EQ(rows[1].ratio, "") << "a budget of 0 has no ratio";

    Dataset table;
    FillExecutionTable(table, rows);
    EXPECT_EQ(table.recordCount(), 2);
    EXPECT_EQ(table.field("BalanceRate").asString(), "-60.00%");
    // The table numbers its records from 1 and keeps the ratio text as it is.
    EXPECT_EQ(table.field("RecID").asInteger(), 1);
}

TEST_F(MonthlyBudgetTest, SubcategoriesCountOnlyWhenAsked) {
    const int food = category("餐饮", kOut);
    const int lunch = category("午餐", kOut, food);
    // Snack is a third-level category without a row, yet its entries count with its ancestors when
    // subcategories are asked for.
    const int snack = category("零食", kOut, lunch);  // below the budget rows, still counted
    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());
    setBudget(lunch, 300);
    entry(food, QDate(2024, 5, 2), 10);
    entry(lunch, QDate(2024, 5, 3), 20);
    entry(snack, QDate(2024, 5, 4), 5.5);

    const std::vector<ExecutionRow> without = execution(2024, 5, false);
    // Without subcategories each row counts only its own category: food 10, lunch 20, and food has
    // no budget of its own.
    EXPECT_EQ(rowNamed(without, "餐饮")->budget, 0.0);
    EXPECT_EQ(rowNamed(without, "餐饮")->actual, 10.0);
    EXPECT_EQ(rowNamed(without, "    午餐")->actual, 20.0);

    const std::vector<ExecutionRow> with = execution(2024, 5, true);
    EXPECT_EQ(rowNamed(with, "餐饮")->budget, 300.0) << "the children's budgets";
    EXPECT_EQ(rowNamed(with, "餐饮")->actual, 35.5);
    // With subcategories food takes lunch's budget 300 and all three entries, 10 + 20 + 5.5 =
    // 35.5, so the ratio is (35.5 − 300) / 300 = −88.17%.
    EXPECT_EQ(rowNamed(with, "餐饮")->ratio, "-88.17%");
    EXPECT_EQ(rowNamed(with, "    午餐")->actual, 25.5);
}

TEST_F(MonthlyBudgetTest, DecemberRunsToTheFirstOfJanuary) {
    const int food = category("餐饮", kOut);
    entry(food, QDate(2023, 12, 1), 1);
    entry(food, QDate(2023, 12, 31), 2);
    entry(food, QDate(2024, 1, 1), 4);
    entry(food, QDate(2024, 1, 31), 8);
    // November 30 lies before December and must not count.
    entry(food, QDate(2023, 11, 30), 16);
    LedgerMonthSums december;
    ASSERT_TRUE(december.read(kUser, 2023, 12, 12));
    // Only December 1 and 31 count: 1 + 2 = 3, while January 1 falls outside.
    EXPECT_EQ(ActualSumOf(december, {food}, 12), 3.0);
    LedgerMonthSums january;
    ASSERT_TRUE(january.read(kUser, 2024, 1, 1));
    EXPECT_EQ(ActualSumOf(january, {food}, 1), 12.0);
    // The end is the first day of the next month and is excluded, so December ends on January 1 of
    // the next year.
    EXPECT_EQ(MonthBounds(2023, 12), std::make_pair(QDate(2023, 12, 1), QDate(2024, 1, 1)));
    EXPECT_EQ(MonthBounds(2024, 2), std::make_pair(QDate(2024, 2, 1), QDate(2024, 3, 1)));
    // A month of 13 gives an invalid start date.
    EXPECT_FALSE(MonthBounds(2024, 13).first.isValid());
}

TEST_F(MonthlyBudgetTest, SumsAreFlooredOnceToWholeCents) {
    const int food = category("餐饮", kOut);
    struct Case {
        std::vector<double> amounts;
        double want;
    };
    const Case cases[] = {
        {{1.15}, 1.15},  // the double 1.15 × 100 is 114.999…: the sum is floored, not it
        {{12.345, 0.004}, 12.34},  // floored, never 12.35
        {{0.1, 0.2}, 0.3},
        {{}, 0.0},  // no rows
        {{100.005, -0.01}, 99.99},
        {{-0.001}, -0.01},  // towards minus infinity
    };
    int month = 1;
    for (const Case& c : cases) {
        // All entries sit on the 15th, inside their month.
        for (double a : c.amounts) entry(food, QDate(2022, month, 15), a);
        ++month;
    }
    LedgerMonthSums sums;
    // Read once for the whole year; ActualSumOf then picks each month.
    ASSERT_TRUE(sums.read(kUser, 2022));
    month = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(ActualSumOf(sums, {food}, month), c.want) << "month " << month;
        ++month;
    }
}

}  // namespace
}  // namespace pelmora::budgets::test
