// The schedule arithmetic: worked loans by both methods, the due dates, rate changes on the open
// rows, early repayments and what is refused.

#include "liabilities/loan_schedule.h"

#include <gtest/gtest.h>

#include <numeric>

#include "platform/format.h"

namespace pelmora::liabilities {
namespace {

const QString kGridMoney = QStringLiteral(",0.00;-,0.00");

// Formats as the schedule grid does: grouped thousands, two decimals, and a minus sign for
// negatives.
QString money(double v) { return FormatFloat(kGridMoney, v); }

// A row as the schedule grid shows it: date, payment, principal, interest, remaining, repaid.
QString shown(const InstalmentRow& r) {
    // The repaid mark brings its own leading space, so an open row ends right after the remaining
    // principal.
    return QStringLiteral("%1 %2 %3 %4 %5%6")
        .arg(r.payDate.toString(QStringLiteral("yyyy-MM-dd")), money(r.payMoney), money(r.corpus),
             money(r.accrual), money(r.remainCorpus),
             r.repaid ? QStringLiteral(" 已还") : QString());
}

// Adds up field over the rows from index from to the end, so a caller can total only the rows
// after a given instalment.
double sum(const std::vector<InstalmentRow>& rows, double InstalmentRow::*field, size_t from = 0) {
    double total = 0;
    for (size_t i = from; i < rows.size(); ++i) total += rows[i].*field;
    return total;
}

// Marks the first count rows repaid; count must not exceed rows.size().
void markRepaid(std::vector<InstalmentRow>& rows, int count) {
    for (int i = 0; i < count; ++i) rows[size_t(i)].repaid = true;
}

// The start of every twelve-month test loan; its first due date is 2024-02-15.
const QDate kStart(2024, 1, 15);

// One worked loan: its first and last rows in the shown() form and its total interest as the grid
// formats it.
struct WorkedLoan {
    const char* name;
    RepayMethod method;
    double principal;
    double annualPercent;
    int months;
    QString firstRow, lastRow;
    QString totalInterest;
};

class WorkedLoanTest : public ::testing::TestWithParam<WorkedLoan> {};

TEST_P(WorkedLoanTest, RowsAndTotalsShowAsWorkedOut) {
    const WorkedLoan& w = GetParam();
    const std::vector<InstalmentRow> rows =
        BuildSchedule(w.method, w.principal, MonthlyRate(w.annualPercent), w.months, kStart);
    ASSERT_EQ(rows.size(), size_t(w.months));
    EXPECT_EQ(shown(rows.front()), w.firstRow);
    EXPECT_EQ(shown(rows.back()), w.lastRow);
    EXPECT_EQ(money(sum(rows, &InstalmentRow::accrual)), w.totalInterest);
    // The principal parts must add up to the whole principal within 1e-6.
    EXPECT_NEAR(sum(rows, &InstalmentRow::corpus), w.principal, 1e-6);
    for (const InstalmentRow& r : rows) {
        EXPECT_DOUBLE_EQ(r.rate, MonthlyRate(w.annualPercent));
        EXPECT_FALSE(r.repaid);
        if (w.method == RepayMethod::EqualInstalment) {
            // Equal instalments must give exactly the same payment on every row, not just close
            // ones.
            EXPECT_EQ(r.payMoney, rows.front().payMoney);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loans, WorkedLoanTest,
    ::testing::Values(WorkedLoan{"TwelveThousandEqualInstalments", RepayMethod::EqualInstalment,
                                 12000, 6, 12, "2024-02-15 1,032.80 972.80 60.00 11,027.20",
                                 "2025-01-15 1,032.80 1,027.66 5.14 0.00", "393.57"},
                      WorkedLoan{"TwelveThousandEqualPrincipal", RepayMethod::EqualPrincipal, 12000,
                                 6, 12, "2024-02-15 1,060.00 1,000.00 60.00 11,000.00",
                                 "2025-01-15 1,005.00 1,000.00 5.00 0.00", "390.00"},
                      WorkedLoan{"MortgageOverTwentyYears", RepayMethod::EqualInstalment, 100000,
                                 6.12, 240, "2024-02-15 723.37 213.37 510.00 99,786.63",
                                 "2044-01-15 723.37 719.70 3.67 0.00", "73,609.07"},
                      WorkedLoan{"RateZeroEqualInstalments", RepayMethod::EqualInstalment, 12000, 0,
                                 12, "2024-02-15 1,000.00 1,000.00 0.00 11,000.00",
                                 "2025-01-15 1,000.00 1,000.00 0.00 0.00", "0.00"},
                      WorkedLoan{"RateZeroEqualPrincipal", RepayMethod::EqualPrincipal, 12000, 0,
                                 12, "2024-02-15 1,000.00 1,000.00 0.00 11,000.00",
                                 "2025-01-15 1,000.00 1,000.00 0.00 0.00", "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoanScheduleTest, TheMonthlyRateOfAnAnnualPercent) {
    // MonthlyRate divides the annual percent by 1,200: 6.12 gives 0.0051, which also shows as
    // 0.0051 to four places.
    EXPECT_NEAR(MonthlyRate(6.12), 0.0051, 1e-15);
    EXPECT_EQ(FormatFloat(QStringLiteral(",0.0000"), MonthlyRate(6.12)), "0.0051");
}

TEST(LoanScheduleTest, TheLastRemainingPrincipalNeverShowsAMinusSign) {
    // Built with 0.005 directly, the same rate that MonthlyRate(6) gives.
    const std::vector<InstalmentRow> rows =
        BuildSchedule(RepayMethod::EqualInstalment, 12000, 0.005, 12, kStart);
    EXPECT_LT(std::abs(rows.back().remainCorpus), 1e-6);
    EXPECT_EQ(money(rows.back().remainCorpus), "0.00");
    // A tiny negative left by rounding formats as 0.00, with no minus sign.
    EXPECT_EQ(money(-2.5e-10), "0.00");
}

TEST(LoanScheduleTest, DueDatesAreCountedFromTheStartAndClampedToShortMonths) {
    // Thirteen months from 31 January 2008. Each due date adds whole months to the start, not to
    // the previous due date, so 29 February 2008 is followed by 31 March rather than 29 March, and
    // short months clamp to their last day.
    const std::vector<InstalmentRow> rows =
        BuildSchedule(RepayMethod::EqualPrincipal, 1200, 0.005, 13, QDate(2008, 1, 31));
    const QDate expected[] = {{2008, 2, 29},  {2008, 3, 31},  {2008, 4, 30},  {2008, 5, 31},
                              {2008, 6, 30},  {2008, 7, 31},  {2008, 8, 31},  {2008, 9, 30},
                              {2008, 10, 31}, {2008, 11, 30}, {2008, 12, 31}, {2009, 1, 31},
                              {2009, 2, 28}};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].payDate, expected[i]) << i;
}

TEST(LoanScheduleTest, NoMonthsGiveNoRows) {
    // Zero or negative months give an empty schedule for either method.
    EXPECT_TRUE(BuildSchedule(RepayMethod::EqualInstalment, 1000, 0.005, 0, kStart).empty());
    EXPECT_TRUE(BuildSchedule(RepayMethod::EqualPrincipal, 1000, 0.005, -3, kStart).empty());
}

TEST(LoanScheduleTest, TheStoredMethodCodes) {
    // Code 1 means equal instalments; both 2 and 0 give equal principal.
    EXPECT_EQ(RepayMethodOf(1), RepayMethod::EqualInstalment);
    EXPECT_EQ(RepayMethodOf(2), RepayMethod::EqualPrincipal);
    EXPECT_EQ(RepayMethodOf(0), RepayMethod::EqualPrincipal);
}

// ---- rate changes

std::vector<InstalmentRow> twelveThousand(RepayMethod method) {
    // 12,000 at 6 % over 12 months from kStart, the loan that most tests below change.
    return BuildSchedule(method, 12000, MonthlyRate(6), 12, kStart);
}

TEST(LoanRateChangeTest, ARateFromRowSevenRecomputesTheRestAfterSixRepaidRows) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    // Six repaid rows leave about 6,089.77 owed. From the seventh due date 7.2 % applies, a
    // monthly 0.006, so the first open row has 36.54 of interest and each of the last six rows
    // pays 1,036.38.
    markRepaid(rows, 6);
    const std::vector<InstalmentRow> before = rows;
    RecomputeOpenRows(rows, RepayMethod::EqualInstalment, {{kStart, 6}, {rows[6].payDate, 7.2}});
    EXPECT_EQ(shown(rows[6]), "2024-08-15 1,036.38 999.84 36.54 5,089.93");
    EXPECT_EQ(money(rows.back().remainCorpus), "0.00");
    EXPECT_NEAR(rows[6].rate, 0.006, 1e-15);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[size_t(i)], before[size_t(i)]) << "repaid row " << i;
    // The open principal parts still add up to what was owed after the last repaid row.
    EXPECT_NEAR(sum(rows, &InstalmentRow::corpus, 6), before[5].remainCorpus, 1e-6);
}

TEST(LoanRateChangeTest, ARateFromRowSevenGivesTheSameRowsWithNothingRepaid) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    const std::vector<InstalmentRow> before = rows;
    // With nothing repaid, the rows before the step keep 6 % and give the same figures, so the row
    // from the step date on matches the case above.
    RecomputeOpenRows(rows, RepayMethod::EqualInstalment, {{kStart, 6}, {rows[6].payDate, 7.2}});
    for (int i = 0; i < 6; ++i) EXPECT_EQ(shown(rows[size_t(i)]), shown(before[size_t(i)])) << i;
    EXPECT_EQ(shown(rows[6]), "2024-08-15 1,036.38 999.84 36.54 5,089.93");
}

TEST(LoanRateChangeTest, RepaidRowsAndAPrepaymentAreKept) {
    // Three instalments paid, then 4,000 of principal paid early: a later rate change recomputes
    // only what follows the repayment, from the principal it left.
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualPrincipal);
    markRepaid(rows, 3);
    // Four thousand of principal plus the 45 of interest due on the 9,000 owed, with 8 months to
    // follow from the current due date.
    PrepaymentInput in{rows[3].payDate, 4000.0, 45.0, 6, 8, rows[3].payDate};
    rows = ApplyPrepayment(rows, 3, in, RepayMethod::EqualPrincipal, {});
    const std::vector<InstalmentRow> paid(rows.begin(), rows.begin() + 4);
    // The 7.2 % step starts on the due date of row 6, 2024-08-15.
    RecomputeOpenRows(rows, RepayMethod::EqualPrincipal, {{kStart, 6}, {rows[6].payDate, 7.2}});
    EXPECT_EQ(std::vector<InstalmentRow>(rows.begin(), rows.begin() + 4), paid);
    // After the prepayment 5,000 is owed, repaid at 625 in each of the 8 rows.
    EXPECT_NEAR(sum(rows, &InstalmentRow::corpus, 4), 5000, 1e-6);
    EXPECT_EQ(shown(rows[4]), "2024-06-15 650.00 625.00 25.00 4,375.00");
    // Row 6 owes interest on the 3,750 left after two rows of 625, at the monthly 0.006: 22.50, so
    // it pays 647.50. Row 4 still pays 25, which is 0.005 on 5,000.
    EXPECT_EQ(shown(rows[6]), "2024-08-15 647.50 625.00 22.50 3,125.00");
}

