// A loan's rate history in the data file: the opening rate, rates added and deleted, the open
// rows recomputed with the whole history in date order and the loan's rate following the latest.

#include <cmath>

#include "liabilities/loan_fixture.h"
#include "platform/format.h"

namespace pelmora::liabilities::test {
namespace {

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

// Each test starts from the equal-instalment 12,000 loan with its opening rate stored by
// LoadLoanRates; rows holds the schedule as it was stored before any change.
class LoanRateTest : public LoanTest {
protected:
    void SetUp() override {
        LoanTest::SetUp();
        loan = addLoan(input());
        Dataset rates;
        ASSERT_TRUE(LoadLoanRates(rates, loan, QDate(2024, 1, 15), 6));
        rows = stored(loan);
    }
    int addRate(const QDate& from, double rate) {
        ui::NoProgress none;
        // Every added rate carries the same remark; a non-positive id fails the test through
        // EXPECT_GT.
        const int id = AddLoanRate(kUser, loan, from, rate, QStringLiteral("调息"), none);
        EXPECT_GT(id, 0);
        return id;
    }
    static QString money(double v) { return FormatFloat(QStringLiteral(",0.00;-,0.00"), v); }

    int loan = 0;
    std::vector<InstalmentRow> rows;
};

TEST_F(LoanRateTest, TheHistoryStartsWithTheOpeningRateOnce) {
    Dataset rates;
    // Loading again after SetUp has already loaded must not add a second opening row.
    ASSERT_TRUE(LoadLoanRates(rates, loan, QDate(2024, 1, 15), 6));
    EXPECT_EQ(rates.recordCount(), 1);
    EXPECT_EQ(rates.field("Remark").asString(), kOpeningRateRemark);
    EXPECT_EQ(rates.field("AdjustDate").asDate(), QDate(2024, 1, 15));
    EXPECT_DOUBLE_EQ(rates.field("Rate").asFloat(), 6);
}

// An opening rate that could not be stored is not kept in the list as if it were: nothing saved
// later takes it along, and the next opening builds it again.
TEST_F(LoanRateTest, AnOpeningRateThatCouldNotBeStoredIsNotKept) {
    // A second loan whose rates have not been loaded, so its opening rate is not yet stored.
    const int other = addLoan(input(RepayMethod::EqualPrincipal));
    Dataset rates;
    // While saves of the rate table fail, the load returns false after one prompt, yet the dataset
    // stays open and empty with no pending changes.
    failSavesOf("AdjustRate");
    EXPECT_FALSE(LoadLoanRates(rates, other, QDate(2024, 1, 15), 6));
    allowSaves();
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(rates.active());
    EXPECT_EQ(rates.recordCount(), 0);
    EXPECT_FALSE(rates.hasChanges());
    EXPECT_TRUE(column(kAdjustRateTable, RateFilter(other), "RecordID").isEmpty());
    // Once saves work again, the next load stores the opening rate with its remark.
    ASSERT_TRUE(LoadLoanRates(rates, other, QDate(2024, 1, 15), 6));
    EXPECT_EQ(column(kAdjustRateTable, RateFilter(other), "Remark"),
              QStringList{kOpeningRateRemark});
}

TEST_F(LoanRateTest, ANewRateRecomputesTheOpenRowsOnly) {
    markRepaid(loan, 6);
    // A 7.2 % rate from the seventh due date, with six rows repaid, gives a monthly 0.006. On
    // about 6,089.77 owed that is 36.54 of interest, the same row the schedule test works out.
    addRate(rows[6].payDate, 7.2);
    const std::vector<InstalmentRow> after = stored(loan);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(after[size_t(i)].payMoney, rows[size_t(i)].payMoney);
    EXPECT_EQ(money(after[6].accrual), "36.54");
    EXPECT_EQ(money(after[6].corpus), "999.84");
    EXPECT_EQ(money(after[6].remainCorpus), "5,089.93");
    EXPECT_NEAR(after[6].rate, 0.006, 1e-15);
    // The loan row's rate follows the new step.
    EXPECT_DOUBLE_EQ(loanValue(loan, "Rate").floatValue(), 7.2);
}

TEST_F(LoanRateTest, TheLoansRateIsTheLatestDatedNotTheLastEntered) {
    // The later-dated step is entered first and an earlier one after it; the loan keeps 7.2
    // because that step has the latest date.
    addRate(rows[8].payDate, 7.2);
    addRate(rows[3].payDate, 5.4);
    EXPECT_DOUBLE_EQ(loanValue(loan, "Rate").floatValue(), 7.2);
    const std::vector<InstalmentRow> after = stored(loan);
    // Rows before the 5.4 step stay at 6 %. Rows from its date take 5.4 % up to the 7.2 step,
    // which applies from row 8 on.
    EXPECT_NEAR(after[2].rate, MonthlyRate(6), 1e-15);
    EXPECT_NEAR(after[3].rate, MonthlyRate(5.4), 1e-15);
    EXPECT_NEAR(after[8].rate, MonthlyRate(7.2), 1e-15);
}

TEST_F(LoanRateTest, ADeletedRateNoLongerApplies) {
    const int later = addRate(rows[8].payDate, 7.2);
    // A middle step from the fifth due date, deleted below so that only 6 % and the later 7.2 %
    // remain.
    const int middle = addRate(rows[4].payDate, 4.8);
    ui::NoProgress none;
    ASSERT_TRUE(DeleteLoanRate(kUser, loan, middle, none));
    // 6 % up to the eighth instalment, then 7.2 % on the 4,080.06 left: 1,035.36 a month.
    const std::vector<InstalmentRow> after = stored(loan);
    // Rows before the 7.2 step compare equal to the originals, so the deleted step leaves no trace
    // in them.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(after[size_t(i)], rows[size_t(i)]) << i;
    const struct {
        int row;
        const char *payMoney, *accrual, *corpus, *remainCorpus;
    } worked[] = {
        {8, "1,035.36", "24.48", "1,010.88", "3,069.18"},
        {9, "1,035.36", "18.42", "1,016.95", "2,052.23"},
        {11, "1,035.36", "6.18", "1,029.19", "0.00"},
    };
    for (const auto& w : worked) {
        const InstalmentRow& r = after[size_t(w.row)];
        EXPECT_EQ(money(r.payMoney), w.payMoney) << w.row;
        EXPECT_EQ(money(r.accrual), w.accrual) << w.row;
        EXPECT_EQ(money(r.corpus), w.corpus) << w.row;
        // The last row's remaining principal may be a tiny negative, so its absolute value is
        // compared.
        EXPECT_EQ(money(std::abs(r.remainCorpus)), w.remainCorpus) << w.row;
        EXPECT_NEAR(r.rate, 0.006, 1e-15) << w.row;
    }
    // With the later step also gone, only the opening 6 % is left, so the loan rate and every
    // payment go back to their first values.
    ASSERT_TRUE(DeleteLoanRate(kUser, loan, later, none));
    EXPECT_DOUBLE_EQ(loanValue(loan, "Rate").floatValue(), 6);
    const std::vector<InstalmentRow> back = stored(loan);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(money(back[i].payMoney), money(rows[i].payMoney)) << i;
}

TEST_F(LoanRateTest, TheOnlyRateIsNotDeleted) {
    // The only rate row is the opening one SetUp stored.
    const QString opening = column(kAdjustRateTable, QString(), "RecordID").front();
    ui::NoProgress none;
    // Deleting the only rate is refused without any prompt, and the row stays.
    EXPECT_FALSE(DeleteLoanRate(kUser, loan, opening.toInt(), none));
    EXPECT_EQ(column(kAdjustRateTable, QString(), "RecordID"), QStringList{opening});
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST(LoanRateInputTest, TheEntryDialogsChecks) {
    RateField field = RateField::None;
    // A blank rate is refused and points at the rate field.
    EXPECT_EQ(CheckRateInput(std::nullopt, QDate(2024, 5, 1), field), kEnterRate);
    EXPECT_EQ(field, RateField::Rate);
    EXPECT_EQ(CheckRateInput(5.0, QDate(), field), kEnterRateDate);
    EXPECT_EQ(field, RateField::Date);
    EXPECT_EQ(CheckRateInput(-0.1, QDate(2024, 5, 1), field), kRateNegative);
    // Zero passes, since only a negative rate is refused; an accepted input gives an empty
    // message.
    EXPECT_EQ(CheckRateInput(0.0, QDate(2024, 5, 1), field), "");
}

TEST_F(LoanRateTest, AFailedSaveLeavesRatesScheduleAndLoanAsTheyWere) {
    // Saves fail on each table in turn. AddLoanRate must then return 0, show one prompt and leave
    // all the snapshot tables unchanged.
    for (const char* table : {"AdjustRate", "OnLoanDetail", "OnLoanAccount"}) {
        SCOPED_TRACE(table);
        seams.prompter.asked.clear();
        const std::string before = storedLoanTables();
        failSavesOf(table);
        ui::NoProgress none;
        EXPECT_EQ(AddLoanRate(kUser, loan, rows[6].payDate, 7.2, QString(), none), 0);
        allowSaves();
        EXPECT_EQ(storedLoanTables(), before);
        EXPECT_EQ(seams.prompter.asked.size(), 1u);
    }
}

}  // namespace
}  // namespace pelmora::liabilities::test
