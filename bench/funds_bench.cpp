// Open-ended fund holdings of one securities account: 100 funds with 200 journal rows each
// (20,000 rows: subscriptions, redemptions, dividends and now and then a split).
//   - BM_RebuildHundredFunds: every holding of the account rebuilt from its journal in one pass,
//     each stored holding out of date beforehand, so that all 100 are written.
//   - BM_RebuildEachFund: the same by 100 single rebuilds, as 修改 and 删除 rebuild one holding.
//   - BM_OpenFundWindow: the window "持基情况" built and shown on the account (no quote is
//     fetched on opening).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "securities/fund_operations.h"
#include "securities/fund_window.h"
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
using securities::JournalKind;

// The user number is set as CurrentUserNum and passed to appendRows and to the rebuild calls.
constexpr int kUser = 1;
constexpr int kFunds = 100;
// 100 funds × 200 rows give 20,000 journal rows.
constexpr int kRowsPerFund = 200;

// The fund number is zero-padded to four digits after "16", so fund 7 is "160007" and fund 99 is
// "160099".
QString codeOf(int fund) { return QStringLiteral("16%1").arg(fund, 4, 10, QLatin1Char('0')); }

// Each benchmark builds its own FundData before its loop: a data file with one account, 100
// holdings and their 20,000 journal rows.
class FundData {
public:
    FundData() {
        pelmora::bench::openNewDataFile(
            dir_.filePath(QStringLiteral("FinanceData.FDB")),
            {"StockAccount", "StockHistory", "FundHold", "AccountManage"});
        pelmora::appState().CurrentUserNum = kUser;
        // The value appendRows returns is used as the account's ID, both in StockAcountID and in
        // RebuildFundHoldings.
        account = pelmora::bench::appendRows(
            securities::kStockAccountTable, kUser, 1, [](Dataset& ds, int) {
                ds.field("AcountName").setAsString(QStringLiteral("国信"));
                ds.field("MoneyAcountCode").setAsString(QStringLiteral("66001"));
            });
        // This local copy lets the lambdas below capture the ID by value instead of capturing
        // this.
        const int acc = account;
        firstHolding = pelmora::bench::appendRows(
            securities::kFundHoldTable, kUser, kFunds, [acc](Dataset& ds, int i) {
                ds.field("StockAcountID").setAsInteger(acc);
                ds.field("StockCode").setAsString(codeOf(i));
                ds.field("StockName").setAsString(QStringLiteral("基金%1").arg(i));
                // The price is 1 + (i % 7) × 0.1, so fund 3's NewPrice is 1.3.
                ds.field("NewPrice").setAsCurrency(1 + i % 7 * 0.1);
            });
        // The journal rows and BM_RebuildEachFund both take fund f's holding to be firstHolding +
        // f.
        const int first = firstHolding;
        // Row i belongs to fund i % 100, the fund's n-th row being n = i / 100.
        pelmora::bench::appendRows(
            securities::kStockHistoryTable, kUser, kFunds * kRowsPerFund, [&](Dataset& ds, int i) {
                const int fund = i % kFunds;
                const int n = i / kFunds;
                // Over n = 0…199 each fund gets 4 splits (n = 49, 99, 149, 199), 50 redemptions,
                // 48 dividends (the splits replace n = 99 and 199) and 98 subscriptions.
                const JournalKind kind = n % 50 == 49 ? JournalKind::FundSplit
                                         : n % 4 == 2 ? JournalKind::FundRedeem
                                         : n % 4 == 3 ? JournalKind::FundDividend
                                                      : JournalKind::FundSubscribe;
                // The net value ranges from 1.000 to 1.468. It follows i rather than n, so it
                // varies across the rows of one fund.
                const double netValue = 1 + (i % 37) * 0.013;
                const int units = kind == JournalKind::FundSubscribe ? 100
                                  : kind == JournalKind::FundRedeem  ? 50
                                  : kind == JournalKind::FundSplit   ? 10
                                                                     : 0;
                ds.field("StockAcountID").setAsInteger(acc);
                ds.field("StockAcount").setAsString(QString::number(acc));
                // One fund's rows fall on consecutive days from 2015-01-01, and all 100 funds
                // share each date.
                ds.field("StockDate").setAsDate(QDate(2015, 1, 1).addDays(n));
                ds.field("HistoryType").setAsString(securities::HistoryTypeOf(kind));
                // StockType carries the holding's ID as text, which ties the row to its holding.
                ds.field("StockType").setAsString(QString::number(first + fund));
                ds.field("StockCode").setAsString(codeOf(fund));
                ds.field("StockName").setAsString(QStringLiteral("基金%1").arg(fund));
                // A split is recorded with price 0; a dividend is money 5 with 0 units; every
                // other kind is units × net value, passed to SignedMoneyOf with its kind.
                ds.field("StockPrice").setAsCurrency(kind == JournalKind::FundSplit ? 0 : netValue);
                ds.field("StockCount").setAsInteger(units);
                ds.field("Money").setAsCurrency(securities::SignedMoneyOf(
                    kind, kind == JournalKind::FundDividend ? 5 : units * netValue));
            });
    }
    ~FundData() { storage::releaseContainerDataSet(); }