TEST(LoanRateChangeTest, StepsApplyInDateOrderWhateverTheOrderOfEntry) {
    std::vector<InstalmentRow> inOrder = twelveThousand(RepayMethod::EqualInstalment);
    std::vector<InstalmentRow> shuffled = inOrder;
    const QDate d4 = inOrder[3].payDate, d9 = inOrder[8].payDate;
    // The same steps given sorted and shuffled must produce identical rows.
    RecomputeOpenRows(inOrder, RepayMethod::EqualInstalment, {{kStart, 6}, {d4, 5}, {d9, 8}});
    RecomputeOpenRows(shuffled, RepayMethod::EqualInstalment, {{d9, 8}, {kStart, 6}, {d4, 5}});
    EXPECT_EQ(inOrder, shuffled);
    EXPECT_NEAR(inOrder[3].rate, MonthlyRate(5), 1e-15);
    EXPECT_NEAR(inOrder[8].rate, MonthlyRate(8), 1e-15);
    // LatestRate also picks the step with the latest date, not the last one given.
    EXPECT_DOUBLE_EQ(LatestRate({{d9, 8}, {kStart, 6}, {d4, 5}}, 0), 8);
}

TEST(LoanRateChangeTest, OfStepsOfOneDateTheOneEnteredLaterWins) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualPrincipal);
    // Of two steps on the same date the later one, 4.8 %, wins, so the first row owes 12,000 ×
    // 0.004 = 48 of interest on 1,000 of principal.
    RecomputeOpenRows(rows, RepayMethod::EqualPrincipal, {{kStart, 6}, {kStart, 4.8}});
    EXPECT_EQ(shown(rows[0]), "2024-02-15 1,048.00 1,000.00 48.00 11,000.00");
    EXPECT_DOUBLE_EQ(LatestRate({{kStart, 6}, {kStart, 4.8}}, 0), 4.8);
    EXPECT_DOUBLE_EQ(RateInForce({{kStart, 6}, {kStart, 4.8}}, rows[0].payDate, 0), 4.8);
}

