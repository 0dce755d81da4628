// The mapping dialog of the mapped imports shown for a CSV file of 1,000 columns (target: 1 s)
// and of 10,000 columns: the file read, the map built, the dialog shown and painted. The
// columns are rows of a model under a view, so the time follows the file, not a widget per
// column.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>

#include "bench_support.h"
#include "spreadsheets/mapped_import_dialog.h"

namespace {

namespace ex = pelmora::spreadsheets;
using pelmora::engine::Dataset;

// A header of `columns` columns (every tenth one a caption of the field list) and 20 rows.
QString wideCsv(int columns) {
    const QString path = pelmora::bench::scratchDir().filePath(QStringLiteral("wide-%1.csv").arg(columns));
    QByteArray bytes;
    for (int c = 1; c <= columns; ++c) {
        if (c > 1) bytes += ',';
        bytes += c % 10 == 0 ? QByteArray("备注") : "列" + QByteArray::number(c);
    }
    bytes += "\r\n";
    for (int r = 0; r < 20; ++r) {
        for (int c = 1; c <= columns; ++c) bytes += (c > 1 ? "," : "") + QByteArray::number(r * c);
        bytes += "\r\n";
    }
    QFile file(path);
    pelmora::bench::check(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "write csv");
    return path;
}

void BM_MappingDialog_ShowWideCsv(benchmark::State& state) {
    const int columns = int(state.range(0));
    const QString path = wideCsv(columns);
    Dataset target;
    for (auto _ : state) {
        ex::MappedImportDialog dialog({{"NikeName", "称谓"}, {"MemberName", "姓名"}, {"Remark", "备注"}},
                                      ex::ImportTarget{&target, "FamilyMember"}, ex::MappedImportTexts{});
        if (!dialog.openFile(path) || dialog.import().map().size() != size_t(columns))
            state.SkipWithError("file not read");
        dialog.show();
        QApplication::processEvents();
        dialog.repaint();
    }
    state.counters["columns"] = columns;
}
BENCHMARK(BM_MappingDialog_ShowWideCsv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
