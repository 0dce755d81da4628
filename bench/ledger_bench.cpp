// The ledger window and its writers on a large data file: the user has 100,000 entries over ten
// years, two other users 50,000 each, 20 accounts. Today is 2024-12-15, inside the data.
//   - BM_OpenOnMonthPreset: the window built and shown (opening row check, month view, lists),
//     its rows read from the data file as the first opening after start-up reads them.
//   - BM_ShowAllRecords: "显示所有记录" on a window just opened on rows read from the data file,
//     the grid drawn.
//   - BM_AddToday / BM_AddYearBack: one entry saved end to end (row, account mark, recomputation
//     from its day, reload of the view, the status bar's month totals).
//   - BM_AddBeforeEveryRow: on a ledger of 100,000 entries, all the user's, one entry dated
//     before every other one, so that every stored running balance changes: the entry writer,
//     the recomputation, the account mark and the save, as the program makes them.
//   - BM_RefreshUnchanged: "刷新(&F)" on a ledger whose balances are right (writes nothing).
//   - BM_Delete100: 100 selected entries deleted with their marks and the recomputation.
//   - BM_DeleteHalf: half of a ledger of 100,000 or 1,000,000 entries, all the user's, deleted
//     as the window deletes a selection (process CPU time).
//   - BM_PeakMemoryAllShown: resident memory with every row of the user shown, in a fresh process
//     that reads the ledger from the file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_support.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_window.h"
#include "ledger_fixture.h"
#include "platform/seams.h"
#include "shell/main_window_logic.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/grid/db_grid.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ledger = pelmora::ledger;

constexpr int kUser = 1;
constexpr int kAccounts = 20;
constexpr int kRows = 200000;  // every other row is the user's, the rest the two others'
const QDate kToday(2024, 12, 15);

class BenchClock final : public pelmora::platform::Clock {
public:
    QDateTime now() const override { return QDateTime(kToday, QTime(12, 0)); }
};

// The user signed in, with the program's settings beside the data file in `folder`.
void signIn(const QString& folder) {
    pelmora::appState().CurrentUserNum = kUser;
    pelmora::appState().CurrentUserName = QStringLiteral("admin");
    pelmora::appState().SysCfgPath = folder + QStringLiteral("/");
}

class LedgerData {
public:
    // `rows` ledger rows; with `oneUser` all of them the user's, else every other one.
    explicit LedgerData(int rows = kRows, bool oneUser = false) {
        pelmora::platform::installClock(&clock_);
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"AccountManage", "Quorvex", "HappenType", "FamilyMember", "CustomSet",
                                         "BalanceDetail", "TransferDetail"});
        signIn(dir_.path());

        firstAccount = pelmora::bench::appendRows(ledger::kAccountTable, kUser, kAccounts, [](Dataset& ds, int i) {
            ds.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(i + 1));
            ds.field("Money").setAsCurrency(1000);
            ds.field("OrderNum").setAsInteger(i + 1);
        });

        pelmora::bench::seedLedger(
            rows, 20241215,
            {[oneUser](int i) { return oneUser || i % 2 == 0 ? kUser : 2 + (i / 2) % 2; },
             [this](int i) { return firstAccount + i % kAccounts; }, true});
        check(ledger::EnsureOpeningBalanceRow(kUser, kToday), "opening row");
    }
    ~LedgerData() {
        storage::releaseContainerDataSet();
        pelmora::platform::installClock(nullptr);
    }

    int firstAccount = 0;

private:
    BenchClock clock_;
    QTemporaryDir dir_;
};

ledger::LedgerEntry entryOn(const QDate& date, int account) {
    ledger::LedgerEntry e;
    e.date = date;
    e.type = ledger::kPayout;
    e.money = 12.5;
    e.source = QStringLiteral("餐饮");
    e.remark = QStringLiteral("午饭");
    e.account = account;
    return e;
}

// One entry saved as the window saves it, then what the window does after the editor closes.
void addEndToEnd(ledger::TFm_Quorvex& window, const QDate& date, int account) {
    check(!ledger::AddLedgerEntries(kUser, {entryOn(date, account)}).empty(), "add");
    window.ReloadLedgerView();
    benchmark::DoNotOptimize(pelmora::shell::ReadMonthTotalsText(kToday, kUser));
    QApplication::processEvents();
}

