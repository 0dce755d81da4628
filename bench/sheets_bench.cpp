// Reading a worksheet of 10,000 and 100,000 rows from an .xlsx file: a plain sheet, and one
// whose rows name a cell a second time to empty it (which some writers do, and which must not
// make the reader slower than linear in the file's size). And what reading a small .xls file
// costs, most of it starting the helper program that decodes it.
//
// The workbooks are built once per run in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/sheets/sheet_reader.h"
#include "platform/sheets/xls_reader_process.h"
#include "support/zip_parts.h"

namespace {

using pelmora::sheets::SheetData;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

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
