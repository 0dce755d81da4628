// Money crossing from one part of the program to another, over random loans, claims and
// budgets: what the ledger and the tables store adds up, to the cent, to what the windows show
// (the loan window's principal owed, the account's balance, a claim's balance, a budget's actual
// amounts, the balance sheet's rows and totals). Each case is a user of its own, so the sheet's
// rows are that case's figures alone; the cases are drawn from a fixed seed.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "balance_sheet/balance_sheet.h"
#include "budgets/monthly_budget.h"
#include "budgets/yearly_budget.h"
#include "ledger/account_balance.h"
#include "ledger/account_fixture.h"
#include "ledger/ledger_book.h"
#include "ledger/linked_entry.h"
#include "liabilities/claims_book.h"
#include "liabilities/loan_book.h"
#include "platform/format.h"
#include "ui/progress_sink.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::balance_sheet::test {
namespace {

using engine::Dataset;
using liabilities::ClaimSide;

// A fixed date handed to the balance computations and to the sheet reader, so the results do not
// depend on the clock.
const QDate kToday(2024, 12, 31);

// An amount as a window shows it ("0.00"), in cents.
int64_t shown(double amount) {
    // Formats with two decimals, drops the point and reads the digits as an integer. For example,
    // 1234.5 becomes "1234.50" and then 123450, and -3 becomes -300. Comparisons through this
    // function therefore check the figure to the cent as a window shows it, not the double itself.
    return FormatFloat(QStringLiteral("0.00"), amount).remove(QLatin1Char('.')).toLongLong();
}

// Each test loops over random cases drawn from one generator. SCOPED_TRACE names the case number,
// so a failing case can be found again on a rerun.
class MoneyInCentsTest : public ledger::test::AccountTest {
protected:
    // Besides the account tables set up by the base fixture, this creates the loan, claim and
    // budget tables that these tests write to and the sheet reads.
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* t : {"OnLoanAccount", "OnLoanDetail", "CreditInfo", "CreditDetail",
                              "DebtInfo", "DebtDetail", "BudgetManage", "BudgetDetail"})
            pelmora::test::createCatalogueTable(t);
    }

    // A whole number of cents from `low` to `high`, as an amount.
    double cents(int64_t low, int64_t high) {
        // Draws a whole number of cents and divides by 100, so cents(1, 10000000) yields 0.01 to
        // 100000.00. pick below is likewise inclusive at both ends.
        return double(std::uniform_int_distribution<int64_t>(low, high)(rng)) / 100;
    }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

    // Reads the user's stored inputs as of kToday and builds the sheet from them; the progress
    // sink reports nothing.
    static BalanceSheet sheetOf(int user) {
        ui::NoProgress none;
        return BalanceSheet(ReadSheetInputs(user, kToday, none));
    }

    // gtest builds a new fixture for each test, so each test starts this fixed seed afresh. Every
    // case depends on the order of the pick and cents calls that follow.
    std::mt19937 rng{20240315};
};

// ---------------------------------------------------------------- loans into the ledger

