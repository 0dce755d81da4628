// The ledger's one writer, its running balance, opening and adjustment rows, deletes and marks.

#include "ledger/ledger_book.h"

#include <cmath>

#include "account_fixture.h"
#include "ledger/account_register.h"
#include "ledger/running_balance.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;

// Each test starts from AccountTest's state plus an empty BalanceDetail table. The static helpers
// read and write the ledger table directly through ui::LoadTable and ui::SaveTable, so each
// expectation checks what is stored, not what a dataset still holds.
class LedgerBookTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // Line items live in BalanceDetail. Creating its table here lets addDetail, the delete
        // tests and UpdateHasDetailFlag load and save it.
        pelmora::test::createCatalogueTable("BalanceDetail");
    }

    // RecordID → RealBalance of the user's rows, in ledger order.
    static std::vector<std::pair<int, double>> balances(int user = kUser) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QStringLiteral("UserNum=%1").arg(user)));
        // Date first, then RecordID, is the ledger order the expectations are written in: rows on
        // one day come in the order they were added, lowest id first.
        ds.setIndexFieldNames("RecordDate;RecordID");
        std::vector<std::pair<int, double>> out;
        for (ds.first(); !ds.eof(); ds.next())
            out.emplace_back(ds.field("RecordID").asInteger(), ds.field("RealBalance").asFloat());
        return out;
    }
    // A field of the stored row as text ("" when empty) and as a number.
    static QString rowText(int id, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        if (!ds.locate("RecordID", Value(id))) return QStringLiteral("<none>");
        return ds.field(field).asString();
    }
    static double rowNumber(int id, const char* field) { return rowText(id, field).toDouble(); }
    // Appends one line item tied to the ledger row balanceId and returns its own RecordID, read
    // after the save.
    static int addDetail(int balanceId) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kBalanceDetailTable, QString()));
        ds.append();
        ds.field("BalanceID").setAsInteger(balanceId);
        ds.field("ItemName").setAsString(QStringLiteral("米"));
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, kBalanceDetailTable));
        return ds.field("RecordID").asInteger();
    }
    // A ledger of many segments (more than a save encodes at once), every entry an income of 1 on
    // a day of its own from 2020 on, with the running balance stored.
    static std::vector<int> addManyEntries(int count) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            ds.append();
            ds.field("UserNum").setAsInteger(kUser);
            ds.field("Type").setAsString(kIncome);
            ds.field("Money").setAsCurrency(1);
            // Entry i gets balance i + 1, which is the running sum of i + 1 incomes of 1. A
            // recomputation of this ledger alone therefore changes no balance, and any change seen
            // later comes from the row under test.
            ds.field("RealBalance").setAsCurrency(i + 1);
            ds.field("RecordDate").setAsDate(QDate(2020, 1, 1).addDays(i));
            ds.post();
            ids.push_back(ds.field("RecordID").asInteger());
        }
        // All rows are saved in one call after the loop, not one save per row.
        EXPECT_TRUE(ui::SaveTable(ds, kQuorvexTable));
        return ids;
    }
    // Account 0 stands for an entry with no account, as the delete test's "no account: no mark"
    // shows. The source is always "工资".
    static LedgerEntry entry(const QString& type, double money, const QDate& date, int account = 0) {
        LedgerEntry e;
        e.type = type;
        e.money = money;
        e.date = date;
        e.account = account;
        e.source = QStringLiteral("工资");
        return e;
    }
};

TEST_F(LedgerBookTest, RunningBalanceTreatsEmptyMoneyOddTypesAndSameDateOrder) {
    const QDate d(2024, 3, 1);
    const int a = addMovement(0, kIncome, 100, d);
    const int b = addMovement(0, QStringLiteral("其它"), 30, d);  // any other type pays out
    const int c = addMovement(0, QString(), 5, QDate(2024, 2, 1));
    const int e = addMovement(0, kIncome, 0, QDate(2024, 3, 2));
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        ASSERT_TRUE(ds.locate("RecordID", Value(e)));
        ds.edit();
        // Money is cleared rather than set to 0. The empty cell must count as no change: e stays
        // at 65.
        ds.field("Money").clear();
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    }
    addMovement(0, kIncome, 999, d, {}, kQuorvexTable);  // another user's row below
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        // The row just added is the last one. Moving it to user 2 checks that another user's 999
        // on the same day never enters user 1's balance.
        ds.last();
        ds.edit();
        ds.field("UserNum").setAsInteger(2);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    }
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    // Traced: c on 2024-02-01 gives -5, then on 2024-03-01 a gives -5 + 100 = 95 and b gives 95 -
    // 30 = 65 (same day, higher id), then e on 2024-03-02 stays 65.
    const std::vector<std::pair<int, double>> want{{c, -5}, {a, 95}, {b, 65}, {e, 65}};
    EXPECT_EQ(balances(), want);
    EXPECT_EQ(rowNumber(e, "RealBalance"), 65);
}

