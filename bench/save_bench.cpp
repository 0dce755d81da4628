// What a save costs on disk and in time, by ledger size: a one-row save, a back-dated change with
// the running-balance recomputation of the rows after it, a full recomputation that changes
// nothing, a cold load, and the peak memory of a cold load (in a fresh process of its own).
//
// Bytes written are read from /proc/self/io around each save: "wchar_KiB" is what the process
// handed to write() (data file and journal), "written_KiB" the kernel's write_bytes. Kernels that
// cache files in large folios count a whole folio (up to 2 MiB) in write_bytes for the first
// 4 KiB written into it, so for small saves write_bytes overstates; wchar is exact. The data
// files are built once per run in a temporary directory next to the system's temporary files.
//
// For one core, run the program under `taskset -c 0`.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench_support.h"
#include "ledger/running_balance.h"
#include "ledger_fixture.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

namespace {

using pelmora::Status;
using pelmora::bench::check;
using pelmora::engine::Dataset;
using pelmora::storage::DataFile;
namespace lb = pelmora::bench;
using Clock = std::chrono::steady_clock;

const std::string kLedger = "Quorvex";
const char* const kUserFilter = "UserNum=1";

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One counter of /proc/self/io ("wchar", "write_bytes").
uint64_t procIo(const std::string& key) {
    std::ifstream in("/proc/self/io");
    std::string name;
    uint64_t value;
    while (in >> name >> value)
        if (name == key + ":") return value;
    return 0;
}

struct IoMeter {
    uint64_t wchar = procIo("wchar"), written = procIo("write_bytes");
    void add(double& wcharSum, double& writtenSum) const {
        wcharSum += double(procIo("wchar") - wchar);
        writtenSum += double(procIo("write_bytes") - written);
    }
};

QTemporaryDir& scratchDir() {
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/pelmora-save-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create a temporary directory\n");
        std::exit(1);
    }
    return dir;
}

// A data file holding a ledger of `rows` rows, built once per size and copied for each benchmark
// that writes, so that benchmarks do not see each other's saves.
QString ledgerFile(int rows) {
    static std::map<int, QString> built;
    auto it = built.find(rows);
    if (it == built.end()) {
        const QString path = scratchDir().filePath(QStringLiteral("ledger-%1.FDB").arg(rows));
        lb::createLedgerDataFile(path, rows, QStringLiteral("个人收支管理"));
        it = built.emplace(rows, path).first;
    }
    return it->second;
}

QString copyOf(int rows, const char* what) {
    const QString target = scratchDir().filePath(QStringLiteral("%1-%2.FDB").arg(what).arg(rows));
    QFile::remove(target);
    auto file = lb::openDataFile(ledgerFile(rows));
    check(file->copyTo(target), "copy data file");
    return target;
}

// ---------------------------------------------------------------- saves

// Edits Money of one row (a different part of the table each time) and saves.
void BM_SaveOneRow(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto file = lb::openDataFile(copyOf(rows, "one-row"));
    Dataset ds;
    check(file->load(ds, kLedger, true), "load ledger");
    auto money = ds.field("Money");
    double wchar = 0, written = 0;
    uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        ds.setRecNo(1 + int(i * 7919 % uint64_t(rows)));
        ds.edit();
        money.setAsCurrency(money.asCurrency() + 0.01);
        IoMeter io;
        check(file->save(ds, kLedger, true), "save ledger");
        io.add(wchar, written);
    }
    state.counters["wchar_KiB"] = wchar / 1024.0 / double(state.iterations());
    state.counters["written_KiB"] = written / 1024.0 / double(state.iterations());
}
BENCHMARK(BM_SaveOneRow)
    ->ArgName("rows")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// One user's running balance over the ledger, in RecordDate, RecordID order, from the row at
// `from` (1-based) on: each row whose value changes is edited; rows that keep it are not.
int recomputeFrom(Dataset& ds, int from) {
    auto type = ds.field("Type"), money = ds.field("Money"), real = ds.field("RealBalance");
    const std::string income = pelmora::gbk::fromUnicode(QStringLiteral("收入"));
    double running = 0;
    if (from > 1) {
        ds.setRecNo(from - 1);
        running = real.asCurrency();
    }
    int edited = 0;
    for (ds.setRecNo(from); !ds.eof(); ds.next()) {
        running = type.asBytes() == income ? running + money.asCurrency() : running - money.asCurrency();
        if (!real.isNull() && real.asCurrency() == running) continue;
        ds.edit();
        real.setAsCurrency(running);
        ds.post();
        ++edited;
    }
    return edited;
}