TEST_F(MoneyInCentsTest, InstalmentsPaidFromAnAccountAddUpToWhatTheWindowsShow) {
    // Users 10 to 29, one per case, keep each case's rows apart in the shared tables.
    for (int c = 0; c < 20; ++c) {
        const int user = 10 + c;
        SCOPED_TRACE("case " + std::to_string(c));
        // Up to 2000000.00 in the account before any instalment is paid.
        const double opening = cents(0, 200000000);
        const int bank = addAccount(QStringLiteral("工行"), opening, user, QStringLiteral("活期"));
        pelmora::test::editRow("AccountManage", bank,
                               [](Dataset& ds) { ds.field("IsReCalcBalance").setAsInteger(1); });
        liabilities::LoanInput in;
        in.accountName = QStringLiteral("房贷");
        // Repayment method 1 or 2, principal 1000.00 to 1000000.00, and a rate of 0.00 to 15.00 in
        // steps of 0.01.
        in.method = pick(1, 2);
        in.principal = cents(100000, 100000000);
        in.rate = double(pick(0, 1500)) / 100;
        // The day is folded into 1 to 28 so the date exists in every month. A draw of 31 gives 31
        // % 28 + 1 = 4, and a draw of 28 gives 1.
        in.startDate = QDateTime(QDate(2020, pick(1, 12), pick(1, 31) % 28 + 1), QTime(9, 0));
        // From one month up to 360 monthly instalments; the schedule must hold exactly one row per
        // month, as checked below.
        const int months = pick(1, 360);
        ui::NoProgress none;
        const int loanId = liabilities::AddLoan(user, in, months, none);
        ASSERT_GT(loanId, 0);

        // k instalments paid: their ledger entries posted as the loan window hands them over, the
        // rows marked repaid.
        Dataset schedule;
        // Reads back the schedule that AddLoan stored for this loan. ReadInstalments then turns
        // the same dataset into rows, in the dataset's order.
        ASSERT_TRUE(ui::LoadTable(schedule, liabilities::kOnLoanDetailTable,
                                       liabilities::ScheduleFilter(user, loanId)));
        const std::vector<liabilities::InstalmentRow> rows = liabilities::ReadInstalments(schedule);
        ASSERT_EQ(int(rows.size()), months);
        // Anything from no instalment to every instalment may be paid.
        const int paid = pick(0, months);
        std::vector<ledger::LedgerEntry> entries;
        int64_t entriesShown = 0;
        // The cursor walks the dataset in step with k, so vector row k and the current record must
        // be the same instalment. This relies on ReadInstalments keeping the dataset's order.
        schedule.first();
        for (int k = 0; k < paid; ++k, schedule.next()) {
            ledger::LedgerEntry e;
            e.date = rows[size_t(k)].payDate;
            e.type = ledger::kPayout;
            // The ledger amount is what LinkedAmount makes of the instalment, and the expected
            // total adds that posted amount as shown, not payMoney itself.
            e.money = ledger::LinkedAmount(rows[size_t(k)].payMoney);
            e.account = bank;
            entries.push_back(e);
            entriesShown += shown(*e.money);
            schedule.edit();
            schedule.field("BGiveBack").setAsInteger(1);
            schedule.post();
        }
        // Stores the repaid marks so the sheet, which reads from storage, sees the same
        // instalments as paid.
        ASSERT_TRUE(ui::SaveTable(schedule, liabilities::kOnLoanDetailTable));
        // Skipped when nothing was paid; otherwise the posting must return a non-empty result.
        if (!entries.empty()) { ASSERT_FALSE(ledger::AddLedgerEntries(user, entries).empty()); }

        // The ledger stores what it shows: whole cents, summing to the entries as shown.
        MoneySum stored;
        // Every ledger row of this user is a loan instalment, so the column holds exactly the
        // posted entries.
        for (const QString& money :
             column("Quorvex", QStringLiteral("UserNum=%1").arg(user), "Money")) {
            // MoneyUnits counts ten-thousandths, so a multiple of 100 is a whole number of cents:
            // 12.34 gives 123400.
            EXPECT_EQ(MoneyUnits(money.toDouble()) % 100, 0) << money.toStdString();
            stored.addMoney(money.toDouble());
        }
        // Stored units are compared with shown cents times 100, so no stray fraction of a cent may
        // remain in the sum.
        EXPECT_EQ(stored.units(), entriesShown * 100);
        // The account falls by exactly the entries shown.
        const double balance = ledger::ComputeAccountBalance(user, bank, opening, kToday).balance;
        // The account's fall in ten-thousandths must equal the shown payouts. For example, an
        // opening of 100.00 and one payout shown as 12.34 leave 87.66.
        EXPECT_EQ(MoneyUnits(opening) - MoneyUnits(balance), entriesShown * 100);

        // The sheet shows the account's balance and what the loan window shows as owed.
        const BalanceSheet sheet = sheetOf(user);
        // With k instalments paid, the owed principal is the remaining principal on instalment k,
        // the last paid row. With none paid, it is the whole principal.
        const double owed = paid > 0 ? rows[size_t(paid - 1)].remainCorpus : *in.principal;
        EXPECT_EQ(shown(sheet.asset(Item::Deposits)), shown(balance));
        EXPECT_EQ(shown(sheet.liability(Item::Loans)), shown(owed));
        // Net assets are the deposit less the loan, since this user has no other asset or
        // liability.
        EXPECT_EQ(shown(sheet.netAssets()), shown(balance) - shown(owed));
        EXPECT_FALSE(sheet.incomplete());
    }
}

// ---------------------------------------------------------------- claims

