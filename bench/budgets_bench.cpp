// The budgets on a large ledger: the user has 100,000 entries over ten years (2015-2024), another
// user as many, spread over 60 budgeted categories (20 first-level ones, each with two children).
//   - MonthlyExecution / MonthlyExecutionWindow: "预算执行情况" of one month, sub-categories
//     included, as computed and as the window builds (computing today's month), computes the
//     chosen month and shows it;
//   - YearComparison / YearComparisonWindow: the yearly comparison of one budget over its twelve
//     months, as computed (against each of the ten years in turn) and as the window computes and
//     shows it with its banded header.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "bench_support.h"
#include "budgets/budget_exec_dialog.h"
#include "budgets/monthly_budget.h"
#include "budgets/year_budget_exec_dialog.h"
#include "budgets/yearly_budget.h"
#include "ledger_fixture.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace budgets = pelmora::budgets;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

constexpr int kUser = 1;
constexpr int kRows = 200000;  // every other row is the user's
// Each top category gets two children, giving 20 × 3 = 60 categories; the first 5 tops and their
// children are income, the other 15 expense.
constexpr int kTopCategories = 20;

// Built once per process through data(); all four benchmarks share the file, categories, ledger
// and budgets it leaves open.
class BudgetData {
public:
    BudgetData() {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"Quorvex", "HappenType", "Budget", "BudgetManage", "BudgetDetail"});
        pelmora::appState().CurrentUserNum = kUser;

        // RecordIDs of all 60 categories in creation order, the pool the ledger rows are spread
        // over.
        std::vector<int> ids;
        Dataset categories;
        check(ui::LoadTable(categories, "HappenType", QString()), "load categories");
        // The RecordID exists only after the first post, so the row is posted, its id read, then
        // edited again to copy the id into OrderNum. The id is returned so children can name it as
        // ParentNodeID.
        auto add = [&](const QString& name, bool income, int parent) {
            categories.append();
            categories.field("TypeName").setAsString(name);
            categories.field("Type").setAsString(income ? QStringLiteral("收入") : QStringLiteral("支出"));
            categories.field("UserNum").setAsInteger(kUser);
            categories.field("ParentNodeID").setAsInteger(parent);
            categories.post();
            const int id = categories.field("RecordID").asInteger();
            categories.edit();
            categories.field("OrderNum").setAsInteger(id);
            categories.post();
            ids.push_back(id);
            return id;
        };
        for (int t = 0; t < kTopCategories; ++t) {
            const bool income = t < 5;
            const int top = add(QStringLiteral("分类%1").arg(t), income, 0);
            for (int c = 0; c < 2; ++c) add(QStringLiteral("分类%1-%2").arg(t).arg(c), income, top);
        }
        check(ui::SaveTable(categories, "HappenType"), "save categories");

        Dataset ledger;
        check(ui::LoadTable(ledger, "Quorvex", QString()), "load ledger");
        pelmora::bench::appendLedgerRows(ledger, kRows, 20241215);
        // Field handles are taken once and reused for every row of the loop.
        auto user = ledger.field("UserNum"), category = ledger.field("HappenTypeNum");
        int i = 0;
        // Even rows go to kUser and odd ones to user 2, and rows 2k and 2k+1 share category ids[k
        // % 60]. For example, row 121 takes ids[60 % 60] = ids[0], so each user's rows cycle
        // through all 60 categories.
        for (ledger.first(); !ledger.eof(); ledger.next(), ++i) {
            ledger.edit();
            user.setAsInteger(i % 2 == 0 ? kUser : 2);
            category.setAsInteger(ids[size_t(i / 2) % ids.size()]);
            ledger.post();
        }
        check(ui::SaveTable(ledger, "Quorvex"), "save ledger");

        budgets::MonthlyBudget monthly(kUser);
        check(monthly.load(), "monthly budget");
        // Every row of the monthly budget gets its own value, 500 plus its record number.
        Dataset& rows = monthly.rows();
        for (rows.first(); !rows.eof(); rows.next()) {
            rows.edit();
            rows.field("BudgetValue").setAsCurrency(500 + rows.recNo());
            rows.post();
        }
        check(monthly.save(), "save monthly budget");

        // A yearly budget for 2020. The header is appended and posted first, because its BudgetID
        // is the key the detail rows are loaded by.
        budgets::YearBudgetList list(kUser);
        check(list.load() && list.append(), "budget header");
        list.rows().field("BudgetYear").setAsInteger(2020);
        list.rows().field("Title").setAsString(budgets::DefaultBudgetTitle(2020));
        check(list.postHeader(), "save budget header");
        budgetId = list.rows().field("BudgetID").asInteger();
        budgets::YearBudgetDetail detail(kUser, budgetId);
        check(detail.load(), "budget rows");
        // Only rows that IsEditableBudgetRow accepts take amounts; each gets 1,000 to 1,011 for
        // its twelve months.
        for (const budgets::BudgetTreeRow& r : budgets::BudgetTree(detail.rows())) {
            if (!budgets::IsEditableBudgetRow(r.type)) continue;
            budgets::MonthAmounts amounts;
            for (size_t m = 0; m < 12; ++m) amounts[m] = 1000.0 + double(m);
            check(detail.setAmounts(r.detailId, amounts), "budget amounts");
        }
    }

    int budgetId = 0;