void BM_OpenOnMonthPreset(benchmark::State& state) {
    LedgerData data;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pelmora::bench::reopenDataFile();
        state.ResumeTiming();
        ledger::TFm_Quorvex window;
        window.show();
        QApplication::processEvents();
        rows = window.entries().recordCount();
    }
    state.counters["month_rows"] = rows;
}
BENCHMARK(BM_OpenOnMonthPreset)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ShowAllRecords(benchmark::State& state) {
    LedgerData data;
    for (auto _ : state) {
        state.PauseTiming();
        pelmora::bench::reopenDataFile();
        auto window = std::make_unique<ledger::TFm_Quorvex>();
        window->show();
        QApplication::processEvents();
        state.ResumeTiming();
        window->showAllRecords();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowAllRecords)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_AddToday(benchmark::State& state) {
    LedgerData data;
    ledger::TFm_Quorvex window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) addEndToEnd(window, kToday, data.firstAccount);
}
BENCHMARK(BM_AddToday)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddYearBack(benchmark::State& state) {
    LedgerData data;
    ledger::TFm_Quorvex window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) addEndToEnd(window, kToday.addYears(-1), data.firstAccount);
}
BENCHMARK(BM_AddYearBack)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddBeforeEveryRow(benchmark::State& state) {
    LedgerData data(100000, true);
    const QDate beforeAll(2014, 1, 1);
    for (auto _ : state)
        check(!ledger::AddLedgerEntries(kUser, {entryOn(beforeAll, data.firstAccount)}).empty(),
              "add");
}
BENCHMARK(BM_AddBeforeEveryRow)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RefreshUnchanged(benchmark::State& state) {
    LedgerData data;
    ledger::TFm_Quorvex window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        window.RecalcRunningBalance();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Delete100(benchmark::State& state) {
    LedgerData data;
    ledger::TFm_Quorvex window;
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ledger::LedgerEntry> entries;
        for (int i = 0; i < 100; ++i) entries.push_back(entryOn(kToday.addDays(-(i % 10)), data.firstAccount + i % kAccounts));
        const std::vector<int> ids = ledger::AddLedgerEntries(kUser, entries);
        window.ReloadLedgerView();
        QApplication::processEvents();
        state.ResumeTiming();
        check(ledger::DeleteLedgerEntries(kUser, ids, kToday).deleted == 100, "delete");
        window.ReloadLedgerView();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_Delete100)->Unit(benchmark::kMillisecond)->Iterations(5);

// Half of a ledger whose rows are all the user's, every other entry of the window's view of all
// records, deleted as the window deletes them: DeleteLedgerEntries (the rows, the line items, the
// account marks, the recomputation from the first deleted day), then the view reloaded. Each
// round starts from the same data file; the CPU time is the process's, the compression threads
// included.
void BM_DeleteHalf(benchmark::State& state) {
    LedgerData data(int(state.range(0)), true);
    const QString path = storage::containerDataSet()->path();
    const QString pristine = pelmora::bench::scratchDir().filePath(QStringLiteral("delete-half.FDB"));
    QFile::remove(pristine);
    check(storage::containerDataSet()->copyTo(pristine), "copy data file");
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        storage::releaseContainerDataSet();
        QFile::remove(path);
        check(QFile::copy(pristine, path), "restore data file");
        storage::setContainerDataSet(pelmora::bench::openDataFile(path));
        auto window = std::make_unique<ledger::TFm_Quorvex>();
        window->show();
        window->showAllRecords();
        QApplication::processEvents();
        Dataset& view = window->entries();
        const int idField = view.fieldIndex("RecordID");
        std::vector<int> ids;
        for (int pos = 0; pos < view.recordCount(); pos += 2) ids.push_back(int(view.valueAt(pos, idField).intValue()));
        state.ResumeTiming();
        const ledger::DeleteResult result = ledger::DeleteLedgerEntries(kUser, ids, kToday);
        window->ReloadLedgerView();
        QApplication::processEvents();
        state.PauseTiming();
        check(result.ok, "delete");
        deleted = result.deleted;
        window.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
}
BENCHMARK(BM_DeleteHalf)->Arg(100000)->Arg(1000000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Run as `ledger_bench --peak-memory-all-shown '<data file>'`: opens the data file that
// BM_PeakMemoryAllShown built, restarts the peak, shows every row of the user and prints the peak
// resident memory and its growth over the open data file in MiB, and the window's time in
// seconds. The ledger's rows are read from the file here, as the program's first opening of the
// window reads them: a process that built the ledger would still hold them.
constexpr const char* kPeakMemoryOption = "--peak-memory-all-shown";

int peakMemoryAllShown(const QString& path) {
    BenchClock clock;
    pelmora::platform::installClock(&clock);
    signIn(QFileInfo(path).absolutePath());
    storage::setContainerDataSet(pelmora::bench::openDataFile(path));
    check(pelmora::bench::resetMemoryBaseline(), "reset the memory peak");
    const double before = pelmora::bench::procStatusMiB("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    {
        ledger::TFm_Quorvex window;
        window.show();
        window.showAllRecords();
        window.grid()->bestFitAll();
        QApplication::processEvents();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double peak = pelmora::bench::procStatusMiB("VmHWM");
    std::printf("%f %f %f\n", peak, peak - before, seconds);
    storage::releaseContainerDataSet();
    pelmora::platform::installClock(nullptr);
    return 0;
}

// Measured in a fresh process (this program started again) that opens a copy of the data file
// built here, so that neither memory that earlier benchmarks or the building freed nor the rows
// they left decoded can hide any of it: what the window needs on top of the open data file is
// `peak_growth_MiB`.
void BM_PeakMemoryAllShown(benchmark::State& state) {
    const QString path = pelmora::bench::scratchDir().filePath(QStringLiteral("all-shown.FDB"));
    {
        LedgerData data;
        QFile::remove(path);
        check(storage::containerDataSet()->copyTo(path), "copy data file");
    }
    const std::string arguments = std::string(kPeakMemoryOption) + " '" + path.toStdString() + "'";
    double peak = 0, growth = 0;
    for (auto _ : state) {
        const std::vector<double> reading = pelmora::bench::numbersFromFreshProcess(arguments, 3);
        peak = std::max(peak, reading[0]);
        growth = std::max(growth, reading[1]);
        state.SetIterationTime(reading[2]);
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["peak_growth_MiB"] = growth;
}
BENCHMARK(BM_PeakMemoryAllShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kPeakMemoryOption) == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return peakMemoryAllShown(QString::fromLocal8Bit(argv[2]));
    }
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv);
}