    // Every stored holding set to 0 units at cost 0.
    void spoilHoldings() const {
        Dataset ds;
        check(ui::LoadTable(ds, securities::kFundHoldTable, QString()), "load holdings");
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.field("Count").setAsInteger(0);
            ds.field("StockHoldCost").setAsCurrency(0);
            ds.post();
        }
        // The rows are edited in memory and the whole table is written back once.
        check(ui::SaveTable(ds, securities::kFundHoldTable), "save holdings");
    }
    // Reads the Count of the first loaded holding. It is reported after the loop to show the units
    // the rebuild wrote over the spoiled 0.
    int64_t unitsOfFirst() const {
        Dataset ds;
        check(ui::LoadTable(ds, securities::kFundHoldTable, QString()), "load holdings");
        ds.first();
        return ds.field("Count").asInt64();
    }

    int account = 0;
    int firstHolding = 0;

private:
    // Default-constructed, so it is created in the system's temporary directory and removed when
    // FundData is destroyed.
    QTemporaryDir dir_;
};

void BM_RebuildHundredFunds(benchmark::State& state) {
    FundData data;
    for (auto _ : state) {
        // Spoiling under paused timing makes each timed rebuild find all 100 holdings out of date.
        state.PauseTiming();
        data.spoilHoldings();
        state.ResumeTiming();
        check(securities::RebuildFundHoldings(kUser, data.account), "rebuild");
    }
    state.counters["units_of_first"] = double(data.unitsOfFirst());
}
BENCHMARK(BM_RebuildHundredFunds)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RebuildEachFund(benchmark::State& state) {
    FundData data;
    for (auto _ : state) {
        state.PauseTiming();
        data.spoilHoldings();
        state.ResumeTiming();
        // Holdings firstHolding to firstHolding + 99 are rebuilt one call each.
        for (int i = 0; i < kFunds; ++i)
            check(securities::RebuildFundHolding(kUser, data.firstHolding + i), "rebuild");
    }
    state.counters["units_of_first"] = double(data.unitsOfFirst());
}
BENCHMARK(BM_RebuildEachFund)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenFundWindow(benchmark::State& state) {
    FundData data;
    int holdings = 0;
    int rows = 0;
    for (auto _ : state) {
        // The window lives inside the loop, so its building, first display and destruction are all
        // timed.
        securities::TFm_OpenEndedFund window;
        window.show();
        QApplication::processEvents();
        // Both counts come from the last iteration's window.
        holdings = window.holdings().recordCount();
        rows = window.history().recordCount();
    }
    state.counters["holdings"] = holdings;
    state.counters["rows_of_first"] = rows;
}
BENCHMARK(BM_OpenFundWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
