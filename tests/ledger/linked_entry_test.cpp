/*
 * Drives the linked-entry dialog TFm_AddPayOut and the calls that open it or bypass it:
 * AddLinkedPayout, ExecuteFinancePlan and AddFinanceRecord. The tests check the ledger rows
 * written, the per-kind default settings and the account's recalculation mark. Each dialog test
 * registers a callback with onDialog before making the blocking call. The callback reads the
 * dialog, fills it and clicks a button, and the call then returns the new record id or 0. A
 * fixture hook counts how often month totals are shown. LinkedAmount and LinkedEntryCaption are
 * checked as plain functions over tables of cases.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "ledger/account_fixture.h"
#include "ledger/category_picking.h"
#include "ledger/ledger_window.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "storage/settings.h"
#include "support/program_windows.h"
#include "support/typing.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;
using pelmora::test::whenModal;

// Adds to the account fixture two more catalogue tables, a private settings file, two accounts, a
// payout category chain three levels deep and one income category.
class LinkedEntryTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* t : {"CustomSet", "BalanceDetail"}) pelmora::test::createCatalogueTable(t);
        // The ini file sits in the temporary directory, so defaults such as InsuranceSource3
        // written by one test are removed with the fixture and never reach the next test.
        appState().SysParamIniFile = iniDir.filePath(QStringLiteral("SysParam.ini"));
        // 工行 starts with 100, which is why a payout of 40 later shows a RealBalance of 60.
        bank = addAccount(QStringLiteral("工行"), 100);
        cash = addAccount(QStringLiteral("现金"));
        food = addCategory(QStringLiteral("餐饮"), kPayout);
        lunch = addCategory(QStringLiteral("午餐"), kPayout, food);
        // Dialogs list categories only two levels deep, so snack is the one category a dialog
        // cannot name.
        snack = addCategory(QStringLiteral("点心"), kPayout, lunch);  // third level
        salary = addCategory(QStringLiteral("工资"), kIncome);
        // Replaces the totals display with a counter, so tests can assert how many times the
        // totals were refreshed.
        ledgerHooks().showMonthTotals = [this] { ++totalsShown; };
    }
    void TearDown() override {
        // Cleared before the base teardown because the lambda captures this, and a hook left set
        // would call into a destroyed fixture.
        ledgerHooks().showMonthTotals = nullptr;
        AccountTest::TearDown();
    }

    // Runs `act` on the dialog once it shows.
    static void onDialog(std::function<void(TFm_AddPayOut*)> act) { whenModal<TFm_AddPayOut>(std::move(act)); }
    // Finds the button by object name. In these tests BitBtn1 confirms the dialog and BitBtn2
    // cancels it.
    static void click(QWidget* dialog, const char* name) {
        dialog->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    // Counts ledger rows by the length of their RecordID column.
    static int rowCount() { return int(column(kQuorvexTable, QString(), "RecordID").size()); }
    // Zeroes IsReCalcBalance first, so a later value of 1 can only come from the call under test.
    static void clearMark(int account) { setAccountField(account, "IsReCalcBalance", Value(0)); }

    // Owned by the fixture, so the directory holding SysParam.ini lives exactly as long as one
    // test.
    QTemporaryDir iniDir;
    int bank = 0, cash = 0, food = 0, lunch = 0, snack = 0, salary = 0;
    int totalsShown = 0;
};

// Cancelling still sets the account's recalculation mark and shows the totals once, but it posts
// no row and stores no OnLoanAccount7 default.
TEST_F(LinkedEntryTest, CancellingPostsNothingButMarksTheAccountAndShowsTheTotals) {
    clearMark(bank);
    onDialog([](TFm_AddPayOut* d) { click(d, "BitBtn2"); });
    // After the account come the record number 7, the kind, the amount offered and the date. The
    // settings key joins the kind's name, the field and that record number.
    EXPECT_EQ(AddLinkedPayout(-1, bank, 7, kLinkedOnLoan, 50, today()), 0);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(accountValue(bank, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(totalsShown, 1);
    EXPECT_TRUE(storage::ReadUserSetting(QStringLiteral("OnLoanAccount7")).isEmpty());
}

// With a ledger window open, confirming posts a payout filled from the dialog, stores the chosen
// category and account as defaults for insurance record 3, and reloads the window.
TEST_F(LinkedEntryTest, ConfirmingPostsTheRowWithItsCopiesAndTheOpenLedgerShowsIt) {
    auto* ledger = new TFm_Quorvex;
    // Constructing the window already shows the totals once, so the counter is reset before
    // counting the calls made by the post.
    EXPECT_EQ(totalsShown, 1) << "the window's opening row";
    totalsShown = 0;
    clearMark(bank);
    QString caption, dateLabel;
    onDialog([&](TFm_AddPayOut* d) {
        caption = d->windowTitle();
        dateLabel = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        ASSERT_NO_FATAL_FAILURE(pickCategory(d->categoryBox(), lunch));
        click(d, "BitBtn1");
    });
    const int id = AddLinkedPayout(-1, bank, 3, kLinkedInsurance, 40, today());
    ASSERT_GT(id, 0);
    // An insurance payout gets the caption 添加保险明细 but the date label 还贷日期.
    EXPECT_EQ(caption, QStringLiteral("添加保险明细"));
    EXPECT_EQ(dateLabel, QStringLiteral("还贷日期"));
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
    ASSERT_TRUE(ds.locate("RecordID", Value(id)));
    EXPECT_EQ(ds.field("Type").asString(), kPayout);
    EXPECT_EQ(ds.field("Source").asString(), QStringLiteral("午餐"));
    EXPECT_EQ(ds.field("HappenTypeNum").asInteger(), lunch);
    EXPECT_EQ(ds.field("PayOut").asCurrency(), 40);
    // banlance holds the signed movement, −40 for a payout of 40, while RealBalance is the running
    // balance 100 − 40 = 60.
    EXPECT_EQ(ds.field("banlance").asCurrency(), -40);
    EXPECT_EQ(ds.field("AccountName").asString(), QStringLiteral("工行"));
    EXPECT_EQ(ds.field("RealBalance").asCurrency(), 60);  // after the window's opening row of 100
    EXPECT_EQ(ds.field("RecordDate").asDate(), today());
    EXPECT_EQ(accountValue(bank, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("InsuranceSource3")), QString::number(lunch));
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("InsuranceAccount3")), QString::number(bank));
    EXPECT_EQ(totalsShown, 2);  // after the post and after the dialog
    // The open ledger window was reloaded and shows the row with its balance.
    Dataset& view = ledger->entries();
    // The row is found in the window's own dataset, which is only possible if the window reloaded
    // after the post.
    ASSERT_TRUE(view.locate("RecordID", Value(id)));
    EXPECT_EQ(view.field("RealBalance").asCurrency(), 60);
    delete ledger;
}

// Starts with a stale default and no account, then confirms three times with one item missing each
// time. Each refusal prompts once, in the order category, account, amount. The fourth click posts
// with 现金 and 12.
TEST_F(LinkedEntryTest, UnknownAccountAndStaleCategoryAreAskedFor) {
    // A default category that is now on the third level keeps its id but shows no name.
    storage::WriteUserSetting(QStringLiteral("GoodsSource1"), QString::number(snack));
    std::vector<QString> seen;
    onDialog([&](TFm_AddPayOut* d) {
        EXPECT_EQ(d->categoryBox()->categoryId(), snack);
        EXPECT_TRUE(d->categoryBox()->categoryText().isEmpty());
        // An account of −1 leaves the account box empty.
        EXPECT_EQ(d->findChild<QComboBox*>(QStringLiteral("DBLkCmb_Account"))->currentText().trimmed(), QString());
        click(d, "BitBtn1");  // no category
        ASSERT_NO_FATAL_FAILURE(pickCategory(d->categoryBox(), food));
        click(d, "BitBtn1");  // no account
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(
            d->findChild<QComboBox*>(QStringLiteral("DBLkCmb_Account")), 2));  // 现金
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(d, "DBEdit1", QString()));
        click(d, "BitBtn1");  // no amount
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(d, "DBEdit1", QStringLiteral("12")));
        click(d, "BitBtn1");
    });
    // The 30 passed in is only what the dialog offers; the row stores the 12 typed over it.
    const int id = AddLinkedPayout(-1, -1, 1, kLinkedGoods, 30, today());
    EXPECT_GT(id, 0);
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kChooseCategory, kChooseAccount, kEnterAmount}));
    EXPECT_EQ(column(kQuorvexTable, QString(), "Account"), QStringList{QString::number(cash)});
    EXPECT_EQ(column(kQuorvexTable, QString(), "Money"), QStringList{QStringLiteral("12")});
}

// Records 3 and 4 of the same kind have different stored pairs, and each dialog opens with its own
// pair.
TEST_F(LinkedEntryTest, DefaultsAreKeptPerKindAndRecordNumber) {
    storage::WriteUserSetting(QStringLiteral("InsuranceSource3"), QString::number(lunch));
    storage::WriteUserSetting(QStringLiteral("InsuranceAccount3"), QString::number(cash));
    storage::WriteUserSetting(QStringLiteral("InsuranceSource4"), QString::number(food));
    storage::WriteUserSetting(QStringLiteral("InsuranceAccount4"), QString::number(bank));
    struct Seen {
        QString source, account;
    } seen[2];
    // A fresh callback is registered on each pass because each blocking call below opens its own
    // dialog.
    for (int n : {3, 4}) {
        onDialog([&seen, n](TFm_AddPayOut* d) {
            seen[n - 3] = {d->categoryBox()->categoryText(),
                           d->findChild<QComboBox*>(QStringLiteral("DBLkCmb_Account"))->currentText()};
            // Typing starts at the date, whatever the defaults filled in.
            QApplication::setActiveWindow(d);
            // The dialog is activated first so the application has a focus widget to report.
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QStringLiteral("DBDateEdit1"));
            click(d, "BitBtn2");
        });
        AddLinkedPayout(-1, -1, n, kLinkedInsurance, 5, today());
    }
    EXPECT_EQ(seen[0].source, QStringLiteral("午餐"));
    EXPECT_EQ(seen[0].account, QStringLiteral("现金"));
    EXPECT_EQ(seen[1].source, QStringLiteral("餐饮"));
    EXPECT_EQ(seen[1].account, QStringLiteral("工行"));
}

// Income dialogs list only income categories, and payout dialogs stop at the second level. So food
// is absent from the income tree and the third-level snack from the payout tree.
TEST_F(LinkedEntryTest, IncomeOffersOnlyIncomeCategoriesTwoLevelsDeep) {
    TFm_AddPayOut income(kIncome);
    income.show();
    EXPECT_NO_FATAL_FAILURE(pickCategory(income.categoryBox(), salary));
    EXPECT_EQ(FindCategoryItem(income.categoryBox()->tree(), food), nullptr);
    TFm_AddPayOut payout(kPayout);
    payout.show();
    EXPECT_NO_FATAL_FAILURE(pickCategory(payout.categoryBox(), lunch));
    EXPECT_EQ(FindCategoryItem(payout.categoryBox()->tree(), snack), nullptr);
}

// The caption depends on both kind and direction. Three pairs here all get 还贷: on-loan payout,
// credit income and stock payout.
TEST_F(LinkedEntryTest, CaptionsByKindAndDirection) {
    struct Case {
        // A reference is enough because the kLinked constants outlive the table.
        const QString& kind;
        bool income;
        const char* caption;
    } cases[] = {
        {kLinkedOnLoan, false, "还贷"},           {kLinkedCredit, false, "借出债款支出"},
        {kLinkedCredit, true, "还贷"},            {kLinkedDebt, false, "归还贷款支出"},
        {kLinkedDebt, true, "借入债款收入"},      {kLinkedInsurance, true, "添加保险明细"},
        {kLinkedGoods, false, "购置物品支出"},    {kLinkedStock, true, "股票收益收入"},
        {kLinkedStock, false, "还贷"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkedEntryCaption(c.kind, c.income), QString::fromUtf8(c.caption)) << c.kind.toStdString();
}

TEST(LinkedAmount, IsWhatTheCallerComputedInWholeCents) {
    const struct {
        double computed;
        double offered;
    } cases[] = {
        {1592.18016186842, 1592.18},     // an instalment as scheduled
        {51220.659999999996, 51220.66},  // 50,000 + 1,220.66 summed in doubles
        {1.005, 1.01},                   // half a cent as the user reads it
        {-0.005, -0.01},
        {2000, 2000},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkedAmount(c.computed), c.offered) << c.computed;
}

// The dialog opens with the plan's stored source name although category 999 does not exist, and
// confirming keeps both that name and the id 999 in the row.
TEST_F(LinkedEntryTest, AnExecutedPlanKeepsTheNameOfADeletedCategory) {
    TFinanceRecord r;
    r.UserNum = kUser;
    r.Type = kIncome;
    r.RecordDate = QDateTime(today(), QTime(0, 0));
    r.Money = 800;
    r.Account = bank;
    r.Source = QStringLiteral("奖金");
    r.HappenTypeNum = 999;  // no such category
    QString caption, dateLabel, source;
    onDialog([&](TFm_AddPayOut* d) {
        caption = d->windowTitle();
        dateLabel = d->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        source = d->categoryBox()->categoryText();
        click(d, "BitBtn1");
    });
    const int id = ExecuteFinancePlan(r);
    EXPECT_GT(id, 0);
    // Executed plans get a caption per direction and the date label 发生日期, unlike the linked kinds.
    EXPECT_EQ(caption, QStringLiteral("执行收支计划--收入"));
    EXPECT_EQ(dateLabel, QStringLiteral("发生日期"));
    EXPECT_EQ(source, QStringLiteral("奖金"));
    EXPECT_EQ(column(kQuorvexTable, QString(), "Source"), QStringList{QStringLiteral("奖金")});
    EXPECT_EQ(column(kQuorvexTable, QString(), "HappenTypeNum"), QStringList{QStringLiteral("999")});
    EXPECT_EQ(column(kQuorvexTable, QString(), "Income"), QStringList{QStringLiteral("800")});
}

// Posts without a dialog, recomputes the running balance of later rows and sets the mark. A failed
// save of the accounts table must leave both tables untouched.
TEST_F(LinkedEntryTest, AddFinanceRecordWritesCopiesBalanceAndMarkInOneUnit) {
    addMovement(bank, kIncome, 100, today().addDays(-5));
    Dataset before;
    clearMark(bank);
    TFinanceRecord r;
    r.UserNum = kUser;
    r.Type = kPayout;
    // Dated ten days back, before the +100 movement of five days back. The running balances
    // therefore read −30 and then −30 + 100 = 70.
    r.RecordDate = QDateTime(today().addDays(-10), QTime(0, 0));
    r.Money = 30;
    r.Account = bank;
    r.Source = QStringLiteral("餐饮");
    r.HappenTypeNum = food;
    const int id = AddFinanceRecord(r);
    ASSERT_GT(id, 0);
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kQuorvexTable, QString()));
    // Orders rows by date, with the id breaking ties, so the balances below are read in date
    // order.
    ds.setIndexFieldNames("RecordDate;RecordID");
    QStringList balances;
    for (ds.first(); !ds.eof(); ds.next()) balances << ds.field("RealBalance").asString();
    EXPECT_EQ(balances, (QStringList{"-30", "70"}));  // the earlier row moved the later balance
    ASSERT_TRUE(ds.locate("RecordID", Value(id)));
    EXPECT_EQ(ds.field("PayOut").asCurrency(), 30);
    EXPECT_EQ(ds.field("AccountName").asString(), QStringLiteral("工行"));
    EXPECT_EQ(accountValue(bank, "IsReCalcBalance").intValue(), 1);

    // A failed save leaves the ledger and the mark as they were.
    clearMark(bank);
    // The snapshot is taken after clearing the mark, so an equal snapshot later shows that neither
    // the row, the balances nor the mark were written.
    const std::string stored = pelmora::test::storedTables({"Quorvex", "AccountManage"});
    failSavesOf("AccountManage");
    // The same record is posted again, and with saves of AccountManage failing the call returns 0.
    EXPECT_EQ(AddFinanceRecord(r), 0);
    allowSaves();
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex", "AccountManage"}), stored);
}

}  // namespace
}  // namespace pelmora::ledger::test
