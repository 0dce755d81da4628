// Speed of the spreadsheet import and export: the common export procedure writing 50,000 ledger
// rows of ten columns to a workbook, and the mapped import reading 10,000 rows from a workbook
// into the ledger table of a data file and saving them.
//
// Files live in a temporary directory that is removed at exit.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "ledger_fixture.h"
#include "spreadsheets/mapped_import.h"
#include "spreadsheets/sheet_export.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::Status;
using pelmora::bench::check;
using pelmora::engine::Dataset;
using pelmora::storage::DataFile;
namespace ex = pelmora::spreadsheets;
namespace lb = pelmora::bench;

// Each export iteration writes this many ledger rows; with the ten columns of ledgerLayout the
// cells counter comes to 50,000 × 10 = 500,000.
constexpr int kExportRows = 50000;
// The import workbook is written with this many rows, and the import must report exactly this many
// imported or the whole process exits with status 1.
constexpr int kImportRows = 10000;

// One directory, made on the first call, holds the export file, the import workbook and every data
// file the import iterations create.
QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// Ten columns as a ledger export has them: texts, dates, money and numbers.
ex::SheetLayout ledgerLayout() {
    ex::SheetLayout layout;
    layout.caption = QStringLiteral("个人收支明细");
    layout.title = QStringLiteral("收支记录");
    // Every column gets the same width of 12; only the head, the ledger field it reads and its
    // cell type differ.
    const auto column = [](const char* head, const char* field, ex::CellType type) {
        ex::ExportColumn c;
        c.head = QString::fromUtf8(head);
        c.width = 12;
        c.field = field;
        c.type = type;
        return c;
    };
    layout.columns = {column("序号", "RecordID", ex::CellType::Auto),
                      column("发生日期", "RecordDate", ex::CellType::Auto),
                      column("收支类型", "Type", ex::CellType::Auto),
                      column("金额", "Money", ex::CellType::Money),
                      column("收支分类", "Source", ex::CellType::Auto),
                      column("说明", "Remark", ex::CellType::Auto),
                      column("余额", "RealBalance", ex::CellType::Money),
                      column("所属帐户", "AccountName", ex::CellType::Auto),
                      column("收支人员", "FamilyMemberName", ex::CellType::Auto),
                      column("收入", "Income", ex::CellType::Money)};
    return layout;
}

// The dataset is filled once outside the timed loop, with 7 passed to appendLedgerRows, so each
// iteration exports the same rows to the same path.
void BM_ExportLedgerRows(benchmark::State& state) {
    Dataset ds;
    ds.setFieldDefs(lb::ledgerFields());
    ds.createDataSet();
    lb::appendLedgerRows(ds, kExportRows, 7);
    const ex::SheetLayout layout = ledgerLayout();
    const QString path = tempDir().filePath(QStringLiteral("export.xlsx"));
    pelmora::ui::NoProgress quiet;
    for (auto _ : state) check(ex::WriteDatasetSheet(ds, layout, path, quiet), "export");
    state.counters["rows"] = kExportRows;
    state.counters["cells"] = double(kExportRows) * 10;
}
// Pinned at three iterations.
BENCHMARK(BM_ExportLedgerRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// A workbook of ledger rows with the import's heads, written once.
QString importWorkbook() {
    const QString path = tempDir().filePath(QStringLiteral("import.xlsx"));
    check(lb::writeImportWorkbook(path, kImportRows), "write the import workbook");
    return path;
}

// Each iteration first prepares, untimed, a fresh data file and loads its ledger for user 1; only
// opening the workbook and running the mapped import are timed.
void BM_ImportLedgerRows(benchmark::State& state) {
    const QString workbook = importWorkbook();
    // Seven ledger fields, each paired with the workbook head whose column fills it; ledger fields
    // not listed here get nothing from the sheet.
    const std::vector<ex::ImportField> fields = {
        {"RecordDate", "发生日期"}, {"Source", "收支分类"},        {"Income", "收入"},
        {"PayOut", "支出"},         {"Remark", "说明"},            {"FamilyMemberName", "收支人员"},
        {"AccountName", "所属帐户"}};
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round counter gives each iteration its own file name, data1.FDB, data2.FDB and so
        // on, so no iteration reuses a file an earlier one wrote.
        const QString path = tempDir().filePath(QStringLiteral("data%1.FDB").arg(++round));
        check(DataFile::create(path), "create data file");
        std::unique_ptr<DataFile> file;
        check(DataFile::open(path, file), "open data file");
        // The opened file is moved into the container, so the table calls below, which name only a
        // table, work on it.
        pelmora::storage::setContainerDataSet(std::move(file));
        Dataset ledger;
        ledger.setFieldDefs(lb::ledgerFields());
        pelmora::ui::EnsureTable(ledger, "Quorvex", QStringLiteral("个人收支管理"));
        pelmora::bench::check(pelmora::ui::LoadTable(ledger, "Quorvex", QStringLiteral("UserNum=1")),
                              "load ledger");
        state.ResumeTiming();

        ex::MappedSheetImport import(fields);
        check(import.open(workbook), "open the workbook");
        pelmora::ui::NoProgress quiet;
        const ex::ImportResult result = import.run(
            {&ledger, "Quorvex",
             [&import](Dataset& t, const ex::ImportRow& row) {
                 t.field("UserNum").setAsInteger(1);
                 return import.writeMappedCells(t, row);
             }},
            quiet);
        check(result.status, "import");
        if (result.rowsImported != kImportRows) std::exit(1);

        // The container is released each round, untimed, before the next iteration sets a new file
        // into it.
        state.PauseTiming();
        pelmora::storage::releaseContainerDataSet();
        state.ResumeTiming();
    }
    state.counters["rows"] = kImportRows;
}
BENCHMARK(BM_ImportLedgerRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
