// Yearly budgets: the rows of a budget, its totals, the amount editor's saves and sync, deleting a
// budget, and the comparison with the ledger.

#include "budgets/yearly_budget.h"

#include "budget_fixture.h"
#include "budgets/monthly_budget.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::budgets::test {
namespace {

// Tests the yearly budgets of one user: YearBudgetList holds the headers with year and title, and
// YearBudgetDetail the monthly amounts of one header. A detail's first load stores an income
// total, the income categories of the first level, an expense total, the expense categories and a
// difference row, and every setAmounts saves at once. BudgetTree orders those rows for showing,
// syncCategories brings them in line with the category tree, and ComputeYearComparison adds each
// month's ledger sums and balances. Removing a header takes its detail rows with it or changes
// nothing.
const QString kOut = QStringLiteral("支出");
const QString kIn = QStringLiteral("收入");

class YearlyBudgetTest : public BudgetTest {
protected:
    // A budget header of the user; returns its BudgetID.
    int header(int year, const QString& title = QStringLiteral("家庭预算")) {
        // Each call loads its own list, appends a header and posts it; the id is read back after
        // the post.
        YearBudgetList list(kUser);
        EXPECT_TRUE(list.load());
        EXPECT_TRUE(list.append());
        list.rows().field("BudgetYear").setAsInteger(year);
        list.rows().field("Title").setAsString(title);
        EXPECT_TRUE(list.postHeader());
        return list.rows().field("BudgetID").asInteger();
    }
    static int detailIdOf(YearBudgetDetail& detail, int categoryId) {
        Dataset& rows = detail.rows();
        // Locates the row of a category, or of a total row by its fixed id, and leaves it current.
        EXPECT_TRUE(rows.locate("HappenTypeNum", engine::Value(categoryId)));
        return rows.field("DetailID").asInteger();
    }
    static MonthAmounts only(int month, double amount) {
        MonthAmounts a;
        // Months are 1 to 12 and map to indices 0 to 11; only that month is set.
        a[size_t(month - 1)] = amount;
        return a;
    }
    // "name:m1/m2/…" of the first months of every row in tree order.
    static QString treeText(YearBudgetDetail& detail, int months) {
        QStringList out;
        for (const BudgetTreeRow& r : BudgetTree(detail.rows())) {
            QStringList values;
            for (int m = 0; m < months; ++m)
                values << (r.budget[size_t(m)] ? FormatFloat("0.##", *r.budget[size_t(m)]) : QStringLiteral("-"));
            out << r.name + ":" + values.join('/');
        }
        return out.join(' ');
    }
    static int storedCount(const char* table, const QString& filter) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        // A dataset that did not open counts as no rows.
        return ds.active() ? ds.recordCount() : 0;
    }
};

TEST_F(YearlyBudgetTest, ANewBudgetGetsTotalsAndItsFirstLevelCategoriesOnce) {
    const int food = category("餐饮", kOut, 0, kUser, 5);
    category("午餐", kOut, food);
    category("工资", kIn, 0, kUser, 7);
    category("别人的", kIn, 0, kOtherUser);
    const int id = header(2024);
    YearBudgetDetail detail(kUser, id);
    ASSERT_TRUE(detail.load());
    // The income total comes first with its categories, then the expense total with its categories
    // and the difference last; child categories and other users' categories get no row.
    EXPECT_EQ(treeText(detail, 1), "收入:- 工资:- 支出:- 餐饮:- 差额:-");
    EXPECT_EQ(storedCount(kBudgetDetailTable, QStringLiteral("BudgetID=%1").arg(id)), 5);
    YearBudgetDetail again(kUser, id);
    ASSERT_TRUE(again.load());
    // The second load finds the five stored rows and adds none.
    EXPECT_EQ(again.rows().recordCount(), 5) << "built once";
}