// A back-dated change: one of the first user's rows with a tenth of the ledger after it gets
// another amount, the running balance of that user's later rows is recomputed (the other users'
// balances do not change), and the table saved. Arg 1: the changed row has a tenth of its user's
// rows after it; arg 3: three tenths, so that the user's recomputed rows are 10 % of the whole
// ledger's rows.
void BM_BackdatedChange(benchmark::State& state) {
    const int rows = int(state.range(0));
    auto file = lb::openDataFile(copyOf(rows, "backdated"));
    Dataset ds;
    check(file->load(ds, kLedger, true, kUserFilter), "load ledger");
    check(ds.setIndexFieldNames("RecordDate;RecordID"), "order");
    recomputeFrom(ds, 1);
    check(file->save(ds, kLedger, true), "save ledger");
    const int from = ds.recordCount() - ds.recordCount() * int(state.range(1)) / 10;
    auto money = ds.field("Money");
    double wchar = 0, written = 0, edited = 0, saving = 0;
    bool up = true;
    for (auto _ : state) {
        IoMeter io;
        ds.setRecNo(from);
        ds.edit();
        money.setAsCurrency(money.asCurrency() + (up ? 1.0 : -1.0));
        ds.post();
        up = !up;
        edited += recomputeFrom(ds, from);
        const auto t0 = Clock::now();
        check(file->save(ds, kLedger, true), "save ledger");
        saving += seconds(t0, Clock::now());
        io.add(wchar, written);
    }
    state.counters["rows_recomputed"] = edited / double(state.iterations());
    state.counters["save_ms"] = saving * 1000 / double(state.iterations());
    state.counters["wchar_KiB"] = wchar / 1024.0 / double(state.iterations());
    state.counters["written_KiB"] = written / 1024.0 / double(state.iterations());
}
BENCHMARK(BM_BackdatedChange)
    ->ArgNames({"rows", "tenths_after"})
    ->Args({100000, 1})
    ->Args({100000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The program's full recomputation of the first user's running balance (RecalcRealBalance) on a
// ledger whose balances are right already: it must write nothing.
void BM_UnchangedRecalc(benchmark::State& state) {
    const int rows = int(state.range(0));
    pelmora::storage::setContainerDataSet(lb::openDataFile(copyOf(rows, "unchanged")));
    pelmora::appState().CurrentUserNum = 1;
    if (!pelmora::ledger::RecalcRealBalance().isOk()) state.SkipWithError("ledger not read or written");
    double wchar = 0, written = 0;
    for (auto _ : state) {
        IoMeter io;
        if (!pelmora::ledger::RecalcRealBalance().isOk()) state.SkipWithError("ledger not written");
        io.add(wchar, written);
    }
    pelmora::storage::releaseContainerDataSet();
    state.counters["wchar_KiB"] = wchar / 1024.0 / double(state.iterations());
    state.counters["written_KiB"] = written / 1024.0 / double(state.iterations());
}
BENCHMARK(BM_UnchangedRecalc)->ArgName("rows")->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the disk itself takes for the four syncs of a save in the rollback-journal mode (journal,
// its folder, journal header, data file): four 4 KiB writes each followed by fdatasync. Save
// times are best read against it, on a machine whose disk other programs share.
void BM_SyncFloor(benchmark::State& state) {
    const QString path = scratchDir().filePath(QStringLiteral("sync-floor"));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) std::exit(1);
    const std::string page(4096, 'x');
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            if (pwrite(file.handle(), page.data(), page.size(), off_t(k) * 40960) != 4096 ||
                fdatasync(file.handle()) != 0)
                std::exit(1);
        }
    }
}
BENCHMARK(BM_SyncFloor)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---------------------------------------------------------------- loads

// Opening the data file and loading the ledger filtered to one user: read, inflate and decode
// every row, then filter.
void BM_LoadCold(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString path = ledgerFile(rows);
    lb::openDataFile(path);  // an old layout is converted here, outside the timing
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto file = lb::openDataFile(path);
        Dataset ds;
        check(file->load(ds, kLedger, true, kUserFilter), "load ledger");
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LoadCold)
    ->ArgName("rows")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

// Run as `save_bench --peak-memory-of-load FILE`: loads the ledger of FILE in a process that has
// done nothing else and prints the growth of its peak and of its resident memory in MiB.
constexpr const char* kPeakMemoryOption = "--peak-memory-of-load";

int peakMemoryOfLoad(const QString& path) {
    lb::resetMemoryBaseline();
    const double before = lb::procStatusMiB("VmRSS");
    auto file = lb::openDataFile(path);
    Dataset ds;
    check(file->load(ds, kLedger, true, kUserFilter), "load ledger");
    const double peak = lb::procStatusMiB("VmHWM") - before;
    // What the load freed again (stored parts, inflated segments) may still be resident.
    malloc_trim(0);
    std::printf("%f %f\n", peak, lb::procStatusMiB("VmRSS") - before);
    return 0;
}

// The highest resident memory of a cold load, measured in a fresh process (this program started
// again), so that memory that earlier benchmarks freed cannot hide it.
void BM_PeakMemory(benchmark::State& state) {
    const int rows = int(state.range(0));
    const QString path = ledgerFile(rows);
    lb::openDataFile(path);
    const std::string arguments = std::string(kPeakMemoryOption) + " '" + path.toStdString() + "'";
    double peak = 0, held = 0;
    for (auto _ : state) {
        const std::vector<double> result = lb::numbersFromFreshProcess(arguments, 2);
        peak = std::max(peak, result[0]);
        held = std::max(held, result[1]);
    }
    state.counters["peak_growth_MiB"] = peak;
    state.counters["rss_growth_MiB"] = held;
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / 1048576.0;
}
BENCHMARK(BM_PeakMemory)->ArgName("rows")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == kPeakMemoryOption)
        return peakMemoryOfLoad(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