private:
    QTemporaryDir dir_;
};

// Function-local static: the data is built on the first benchmark's first call, before its timing
// loop, and reused by the later benchmarks.
BudgetData& data() {
    static BudgetData d;
    return d;
}

void BM_MonthlyExecution(benchmark::State& state) {
    data();
    std::vector<budgets::ExecutionRow> rows;
    // A different month each time, so that no filter verdict of an earlier run serves again.
    int month = 0;
    for (auto _ : state) {
        // Months run from January 2015 onward. Pass 25 gives year 2015 + 25 / 12 % 10 = 2017 and
        // month 1 + 25 % 12 = 2, and after 120 passes the cycle starts again.
        check(budgets::ComputeMonthlyExecution(kUser, 2015 + month / 12 % 10, 1 + month % 12, true, rows), "execution");
        ++month;
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_MonthlyExecution)->Unit(benchmark::kMillisecond);

void BM_MonthlyExecutionWindow(benchmark::State& state) {
    data();
    for (auto _ : state) {
        budgets::TFm_BudgetExecInfo window;
        // The controls are reached by object name: year 2020, month 6 and the check box ticked,
        // then BitBtn1 is clicked to compute before the window is shown.
        window.findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->setValue(2020);
        window.findChild<QSpinBox*>(QStringLiteral("SpinEdit2"))->setValue(6);
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        window.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        window.show();
        QApplication::processEvents();
        // grab paints the window into a pixmap, so the measured time includes drawing as well as
        // the computation.
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_MonthlyExecutionWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_YearComparison(benchmark::State& state) {
    const int id = data().budgetId;
    std::vector<budgets::BudgetTreeRow> rows;
    int year = 0;
    // year++ % 10 makes the compared year run from 2015 to 2024 and then repeat.
    for (auto _ : state) check(budgets::ComputeYearComparison(kUser, id, 2015 + year++ % 10, rows), "comparison");
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_YearComparison)->Unit(benchmark::kMillisecond);

void BM_YearComparisonWindow(benchmark::State& state) {
    const int id = data().budgetId;
    for (auto _ : state) {
        budgets::TFm_YearBudgetExec window(id, 2020, budgets::DefaultBudgetTitle(2020));
        // compute runs before show, so the window already holds the comparison when it first
        // paints.
        check(window.compute(), "comparison window");
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_YearComparisonWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// QApplication, because two of the benchmarks create widget windows.
int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
