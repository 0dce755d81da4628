// Random loans put through random steps (instalments repaid, rates changed, principal repaid
// early): after every step the open rows still repay exactly what is owed, repaid rows stay as
// they were and no amount turns negative.

#include <gtest/gtest.h>

#include <random>

#include "liabilities/loan_schedule.h"

namespace pelmora::liabilities {
namespace {

// How often each kind of step changed a schedule, so that the walk is seen to reach them all.
struct Reached {
    // rateChanges counts only rate steps that changed some row; prepayments counts every early
    // repayment applied, and paidOff those that paid all that was owed.
    int rateChanges = 0, prepayments = 0, paidOff = 0;
};

// One random loan together with the rate history it was built from. Each step changes rows_, and
// for rate changes also steps_, then checks the result against the rows as they were before the
// step.
class LoanWalk {
public:
    LoanWalk(std::mt19937& rng, Reached& reached) : rng_(rng), reached_(reached) {
        // Draws the method, a principal of 500 to 1,000,000 in steps of 500, and a start up to
        // 9,000 days after 2000-01-01. The rate is zero one time in five and otherwise 0.01 to 15
        // %, over 1 to 360 months.
        method_ = pick(0, 1) ? RepayMethod::EqualInstalment : RepayMethod::EqualPrincipal;
        principal_ = pick(1, 2000) * 500.0;
        start_ = QDate(2000, 1, 1).addDays(pick(0, 9000));
        const double rate = pick(0, 4) == 0 ? 0 : pick(1, 1500) / 100.0;
        // The opening rate is the first step, dated on the loan's start, so later recomputations
        // include it.
        steps_.push_back({start_, rate});
        rows_ = BuildSchedule(method_, principal_, MonthlyRate(rate), pick(1, 360), start_);
    }

    void step() {
        const std::vector<InstalmentRow> before = rows_;
        switch (pick(0, 3)) {
            case 0:
                repayNext();
                break;
            case 1:
                // May pick a row that is already repaid, or one after an open row; the latter
                // makes later prepayments refused with kLoanLaterRowRepaid.
                repayAnyOpen();
                break;
            case 2:
                changeRate();
                break;
            default:
                prepay();
                break;
        }
        check(before);
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    void repayNext() {
        for (InstalmentRow& r : rows_)
            if (!r.repaid) {
                r.repaid = true;
                return;
            }
    }

    void repayAnyOpen() {
        if (rows_.empty()) return;
        InstalmentRow& r = rows_[size_t(pick(0, int(rows_.size()) - 1))];
        r.repaid = true;
    }

    void changeRate() {
        const QDate last = rows_.empty() ? start_ : rows_.back().payDate;
        // Step dates range from 60 days before the start to 60 days after the last due date, so
        // steps before the first row and after the last one are drawn too.
        const QDate from = start_.addDays(pick(-60, int(start_.daysTo(last)) + 60));
        // The new rate is zero one time in six and otherwise 0.01 to 20 %.
        steps_.push_back({from, pick(0, 5) == 0 ? 0 : pick(1, 2000) / 100.0});
        const std::vector<InstalmentRow> before = rows_;
        RecomputeOpenRows(rows_, method_, steps_);
        if (rows_ != before) ++reached_.rateChanges;
    }

    void prepay() {
        if (rows_.empty()) return;
        QString refusal;
        // A refusal must name the right cause: every row repaid, or else a repaid row that follows
        // an open one.
        const PrepaymentStart s = StartPrepayment(rows_, start_, refusal);
        if (!refusal.isEmpty()) {
            const bool allRepaid =
                std::all_of(rows_.begin(), rows_.end(), [](const auto& r) { return r.repaid; });
            EXPECT_EQ(refusal, allRepaid ? kLoanAllRepaid : kLoanLaterRowRepaid);
            return;
        }
        PrepaymentInput in;
        in.payDate = s.payDate;
        const int share = pick(0, 10);
        // share sets the principal in tenths of what is owed: 10 pays it all, and 0 pays no
        // principal.
        in.corpus = share == 10 ? s.previousRemain : s.previousRemain * share / 10;
        in.accrual = s.accrual;
        // The rate is the one in force on the current due date under the history so far.
        in.annualRate = RateInForce(steps_, s.payDate, 0);
        // Months stay within three of the remaining count and never drop below 1.
        in.remainMonths = std::max(1, s.remainMonths + pick(-3, 3));
        in.startDate = s.payDate;
        PrepaymentField field;
        // Every input drawn here must pass the dialog's checks, so a refusal counts as a failure,
        // not a skipped step.
        ASSERT_EQ(CheckPrepayment(in, s.previousRemain, field), "");
        rows_ = ApplyPrepayment(rows_, s.current, in, method_, steps_);
        ++reached_.prepayments;
        if (share == 10) ++reached_.paidOff;
    }

    void check(const std::vector<InstalmentRow>& before) {
        // The tolerance scales with the principal: 1e-9 of 1,000,000 is 0.001.
        const double tolerance = principal_ * 1e-9;
        double repaid = 0, open = 0;
        for (const InstalmentRow& r : rows_) {
            (r.repaid ? repaid : open) += r.corpus;
            EXPECT_GE(r.corpus, -tolerance);
            EXPECT_GE(r.accrual, -tolerance);
            EXPECT_GE(r.payMoney, -tolerance);
            // The remaining principal may sit below zero by at most kPaidOffResidue.
            EXPECT_GE(r.remainCorpus, -kPaidOffResidue);
            EXPECT_GE(r.rate, 0);
        }
        // The open rows must repay exactly what the repaid rows have not.
        EXPECT_NEAR(open, principal_ - repaid, principal_ * 1e-9);
        if (!rows_.empty() && !rows_.back().repaid) {
            EXPECT_NEAR(rows_.back().remainCorpus, 0, tolerance);
        }
        // Every row that was repaid before the step must still exist and be unchanged; ASSERT_LT
        // stops before indexing past a schedule that shrank.
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].repaid) {
                ASSERT_LT(i, rows_.size());
                EXPECT_EQ(rows_[i], before[i]) << "repaid row " << i;
            }
    }

    std::mt19937& rng_;
    Reached& reached_;
    RepayMethod method_;
    double principal_;
    QDate start_;
    std::vector<RateStep> steps_;
    std::vector<InstalmentRow> rows_;
};

TEST(LoanSchedulePropertyTest, OpenRowsRepayWhatIsOwedAfterEveryStep) {
    // A fixed seed makes every run walk the same 40 loans of 15 steps each. The loops stop at the
    // first failure, so its trace names the loan and the step.
    std::mt19937 rng(20240315);
    Reached reached;
    for (int loan = 0; loan < 40 && !HasFailure(); ++loan) {
        LoanWalk walk(rng, reached);
        for (int step = 0; step < 15 && !HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "loan " << loan << " step " << step);
            walk.step();
        }
    }
    // The counts show the walk reached rate changes, early repayments and a payoff often enough
    // for the checks to mean something.
    EXPECT_GT(reached.rateChanges, 20);
    EXPECT_GT(reached.prepayments, 20);
    EXPECT_GT(reached.paidOff, 0);
}

}  // namespace
}  // namespace pelmora::liabilities