TEST(LoanRateChangeTest, AStepAfterTheLastRowChangesNothing) {
    for (RepayMethod method : {RepayMethod::EqualInstalment, RepayMethod::EqualPrincipal}) {
        std::vector<InstalmentRow> rows = twelveThousand(method);
        const std::vector<InstalmentRow> before = rows;
        // A step dated after the last due date of 2025-01-15 leaves every row as it was shown
        // before.
        RecomputeOpenRows(rows, method, {{kStart, 6}, {QDate(2030, 1, 1), 9}});
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(shown(rows[i]), shown(before[i])) << i;
    }
}

TEST(LoanRateChangeTest, ARateOfZeroRepaysTheRestInEqualParts) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    markRepaid(rows, 6);
    const double owed = rows[5].remainCorpus;
    // The history holds only a zero step from the seventh due date, so each of the six open rows
    // repays a sixth of what was owed, with no interest.
    RecomputeOpenRows(rows, RepayMethod::EqualInstalment, {{rows[6].payDate, 0}});
    for (size_t i = 6; i < rows.size(); ++i) {
        EXPECT_NEAR(rows[i].corpus, owed / 6, 1e-9);
        EXPECT_EQ(rows[i].accrual, 0);
    }
}

TEST(LoanRateChangeTest, AnAllRepaidScheduleIsLeftAlone) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    markRepaid(rows, 12);
    const std::vector<InstalmentRow> before = rows;
    // A 9 % history applied to a fully repaid schedule changes no row.
    RecomputeOpenRows(rows, RepayMethod::EqualInstalment, {{kStart, 9}});
    EXPECT_EQ(rows, before);
}

