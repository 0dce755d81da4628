// The statistics on a large ledger: the user has 100,000 entries over ten years (2015-2024),
// two other users 50,000 each, with fifteen categories per direction. Each benchmark is either
// the computation alone or the window built, computed and shown with its chart drawn:
//   - MonthTotals120 / MonthlyWindow: the monthly statistics over all 120 months;
//   - CategoryAll / CategoryWindow: the category summary (payout) over every entry;
//   - YearTable / YearWindow: the year table of 2020, both directions.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "base/gbk.h"
#include "bench_support.h"
#include "ledger_fixture.h"
#include "platform/widgets/qt_seams.h"
#include "stats/finance_stat_window.h"
#include "stats/ledger_stats.h"
#include "stats/type_stat_window.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/year_stat_window.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace stats = pelmora::stats;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

// The logged-in user for every computation and window below.
constexpr int kUser = 1;
// For row i the lambda below gives user 1 when i is even, otherwise 2 + (i / 2) % 2: i = 1 gives
// user 2 and i = 3 gives user 3, so 100,000 rows go to user 1 and 50,000 to each other user.
constexpr int kRows = 200000;  // every other row is the user's
const QDate kStart(2015, 1, 1), kEnd(2025, 1, 1);
// Built during static initialization, before main and before any QApplication exists: the payout
// filter over all of user 1's entries.
const QString kAllPayout = stats::CategoryFilter(QStringLiteral(" UserNum=1"), 1);

// The data file, made once for the whole program.
class StatsData {
public:
    // Opens a new data file in the temporary folder, makes user 1 current and points the config
    // path at that folder, adds the categories and then seeds the ledger.
    StatsData() {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"Quorvex", "HappenType", "FamilyMember", "CustomSet"});
        pelmora::appState().CurrentUserNum = kUser;
        pelmora::appState().SysCfgPath = dir_.path() + QStringLiteral("/");

        Dataset categories;
        check(ui::LoadTable(categories, "HappenType", QString()), "load categories");
        const char* income[] = {"工资", "奖金", "利息", "兼职", "报销"};
        const char* payout[] = {"餐饮", "交通", "购物", "房租", "水电", "通讯", "医疗", "娱乐", "教育", "人情"};
        auto add = [&categories](const char* name, const char* type) {
            categories.append();
            categories.field("TypeName").setAsString(QString::fromUtf8(name));
            categories.field("Type").setAsString(QString::fromUtf8(type));
            categories.field("UserNum").setAsInteger(kUser);
            categories.post();
        };
        for (const char* n : income) add(n, "收入");
        for (const char* n : payout) add(n, "支出");
        // Ten reserved categories; the first five are income and the last five payout.
        for (int i = 0; i < 10; ++i) add(QStringLiteral("预留%1").arg(i).toUtf8().constData(), i < 5 ? "收入" : "支出");
        check(ui::SaveTable(categories, "HappenType"), "save categories");

        pelmora::bench::seedLedger(kRows, 20241215, {[](int i) { return i % 2 == 0 ? kUser : 2 + (i / 2) % 2; }});
    }

private:
    // Lives as long as the static StatsData, that is until exit, so the data file stays in place
    // for every benchmark.
    QTemporaryDir dir_;
};

// The function-local static is built on the first call from any benchmark, before its timed loop,
// and never again.
void ensureData() {
    static StatsData data;
}

void BM_MonthTotals120(benchmark::State& state) {
    ensureData();
    std::vector<stats::MonthTotal> months;
    // The months counter reports the size of the result left by the last iteration.
    for (auto _ : state) check(stats::ComputeMonthTotals(kUser, kStart, kEnd, months), "month totals");
    state.counters["months"] = double(months.size());
}
BENCHMARK(BM_MonthTotals120)->Unit(benchmark::kMillisecond);

void BM_CategoryAll(benchmark::State& state) {
    ensureData();
    // The custom columns are read once, outside the timed loop.
    const stats::CustomColumns columns = stats::ReadCustomColumns(kUser);
    std::vector<stats::CategoryTotal> rows;
    for (auto _ : state) check(stats::ComputeCategoryTotals(kAllPayout, columns, rows), "category totals");
    state.counters["categories"] = double(rows.size());
}
BENCHMARK(BM_CategoryAll)->Unit(benchmark::kMillisecond);

void BM_YearTable(benchmark::State& state) {
    ensureData();
    std::vector<stats::YearRow> rows;
    for (auto _ : state) check(stats::ComputeYearTable(kUser, 2020, stats::YearType::Both, rows), "year table");
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(BM_YearTable)->Unit(benchmark::kMillisecond);

// Shows the window on its chart page and draws it once.
template <class W>
void showChart(W& window, QTabWidget* pages) {
    window.resize(1100, 650);
    pages->setCurrentIndex(1);
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
}

void BM_MonthlyWindow(benchmark::State& state) {
    ensureData();
    for (auto _ : state) {
        // Construction, computation, showing and destruction of the window all fall inside the
        // timed iteration.
        stats::TFm_FinanceStat window(kStart, kEnd);
        window.appendTitleLine(stats::MonthRangeTitle(QStringLiteral("201501"), QStringLiteral("202412")));
        check(window.compute(), "monthly statistics");
        showChart(window, window.pages());
    }
}
BENCHMARK(BM_MonthlyWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CategoryWindow(benchmark::State& state) {
    ensureData();
    for (auto _ : state) {
        stats::TFm_TypeStat window(stats::TFm_TypeStat::Mode::LedgerFilter);
        window.setFilter(QStringLiteral(" UserNum=1"), 1);
        check(window.compute(), "category summary");
        showChart(window, window.pages());
    }
}
BENCHMARK(BM_CategoryWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_YearWindow(benchmark::State& state) {
    ensureData();
    for (auto _ : state) {
        stats::TFm_YearStat window;
        window.yearBox()->setValue(2020);
        check(window.compute(), "year table");
        // The year window's tabs are looked up by object name.
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        showChart(window, pages);
    }
}
BENCHMARK(BM_YearWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // runBenchmarks is given QApplication as its application type and
    // installChineseFontSubstitutes as an extra argument.
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv, &pelmora::platform::installChineseFontSubstitutes);
}
