// The whole program measured from the outside: each iteration starts the built program as a
// child with --probe-windows on the offscreen platform (it logs in, opens the ledger window and
// the monthly statistics over 20 years, and ends), and reads the child's peak resident memory
// from wait4(). The time is the child's wall time from start to exit.
//   - BM_ProgramRun/0: a data file as the first start creates it (no entries).
//   - BM_ProgramRun/100000: the same file with 100,000 entries of the logged-in user over the
//     ten years up to today, in five accounts.
// Counters: peak_rss_MiB (the mean over the iterations), peak_rss_max_MiB and cpu_ms (the
// child's user and system time, the mean; steadier than the wall time on a loaded machine).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

extern char** environ;

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;

constexpr int kAccounts = 5;

struct ChildRun {
    int exitCode = -1;
    double seconds = 0;
    double peakMiB = 0;
    double cpuMs = 0;
};

// Runs the program with --probe-windows, its home and data folders under `home`.
ChildRun runProgram(const QString& home) {
    std::vector<std::string> env;
    auto replaced = [](const std::string& entry) {
        for (const char* key : {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR="})
            if (entry.rfind(key, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.emplace_back(*e);
    const std::string h = home.toStdString();
    env.push_back("HOME=" + h);
    env.push_back("XDG_DATA_HOME=" + h + "/data");
    env.push_back("XDG_CONFIG_HOME=" + h + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + h + "/runtime");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PELMORA_PROGRAM, flag = "--probe-windows";
    char* argv[] = {program.data(), flag.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return run;
}

// Adds `entries` ledger entries of user 1 over the ten years up to today to the data file that
// the first start made under `home`.
void addEntries(const QString& home, int entries) {
    const QString path = home + QStringLiteral("/data/Zelk/Finance/Data/FinanceData.FDB");
    std::unique_ptr<storage::DataFile> file;
    check(storage::DataFile::open(path, file), "open data file");
    storage::setContainerDataSet(std::move(file));
    const int firstAccount = pelmora::bench::appendRows("AccountManage", 1, kAccounts, [](Dataset& ds, int i) {
        ds.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(i + 1));
        ds.field("Money").setAsCurrency(1000);
        ds.field("OrderNum").setAsInteger(i + 1);
    });
    Dataset ds;
    check(storage::LoadTable(ds, "Quorvex", QString()), "load ledger");
    pelmora::bench::appendLedgerRows(ds, entries, 20261213);
    // The generated dates end on 2025-01-01; they are moved to end today.
    const double shift = double(QDate(2025, 1, 1).daysTo(QDate::currentDate()));
    auto date = ds.field("RecordDate"), user = ds.field("UserNum"), account = ds.field("Account"),
         kind = ds.field("RecordType");
    int i = 0;
    for (ds.first(); !ds.eof(); ds.next(), ++i) {
        ds.edit();
        date.setAsDateTime(date.asDateTime() + shift);
        user.setAsInteger(1);
        account.setAsString(QString::number(firstAccount + i % kAccounts));
        kind.clear();
        ds.post();
    }
    check(storage::SaveTable(ds, "Quorvex"), "save ledger");
    storage::releaseContainerDataSet();
}

// The home folder of each size, made once: the first start creates the data file, the entries
// are added, and a second start does the one-time work on them (the opening row, the balances).
const QString& homeWith(int entries) {
    static std::map<int, QString> homes;
    auto it = homes.find(entries);
    if (it != homes.end()) return it->second;
    const QString home = pelmora::bench::scratchDir().filePath(QStringLiteral("home-%1").arg(entries));
    check(QDir().mkpath(home + QStringLiteral("/runtime")), "make the home folder");
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    check(runProgram(home).exitCode == 0, "first start");
    if (entries > 0) {
        addEntries(home, entries);
        check(runProgram(home).exitCode == 0, "start over the entries");
    }
    return homes.emplace(entries, home).first->second;
}

void BM_ProgramRun(benchmark::State& state) {
    const QString& home = homeWith(int(state.range(0)));
    double sum = 0, peak = 0, cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const ChildRun run = runProgram(home);
        check(run.exitCode == 0, "program run");
        state.SetIterationTime(run.seconds);
        sum += run.peakMiB;
        peak = std::max(peak, run.peakMiB);
        cpu += run.cpuMs;
        ++runs;
    }
    state.counters["peak_rss_MiB"] = runs ? sum / runs : 0;
    state.counters["peak_rss_max_MiB"] = peak;
    state.counters["cpu_ms"] = runs ? cpu / runs : 0;
}
BENCHMARK(BM_ProgramRun)->Arg(0)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
