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
namespace lb = pelmora::bench;

constexpr int kLedgerRows = 300000;
constexpr double kMiB = 1024.0 * 1024.0;

// The program's folders in the scratch directory and its data file with the ledger, open as the
// program's data file.
void openLedgerDataFile() {
    static bool built = false;
    if (built) return;
    built = true;
    pelmora::setAppFolders(scratchDir().path());
    appState().DataFileName = appState().DataPath + QStringLiteral("FinanceData.FDB");
    pelmora::storage::setContainerDataSet(
        lb::createLedgerDataFile(appState().DataFileName, kLedgerRows, QStringLiteral("收支记录")));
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
    for (auto _ : state) check(pelmora::storage::RestoreDataFile(archivePath()).ok(), "restore");
    check(pelmora::storage::containerDataSet() != nullptr, "reopened data file");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
