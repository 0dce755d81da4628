// Account balances and statements on a large ledger: 20 accounts of one user over 100,000 ledger
// rows and 10,000 transfer booking rows. The first account carries 20,000 of those movements.
//   - BM_RecalcTwentyStaleAccounts: RecalcAccountBalances with every account marked stale (the
//     register's recomputation after the marks of a day's writing), the save of AccountManage
//     included.
//   - BM_StatementOf20000Movements: the statement window of the first account built and shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "ledger/account_balance.h"
#include "ledger/account_register.h"
#include "ledger/account_statement_window.h"
#include "ledger_fixture.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;
namespace ledger = pelmora::ledger;

constexpr int kUser = 1;
constexpr int kAccounts = 20;
constexpr int kLedgerRows = 100000;
constexpr int kBookingRows = 10000;
// Together with kFirstAccountBookings, 18,000 of the ledger rows plus 2,000 of the bookings give
// the first account its 20,000 movements. The other 80,000 rows and 8,000 bookings are shared
// among the remaining 19 accounts.
constexpr int kFirstAccountLedgerRows = 18000;
constexpr int kFirstAccountBookings = 2000;

// The account of the i-th movement: the first ones go to account 1, the rest round the others.
int accountOf(int i, int firstCount, int firstId) {
    // With firstId 5, index 17,999 goes to account 5 and index 18,000 to 5 + 1 + 18000 % 19 = 13.
    // The remainder runs 0..18, so the rest land on ids firstId+1..firstId+19, which match the 20
    // accounts only when their RecordIDs are consecutive from firstId.
    return i < firstCount ? firstId : firstId + 1 + i % (kAccounts - 1);
}

// Builds a complete data file in its own temporary directory. Each benchmark constructs its own
// instance, so the two benchmarks share no data.
class AccountsData {
public:
    AccountsData() {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"AccountManage", "Quorvex", "TransferDetail"});
        pelmora::appState().CurrentUserNum = kUser;

        firstId = pelmora::bench::appendRows(ledger::kAccountTable, kUser, kAccounts, [](Dataset& ds, int i) {
            ds.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(i + 1));
            ds.field("Money").setAsCurrency(1000);
            ds.field("OpenAccountDate").setAsDate(QDate(2015, 1, 1));
            ds.field("OrderNum").setAsInteger(i + 1);
        });

        // The account lambda captures this and reads firstId, so it must run after the accounts
        // above are appended.
        pelmora::bench::seedLedger(kLedgerRows, 20240315,
                                   {[](int) { return kUser; },
                                    [this](int i) { return accountOf(i, kFirstAccountLedgerRows, firstId); }});

        Dataset bookings;
        check(ui::LoadTable(bookings, ledger::kTransferDetailTable, QString()), "load bookings");
        for (int b = 0; b < kBookingRows; ++b) {
            bookings.append();
            bookings.field("UserNum").setAsInteger(kUser);
            // Consecutive bookings form one transfer: b = 0 and 1 share TransferID 1, the even one
            // a payout and the odd one an income.
            bookings.field("TransferID").setAsInteger(b / 2 + 1);
            bookings.field("RecordDate").setAsDate(QDate(2015, 1, 1).addDays(b % 3600));
            bookings.field("Type").setAsString(b % 2 ? ledger::kIncome : ledger::kPayout);
            bookings.field("Money").setAsCurrency(100 + b % 37);
            bookings.field("Source").setAsString(QStringLiteral("转帐"));
            bookings.field("Remark").setAsString(QStringLiteral("帐户转帐:帐户1-->帐户2"));
            // The account is stored as the text of its RecordID; the first 2,000 bookings, both
            // sides of 1,000 transfers, all go to the first account.
            bookings.field("Account").setAsString(QString::number(accountOf(b, kFirstAccountBookings, firstId)));
            bookings.field("RecordType").setAsInteger(4);
            bookings.post();
        }
        check(ui::SaveTable(bookings, ledger::kTransferDetailTable), "save bookings");
    }
    // The body closes the data file before the member dir_ is destroyed and removes the directory
    // that holds it.
    ~AccountsData() { storage::releaseContainerDataSet(); }

    int firstId = 0;

private:
    QTemporaryDir dir_;
};

void BM_RecalcTwentyStaleAccounts(benchmark::State& state) {
    AccountsData data;
    ledger::AccountRegister reg(kUser);
    const QDate today(2024, 3, 15);
    check(reg.loadAll(today), "load register");
    Dataset& accounts = reg.dataSet();
    // Each pass first marks all 20 accounts stale with the timer paused, so only
    // RecalcAccountBalances and its save are measured.
    for (auto _ : state) {
        state.PauseTiming();
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            accounts.edit();
            accounts.field("IsReCalcBalance").setAsInteger(1);
            accounts.post();
        }
        state.ResumeTiming();
        ledger::RecalcAccountBalances(accounts, kUser, today);
    }
    // The counter reports ThisYearTimes of the first account as the last pass left it.
    accounts.first();
    state.counters["first_account_year_count"] = accounts.field("ThisYearTimes").asInteger();
}
BENCHMARK(BM_RecalcTwentyStaleAccounts)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StatementOf20000Movements(benchmark::State& state) {
    AccountsData data;
    int rows = 0;
    for (auto _ : state) {
        // The window is built, shown and destroyed on every pass; processEvents lets the show and
        // any queued work run before the shown rows are counted.
        ledger::TFm_AccountDetail window(data.firstId, QStringLiteral("2015-01-01"), 1000);
        window.show();
        QApplication::processEvents();
        rows = window.shownRows().recordCount();
    }
    state.counters["statement_rows"] = rows;
}
BENCHMARK(BM_StatementOf20000Movements)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// QApplication rather than QCoreApplication, because the statement benchmark creates a widget
// window.
int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(argc, argv);
}