TEST_F(YearlyBudgetTest, OnlyCategoryRowsTakeAmountsAndTheTotalsFollow) {
    const int wage = category("工资", kIn);
    const int bonus = category("奖金", kIn);
    const int rent = category("房租", kOut);
    YearBudgetDetail detail(kUser, header(2024));
    ASSERT_TRUE(detail.load());
    EXPECT_TRUE(detail.setAmounts(detailIdOf(detail, wage), only(1, 8000)));
    EXPECT_TRUE(detail.setAmounts(detailIdOf(detail, bonus), only(1, 2000)));
    MonthAmounts rentAmounts = only(1, 6000);
    rentAmounts[1] = 100.1;
    EXPECT_TRUE(detail.setAmounts(detailIdOf(detail, rent), rentAmounts));
    // In month 2 only rent has a value, yet the totals show 0 income, 100.1 expense and a
    // difference of 0 − 100.1 = −100.1; in month 1 it is 10000 − 6000 = 4000.
    EXPECT_EQ(treeText(detail, 2), "收入:10000/0 工资:8000/- 奖金:2000/- 支出:6000/100.1 房租:6000/100.1 差额:4000/-100.1");

    for (int total : {kIncomeTotalId, kExpenseTotalId, kDifferenceId}) {
        // The total and difference rows refuse amounts, so setAmounts returns false for each.
        EXPECT_FALSE(detail.setAmounts(detailIdOf(detail, total), only(1, 1))) << "total row " << total;
    }
    EXPECT_EQ(treeText(detail, 1), "收入:10000 工资:8000 奖金:2000 支出:6000 房租:6000 差额:4000");

    YearBudgetDetail stored(kUser, detail.budgetId());
    ASSERT_TRUE(stored.load());
    // A fresh detail loaded from the store shows the same two months, so each setAmounts call
    // saved.
    EXPECT_EQ(treeText(stored, 2), treeText(detail, 2)) << "every change is saved";
}

TEST_F(YearlyBudgetTest, FirstRowsThatCannotBeStoredAreNotShownAndAreBuiltAgainOnTheNextLoad) {
    category("房租", kOut);
    const int id = header(2024);
    YearBudgetDetail detail(kUser, id);
    failSavesOf(kBudgetDetailTable);
    ASSERT_TRUE(detail.load());
    allowSaves();
    EXPECT_EQ(seams.prompter.asked.size(), 1u) << "the failed save is reported";
    EXPECT_EQ(detail.rows().recordCount(), 0) << "nothing shown that is not stored";
    EXPECT_FALSE(detail.rows().hasChanges());
    // After a failed first save nothing is stored, shown or left pending.
    EXPECT_EQ(storedCount(kBudgetDetailTable, QStringLiteral("BudgetID=%1").arg(id)), 0);

    ASSERT_TRUE(detail.load());
    EXPECT_EQ(treeText(detail, 1), "收入:- 支出:- 房租:- 差额:-");
    EXPECT_EQ(storedCount(kBudgetDetailTable, QStringLiteral("BudgetID=%1").arg(id)), 4);
}

TEST_F(YearlyBudgetTest, AFailedSaveKeepsTheTypedAmountForTheNextSave) {
    const int rent = category("房租", kOut);
    YearBudgetDetail detail(kUser, header(2024));
    ASSERT_TRUE(detail.load());
    failSavesOf(kBudgetDetailTable);
    // The failed save returns false and is reported once.
    EXPECT_FALSE(detail.setAmounts(detailIdOf(detail, rent), only(3, 900)));
    allowSaves();
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    YearBudgetDetail stored(kUser, detail.budgetId());
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(treeText(stored, 3), "收入:-/-/- 支出:-/-/- 房租:-/-/- 差额:-/-/-");
    // The detail keeps the typed 900 in March with totals worked out from it, while the store
    // still has no amounts.
    EXPECT_EQ(treeText(detail, 3), "收入:0/0/0 支出:0/0/900 房租:-/-/900 差额:0/0/-900");
    EXPECT_TRUE(detail.setAmounts(detailIdOf(detail, rent), only(3, 900)));
    ASSERT_TRUE(stored.load());
    // Repeating the same amounts saves them, and the stored rows then match the shown ones.
    EXPECT_EQ(treeText(stored, 3), treeText(detail, 3));
}

