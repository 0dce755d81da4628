/*
 * Checks account transfers against the stored tables: the input checks, adding, changing and
 * deleting a transfer, rollback when a save fails, and deleting through one detail row. Each saved
 * transfer is one TransferInfo row plus a payout row and an income row in TransferDetail. Saving
 * one also sets IsReCalcBalance on the accounts it touches. Balances are read by loading an
 * AccountRegister for today and then reading the account's stored Balance, so the tests compare
 * stored state rather than values the transfer calls return.
 */
#include <gtest/gtest.h>

#include "ledger/account_fixture.h"
#include "ledger/account_register.h"
#include "ledger/transfers.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;

class TransferTest : public AccountTest {
protected:
    // Dated at midnight today for kUser. The Remark set here does not reach the detail rows, which
    // carry a text built from the two account names instead.
    TTransferRecord transfer(int from, int to, double money) {
        TTransferRecord r;
        r.UserNum = kUser;
        r.SourceAccount = from;
        r.DestAccount = to;
        r.TransferDate = QDateTime(today(), QTime(0, 0));
        r.Money = money;
        r.Remark = QStringLiteral("还款");
        return r;
    }
    // Tests also call this before the step under test and drop the result, so that IsReCalcBalance
    // and Balance read afterwards show what that step changed.
    double balanceOf(int id) {
        AccountRegister reg(kUser);
        reg.loadAll(today());
        return accountValue(id, "Balance").floatValue();
    }
};

