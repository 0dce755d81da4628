// The balance sheet "资产负债":
//   - BM_BalanceSheetFigures: the figures read from the tables and valued at the prices already
//     known, over 20 accounts (two of them marked stale, over 2,000 ledger rows), 3 securities
//     accounts, 50 stock holdings beside 50 manual prices, 20 fund holdings, 1,000 goods, 100
//     credits and 100 debts, and 10 loans of 360 schedule rows each. Quotes are not counted.
//     Each pass reopens the data file (outside the timing), so that the tables are read from it
//     as on the first opening of the window, not taken from the rows an earlier pass or the
//     building left in the open file.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "balance_sheet/balance_sheet.h"
#include "bench_support.h"
#include "ui/progress_sink.h"
#include "storage/app_state.h"

namespace {

using pelmora::bench::appendRows;
using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace balance_sheet = pelmora::balance_sheet;

constexpr int kUser = 1;

class SheetData {
public:
    SheetData() {
        pelmora::bench::openNewDataFile(
            dir_.filePath(QStringLiteral("FinanceData.FDB")),
            {"AccountManage", "Quorvex", "TransferDetail", "StockAccount", "StockHold", "FundHold",
             "StockPrice", "GoodsManage", "CreditInfo", "DebtInfo", "OnLoanAccount",
             "OnLoanDetail"});
        pelmora::appState().CurrentUserNum = kUser;
        const QString kinds[] = {QStringLiteral("现金"), QStringLiteral("活期"),
                                 QStringLiteral("定期"), QStringLiteral("信用卡"), QString()};
        const int firstAccount = appendRows("AccountManage", kUser, 20, [&](Dataset& ds, int i) {
            ds.field("AccountType").setAsString(kinds[i % 5]);
            ds.field("Balance").setAsCurrency(1000 + i);
            ds.field("Money").setAsCurrency(100);
            ds.field("IsReCalcBalance").setAsInteger(i < 2 ? 1 : 0);
        });
        appendRows("Quorvex", kUser, 2000, [&](Dataset& ds, int i) {
            ds.field("RecordDate").setAsDate(QDate(2023, 1, 1).addDays(i % 400));
            ds.field("Type").setAsString(i % 3 ? QStringLiteral("支出") : QStringLiteral("收入"));
            ds.field("Money").setAsCurrency(10 + i % 90);
            ds.field("Account").setAsString(QString::number(firstAccount + i % 20));
            ds.field("RecordType").setAsInteger(1);
        });
        appendRows("StockAccount", kUser, 3,
                   [](Dataset& ds, int) { ds.field("Balance").setAsCurrency(5000); });
        appendRows("StockHold", kUser, 50, [](Dataset& ds, int i) {
            ds.field("StockCode")
                .setAsString(QStringLiteral("600%1").arg(i, 3, 10, QLatin1Char('0')));
            ds.field("StockName").setAsString(QStringLiteral("股票%1").arg(i));
            ds.field("Count").setAsInteger(100 * (i + 1));
            if (i % 2) ds.field("NewPrice").setAsCurrency(8 + i * 0.1);
        });
        appendRows("StockPrice", kUser, 50, [](Dataset& ds, int i) {
            ds.field("StockCode")
                .setAsString(QStringLiteral("600%1").arg(i, 3, 10, QLatin1Char('0')));
            ds.field("StockDate").setAsDate(QDate(2024, 1, 1).addDays(i));
            ds.field("StockPrice").setAsCurrency(7 + i * 0.1);
        });
        appendRows("FundHold", kUser, 20, [](Dataset& ds, int i) {
            ds.field("StockCode")
                .setAsString(QStringLiteral("161%1").arg(i, 3, 10, QLatin1Char('0')));
            ds.field("StockName").setAsString(QStringLiteral("基金%1").arg(i));
            ds.field("Count").setAsInteger(1000 * (i + 1));
            ds.field("NewPrice").setAsCurrency(1 + i * 0.01);
        });
        appendRows("GoodsManage", kUser, 1000, [](Dataset& ds, int i) {
            ds.field("GoodsName").setAsString(QStringLiteral("物品%1").arg(i));
            ds.field("Price").setAsCurrency(10 + i % 500);
        });
        for (const char* table : {"CreditInfo", "DebtInfo"}) {
            appendRows(table, kUser, 100, [](Dataset& ds, int i) {
                ds.field("CDMoney").setAsCurrency(1000 + i);
                ds.field("CDBanlance").setAsCurrency(500 + i);
            });
        }
        const int firstLoan = appendRows("OnLoanAccount", kUser, 10, [](Dataset& ds, int i) {
            ds.field("AcountName").setAsString(QStringLiteral("贷款%1").arg(i));
        });
        appendRows("OnLoanDetail", kUser, 3600, [&](Dataset& ds, int i) {
            ds.field("OnLoanAccount").setAsInteger(firstLoan + i / 360);
            ds.field("Corpus").setAsCurrency(800 + i % 360);
            ds.field("Accrual").setAsCurrency(300 - i % 360 * 0.5);
            ds.field("BGiveBack").setAsInteger(i % 360 < 60 ? 1 : 0);
        });
    }

private:
    QTemporaryDir dir_;
};

void BM_BalanceSheetFigures(benchmark::State& state) {
    static SheetData data;
    pelmora::ui::NoProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        pelmora::bench::reopenDataFile();
        state.ResumeTiming();
        balance_sheet::BalanceSheet sheet(
            balance_sheet::ReadSheetInputs(kUser, QDate(2024, 3, 15), progress));
        benchmark::DoNotOptimize(sheet.netAssets());
        // Every holding has a stored or manual price: none is quoted.
        check(sheet.quoteRequests().empty(), "quote requests");
    }
}
BENCHMARK(BM_BalanceSheetFigures)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
