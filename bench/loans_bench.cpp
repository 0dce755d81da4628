// Loans on a data file with 50 loans of 360 monthly instalments each (18,000 schedule rows), the
// user's terms and a rate history per loan:
//   - BM_OpenLoanWindow: the loan window created and shown on those 50 loans, its first loan's
//     schedule in the lower grid, then closed;
//   - BM_RateChangeOnThirtyYearLoan: a rate added to a 360-month loan whose first 120 rows are
//     repaid: the 240 open rows recomputed with the history, the schedule, the rate row and the
//     loan saved together (the rate alternates, so every iteration changes every open row);
//   - BM_MarkInstalmentRepaid: one schedule row marked and unmarked in turn, one row saved: the
//     cost of a commit of the data file on the machine, which the figures above include;
//   - BM_AddThirtyYearLoan: a new 30-year loan with its whole schedule generated and saved in
//     one unit of work (the loan and 360 rows); it runs last, as it adds loans.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "bench_support.h"
#include "liabilities/loan_book.h"
#include "liabilities/loan_manage_window.h"
#include "liabilities/loan_rates.h"
#include "platform/widgets/qt_seams.h"
#include "ui/progress_sink.h"
#include "storage/app_state.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace {

using pelmora::bench::check;
using pelmora::engine::Dataset;
namespace liabilities = pelmora::liabilities;
namespace storage = pelmora::storage;
namespace ui = pelmora::ui;

constexpr int kUser = 1;
constexpr int kLoans = 50;
constexpr int kThirtyYears = 12;  // the term code of "30年(360期)"

liabilities::LoanInput thirtyYears(int n) {
    liabilities::LoanInput in;
    in.accountName = QStringLiteral("房贷%1").arg(n);
    in.loanType = liabilities::LoanKinds().front();
    in.assetType = 1;
    in.assetValue = 1500000;
    in.principal = 800000 + n * 1000;
    in.rate = 4.9;
    in.method = n % 2 ? 1 : 2;
    in.termType = kThirtyYears;
    in.startDate = QDateTime(QDate(2015, 1, 1 + n % 28), QTime(9, 0));
    return in;
}

class LoanData {
public:
    LoanData() {
        pelmora::bench::openNewDataFile(
            dir_.filePath(QStringLiteral("FinanceData.FDB")),
            {"OnLoanAccount", "OnLoanDetail", "Months", "AdjustRate", "AccountManage",
             "FamilyMember", "GoodType", "ReturnMode"});
        pelmora::appState().CurrentUserNum = kUser;
        pelmora::bench::appendRows(liabilities::kLoanTermTable, kUser, 1, [](Dataset& ds, int) {
            ds.field("MonthsType").setAsInteger(kThirtyYears);
            ds.field("MonthsName").setAsString(QStringLiteral("30年(360期)"));
            ds.field("Months").setAsInteger(360);
            ds.field("IsSys").setAsInteger(1);
        });
        pelmora::ui::NoProgress none;
        for (int n = 0; n < kLoans; ++n) {
            const int id = liabilities::AddLoan(kUser, thirtyYears(n), 360, none);
            check(id > 0, "add loan");
            if (n == 0) firstLoan = id;
            Dataset rates;
            check(liabilities::LoadLoanRates(rates, id, QDate(2015, 1, 1), 4.9), "opening rate");
        }
        Dataset schedule;
        check(ui::LoadTable(schedule, liabilities::kOnLoanDetailTable,
                                 liabilities::ScheduleFilter(kUser, firstLoan)),
              "load schedule");
        for (int i = 0; i < 120; ++i, schedule.next()) {
            if (i == 0) schedule.first();
            schedule.edit();
            schedule.field("BGiveBack").setAsInteger(1);
            schedule.post();
        }
        check(ui::SaveTable(schedule, liabilities::kOnLoanDetailTable), "mark repaid");
    }
    ~LoanData() { storage::releaseContainerDataSet(); }

    int firstLoan = 0;

private:
    QTemporaryDir dir_{pelmora::bench::scratchDir().filePath(QStringLiteral("loans-XXXXXX"))};
};

LoanData& data() {
    static LoanData loans;
    return loans;
}

void BM_OpenLoanWindow(benchmark::State& state) {
    data();
    int shown = 0;
    for (auto _ : state) {
        auto window = std::make_unique<liabilities::TFm_OnLoanManage>();
        window->show();
        QApplication::processEvents();
        shown = window->scheduleGrid()->rowCount();
        window.reset();
    }
    state.counters["schedule_rows"] = shown;
}
BENCHMARK(BM_OpenLoanWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RateChangeOnThirtyYearLoan(benchmark::State& state) {
    const int loan = data().firstLoan;
    pelmora::ui::NoProgress none;
    int n = 0;
    for (auto _ : state) {
        const double rate = n++ % 2 ? 5.4 : 4.41;
        check(liabilities::AddLoanRate(kUser, loan, QDate(2025, 6, 1), rate, QString(), none) > 0,
              "add rate");
    }
}
BENCHMARK(BM_RateChangeOnThirtyYearLoan)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MarkInstalmentRepaid(benchmark::State& state) {
    Dataset schedule;
    check(ui::LoadTable(schedule, liabilities::kOnLoanDetailTable,
                             liabilities::ScheduleFilter(kUser, data().firstLoan)),
          "load schedule");
    schedule.last();
    const int row = schedule.field("RecordID").asInteger();
    bool repaid = false;
    for (auto _ : state)
        check(liabilities::SetInstalmentRepaid(kUser, row, repaid = !repaid), "mark");
}
BENCHMARK(BM_MarkInstalmentRepaid)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddThirtyYearLoan(benchmark::State& state) {
    data();
    pelmora::ui::NoProgress none;
    int n = kLoans;
    for (auto _ : state)
        check(liabilities::AddLoan(kUser, thirtyYears(n++), 360, none) > 0, "add loan");
}
BENCHMARK(BM_AddThirtyYearLoan)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return pelmora::bench::runBenchmarks<QApplication>(
        argc, argv, &pelmora::platform::installChineseFontSubstitutes);
}
