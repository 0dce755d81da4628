// Insurance without its window: the end of payment, the fixed lists, the editors' checks, and the
// policies with their payments (the payments following the current policy, deleting a policy with
// its payments, the ledger entry a payment proposes).

#include <gtest/gtest.h>

#include "liabilities/claims_fixture.h"
#include "liabilities/insurance_book.h"
#include "support/table_rows.h"

namespace pelmora::liabilities {
namespace {

// Each case adds whole years to the start date. When that day does not exist in the target month,
// the expected end is the month's last day: 2008-02-29 plus 1 year gives 2009-02-28, but plus 4
// years lands on 2012-02-29. Zero years returns the start itself, and an invalid start stays
// invalid.
TEST(InsuranceEndDateTest, StartPlusWholeYearsClampedToTheMonth) {
    struct Case {
        QDate start;
        int years;
        QDate end;
    };
    const Case cases[] = {
        {QDate(2008, 1, 31), 1, QDate(2009, 1, 31)}, {QDate(2008, 2, 29), 1, QDate(2009, 2, 28)},
        {QDate(2008, 2, 29), 4, QDate(2012, 2, 29)}, {QDate(2010, 6, 15), 20, QDate(2030, 6, 15)},
        {QDate(2010, 6, 15), 0, QDate(2010, 6, 15)}, {QDate(), 5, QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsuranceEndDate(c.start, c.years), c.end) << c.start.toString().toStdString();
    // Day numbers count from 1899-12-30 as day 0, so 2009-02-28 is day 39872. The window test
    // compares the stored EndDate against this same function.
    EXPECT_EQ(DayNumberOfDate(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(DayNumberOfDate(QDate(2009, 2, 28)), 39872);
}

// A code missing from its list, such as 15 among the ways of payment or 0 among the charge types,
// is expected to yield an empty name rather than a failure.
TEST(InsuranceListsTest, CodesShowTheirNames) {
    struct Case {
        const std::vector<CodeName>& list;
        int code;
        QString name;
    };
    const Case cases[] = {
        {WaysOfPayment(), 10, QStringLiteral("月缴")},
        {WaysOfPayment(), 20, QStringLiteral("季缴")},
        {WaysOfPayment(), 30, QStringLiteral("半年缴")},
        {WaysOfPayment(), 40, QStringLiteral("年缴")},
        {WaysOfPayment(), 15, QString()},
        {ChargeTypes(), 1, QStringLiteral("商保缴费")},
        {ChargeTypes(), 2, QStringLiteral("商保返还")},
        {ChargeTypes(), 0, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(NameOfCode(c.list, c.code), c.name) << c.code;
    // The preset insurer list is expected to hold twelve names. The window test checks the company
    // combo box against the same count.
    EXPECT_EQ(PresetInsurers().size(), 12);
    EXPECT_EQ(PresetInsurers().front(), QStringLiteral("中国人寿保险公司"));
    // A premium payment is an outflow and a refund is income. The ledger proposal test below
    // relies on this through its income flag.
    EXPECT_FALSE(PaymentIsIncome(kPremiumPaid));
    EXPECT_TRUE(PaymentIsIncome(kRefund));
}

// Each case breaks one field only, so the expected message names that field. A name made of a
// space counts as empty. An empty premium and a premium of zero or below give different messages,
// and an empty result means the input is accepted.
TEST(InsuranceChecksTest, NameHolderThenAPositivePremium) {
    struct Case {
        const char* name;
        const char* holder;
        const char* premium;
        QString message;
    };
    const Case cases[] = {
        {" ", "张三", "100", kPolicyNameEmpty},
        {"寿险", "", "100", QStringLiteral("投保人不能为空，请输入！")},
        {"寿险", "张三", "", kPremiumEmpty},
        {"寿险", "张三", "0", kAmountNotPositive},
        {"寿险", "张三", "-12", kAmountNotPositive},
        {"寿险", "张三", "1200", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPolicy(QString::fromUtf8(c.name), QString::fromUtf8(c.holder),
                              QString::fromUtf8(c.premium)),
                  c.message)
            << c.name << '/' << c.holder << '/' << c.premium;
    // The payment amount has its own check: empty and non-positive give different messages, and
    // 300 passes with an empty string.
    EXPECT_EQ(CheckPayment(QString()), kEnterAmountShort);
    EXPECT_EQ(CheckPayment(QStringLiteral("0")), kAmountNotPositive);
    EXPECT_EQ(CheckPayment(QStringLiteral("300")), QString());
}

// Builds on the claims fixture and creates empty Insurance and InsuranceDetail tables before each
// test, so every row comes from the helpers below.
class InsuranceBookTest : public pelmora::liabilities::test::ClaimsTest {
protected:
    void SetUp() override {
        ClaimsTest::SetUp();
        for (const char* t : {"Insurance", "InsuranceDetail"})
            pelmora::test::createCatalogueTable(t);
    }
    // Appends a policy owned by kUser with a fixed holder and yearly payment (code 40), and
    // returns the new row's id. Tests use that id both as a payment's InsuranceID and as the value
    // listedPolicyId reports.
    static int addPolicy(const QString& name, int account, double premium) {
        return pelmora::test::appendRow(kInsuranceTable, [&](engine::Dataset& ds) {
            ds.field("UserNum").setAsInteger(kUser);
            ds.field("InsuranceName").setAsString(name);
            ds.field("PolicyHolder").setAsString(QStringLiteral("张三"));
            ds.field("AccountID").setAsInteger(account);
            ds.field("PreCharge").setAsFloat(premium);
            ds.field("WaysOfPayment").setAsInteger(40);
        });
    }
    // Appends a payment tied to the given policy id. kind is a charge type code such as
    // kPremiumPaid or kRefund.
    static int addPayment(int policy, int kind, double money) {
        return pelmora::test::appendRow(kInsuranceDetailTable, [&](engine::Dataset& ds) {
            ds.field("InsuranceID").setAsInteger(policy);
            ds.field("ChargeType").setAsInteger(kind);
            ds.field("ChargeMoney").setAsFloat(money);
        });
    }
};

// Two policies with three payments: after load the first policy is current, so only its two
// payments are listed.
TEST_F(InsuranceBookTest, PaymentsFollowTheCurrentPolicyAndShowTheirKinds) {
    const int life = addPolicy(QStringLiteral("寿险"), bank, 1200);
    const int car = addPolicy(QStringLiteral("车险"), cash, 3000);
    addPayment(life, kPremiumPaid, 1200);
    addPayment(life, kRefund, 300);
    addPayment(car, kPremiumPaid, 3000);
    InsuranceBook book(kUser);
    ASSERT_TRUE(book.load());
    // WayName is computed from code 40, the yearly name in the charge list test.
    EXPECT_EQ(book.policies().field("WayName").asString(), QStringLiteral("年缴"));
    EXPECT_EQ(book.policies().field("AccountText").asString(), QString());  // no 帐号 stored
    ASSERT_EQ(book.payments().recordCount(), 2);
    EXPECT_EQ(book.payments().field("KindName").asString(), QStringLiteral("商保缴费"));
    // Money is split by kind: the premium row fills PaidMoney and leaves RefundMoney null, while
    // the refund row, last in the list, shows 300 as RefundMoney.
    EXPECT_EQ(book.payments().field("PaidMoney").asFloat(), 1200);
    EXPECT_TRUE(book.payments().field("RefundMoney").isNull());
    book.payments().last();
    EXPECT_EQ(book.payments().field("RefundMoney").asFloat(), 300);

    // After the car policy is located, followCurrentPolicy relists the payments for it:
    // listedPolicyId becomes car and its single payment shows.
    ASSERT_TRUE(book.policies().locate("RecordID", engine::Value(car)));
    book.followCurrentPolicy();
    EXPECT_EQ(book.listedPolicyId(), car);
    EXPECT_EQ(book.payments().recordCount(), 1);
}

// A new payment is prefilled from the current policy, taking the premium 1200 as its amount and
// the policy's bank account. Switching to cash before saving makes the proposed ledger entry use
// cash.
TEST_F(InsuranceBookTest, APaymentProposesItsEntryWithTheAccountChosenForIt) {
    // The member shares the policy holder's name and is the member the proposal is expected to
    // carry.
    const int member = pelmora::test::addFamilyMember(QStringLiteral("张三"), kUser);
    addPolicy(QStringLiteral("寿险"), bank, 1200);
    InsuranceBook book(kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.appendPayment(QDate(2024, 3, 15)));
    EXPECT_EQ(book.payments().field("ChargeMoney").asFloat(), 1200);
    EXPECT_EQ(book.payments().field("AccountID").asInteger(), bank);
    book.payments().field("AccountID").setAsInteger(cash);
    book.payments().post();
    std::vector<LinkedProposal> proposed;
    // With true and the noting callback, savePayment hands its proposals to the proposed vector;
    // one saved payment yields exactly one.
    ASSERT_TRUE(book.savePayment(true, noting(&proposed)));
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_FALSE(proposed[0].income);
    EXPECT_EQ(proposed[0].account, cash);
    EXPECT_EQ(proposed[0].member, member);
    // The proposal refers back to the saved payment by its RecordID and carries the kind
    // "Insurance", the amount and the payment date.
    EXPECT_EQ(proposed[0].recordNumber, book.payments().field("RecordID").asInteger());
    EXPECT_EQ(proposed[0].kind, QStringLiteral("Insurance"));
    EXPECT_EQ(proposed[0].amount, 1200);
    EXPECT_EQ(proposed[0].date, QDate(2024, 3, 15));
}

// gone is located and followed so that deletePolicy acts on it and its two payments, while kept
// keeps one payment.
TEST_F(InsuranceBookTest, DeletingAPolicyTakesItsPaymentsInOneUnit) {
    const int kept = addPolicy(QStringLiteral("车险"), cash, 3000);
    addPayment(kept, kPremiumPaid, 3000);
    const int gone = addPolicy(QStringLiteral("寿险"), bank, 1200);
    addPayment(gone, kPremiumPaid, 1200);
    addPayment(gone, kRefund, 300);
    InsuranceBook book(kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.policies().locate("RecordID", engine::Value(gone)));
    book.followCurrentPolicy();

    // With saves of the policy table failing, the delete returns false even after a Yes. All three
    // payment rows and both policies remain, so payments are not removed without their policy.
    pelmora::test::failSavesOf(kInsuranceTable);
    seams.prompter.answers = {platform::Answer::Yes};
    EXPECT_FALSE(book.deletePolicy());
    pelmora::test::allowSaves();
    EXPECT_EQ(rowCount(kInsuranceDetailTable), 3);
    EXPECT_EQ(book.policies().recordCount(), 2);

    // On the second attempt saves are allowed: the question asked is kDeleteClaimQuestion, one
    // policy and one payment remain, and the book moves on to the kept policy.
    seams.prompter.answers = {platform::Answer::Yes};
    ASSERT_TRUE(book.deletePolicy());
    EXPECT_EQ(seams.prompter.asked.back().text, kDeleteClaimQuestion);
    EXPECT_EQ(rowCount(kInsuranceTable), 1);
    EXPECT_EQ(rowCount(kInsuranceDetailTable), 1);
    EXPECT_EQ(book.listedPolicyId(), kept);
}

}  // namespace
}  // namespace pelmora::liabilities
