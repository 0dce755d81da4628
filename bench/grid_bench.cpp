// Speed of the data grid over a 100,000-row ledger: opening the grid with the ledger window's
// columns and going to the last row, sorting by a column, grouping by a category, the footer
// sums, and paging through the rows. Each measurement includes the painting it causes (the grid
// is shown on the offscreen platform and repainted before the clock stops).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTreeView>
#include <chrono>
#include <memory>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "ui/data_source.h"
#include "ui/grid/db_grid.h"

namespace {

using pelmora::engine::Dataset;
using pelmora::ui::DataSource;
using pelmora::ui::GridColumn;
using pelmora::ui::SortOrder;
using pelmora::ui::TdxDBGrid;
namespace lb = pelmora::bench;
using Clock = std::chrono::steady_clock;

constexpr int kLedgerRows = 100000;

// The ledger table, built once; its order is the ledger window's.
Dataset& ledger() {
    static Dataset* ds = [] {
        auto* d = new Dataset;
        d->setFieldDefs(lb::ledgerFields());
        d->setIndexDefs(lb::ledgerIndexes());
        d->createDataSet();
        lb::appendLedgerRows(*d, kLedgerRows, 42);
        if (!d->setIndexFieldNames("RecordDate;RecordID")) std::abort();
        d->first();
        return d;
    }();
    return *ds;
}

// The ledger window's grid: its shown columns, formats and footers.
std::unique_ptr<TdxDBGrid> ledgerGrid(DataSource& source) {
    auto grid = std::make_unique<TdxDBGrid>();
    grid->setDataSource(&source);
    grid->addColumn("RecordID", QStringLiteral("序号"), 50);
    grid->addColumn("RecordDate", QStringLiteral("发生日期"), 80);
    grid->addColumn("Source", QStringLiteral("收支分类"), 80)->setFooterText(QStringLiteral("合计："));
    grid->addColumn("Remark", QStringLiteral("说明"), 200);
    for (const char* f : {"Income", "PayOut"}) {
        GridColumn* c = grid->addColumn(f, QString::fromLatin1(f), 80);
        c->setDisplayFormat(QStringLiteral("0.00;-0.00"));
        c->setFooterSum(QStringLiteral("0.00;-0.00"));
    }
    GridColumn* balance = grid->addColumn("RealBalance", QStringLiteral("余额"), 90);
    balance->setDisplayFormat(QStringLiteral("0.00;-0.00"));
    balance->setFooterSum(QStringLiteral("差额：0.00;-0.00"), QStringLiteral("banlance"));
    grid->addColumn("FamilyMemberName", QStringLiteral("收支人员"), 70)->setAlignment(Qt::AlignHCenter);
    grid->setFooterVisible(true);
    grid->resize(1000, 700);
    return grid;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void settle(QWidget* w) {
    QApplication::processEvents();
    w->repaint();
}

// Opening: a new grid over the ledger, shown and painted. Then the cursor goes to the last row
// and the grid follows it. "open_ms" and "last_ms" split the iteration's time.
void BM_Grid_OpenAndGoToLast(benchmark::State& state) {
    Dataset& ds = ledger();
    double open = 0, last = 0;
    for (auto _ : state) {
        ds.first();
        DataSource source;
        source.setDataSet(&ds);
        const auto t0 = Clock::now();
        auto grid = ledgerGrid(source);
        grid->show();
        settle(grid.get());
        const auto t1 = Clock::now();
        ds.last();
        settle(grid.get());
        const auto t2 = Clock::now();
        if (grid->currentRow() != kLedgerRows - 1) state.SkipWithError("the grid did not follow the cursor");
        state.SetIterationTime(seconds(t0, t2));
        open += seconds(t0, t1);
        last += seconds(t1, t2);
    }
    state.counters["open_ms"] = 1000 * open / double(state.iterations());
    state.counters["last_ms"] = 1000 * last / double(state.iterations());
}
BENCHMARK(BM_Grid_OpenAndGoToLast)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// One grid for the benchmarks that work on an open grid.
struct OpenGrid {
    DataSource source;
    std::unique_ptr<TdxDBGrid> grid;
    OpenGrid() {
        ledger().first();
        source.setDataSet(&ledger());
        grid = ledgerGrid(source);
        grid->show();
        settle(grid.get());
    }
};

// A header click's sort by a money column, alternately ascending and descending.
void BM_Grid_SortByMoney(benchmark::State& state) {
    OpenGrid g;
    GridColumn* payout = g.grid->columnByField(QStringLiteral("PayOut"));
    bool desc = false;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.grid->sortBy(payout, desc ? SortOrder::Descending : SortOrder::Ascending);
        settle(g.grid.get());
        state.SetIterationTime(seconds(t0, Clock::now()));
        desc = !desc;
    }
    g.grid->clearSorting();
}
BENCHMARK(BM_Grid_SortByMoney)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Grouping by category (fifteen groups) and by member within them, then ungrouping.
void BM_Grid_GroupAndUngroup(benchmark::State& state) {
    OpenGrid g;
    GridColumn* source = g.grid->columnByField(QStringLiteral("Source"));
    GridColumn* member = g.grid->columnByField(QStringLiteral("FamilyMemberName"));
    double grouping = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.grid->groupBy(source);
        g.grid->groupBy(member);
        settle(g.grid.get());
        const auto t1 = Clock::now();
        g.grid->clearGrouping();
        settle(g.grid.get());
        state.SetIterationTime(seconds(t0, Clock::now()));
        grouping += seconds(t0, t1);
    }
    state.counters["group_ms"] = 1000 * grouping / double(state.iterations());
}
BENCHMARK(BM_Grid_GroupAndUngroup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// An edit of one row: the footer's three sums over every row are computed again and painted.
void BM_Grid_FooterAfterAnEdit(benchmark::State& state) {
    OpenGrid g;
    Dataset& ds = ledger();
    ds.setRecNo(500);
    auto memo = ds.field("Memo");
    int n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ds.edit();
        memo.setAsString(QString::number(++n));
        ds.post();
        settle(g.grid.get());
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}
BENCHMARK(BM_Grid_FooterAfterAnEdit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A window's loop over every row with the grid attached (no disableControls): the grid follows
// each move of the cursor.
void BM_Grid_WalkEveryRow(benchmark::State& state) {
    OpenGrid g;
    Dataset& ds = ledger();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        double sum = 0;
        auto money = ds.field("Money");
        for (ds.first(); !ds.eof(); ds.next()) sum += money.asFloat();
        settle(g.grid.get());
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}
BENCHMARK(BM_Grid_WalkEveryRow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Paging down through the rows: one page per iteration, painted.
void BM_Grid_PageDown(benchmark::State& state) {
    OpenGrid g;
    QScrollBar* bar = g.grid->view()->verticalScrollBar();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        settle(g.grid.get());
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}
BENCHMARK(BM_Grid_PageDown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv);
}
