/*
 * Tests that drive the account balance functions and AccountRegister against rows that AccountTest
 * writes straight into the tables, with today fixed at 2024-03-15. ComputeAccountBalance and
 * ComputeAccountTotals are checked as reads over an account's ledger and booking rows.
 * MarkAccountsStale is checked as the flag that decides which cached register rows a later
 * loadOpen recomputes. The register's editor, move, kind, close and remove calls are checked by
 * reading the stored account table back through accountValue, so each check covers what was saved
 * and not only what the register holds.
 */
#include <gtest/gtest.h>

#include "ledger/account_fixture.h"
#include "ledger/account_register.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;

// Worked sum: opening 100 + 50 income − 20 booked payout − 5 adjustment (RecordType 3) − 3 for the
// row of neither type = 122. The RecordType 2 row of 1000 is left out of both the sum and the
// counts, so the counts see 4 rows. The other account's 999 is ignored.
TEST_F(AccountTest, BalanceAddsLedgerAndBookingRowsButNeverTheOpeningRow) {
    const int a = addAccount(QStringLiteral("工资卡"), 100);
    const int other = addAccount(QStringLiteral("现金"), 0);
    addMovement(a, kIncome, 50, today());
    addBooking(a, kPayout, 20, today(), 7);
    addMovement(a, kIncome, 1000, today(), 2);           // the opening-balance row
    addMovement(a, kPayout, 5, today(), 3);              // an adjustment counts
    addMovement(a, QStringLiteral("其他"), 3, today());  // neither type: subtracted
    addMovement(other, kIncome, 999, today());
    // The opening amount 100 is handed in as an argument, and the stored opening row adds nothing
    // on top of it.
    const AccountFigures f = ComputeAccountBalance(kUser, a, 100, today());
    EXPECT_DOUBLE_EQ(f.balance, 122);
    EXPECT_EQ(f.yearCount, 4);
    EXPECT_EQ(f.monthCount, 4);
}

// Each case makes a fresh account with a single income of 1 on its date, so the counts and the
// income totals must match. 2024-03-31 lies after today yet still counts for March, while
// 2024-04-01 counts only for the year.
TEST_F(AccountTest, CountsTakeOnlyThisCalendarYearAndMonth) {
    struct Case {
        QDate date;
        int year, month;
    } cases[] = {
        {QDate(2024, 3, 31), 1, 1},   // the whole last day of the month counts
        {QDate(2024, 3, 1), 1, 1},
        {QDate(2024, 4, 1), 1, 0},    // first day of the next month
        {QDate(2024, 1, 1), 1, 0},
        {QDate(2023, 12, 31), 0, 0},
        {QDate(2025, 3, 10), 0, 0},   // a later year is not this year's
    };
    for (const Case& c : cases) {
        const int a = addAccount(c.date.toString(Qt::ISODate));
        addMovement(a, kIncome, 1, c.date);
        // An opening of 0 keeps the balance out of this check; only the counts and the totals
        // matter here.
        const AccountFigures f = ComputeAccountBalance(kUser, a, 0, today());
        EXPECT_EQ(f.yearCount, c.year) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(f.monthCount, c.month) << c.date.toString(Qt::ISODate).toStdString();
        // totalIncome stays 1 in every case, because the all-time total has no date bound.
        const AccountTotals t = ComputeAccountTotals(kUser, a, today());
        EXPECT_DOUBLE_EQ(t.yearIncome, c.year);
        EXPECT_DOUBLE_EQ(t.monthIncome, c.month);
        EXPECT_DOUBLE_EQ(t.totalIncome, 1);
    }
}

