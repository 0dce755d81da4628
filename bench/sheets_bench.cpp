// Reading a 10 MB CSV file of 100 columns (targets: 2 s, and at most ten times the file's size
// in memory at the peak of the read), first so that the process's peak is the read's own.
// Reading a worksheet of 10,000 and 100,000 rows from an .xlsx file: a plain sheet, and one
// whose rows name a cell a second time to empty it (which some writers do, and which must not
// make the reader slower than linear in the file's size). And what reading a small .xls file
// costs, most of it starting the helper program that decodes it.
//
// The workbooks are built once per run in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "ledger_fixture.h"
#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xls_reader_process.h"
#include "support/zip_parts.h"

namespace {

using pelmora::sheets::SheetData;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A CSV file of about `megabytes` MB in UTF-8 with 100 columns: a header, then rows of dates,
// amounts, categories, remarks and numbers. Written line by line, so that making it costs the
// process little memory.
QString csvFile(int megabytes) {
    const QString path = folder().filePath(QStringLiteral("columns-100-%1MB.csv").arg(megabytes));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QByteArray line;
    for (int c = 1; c <= 100; ++c) line += (c > 1 ? ",列" : "列") + QByteArray::number(c);
    file.write(line + "\r\n");
    for (int r = 2; file.size() < qint64(megabytes) << 20; ++r) {
        line.clear();
        for (int c = 1; c <= 100; ++c) {
            if (c > 1) line += ',';
            switch (c % 5) {
                case 0:
                    line += "2024-03-" + QByteArray::number(1 + r % 28);
                    break;
                case 1:
                    line += QByteArray::number(r % 1000) + "." + QByteArray::number(r % 90 + 10);
                    break;
                case 2:
                    line += r % 3 ? "餐饮" : "工资";
                    break;
                case 3:
                    line += "\"第" + QByteArray::number(r) + "笔, 午饭\"";
                    break;
                default:
                    line += QByteArray::number(r * c);
                    break;
            }
        }
        file.write(line + "\r\n");
    }
    return path;
}

void BM_Csv_Read10MBOf100Columns(benchmark::State& state) {
    const QString path = csvFile(10);
    const double fileMiB = double(QFileInfo(path).size()) / (1 << 20);
    double peakMiB = 0;
    qint64 kept = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool measured = pelmora::bench::resetMemoryBaseline();
        const double before = pelmora::bench::procStatusMiB("VmRSS");
        state.ResumeTiming();
        {
            SheetData sheet;
            const pelmora::Status status = pelmora::sheets::readCsv(path, sheet);
            if (!status || sheet.lastColumn() != 100) state.SkipWithError("file not read");
            rows = sheet.lastRow();
            kept = sheet.memoryUsage();
            state.PauseTiming();
            if (measured)
                peakMiB = std::max(peakMiB, pelmora::bench::procStatusMiB("VmHWM") - before);
            state.ResumeTiming();
        }
    }
    state.counters["file_MB"] = fileMiB;
    state.counters["rows"] = rows;
    state.counters["kept_MB"] = double(kept) / (1 << 20);
    state.counters["peak_MB"] = peakMiB;
    state.counters["peak_per_file"] = peakMiB / fileMiB;
}
BENCHMARK(BM_Csv_Read10MBOf100Columns)->Unit(benchmark::kMillisecond);

QByteArray sheetXml(int rows, bool repeatReferences) {
    QByteArray xml =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        xml += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>工资" + n +
               "</t></is></c><c r=\"B" + n + "\"><v>" + n + ".5</v></c>";
        if (repeatReferences) xml += "<c r=\"C" + n + "\"><v>1</v></c><c r=\"C" + n + "\"/>";
        xml += "</row>";
    }
    return xml + "</sheetData></worksheet>";
}

// The path of a workbook of `rows` rows, written on first use.
QString workbook(int rows, bool repeatReferences) {
    static std::map<std::pair<int, bool>, QString> made;
    auto& path = made[{rows, repeatReferences}];
    if (!path.isEmpty()) return path;
    path = folder().filePath(QStringLiteral("rows-%1-%2.xlsx").arg(rows).arg(repeatReferences));
    const QByteArray workbookXml =
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
        "<sheet name=\"1\" sheetId=\"1\"/></sheets></workbook>";
    if (!pelmora::test::writeZipParts(
            path, {{"xl/workbook.xml", workbookXml},
                   {"xl/worksheets/sheet1.xml", sheetXml(rows, repeatReferences)}})) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return path;
}

void readRows(benchmark::State& state, bool repeatReferences) {
    const int rows = static_cast<int>(state.range(0));
    const QString path = workbook(rows, repeatReferences);
    for (auto _ : state) {
        SheetData sheet;
        const pelmora::Status status = pelmora::sheets::readXlsx(path, sheet);
        if (!status || sheet.lastRow() != rows) state.SkipWithError("workbook not read");
        benchmark::DoNotOptimize(sheet);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Xlsx_ReadRows(benchmark::State& state) { readRows(state, false); }
void BM_Xlsx_ReadRowsWithRepeatedReferences(benchmark::State& state) { readRows(state, true); }

BENCHMARK(BM_Xlsx_ReadRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsx_ReadRowsWithRepeatedReferences)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_Xls_ReadSmallWorkbook(benchmark::State& state) {
    pelmora::sheets::setXlsReaderProgram(QStringLiteral(PELMORA_XLS_READER));
    const QString path = QStringLiteral(PELMORA_FIXTURES_DIR "/sheets/ledger-xlwt.xls");
    for (auto _ : state) {
        SheetData sheet;
        const pelmora::Status status = pelmora::sheets::readXls(path, sheet);
        if (!status || sheet.lastRow() != 7) state.SkipWithError("workbook not read");
        benchmark::DoNotOptimize(sheet);
    }
}

BENCHMARK(BM_Xls_ReadSmallWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
