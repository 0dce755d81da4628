// The full check of a data file holding a 1,000,000-row ledger (SQLite's integrity check, then
// every segment read and its checksum compared, on all cores), SQLite's own checks alone
// (integrity_check, which the full check runs, and quick_check, which it ran before and which
// does not compare indexes with their tables), and the start-up over that file: the main window's
// creation handler (open, full check, start-up copy) and the whole start-up with the
// administrator's login and the table check. The start-up without the full check is the start-up
// less the check's own time; the counter "startup_ratio" is their quotient, "integrity_ratio" the
// start-up over the start-up without SQLite's integrity check.
//
// The data file is built once per run in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <chrono>
#include <memory>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "shell/startup.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/data_module.h"
#include "storage/table_access.h"

namespace {

using pelmora::appState;
using pelmora::bench::check;
using pelmora::bench::scratchDir;
using pelmora::storage::DataFile;
namespace lb = pelmora::bench;
using Clock = std::chrono::steady_clock;

constexpr int kLedgerRows = 1000000;
constexpr double kMiB = 1024.0 * 1024.0;

QString dataFile() { return scratchDir().filePath(QStringLiteral("Data/FinanceData.FDB")); }

// The program folder in the scratch directory with its data file: the ledger and the tables of a
// first start.
void buildDataFile() {
    static bool built = false;
    if (built) return;
    built = true;
    // The start-ups read and write the program's registry values: a private store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratchDir().filePath("reg"));
    pelmora::setAppFolders(scratchDir().path());
    appState().DataFileName = dataFile();
    pelmora::storage::setContainerDataSet(
        lb::createLedgerDataFile(dataFile(), kLedgerRows, QStringLiteral("个人收支管理")));
    appState().CurrentUserNum = 1;
    {
        pelmora::storage::TDM_Main dm;
        pelmora::bench::check(dm.CheckAllTables().empty(), "table check");
    }
    pelmora::storage::releaseContainerDataSet();
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The full check's own time, measured once for the start-up ratio.
double checkSeconds() {
    static double measured = -1;
    if (measured >= 0) return measured;
    const std::unique_ptr<DataFile> file = lb::openDataFile(dataFile());
    const auto t0 = Clock::now();
    check(file->verify(), "full check");
    measured = seconds(Clock::now() - t0);
    return measured;
}

// Runs one of SQLite's checks ("integrity_check", "quick_check") on the data file as the full
// check runs its own: through the data file's connection, opened as the program opens it (its
// VFS and its pragmas, such as the page cache's size), just before. The seconds it took. Whether
// the file is sound is the full check's question (BM_FullCheck); the result is not looked at.
double sqliteCheck(const char* pragma) {
    const std::unique_ptr<DataFile> file = lb::openDataFile(dataFile());
    const std::string sql = std::string("PRAGMA ") + pragma + "(1)";
    const auto t0 = Clock::now();
    check(file->execSql(sql), pragma);
    return seconds(Clock::now() - t0);
}

// SQLite's integrity check's own time, measured once for the start-up ratio.
double integritySeconds() {
    static const double measured = sqliteCheck("integrity_check");
    return measured;
}

void BM_SqliteCheck(benchmark::State& state, const char* pragma) {
    buildDataFile();
    for (auto _ : state) state.SetIterationTime(sqliteCheck(pragma));
}
BENCHMARK_CAPTURE(BM_SqliteCheck, integrity_check, "integrity_check")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_SqliteCheck, quick_check, "quick_check")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_FullCheck(benchmark::State& state) {
    buildDataFile();
    const std::unique_ptr<DataFile> file = lb::openDataFile(dataFile());
    for (auto _ : state) check(file->verify(), "full check");
    state.counters["file_MiB"] = double(QFileInfo(dataFile()).size()) / kMiB;
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond)->Iterations(10);

// The data module's table check of the user who logged in, as the real start-up runs it.
class TableCheckHooks final : public pelmora::shell::StartupHooks {
public:
    void createDataModule() override {
        pelmora::storage::TDM_Main dm;
        pelmora::bench::check(dm.CheckAllTables().empty(), "table check");
    }
};

// `whole`: the start-up to the main window (login and table check); otherwise only the main
// window's creation handler, which opens and checks the data file and copies it.
void runStartUps(benchmark::State& state, bool whole) {
    buildDataFile();
    const double checkTime = checkSeconds();
    const double integrityTime = integritySeconds();
    double total = 0;
    for (auto _ : state) {
        TableCheckHooks hooks;
        pelmora::shell::Startup startup(hooks, scratchDir().path());
        const auto t0 = Clock::now();
        check(whole ? startup.run() : startup.formCreate(), "start-up");
        const auto spent = Clock::now() - t0;
        total += seconds(spent);
        state.SetIterationTime(seconds(spent));
        startup.formClose();
    }
    const double each = total / double(state.iterations());
    state.counters["check_ms"] = checkTime * 1000;
    state.counters["integrity_check_ms"] = integrityTime * 1000;
    state.counters["startup_ratio"] = each / (each - checkTime);
    state.counters["integrity_ratio"] = each / (each - integrityTime);
}

void BM_StartUp_MainWindowCreation(benchmark::State& state) { runStartUps(state, false); }
BENCHMARK(BM_StartUp_MainWindowCreation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_StartUp_ToTheMainWindow(benchmark::State& state) { runStartUps(state, true); }
BENCHMARK(BM_StartUp_ToTheMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