TEST_F(AccountTest, RecalcTouchesOnlyStaleRowsAndANewMonthRecomputesEveryListedRow) {
    // A starts at 10 and B at 20. B's ThisMonth of 3 is March of the fixed today.
    const int a = addAccount(QStringLiteral("A"), 10);
    const int b = addAccount(QStringLiteral("B"), 20);
    AccountRegister reg(kUser);
    ASSERT_TRUE(reg.loadOpen(today()));  // new rows: both computed
    EXPECT_DOUBLE_EQ(accountValue(a, "Balance").floatValue(), 10);
    EXPECT_EQ(accountValue(b, "ThisMonth").intValue(), 3);
    EXPECT_EQ(accountValue(b, "IsReCalcBalance").intValue(), 0);

    addMovement(a, kIncome, 5, today());
    addMovement(b, kIncome, 7, today());
    // 4711 names no account, yet the call still succeeds, so an unknown id does not fail the mark.
    ASSERT_TRUE(MarkAccountsStale(kUser, {a, 4711}));
    // After the mark only A is recomputed: 10 + 5 = 15. B's 7 waits because B was not marked.
    reg.loadOpen(today());
    EXPECT_DOUBLE_EQ(accountValue(a, "Balance").floatValue(), 15);
    EXPECT_DOUBLE_EQ(accountValue(b, "Balance").floatValue(), 20);  // not marked: cached

    // A new month: every listed account once, and the table is saved although none was marked.
    reg.loadOpen(QDate(2024, 4, 2));
    // In April B picks up its pending 7 (20 + 7 = 27). Its March movement now counts for the year
    // but not for the month.
    EXPECT_DOUBLE_EQ(accountValue(b, "Balance").floatValue(), 27);
    EXPECT_EQ(accountValue(b, "ThisMonth").intValue(), 4);
    EXPECT_EQ(accountValue(b, "ThisMonthTimes").intValue(), 0);
    EXPECT_EQ(accountValue(b, "ThisYearTimes").intValue(), 1);
}

// Balance before the damage is 10 + 5 − 2 = 13. After 100 more is added and the account is marked,
// the booking table is damaged, so a recompute could see only the ledger rows.
TEST_F(AccountTest, AnUnreadableMovementTableFailsTheRecalcAndWritesNothing) {
    const int a = addAccount(QStringLiteral("A"), 10);
    addMovement(a, kIncome, 5, today());
    addBooking(a, kPayout, 2, today());
    AccountRegister reg(kUser);
    ASSERT_TRUE(reg.loadOpen(today()));
    ASSERT_DOUBLE_EQ(accountValue(a, "Balance").floatValue(), 13);
    addMovement(a, kIncome, 100, today());
    ASSERT_TRUE(MarkAccountsStale(kUser, {a}));
    // The ledger reads, the bookings do not: the balance would come from half the movements.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(dataFilePath, kTransferDetailTable));
    // Snapshot of the stored account table, compared after the recalc to show that nothing was
    // written.
    const std::string stored = pelmora::test::storedTables({kAccountTable});

    reg.loadOpen(today());
    // recalc reports 0 accounts done. The balance keeps its cached 13, and IsReCalcBalance stays
    // 1, so the account is still flagged.
    EXPECT_EQ(reg.recalc(today()), 0);
    EXPECT_EQ(pelmora::test::storedTables({kAccountTable}), stored);
    EXPECT_DOUBLE_EQ(accountValue(a, "Balance").floatValue(), 13);
    EXPECT_EQ(accountValue(a, "IsReCalcBalance").intValue(), 1);
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {QStringLiteral("转帐明细")});
}