TEST_F(LedgerBookTest, RecomputationFromADateKeepsEarlierRowsAndStartsFromTheirBalance) {
    const int a = addMovement(0, kIncome, 100, QDate(2024, 1, 1));
    const int b = addMovement(0, kPayout, 10, QDate(2024, 2, 1));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    // A stale earlier balance is kept and the later rows build on it.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
    ASSERT_TRUE(ds.locate("RecordID", Value(a)));
    ds.edit();
    ds.field("RealBalance").setAsCurrency(500);
    ds.post();
    ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    // c is stored without a recomputed balance, which is why it reads 0 in the first case.
    const int c = addMovement(0, kIncome, 1, QDate(2024, 2, 1));

    struct Case {
        QDate from;
        std::vector<std::pair<int, double>> want;
    };
    // The cases run in this order on one stored table, and each builds on the last. From 2025
    // nothing is rewritten. From 2024-02-01, b and c start from a's stale 500: 490, then 491. From
    // 2023, every row starts from zero and a's 500 is overwritten with 100.
    for (const Case& k : {Case{QDate(2025, 1, 1), {{a, 500}, {b, 90}, {c, 0}}},  // after every row
                          Case{QDate(2024, 2, 1), {{a, 500}, {b, 490}, {c, 491}}},
                          Case{QDate(2023, 1, 1), {{a, 100}, {b, 90}, {c, 91}}}}) {
        // As a writer saves its rows with the balances they change from its earliest day on.
        Dataset rows;
        ASSERT_TRUE(ui::LoadTable(rows, kQuorvexTable, QStringLiteral("UserNum=%1").arg(kUser)));
        // SaveRecalculatedRealBalance takes rows the caller already loaded, plus a from-date, and
        // reports through isOk.
        ASSERT_TRUE(SaveRecalculatedRealBalance(rows, kUser, k.from).isOk());
        EXPECT_EQ(balances(), k.want) << k.from.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(LedgerBookTest, UnchangedLedgerIsNotWritten) {
    addMovement(0, kIncome, 100, QDate(2024, 1, 1));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    // Snapshot of the stored ledger bytes, compared after the second recomputation.
    const std::string before = pelmora::test::storedTables({kQuorvexTable});
    // With ledger saves set to fail, a recomputation that finds every balance already right must
    // still succeed, leave the bytes alone and raise no prompt.
    failSavesOf(kQuorvexTable);
    EXPECT_TRUE(RecalcRunningBalance(kUser));
    allowSaves();
    EXPECT_EQ(pelmora::test::storedTables({kQuorvexTable}), before);
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(LedgerBookTest, OpeningRowFromAccountSumsWhenTheUserHasNone) {
    addAccount(QStringLiteral("现金"), 100);
    // The closed account still counts toward the opening sum: 100 + 23.5 = 123.5. The 1000 of user
    // 2's account does not.
    const int closed = addAccount(QStringLiteral("旧卡"), 23.5);
    setAccountField(closed, "IsLogout", Value(1));
    addAccount(QStringLiteral("别人"), 1000, 2);
    // A plan may have posted before the first opening (after a carry-over): still an opening row.
    const int plan = addMovement(0, kPayout, 20, QDate(2024, 3, 1));
    // The first call writes the row and returns true. The next call finds it and returns false.
    ASSERT_TRUE(EnsureOpeningBalanceRow(kUser, today()));
    EXPECT_FALSE(EnsureOpeningBalanceRow(kUser, today()));
    const auto rows = balances();
    ASSERT_EQ(rows.size(), 2u);
    // The plan row on 2024-03-01 comes before the opening row dated today: -20, then -20 + 123.5 =
    // 103.5.
    EXPECT_EQ(rows[0], std::make_pair(plan, -20.0));
    const int opening = rows[1].first;
    // RecordType 2 is what marks the opening row. The adjustment row later uses 3.
    EXPECT_EQ(rowNumber(opening, "RecordType"), 2);
    EXPECT_EQ(rowNumber(opening, "Money"), 123.5);
    EXPECT_EQ(rowText(opening, "Source"), kOpeningSource);
    EXPECT_EQ(rowText(opening, "Remark"), kOpeningRemark);
    EXPECT_EQ(QDate::fromString(rowText(opening, "RecordDate"), Qt::ISODate), today());
    EXPECT_TRUE(rowText(opening, "Account").isEmpty());
    EXPECT_EQ(rows[1].second, 103.5);
}

TEST_F(LedgerBookTest, AddWritesStoredCopiesMarksAccountsAndRecomputesFromEarliestSaved) {
    const int cash = addAccount(QStringLiteral("现金"), 0);
    const int late = addMovement(0, kIncome, 50, QDate(2024, 3, 10));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    LedgerEntry pay = entry(kPayout, 20, QDate(2024, 3, 14), cash);
    LedgerEntry back = entry(kIncome, 7, QDate(2023, 12, 31));
    // The ids come back in the order of the entries passed in: ids[0] is pay, ids[1] is back.
    const std::vector<int> ids = AddLedgerEntries(kUser, {pay, back});
    ASSERT_EQ(ids.size(), 2u);
    // back on 2023-12-31 gives 7, late on 2024-03-10 gives 7 + 50 = 57, pay on 2024-03-14 gives 57
    // - 20 = 37. The earlier, already-recomputed row late is rewritten because the save starts
    // from its earliest entry.
    const std::vector<std::pair<int, double>> want{{ids[1], 7}, {late, 57}, {ids[0], 37}};
    EXPECT_EQ(balances(), want);
    EXPECT_EQ(rowNumber(ids[0], "PayOut"), 20);
    EXPECT_TRUE(rowText(ids[0], "Income").isEmpty());
    // "banlance" holds the row's signed amount (-20 for a payout of 20), not a running balance.
    // AccountName is copied from the account.
    EXPECT_EQ(rowNumber(ids[0], "banlance"), -20);
    EXPECT_EQ(rowText(ids[0], "AccountName"), QStringLiteral("现金"));
    EXPECT_EQ(rowNumber(ids[1], "Income"), 7);
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 1);
}

TEST_F(LedgerBookTest, AddGoesOnFromTheLastEarlierRowHoweverLongAgo) {
    const int first = addMovement(0, kIncome, 100, QDate(2024, 1, 1));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    const int other = addMovement(0, kIncome, 999, QDate(2024, 6, 10));  // another user's
    // This row is moved to user 2. far below must continue from first's 100, not from this 999.
    setRowField(kQuorvexTable, other, "UserNum", Value(2));
    // Months after the last entry, then days after it, then on its day again.
    const int far = AddLedgerEntries(kUser, {entry(kPayout, 10, QDate(2024, 6, 15))}).at(0);
    const int near = AddLedgerEntries(kUser, {entry(kPayout, 5, QDate(2024, 6, 20))}).at(0);
    const int sameDay = AddLedgerEntries(kUser, {entry(kIncome, 1, QDate(2024, 6, 15))}).at(0);
    // sameDay shares far's date but has a higher id, so it follows far: 90 + 1 = 91. near is then
    // recomputed from it: 91 - 5 = 86.
    const std::vector<std::pair<int, double>> want{{first, 100}, {far, 90}, {sameDay, 91}, {near, 86}};
    EXPECT_EQ(balances(), want);
}

TEST_F(LedgerBookTest, AnEntryBeforeEveryDatedRowGoesOnFromTheUndatedRowsOrFromZero) {
    const int dated = addMovement(0, kIncome, 100, QDate(2024, 1, 1));
    // dated was never recomputed. The earlier entry still rewrites it: 7 + 100 = 107.
    const int before = AddLedgerEntries(kUser, {entry(kIncome, 7, QDate(2023, 1, 1))}).at(0);
    std::vector<std::pair<int, double>> want{{before, 7}, {dated, 107}};
    EXPECT_EQ(balances(), want);
    // A row without a date counts as the earliest of all.
    const int undated = addMovement(0, kIncome, 50, QDate());
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    const int first = AddLedgerEntries(kUser, {entry(kPayout, 5, QDate(2022, 1, 1))}).at(0);
    // After the full recomputation, undated is 50, before is 57 and dated is 157. first on 2022
    // goes on from undated's 50 to 45, and the later rows move down by 5.
    want = {{undated, 50}, {first, 45}, {before, 52}, {dated, 152}};
    EXPECT_EQ(balances(), want);
}

// A date cell holding NaN (a damaged file) counts as no date, as in the full recomputation: an
// entry goes on from such a row when the user has no dated row before it.
TEST_F(LedgerBookTest, AnEntryGoesOnFromARowWhoseDateHoldsNoNumber) {
    const int damaged = addMovement(0, kIncome, 100, QDate(2020, 1, 1));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        // setFloatsAt writes a raw number at a (position, value) pair. Position 0 is the only row
        // in the table, so damaged's date cell becomes NaN.
        ds.setFloatsAt(ds.fieldIndex("RecordDate"), {{0, std::nan("")}});
        ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    }
    const int added = AddLedgerEntries(kUser, {entry(kPayout, 10, QDate(2024, 6, 15))}).at(0);
    EXPECT_EQ(rowNumber(damaged, "RealBalance"), 100);
    // 100 - 10 = 90. The added row starts from the damaged row, as it would from an undated one,
    // and the full recomputation afterwards agrees.
    EXPECT_EQ(rowNumber(added, "RealBalance"), 90);
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    EXPECT_EQ(rowNumber(added, "RealBalance"), 90);
}

TEST_F(LedgerBookTest, ChangeKeepsTheOtherDirectionsCopyAndMarksBothAccounts) {
    const int a = addAccount(QStringLiteral("甲"));
    const int b = addAccount(QStringLiteral("乙"));
    const int id = AddLedgerEntries(kUser, {entry(kIncome, 10, today(), a)}).at(0);
    // Clearing a's mark first shows that the change sets it again, not that the add left it set.
    setAccountField(a, "IsReCalcBalance", Value(0));
    ASSERT_TRUE(ChangeLedgerEntry(kUser, id, entry(kPayout, 4, today(), b)));
    // The income copy of 10 stays in Income while PayOut takes 4. Only "banlance" and the running
    // balance follow the new direction: -4.
    EXPECT_EQ(rowNumber(id, "Income"), 10);
    EXPECT_EQ(rowNumber(id, "PayOut"), 4);
    EXPECT_EQ(rowNumber(id, "banlance"), -4);
    EXPECT_EQ(rowNumber(id, "RealBalance"), -4);
    EXPECT_EQ(accountValue(a, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(accountValue(b, "IsReCalcBalance").intValue(), 1);
}

TEST_F(LedgerBookTest, DeleteSkipsTheOpeningRowTakesLineItemsAndRecomputesFromTheRightDay) {
    const int cash = addAccount(QStringLiteral("现金"));
    ASSERT_TRUE(EnsureOpeningBalanceRow(kUser, QDate(2023, 1, 1)));
    // The opening row is dated 2023-01-01, before every other row, so it is first.
    const int opening = balances().at(0).first;
    const int past = addMovement(cash, kPayout, 10, QDate(2023, 6, 1));
    const int future = addMovement(0, kPayout, 10, QDate(2024, 12, 1));
    const int kept = addMovement(0, kIncome, 10, QDate(2024, 3, 1));
    const int item = addDetail(past);
    const int otherItem = addDetail(kept);

    // The opening row is never deleted. With nothing deleted, recomputedFrom is the today passed
    // in.
    DeleteResult onlyOpening = DeleteLedgerEntries(kUser, {opening}, today());
    EXPECT_TRUE(onlyOpening.ok);
    EXPECT_EQ(onlyOpening.deleted, 0);
    EXPECT_EQ(onlyOpening.recomputedFrom, today());

    DeleteResult ahead = DeleteLedgerEntries(kUser, {future}, today());
    // The row's own later day is not used: recomputedFrom stays today.
    EXPECT_EQ(ahead.recomputedFrom, today());
    // addAccount never set the mark, so it stays null. The deleted row had no account and touches
    // no account row.
    EXPECT_TRUE(accountValue(cash, "IsReCalcBalance").isNull());  // no account: no mark

    // Only past is removed. recomputedFrom is its day, its account is marked, and its line item
    // goes with it.
    DeleteResult back = DeleteLedgerEntries(kUser, {past, opening}, today());
    EXPECT_EQ(back.deleted, 1);
    EXPECT_EQ(back.recomputedFrom, QDate(2023, 6, 1));
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(column(kBalanceDetailTable, QString(), "RecordID"), QStringList{QString::number(otherItem)});
    (void)item;
    // The opening money is the account sum, 0 here, and kept adds 10.
    const std::vector<std::pair<int, double>> want{{opening, 0}, {kept, 10}};
    EXPECT_EQ(balances(), want);
}

TEST_F(LedgerBookTest, AFailureInTheMiddleOfADeleteLeavesEveryTableAsItWas) {
    const int cash = addAccount(QStringLiteral("现金"));
    const int id = addMovement(cash, kPayout, 10, QDate(2024, 3, 1));
    addMovement(0, kIncome, 10, QDate(2024, 3, 2));
    addDetail(id);
    // All three tables are snapshotted together, so a failure in any one must leave all three
    // unchanged.
    const std::initializer_list<const char*> tables{kQuorvexTable, kBalanceDetailTable, kAccountTable};
    for (const char* failing : tables) {
        const std::string before = pelmora::test::storedTables(tables);
        failSavesOf(failing);
        // The delete touches every table in the list: a failing save of any one of them makes it
        // fail.
        EXPECT_FALSE(DeleteLedgerEntries(kUser, {id}, today()).ok) << failing;
        allowSaves();
        EXPECT_EQ(pelmora::test::storedTables(tables), before) << failing;
    }
    // With saves allowed, the same delete succeeds and takes the line item with it.
    EXPECT_TRUE(DeleteLedgerEntries(kUser, {id}, today()).ok);
    EXPECT_TRUE(column(kBalanceDetailTable, QString(), "RecordID").isEmpty());
}

// An entry dated before every row changes the balance of all of them: the rows that a window
// holds show the new balances with no change of its own, the stored rows hold them after the
// file is opened again, and when the entry's unit of work fails the balances are as before for
// every reader.
TEST_F(LedgerBookTest, AnEntryBeforeALargeLedgerChangesEveryBalanceAndAFailedUnitPutsThemBack) {
    const int cash = addAccount(QStringLiteral("现金"));
    const std::vector<int> ids = addManyEntries(5000);
    Dataset window;
    // This window dataset is loaded before any change. Later it must show the new balances without
    // being edited itself.
    ASSERT_TRUE(ui::LoadTable(window, kQuorvexTable, storage::UserFilter(kUser)));
    const std::vector<std::pair<int, double>> before = balances();

    // The ledger save goes through but the account save fails. AddLedgerEntries then returns no
    // ids, and the stored balances and the window both show the old values.
    failSavesOf(kAccountTable);  // the account mark, saved after the ledger
    EXPECT_TRUE(AddLedgerEntries(kUser, {entry(kIncome, 5, QDate(2019, 1, 1), cash)}).empty());
    allowSaves();
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(window.valueAt(4999, window.fieldIndex("RealBalance")), engine::Value(5000.0));

    const int first = AddLedgerEntries(kUser, {entry(kIncome, 5, QDate(2019, 1, 1), cash)}).at(0);
    std::vector<std::pair<int, double>> want{{first, 5}};
    // Each old row rises by the new 5: ids[i] was i + 1 and is now i + 6, e.g. the last one goes
    // from 5000 to 5005.
    for (size_t i = 0; i < ids.size(); ++i) want.emplace_back(ids[i], double(i) + 6);
    EXPECT_EQ(balances(), want);
    EXPECT_EQ(window.valueAt(4999, window.fieldIndex("RealBalance")), engine::Value(5005.0));
    EXPECT_FALSE(window.hasChanges());
    // The data file is opened again and read from disk. The stored balances must match what was
    // read before.
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(balances(), want);
}

// Deleting half of a large ledger, with line items of some of the deleted entries and of kept
// ones, leaves the other half with their balances recomputed from the first deleted day, also
// as the file holds them.
TEST_F(LedgerBookTest, DeletingHalfOfALargeLedgerKeepsTheOtherHalfAndItsLineItems) {
    const std::vector<int> ids = addManyEntries(5000);
    std::vector<int> doomed, kept;
    // Even positions are deleted and odd ones kept. The first deleted entry is the 2020-01-01 row,
    // hence recomputedFrom.
    for (size_t i = 0; i < ids.size(); ++i) (i % 2 ? kept : doomed).push_back(ids[i]);
    const int doomedItem = addDetail(doomed[10]);
    const int keptItem = addDetail(kept[10]);
    (void)doomedItem;
    const DeleteResult result = DeleteLedgerEntries(kUser, doomed, today());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.deleted, 2500);
    EXPECT_EQ(result.recomputedFrom, QDate(2020, 1, 1));
    std::vector<std::pair<int, double>> want;
    // Each kept row is now the (i + 1)th remaining income of 1, so its balance is i + 1.
    for (size_t i = 0; i < kept.size(); ++i) want.emplace_back(kept[i], double(i) + 1);
    EXPECT_EQ(balances(), want);
    EXPECT_EQ(column(kBalanceDetailTable, QString(), "RecordID"), QStringList{QString::number(keptItem)});
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(balances(), want);
}

TEST_F(LedgerBookTest, AdjustmentPostsTheDifferenceAndMarksItsAccount) {
    const int cash = addAccount(QStringLiteral("现金"));
    // The register, open beside the ledger, holds the account row in a dataset of its own.
    AccountRegister accounts(kUser);
    // The register is loaded before the ledger changes, so its dataset holds the mark as 0.
    ASSERT_TRUE(accounts.loadAll(today()));
    addMovement(0, kIncome, 100, QDate(2024, 3, 1));
    addMovement(0, kPayout, 30, QDate(2024, 3, 10));
    ASSERT_TRUE(RecalcRunningBalance(kUser));
    // 2024-02-29 is before every row, so the balance is 0. 2024-03-05 is after the income of 100
    // only.
    EXPECT_EQ(BookBalanceOn(kUser, QDate(2024, 2, 29)), 0);  // before every row
    EXPECT_EQ(BookBalanceOn(kUser, QDate(2024, 3, 5)), 100);

    // Target 100 equals the book balance 100. The difference of 0 is still posted, as a payout
    // with RecordType 3, and its remark is today's date followed by "调整余额".
    const int equal = AdjustBalance(kUser, QDate(2024, 3, 5), 100, 0, today());
    EXPECT_EQ(rowText(equal, "Type"), kPayout);
    EXPECT_EQ(rowNumber(equal, "Money"), 0);
    EXPECT_EQ(rowText(equal, "Remark"), QStringLiteral("2024-03-15调整余额"));
    EXPECT_EQ(rowNumber(equal, "RecordType"), 3);

    // On 2024-03-12 the book balance is 100 - 30 = 70. Target 80 therefore posts an income of 10,
    // and the row's balance reaches 80.
    const int up = AdjustBalance(kUser, QDate(2024, 3, 12), 80, cash, today());
    EXPECT_EQ(rowText(up, "Type"), kIncome);
    EXPECT_EQ(rowNumber(up, "Money"), 10);
    EXPECT_EQ(rowNumber(up, "RealBalance"), 80);
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 1);

    // The register saves a change of its own before it reloads: the mark stays, and the register
    // shows it, so that its next recomputation takes the adjustment in.
    ASSERT_TRUE(accounts.dataSet().locate("RecordID", Value(cash)));
    EXPECT_EQ(accounts.dataSet().field("IsReCalcBalance").asInteger(), 0);
    ASSERT_TRUE(accounts.changeKind(kAccountKinds[1]));
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 1);
    // Stored text is compared as its GBK encoding.
    EXPECT_EQ(accountValue(cash, "AccountType").bytes(), gbk::fromUnicode(kAccountKinds[1]));
    EXPECT_EQ(accounts.dataSet().field("IsReCalcBalance").asInteger(), 1);
    // The adjustment is the only row on the cash account, so its recomputed balance is 10 and the
    // mark is cleared afterwards.
    EXPECT_EQ(accounts.recalc(today()), 1);
    EXPECT_EQ(accountValue(cash, "Balance").floatValue(), 10);
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 0);
}

