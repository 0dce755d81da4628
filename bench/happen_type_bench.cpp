// Renaming a category that 50,000 of the user's ledger rows use, in a data file whose ledger holds
// 100,000 rows (the other half another user's): the maintenance window's save, that is the
// category row, the new name written into every ledger row of the category and the budget row,
// all saved in one unit of work.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "ledger/category_book.h"
#include "ledger_fixture.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::Status;
using pelmora::bench::check;
using pelmora::engine::Dataset;
using pelmora::engine::Value;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;
namespace ledger = pelmora::ledger;

constexpr int kLedgerRows = 100000;
constexpr int kUser = 1;

// A data file with one category of the user, its budget row, and the ledger: every second row
// the user's and of that category, the others another user's. Returns the category's id.
int buildDataFile(const QString& path) {
    pelmora::bench::openNewDataFile(path, {"HappenType", "Quorvex", "Budget"});

    Dataset categories;
    check(ui::LoadTable(categories, "HappenType", QString()), "load categories");
    categories.append();
    categories.field("TypeName").setAsString(QStringLiteral("餐饮"));
    categories.field("Type").setAsString(QStringLiteral("支出"));
    categories.field("ParentNodeID").setAsInteger(0);
    categories.field("UserNum").setAsInteger(kUser);
    categories.field("OrderNum").setAsInteger(1);
    categories.post();
    const int id = categories.field("RecordID").asInteger();
    check(ui::SaveTable(categories, "HappenType"), "save categories");

    Dataset budget;
    check(ui::LoadTable(budget, "Budget", QString()), "load budget");
    budget.append();
    budget.field("UserNum").setAsInteger(kUser);
    budget.field("HappenTypeNum").setAsInteger(id);
    budget.field("HappenTypeName").setAsString(QStringLiteral("餐饮"));
    budget.post();
    check(ui::SaveTable(budget, "Budget"), "save budget");

    Dataset rows;
    check(ui::LoadTable(rows, "Quorvex", QString()), "load ledger");
    pelmora::bench::appendLedgerRows(rows, kLedgerRows, 20240315);
    int i = 0;
    auto user = rows.field("UserNum"), category = rows.field("HappenTypeNum"),
         source = rows.field("Source");
    for (rows.first(); !rows.eof(); rows.next(), ++i) {
        rows.edit();
        user.setAsInteger(i % 2 == 0 ? kUser : kUser + 1);
        if (i % 2 == 0) {
            category.setAsInteger(id);
            source.setAsString(QStringLiteral("餐饮"));
        }
        rows.post();
    }
    check(ui::SaveTable(rows, "Quorvex"), "save ledger");
    return id;
}

void BM_RenameCategoryUsedBy50000Rows(benchmark::State& state) {
    QTemporaryDir dir;
    const int id = buildDataFile(dir.filePath(QStringLiteral("FinanceData.FDB")));
    ledger::CategoryBook book(kUser);
    check(book.open(), "open categories");
    int turn = 0;
    for (auto _ : state) {
        check(book.goTo(id), "find category");
        book.dataSet().edit();
        book.dataSet().field("TypeName").setAsString(QStringLiteral("外出就餐%1").arg(++turn));
        check(book.save(id), "save");
    }
    Dataset ledgerRows;
    check(ui::LoadTable(ledgerRows, "Quorvex",
                        QStringLiteral("Source='外出就餐%1' And UserNum=%2").arg(turn).arg(kUser)),
          "load renamed rows");
    state.counters["renamed_rows"] = ledgerRows.recordCount();
    storage::releaseContainerDataSet();
}
BENCHMARK(BM_RenameCategoryUsedBy50000Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
