// Early repayment in the data file: the ledger row through the ledger's writer, the schedule
// replaced from the current instalment on, and every refusal or failed save leaving loan,
// schedule, rates and ledger untouched.

#include "liabilities/loan_prepayment.h"

#include "liabilities/loan_fixture.h"
#include "platform/format.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities::test {
namespace {

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

// Every test here starts from an equal-principal loan with its first three instalments repaid, and
// from the dialog view OpenPrepayment built for it. The current instalment is therefore index 3,
// with 9,000 of principal owed.
class LoanPrepaymentStoreTest : public LoanTest {
protected:
    void SetUp() override {
        LoanTest::SetUp();
        loan = addLoan(input(RepayMethod::EqualPrincipal));
        markRepaid(loan, 3);
        // Clears the bank account's recalculation flag, so the booking test can see the commit set
        // it to 1.
        setAccountField(bank, "IsReCalcBalance", Value(0));
        QString refusal;
        // The refusal text goes into the failure message, so a refused opening shows why it was
        // refused.
        ASSERT_TRUE(OpenPrepayment(kUser, loan, view, refusal)) << refusal.toStdString();
    }
    ledger::LedgerEntry entry(double money) const {
        ledger::LedgerEntry e;
        // Dated 2024-05-10, five days before the current instalment's due date of 2024-05-15.
        e.date = QDate(2024, 5, 10);
        e.type = ledger::kPayout;
        e.money = money;
        e.source = QStringLiteral("房贷");
        e.happenTypeNum = mortgage;
        e.account = bank;
        e.familyMember = member;
        return e;
    }
    // Fills the input in field order: payment date, principal, then the view's accrual, rate and
    // remaining months, with the current due date as the start of the regenerated rows.
    PrepaymentInput prepay(double corpus) const {
        return {QDate(2024, 5, 10),      corpus,
                view.start.accrual,      view.annualRate,
                view.start.remainMonths, view.start.payDate};
    }
    PrepaymentOutcome commit(const ledger::LedgerEntry& e, const PrepaymentInput& in) {
        ui::NoProgress none;
        // field receives the input a refusal points at and stays None otherwise.
        return CommitPrepayment(kUser, loan, e, in, field, none);
    }
    static QString money(double v) { return FormatFloat(QStringLiteral(",0.00;-,0.00"), v); }