TEST_F(YearlyBudgetTest, SyncFollowsTheFirstLevelCategoriesAndRecomputesTheTotals) {
    const int food = category("餐饮", kOut);
    const int rent = category("房租", kOut);
    YearBudgetDetail detail(kUser, header(2024));
    ASSERT_TRUE(detail.load());
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, food), only(1, 300)));
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, rent), only(1, 2000)));
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kBudgetDetailTable, QString()));
        ASSERT_TRUE(ds.locate("HappenTypeNum", engine::Value(food)));
        ds.edit();
        ds.field("Remark").setAsString("保留");
        ds.post();
        // The remark is written straight into the table, outside the detail, to check that sync
        // keeps it.
        ASSERT_TRUE(ui::SaveTable(ds, kBudgetDetailTable));
    }
    pelmora::test::editRow("HappenType", food, [](Dataset& ds) { ds.field("TypeName").setAsString("伙食"); });
    // Moving rent under food takes it out of the first level, so it should lose its row.
    pelmora::test::editRow("HappenType", rent, [food](Dataset& ds) { ds.field("ParentNodeID").setAsInteger(food); });
    category("旅游", kOut);

    ASSERT_TRUE(detail.load());
    ASSERT_TRUE(detail.syncCategories());
    // Rent's 2000 leaves the expense total, which falls to food's 300; the renamed food row keeps
    // its amount, the new category gets no value, and the difference is 0 − 300 = −300.
    EXPECT_EQ(treeText(detail, 1), "收入:0 支出:300 伙食:300 旅游:- 差额:-300") << "the moved category's amount left the totals";
    ASSERT_TRUE(detail.rows().locate("HappenTypeNum", engine::Value(food)));
    EXPECT_EQ(detail.rows().field("Remark").asString(), "保留");
}

TEST_F(YearlyBudgetTest, ALongCategoryNameIsKeptWhole) {
    const QString name = QStringLiteral("家庭日常生活必需品采购与维修");  // 28 GBK bytes
    category(name, kOut);
    YearBudgetDetail detail(kUser, header(2024));
    ASSERT_TRUE(detail.load());
    // Index 2 is the first category after the income and expense totals, since there are no income
    // categories.
    EXPECT_EQ(BudgetTree(detail.rows()).at(2).name, name);
}

TEST_F(YearlyBudgetTest, TheYearIsRequired) {
    YearBudgetList list(kUser);
    ASSERT_TRUE(list.load());
    ASSERT_TRUE(list.append());
    // A new header gets a creation date filled in on append.
    EXPECT_EQ(list.rows().field("CreateDate").asDate(), QDate(2024, 3, 15));
    list.rows().field("Title").setAsString("无年度");
    // Without a year the post fails with a prompt, and the row stays in insert state.
    EXPECT_FALSE(list.postHeader());
    EXPECT_EQ(seams.prompter.texts().join('|'), "请选择预算年度（2000至2100年）！");
    EXPECT_EQ(list.rows().state(), Dataset::State::Insert) << "the editor keeps what was typed";
    list.rows().field("BudgetYear").setAsInteger(2101);
    // The year must lie between 2000 and 2100: 2101 fails and 2100 passes.
    EXPECT_FALSE(list.postHeader());
    list.rows().field("BudgetYear").setAsInteger(2100);
    EXPECT_TRUE(list.postHeader());
    EXPECT_EQ(storedCount(kBudgetManageTable, QStringLiteral("UserNum=1")), 1);
    EXPECT_EQ(DefaultBudgetTitle(2024), "2024年年度预算");
}

