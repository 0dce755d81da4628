// Reading a settings file of 50,000 keys (target: 200 ms): the file parsed, its sections and a
// section's keys listed, and every key read by name, as the settings helpers and the grid
// layouts do. Also at 100,000 keys, to show that the time grows with the file and no faster.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include "bench_support.h"
#include "platform/ini_file.h"

namespace {

using pelmora::platform::IniFile;

// Ten sections of keys "Key<n>=value <n>", in GBK (ASCII here); written once per size.
QString iniFile(int keys) {
    const QString path =
        pelmora::bench::scratchDir().filePath(QStringLiteral("keys-%1.ini").arg(keys));
    if (QFile::exists(path)) return path;
    QByteArray bytes;
    for (int i = 0; i < keys; ++i) {
        if (i % (keys / 10) == 0)
            bytes += "[User:" + QByteArray::number(i / (keys / 10) + 1) + "]\r\n";
        bytes += "Key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    }
    QFile file(path);
    pelmora::bench::check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                          "write ini file");
    return path;
}

void BM_Ini_ReadEveryKey(benchmark::State& state) {
    const int keys = int(state.range(0));
    const QString path = iniFile(keys);
    for (auto _ : state) {
        const IniFile ini(path);
        qsizetype found = 0;
        for (const QString& section : ini.sections())
            for (const QString& key : ini.keys(section))
                found += ini.readString(section, key).size();
        if (found == 0) state.SkipWithError("no keys read");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_Ini_ReadEveryKey)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