// The same-account check comes first, so 0→0 reports it rather than a missing source; then come
// the source, the target and the amount. A missing or zero amount is refused, while a negative one
// passes with an empty message.
TEST_F(TransferTest, InputChecksComeInOrder) {
    struct Case {
        int from, to;
        std::optional<double> money;
        QString message;
    } cases[] = {
        {0, 0, 5, kSameAccountMessage},  {3, 3, 5, kSameAccountMessage},
        {0, 3, 5, kNoSourceMessage},     {3, 0, 5, kNoTargetMessage},
        {3, 4, {}, kZeroAmountMessage},  {3, 4, 0, kZeroAmountMessage},
        {3, 4, -2, QString()},           {3, 4, 5, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckTransferInput(c.from, c.to, c.money), c.message) << c.from << "->" << c.to;
}

TEST_F(TransferTest, TransferMovesMoneyBetweenAccountsOnlyAndDeletingItUndoesIt) {
    const int a = addAccount(QStringLiteral("A"), 500);
    const int b = addAccount(QStringLiteral("B"), 0);
    // Account a starts at 500 and this income of 1 makes 501. The transfer of 100 should leave 401
    // and 100, and deleting it should give back 501 and 0.
    addMovement(a, kIncome, 1, today());
    const QStringList ledgerBefore = column("Quorvex", QString(), "RealBalance");
    balanceOf(a);
    const int id = AddTransfer(transfer(a, b, 100));
    ASSERT_GT(id, 0);
    // A transfer writes no balances into the ledger table's rows.
    EXPECT_EQ(column("Quorvex", QString(), "RealBalance"), ledgerBefore);
    const QString filter = QStringLiteral("TransferID=%1").arg(id);
    // Detail rows come in a fixed order: the payout from the source, then the income into the
    // target, both with RecordType 4.
    EXPECT_EQ(column("TransferDetail", filter, "Type"), QStringList({kPayout, kIncome}));
    EXPECT_EQ(column("TransferDetail", filter, "Account"),
              QStringList({QString::number(a), QString::number(b)}));
    EXPECT_EQ(column("TransferDetail", filter, "Remark"),
              QStringList(2, QStringLiteral("帐户转帐:A-->B")));
    EXPECT_EQ(column("TransferDetail", filter, "RecordType"), QStringList({"4", "4"}));
    EXPECT_EQ(accountValue(a, "IsReCalcBalance").intValue(), 1);
    EXPECT_DOUBLE_EQ(balanceOf(a), 401);
    EXPECT_DOUBLE_EQ(balanceOf(b), 100);

    ASSERT_TRUE(DeleteTransfer(id));
    EXPECT_TRUE(column("TransferInfo", QString(), "RecordID").isEmpty());
    EXPECT_TRUE(column("TransferDetail", QString(), "RecordID").isEmpty());
    // Deletion marks the target for recalculation as well as the source.
    EXPECT_EQ(accountValue(b, "IsReCalcBalance").intValue(), 1);
    EXPECT_DOUBLE_EQ(balanceOf(a), 501);
    EXPECT_DOUBLE_EQ(balanceOf(b), 0);
}

TEST_F(TransferTest, FailedSaveLeavesAllThreeTablesAsTheyWere) {
    const int a = addAccount(QStringLiteral("A"), 500);
    const int b = addAccount(QStringLiteral("B"), 0);
    // This kept transfer of 1 from b to a is why b ends at −1 + 100 = 99 below.
    const int kept = AddTransfer(transfer(b, a, 1));
    ASSERT_GT(kept, 0);
    balanceOf(a);
    const auto tables = {"TransferInfo", "TransferDetail", "AccountManage"};
    // Each table fails in turn. Add, change and delete must all report failure and leave the three
    // tables, as serialised by storedTables, exactly as they were.
    for (const char* failing : tables) {
        const std::string before = pelmora::test::storedTables(tables);
        failSavesOf(failing);
        EXPECT_EQ(AddTransfer(transfer(a, b, 100)), 0) << failing;
        EXPECT_FALSE(ChangeTransfer(kept, transfer(a, b, 7))) << failing;
        EXPECT_FALSE(DeleteTransfer(kept)) << failing;
        allowSaves();
        EXPECT_EQ(pelmora::test::storedTables(tables), before) << failing;
    }
    // A failed save is reported as an Error.
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    // The next transfer after a failure is saved whole.
    ASSERT_GT(AddTransfer(transfer(a, b, 100)), 0);
    EXPECT_DOUBLE_EQ(balanceOf(b), 99);
}

TEST_F(TransferTest, ChangedTargetMovesTheIncomeRowAndMarksEveryAccountInvolved) {
    const int a = addAccount(QStringLiteral("A"), 500);
    const int b = addAccount(QStringLiteral("B"));
    const int c = addAccount(QStringLiteral("C"));
    const int id = AddTransfer(transfer(a, b, 100));
    for (int acc : {a, b, c}) balanceOf(acc);
    // Moving the income to c leaves a at 500 − 80 and b back at 0. All three accounts are marked
    // for recalculation, the old target included.
    ASSERT_TRUE(ChangeTransfer(id, transfer(a, c, 80)));
    for (int acc : {a, b, c}) EXPECT_EQ(accountValue(acc, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(column("TransferDetail", QString(), "Account"),
              QStringList({QString::number(a), QString::number(c)}));
    EXPECT_EQ(column("TransferInfo", QString(), "DestAccount"), QStringList({QString::number(c)}));
    EXPECT_DOUBLE_EQ(balanceOf(a), 420);
    EXPECT_DOUBLE_EQ(balanceOf(b), 0);
    EXPECT_DOUBLE_EQ(balanceOf(c), 80);
}

TEST_F(TransferTest, TheBankSideOfASecuritiesTransferIsNotDeletedHere) {
    const int a = addAccount(QStringLiteral("A"));
    const int b = addAccount(QStringLiteral("B"));
    // A payout row of a booked directly, with 0 as its last argument. Deleting through it is
    // refused with a message, and all three detail rows stay.
    const int securities = addBooking(a, kPayout, 30, today(), 0);
    const int id = AddTransfer(transfer(a, b, 100));
    EXPECT_EQ(DeleteTransferOfBooking(securities), BookingDeleteResult::SecuritiesSide);
    EXPECT_EQ(seams.prompter.texts(), QStringList({kSecuritiesSideMessage}));
    EXPECT_EQ(column("TransferDetail", QString(), "RecordID").size(), 3);
    // Deleting a transfer leaves the securities side alone.
    const QStringList ids = column("TransferDetail", QStringLiteral("TransferID=%1").arg(id), "RecordID");
    // Deleting through the transfer's income row removes both of that transfer's rows but leaves
    // the directly booked one.
    EXPECT_EQ(DeleteTransferOfBooking(ids.last().toInt()), BookingDeleteResult::Deleted);
    EXPECT_EQ(column("TransferDetail", QString(), "RecordID"), QStringList({QString::number(securities)}));
}

}  // namespace
}  // namespace pelmora::ledger::test