TEST_F(YearlyBudgetTest, DeletingABudgetDeletesItsAmountsInOneUnit) {
    category("房租", kOut);
    const int kept = header(2023, "留下");
    const int gone = header(2024, "删除");
    for (int id : {kept, gone}) {
        YearBudgetDetail d(kUser, id);
        // Loading each detail stores its four rows: two totals, rent and the difference.
        ASSERT_TRUE(d.load());
    }
    YearBudgetList list(kUser);
    ASSERT_TRUE(list.load());
    ASSERT_TRUE(list.rows().locate("BudgetID", engine::Value(gone)));

    seams.prompter.answers = {platform::Answer::No};
    // Answering no deletes nothing and returns false.
    EXPECT_FALSE(list.removeCurrent());
    const std::string before = pelmora::test::storedTables({"BudgetManage", "BudgetDetail"});
    seams.prompter.answers = {platform::Answer::Yes};
    failSavesOf(kBudgetManageTable);
    EXPECT_FALSE(list.removeCurrent());
    allowSaves();
    // When saving the header fails, neither table changes and both headers still show.
    EXPECT_EQ(pelmora::test::storedTables({"BudgetManage", "BudgetDetail"}), before) << "nothing or everything";
    EXPECT_EQ(list.rows().recordCount(), 2);

    ASSERT_TRUE(list.rows().locate("BudgetID", engine::Value(gone)));
    seams.prompter.answers = {platform::Answer::Yes};
    EXPECT_TRUE(list.removeCurrent());
    EXPECT_EQ(storedCount(kBudgetManageTable, QString()), 1);
    EXPECT_EQ(storedCount(kBudgetDetailTable, QStringLiteral("BudgetID=%1").arg(gone)), 0);
    // Only the deleted budget's amounts go; the other budget keeps its four.
    EXPECT_EQ(storedCount(kBudgetDetailTable, QStringLiteral("BudgetID=%1").arg(kept)), 4);
}

TEST_F(YearlyBudgetTest, TheComparisonOfTheWorkedExample) {
    const int wage = category("工资", kIn);
    const int bonus = category("奖金", kIn);
    const int rent = category("房租", kOut);
    // Water has no row of its own; its entries count toward rent.
    const int water = category("水费", kOut, rent);  // counted with its top category
    const int id = header(2024);
    YearBudgetDetail detail(kUser, id);
    ASSERT_TRUE(detail.load());
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, wage), only(3, 8000)));
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, bonus), only(3, 2000)));
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, rent), only(3, 6000)));
    entry(wage, QDate(2024, 3, 10), 9000.50, kIn);
    entry(bonus, QDate(2024, 3, 20), 500, kIn);
    entry(rent, QDate(2024, 3, 1), 6000);
    entry(water, QDate(2024, 3, 31), 200.25);
    // An entry from 2023 falls outside the compared year.
    entry(rent, QDate(2023, 3, 1), 999);  // another year

    std::vector<BudgetTreeRow> rows;
    int steps = 0, lastStep = 0;
    ASSERT_TRUE(ComputeYearComparison(kUser, id, 2024, rows, [&](int step, int total) {
        lastStep = step;
        steps = total;
    }));
    // The callback reports each step with the total, which is 18 here; the last step reported
    // equals the total.
    EXPECT_EQ(steps, 3 * 6);
    EXPECT_EQ(lastStep, steps);
    auto line = [&](size_t i, int month) {
        const BudgetTreeRow& r = rows.at(i);
        auto text = [](const std::optional<double>& v) { return v ? FormatFloat("0.00", *v) : QStringLiteral("-"); };
        const size_t m = size_t(month - 1);
        return r.name + " " + text(r.budget[m]) + " " + text(r.actual[m]) + " " + text(r.balance[m]);
    };
    // Row indices are 0 income, 1 wage, 2 bonus, 3 expense, 4 rent and 5 difference; March income
    // is 9000.50 + 500 = 9500.50 against 10000, a balance of −499.50.
    EXPECT_EQ(line(0, 3), "收入 10000.00 9500.50 -499.50");
    EXPECT_EQ(line(1, 3), "工资 8000.00 9000.50 1000.50");
    // Rent counts water too: 6000 + 200.25 = 6200.25 spent against 6000.
    EXPECT_EQ(line(3, 3), "支出 6000.00 6200.25 200.25");
    EXPECT_EQ(line(4, 3), "房租 6000.00 6200.25 200.25");
    // The difference row's budget is 10000 − 6000 = 4000 and its actual 9500.50 − 6200.25 =
    // 3300.25, so its balance is 3300.25 − 4000 = −699.75.
    EXPECT_EQ(line(5, 3), "差额 4000.00 3300.25 -699.75");
    EXPECT_EQ(line(1, 4), "工资 - 0.00 -") << "a month without a budget has no balance";
    // The difference row shows zeros in a month with neither budget nor entries.
    EXPECT_EQ(line(5, 4), "差额 0.00 0.00 0.00");

    Dataset table;
    FillBudgetTreeTable(table, rows);
    EXPECT_EQ(table.recordCount(), 6);
    // Record numbers start at 1, so record 2 is the wage row, whose missing April balance becomes
    // a null field.
    table.setRecNo(2);
    EXPECT_EQ(table.field("HappenTypeName").asString(), "工资");
    EXPECT_TRUE(table.field("Balance4").isNull());
}

