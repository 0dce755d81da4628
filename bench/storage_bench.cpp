// Speed of the ledger table in a data file: loading, one-row saves (in a small and a ~100 MB
// file), filtering and ordering the view, and a running-balance pass over one user's rows. Saves
// by ledger size, bytes written and peak memory (in a process of its own): save_bench.cpp.
//
// The data files are built once per run in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "base/gbk.h"
#include "bench_support.h"
#include "ledger_fixture.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

namespace {

using pelmora::Status;
using pelmora::bench::check;
using pelmora::bench::scratchDir;
using pelmora::engine::Dataset;
using pelmora::engine::FieldType;
using pelmora::storage::DataFile;
namespace gbk = pelmora::gbk;
namespace lb = pelmora::bench;
using Clock = std::chrono::steady_clock;

const std::string kLedger = "Quorvex";
constexpr int kLedgerRows = 100000;
constexpr int kFillerTables = 10;
constexpr int kFillerRows = 40;
constexpr size_t kFillerBlobBytes = 256 * 1024;
const char* const kUserFilter = "UserNum=1";
const char* const kMarchFilter =
    "RecordDate >= '2020-03-01' And RecordDate <= '2020-03-31' And  UserNum=1";
const char* const kAprilFilter =
    "RecordDate >= '2020-04-01' And RecordDate <= '2020-04-30' And  UserNum=1";
const char* const kLedgerOrder = "RecordDate;RecordID";

constexpr double kMiB = 1024.0 * 1024.0;

double fileMiB(const QString& path) { return double(QFileInfo(path).size()) / kMiB; }

// The data files, built on first use: `ledger` holds the ledger table alone and is only read;
// `saves` is a copy of it that the one-row saves write to.
struct LedgerFiles {
    QString ledger, saves;
    LedgerFiles() {
        QTemporaryDir& dir = scratchDir();
        ledger = dir.filePath(QStringLiteral("ledger.dat"));
        saves = dir.filePath(QStringLiteral("saves.dat"));
        check(lb::createLedgerDataFile(ledger, kLedgerRows, QStringLiteral("收支记录"))->copyTo(saves),
              "copy data file");
    }
};

const LedgerFiles& ledgerFiles() {
    static LedgerFiles files;
    return files;
}

// A copy of the ledger file that also holds kFillerTables tables of random blobs, ~10 MiB
// compressed each, so that the file is ~100 MiB.
const QString& bigFile() {
    static const QString path = [] {
        const QString p = scratchDir().filePath(QStringLiteral("big.dat"));
        const auto t0 = Clock::now();
        {
            auto ledger = lb::openDataFile(ledgerFiles().ledger);
            check(ledger->copyTo(p), "copy data file");
        }
        auto file = lb::openDataFile(p);
        std::mt19937_64 rng(7);
        std::string blob(kFillerBlobBytes, '\0');
        for (int t = 0; t < kFillerTables; ++t) {
            const std::string name = "Filler" + std::to_string(t);
            Dataset ds;
            ds.setFieldDefs({{"ID", FieldType::AutoInc, 0},
                             {"Name", FieldType::String, 50},
                             {"Data", FieldType::Blob, 0}});
            check(file->createTable(ds, name, QString::fromStdString(name),
                                    pelmora::storage::GetAppVersion()),
                  "create filler table");
            auto fName = ds.field("Name"), fData = ds.field("Data");
            for (int r = 0; r < kFillerRows; ++r) {
                for (size_t i = 0; i + 8 <= blob.size(); i += 8) {
                    const uint64_t v = rng();
                    std::memcpy(&blob[i], &v, 8);
                }
                ds.append();
                fName.setAsBytes(name + "-" + std::to_string(r));
                fData.setAsBytes(blob);
                ds.post();
            }
            check(file->save(ds, name, true), "save filler table");
        }
        std::fprintf(stderr, "built the %.0f MiB data file in %.1f s\n", fileMiB(p),
                     std::chrono::duration<double>(Clock::now() - t0).count());
        return p;
    }();
    return path;
}

// Kept open for the whole run: its store holds the ledger table once the first load read it.
DataFile& warmFile() {
    static std::unique_ptr<DataFile> file = lb::openDataFile(ledgerFiles().ledger);
    return *file;
}

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// ---------------------------------------------------------------- loading

// A freshly opened data file loads the ledger filtered to one user: read, inflate and decode
// every row, then filter. Opening is timed with the load; closing is not.
void loadCold(benchmark::State& state, const QString& path) {
    const std::string filter = kUserFilter;
    int visible = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto file = lb::openDataFile(path);
        Dataset ds;
        check(file->load(ds, kLedger, true, filter), "load ledger");
        const auto t1 = Clock::now();
        state.SetIterationTime(seconds(t0, t1));
        total += seconds(t0, t1);
        visible = ds.recordCount();
    }
    state.counters["rows/s"] = double(kLedgerRows) * double(state.iterations()) / total;
    state.counters["visible_rows"] = visible;
    state.counters["file_MiB"] = fileMiB(path);
}

