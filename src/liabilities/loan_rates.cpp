/*
 * Loads, adds and deletes a loan's rate rows and carries each change through to the schedule and
 * the loan. LoadLoanRates, AddLoanRate and DeleteLoanRate each read the loan's rows through
 * RateFilter and make their changes inside SaveLoanChanges. AddLoanRate and DeleteLoanRate then
 * run applyHistory in that same unit: it saves the rate rows, reloads the loan and its schedule,
 * and recomputes the open instalments from the steps the in-memory rows hold. Only the instalments
 * whose values changed are written back, and the loan's Rate is set last.
 */
#include "liabilities/loan_rates.h"

#include "liabilities/loan_book.h"
#include "ui/progress_sink.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;
using engine::Value;

namespace {

// Saves the changed rate rows, then recomputes the loan's open instalments with the history the
// rows now hold and mirrors its latest rate in the loan: all inside the caller's unit of work.
bool applyHistory(int userNum, int loanId, Dataset& rates, ui::ProgressSink& progress) {
    // The rate rows are saved before anything else is read. A failed save returns false at once,
    // with the schedule and the loan untouched, and so fails the surrounding unit of work.
    if (!ui::SaveTable(rates, kAdjustRateTable)) return false;
    Dataset loan, schedule;
    const QString loanFilter =
        storage::UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(loanId);
    // The loan row is required. Its ReturnOnLoanMode picks the repayment method, and its own Rate
    // is the fallback for LatestRate.
    if (!ui::LoadMatchingRows(loan, kOnLoanAccountTable, loanFilter) || !loan.active() ||
        loan.isEmpty())
        return false;
    if (!ui::LoadMatchingRows(schedule, kOnLoanDetailTable, ScheduleFilter(userNum, loanId)) ||
        !schedule.active())
        return false;
    loan.first();
    const std::vector<RateStep> steps = RateStepsIn(rates);
    // A copy of the rows as read is kept so that the loop below rewrites only the rows that
    // differ. The comparison uses InstalmentRow's defaulted ==, so a change in any field, doubles
    // included, counts.
    const std::vector<InstalmentRow> before = ReadInstalments(schedule);
    std::vector<InstalmentRow> after = before;
    RecomputeOpenRows(after, RepayMethodOf(loan.field("ReturnOnLoanMode").asInteger()), steps);

    // The progress total is the number of rows from OpenTailStart on. Only changed rows advance
    // it, so the bar may stop short of the total.
    const int open = int(after.size()) - OpenTailStart(after);
    progress.begin(open, 0, kScheduleProgressTip);
    schedule.disableControls();
    schedule.first();
    // The dataset cursor and the vector index move together, so dataset row i must be the row that
    // ReadInstalments placed at index i.
    for (size_t i = 0; i < after.size(); ++i, schedule.next()) {
        if (after[i] == before[i]) continue;
        schedule.edit();
        WriteInstalment(schedule, after[i]);
        schedule.post();
        progress.advance();
    }
    schedule.enableControls();
    progress.end();
    if (!ui::SaveTable(schedule, kOnLoanDetailTable)) return false;

    loan.edit();
    // The loan's Rate becomes the rate of the latest dated step. With no steps it keeps its
    // current value.
    loan.field("Rate").setAsFloat(LatestRate(steps, loan.field("Rate").asFloat()));
    loan.post();
    return ui::SaveTable(loan, kOnLoanAccountTable);
}

// Appends and posts a rate row of the loan (saved by the caller).
void appendRate(Dataset& rates, int loanId, const QDate& from, double rate, const QString& remark) {
    rates.append();
    rates.field("OnloanID").setAsInteger(loanId);
    rates.field("Rate").setAsFloat(rate);
    rates.field("AdjustDate").setAsDate(from);
    rates.field("Remark").setAsString(remark);
    rates.post();
}

}  // namespace

QString RateFilter(int loanId) { return QStringLiteral("OnloanID=%1").arg(loanId); }

bool LoadLoanRates(Dataset& rates, int loanId, const QDate& loanStart, double loanRate) {
    if (!ui::LoadMatchingRows(rates, kAdjustRateTable, RateFilter(loanId)) || !rates.active())
        return false;
    // A loan that already has rows gets them back unchanged. Only an empty history receives the
    // opening row.
    if (!rates.isEmpty()) return true;
    if (SaveLoanChanges([&] {
            appendRate(rates, loanId, loanStart, loanRate, kOpeningRateRemark);
            return ui::SaveTable(rates, kAdjustRateTable);
        }))
        return true;
    // Not kept as if stored: no later save takes it along, and the next load builds it again.
    storage::DiscardUnsaved(rates, kAdjustRateTable);
    return false;
}

std::vector<RateStep> RateStepsIn(Dataset& rates) {
    std::vector<RateStep> steps;
    if (!rates.active()) return steps;
    // The current record is remembered and restored after the scan, so the caller's current row,
    // such as the one just appended, is kept. Only a positive record number is restored.
    const int at = rates.recNo();
    rates.disableControls();
    for (rates.first(); !rates.eof(); rates.next())
        steps.push_back({rates.field("AdjustDate").asDate(), rates.field("Rate").asFloat()});
    if (at > 0) rates.setRecNo(at);
    rates.enableControls();
    return steps;
}

std::vector<RateStep> LoanRateSteps(int loanId) {
    Dataset rates;
    if (!ui::LoadMatchingRows(rates, kAdjustRateTable, RateFilter(loanId))) return {};
    return RateStepsIn(rates);
}

// The checks run in a fixed order: blank rate, invalid date, negative rate. The first one that
// fails decides the message and the field. For example, a blank rate together with a blank date
// gives kEnterRate with RateField::Rate. A rate of 0 passes.
QString CheckRateInput(const std::optional<double>& rate, const QDate& from, RateField& field) {
    field = RateField::None;
    if (!rate) {
        field = RateField::Rate;
        return kEnterRate;
    }
    if (!from.isValid()) {
        field = RateField::Date;
        return kEnterRateDate;
    }
    if (*rate < 0) {
        field = RateField::Rate;
        return kRateNegative;
    }
    return {};
}

int AddLoanRate(int userNum, int loanId, const QDate& from, double rate, const QString& remark,
                ui::ProgressSink& progress) {
    Dataset rates;
    if (!ui::LoadMatchingRows(rates, kAdjustRateTable, RateFilter(loanId)) || !rates.active())
        return 0;
    int id = 0;
    const bool ok = SaveLoanChanges([&] {
        appendRate(rates, loanId, from, rate, remark);
        if (!applyHistory(userNum, loanId, rates, progress)) return false;
        // The RecordID is read only after every save in applyHistory has succeeded. RateStepsIn
        // restored the record position, so this is still the row appendRate posted.
        id = rates.field("RecordID").asInteger();
        return true;
    });
    return ok ? id : 0;
}

bool DeleteLoanRate(int userNum, int loanId, int rateRowId, ui::ProgressSink& progress) {
    Dataset rates;
    if (!ui::LoadMatchingRows(rates, kAdjustRateTable, RateFilter(loanId)) || !rates.active())
        return false;
    // With fewer than two rows the delete is refused, so the history never becomes empty. locate
    // also makes the matching row current for del.
    if (rates.recordCount() < 2 || !rates.locate("RecordID", Value(rateRowId))) return false;
    return SaveLoanChanges([&] {
        rates.del();
        return applyHistory(userNum, loanId, rates, progress);
    });
}

}  // namespace pelmora::liabilities
