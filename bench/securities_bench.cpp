// Securities accounts on a large journal: 10 securities accounts of one user.
//   - BM_RecalcTenStockAccounts: the account window's RecalcStockAccountBalances over 50,000
//     journal rows, 5,000 per account, every stored balance out of date beforehand, so that all
//     ten are written: the reload of the account list, the one pass over the journal and the save.
//   - BM_OpenJournalOf50000Rows: the journal window "证券流水" built and shown on an account
//     holding 50,000 rows (its first account, which it shows on opening).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "securities/stock_account_book.h"
#include "securities/stock_history_window.h"
#include "securities/stock_journal_kinds.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;
namespace securities = pelmora::securities;

constexpr int kUser = 1;
constexpr int kAccounts = 10;
constexpr int kJournalRows = 50000;

// A data file with the accounts and a journal whose i-th row belongs to accountOf(i, firstId).
class JournalData {
public:
    template <class AccountOf>
    explicit JournalData(AccountOf accountOf) {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"StockAccount", "StockHistory", "AccountManage"});
        pelmora::appState().CurrentUserNum = kUser;
        firstId = pelmora::bench::appendRows(
            securities::kStockAccountTable, kUser, kAccounts, [](Dataset& ds, int i) {
                ds.field("AcountName").setAsString(QStringLiteral("证券帐户%1").arg(i + 1));
                ds.field("MoneyAcountCode").setAsString(QStringLiteral("66%1").arg(1000 + i));
                ds.field("Balance").setAsCurrency(0);
            });
        const int first = firstId;
        pelmora::bench::appendRows(
            securities::kStockHistoryTable, kUser, kJournalRows, [&](Dataset& ds, int i) {
                const auto kind =
                    securities::kAllJournalKinds[i % std::size(securities::kAllJournalKinds)];
                ds.field("StockAcountID").setAsInteger(accountOf(i, first));
                ds.field("StockDate").setAsDate(QDate(2010, 1, 1).addDays(i % 5000));
                ds.field("HistoryType").setAsString(securities::HistoryTypeOf(kind));
                ds.field("StockCode")
                    .setAsString(QStringLiteral("600%1").arg(i % 1000, 3, 10, QLatin1Char('0')));
                ds.field("StockName").setAsString(QStringLiteral("股票%1").arg(i % 1000));
                ds.field("StockPrice").setAsCurrency(10 + i % 300 * 0.01);
                ds.field("StockCount").setAsInteger(100 * (1 + i % 20));
                ds.field("Money").setAsCurrency(
                    securities::SignedMoneyOf(kind, 1000 + i % 997 * 0.37));
                ds.field("Charge").setAsCurrency(5.5);
            });
    }
    ~JournalData() { storage::releaseContainerDataSet(); }

    int firstId = 0;

private:
    QTemporaryDir dir_;
};

void BM_RecalcTenStockAccounts(benchmark::State& state) {
    JournalData data([](int i, int first) { return first + i % kAccounts; });
    securities::StockAccountBook book(kUser);
    check(book.load(), "load accounts");
    double first = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Dataset stale;
        check(ui::LoadTable(stale, securities::kStockAccountTable, QString()),
              "load accounts");
        for (stale.first(); !stale.eof(); stale.next()) {
            stale.edit();
            stale.field("Balance").setAsCurrency(0);
            stale.post();
        }
        check(ui::SaveTable(stale, securities::kStockAccountTable), "save accounts");
        state.ResumeTiming();
        check(book.recalc(), "recalc");
    }
    book.dataSet().first();
    first = book.dataSet().field("Balance").asCurrency();
    state.counters["first_balance"] = first;
}
BENCHMARK(BM_RecalcTenStockAccounts)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenJournalOf50000Rows(benchmark::State& state) {
    JournalData data([](int, int first) { return first; });
    int rows = 0;
    for (auto _ : state) {
        securities::TFM_StockHistory window;
        window.show();
        QApplication::processEvents();
        rows = window.history().recordCount();
    }
    state.counters["journal_rows"] = rows;
}
BENCHMARK(BM_OpenJournalOf50000Rows)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
