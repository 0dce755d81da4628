// Goods on a large data file: the user keeps 10,000 items under 40 categories (another user
// 10,000 more).
//   - GoodsWindow: the goods window "物品管理" made, loaded and shown with its list and footers;
//   - GoodsSummary / GoodsSummaryWindow: the summary by category alone, and its dialog computed and
//     shown on its chart page with the pie drawn;
//   - ImportGoodsSheet: a 5,000-row workbook (物品种类, 物品名称, 购买时间, 简要说明, three
//   quantities,
//     成本, 估值) read, mapped and appended to the goods list, then saved in one unit of work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

#include "bench_support.h"
#include "goods/goods_book.h"
#include "goods/goods_import.h"
#include "goods/goods_manage_window.h"
#include "goods/goods_summary.h"
#include "goods/goods_summary_dialog.h"
#include "goods/goods_types.h"
#include "liabilities/loan_book.h"
#include "platform/sheets/sheet_writer.h"
#include "platform/widgets/qt_seams.h"
#include "spreadsheets/mapped_import.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/table_access.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace goods = pelmora::goods;
namespace storage = pelmora::storage;
namespace ex = pelmora::spreadsheets;

// The user whose goods are measured; the summary filter " UserNum=1" below names the same user.
constexpr int kUser = 1;
constexpr int kItems = 10000;
constexpr int kTypes = 40;
constexpr int kSheetRows = 5000;

// Maps any index onto one of the kTypes category names, numbered from 1: i = 45 gives 45 % 40 + 1
// = 6, so "物品分类6".
QString typeName(int i) { return QStringLiteral("物品分类%1").arg(i % kTypes + 1); }

// One scratch folder shared by every benchmark in the process; the master file, its copies and the
// workbook all live in it.
QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// The data file of kItems items of the user and as many of another user, made once; its path.
QString masterFile() {
    // The lambda runs once per process, so every later call returns the same path without
    // rebuilding the file.
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("FinanceData.FDB"));
        pelmora::bench::openNewDataFile(p, {goods::kGoodsTable, goods::kGoodTypeTable,
                                            pelmora::liabilities::kOnLoanAccountTable});
        // The current user, name and settings path are set before any window or book is made,
        // since those are read from the application state.
        pelmora::appState().CurrentUserNum = kUser;
        pelmora::appState().CurrentUserName = QStringLiteral("admin");
        pelmora::appState().SysCfgPath = tempDir().path() + QStringLiteral("/");
        pelmora::bench::appendRows(goods::kGoodTypeTable, kUser, kTypes, [](Dataset& ds, int i) {
            ds.field("GoodTypeName").setAsString(typeName(i));
        });
        // User 2 gets as many items as the user, so each load and summary must filter by user over
        // 20,000 rows.
        for (int user : {kUser, 2}) {
            pelmora::bench::appendRows(goods::kGoodsTable, user, kItems, [](Dataset& ds, int i) {
                // Because 7 and 40 share no factor, i * 7 % 40 visits every category once per 40
                // items, giving each of the 40 categories 250 of the 10,000 items.
                ds.field("GoodsType").setAsString(typeName(i * 7));
                ds.field("GoodsName").setAsString(QStringLiteral("物品%1").arg(i));
                ds.field("BuyDate").setAsDate(QDate(2015, 1, 1).addDays(i % 3650));
                ds.field("Description")
                    .setAsString(QStringLiteral("放在储藏室的第%1个箱子里").arg(i % 50));
                ds.field("OriginalAmount").setAsFloat(1 + i % 5);
                ds.field("UseAmount").setAsFloat(i % 2);
                // The remaining amount is the initial amount minus the used amount: i = 3 gives 4
                // - 1 = 3.
                ds.field("Amount").setAsFloat(1 + i % 5 - i % 2);
                ds.field("Cost").setAsCurrency(10 + (i * 37) % 5000 + 0.5);
                ds.field("Price").setAsCurrency(5 + (i * 13) % 3000);
                ds.field("SortNum").setAsInteger(i + 1);
            });
        }
        return p;
    }();
    return path;
}

void openCopy(const QString& name) {
    const QString master = masterFile();
    // The open data file is released first, so the copy on disk can be removed and replaced.
    storage::releaseContainerDataSet();
    const QString path = tempDir().filePath(name);
    // QFile::copy does not overwrite an existing file, so a leftover copy from an earlier run is
    // removed first.
    QFile::remove(path);
    check(QFile::copy(master, path), "copy the data file");
    std::unique_ptr<storage::DataFile> file;
    check(storage::DataFile::open(path, file), "open data file");
    storage::setContainerDataSet(std::move(file));
}