TEST_F(LedgerBookTest, OpeningRowDateMayNotFollowOtherEntries) {
    ASSERT_TRUE(EnsureOpeningBalanceRow(kUser, QDate(2024, 1, 1)));
    // No other entries: up to today.
    EXPECT_TRUE(ChangeOpeningRow(kUser, today(), 5, today()));
    // With no other entries, the limit is the today passed in: one day after it is refused.
    EXPECT_FALSE(ChangeOpeningRow(kUser, today().addDays(1), 5, today()));
    addMovement(0, kPayout, 1, QDate(2024, 2, 1));
    EXPECT_FALSE(ChangeOpeningRow(kUser, QDate(2024, 2, 2), 5, today()));
    // An empty date is refused with the same kOpeningTooLate prompt, making three prompts in all.
    EXPECT_FALSE(ChangeOpeningRow(kUser, QDate(), 5, today()));
    EXPECT_TRUE(ChangeOpeningRow(kUser, QDate(2024, 2, 1), 9, today()));
    EXPECT_EQ(seams.prompter.texts(), QStringList(3, kOpeningTooLate));
    const auto rows = balances();
    // The opening row and the payout share 2024-02-01. The opening row has the lower id and comes
    // first: 9 - 1 = 8.
    EXPECT_EQ(rows.back().second, 8);
}

