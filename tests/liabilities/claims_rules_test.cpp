// The rules credits and debts share: the balance, the direction of a movement's ledger entry, the
// plan's percentage and the editors' checks.

#include "liabilities/claims_rules.h"

#include <gtest/gtest.h>

namespace pelmora::liabilities {
namespace {

// One balance case: the side, the opening amount, the movements in order and the expected balance.
// The name becomes the test's suffix.
struct BalanceCase {
    const char* name;
    ClaimSide side;
    double opening;
    std::vector<ClaimMovement> movements;
    double balance;
};

class ClaimBalanceTest : public ::testing::TestWithParam<BalanceCase> {};

// The expected balance is the opening amount, less the side's pay-back kind, plus its
// lend-or-borrow-more kind. EXPECT_DOUBLE_EQ allows a few units of rounding in the last place.
TEST_P(ClaimBalanceTest, OpeningLessRepaidPlusMore) {
    const BalanceCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ClaimBalance(c.side, c.opening, c.movements), c.balance);
}

// The credit side counts kCollected down and kLent up. The debt side counts kRepaid down and
// kBorrowed up.
const QString kCollected = QStringLiteral("收回债款");
const QString kLent = QStringLiteral("借出债款");
const QString kRepaid = QStringLiteral("归还债款");
const QString kBorrowed = QStringLiteral("借入债款");

// The name lambda at the end gives each case its name, so each name must be unique and a valid
// test identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClaimBalanceTest,
    ::testing::Values(
        BalanceCase{"CreditWithoutMovements", ClaimSide::Credit, 1000, {}, 1000},
        BalanceCase{"CreditCollectedAndLentMore",
                    ClaimSide::Credit,
                    1000,
                    {{kCollected, 300}, {kLent, 200}},
                    900},
        BalanceCase{
            "CreditAfterTheLentRowIsGone", ClaimSide::Credit, 1000, {{kCollected, 300}}, 700},
        BalanceCase{"DebtRepaidAndBorrowedMore",
                    ClaimSide::Debt,
                    5000,
                    {{kRepaid, 1000}, {kBorrowed, 2000}},
                    6000},
        // The other side's words, an empty kind and a kind with a trailing blank count neither way.
        BalanceCase{"CreditIgnoresDebtWords",
                    ClaimSide::Credit,
                    100,
                    {{kRepaid, 50}, {kBorrowed, 20}},
                    100},
        BalanceCase{"DebtIgnoresEmptyKind",
                    ClaimSide::Debt,
                    100,
                    {{QString(), 40}, {kRepaid + ' ', 10}},
                    100},
        BalanceCase{"CreditPaidBackInFull",
                    ClaimSide::Credit,
                    250.5,
                    {{kCollected, 200}, {kCollected, 50.5}},
                    0}),
    [](const ::testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.name); });

// Collecting on a credit and borrowing on a debt bring money in. Lending and repaying pay it out.
// A new credit lends money out, so it is not income, while a new debt is.
TEST(ClaimEntryTest, MovementsComeInWhenMoneyIsPaidBackToTheLenderOrBorrowed) {
    struct Case {
        ClaimSide side;
        QString action;
        bool income;
    };
    const Case cases[] = {
        {ClaimSide::Credit, kCollected, true},
        {ClaimSide::Credit, kLent, false},
        {ClaimSide::Debt, kRepaid, false},
        {ClaimSide::Debt, kBorrowed, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovementIsIncome(c.side, c.action), c.income) << c.action.toStdString();
    EXPECT_FALSE(TermsOf(ClaimSide::Credit).newClaimIsIncome);
    EXPECT_TRUE(TermsOf(ClaimSide::Debt).newClaimIsIncome);
}

// The plan amount is the opening amount times the percent over 100: 25 of 1000 gives 250.
// PercentOfText trims blanks but accepts only a whole number, and anything else gives nullopt.
TEST(ClaimPlanTest, PercentOfTheOpeningAmount) {
    EXPECT_DOUBLE_EQ(PlanAmountOfPercent(25, 1000), 250);
    EXPECT_DOUBLE_EQ(PlanAmountOfPercent(100, 1234.56), 1234.56);
    EXPECT_DOUBLE_EQ(PlanAmountOfPercent(0, 1000), 0);
    EXPECT_EQ(PercentOfText(QStringLiteral(" 25 ")), 25);
    for (const char* bad : {"25.5", "abc", "", "2 5"})
        EXPECT_EQ(PercentOfText(QString::fromLatin1(bad)), std::nullopt) << bad;
    EXPECT_EQ(NotAWholeNumberText(QStringLiteral("abc")), QStringLiteral("“abc”不是有效的整数！"));
}

// CheckClaim checks the first name, then the second, then the amount, and returns the first
// message that applies. A blank name counts as empty. The two names' messages swap between the
// sides. An empty amount has its own message, while zero, negative and a lone minus are not
// positive. 0.01 passes with an empty message.
TEST(ClaimChecksTest, NamesThenAPositiveAmount) {
    struct Case {
        ClaimSide side;
        const char* member;
        const char* custom;
        const char* amount;
        QString message;
    };
    const Case cases[] = {
        {ClaimSide::Credit, " ", "李四", "100", QStringLiteral("债权人不能为空，请输入！")},
        {ClaimSide::Credit, "张三", "", "100", QStringLiteral("债务人不能为空，请输入！")},
        {ClaimSide::Debt, "", "李四", "100", QStringLiteral("债务人不能为空，请输入！")},
        {ClaimSide::Debt, "张三", "  ", "100", QStringLiteral("债权人不能为空，请输入！")},
        {ClaimSide::Credit, "张三", "李四", "", kOpeningAmountEmpty},
        {ClaimSide::Credit, "张三", "李四", "0", kAmountNotPositive},
        {ClaimSide::Debt, "张三", "李四", "-5", kAmountNotPositive},
        {ClaimSide::Debt, "张三", "李四", "-", kAmountNotPositive},
        {ClaimSide::Credit, "张三", "李四", "0.01", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckClaim(c.side, QString::fromUtf8(c.member), QString::fromUtf8(c.custom),
                             QString::fromUtf8(c.amount)),
                  c.message)
            << c.member << '/' << c.custom << '/' << c.amount;
}

// A kind that is empty or belongs to the other side asks for a kind before the amount is looked
// at. The amount then needs to be present and above zero. CheckPlan checks the amount alone.
TEST(ClaimChecksTest, AMovementNeedsOneOfItsSidesKindsAndAPositiveAmount) {
    struct Case {
        ClaimSide side;
        QString action;
        const char* amount;
        QString message;
    };
    const Case cases[] = {
        {ClaimSide::Debt, QString(), "100", kChooseMovementKind},
        {ClaimSide::Debt, kCollected, "100", kChooseMovementKind},
        {ClaimSide::Credit, kRepaid, "100", kChooseMovementKind},
        {ClaimSide::Credit, kLent, "", kEnterAmountShort},
        {ClaimSide::Credit, kLent, "0", kAmountNotPositive},
        {ClaimSide::Debt, kBorrowed, "12.5", QString()},
        {ClaimSide::Credit, kCollected, "3", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMovement(c.side, c.action, QString::fromLatin1(c.amount)), c.message)
            << c.action.toStdString() << '/' << c.amount;
    EXPECT_EQ(CheckPlan(QString()), kEnterAmountShort);
    EXPECT_EQ(CheckPlan(QStringLiteral("-1")), kAmountNotPositive);
    EXPECT_EQ(CheckPlan(QStringLiteral("250")), QString());
}

}  // namespace
}  // namespace pelmora::liabilities