// ---- early repayment

TEST(LoanPrepaymentTest, EqualPrincipalAfterThreeRepaidRows) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualPrincipal);
    markRepaid(rows, 3);
    QString refusal;
    // With three rows repaid the current instalment is index 3. There are 9,000 owed before it,
    // 1,000 principal and 45 interest due on it, and 8,000 left and 8 months after it.
    const PrepaymentStart start = StartPrepayment(rows, kStart, refusal);
    ASSERT_TRUE(refusal.isEmpty());
    EXPECT_EQ(start.current, 3);
    EXPECT_EQ(start.previousDate, rows[2].payDate);
    EXPECT_EQ(money(start.previousRemain), "9,000.00");
    EXPECT_EQ(money(start.corpus), "1,000.00");
    EXPECT_EQ(money(start.accrual), "45.00");
    EXPECT_EQ(money(start.remain), "8,000.00");
    EXPECT_EQ(start.remainMonths, 8);

    // 4,000 of principal is paid early on 2024-05-10, with the 45 of interest, eight months to
    // follow and the current due date as their start.
    PrepaymentInput in{QDate(2024, 5, 10), 4000.0, 45.0, 6, start.remainMonths, start.payDate};
    const std::vector<InstalmentRow> after =
        ApplyPrepayment(rows, start.current, in, RepayMethod::EqualPrincipal, {});
    ASSERT_EQ(after.size(), rows.size()) << "as many rows as the term";
    QStringList lines;
    for (size_t i = 3; i < after.size(); ++i) lines << shown(after[i]);
    // The current row becomes a repaid row dated on the payment day. The 5,000 left is spread as
    // 625 over eight rows a month apart from 2024-06-15, with interest falling by 3.125 a month
    // from 25.
    EXPECT_EQ(lines, (QStringList{
                         "2024-05-10 4,045.00 4,000.00 45.00 5,000.00 已还",
                         "2024-06-15 650.00 625.00 25.00 4,375.00",
                         "2024-07-15 646.88 625.00 21.88 3,750.00",
                         "2024-08-15 643.75 625.00 18.75 3,125.00",
                         "2024-09-15 640.63 625.00 15.63 2,500.00",
                         "2024-10-15 637.50 625.00 12.50 1,875.00",
                         "2024-11-15 634.38 625.00 9.38 1,250.00",
                         "2024-12-15 631.25 625.00 6.25 625.00",
                         "2025-01-15 628.13 625.00 3.13 0.00",
                     }));
    EXPECT_EQ(money(sum(after, &InstalmentRow::corpus, 4)), "5,000.00");
    // Interest on the regenerated rows is 3.125 × (8 + 7 + … + 1) = 112.50.
    EXPECT_EQ(money(sum(after, &InstalmentRow::accrual, 4)), "112.50");
    EXPECT_EQ(money(sum(after, &InstalmentRow::payMoney, 4)), "5,112.50");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[size_t(i)], rows[size_t(i)]);
    // The repaid row keeps the monthly rate of the 6 % it was given.
    EXPECT_NEAR(after[3].rate, 0.005, 1e-15);
}