// A date cell holding NaN or a number that is no day (a damaged file) counts as no date for the
// opening row's rule, wherever the row lies.
TEST_F(LedgerBookTest, TheEarliestOtherEntryDatePassesOverDatesThatAreNoDays) {
    const int noNumber = addMovement(0, kPayout, 1, QDate(2024, 1, 10));
    const int outOfRange = addMovement(0, kPayout, 1, QDate(2024, 1, 11));
    // Finds each wanted RecordID's position and writes the raw number into its date cell there.
    auto setDates = [](const std::vector<std::pair<int, double>>& byId) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
        const int id = ds.fieldIndex("RecordID");
        std::vector<std::pair<int, double>> values;
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            for (const auto& [wanted, day] : byId)
                if (ds.valueAt(pos, id).intValue() == wanted) values.emplace_back(pos, day);
        // Every id must be found, or the dates would not be set on the rows the test names.
        ASSERT_EQ(values.size(), byId.size());
        ds.setFloatsAt(ds.fieldIndex("RecordDate"), values);
        ASSERT_TRUE(ui::SaveTable(ds, kQuorvexTable));
    };
    setDates({{noNumber, std::nan("")}, {outOfRange, 1e12}});
    // With no dated row left, the earliest other entry date falls back to the today passed in.
    EXPECT_EQ(EarliestOtherEntryDate(kUser, today()), today());
    addMovement(0, kPayout, 1, QDate(2024, 2, 1));
    EXPECT_EQ(EarliestOtherEntryDate(kUser, today()), QDate(2024, 2, 1));
    ASSERT_TRUE(EnsureOpeningBalanceRow(kUser, QDate(2024, 1, 1)));
    // The damaged rows were dated 2024-01-10 and 2024-01-11 before. They do not block an opening
    // row dated 2024-01-20; only the 2024-02-01 row does.
    EXPECT_TRUE(ChangeOpeningRow(kUser, QDate(2024, 1, 20), 5, today()));
    EXPECT_TRUE(seams.prompter.texts().isEmpty());
}