// Account B belongs to user 2. Marking both under kUser flips only the first, and the call still
// returns true.
TEST_F(AccountTest, MarkSkipsOtherUsersAccounts) {
    const int mine = addAccount(QStringLiteral("A"));
    const int theirs = addAccount(QStringLiteral("B"), 0, 2);
    setAccountField(mine, "IsReCalcBalance", Value(0));
    setAccountField(theirs, "IsReCalcBalance", Value(0));
    ASSERT_TRUE(MarkAccountsStale(kUser, {mine, theirs}));
    EXPECT_EQ(accountValue(mine, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(accountValue(theirs, "IsReCalcBalance").intValue(), 0);
}

// A whitespace-only alias fails like an empty one. The missing opening date is reported only once
// the alias passes, which gives the message order checked below.
TEST_F(AccountTest, EditorChecksAliasBeforeDateAndNumbersNewRows) {
    AccountRegister reg(kUser);
    ASSERT_TRUE(reg.loadOpen(today()));
    reg.append(QString());
    EXPECT_FALSE(reg.acceptEditor());
    reg.dataSet().field("AccountAlias").setAsString(QStringLiteral("  "));
    EXPECT_FALSE(reg.acceptEditor());
    reg.dataSet().field("AccountAlias").setAsString(QStringLiteral("新帐户"));
    EXPECT_FALSE(reg.acceptEditor());
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({kAliasRequired, kAliasRequired, kOpenDateRequired}));
    reg.dataSet().field("OpenAccountDate").setAsDate(today());
    reg.dataSet().field("Money").setAsCurrency(100);
    ASSERT_TRUE(reg.acceptEditor());
    // After recalc the new account's OrderNum equals its RecordID, and its balance is its opening
    // 100 with no income.
    reg.recalc(today());
    const int id = reg.currentId();
    EXPECT_EQ(accountValue(id, "OrderNum").intValue(), id);
    EXPECT_DOUBLE_EQ(accountValue(id, "Balance").floatValue(), 100);
    EXPECT_DOUBLE_EQ(reg.dataSet().field("Income").asFloat(), 0);

    // An append with a kind that is then cancelled leaves only the one saved row.
    reg.append(kAccountKinds[3]);
    reg.cancelEditor();
    EXPECT_EQ(reg.dataSet().recordCount(), 1);
}

// Moves at either end return false and leave OrderNum alone. A successful move(-1) from B keeps B
// current at recNo 1 and gives B the OrderNum that A had.
TEST_F(AccountTest, MovesStopAtTheEndsAndKindChangeOpensTheCardEditor) {
    const int a = addAccount(QStringLiteral("A"));
    const int b = addAccount(QStringLiteral("B"));
    AccountRegister reg(kUser);
    reg.loadOpen(today());
    reg.dataSet().first();
    EXPECT_FALSE(reg.move(-1));
    reg.dataSet().last();
    EXPECT_FALSE(reg.move(1));
    EXPECT_EQ(accountValue(a, "OrderNum").intValue(), a);
    ASSERT_TRUE(reg.move(-1));
    EXPECT_EQ(reg.currentId(), b);
    EXPECT_EQ(reg.dataSet().recNo(), 1);
    EXPECT_EQ(accountValue(b, "OrderNum").intValue(), a);

    // The kind is stored GBK-encoded and the overdraft alert is cleared. EditorKindOf maps the
    // stored kind to the credit card editor.
    ASSERT_TRUE(reg.changeKind(kAccountKinds[3]));
    EXPECT_EQ(accountValue(b, "AccountType"), Value(gbk::fromUnicode(kAccountKinds[3])));
    EXPECT_EQ(accountValue(b, "OverDraftIsAlert").intValue(), 0);
    EXPECT_EQ(EditorKindOf(reg.dataSet().field("AccountType").asString()), AccountEditorKind::CreditCard);
}

// The scripted answers make the first close declined (false) and the second confirmed. Reopening
// from loadAll asks nothing, so there are two questions in all, and it clears IsLogout to null.
TEST_F(AccountTest, ClosingAsksAndReopeningDoesNot) {
    const int a = addAccount(QStringLiteral("A"));
    AccountRegister reg(kUser);
    reg.loadOpen(today());
    seams.prompter.answers = {platform::Answer::No, platform::Answer::Yes};
    EXPECT_FALSE(reg.closeAccount());
    ASSERT_TRUE(reg.closeAccount());
    EXPECT_EQ(accountValue(a, "IsLogout").intValue(), 1);
    EXPECT_EQ(reg.dataSet().recordCount(), 0);  // it leaves the list of open accounts
    reg.loadAll(today());
    ASSERT_TRUE(reg.reopenAccount());
    EXPECT_TRUE(accountValue(a, "IsLogout").isNull());
    EXPECT_EQ(seams.prompter.asked.size(), 2u);
}

// The confirmation text is checked. The Quorvex ledger row still names account a after the account
// row is gone.
TEST_F(AccountTest, DeletingAnAccountLeavesItsLedgerRowsAsTheyAre) {
    const int a = addAccount(QStringLiteral("A"));
    addMovement(a, kIncome, 5, today());
    AccountRegister reg(kUser);
    reg.loadOpen(today());
    seams.prompter.answers = {platform::Answer::Yes};
    ASSERT_TRUE(reg.remove());
    EXPECT_EQ(seams.prompter.texts(), QStringList({QStringLiteral("您确信要删除当前记录吗？")}));
    EXPECT_TRUE(column("AccountManage", QString(), "RecordID").isEmpty());
    EXPECT_EQ(column("Quorvex", QString(), "Account"), QStringList({QString::number(a)}));
}

}  // namespace
}  // namespace pelmora::ledger::test