void BM_LoadTable_Cold(benchmark::State& state) { loadCold(state, ledgerFiles().ledger); }
BENCHMARK(BM_LoadTable_Cold)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The same load from a data file that also holds ~100 MiB of other tables.
void BM_LoadTable_Cold_BigFile(benchmark::State& state) { loadCold(state, bigFile()); }

// Loading again from the open data file: the store already holds the decoded table.
void BM_LoadTable_Warm(benchmark::State& state) {
    DataFile& file = warmFile();
    Dataset ds;
    check(file.load(ds, kLedger, true, kUserFilter), "load ledger");
    for (auto _ : state) check(file.load(ds, kLedger, true, kUserFilter), "load ledger");
    state.counters["rows/s"] =
        benchmark::Counter(double(kLedgerRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["visible_rows"] = ds.recordCount();
}
BENCHMARK(BM_LoadTable_Warm)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---------------------------------------------------------------- saving

// Edits Money and RealBalance of one row (a different chunk of stored rows each time) and saves
// with compression on.
void saveOneRow(benchmark::State& state, const QString& path) {
    auto file = lb::openDataFile(path);
    Dataset ds;
    check(file->load(ds, kLedger, true, kUserFilter), "load ledger");
    const int n = ds.recordCount();
    auto money = ds.field("Money"), real = ds.field("RealBalance");
    uint64_t i = 0;
    for (auto _ : state) {
        ++i;
        ds.setRecNo(1 + int(i * 7919 % uint64_t(n)));
        ds.edit();
        money.setAsCurrency(money.asCurrency() + 0.01);
        real.setAsCurrency(real.asCurrency() - 0.01);
        check(file->save(ds, kLedger, true), "save ledger");
    }
    state.counters["file_MiB"] = fileMiB(path);
}

void BM_SaveTable_OneRow(benchmark::State& state) { saveOneRow(state, ledgerFiles().saves); }
BENCHMARK(BM_SaveTable_OneRow)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaveTable_OneRow_BigFile(benchmark::State& state) { saveOneRow(state, bigFile()); }
BENCHMARK(BM_SaveTable_OneRow_BigFile)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK(BM_LoadTable_Cold_BigFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

// ---------------------------------------------------------------- the view

// Re-filters all rows to one user's month, in ledger order; the month alternates so that every
// iteration really filters (compiling the text is part of it).
void BM_Filter(benchmark::State& state) {
    Dataset ds;
    check(warmFile().load(ds, kLedger, true), "load ledger");
    check(ds.setIndexFieldNames(kLedgerOrder), "order");
    const std::string march = gbk::fromUnicode(QString::fromLatin1(kMarchFilter));
    const std::string april = gbk::fromUnicode(QString::fromLatin1(kAprilFilter));
    check(ds.setFilter(march), "filter");
    check(ds.setFiltered(true), "filter on");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        check(ds.setFilter(flip ? april : march), "filter");
        benchmark::DoNotOptimize(ds.recordCount());
    }
    check(ds.setFilter(march), "filter");
    state.counters["visible_rows"] = ds.recordCount();
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->Iterations(50);

// Orders all rows, unfiltered, in ledger order (from stored order each time).
void BM_OrderAllRows(benchmark::State& state) {
    Dataset ds;
    check(warmFile().load(ds, kLedger, true), "load ledger");
    for (auto _ : state) {
        state.PauseTiming();
        check(ds.setIndexFieldNames({}), "stored order");
        state.ResumeTiming();
        check(ds.setIndexFieldNames(kLedgerOrder), "order");
    }
    state.counters["rows"] = ds.recordCount();
}
BENCHMARK(BM_OrderAllRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------- bulk edits

// The running-balance pass: every row of the view in ledger order gets RealBalance edited and
// posted, nothing saved. Arg 0: one user's rows; 1: every user's, three times as many, which
// should take three times as long.
void BM_RecalcRunningBalance(benchmark::State& state) {
    Dataset ds;
    check(warmFile().load(ds, kLedger, true, state.range(0) ? "" : kUserFilter), "load ledger");
    check(ds.setIndexFieldNames(kLedgerOrder), "order");
    auto real = ds.field("RealBalance"), income = ds.field("Income"), payout = ds.field("PayOut");
    for (auto _ : state) {
        // Every pass starts as a freshly loaded view does, with no change logged yet.
        state.PauseTiming();
        ds.mergeChangeLog();
        state.ResumeTiming();
        double balance = 0;
        ds.first();
        while (!ds.eof()) {
            balance += income.asCurrency() - payout.asCurrency();
            ds.edit();
            real.setAsCurrency(balance);
            ds.post();
            ds.next();
        }
    }
    state.counters["rows"] = ds.recordCount();
    state.counters["rows/s"] =
        benchmark::Counter(double(ds.recordCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecalcRunningBalance)
    ->Unit(benchmark::kMillisecond)
    ->ArgName("all_users")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
