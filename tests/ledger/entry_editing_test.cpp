// The entry editor's rules without its window: the checks before a save and the running balance
// after any sequence of the editor's saves and the window's deletes.

#include <QRandomGenerator>
#include <algorithm>

#include "ledger/account_fixture.h"
#include "ledger/entry_editing.h"
#include "ledger/ledger_book.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using pelmora::test::Answer;

class EntryEditingTest : public AccountTest {};

// An answer is queued only for cases that expect the over-balance question. The queue must be
// empty afterwards, so an expected question that is never asked leaves its answer behind and fails
// the case.
TEST_F(EntryEditingTest, ChecksRefuseWithTheirMessageAndAskAboutOverdrawnPayoutsOnly) {
    struct Case {
        const char* what;
        QString source, type, moneyText;
        bool balanceShown;
        QString balanceText;
        std::optional<Answer> answer;  // the over-balance question's answer when it is asked
        bool passes;
        QString told;
    };
    const QString pay = kPayout, in = kIncome, food = QStringLiteral("餐饮");
    // 100.004 against a shown 100.00 still asks, so the comparison is on the number and not on the
    // rounded text. An amount equal to the balance passes silently. With balanceShown false or an
    // empty balance text, no question is asked even for 500.
    const Case cases[] = {
        {"no category", QStringLiteral("  "), pay, "5", true, "100.00", {}, false, kChooseCategory},
        {"no amount", food, pay, " ", true, "100.00", {}, false, kEnterAmount},
        {"no number", food, pay, "-", true, "100.00", {}, false, kEnterAmount},
        {"overdrawn, No", food, pay, "100.01", true, "100.00", Answer::No, false, kOverBalance},
        {"overdrawn, Yes", food, pay, "150", true, "100.00", Answer::Yes, true, kOverBalance},
        {"overdrawn by less than a cent", food, pay, "100.004", true, "100.00", Answer::No, false, kOverBalance},
        {"blank type counts as payout", food, {}, "150", true, "100.00", Answer::No, false, kOverBalance},
        {"equal to the balance", food, pay, "100", true, "100.00", {}, true, {}},
        {"income", food, in, "500", true, "100.00", {}, true, {}},
        {"a change shows no balance", food, pay, "500", false, "100.00", {}, true, {}},
        {"balance not computed", food, pay, "500", true, {}, {}, true, {}},
        {"zero and negative pass", food, pay, "-3", true, "0.00", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the messages of earlier cases, so each case checks only its own.
        seams.prompter.asked.clear();
        if (c.answer) seams.prompter.answers.push_back(*c.answer);
        EntryForm form;
        form.source = c.source;
        form.type = c.type;
        form.moneyText = c.moneyText;
        bool ok = false;
        // money is set only when the text parses, so the blank and "-" cases leave it unset and
        // are refused with kEnterAmount.
        const double v = c.moneyText.toDouble(&ok);
        if (ok) form.money = v;
        form.balanceShown = c.balanceShown;
        form.balanceText = c.balanceText;
        EXPECT_EQ(ValidateEntry(form), c.passes);
        EXPECT_EQ(seams.prompter.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        EXPECT_TRUE(seams.prompter.answers.empty());
        // Every passing case starts with a type, so this checks that ValidateEntry does not clear
        // it.
        if (c.passes) {
            EXPECT_FALSE(form.type.isEmpty());
        }
    }
}

TEST_F(EntryEditingTest, TheBalanceCountsStoredRowsAndBookingsOfTheAccountOnly) {
    const int a = addAccount(QStringLiteral("A"), 100);
    const int b = addAccount(QStringLiteral("B"), 0);
    addMovement(a, kIncome, 50.25, QDate(2024, 1, 2));
    addMovement(a, kPayout, 20, QDate(2024, 1, 3));
    addMovement(a, kIncome, 999, QDate(2024, 1, 3), 2);  // the opening row does not count
    addMovement(b, kPayout, 7, QDate(2024, 1, 3));
    addBooking(a, kPayout, 30.5, QDate(2024, 1, 4));
    // Account A opens at 100, then plus 50.25, minus 20, minus the 30.5 booking gives 99.75. The
    // 999 row and account B's payout of 7 are left out.
    EXPECT_EQ(AccountBalanceForEntry(kUser, a, 100), std::optional<double>(99.75));
    EXPECT_EQ(BalanceText(*AccountBalanceForEntry(kUser, a, 100)), QStringLiteral("99.75"));
    // Negative zero, and a negative amount that rounds to zero, both print as 0.00 with no minus
    // sign.
    EXPECT_EQ(BalanceText(-0.0), QStringLiteral("0.00"));
    EXPECT_EQ(BalanceText(-0.004), QStringLiteral("0.00"));
}

TEST_F(EntryEditingTest, TheEditorNumbersARowWithoutOrderNumByItsRecordIdAndOtherWritersDoNot) {
    LedgerEntry e;
    e.date = QDate(2024, 2, 1);
    e.type = kPayout;
    e.money = 5;
    e.source = QStringLiteral("餐饮");
    // With no id, SaveEditorEntry adds a row and returns its RecordID. AddLedgerEntries returns a
    // list of new ids, and front() takes the only one.
    const int added = SaveEditorEntry(kUser, e, std::nullopt);
    const int byImport = AddLedgerEntries(kUser, {e}).front();
    const int numbered = AddLedgerEntries(kUser, {e}).front();
    // Gives the second imported row an explicit OrderNum of 77, so the later editor save can show
    // that the number is kept.
    pelmora::test::editRow(kQuorvexTable, numbered, [](Dataset& ds) { ds.field("OrderNum").setAsInteger(77); });
    auto orderNum = [](int id) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        EXPECT_TRUE(ds.locate("RecordID", engine::Value(id)));
        // Returns nullopt for a NULL OrderNum, so an unnumbered row can be told apart from one
        // numbered 0.
        return ds.field("OrderNum").isNull() ? std::optional<int>() : ds.field("OrderNum").asInteger();
    };
    // A row added by the editor gets its own RecordID as OrderNum, while an imported row stays
    // NULL.
    EXPECT_EQ(orderNum(added), added);
    EXPECT_EQ(orderNum(byImport), std::nullopt);
    // A change through the editor numbers a row without a number and keeps any other number.
    ASSERT_EQ(SaveEditorEntry(kUser, e, byImport), byImport);
    ASSERT_EQ(SaveEditorEntry(kUser, e, numbered), numbered);
    EXPECT_EQ(orderNum(byImport), byImport);
    EXPECT_EQ(orderNum(numbered), 77);
}

// RealBalance of every row of the user, recomputed here from scratch: rows in RecordDate,
// RecordID order, incomes adding and anything else subtracting.
void expectBalancesRecomputed(int user) {
    // Loads only this user's rows, so other users' rows never enter the recomputation.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=%1").arg(user)));
    struct Row {
        QDate date;
        int id;
        double signedMoney, stored;
        bool hasBalance;
    };
    std::vector<Row> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        // A NULL Money adds nothing to the running total.
        const double money = ds.field("Money").isNull() ? 0 : ds.field("Money").asFloat();
        rows.push_back({ds.field("RecordDate").asDate(), ds.field("RecordID").asInteger(),
                        ds.field("Type").asString() == kIncome ? money : -money, ds.field("RealBalance").asFloat(),
                        !ds.field("RealBalance").isNull()});
    }
    // Ties on a date are broken by RecordID, so of two rows on the same day the one added later
    // comes second.
    std::sort(rows.begin(), rows.end(),
              [](const Row& x, const Row& y) { return x.date != y.date ? x.date < y.date : x.id < y.id; });
    double running = 0;
    for (const Row& r : rows) {
        running += r.signedMoney;
        ASSERT_TRUE(r.hasBalance) << "row " << r.id;
        // The 1e-6 tolerance allows floating-point drift from summing cent amounts over many rows,
        // but still catches a missing or doubled cent.
        ASSERT_NEAR(r.stored, running, 1e-6) << "row " << r.id << " of " << rows.size();
    }
}