    int loan = 0;
    PrepaymentView view;
    PrepaymentField field = PrepaymentField::None;
};

TEST_F(LoanPrepaymentStoreTest, TheDialogStartsFromTheFirstOpenInstalment) {
    EXPECT_EQ(view.loanId, loan);
    EXPECT_EQ(view.method, 2);
    EXPECT_EQ(view.account, bank);
    EXPECT_EQ(view.familyMember, member);
    EXPECT_DOUBLE_EQ(view.annualRate, 6);
    EXPECT_EQ(view.start.current, 3);
    EXPECT_EQ(view.start.payDate, QDate(2024, 5, 15));
    EXPECT_EQ(view.start.previousDate, QDate(2024, 4, 15));
    EXPECT_EQ(money(view.start.previousRemain), "9,000.00");
    // 1,045 is the 1,000 of principal due each month plus 45 of interest, which is 9,000 times the
    // monthly 0.005.
    EXPECT_EQ(money(view.start.payMoney), "1,045.00");
    // Eight instalments of the twelve follow the current one.
    EXPECT_EQ(view.start.remainMonths, 8);
}

TEST_F(LoanPrepaymentStoreTest, TheRepaymentIsBookedAndTheScheduleReplaced) {
    const std::vector<int> idsBefore = storedIds(loan);
    // 4,045 pays 4,000 of principal early plus the 45 of interest due; the entry money and the
    // principal are passed separately.
    ASSERT_EQ(commit(entry(4045), prepay(4000)), PrepaymentOutcome::Done);

    Dataset ledgerRows;
    ASSERT_TRUE(ui::LoadTable(ledgerRows, ledger::kQuorvexTable, QString()));
    ASSERT_EQ(ledgerRows.recordCount(), 1);
    EXPECT_EQ(ledgerRows.field("Type").asString(), "支出");
    EXPECT_DOUBLE_EQ(ledgerRows.field("Money").asFloat(), 4045);
    EXPECT_DOUBLE_EQ(ledgerRows.field("PayOut").asFloat(), 4045);
    // Since it is the only ledger row, this payout alone sets both running balances to minus its
    // amount.
    EXPECT_DOUBLE_EQ(ledgerRows.field("banlance").asFloat(), -4045);
    EXPECT_DOUBLE_EQ(ledgerRows.field("RealBalance").asFloat(), -4045);
    EXPECT_EQ(ledgerRows.field("AccountName").asString(), "工行");
    EXPECT_EQ(ledgerRows.field("FamilyMemberName").asString(), "张三");
    EXPECT_EQ(ledgerRows.field("Source").asString(), "房贷");
    EXPECT_EQ(ledgerRows.field("RecordDate").asDate(), QDate(2024, 5, 10));
    // The commit marks the account for a balance recalculation, which SetUp had cleared.
    EXPECT_EQ(accountValue(bank, "IsReCalcBalance").intValue(), 1);

    const std::vector<InstalmentRow> rows = stored(loan);
    ASSERT_EQ(rows.size(), 12u);
    const std::vector<int> idsAfter = storedIds(loan);
    // The three repaid rows keep their record ids, so they are not rewritten; only the rows from
    // the current one on are replaced.
    EXPECT_EQ(std::vector<int>(idsAfter.begin(), idsAfter.begin() + 3),
              std::vector<int>(idsBefore.begin(), idsBefore.begin() + 3));
    EXPECT_TRUE(rows[3].repaid);
    EXPECT_EQ(money(rows[3].payMoney), "4,045.00");
    // The 9,000 owed less the 4,000 paid early leaves 5,000, which the eight following rows repay
    // at 625 each.
    EXPECT_EQ(money(rows[3].remainCorpus), "5,000.00");
    EXPECT_NEAR(rows[3].rate, 0.005, 1e-15);
    double corpus = 0;
    for (size_t i = 4; i < rows.size(); ++i) {
        EXPECT_FALSE(rows[i].repaid);
        EXPECT_EQ(money(rows[i].corpus), "625.00");
        corpus += rows[i].corpus;
    }
    EXPECT_EQ(money(corpus), "5,000.00");
    // The first regenerated row falls a month after the current due date, not a month after the
    // payment date.
    EXPECT_EQ(rows[4].payDate, QDate(2024, 6, 15));
}

TEST_F(LoanPrepaymentStoreTest, RepayingAllThatIsOwedEndsTheSchedule) {
    // 9,045 clears the 9,000 owed plus the interest, so no rows follow the current one and the
    // schedule shrinks to 4.
    ASSERT_EQ(commit(entry(9045), prepay(9000)), PrepaymentOutcome::Done);
    const std::vector<InstalmentRow> rows = stored(loan);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(money(rows.back().remainCorpus), "0.00");
}

// One refused case. change turns the valid entry and input into the refused ones, message is the
// only prompt expected, and field is the input the refusal points at.
struct Refusal {
    const char* name;
    std::function<void(ledger::LedgerEntry&, PrepaymentInput&)> change;
    QString message;
    PrepaymentField field;
};

class LoanPrepaymentRefusedTest : public LoanPrepaymentStoreTest,
                                  public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoanPrepaymentRefusedTest, WritesNothing) {
    ledger::LedgerEntry e = entry(1045);
    PrepaymentInput in = prepay(1000);
    GetParam().change(e, in);
    // The snapshot is taken after the change, so only the commit itself could alter the stored
    // tables.
    const std::string before = storedLoanTables();
    EXPECT_EQ(commit(e, in), PrepaymentOutcome::Refused);
    EXPECT_EQ(field, GetParam().field);
    EXPECT_EQ(seams.prompter.texts(), QStringList{GetParam().message});
    EXPECT_EQ(storedLoanTables(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LoanPrepaymentRefusedTest,
    ::testing::Values(Refusal{"NoCategory", [](auto& e, auto&) { e.source.clear(); },
                              "请选择收支分类！", PrepaymentField::Category},
                      Refusal{"NoAccount", [](auto& e, auto&) { e.account = 0; },
                              "请选择所属帐户！", PrepaymentField::Account},
                      Refusal{"NoAmount", [](auto& e, auto&) { e.money.reset(); }, "请输入金额！",
                              PrepaymentField::Amount},
                      Refusal{"MoreThanIsOwed", [](auto&, auto& in) { in.corpus = 9100.0; },
                              kCorpusTooLarge, PrepaymentField::Corpus},
                      Refusal{"NoMonths", [](auto&, auto& in) { in.remainMonths.reset(); },
                              kMonthsMissing, PrepaymentField::Months}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoanPrepaymentStoreTest, ARepaidLaterRowOrAFullyRepaidLoanIsRefused) {
    const std::vector<int> ids = storedIds(loan);
    // Repaying row 6 while rows 3 to 5 are still open puts a repaid row after an open one.
    ASSERT_TRUE(SetInstalmentRepaid(kUser, ids[6], true));
    const std::string before = storedLoanTables();
    EXPECT_EQ(commit(entry(1045), prepay(1000)), PrepaymentOutcome::Refused);
    EXPECT_EQ(storedLoanTables(), before);
    markRepaid(loan, 12);
    QString refusal;
    // With all twelve rows repaid, OpenPrepayment returns false and hands its refusal back through
    // the string. The only prompt shown is the later-row refusal from the commit above.
    EXPECT_FALSE(OpenPrepayment(kUser, loan, view, refusal));
    EXPECT_EQ(refusal, kLoanAllRepaid);
    EXPECT_EQ(seams.prompter.texts(), QStringList{kLoanLaterRowRepaid});
}

TEST_F(LoanPrepaymentStoreTest, AFailedSaveOfAnyTableLeavesEverythingAsItWas) {
    Dataset rates;
    // Stores the opening rate before any snapshot is taken, so that rate row is already part of
    // every before state.
    ASSERT_TRUE(LoadLoanRates(rates, loan, QDate(2024, 1, 15), 6));
    for (const char* table : {"Quorvex", "AccountManage", "OnLoanDetail"}) {
        SCOPED_TRACE(table);
        seams.prompter.asked.clear();
        const std::string before = storedLoanTables();
        // Each pass makes saves of one table fail; the commit must then report Failed, show one
        // error prompt and leave all five snapshot tables unchanged.
        failSavesOf(table);
        EXPECT_EQ(commit(entry(4045), prepay(4000)), PrepaymentOutcome::Failed);
        allowSaves();
        EXPECT_EQ(storedLoanTables(), before);
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    }
    // Nothing of the failed attempts is left to be saved later.
    ASSERT_EQ(commit(entry(4045), prepay(4000)), PrepaymentOutcome::Done);
    // One ledger row and twelve schedule rows show that none of the three failed commits left rows
    // behind.
    EXPECT_EQ(column(ledger::kQuorvexTable, QString(), "RecordID").size(), 1u);
    EXPECT_EQ(stored(loan).size(), 12u);
}

}  // namespace
}  // namespace pelmora::liabilities::test