// 12.345 + 0.004 is 12.349: floored to 12.34 in the month and in the year, so the expense total
// is 12.34 + 1,258.60 = 1,270.94 and the difference 12,000 − 1,270.94 = 10,729.06 (rounding would
// give 12.35, 1,270.95 and 10,729.05).
TEST_F(YearlyBudgetTest, ActualAmountsAreFlooredToTheCentInTheMonthAndTheYear) {
    const int wage = category("工资", kIn);
    const int food = category("餐饮", kOut);
    const int rent = category("房租", kOut);
    entry(wage, QDate(2024, 3, 5), 12000, kIn);
    entry(food, QDate(2024, 3, 10), 12.345);
    entry(food, QDate(2024, 3, 11), 0.004);
    entry(rent, QDate(2024, 3, 1), 1258.60);

    MonthlyBudget budget(kUser);
    ASSERT_TRUE(budget.load());  // the monthly budget's rows, one per category
    std::vector<ExecutionRow> month;
    ASSERT_TRUE(ComputeMonthlyExecution(kUser, 2024, 3, false, month));
    // The monthly execution names the food row without indent, as a first-level category.
    const auto foodRow = std::find_if(month.begin(), month.end(),
                                      [](const ExecutionRow& r) { return r.name == "餐饮"; });
    ASSERT_NE(foodRow, month.end());
    EXPECT_EQ(FormatFloat("0.00", foodRow->actual), "12.34");

    const int id = header(2024);
    YearBudgetDetail detail(kUser, id);
    ASSERT_TRUE(detail.load());
    // Only wage gets a budget; the expense rows show their actual amounts anyway.
    ASSERT_TRUE(detail.setAmounts(detailIdOf(detail, wage), only(3, 12000)));
    std::vector<BudgetTreeRow> rows;
    // An empty callback is passed where no progress is wanted.
    ASSERT_TRUE(ComputeYearComparison(kUser, id, 2024, rows, {}));
    QStringList shown;
    for (const BudgetTreeRow& r : rows)
        shown << r.name + " " + (r.actual[2] ? FormatFloat("0.00", *r.actual[2]) : QString());
    EXPECT_EQ(shown, QStringList({"收入 12000.00", "工资 12000.00", "支出 1270.94", "餐饮 12.34",
                                  "房租 1258.60", "差额 10729.06"}));
}

}  // namespace
}  // namespace pelmora::budgets::test