TEST_F(MoneyInCentsTest, ClaimBalancesAreTheirMovementsAsShown) {
    // Users 50 to 79, clear of the loan cases and of the budget cases.
    for (int c = 0; c < 30; ++c) {
        const int user = 50 + c;
        SCOPED_TRACE("case " + std::to_string(c));
        // A zero opening makes the cash balance the net of the claim movements alone.
        const double opening = 0;
        const int cash = addAccount(QStringLiteral("现金"), opening, user, QStringLiteral("现金"));
        std::vector<ledger::LedgerEntry> entries;
        int64_t cashShown = 0;
        std::map<ClaimSide, int64_t> balanceShown;
        // One claim on each side. Each side's table names and action names come from TermsOf.
        for (ClaimSide side : {ClaimSide::Credit, ClaimSide::Debt}) {
            const liabilities::ClaimTerms& t = liabilities::TermsOf(side);
            // An opening of 0.01 to 100000.00, written straight into the info table as CDMoney.
            const double claimOpening = cents(1, 10000000);
            const int claim = pelmora::test::appendRow(t.infoTable, [&](Dataset& ds) {
                ds.field("UserNum").setAsInteger(user);
                ds.field("CDMoney").setAsCurrency(claimOpening);
            });
            int64_t expected = shown(claimOpening);
            // Zero to eight movements per claim; with zero movements the expected balance stays at
            // the opening.
            for (int m = pick(0, 8); m > 0; --m) {
                // Kind 0 is a repayment and lowers the balance, and kind 1 is a further amount and
                // raises it. Kind 2 has an empty action: it leaves the expected balance unchanged
                // but is still posted to the ledger below.
                const int kind = pick(0, 2);
                const QString action = kind == 0   ? t.repaidKind
                                       : kind == 1 ? t.moreKind
                                                   : QString();
                const double money = cents(1, 5000000);
                pelmora::test::appendRow(t.detailTable, [&](Dataset& ds) {
                    ds.field("CDID").setAsInteger(claim);
                    ds.field("Action").setAsString(action);
                    ds.field("Money").setAsCurrency(money);
                });
                if (kind == 0) expected -= shown(money);
                if (kind == 1) expected += shown(money);
                // Posted to the ledger as the claims window proposes it.
                ledger::LedgerEntry e;
                e.date = QDate(2024, 6, 1);
                // Whether the movement brings cash in depends on both the side and the action.
                // Income adds the shown amount to the cash expectation, and a payout subtracts it.
                const bool income = liabilities::MovementIsIncome(side, action);
                e.type = income ? ledger::kIncome : ledger::kPayout;
                e.money = ledger::LinkedAmount(money);
                e.account = cash;
                entries.push_back(e);
                cashShown += income ? shown(*e.money) : -shown(*e.money);
            }
            liabilities::ClaimBook book(side, user);
            ASSERT_TRUE(book.load());  // brings the stored balance in line
            const QStringList stored =
                column(t.infoTable, QStringLiteral("RecordID=%1").arg(claim), "CDBanlance");
            ASSERT_EQ(stored.size(), 1);
            // CDBanlance, stored in ten-thousandths, must equal the expected shown cents times
            // 100. For example, opening 500.00, a repayment of 120.50 and a further 20.00 give
            // 399.50, which is 3995000 units.
            EXPECT_EQ(MoneyUnits(stored.front().toDouble()), expected * 100);
            balanceShown[side] = expected;
        }
        // Posted once for both claims, and not at all when neither claim drew a movement.
        if (!entries.empty()) { ASSERT_FALSE(ledger::AddLedgerEntries(user, entries).empty()); }
        const double balance = ledger::ComputeAccountBalance(user, cash, opening, kToday).balance;
        // The cash balance may be negative when payouts outweigh income, but it must still equal
        // the shown net exactly.
        EXPECT_EQ(MoneyUnits(balance), cashShown * 100);

        const BalanceSheet sheet = sheetOf(user);
        // Credits count as an asset and debts as a liability, each at the balance the claim window
        // shows.
        EXPECT_EQ(shown(sheet.asset(Item::Credits)), balanceShown[ClaimSide::Credit]);
        EXPECT_EQ(shown(sheet.liability(Item::Debts)), balanceShown[ClaimSide::Debt]);
        EXPECT_EQ(shown(sheet.asset(Item::Cash)), cashShown);
        // Total assets are the cash account plus the credit; the debt enters only the net assets.
        EXPECT_EQ(shown(sheet.totalAssets()), cashShown + balanceShown[ClaimSide::Credit]);
        EXPECT_EQ(shown(sheet.netAssets()),
                  cashShown + balanceShown[ClaimSide::Credit] - balanceShown[ClaimSide::Debt]);
    }
}

// ---------------------------------------------------------------- budgets

