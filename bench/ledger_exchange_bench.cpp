// Speed of the ledger's spreadsheet exchange on a large data file: the user's ledger holds
// 100,000 entries over ten years, with 20 accounts, 3 members and 15 categories.
//   - BM_ImportLedgerSheet: a workbook of 20,000 and of 100,000 rows (发生日期, 收支分类, 收入,
//   支出,
//     说明, 收支人员, 所属帐户) read, mapped and added through the ledger's writer, with the
//     account marks and the running balance, in one unit of work, and saved (target for 100,000
//     rows: 1.5 s).
//   - BM_ExportLedgerAllColumns: the ledger window's 100,000 rows written with every column of the
//     ledger export (ten fields and five custom fields).

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench_support.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_import.h"
#include "ledger_fixture.h"
#include "spreadsheets/mapped_import.h"
#include "spreadsheets/sheet_export.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;
namespace ledger = pelmora::ledger;
namespace ex = pelmora::spreadsheets;

constexpr int kUser = 1;
constexpr int kLedgerRows = 100000;
constexpr int kAccounts = 20;
const QDate kToday(2024, 12, 15);

QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// A data file whose user has kLedgerRows entries, his accounts, members, categories and five
// shown custom fields. Returns its path; the data file stays open.
QString buildDataFile(const QString& name) {
    const QString path = tempDir().filePath(name);
    pelmora::bench::openNewDataFile(path, {"AccountManage", "Quorvex", "HappenType", "FamilyMember", "CustomSet",
                                           "BalanceDetail", "TransferDetail"});
    pelmora::appState().CurrentUserNum = kUser;
    pelmora::bench::appendRows("AccountManage", kUser, kAccounts, [](Dataset& ds, int i) {
        ds.field("AccountAlias").setAsString(i == 0 ? QStringLiteral("工商银行") : QStringLiteral("帐户%1").arg(i + 1));
        ds.field("Money").setAsCurrency(1000);
    });
    pelmora::bench::appendRows("FamilyMember", kUser, 3, [](Dataset& ds, int i) {
        ds.field("MemberName").setAsString(QStringList{"张三", "李四", "王五"}[i]);
    });
    pelmora::bench::appendRows("HappenType", kUser, 15, [](Dataset& ds, int i) {
        ds.field("TypeName").setAsString(i == 0 ? QStringLiteral("工资") : i == 1 ? QStringLiteral("餐饮")
                                                                             : QStringLiteral("分类%1").arg(i));
        ds.field("Type").setAsString(i == 0 ? QStringLiteral("收入") : QStringLiteral("支出"));
        ds.field("OrderNum").setAsInteger(i + 1);
    });
    pelmora::bench::appendRows("CustomSet", kUser, 1, [](Dataset& ds, int) {
        for (int i = 1; i <= 5; ++i) {
            ds.field("Visible" + std::to_string(i)).setAsInteger(1);
            ds.field("FieldName" + std::to_string(i)).setAsString(QStringLiteral("自定义%1").arg(i));
        }
    });

    pelmora::bench::seedLedger(kLedgerRows, 20241215,
                               {[](int) { return kUser; }, [](int i) { return 1 + i % kAccounts; }, true});
    check(ledger::RecalcRunningBalance(kUser), "running balance");
    return path;
}

// The workbook of the import, written once per size.
QString importWorkbook(int rows) {
    const QString path = tempDir().filePath(QStringLiteral("import-%1.xlsx").arg(rows));
    if (!QFile::exists(path))
        check(pelmora::bench::writeImportWorkbook(path, rows), "write the import workbook");
    return path;
}

void BM_ImportLedgerSheet(benchmark::State& state) {
    const int sheetRows = int(state.range(0));
    const QString workbook = importWorkbook(sheetRows);
    // The data file is made once for every size and copied for each round.
    static const QString master = [] {
        const QString path = buildDataFile(QStringLiteral("master.FDB"));
        storage::releaseContainerDataSet();
        return path;
    }();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = tempDir().filePath(QStringLiteral("import%1.FDB").arg(++round));
        QFile::remove(path);
        check(QFile::copy(master, path), "copy the data file");
        std::unique_ptr<storage::DataFile> file;
        check(storage::DataFile::open(path, file), "open data file");
        storage::setContainerDataSet(std::move(file));
        state.ResumeTiming();

        const ledger::LedgerSheetImport import(kUser);
        ex::MappedSheetImport sheet(import.fields());
        check(sheet.open(workbook), "open the workbook");
        pelmora::ui::NoProgress quiet;
        const ex::ImportResult result = import.run(sheet, {}, kToday, quiet);
        check(result.status, "import");
        if (result.rowsImported != sheetRows) std::exit(1);

        state.PauseTiming();
        storage::releaseContainerDataSet();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["rows"] = sheetRows;
}
BENCHMARK(BM_ImportLedgerSheet)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_ExportLedgerAllColumns(benchmark::State& state) {
    buildDataFile(QStringLiteral("export.FDB"));
    // The ledger window's dataset: the user's rows in date order, with its 序号.
    Dataset rows;
    rows.addCalculatedField("RecID", pelmora::engine::FieldType::Integer);
    rows.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    check(ui::LoadTable(rows, ledger::kQuorvexTable, QStringLiteral("UserNum=%1").arg(kUser)), "load ledger");
    rows.setIndexFieldNames("RecordDate;RecordID");
    const ledger::ExportFieldList fields = ledger::LedgerExportFields(ledger::ShownCustomFields(kUser));
    ex::SheetLayout layout;
    layout.caption = QStringLiteral("个人收支明细");
    for (int i = 0; i < fields.names.size(); ++i) {
        ex::ExportColumn column;
        column.head = fields.captions[i];
        column.width = 12;
        column.field = fields.names[i].toStdString();
        if (i == 5 || i == 6 || i == 7) column.type = ex::CellType::Money;
        layout.columns.push_back(std::move(column));
    }
    const QString path = tempDir().filePath(QStringLiteral("ledger.xlsx"));
    pelmora::ui::NoProgress quiet;
    for (auto _ : state) check(ex::WriteDatasetSheet(rows, layout, path, quiet), "export");
    state.counters["rows"] = rows.recordCount();
    state.counters["columns"] = double(layout.columns.size());
    storage::releaseContainerDataSet();
}
BENCHMARK(BM_ExportLedgerAllColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QGuiApplication>(argc, argv); }
