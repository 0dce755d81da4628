// The data grid's bands in the yearly budget comparison "年度预算收支对比信息", a band per month
// over "预算", "实际" and "差额" and its rows a tree of totals and categories, under every skin:
// budget-bands-skin-off.png and budget-bands-skin-0.png … budget-bands-skin-5.png.

#include <QImage>
#include <QTest>

#include "budgets/year_budget_exec_dialog.h"
#include "budgets/yearly_budget.h"
#include "shots.h"
#include "storage/table_access.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"

namespace pelmora::budgets::test {
namespace {

using engine::Dataset;

// A plain fixture name; ProgramWindowTest provides main and the app state.
class Budgets : public pelmora::test::ProgramWindowTest {};

TEST_F(Budgets, BandedHeaderOfTheYearlyComparisonUnderEverySkin) {
    YearBudgetList list(1);
    ASSERT_TRUE(list.load());
    ASSERT_TRUE(list.append());
    list.rows().field("BudgetYear").setAsInteger(2024);
    list.rows().field("Title").setAsString(DefaultBudgetTitle(2024));
    // Posting the header is what makes BudgetID readable on the next line.
    ASSERT_TRUE(list.postHeader());
    const int budgetId = list.rows().field("BudgetID").asInteger();
    YearBudgetDetail detail(1, budgetId);
    ASSERT_TRUE(detail.load());
    Dataset& rows = detail.rows();
    int n = 0;
    for (const BudgetTreeRow& r : BudgetTree(rows)) {
        // Because of the short-circuit, n counts only editable rows, and only the first 14 of them
        // get amounts.
        if (!IsEditableBudgetRow(r.type) || ++n > 14) continue;
        MonthAmounts amounts;
        // For example, the income row with n = 1 gets 3050 for January (m = 0) and 3600 for
        // December (m = 11), while an expense row with n = 2 gets 500 for January.
        for (size_t m = 0; m < 12; ++m) amounts[m] = (r.type == kIncomeType ? 3000.0 : 400.0) + 50.0 * double(n + m);
        ASSERT_TRUE(detail.setAmounts(r.detailId, amounts));
        // The step is 1 + n % 3: n = 1 gives months 1, 3, … 11; n = 2 gives 1, 4, 7, 10; n = 3
        // gives every month. Rows therefore differ in which months have actual figures.
        for (int m = 1; m <= 12; m += 1 + n % 3) {
            // For example, an expense row with n = 2 in month 4 records 380 + 74.5 + 4 = 458.5
            // against a budget of 400 + 50 × 5 = 650, so the 差额 column is not zero.
            const double money = (r.type == kIncomeType ? 3100.0 : 380.0) + 37.25 * n + m;
            pelmora::test::appendRow("Quorvex", [&](Dataset& ds) {
                ds.field("UserNum").setAsInteger(1);
                ds.field("HappenTypeNum").setAsInteger(r.id);
                ds.field("Type").setAsString(r.type == kIncomeType ? QStringLiteral("收入") : QStringLiteral("支出"));
                ds.field("RecordDate").setAsDate(QDate(2024, m, 10));
                ds.field("Money").setAsCurrency(money);
            });
        }
    }

    // Skin -1 produces the "skin-off" image, and 0 to 5 give one image each.
    for (int skin = -1; skin <= 5; ++skin) {
        appState().CurrentSkinIndex = skin;
        main->applySkin(skin);
        // Building the window inside the loop makes each shot reflect the skin just applied.
        TFm_YearBudgetExec window(budgetId, 2024, DefaultBudgetTitle(2024), main);
        ASSERT_TRUE(window.compute());
        window.comparison().setRecNo(2);  // a category row, so the totals show their colours
        ui::ApplyGridColors(window.grid());
        window.resize(900, 420);
        window.show();
        // The shot is taken only after the window is exposed on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QString name = skin < 0 ? QStringLiteral("budget-bands-skin-off.png")
                                      : QStringLiteral("budget-bands-skin-%1.png").arg(skin);
        shots::Shoot(window, name);
        window.hide();
    }
}

}  // namespace
}  // namespace pelmora::budgets::test
