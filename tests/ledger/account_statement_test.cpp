/*
 * Tests for the statement builders. BuildAccountStatement turns one account's ledger and booking
 * rows, plus its opening amount, into a dated list with a running balance. BuildPeriodView cuts
 * such a list down to a period headed by a carried-forward row. StatementPresetPeriod maps each
 * preset index to its pair of dates, and BuildAccountMonthTotals sums income and payout per month.
 * Rows are compared as strings built by rowsOf.
 */
#include <gtest/gtest.h>

#include "ledger/account_fixture.h"
#include "ledger/account_statement.h"

namespace pelmora::ledger::test {
namespace {

// "date|source|income|payout|balance|kind" of every row, in view order.
QStringList rowsOf(Dataset& ds) {
    QStringList out;
    // The loop walks from the first row, so the dataset's cursor ends past its last row.
    for (ds.first(); !ds.eof(); ds.next())
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(ds.field("DependDate").asString(), ds.field("Source").asString(),
                        ds.field("Income").asString(), ds.field("Payout").asString(),
                        ds.field("Balance").asString(), ds.field("SourceTypeID").asString());
    return out;
}

// Worked statement with opening 100 on 2020-01-01: the 2019 payout sorts first at −5, and the
// opening row adds 100 to give 95. On 2024-02-01 the ledger payout 20 gives 75 before the booking
// income 30 gives 105, although the booking was written first. The RecordType 2 row is not listed.
TEST_F(AccountTest, StatementListsOpeningLedgerThenBookingRowsOfOneDateWithRunningBalance) {
    const int a = addAccount(QStringLiteral("A"));
    addBooking(a, kIncome, 30, QDate(2024, 2, 1), 9);
    addMovement(a, kPayout, 20, QDate(2024, 2, 1));
    addMovement(a, kPayout, 5, QDate(2019, 12, 1));  // before the opening date
    addMovement(a, kIncome, 999, QDate(2024, 2, 1), 2);
    Dataset st;
    ASSERT_TRUE(BuildAccountStatement(st, kUser, a, QStringLiteral("2020-01-01"), 100));
    EXPECT_EQ(rowsOf(st), QStringList({
                              "2019-12-01|工资||5|-5|1",
                              "2020-01-01|开户|100||95|0",
                              "2024-02-01|工资||20|75|1",
                              "2024-02-01|转帐|30||105|2",
                          }));
    st.first();
    // Rows are numbered from 1 and keep the movement's Type.
    EXPECT_EQ(st.field("RowNO").asInteger(), 1);
    EXPECT_EQ(st.field("Type").asString(), kPayout);

    Dataset empty;
    const int b = addAccount(QStringLiteral("B"));
    // With no opening date and no movements, the statement holds only the opening row, with an
    // empty date, at 40.
    BuildAccountStatement(empty, kUser, b, QString(), 40);
    EXPECT_EQ(rowsOf(empty), QStringList({"|开户|40||40|0"}));
}

// Before March the balance is 300 − 50 = 250, carried as a 期初余额 row of kind 3 dated at the period
// start. March 31 adds 10 to give 260, and April's 7 falls outside the period.
TEST_F(AccountTest, MonthPresetStartsWithTheBalanceBeforeTheMonth) {
    const int a = addAccount(QStringLiteral("A"));
    addMovement(a, kIncome, 300, QDate(2024, 2, 29));
    addMovement(a, kPayout, 50, QDate(2024, 2, 29));
    addMovement(a, kIncome, 10, QDate(2024, 3, 31));
    addMovement(a, kIncome, 7, QDate(2024, 4, 1));
    Dataset st, view;
    BuildAccountStatement(st, kUser, a, QStringLiteral("2020-01-01"), 0);
    const auto [b, e] = StatementPresetPeriod(kStatementPresets.indexOf(QStringLiteral("显示本月记录")), today());
    EXPECT_EQ(b, QDate(2024, 3, 1));
    EXPECT_EQ(e, QDate(2024, 3, 31));
    BuildPeriodView(st, view, b, e);
    EXPECT_EQ(rowsOf(view), QStringList({"2024-03-01|期初余额|||250|3", "2024-03-31|工资|10||260|1"}));
    // RowNO is renumbered within the view, so the view's last row is 2.
    view.last();
    EXPECT_EQ(view.field("RowNO").asInteger(), 2);
}

// Preset order: everything from 2000 to year end; the last week, month and year, each ending the
// day after today; Monday to Sunday of this week; this month; this year.
TEST_F(AccountTest, PresetPeriods) {
    const QDate t = today();  // a Friday
    const std::pair<QDate, QDate> expected[] = {
        {QDate(2000, 1, 1), QDate(2024, 12, 31)}, {QDate(2024, 3, 9), QDate(2024, 3, 16)},
        {QDate(2024, 2, 15), QDate(2024, 3, 16)}, {QDate(2023, 3, 15), QDate(2024, 3, 16)},
        {QDate(2024, 3, 11), QDate(2024, 3, 17)}, {QDate(2024, 3, 1), QDate(2024, 3, 31)},
        {QDate(2024, 1, 1), QDate(2024, 12, 31)},
    };
    for (int i = 0; i < kStatementPresets.size(); ++i)
        EXPECT_EQ(StatementPresetPeriod(i, t), expected[i]) << kStatementPresets[i].toStdString();
}

// The opening 100 with no open date lands in a 2000-1 month row. Balance is that month's income
// less its payout, not a running figure: February gives 30 − 20 = 10 and March gives 5.
TEST_F(AccountTest, MonthTotalsCountTheOpeningAmountInTheOpeningMonth) {
    const int a = addAccount(QStringLiteral("A"));
    addMovement(a, kPayout, 20, QDate(2024, 2, 3));
    addBooking(a, kIncome, 30, QDate(2024, 2, 9), 4);
    addMovement(a, kIncome, 5, QDate(2024, 3, 1));
    Dataset totals;
    ASSERT_TRUE(BuildAccountMonthTotals(totals, kUser, a, QString(), 100));
    QStringList rows;
    for (totals.first(); !totals.eof(); totals.next())
        rows << QStringLiteral("%1:%2-%3 %4/%5/%6")
                    .arg(totals.field("RecId").asString(), totals.field("StatYear").asString(),
                         totals.field("StatMonth").asString(), totals.field("Income").asString(),
                         totals.field("Payout").asString(), totals.field("Balance").asString());
    EXPECT_EQ(rows, QStringList({"1:2000-1 100/0/100", "2:2024-2 30/20/10", "3:2024-3 5/0/5"}));
}

}  // namespace
}  // namespace pelmora::ledger::test
