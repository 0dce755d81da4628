// The due plans at start-up on a large data file: the user has 100,000 ledger entries over ten
// years and 20 accounts, and 200 plans that run by themselves, last run a year ago: daily,
// weekly (three days a week), monthly, yearly and one-off, six in ten posting entries, two in
// ten transfers, two in ten reminders. Today is 2024-12-15.
//   - BM_RunDuePlansYearOverdue: RunDuePlans end to end (the occurrences, every entry with its
//     copies, the transfers, the marks, the running balance from the earliest entry on, the
//     plans' LastAlertDate), one unit of work.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench_support.h"
#include "ledger/account_balance.h"
#include "ledger/plan_schedule.h"
#include "ledger/plans.h"
#include "ledger/running_balance.h"
#include "ledger_fixture.h"
#include "platform/seams.h"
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

// The user number that every account, ledger row and plan here is written under, and that
// RunDuePlans is run for.
constexpr int kUser = 1;
constexpr int kAccounts = 20;
constexpr int kRows = 100000;
constexpr int kPlans = 200;
const QDate kToday(2024, 12, 15);

// PlanData builds the whole data file in its constructor and resets the plans on request; its
// destructor releases the container data set before dir_, a member, is destroyed along with the
// directory.
class PlanData {
public:
    PlanData() {
        pelmora::bench::openNewDataFile(dir_.filePath(QStringLiteral("FinanceData.FDB")),
                                        {"AccountManage", "Quorvex", "FamilyMember", "TransferInfo",
                                         "TransferDetail", "AccountPlan", "FinancePlan", "TransferPlan"});
        pelmora::appState().CurrentUserNum = kUser;

        // The returned value is used as the id of the first of kAccounts consecutive accounts, so
        // account k of this user is firstAccount + k.
        const int firstAccount = pelmora::bench::appendRows(ledger::kAccountTable, kUser, kAccounts, [](Dataset& ds, int i) {
            ds.field("AccountAlias").setAsString(QStringLiteral("帐户%1").arg(i + 1));
            ds.field("Money").setAsCurrency(1000);
        });

        // Every seeded row belongs to kUser, and row i goes to account i % 20, so row 45 lands on
        // firstAccount + 5.
        pelmora::bench::seedLedger(kRows, 20241215,
                                   {[](int) { return kUser; }, [&](int i) { return firstAccount + i % kAccounts; }});
        // The running balance is computed once while building, so the timed run starts from stored
        // balances.
        check(ledger::RecalcRealBalanceOf(kUser).isOk(), "running balance");

        // A plan's kind comes from p % 5 and its type from p % 10, so plan 13 is a yearly Finance
        // plan and plan 7 a monthly Transfer plan.
        const QString kinds[] = {ledger::kDaily, ledger::kWeekly, ledger::kMonthly, ledger::kYearly, ledger::kOnce};
        Dataset plans, entries, transfers;
        check(ui::LoadTable(plans, ledger::kAccountPlanTable, QString()), "load plans");
        check(ui::LoadTable(entries, ledger::kFinancePlanTable, QString()), "load entry templates");
        check(ui::LoadTable(transfers, ledger::kTransferPlanTable, QString()), "load transfer templates");
        for (int p = 0; p < kPlans; ++p) {
            const ledger::PlanType type = p % 10 < 6   ? ledger::PlanType::Finance
                                          : p % 10 < 8 ? ledger::PlanType::Transfer
                                                       : ledger::PlanType::Reminder;
            // Each plan row starts two years before kToday, earlier than both its AlertDate and
            // the LastAlertDate set later.
            ledger::InitNewPlan(plans, kUser, type, kToday.addYears(-2));
            const QString kind = kinds[p % 5];
            plans.field("AlertCaption").setAsString(QStringLiteral("计划%1").arg(p + 1));
            plans.field("AlertType").setAsString(kind);
            // Weekly plans get the seven-character mask; yearly plans get Param1 "12" and Param2
            // "10"; every other kind gets "1" and "15".
            plans.field("Param1").setAsString(kind == ledger::kWeekly    ? QStringLiteral("1010100")
                                              : kind == ledger::kYearly ? QStringLiteral("12")
                                                                        : QStringLiteral("1"));
            plans.field("Param2").setAsString(kind == ledger::kYearly ? QStringLiteral("10") : QStringLiteral("15"));
            plans.field("AlertDate").setAsDate(kToday.addDays(-30));
            plans.post();
            // RecordID is read after post, and the template rows below point back to the plan
            // through AlertID.
            const int id = plans.field("RecordID").asInteger();
            const int account = firstAccount + p % kAccounts;
            if (type == ledger::PlanType::Finance) {
                entries.append();
                entries.field("AlertID").setAsInteger(id);
                // Plans whose number is divisible by three post income, the rest payouts, for 10 +
                // p, so plan 0 posts 10 and plan 199 posts 209.
                entries.field("Type").setAsString(p % 3 == 0 ? ledger::kIncome : ledger::kPayout);
                entries.field("Money").setAsCurrency(10 + p);
                entries.field("Source").setAsString(QStringLiteral("房租"));
                entries.field("Account").setAsString(QString::number(account));
                entries.post();
            } else if (type == ledger::PlanType::Transfer) {
                transfers.append();
                transfers.field("AlertID").setAsInteger(id);
                transfers.field("SourceAccount").setAsInteger(account);
                // The destination is the next account, wrapping round: plan 19 moves money from
                // firstAccount + 19 to firstAccount + 0. Reminder plans get no template row.
                transfers.field("DestAccount").setAsInteger(firstAccount + (p + 1) % kAccounts);
                transfers.field("Money").setAsCurrency(100);
                transfers.post();
            }
        }
        check(ui::SaveTable(plans, ledger::kAccountPlanTable), "save plans");
        check(ui::SaveTable(entries, ledger::kFinancePlanTable), "save entry templates");
        check(ui::SaveTable(transfers, ledger::kTransferPlanTable), "save transfer templates");
    }
    ~PlanData() { storage::releaseContainerDataSet(); }

    // Every plan last ran a year ago (the one-offs never).
    void makeYearOverdue() {
        Dataset plans;
        check(ui::LoadTable(plans, ledger::kAccountPlanTable, QString()), "load plans");
        for (plans.first(); !plans.eof(); plans.next()) {
            plans.edit();
            // One-off plans get an empty LastAlertDate; every other plan gets kToday minus one
            // year.
            if (plans.field("AlertType").asString() == ledger::kOnce) plans.field("LastAlertDate").clear();
            else plans.field("LastAlertDate").setAsDate(kToday.addYears(-1));
            plans.post();
        }
        check(ui::SaveTable(plans, ledger::kAccountPlanTable), "save plans");
    }

private:
    QTemporaryDir dir_;
};

// The fixture is built once, outside the loop and outside the timing.
void BM_RunDuePlansYearOverdue(benchmark::State& state) {
    PlanData data;
    int occurrences = 0;
    for (auto _ : state) {
        // Timing is paused for the reset because RunDuePlans writes the plans' LastAlertDate.
        // Without the reset, a later iteration would start from dates the previous run had already
        // moved.
        state.PauseTiming();
        data.makeYearOverdue();
        state.ResumeTiming();
        const ledger::DuePlanRun run = ledger::RunDuePlans(kUser, kToday, {});
        check(run.saved, "run due plans");
        // Only the last iteration's occurrence count is kept, and it becomes the reported counter.
        occurrences = run.occurrences;
    }
    state.counters["occurrences"] = occurrences;
}
// The run is fixed at three iterations because each one processes a full year of overdue plans.
BENCHMARK(BM_RunDuePlansYearOverdue)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