TEST_F(MoneyInCentsTest, BudgetActualsAreTheLedgerFlooredToTheCent) {
    // Users 90 to 99.
    for (int c = 0; c < 10; ++c) {
        const int user = 90 + c;
        SCOPED_TRACE("case " + std::to_string(c));
        // An income category, a payout category with a child, that child, and an unrelated payout;
        // their ids split the stored amounts.
        const int wage = addCategory(QStringLiteral("工资"), ledger::kIncome, 0, user);
        const int food = addCategory(QStringLiteral("餐饮"), ledger::kPayout, 0, user);
        const int lunch = addCategory(QStringLiteral("午餐"), ledger::kPayout, food, user);
        const int rent = addCategory(QStringLiteral("房租"), ledger::kPayout, 0, user);
        const int categories[] = {wage, food, lunch, rent};
        // Ten-thousandths stored per category and month (1..12).
        std::map<std::pair<int, int>, int64_t> stored;
        std::vector<ledger::LedgerEntry> entries;
        // Five to sixty entries, each on day 1 to 28 of a random month of 2024. Wage entries are
        // income and the rest are payouts.
        for (int n = pick(5, 60); n > 0; --n) {
            ledger::LedgerEntry e;
            const int category = categories[pick(0, 3)];
            e.happenTypeNum = category;
            e.type = category == wage ? ledger::kIncome : ledger::kPayout;
            e.date = QDate(2024, pick(1, 12), pick(1, 28));
            // Whole cents as every writer stores them now, and now and then an older row with
            // a fraction of a cent.
            const double money =
                pick(0, 9) == 0 ? double(pick(1, 99999999)) / 10000 : cents(1, 2000000);
            e.money = money;
            entries.push_back(e);
            // The expectation keeps ten-thousandths, so flooring happens on the sums below and not
            // per entry.
            stored[{category, e.date.month()}] += MoneyUnits(money);
        }
        ASSERT_FALSE(ledger::AddLedgerEntries(user, entries).empty());
        // Sums the stored units of the listed categories for one month; a missing key reads as
        // zero.
        auto units = [&](const std::vector<int>& list, int month) {
            int64_t sum = 0;
            for (int id : list) sum += stored[{id, month}];
            return sum;
        };
        // Floors ten-thousandths to cents: 123456 gives 1234, and -50 gives -1 where plain integer
        // division would give 0.
        auto floorCents = [](int64_t u) { return u / 100 - (u % 100 < 0 ? 1 : 0); };

        budgets::MonthlyBudget monthly(user);
        ASSERT_TRUE(monthly.load());
        const int month = pick(1, 12);
        std::vector<budgets::ExecutionRow> execution;
        // With the fourth argument true, a parent's actual includes its child's, as the second
        // row's expectation shows.
        ASSERT_TRUE(budgets::ComputeMonthlyExecution(user, 2024, month, true, execution));
        ASSERT_EQ(execution.size(), 4u);  // 工资, 餐饮, 午餐 (indented), 房租
        EXPECT_EQ(shown(execution[0].actual), floorCents(units({wage}, month)));
        // The parent is floored on the sum of both categories' units. For example, 1.0050 and
        // 2.0050 give 30100 units and so 301 cents, where flooring each separately would give 300.
        EXPECT_EQ(shown(execution[1].actual), floorCents(units({food, lunch}, month)));
        EXPECT_EQ(shown(execution[2].actual), floorCents(units({lunch}, month)));
        EXPECT_EQ(shown(execution[3].actual), floorCents(units({rent}, month)));

        budgets::YearBudgetList list(user);
        ASSERT_TRUE(list.load());
        // Adds a yearly budget header for 2024 and posts it, so BudgetID is assigned for the
        // comparison.
        ASSERT_TRUE(list.append());
        list.rows().field("BudgetYear").setAsInteger(2024);
        ASSERT_TRUE(list.postHeader());
        const int budgetId = list.rows().field("BudgetID").asInteger();
        budgets::YearBudgetDetail detail(user, budgetId);
        ASSERT_TRUE(detail.load());
        std::vector<budgets::BudgetTreeRow> tree;
        // Compares every month of 2024 for the new budget, which holds no amounts, so only the
        // actuals are checked.
        ASSERT_TRUE(budgets::ComputeYearComparison(user, budgetId, 2024, tree, {}));
        for (int m = 1; m <= 12; ++m) {
            SCOPED_TRACE("month " + std::to_string(m));
            std::map<int, int64_t> actual;  // HappenTypeNum → cents shown
            for (const budgets::BudgetTreeRow& r : tree)
                actual[r.id] = r.actual[size_t(m - 1)] ? shown(*r.actual[size_t(m - 1)]) : 0;
            const int64_t income = floorCents(units({wage}, m));
            // Expense is the sum of the floored top-level payouts, not the floor of their total.
            // For example, 10.1234 and 5.0067 give 1012 + 500 = 1512 cents, where flooring the
            // total would give 1513.
            const int64_t expense =
                floorCents(units({food, lunch}, m)) + floorCents(units({rent}, m));
            EXPECT_EQ(actual[wage], income);
            // kIncomeTotalId, kExpenseTotalId and kDifferenceId key the tree's total rows,
            // separate from the category ids.
            EXPECT_EQ(actual[budgets::kIncomeTotalId], income);
            EXPECT_EQ(actual[budgets::kExpenseTotalId], expense);
            // The difference is income less expense in shown cents, so it can be negative.
            EXPECT_EQ(actual[budgets::kDifferenceId], income - expense);
        }
    }
}

}  // namespace
}  // namespace pelmora::balance_sheet::test
