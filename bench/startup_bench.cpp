// The whole program measured from the outside: each iteration starts the built program as a
// child and reads its peak resident memory from wait4(). The child runs on a virtual X display
// with a window manager (bench/x_display.h), as a user runs the program, where its windows keep
// their pictures in X shared memory; where Xvfb or openbox is missing it runs offscreen
// (counter on_x = 0). Each benchmark's second argument 0 runs it offscreen in any case.
//   - BM_ProgramRun: the window probe (--probe-windows: it logs in, opens the ledger window and
//     the monthly statistics over 20 years, and ends).
//   - BM_Session: the session probe (--probe-session): the same, and between the ledger window
//     and the statistics a payout dated before every other entry typed into the entry editor
//     and saved, then last year's entries shown, all selected and deleted. Each run starts from
//     the same data file.
// The first argument is the ledger: 0 a data file as the first start creates it (no entries),
// 100000 the same file with 100,000 entries of the logged-in user over the ten years up to
// today, in five accounts.
// Counters: peak_rss_MiB (the median over the iterations), peak_rss_MB (the same in 10^6 bytes),
// peak_rss_max_MiB, cpu_ms (the child's user and system time, the median; steadier than the wall
// time on a loaded machine); the session also entry_s (wall time of the editor's save, from OK
// until the entry is in the data file), delete_s and delete_cpu_s (from the answer to the
// question until the window shows the ledger again), the medians, and deleted (rows).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "shell/window_probe.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "x_display.h"

extern char** environ;

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

constexpr int kAccounts = 5;

struct ChildRun {
    int exitCode = -1;
    double seconds = 0;
    double peakMiB = 0;
    double cpuMs = 0;
    std::string output;  // what it printed on standard output
};

// The X display of every run, started once; empty when there is none.
const std::string& xDisplay() {
    static pelmora::bench::XDisplay display;
    return display.name();
}

// Runs the program with `flag`, its home and data folders under `home`, on the X display when
// `onX` and there is one, else offscreen.
ChildRun runProgram(const QString& home, const char* flag, bool onX) {
    std::vector<std::string> env;
    auto replaced = [](const std::string& entry) {
        for (const char* key : {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=",
                                "QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="})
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
    if (onX && !xDisplay().empty()) {
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("DISPLAY=" + xDisplay());
    } else {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = PELMORA_PROGRAM, argument = flag;
    char* argv[] = {program.data(), argument.data(), nullptr};

    int out[2];
    ChildRun run;
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned == 0) {
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
    }
    close(out[0]);
    if (spawned != 0) return run;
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
    check(ui::LoadTable(ds, "Quorvex", QString()), "load ledger");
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
    check(ui::SaveTable(ds, "Quorvex"), "save ledger");
    storage::releaseContainerDataSet();
}

// Run as `startup_bench --add-entries '<home>' <entries>`: addEntries in a fresh process, which
// prints 1 when done.
constexpr const char* kAddEntriesOption = "--add-entries";

QString dataFileOf(const QString& home) { return home + QStringLiteral("/data/Zelk/Finance/Data/FinanceData.FDB"); }

// The home folder of each size, made once: the first start creates the data file, the entries
// are added, and a second start does the one-time work on them (the opening row, the balances).
// A copy of its data file beside it lets every session start from the same file.
const QString& homeWith(int entries) {
    static std::map<int, QString> homes;
    auto it = homes.find(entries);
    if (it != homes.end()) return it->second;
    const QString home = pelmora::bench::scratchDir().filePath(QStringLiteral("home-%1").arg(entries));
    check(QDir().mkpath(home + QStringLiteral("/runtime")), "make the home folder");
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    check(runProgram(home, pelmora::shell::kWindowProbeArgument, false).exitCode == 0, "first start");
    if (entries > 0) {
        // Built in a process of its own: a child spawned from this one would count this one's
        // resident memory at the moment it starts as its own peak (wait4() reports the larger).
        const std::string arguments = std::string(kAddEntriesOption) + " '" + home.toStdString() + "' " +
                                      std::to_string(entries);
        pelmora::bench::numbersFromFreshProcess(arguments, 1);
        check(runProgram(home, pelmora::shell::kWindowProbeArgument, false).exitCode == 0, "start over the entries");
    }
    check(QFile::copy(dataFileOf(home), home + QStringLiteral("/pristine.FDB")), "keep the data file");
    return homes.emplace(entries, home).first->second;
}

void restoreDataFile(const QString& home) {
    QFile::remove(dataFileOf(home));
    check(QFile::copy(home + QStringLiteral("/pristine.FDB"), dataFileOf(home)), "restore the data file");
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A number the session printed as "name=value"; -1 when absent.
double printed(const std::string& output, const std::string& name) {
    const size_t at = output.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + name.size() + 2);
}

void runRepeatedly(benchmark::State& state, const char* flag, bool session) {
    const QString& home = homeWith(int(state.range(0)));
    const bool onX = state.range(1) != 0;
    std::vector<double> peaks, cpus, entries, deletes, deleteCpus;
    double deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (session) restoreDataFile(home);
        state.ResumeTiming();
        const ChildRun run = runProgram(home, flag, onX);
        check(run.exitCode == 0, "program run");
        state.SetIterationTime(run.seconds);
        peaks.push_back(run.peakMiB);
        cpus.push_back(run.cpuMs);
        if (session) {
            entries.push_back(printed(run.output, "entry_s"));
            deletes.push_back(printed(run.output, "delete_s"));
            deleteCpus.push_back(printed(run.output, "delete_cpu_s"));
            deleted = printed(run.output, "deleted");
        }
    }
    state.counters["on_x"] = onX && !xDisplay().empty() ? 1 : 0;
    state.counters["peak_rss_MiB"] = median(peaks);
    state.counters["peak_rss_MB"] = median(peaks) * 1.048576;
    state.counters["peak_rss_max_MiB"] = peaks.empty() ? 0 : *std::max_element(peaks.begin(), peaks.end());
    state.counters["cpu_ms"] = median(cpus);
    if (session) {
        state.counters["entry_s"] = median(entries);
        state.counters["delete_s"] = median(deletes);
        state.counters["delete_cpu_s"] = median(deleteCpus);
        state.counters["deleted"] = deleted;
    }
}

void BM_ProgramRun(benchmark::State& state) { runRepeatedly(state, pelmora::shell::kWindowProbeArgument, false); }
BENCHMARK(BM_ProgramRun)
    ->ArgNames({"entries", "x"})
    ->Args({0, 1})
    ->Args({100000, 1})
    ->Args({0, 0})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_Session(benchmark::State& state) { runRepeatedly(state, pelmora::shell::kSessionProbeArgument, true); }
BENCHMARK(BM_Session)
    ->ArgNames({"entries", "x"})
    ->Args({0, 1})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == kAddEntriesOption) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        addEntries(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        std::printf("1\n");
        return 0;
    }
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv);
}
