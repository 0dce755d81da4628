// Credits on a large data file: 2,000 credits of one user with 20,000 movements (ten each) and 20
// accounts.
//   - BM_OpenCreditsWindow: the window "债权管理" built (the credits, the accounts, every balance
//     checked against the movements, the first credit's lists) and shown, then closed.
//   - BM_RecalcEveryCreditBalance: every credit's balance recomputed from the movements in one
//     pass and compared with the stored one (all up to date: nothing is written).
//   - BM_RecalcEveryStaleCreditBalance: the same with every stored balance off, so that all 2,000
//     are written back in one save.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include "bench_support.h"
#include "liabilities/claims_book.h"
#include "liabilities/claims_window.h"
#include "storage/app_state.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
using pelmora::liabilities::ClaimBook;
using pelmora::liabilities::ClaimSide;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

constexpr int kUser = 1;
constexpr int kCredits = 2000;
constexpr int kMovementsEach = 10;

class CreditsData {
public:
    CreditsData() {
        pelmora::bench::openNewDataFile(
            pelmora::bench::scratchDir().filePath(QStringLiteral("Credits.FDB")),
            {"AccountManage", "FamilyMember", "CustomerInfo", "CreditInfo", "CreditDetail",
             "CreditPlan"});
        pelmora::appState().CurrentUserNum = kUser;
        const int firstAccount =
            pelmora::bench::appendRows("AccountManage", kUser, 20, [](Dataset& ds, int i) {
                ds.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(i + 1));
                ds.field("OrderNum").setAsInteger(i + 1);
            });
        const int firstCredit =
            pelmora::bench::appendRows("CreditInfo", kUser, kCredits, [](Dataset& ds, int i) {
                ds.field("CDDate").setAsDate(QDate(2020, 1, 1).addDays(i % 1500));
                ds.field("FmailyMemberName").setAsString(QStringLiteral("张三"));
                ds.field("CustomName").setAsString(QStringLiteral("债务人%1").arg(i));
                ds.field("CDMoney").setAsCurrency(10000 + i);
            });
        Dataset movements;
        check(ui::LoadTable(movements, "CreditDetail", QString()), "load movements");
        for (int i = 0; i < kCredits * kMovementsEach; ++i) {
            movements.append();
            movements.field("CDID").setAsInteger(firstCredit + i % kCredits);
            movements.field("Money").setAsCurrency(100 + i % 37);
            movements.field("DependDate").setAsDate(QDate(2021, 1, 1).addDays(i % 900));
            movements.field("Action").setAsString(i % 3 ? QStringLiteral("收回债款")
                                                        : QStringLiteral("借出债款"));
            movements.field("AcountID").setAsInteger(firstAccount + i % 20);
            movements.post();
        }
        check(ui::SaveTable(movements, "CreditDetail"), "save movements");
        // The first opening stores every balance; the benchmarks start from there.
        ClaimBook book(ClaimSide::Credit, kUser);
        check(book.load(), "load credits");
    }
    ~CreditsData() { storage::releaseContainerDataSet(); }
};

CreditsData& data() {
    static CreditsData d;
    return d;
}

void BM_OpenCreditsWindow(benchmark::State& state) {
    data();
    for (auto _ : state) {
        auto* window = new pelmora::liabilities::TFm_Credit;
        window->show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->book().claims().recordCount());
        delete window;
    }
}
BENCHMARK(BM_OpenCreditsWindow)->Unit(benchmark::kMillisecond);

void BM_RecalcEveryCreditBalance(benchmark::State& state) {
    data();
    ClaimBook book(ClaimSide::Credit, kUser);
    check(book.load(), "load credits");
    for (auto _ : state) check(book.recalcAllBalances(), "recompute");
}
BENCHMARK(BM_RecalcEveryCreditBalance)->Unit(benchmark::kMillisecond);

void BM_RecalcEveryStaleCreditBalance(benchmark::State& state) {
    data();
    ClaimBook book(ClaimSide::Credit, kUser);
    check(book.load(), "load credits");
    Dataset& credits = book.claims();
    const int balance = credits.fieldIndex("CDBanlance");
    for (auto _ : state) {
        state.PauseTiming();
        for (int pos = 0; pos < credits.recordCount(); ++pos) credits.setFloatAt(pos, balance, -1);
        check(ui::SaveTable(credits, "CreditInfo"), "spoil balances");
        state.ResumeTiming();
        check(book.recalcAllBalances(), "recompute");
    }
}
BENCHMARK(BM_RecalcEveryStaleCreditBalance)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return pelmora::bench::runBenchmarks<QApplication>(argc, argv); }
