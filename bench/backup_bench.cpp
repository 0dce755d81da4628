// Speed of the backup of a data file holding 300,000 ledger rows (a consistent copy from the open
// file, zipped, read back and checked) and of its restore (extraction, the check of the extracted
// file, the safety copy of the file in use, the replacement and the reopening).
//
// The data file is built once per run in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "storage/app_state.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

namespace {

using pelmora::appState;
using pelmora::bench::check;
using pelmora::bench::scratchDir;
using pelmora::engine::Dataset;
using pelmora::storage::DataFile;
namespace lb = pelmora::bench;
using Clock = std::chrono::steady_clock;

constexpr int kLedgerRows = 300000;
constexpr double kMiB = 1024.0 * 1024.0;

// The program's folders in the scratch directory and its data file with the ledger, open as the
// program's data file.
void openLedgerDataFile() {
    static bool built = false;
    if (built) return;
    built = true;
    const auto t0 = Clock::now();
    pelmora::setAppFolders(scratchDir().path());
    appState().DataFileName = appState().DataPath + QStringLiteral("FinanceData.FDB");
    check(DataFile::create(appState().DataFileName), "create data file");
    std::unique_ptr<DataFile> file;
    check(DataFile::open(appState().DataFileName, file), "open data file");
    Dataset ds;
    ds.setFieldDefs(lb::ledgerFields());
    ds.setIndexDefs(lb::ledgerIndexes());
    check(file->createTable(ds, "Quorvex", QStringLiteral("收支记录"),
                            pelmora::storage::GetAppVersion()),
          "create ledger table");
    lb::appendLedgerRows(ds, kLedgerRows, 20240301);
    check(file->save(ds, "Quorvex", true), "save ledger table");
    pelmora::storage::setContainerDataSet(std::move(file));
    std::fprintf(stderr, "built the %d-row ledger (%.1f MiB) in %.1f s\n", kLedgerRows,
                 double(QFileInfo(appState().DataFileName).size()) / kMiB,
                 std::chrono::duration<double>(Clock::now() - t0).count());
}

QString archivePath() { return scratchDir().filePath(QStringLiteral("FinanceData.FBK")); }

void BM_Backup(benchmark::State& state) {
    openLedgerDataFile();
    for (auto _ : state) check(pelmora::storage::BackupOpenDataFile(archivePath()), "backup");
    state.counters["file_MiB"] = double(QFileInfo(appState().DataFileName).size()) / kMiB;
    state.counters["archive_MiB"] = double(QFileInfo(archivePath()).size()) / kMiB;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Restore(benchmark::State& state) {
    openLedgerDataFile();
    if (!QFileInfo::exists(archivePath()))
        check(pelmora::storage::BackupOpenDataFile(archivePath()), "backup");
    for (auto _ : state) check(pelmora::storage::RestoreDataFile(archivePath()), "restore");
    check(pelmora::storage::containerDataSet() != nullptr, "reopened data file");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