TEST_F(EntryEditingTest, RunningBalanceEqualsAFullRecomputationAfterAnySequenceOfEdits) {
    // accounts[0] is 0 rather than an added account, so about a third of the random entries carry
    // account 0.
    const int accounts[] = {0, addAccount(QStringLiteral("A"), 10), addAccount(QStringLiteral("B"), 0)};
    const int food = addCategory(QStringLiteral("餐饮"), kPayout);
    const int pay = addCategory(QStringLiteral("工资"), kIncome);
    // Another user's rows interleave with ours and must not count.
    for (int i = 0; i < 3; ++i) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        ds.append();
        // A different user whose incomes of 1000 each fall among our dates would shift every
        // balance if the user filter were lost.
        ds.field("UserNum").setAsInteger(kUser + 1);
        ds.field("Type").setAsString(kIncome);
        ds.field("Money").setAsCurrency(1000);
        ds.field("RecordDate").setAsDate(QDate(2024, 1, 1 + i));
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    }
    // Created once before the seeds run. The random edits never touch it, because its id is never
    // in ids.
    ASSERT_TRUE(EnsureOpeningBalanceRow(kUser, today()));

    // Three fixed seeds keep every run repeatable. ids starts empty for each seed, but rows from
    // earlier seeds stay in the table, so later seeds edit around them.
    for (quint32 seed : {7u, 19u, 2024u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator rng(seed);
        std::vector<int> ids;
        auto randomEntry = [&](const QDate& date) {
            LedgerEntry e;
            // About one entry in three is an income.
            const bool income = rng.bounded(3) == 0;
            e.type = income ? kIncome : kPayout;
            e.source = income ? QStringLiteral("工资") : QStringLiteral("餐饮");
            e.happenTypeNum = income ? pay : food;
            e.date = date;
            // One entry in ten keeps no money. The rest get 0.00 to 999.99 in whole cents.
            if (rng.bounded(10) > 0) e.money = double(rng.bounded(100000)) / 100.0;
            e.account = accounts[rng.bounded(3)];
            return e;
        };
        // The 160-day window crosses a year end and keeps dates close enough that many entries
        // share a day.
        auto randomDate = [&] { return QDate(2023, 11, 1).addDays(rng.bounded(160)); };
        auto entryDate = [](int id) {
            Dataset ds;
            EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("RecordID=%1").arg(id)));
            ds.first();
            return ds.field("RecordDate").asDate();
        };
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(step);
            // Until an entry exists only an add is possible. After that, the four operations are
            // equally likely.
            const int op = ids.empty() ? 0 : int(rng.bounded(4));
            if (op == 0) {  // add
                const int id = SaveEditorEntry(kUser, randomEntry(randomDate()), std::nullopt);
                ASSERT_GT(id, 0);
                ids.push_back(id);
            } else if (op == 1) {  // insert at an existing entry's date
                // Reusing an existing entry's date forces a same-day tie, which the recomputation
                // orders by RecordID.
                const int at = ids[rng.bounded(int(ids.size()))];
                const int id = SaveEditorEntry(kUser, randomEntry(entryDate(at)), std::nullopt);
                ASSERT_GT(id, 0);
                ids.push_back(id);
            } else if (op == 2) {  // change, often to another date
                const int id = ids[rng.bounded(int(ids.size()))];
                // A change keeps its id but may move the entry to another date and account, so
                // balances at both the old and the new place are checked.
                ASSERT_EQ(SaveEditorEntry(kUser, randomEntry(randomDate()), id), id);
            } else {  // delete one or two
                std::vector<int> gone{ids[rng.bounded(int(ids.size()))]};
                // The second pick can equal the first, so DeleteLedgerEntries may get the same id
                // twice. The std::remove below drops every copy from ids.
                if (ids.size() > 2 && rng.bounded(2)) gone.push_back(ids[rng.bounded(int(ids.size()))]);
                ASSERT_TRUE(DeleteLedgerEntries(kUser, gone, today()).ok);
                for (int g : gone) ids.erase(std::remove(ids.begin(), ids.end(), g), ids.end());
            }
            // Checked after every step, so the first operation that leaves a wrong balance is the
            // one reported under the step trace.
            expectBalancesRecomputed(kUser);
            // An ASSERT inside the helper only ends the helper, so the test stops here once one
            // has failed.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace pelmora::ledger::test