void BM_GoodsWindow(benchmark::State& state) {
    openCopy(QStringLiteral("window.FDB"));
    for (auto _ : state) {
        // A fresh window each iteration, so loading the goods is timed every round and not only
        // the first.
        goods::TFm_GoodsManage window;
        window.resize(1100, 650);
        window.show();
        // Processing events lets the show and the first paint finish inside the timed iteration.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.book().goods().recordCount());
    }
}
BENCHMARK(BM_GoodsWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_GoodsSummary(benchmark::State& state) {
    openCopy(QStringLiteral("summary.FDB"));
    std::vector<goods::GoodsTypeTotal> totals;
    for (auto _ : state) {
        // totals is filled again on each call; after the loop its size reports how many categories
        // the summary found.
        check(goods::LoadGoodsSummary(QStringLiteral(" UserNum=1"), totals), "summary");
        goods::ApplyPercentages(totals, goods::PercentBasis::Cost);
    }
    state.counters["types"] = double(totals.size());
}
BENCHMARK(BM_GoodsSummary)->Unit(benchmark::kMillisecond);

void BM_GoodsSummaryWindow(benchmark::State& state) {
    openCopy(QStringLiteral("summary-window.FDB"));
    for (auto _ : state) {
        goods::TFm_GoodsTypeCol window;
        // The summary is computed before the window is shown; page 1 is then selected so the
        // painting includes the pie.
        check(window.compute(QStringLiteral(" UserNum=1")), "summary window");
        window.resize(1100, 650);
        window.pages()->setCurrentIndex(1);
        window.show();
        QApplication::processEvents();
        // Grabbing renders the whole window into a pixmap, forcing the chart to be drawn even
        // offscreen.
        benchmark::DoNotOptimize(window.grab());
    }
}
BENCHMARK(BM_GoodsSummaryWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

// The workbook of the import, written once.
QString importWorkbook() {
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("goods.xlsx"));
        pelmora::sheets::SheetWriter sheet;
        const QStringList heads = {"物品种类", "物品名称", "购买时间", "简要说明", "初始数量",
                                   "使用数量", "剩余数量", "成本",     "估值"};
        // Row 1 holds the headers that the import's field list matches; cells are 1-based.
        for (int c = 0; c < heads.size(); ++c) sheet.writeText(1, c + 1, heads[c]);
        for (int i = 0; i < kSheetRows; ++i) {
            // Data rows start below the header: rows 2 to 5001.
            const int r = i + 2;
            sheet.writeText(r, 1, typeName(i));
            sheet.writeText(r, 2, QStringLiteral("导入的物品%1").arg(i));
            sheet.writeDate(r, 3, QDate(2020, 1, 1).addDays(i % 1500));
            sheet.writeText(r, 4, QStringLiteral("说明%1").arg(i % 100));
            // The three quantities keep initial minus used equal to remaining: 3 - 1 = 2.
            sheet.writeNumber(r, 5, 3);
            sheet.writeNumber(r, 6, 1);
            sheet.writeNumber(r, 7, 2);
            sheet.writeNumber(r, 8, 100 + i % 900 + 0.25);
            sheet.writeNumber(r, 9, 50 + i % 400);
        }
        check(sheet.saveAs(p), "write the import workbook");
        return p;
    }();
    return path;
}

void BM_ImportGoodsSheet(benchmark::State& state) {
    const QString workbook = importWorkbook();
    int round = 0;
    for (auto _ : state) {
        // Copying the file and loading the book are left out of the time; only opening, mapping,
        // appending and saving are measured.
        state.PauseTiming();
        // Each round gets its own file name and a fresh copy, so no round sees rows that an
        // earlier round imported.
        openCopy(QStringLiteral("import%1.FDB").arg(++round));
        goods::GoodsBook book(kUser);
        check(book.load(), "load the goods");
        state.ResumeTiming();

        ex::MappedSheetImport sheet(goods::GoodsImportFields());
        check(sheet.open(workbook), "open the workbook");
        pelmora::ui::NoProgress quiet;
        const ex::ImportResult result = sheet.run(goods::GoodsImportTarget(book), quiet);
        check(result.status, "import");
        // Anything short of all 5,000 rows ends the run, so a partial import cannot pass as a fast
        // one.
        if (result.rowsImported != kSheetRows) std::exit(1);
    }
    state.counters["rows"] = kSheetRows;
}
BENCHMARK(BM_ImportGoodsSheet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The Chinese font substitutes are installed for the application, since the windows draw
    // Chinese captions.
    return pelmora::bench::runBenchmarks<QApplication>(
        argc, argv, &pelmora::platform::installChineseFontSubstitutes);
}
