/*
 * Does the arithmetic of repayment schedules on in-memory rows, with no state shared between
 * calls. BuildSchedule lays out a fresh schedule. RecomputeOpenRows rewrites only the rows after
 * the last repaid one, taking each row's rate from the history through byDate and stepOn;
 * RateInForce and LatestRate read the history in the same order. Early repayment runs in three
 * steps: StartPrepayment finds the current instalment, CheckPrepayment validates the user's input
 * against it, and ApplyPrepayment cuts the schedule there, adds the repaid row and rebuilds the
 * rest with BuildSchedule and RecomputeOpenRows.
 */
#include "liabilities/loan_schedule.h"

#include <algorithm>
#include <cmath>

#include "ledger/linked_entry.h"
#include "platform/dates.h"

namespace pelmora::liabilities {

namespace {

// Steps in date order, those of one date in the order given.
std::vector<RateStep> byDate(std::vector<RateStep> steps) {
    // stable_sort keeps steps of the same date in the order given. Because stepOn takes the last
    // step not after the day, the later one wins: with (1 Jan, 5) then (1 Jan, 6), a row due on 1
    // Jan gets 6.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const RateStep& a, const RateStep& b) { return a.from < b.from; });
    return steps;
}

// The step in force on `day` among steps in date order; null when none is.
const RateStep* stepOn(const std::vector<RateStep>& ordered, const QDate& day) {
    const RateStep* found = nullptr;
    for (const RateStep& s : ordered) {
        // The loop stops at the first step dated after the day; since the steps are sorted, no
        // later one can apply. When either date is invalid the test is skipped and the step counts
        // as in force, so an invalid day ends on the last step.
        if (s.from.isValid() && day.isValid() && s.from > day) break;
        found = &s;
    }
    return found;
}

}  // namespace

// Only the value 1 maps to equal instalments. Every other stored value, 0 included, maps to equal
// principal.
RepayMethod RepayMethodOf(int returnOnLoanMode) {
    return returnOnLoanMode == int(RepayMethod::EqualInstalment) ? RepayMethod::EqualInstalment
                                                                 : RepayMethod::EqualPrincipal;
}

double MonthlyRate(double annualPercent) { return annualPercent / 100 / 12; }

double EqualInstalment(double principal, double monthlyRate, int months) {
    if (monthlyRate == 0) return principal / months;
    // exp(n·ln(1+i)) is (1+i)^n. For example, 10000 at 0.005 over 12 months gives growth ≈ 1.06168
    // and an instalment ≈ 860.66.
    const double growth = std::exp(months * std::log(1 + monthlyRate));
    return principal * monthlyRate * growth / (growth - 1);
}

std::vector<InstalmentRow> BuildSchedule(RepayMethod method, double principal, double monthlyRate,
                                         int months, const QDate& start) {
    std::vector<InstalmentRow> rows;
    if (months < 1) return rows;
    rows.reserve(size_t(months));
    double owed = principal;
    const double instalment = method == RepayMethod::EqualInstalment
                                  ? EqualInstalment(principal, monthlyRate, months)
                                  : principal / months;
    double paid = 0;
    for (int k = 1; k <= months; ++k) {
        InstalmentRow row;
        row.payDate = AddMonthsClamped(k, start);
        row.rate = monthlyRate;
        if (method == RepayMethod::EqualInstalment) {
            // Interest is charged on the principal owed before this row, then the principal part
            // reduces it. With 10000 at 0.005 over 12 months, row 1 has accrual 50, corpus 810.66
            // and leaves 9189.34 owed.
            row.accrual = owed * monthlyRate;
            row.corpus = instalment - row.accrual;
            owed -= row.corpus;
            row.payMoney = instalment;
            row.remainCorpus = owed;
        } else {
            row.corpus = instalment;
            // Interest falls as principal is repaid. With 12000 over 12 months at 0.005, row 1 is
            // 1000 + 60 = 1060 and row 2 is 1000 + 55 = 1055.
            row.accrual = monthlyRate * (principal - paid);
            paid += row.corpus;
            row.payMoney = row.corpus + row.accrual;
            row.remainCorpus = principal - paid;
        }
        rows.push_back(row);
    }
    return rows;
}

int OpenTailStart(const std::vector<InstalmentRow>& rows) {
    // The scan runs from the end, so the last repaid row decides the result. With repaid flags
    // T,F,T,F it returns 3.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        if (rows[size_t(i)].repaid) return i + 1;
    return 0;
}

double PrincipalBefore(const std::vector<InstalmentRow>& rows, int index) {
    if (index > 0) return rows[size_t(index - 1)].remainCorpus;
    // The first row's principal part plus what remains after it is the principal owed before it.
    // An empty vector gives 0.
    return rows.empty() ? 0 : rows.front().corpus + rows.front().remainCorpus;
}

void RecomputeOpenRows(std::vector<InstalmentRow>& rows, RepayMethod method,
                       std::vector<RateStep> steps) {
    const int start = OpenTailStart(rows);
    const int count = int(rows.size()) - start;
    // Nothing is recomputed when the vector is empty or its last row is repaid.
    if (count <= 0) return;
    steps = byDate(std::move(steps));
    double owed = PrincipalBefore(rows, start);
    // The equal-principal part is fixed once from the principal owed at the start of the tail,
    // whatever the rows' earlier principal parts were.
    const double equalPart = owed / count;
    double instalment = 0;
    double rateBefore = 0;
    for (int k = 0; k < count; ++k) {
        InstalmentRow& row = rows[size_t(start + k)];
        const RateStep* step = stepOn(steps, row.payDate);
        // A row due before every step keeps the monthly rate it already stored.
        const double rate = step ? MonthlyRate(step->annualPercent) : row.rate;
        row.rate = rate;
        row.accrual = owed * rate;
        if (method == RepayMethod::EqualInstalment) {
            // The instalment is recomputed only at the first open row and where the rate changes,
            // from the principal owed then over the rows left. For example, with 12 open rows and
            // a new rate at k = 6, it becomes EqualInstalment(owed, rate, 6). Between changes
            // payMoney stays level.
            if (k == 0 || rate != rateBefore) instalment = EqualInstalment(owed, rate, count - k);
            row.corpus = instalment - row.accrual;
            row.payMoney = instalment;
        } else {
            row.corpus = equalPart;
            row.payMoney = row.corpus + row.accrual;
        }
        owed -= row.corpus;
        row.remainCorpus = owed;
        rateBefore = rate;
    }
}

// The steps are taken by value, so sorting leaves the caller's vector untouched.
double RateInForce(std::vector<RateStep> steps, const QDate& day, double fallback) {
    steps = byDate(std::move(steps));
    const RateStep* step = stepOn(steps, day);
    return step ? step->annualPercent : fallback;
}

double LatestRate(const std::vector<RateStep>& steps, double fallback) {
    const std::vector<RateStep> ordered = byDate(steps);
    return ordered.empty() ? fallback : ordered.back().annualPercent;
}

PrepaymentStart StartPrepayment(const std::vector<InstalmentRow>& rows, const QDate& loanStart,
                                QString& refusal) {
    PrepaymentStart s;
    refusal.clear();
    const auto open =
        std::find_if(rows.begin(), rows.end(), [](const InstalmentRow& r) { return !r.repaid; });
    // An empty vector also ends here, with kLoanAllRepaid.
    if (open == rows.end()) {
        refusal = kLoanAllRepaid;
        return s;
    }
    // Any repaid row after the current one refuses the repayment. With flags T,F,T, the current
    // instalment is index 1 and the repaid row at index 2 refuses it.
    if (std::any_of(open + 1, rows.end(), [](const InstalmentRow& r) { return r.repaid; })) {
        refusal = kLoanLaterRowRepaid;
        return s;
    }
    s.current = int(open - rows.begin());
    const InstalmentRow& row = *open;
    s.previousDate = s.current > 0 ? rows[size_t(s.current - 1)].payDate : loanStart;
    s.previousRemain = PrincipalBefore(rows, s.current);
    s.corpus = row.corpus;
    s.accrual = row.accrual;
    // remain is derived from the principal owed before the row minus its principal part, not taken
    // from the row's stored remainCorpus.
    s.remain = s.previousRemain - s.corpus;
    s.payMoney = row.payMoney;
    s.payDate = row.payDate;
    // The current instalment itself is not counted. With 12 rows and current = 3, the value is 8.
    s.remainMonths = int(rows.size()) - s.current - 1;
    return s;
}

QString CheckPrepayment(const PrepaymentInput& input, double previousRemain,
                        PrepaymentField& field) {
    field = PrepaymentField::None;
    auto refuse = [&field](PrepaymentField f, const QString& message) {
        field = f;
        return message;
    };
    if (!input.payDate.isValid()) return refuse(PrepaymentField::PayDate, kEnterPayDate);
    if (!input.corpus) return refuse(PrepaymentField::Corpus, kEnterCorpus);
    if (!input.accrual) return refuse(PrepaymentField::Accrual, kEnterAccrual);
    const double corpus = *input.corpus;
    if (corpus < 0) return refuse(PrepaymentField::Corpus, kCorpusNegative);
    // A principal part up to half a cent above what is owed is still accepted.
    if (corpus > previousRemain + kPaidOffResidue)
        return refuse(PrepaymentField::Corpus, kCorpusTooLarge);
    if (*input.accrual < 0) return refuse(PrepaymentField::Accrual, kAccrualNegative);
    if (input.annualRate < 0) return refuse(PrepaymentField::Rate, kRateNegative);
    // The months and start date are needed only while more than kPaidOffResidue would remain.
    // Paying everything off leaves both optional.
    if (previousRemain - corpus > kPaidOffResidue) {
        if (input.remainMonths.value_or(0) < 1)
            return refuse(PrepaymentField::Months, kMonthsMissing);
        if (!input.startDate.isValid()) return refuse(PrepaymentField::StartDate, kEnterStartDate);
    }
    return {};
}

double PrepaymentAmount(double corpus, double accrual) {
    return ledger::LinkedAmount(corpus + accrual);
}

std::vector<InstalmentRow> ApplyPrepayment(const std::vector<InstalmentRow>& rows, int current,
                                           const PrepaymentInput& input, RepayMethod method,
                                           const std::vector<RateStep>& steps) {
    // The rows before the current instalment are copied unchanged. The current row and every row
    // after it are replaced.
    std::vector<InstalmentRow> out(rows.begin(), rows.begin() + current);
    const double corpus = input.corpus.value_or(0);
    const double accrual = input.accrual.value_or(0);
    const double remain = PrincipalBefore(rows, current) - corpus;
    const double rate = MonthlyRate(input.annualRate);
    InstalmentRow repayment;
    repayment.payDate = input.payDate;
    repayment.corpus = corpus;
    repayment.accrual = accrual;
    repayment.payMoney = PrepaymentAmount(corpus, accrual);
    repayment.remainCorpus = remain;
    repayment.rate = rate;
    repayment.repaid = true;
    out.push_back(repayment);
    if (remain <= kPaidOffResidue) return out;
    const std::vector<InstalmentRow> rest =
        BuildSchedule(method, remain, rate, input.remainMonths.value_or(0), input.startDate);
    out.insert(out.end(), rest.begin(), rest.end());
    // The new repayment row is marked repaid, so OpenTailStart lands just after it and only the
    // new rows are recomputed. Where a step covers a new row's due date, the step's rate replaces
    // the input's rate.
    RecomputeOpenRows(out, method, steps);
    return out;
}

}  // namespace pelmora::liabilities