TEST(LoanPrepaymentTest, TheFirstInstalmentStartsFromTheWholePrincipal) {
    const std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    QString refusal;
    const PrepaymentStart start = StartPrepayment(rows, kStart, refusal);
    ASSERT_TRUE(refusal.isEmpty());
    EXPECT_EQ(start.current, 0);
    // With no row repaid, the previous date is the start passed in and the whole 12,000 is owed.
    EXPECT_EQ(start.previousDate, kStart);
    EXPECT_EQ(money(start.previousRemain), "12,000.00");
    EXPECT_EQ(money(start.remain), "11,027.20");
    EXPECT_EQ(start.remainMonths, 11);

    // Unchanged, the current instalment becomes a repaid row and the rest is the same loan.
    PrepaymentInput in{start.payDate,      start.corpus, start.accrual, 6,
                       start.remainMonths, start.payDate};
    const std::vector<InstalmentRow> after =
        ApplyPrepayment(rows, 0, in, RepayMethod::EqualInstalment, {});
    ASSERT_EQ(after.size(), 12u);
    EXPECT_TRUE(after[0].repaid);
    EXPECT_EQ(money(after[0].remainCorpus), "11,027.20");
    // Repeating the current instalment's own figures reproduces every later row.
    for (size_t i = 1; i < after.size(); ++i) EXPECT_EQ(shown(after[i]), shown(rows[i])) << i;
}

TEST(LoanPrepaymentTest, RepayingEverythingWritesNoFurtherRows) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualInstalment);
    markRepaid(rows, 2);
    QString refusal;
    const PrepaymentStart start = StartPrepayment(rows, kStart, refusal);
    for (double corpus :
         {start.previousRemain, start.previousRemain + 0.004, start.previousRemain - 0.004}) {
        // Blank months and a blank start date pass when nothing remains owed, unlike in the
        // refusals below.
        PrepaymentInput in{start.payDate, corpus, start.accrual, 6, std::nullopt, QDate()};
        PrepaymentField field;
        EXPECT_EQ(CheckPrepayment(in, start.previousRemain, field), "") << corpus;
        const std::vector<InstalmentRow> after =
            ApplyPrepayment(rows, 2, in, RepayMethod::EqualInstalment, {});
        // Nothing follows the repaid current row, so the two old rows plus it make three.
        ASSERT_EQ(after.size(), 3u);
        EXPECT_TRUE(after[2].repaid);
        EXPECT_EQ(money(after[2].remainCorpus), "0.00");
    }
}

TEST(LoanPrepaymentTest, TheRegeneratedRowsFollowTheRateHistory) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualPrincipal);
    markRepaid(rows, 3);
    PrepaymentInput in{rows[3].payDate, 4000.0, 45.0, 6, 8, rows[3].payDate};
    // A 12 % step from 2024-09-01 falls between the due dates of rows 6 and 7.
    const std::vector<RateStep> history{{kStart, 6}, {QDate(2024, 9, 1), 12}};
    const std::vector<InstalmentRow> after =
        ApplyPrepayment(rows, 3, in, RepayMethod::EqualPrincipal, history);
    EXPECT_NEAR(after[6].rate, 0.005, 1e-15);
    EXPECT_NEAR(after[7].rate, 0.01, 1e-15);
    // Row 8 owes 2,500 after four rows of 625 since the prepayment. At the monthly 0.01 that is 25
    // of interest, 650 in all, with 1,875 left.
    EXPECT_EQ(shown(after[8]), "2024-10-15 650.00 625.00 25.00 1,875.00");
}

