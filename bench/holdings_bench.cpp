// Stock holdings of one securities account:
//   - BM_OpenHoldingsOf200Stocks: the holdings window "持股情况" built and shown on an account
//     holding 200 stocks, each with 10 movements, beside 200 manual prices: the account list, the
//     holdings with their market values and footers, and the movements of the first holding.
//     No quote is asked for on opening.
//   - BM_BuyOn50000JournalRows: one purchase written through the trade writer into an account
//     whose journal holds 50,000 rows and which holds the stock already: the journal row, the
//     movement, the holding and the account's balance from its journal, in one unit of work.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_trades.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "ui/grid/db_grid.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;
namespace securities = pelmora::securities;

constexpr int kUser = 1;

QString codeOf(int i) { return QStringLiteral("600%1").arg(i, 3, 10, QLatin1Char('0')); }

// A data file with one securities account holding `stocks` stocks with `movements` movements
// each, manual prices for them, and `journalRows` journal rows of the account.
class HoldingsData {
public:
    HoldingsData(int stocks, int movements, int journalRows) {
        pelmora::bench::openNewDataFile(
            dir_.filePath(QStringLiteral("FinanceData.FDB")),
            {"StockAccount", "StockHistory", "StockHold", "StockHoldDetail", "StockPrice",
             "StockCharge", "SysParam"});
        pelmora::appState().CurrentUserNum = kUser;
        accountId = pelmora::bench::appendRows(
            securities::kStockAccountTable, kUser, 1, [](Dataset& ds, int) {
                ds.field("AcountName").setAsString(QStringLiteral("国信证券"));
                ds.field("Balance").setAsCurrency(0);
            });
        const int account = accountId;
        pelmora::bench::appendRows(
            securities::kStockHoldTable, kUser, stocks, [&](Dataset& ds, int i) {
                ds.field("StockCode").setAsString(codeOf(i));
                ds.field("StockName").setAsString(QStringLiteral("股票%1").arg(i));
                ds.field("Count").setAsInteger(100 * movements);
                ds.field("StockHoldCost").setAsCurrency(8 + i % 50 * 0.1);
                if (i % 2 == 0) ds.field("NewPrice").setAsCurrency(9 + i % 40 * 0.1);
                ds.field("StockType").setAsString(QStringLiteral("沪市股票"));
                ds.field("StockAcountID").setAsInteger(account);
            });
        pelmora::bench::appendRows("StockPrice", kUser, stocks, [](Dataset& ds, int i) {
            ds.field("StockCode").setAsString(codeOf(i));
            ds.field("StockDate").setAsDate(QDate(2024, 3, 1));
            ds.field("StockPrice").setAsCurrency(10 + i % 30 * 0.1);
        });
        Dataset details;
        check(ui::LoadTable(details, securities::kStockHoldDetailTable, QString()),
              "load movements");
        for (int i = 0; i < stocks; ++i) {
            for (int m = 0; m < movements; ++m) {
                details.append();
                details.field("StockCode").setAsString(codeOf(i));
                details.field("StockDate").setAsDate(QDate(2020, 1, 1).addDays(m * 30));
                details.field("OperTypeID").setAsInteger(securities::kPurchaseMovement);
                details.field("OperTypeName").setAsString(securities::MovementNameOf(2));
                details.field("Amount").setAsInteger(100);
                details.field("StockPrice").setAsCurrency(8 + i % 50 * 0.1);
                details.field("Money").setAsCurrency(-800 - i % 50 * 10.0);
                details.field("StockAcountID").setAsInteger(account);
                details.post();
            }
        }
        check(ui::SaveTable(details, securities::kStockHoldDetailTable), "save movements");
        pelmora::bench::appendRows(
            securities::kStockHistoryTable, kUser, journalRows, [&](Dataset& ds, int i) {
                ds.field("StockAcountID").setAsInteger(account);
                ds.field("StockDate").setAsDate(QDate(2010, 1, 1).addDays(i % 5000));
                ds.field("HistoryType")
                    .setAsString(securities::HistoryTypeOf(securities::JournalKind::Buy));
                ds.field("StockCode").setAsString(codeOf(i % 200));
                ds.field("StockCount").setAsInteger(100);
                ds.field("Money").setAsCurrency(-1000 - i % 997 * 0.37);
            });
    }
    ~HoldingsData() { storage::releaseContainerDataSet(); }

    int accountId = 0;

private:
    QTemporaryDir dir_;
};

void BM_OpenHoldingsOf200Stocks(benchmark::State& state) {
    HoldingsData data(200, 10, 0);
    int rows = 0;
    double value = 0;
    for (auto _ : state) {
        securities::TFm_StockHold window;
        window.show();
        QApplication::processEvents();
        rows = window.book().holdings().recordCount();
        value =
            window.holdingsGrid()
                ->footerValue(window.holdingsGrid()->columnByField(QStringLiteral("NewlyValue")))
                .value_or(0);
    }
    state.counters["holdings"] = rows;
    state.counters["market_value"] = value;
}
BENCHMARK(BM_OpenHoldingsOf200Stocks)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BuyOn50000JournalRows(benchmark::State& state) {
    HoldingsData data(1, 1, 50000);
    securities::TradeRequest r;
    r.stockAccountId = data.accountId;
    r.date = QDate(2024, 3, 15);
    r.code = codeOf(0);
    r.name = QStringLiteral("股票0");
    r.count = 100;
    r.price = 9.40;
    r.commission = 5;
    r.other = 1;
    int count = 0;
    for (auto _ : state) {
        const auto posted = securities::PostTrade(kUser, r);
        check(posted.has_value(), "buy");
        count = posted->countAfter;
    }
    state.counters["shares_held"] = count;
}
BENCHMARK(BM_BuyOn50000JournalRows)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