TEST_F(LedgerBookTest, MarksColoursAndLineItemFlag) {
    const int id = addMovement(0, kIncome, 1, today());
    // With no colour given, the first mark sets Flag 1 and the cyan colour.
    ASSERT_TRUE(SetRowMark(id, std::nullopt));
    EXPECT_EQ(rowNumber(id, "Flag"), 1);
    EXPECT_EQ(ColourOfMark(rowText(id, "RecordColor")), QColor(0, 0xFF, 0xFF));
    ASSERT_TRUE(SetRowMark(id, QStringLiteral("clRed")));
    // ClearRowMark resets Flag but keeps the colour name: the next mark with no colour comes back
    // red.
    ASSERT_TRUE(ClearRowMark(id));
    EXPECT_EQ(rowNumber(id, "Flag"), 0);
    ASSERT_TRUE(SetRowMark(id, std::nullopt));
    EXPECT_EQ(ColourOfMark(rowText(id, "RecordColor")), QColor(0xFF, 0, 0));
    // The hex form holds its bytes as 00, blue, green, red, so $00FF0000 is blue.
    EXPECT_EQ(ColourOfMark(QStringLiteral("$00FF0000")), QColor(0, 0, 0xFF));
    EXPECT_EQ(MarkColours().size(), 16u);

    // With no line item, the flag is written as 0. Once a BalanceDetail row points at the entry,
    // it becomes 1.
    ASSERT_TRUE(UpdateHasDetailFlag(id));
    EXPECT_EQ(rowNumber(id, "HasDetail"), 0);
    addDetail(id);
    ASSERT_TRUE(UpdateHasDetailFlag(id));
    EXPECT_EQ(rowNumber(id, "HasDetail"), 1);
}

}  // namespace
}  // namespace pelmora::ledger::test