// A refused input, with its expected message and the field the refusal points at.
struct Refused {
    const char* name;
    PrepaymentInput input;
    QString message;
    PrepaymentField field;
};

class LoanPrepaymentRefusalTest : public ::testing::TestWithParam<Refused> {};

// The principal owed before the current instalment is 9,000.
TEST_P(LoanPrepaymentRefusalTest, IsRefusedWithItsMessage) {
    PrepaymentField field = PrepaymentField::None;
    EXPECT_EQ(CheckPrepayment(GetParam().input, 9000, field), GetParam().message);
    EXPECT_EQ(field, GetParam().field);
}

const QDate kDay(2024, 5, 15);

// Each case changes one field of an input that would otherwise pass; 9,000.01 shows that a cent
// over what is owed is refused.
INSTANTIATE_TEST_SUITE_P(Inputs, LoanPrepaymentRefusalTest,
                         ::testing::Values(Refused{"MoreThanIsOwed",
                                                   {kDay, 9000.01, 45.0, 6, 8, kDay},
                                                   kCorpusTooLarge,
                                                   PrepaymentField::Corpus},
                                           Refused{"NegativePrincipal",
                                                   {kDay, -1.0, 45.0, 6, 8, kDay},
                                                   kCorpusNegative,
                                                   PrepaymentField::Corpus},
                                           Refused{"NegativeInterest",
                                                   {kDay, 100.0, -1.0, 6, 8, kDay},
                                                   kAccrualNegative,
                                                   PrepaymentField::Accrual},
                                           Refused{"NegativeRate",
                                                   {kDay, 100.0, 45.0, -0.5, 8, kDay},
                                                   kRateNegative,
                                                   PrepaymentField::Rate},
                                           Refused{"NoMonthsWhilePrincipalRemains",
                                                   {kDay, 100.0, 45.0, 6, 0, kDay},
                                                   kMonthsMissing,
                                                   PrepaymentField::Months},
                                           Refused{"BlankMonths",
                                                   {kDay, 100.0, 45.0, 6, std::nullopt, kDay},
                                                   kMonthsMissing,
                                                   PrepaymentField::Months},
                                           Refused{"BlankPrincipal",
                                                   {kDay, std::nullopt, 45.0, 6, 8, kDay},
                                                   kEnterCorpus,
                                                   PrepaymentField::Corpus},
                                           Refused{"BlankInterest",
                                                   {kDay, 100.0, std::nullopt, 6, 8, kDay},
                                                   kEnterAccrual,
                                                   PrepaymentField::Accrual},
                                           Refused{"BlankPayDate",
                                                   {QDate(), 100.0, 45.0, 6, 8, kDay},
                                                   kEnterPayDate,
                                                   PrepaymentField::PayDate},
                                           Refused{"BlankStartDate",
                                                   {kDay, 100.0, 45.0, 6, 8, QDate()},
                                                   kEnterStartDate,
                                                   PrepaymentField::StartDate}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoanPrepaymentTest, ASchedulePaidToTheEndOrPaidAheadIsRefused) {
    std::vector<InstalmentRow> rows = twelveThousand(RepayMethod::EqualPrincipal);
    QString refusal;
    // A schedule with every row repaid has no current instalment.
    markRepaid(rows, 12);
    StartPrepayment(rows, kStart, refusal);
    EXPECT_EQ(refusal, kLoanAllRepaid);

    rows = twelveThousand(RepayMethod::EqualPrincipal);
    markRepaid(rows, 2);
    // With rows 0 and 1 repaid, repaying row 7 ahead leaves a repaid row after the open row 2.
    rows[7].repaid = true;
    StartPrepayment(rows, kStart, refusal);
    EXPECT_EQ(refusal, kLoanLaterRowRepaid);
}

}  // namespace
}  // namespace pelmora::liabilities
