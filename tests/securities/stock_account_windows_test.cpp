/*
 * Drives the securities account window, its editor, the transfer dialog, the transfer history and
 * the journal window through the main window's actions and buttons. Modal dialogs are answered by
 * whenModal callbacks registered before the click that opens them, and prompts are recorded by the
 * scripted prompter. Each test checks both the open windows' datasets and the stored tables. A
 * transfer books the securities journal, the transfer table and the bank's transfer details
 * together, and a withdrawal above the cash balance offers a ledger income. Failed saves leave
 * tables and windows as stored, and journal rows owned by a holding, a fund or a transfer refuse
 * deletion.
 */
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "securities/stock_account_edit_dialog.h"
#include "securities/journal_rows.h"
#include "securities/stock_account_window.h"
#include "securities/stock_accounts.h"
#include "securities/stock_date_edit_dialog.h"
#include "securities/stock_history_window.h"
#include "securities/stock_transfer.h"
#include "securities/stock_transfer_dialog.h"
#include "shell/group_bar.h"
#include "support/data_file_fixture.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/combo_fill.h"
#include "ui/controls/db_combo.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using engine::Dataset;
using engine::Value;
using pelmora::test::Answer;
using pelmora::test::child;
using pelmora::test::chooseByKeys;
using pelmora::test::typeInto;
using pelmora::test::whenModal;

class StockWindowTest : public pelmora::test::ProgramWindowTest {
protected:
    // The action opens or raises the single window. EXPECT_NE reports a missing window, and null
    // is then returned to the caller.
    TFM_StockAcount* openAccounts() {
        main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
        EXPECT_NE(FM_StockAcount(), nullptr);
        return FM_StockAcount();
    }
    TFM_StockHistory* openJournal() {
        main->findChild<QAction*>(QStringLiteral("N_StockHistory"))->trigger();
        EXPECT_NE(FM_StockHistory(), nullptr);
        return FM_StockHistory();
    }


    // A bank account of the user, as the register stores one.
    static int addBank(const QString& alias, double opening) {
        // Money holds the opening amount that the bank balances checked later start from, for
        // example 20000 in the transfer test.
        return pelmora::test::appendRow(ledger::kAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("AccountAlias").setAsString(alias);
            ds.field("Money").setAsCurrency(opening);
            ds.field("OpenAccountDate").setAsDate(QDate(2024, 1, 1));
            ds.field("IsReCalcBalance").setAsInteger(1);
        });
    }

    // Adds a securities account through " 添加(&A) " and the editor.
    void addAccount(TFM_StockAcount* w, const QString& name, const QString& bank) {
        // The callback must be registered before the click, because the editor runs modally inside
        // click() and the test cannot act on it after the click returns.
        whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
            typeInto(e, "DBEdit_AcountName", name);
            auto* banks = child<QComboBox>(e, "DBLkCmb_BankAcountID");
            chooseByKeys(banks, bank);
            child(e, "BitBtn1")->click();
        });
        child<QToolButton>(w, "TB_Add")->click();
    }

    // A transfer through "资金转帐(&T)" for the account list's current account; `more` acts in
    // the dialog instead of a plain OK.
    void transfer(TFM_StockAcount* w, bool in, const QString& amount,
                  const std::function<void(TFm_StockTransfer*)>& more = {}) {
        // RadioButton1 chooses a transfer into the securities account and RadioButton2 a transfer
        // out. The amount is typed before OK or `more`.
        whenModal<TFm_StockTransfer>([&](TFm_StockTransfer* t) {
            EXPECT_EQ(t->windowTitle(), QStringLiteral("资金转帐"));
            child<QRadioButton>(t, in ? "RadioButton1" : "RadioButton2")->click();
            typeInto(t, "DBCalcEdit1", amount);
            // With `more` nothing clicks OK here, so the callback decides how the dialog ends.
            if (more)
                more(t);
            else
                child(t, "BitBtn1")->click();
        });
        child<QToolButton>(w, "TB_Transfer")->click();
    }

    // The first income category of the user's default tree.
    static int incomeCategory() {
        Dataset ds;
        // Only top-level nodes (ParentNodeID=0) are searched. If none is an income category, the
        // test fails and 0 is returned.
        EXPECT_TRUE(
            ui::LoadTable(ds, "HappenType", QStringLiteral("UserNum=1 And ParentNodeID=0")));
        for (ds.first(); !ds.eof(); ds.next())
            if (ds.field("Type").asString() == ledger::kIncome)
                return ds.field("RecordID").asInteger();
        ADD_FAILURE() << "no income category";
        return 0;
    }

    // Confirms the linked-entry dialog that offers the profit, with a category chosen.
    void confirmIncome(double expected) {
        // The dialog must show the profit as its amount, for example 2000 when 8000 is withdrawn
        // from a 6000 balance, and it is confirmed only after a category is chosen.
        whenModal<ledger::TFm_AddPayOut>([this, expected](ledger::TFm_AddPayOut* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("股票收益收入"));
            EXPECT_EQ(child<QLineEdit>(d, "DBEdit1")->text().toDouble(), expected);
            EXPECT_TRUE(d->categoryBox()->choose(incomeCategory()));
            child(d, "BitBtn1")->click();
        });
    }

    static QStringList column(const std::string& table, const QString& filter, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        QStringList out;
        // active() is checked inside the loop so that a failed load gives an empty list instead of
        // reading a closed dataset.
        for (ds.first(); ds.active() && !ds.eof(); ds.next()) out << ds.field(field).asString();
        return out;
    }
    static double stockBalance(TFM_StockAcount* w, const QString& name) {
        Dataset& ds = w->accounts();
        // The current row is remembered and restored, so that reading a balance does not change
        // the account the toolbar commands act on.
        const int current = ds.field("RecordID").asInteger();
        EXPECT_TRUE(ds.locate("AcountName", name));
        const double balance = ds.field("Balance").asCurrency();
        ds.locate("RecordID", Value(current));
        return balance;
    }
    static double bankBalance(const QString& alias) {
        // Reads from the account-manage window's rows, so that window must already be open; the
        // tests that use this first trigger N_AccountManage.
        Dataset& ds = ledger::Fm_AccountManage()->accountRows();
        EXPECT_TRUE(ds.locate("AccountAlias", alias));
        return ds.field("Balance").asCurrency();
    }
};

// The menu, the tool button and the navigator link all reach the same window, so only one
// subwindow exists after all three. Triggering the journal a second time adds none either.
TEST_F(StockWindowTest, MenuToolButtonAndNavigatorOpenOneOfEachWindow) {
    main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
    TFM_StockAcount* accounts = FM_StockAcount();
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->windowTitle(), QStringLiteral("证券帐户管理"));
    EXPECT_TRUE(accounts->parentWidget()->isMaximized());
    main->findChild<QAbstractButton*>(QStringLiteral("TB_StockAccount"))->click();
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_StockAccount"))->click();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(pelmora::test::shownToolButtons(accounts),
              (QStringList{" 添加(&A) ", "删除(&D)", "修改(&E)", "资金转帐(&T)", "转帐历史", "退出(&X)"}));

    main->findChild<shell::ActionLink*>(QStringLiteral("NL_StockHistory"))->click();
    TFM_StockHistory* journal = FM_StockHistory();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->windowTitle(), QStringLiteral("证券流水"));
    main->findChild<QAction*>(QStringLiteral("N_StockHistory"))->trigger();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);

    // A user without securities accounts: an empty selector and grid, and commands that do nothing.
    EXPECT_EQ(journal->accountSelector()->count(), 0);
    EXPECT_FALSE(journal->history().active());
    // With no securities account, these commands return without asking anything, so the prompter's
    // log stays empty.
    child<QToolButton>(journal, "TB_DateEdit")->click();
    child<QToolButton>(journal, "TB_Delete")->click();
    for (const char* name : {"TB_Edit", "TB_Delete", "TB_Transfer", "TB_TransferHistory"})
        child<QToolButton>(accounts, name)->click();
    EXPECT_TRUE(seams.prompter.asked.empty());

    child<QToolButton>(journal, "TB_Exit")->click();
    child<QToolButton>(accounts, "TB_Exit")->click();
    // Exit defers the deletion. Delivering the DeferredDelete events destroys the windows, so both
    // accessors return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FM_StockAcount(), nullptr);
    EXPECT_EQ(FM_StockHistory(), nullptr);
}

TEST_F(StockWindowTest, TheEditorWantsANameAndStoresAPickedBrokerAsListed) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("帐户信息编辑"));
        // OK with an empty name prompts kAccountNameRequired and keeps the editor open. Cancel
        // then leaves no row behind.
        child(e, "BitBtn1")->click();
        EXPECT_TRUE(e->isVisible());
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kAccountNameRequired});
    EXPECT_EQ(w->accounts().recordCount(), 0) << "a cancelled add leaves no row";

    whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
        // A name of only spaces counts as missing, so OK is refused again without a second prompt
        // being checked here.
        typeInto(e, "DBEdit_AcountName", QStringLiteral("  "));
        child(e, "BitBtn1")->click();
        EXPECT_TRUE(e->isVisible()) << "a blank name is no name";
        typeInto(e, "DBEdit_AcountName", QStringLiteral("国信"));
        auto* brokers = child<ui::DBComboBox>(e, "DBCmb_OpenAccountDept");
        // The broker box offers 52 listed entries. The stored text below keeps the chosen entry's
        // spaces, so entries are stored as listed rather than trimmed.
        ASSERT_EQ(brokers->count(), 52);
        EXPECT_EQ(brokers->itemText(0), QStringLiteral("广发证券"));
        EXPECT_EQ(brokers->itemText(51), QStringLiteral("长江证券"));
        EXPECT_EQ(brokers->toolTip(), QStringLiteral("如在帐户列表中没有,可手工输入"));
        chooseByKeys(brokers, 11);
        auto* banks = child<QComboBox>(e, "DBLkCmb_BankAcountID");
        chooseByKeys(banks, QStringLiteral("工行"));
        child(e, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
    EXPECT_EQ(column(kStockAccountTable, QString(), "OpenAccountDept"),
              QStringList{QStringLiteral(" 长江巴黎百富勤证券 ")});
    // A new account stores Balance 0 rather than leaving it empty.
    EXPECT_EQ(column(kStockAccountTable, QString(), "Balance"), QStringList{"0"});
    Dataset& ds = w->accounts();
    ASSERT_EQ(ds.recordCount(), 1);
    // The list shows the linked bank through its alias in BankAcountName.
    EXPECT_EQ(ds.field("BankAcountName").asString(), QStringLiteral("工行"));
    EXPECT_EQ(ds.field("RecID").asInteger(), 1);
}

// Typing starts in the account name at once, and Enter goes on to the holder.
TEST_F(StockWindowTest, TheEditorOpensOnTheNameAndEnterMovesToTheHolder) {
    TFM_StockAcount* w = openAccounts();
    whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
        // Making the editor the active window lets focusWidget reflect where typing goes.
        QApplication::setActiveWindow(e);
        auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QString();
        };
        EXPECT_EQ(focusName(), QStringLiteral("DBEdit_AcountName"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Guoxin"));
        EXPECT_EQ(child<QLineEdit>(e, "DBEdit_AcountName")->text(), QStringLiteral("Guoxin"));
        // Return moves focus to the holder field instead of pressing OK, so the editor stays open
        // until Cancel.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(focusName(), QStringLiteral("DBCmb_UserName"));
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
}

TEST_F(StockWindowTest, AFailedSaveKeepsTheEditorOpenAndItsCancelLeavesNothingBehind) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockHistory* journal = openJournal();
    TFM_StockAcount* w = openAccounts();
    whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
        typeInto(e, "DBEdit_AcountName", QStringLiteral("国信"));
        // Saves fail only during the OK click and are allowed again right after, so that Cancel
        // and the checks that follow run with normal saves.
        pelmora::test::failSavesOf(kStockAccountTable);
        child(e, "BitBtn1")->click();
        pelmora::test::allowSaves();
        EXPECT_TRUE(e->isVisible()) << "the editor stays open";
        EXPECT_EQ(child<QLineEdit>(e, "DBEdit_AcountName")->text(), QStringLiteral("国信"));
        // After the failed save the list matches what is stored, but it stays in Insert so that OK
        // can be retried. Cancel then drops the insert.
        EXPECT_FALSE(w->accounts().hasChanges()) << "the list is as stored";
        EXPECT_EQ(w->accounts().state(), Dataset::State::Insert);
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
    // Exactly one error prompt reports the failed save, and no row was stored.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    EXPECT_EQ(w->accounts().recordCount(), 0);
    EXPECT_FALSE(w->accounts().hasChanges());
    EXPECT_TRUE(column(kStockAccountTable, QString(), "RecordID").isEmpty());

    // Saved, the new account is offered at once by the open journal window.
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    // The journal window was already open and now lists the new account as current, with its
    // history loaded.
    ASSERT_EQ(journal->accountSelector()->count(), 1);
    EXPECT_EQ(journal->accountSelector()->currentText(), QStringLiteral("国信"));
    EXPECT_TRUE(journal->history().active());
}

TEST_F(StockWindowTest, ATransferThroughTheDialogBooksBothSidesAndItsDeletionRestoresThem) {
    addBank(QStringLiteral("工行"), 20000);
    main->findChild<QAction*>(QStringLiteral("N_AccountManage"))->trigger();
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    TFM_StockHistory* journal = openJournal();
    // Remembered so the end of the test can show the transfers did not move the current account.
    const int stock = w->book().currentId();

    // Only an amount above 0 passes, and the dialog stays open until one is given.
    transfer(w, true, QStringLiteral("0.00"), [&](TFm_StockTransfer* t) {
        EXPECT_EQ(child<QLineEdit>(t, "Edt_BankAccount")->text(), QStringLiteral("工行"));
        child(t, "BitBtn1")->click();
        typeInto(t, "DBCalcEdit1", QStringLiteral("-5"));
        child(t, "BitBtn1")->click();
        EXPECT_TRUE(t->isVisible());
        child(t, "BitBtn2")->click();
    });
    EXPECT_EQ(seams.prompter.texts(), QStringList({kAmountZero, kAmountNotPositive}));
    EXPECT_TRUE(column(kStockTransferTable, QString(), "RecordID").isEmpty());

    // Worked numbers: 10000 in gives 10000, and 4000 out leaves 6000. The 8000 out exceeds the
    // 6000 left by 2000, which confirmIncome expects as the profit, so the balance ends at -2000.
    transfer(w, true, QStringLiteral("10000"));
    transfer(w, false, QStringLiteral("4000"));
    confirmIncome(2000);
    transfer(w, false, QStringLiteral("8000"));

    // The journal window followed every transfer.
    Dataset& rows = journal->history();
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(column(kStockHistoryTable, QString(), "HistoryType"),
              QStringList({QStringLiteral("资金转入"), QStringLiteral("资金转出"),
                           QStringLiteral("资金转出")}));
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), -2000);
    const int bank = column(ledger::kAccountTable, QString(), "RecordID").first().toInt();
    const QString ofBank = QStringLiteral("Account='%1'").arg(bank);
    // The bank books 10000 out, 4000 in and then only 6000 for the last withdrawal; the 2000
    // profit goes to the ledger income instead, so the bank ends at 20000 - 10000 + 4000 + 6000 +
    // 2000 = 22000.
    EXPECT_EQ(column(ledger::kTransferDetailTable, ofBank, "Money"),
              QStringList({"10000", "4000", "6000"}));
    // Opening rows are excluded, so only the income from the profit is left.
    EXPECT_EQ(column(ledger::kQuorvexTable, QStringLiteral("Source<>'开户'"), "Money"),
              QStringList{"2000"});
    EXPECT_EQ(column(ledger::kQuorvexTable, QStringLiteral("Source<>'开户'"), "Account"),
              QStringList{QString::number(bank)});
    EXPECT_EQ(bankBalance(QStringLiteral("工行")), 20000 - 10000 + 4000 + 6000 + 2000);
    // The transfer that carried a profit is stored with Type 3, the other two with 1.
    EXPECT_EQ(column(kStockTransferTable, QString(), "Type"), QStringList({"1", "1", "3"}));
    EXPECT_EQ(w->book().currentId(), stock);

    // 转帐历史: deleting the last transfer takes its journal row, bank row and income with it.
    whenModal<TFm_StockTransferDetail>([&](TFm_StockTransferDetail* list) {
        EXPECT_EQ(list->windowTitle(), QStringLiteral("转帐明细"));
        Dataset& ds = list->transfers();
        ASSERT_EQ(ds.recordCount(), 3);
        // The footers sum each side: 10000 transferred in, and 4000 + 8000 = 12000 transferred
        // out.
        EXPECT_EQ(list->grid()->footerText(list->grid()->columnByField(QStringLiteral("Income"))),
                  QStringLiteral("￥10,000.00"));
        EXPECT_EQ(list->grid()->footerText(list->grid()->columnByField(QStringLiteral("Payout"))),
                  QStringLiteral("￥12,000.00"));
        // The last row is the 8000 withdrawal. Deleting it removes its journal row, the 6000 bank
        // booking and the 2000 income, which brings the securities account back to 6000 and the
        // bank to 14000.
        ds.last();
        seams.prompter.answers = {Answer::Yes};
        child<QToolButton>(list, "TB_Delete")->click();
        EXPECT_EQ(ds.recordCount(), 2);
        list->close();
    });
    child<QToolButton>(w, "TB_TransferHistory")->click();
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), 6000);
    EXPECT_EQ(column(ledger::kTransferDetailTable, ofBank, "Money"),
              QStringList({"10000", "4000"}));
    EXPECT_TRUE(column(ledger::kQuorvexTable, QStringLiteral("Source<>'开户'"), "Money").isEmpty());
    EXPECT_EQ(bankBalance(QStringLiteral("工行")), 20000 - 10000 + 4000);
}

// 100 in and then 150 out gives a profit of 50. Cancelling the income dialog books the whole 150
// as a bank transfer, prompts kIncomeDeclined and leaves a balance of -50.
TEST_F(StockWindowTest, ADeclinedIncomeBooksTheWholeAmountAtTheBankAndSaysSo) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    transfer(w, true, QStringLiteral("100"));
    whenModal<ledger::TFm_AddPayOut>(
        [](ledger::TFm_AddPayOut* d) { child(d, "BitBtn2")->click(); });
    transfer(w, false, QStringLiteral("150"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{kIncomeDeclined});
    EXPECT_EQ(column(ledger::kTransferDetailTable, QString(), "Money"),
              QStringList({"100", "150"}));
    // The two transfers store different FinanceID values: -1 for the plain transfer in and 0 for
    // the withdrawal whose income was declined.
    EXPECT_EQ(column(kStockTransferTable, QString(), "FinanceID"), QStringList({"-1", "0"}));
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), -50);
}

TEST_F(StockWindowTest, AFailedTransferIsReportedAndKeepsTheDialogWithWhatWasTyped) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    // All five tables a transfer touches are snapshotted, to show that a failed save of the
    // transfer table leaves every one of them unchanged.
    const auto tables = {kStockAccountTable, kStockHistoryTable, kStockTransferTable,
                         ledger::kTransferDetailTable, ledger::kAccountTable};
    const std::string before = pelmora::test::storedTables(tables);
    transfer(w, true, QStringLiteral("300"), [&](TFm_StockTransfer* t) {
        pelmora::test::failSavesOf(kStockTransferTable);
        child(t, "BitBtn1")->click();
        pelmora::test::allowSaves();
        EXPECT_TRUE(t->isVisible()) << "the dialog stays open";
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        // The typed amount survives the failure, so a second OK with saves allowed stores 300 and
        // closes the dialog.
        EXPECT_EQ(child<QLineEdit>(t, "DBCalcEdit1")->text(), QStringLiteral("300"));
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
        child(t, "BitBtn1")->click();
        EXPECT_FALSE(t->isVisible());
    });
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), 300);
}

TEST_F(StockWindowTest, RecomputingKeepsTheCurrentAccountSoTheCommandsActOnIt) {
    addBank(QStringLiteral("工行"), 0);
    addBank(QStringLiteral("农行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("甲"), QStringLiteral("工行"));
    addAccount(w, QStringLiteral("乙"), QStringLiteral("农行"));
    Dataset& ds = w->accounts();
    // The first account is made current before the transfers, and each transfer and recomputation
    // must leave it current so that both amounts, 100 + 50, go to it.
    ASSERT_TRUE(ds.locate("AcountName", QStringLiteral("甲")));
    transfer(w, true, QStringLiteral("100"));
    EXPECT_EQ(ds.field("AcountName").asString(), QStringLiteral("甲"));
    transfer(w, true, QStringLiteral("50"));
    EXPECT_EQ(stockBalance(w, QStringLiteral("甲")), 150);
    EXPECT_EQ(stockBalance(w, QStringLiteral("乙")), 0);

    // Deleting transfers one after another marks the bank account they were booked on.
    main->findChild<QAction*>(QStringLiteral("N_AccountManage"))->trigger();
    whenModal<TFm_StockTransferDetail>([&](TFm_StockTransferDetail* list) {
        // One Yes for each deletion, so both transfers are removed and the first account's bank
        // returns to 0. The second bank was never used and stays at 0.
        seams.prompter.answers = {Answer::Yes, Answer::Yes};
        child<QToolButton>(list, "TB_Delete")->click();
        child<QToolButton>(list, "TB_Delete")->click();
        EXPECT_EQ(list->transfers().recordCount(), 0);
        list->close();
    });
    child<QToolButton>(w, "TB_TransferHistory")->click();
    EXPECT_EQ(ds.field("AcountName").asString(), QStringLiteral("甲"));
    EXPECT_EQ(bankBalance(QStringLiteral("工行")), 0);
    EXPECT_EQ(bankBalance(QStringLiteral("农行")), 0);
    EXPECT_EQ(stockBalance(w, QStringLiteral("甲")), 0);
}

TEST_F(StockWindowTest, TheCashBalanceIsShownWithTwoDecimals) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    const int account = w->accounts().field("RecordID").asInteger();
    // A buy row lowers the cash, giving a negative balance stored without rounding.
    writeJournalRow(account, JournalKind::Buy, 35692.9772, QDate(2024, 3, 1));
    child<QToolButton>(w, "TB_Exit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = openAccounts();  // recomputed when opened
    ASSERT_EQ(stockBalance(w, QStringLiteral("国信")), -35692.9772);
    ui::TdxDBGrid* grid = w->grid();
    // The grid rounds to two decimals with grouping, so -35692.9772 is shown as -35,692.98.
    EXPECT_EQ(grid->datasetModel()->displayText(0, grid->columnByField("Balance")->index()),
              QStringLiteral("-35,692.98"));
}

// Balances recomputed while the data file cannot be written are not shown as stored nor saved
// by the next change of an account; the next recomputation that can be saved stores them.
TEST_F(StockWindowTest, BalancesThatCannotBeStoredAreShownAsStored) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    writeJournalRow(w->book().currentId(), JournalKind::TransferIn, 100, QDate(2024, 3, 1));
    // Only the recomputation's save fails. It prompts one error and leaves the window at the
    // stored 0 with no pending change that a later edit could save.
    pelmora::test::failSavesOf(kStockAccountTable);
    RecalcStockAccountBalances();
    pelmora::test::allowSaves();
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked.front().kind, platform::MessageKind::Error);
    EXPECT_FALSE(w->accounts().hasChanges());
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), 0);
    EXPECT_EQ(column(kStockAccountTable, QString(), "Balance"), QStringList{"0"});
    // A recomputation that can be saved stores the 100 the transfer row brings in and shows it.
    RecalcStockAccountBalances();
    EXPECT_EQ(stockBalance(w, QStringLiteral("国信")), 100);
    EXPECT_EQ(column(kStockAccountTable, QString(), "Balance"), QStringList{"100"});
}

TEST_F(StockWindowTest, AnAccountThatAnythingNamesIsNotDeleted) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("转过帐"), QStringLiteral("工行"));
    transfer(w, true, QStringLiteral("10"));
    addAccount(w, QStringLiteral("有持股"), QStringLiteral("工行"));
    // The holding row names the account that is current, which is the one just added.
    pelmora::test::appendRow(kStockHoldTable, [&](Dataset& ds) {
        ds.field("UserNum").setAsInteger(1);
        ds.field("StockAcountID").setAsInteger(w->book().currentId());
    });
    addAccount(w, QStringLiteral("空"), QStringLiteral("工行"));
    Dataset& ds = w->accounts();
    // Both accounts are refused with kStockAccountInUse before any question is asked, since no
    // answers are scripted. Only the empty account is deleted after Yes.
    for (const char* name : {"转过帐", "有持股"}) {
        ASSERT_TRUE(ds.locate("AcountName", QString::fromUtf8(name)));
        child<QToolButton>(w, "TB_Delete")->click();
    }
    EXPECT_EQ(seams.prompter.texts(), QStringList(2, kStockAccountInUse));
    ASSERT_TRUE(ds.locate("AcountName", QStringLiteral("空")));
    seams.prompter.answers = {Answer::Yes};
    child<QToolButton>(w, "TB_Delete")->click();
    EXPECT_EQ(column(kStockAccountTable, QString(), "AcountName"),
              QStringList({QStringLiteral("转过帐"), QStringLiteral("有持股")}));
}

TEST_F(StockWindowTest, ADeleteThatCannotBeSavedShowsTheAccountAsStored) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    addAccount(w, QStringLiteral("华泰"), QStringLiteral("工行"));
    Dataset& ds = w->accounts();
    ASSERT_TRUE(ds.locate("AcountName", QStringLiteral("华泰")));
    seams.prompter.answers = {Answer::Yes};
    // The user answers Yes but the save fails. The row then stays, stays current and still shows
    // its bank through the lookup.
    pelmora::test::failSavesOf(kStockAccountTable);
    child<QToolButton>(w, "TB_Delete")->click();
    pelmora::test::allowSaves();
    EXPECT_EQ(seams.prompter.asked.back().kind, platform::MessageKind::Error);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_FALSE(ds.hasChanges());
    EXPECT_EQ(ds.field("AcountName").asString(), QStringLiteral("华泰"));
    EXPECT_EQ(ds.field("BankAcountName").asString(), QStringLiteral("工行"));
    EXPECT_EQ(column(kStockAccountTable, QString(), "AcountName"),
              QStringList({QStringLiteral("国信"), QStringLiteral("华泰")}));
}

TEST_F(StockWindowTest, TheJournalRefusesToDeleteOwnedRowsAndChangesDates) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("甲"), QStringLiteral("工行"));
    const int first = w->book().currentId();
    transfer(w, true, QStringLiteral("1000"));
    addAccount(w, QStringLiteral("乙"), QStringLiteral("工行"));
    const int second = w->book().currentId();
    // A trade, a fund subscription and a row of its own in account 甲, written as their writers do.
    auto journalRow = [&](JournalKind kind, double amount, const QString& stockType,
                          const QString& code = {}) {
        // Rows are written on an earlier day than the transfer, so they sort before it in the
        // journal.
        return writeJournalRow(first, kind, amount, QDate(2024, 3, 1), stockType, 1, code);
    };
    const int trade = journalRow(JournalKind::Buy, 100, QStringLiteral("深市股票"));
    // The detail row points at the buy through HistoryID, which makes the buy a row owned by a
    // holding.
    pelmora::test::appendRow(kStockHoldDetailTable, [&](Dataset& ds) {
        ds.field("StockAcountID").setAsInteger(first);
        ds.field("HistoryID").setAsInteger(trade);
    });
    const QString fund = QStringLiteral("270001");
    const int holding = pelmora::test::appendRow(kFundHoldTable, [&](Dataset& ds) {
        ds.field("UserNum").setAsInteger(1);
        ds.field("StockAcountID").setAsInteger(first);
        ds.field("StockCode").setAsString(fund);
    });
    // FundStockTypeOf(holding) links the subscription to the fund holding, which makes it a row
    // owned by a fund. The dividend row is linked to nothing.
    journalRow(JournalKind::FundSubscribe, 200, FundStockTypeOf(holding), fund);
    const int plain = journalRow(JournalKind::Dividend, 7, QString());

    TFM_StockHistory* journal = openJournal();
    QComboBox* selector = journal->accountSelector();
    // The selector lists only accounts. Choosing the second shows its empty journal and returns
    // its id, and choosing the first shows its four rows again.
    ASSERT_EQ(selector->count(), 2) << "no entry for all accounts";
    EXPECT_EQ(selector->itemText(0), QStringLiteral("甲"));
    Dataset& rows = journal->history();
    EXPECT_EQ(rows.recordCount(), 4);
    chooseByKeys(selector, 1);
    EXPECT_EQ(rows.recordCount(), 0);
    EXPECT_EQ(ui::ChosenComboId(selector), second);
    chooseByKeys(selector, 0);

    // Rows in StockDate order: the three written on 2024-03-01, then the transfer of today.
    const QStringList refusals = {kJournalOfHolding, kJournalOfFund};
    // Records 1 and 2 are the buy and the fund subscription. Each is refused with its own text,
    // and the transfer row is refused after them.
    for (int i = 0; i < 2; ++i) {
        rows.setRecNo(i + 1);
        child<QToolButton>(journal, "TB_Delete")->click();
    }
    rows.last();
    child<QToolButton>(journal, "TB_Delete")->click();
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({kJournalOfHolding, kJournalOfFund, kJournalOfTransfer}));
    EXPECT_EQ(rows.recordCount(), 4);

    // 调整交易日期 changes only the date of the row.
    ASSERT_TRUE(rows.locate("RecordID", Value(plain)));
    whenModal<TFm_StockDateEdit>([&](TFm_StockDateEdit* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("调整交易日期"));
        // Typed as yyyyMMdd. The new date is earlier than the others, so the plain row moves to
        // record 1 and stays current.
        typeInto(d, "DBDateEdit1", QStringLiteral("20240220"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(journal, "TB_DateEdit")->click();
    EXPECT_EQ(column(kStockHistoryTable, QStringLiteral("RecordID=%1").arg(plain), "StockDate"),
              QStringList{"2024-02-20"});
    EXPECT_EQ(rows.field("RecordID").asInteger(), plain);
    EXPECT_EQ(rows.recNo(), 1) << "shown in date order";

    // A row that nothing else owns is deleted after the question, and the balance follows.
    seams.prompter.answers = {Answer::Yes};
    child<QToolButton>(journal, "TB_Delete")->click();
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_TRUE(
        column(kStockHistoryTable, QStringLiteral("RecordID=%1").arg(plain), "RecordID").isEmpty());
    // With the dividend row gone, the balance is the transfer less the buy and the subscription:
    // 1000 - 100 - 200 = 700.
    EXPECT_EQ(stockBalance(w, QStringLiteral("甲")), 1000 - 100 - 200);
}

// A transfer is one event on both sides: a new date for its journal row moves the transfer and
// the bank side's booking with it, all or nothing; the ledger income of its profit keeps its own.
TEST_F(StockWindowTest, ANewDateForATransfersRowMovesTheTransferAndItsBankSide) {
    addBank(QStringLiteral("工行"), 0);
    TFM_StockAcount* w = openAccounts();
    addAccount(w, QStringLiteral("国信"), QStringLiteral("工行"));
    transfer(w, true, QStringLiteral("1000"));
    // 1000 in and then 1500 out gives a profit of 500, booked as a ledger income on the scripted
    // today.
    confirmIncome(500);
    transfer(w, false, QStringLiteral("1500"));
    TFM_StockHistory* journal = openJournal();
    Dataset& rows = journal->history();
    ASSERT_EQ(rows.recordCount(), 2);
    const QString today = QStringLiteral("2024-03-15");
    auto bookingDates = [] {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, ledger::kTransferDetailTable, QString()));
        QStringList out;
        ds.setIndexFieldNames("RecordID");
        for (ds.first(); ds.active() && !ds.eof(); ds.next())
            out << ds.field("RecordDate").asQDateTime().date().toString(Qt::ISODate);
        return out;
    };
    // Selects the row by record number, types the date as yyyyMMdd and presses OK. `more` then
    // acts on the still-open dialog, which is how the failure case retries or cancels.
    auto newDate = [&](int recNo, const QDate& date, const std::function<void(QWidget*)>& more) {
        rows.setRecNo(recNo);
        whenModal<TFm_StockDateEdit>([&](TFm_StockDateEdit* d) {
            typeInto(d, "DBDateEdit1", date.toString(QStringLiteral("yyyyMMdd")));
            child(d, "BitBtn1")->click();
            if (more) more(d);
        });
        child<QToolButton>(journal, "TB_DateEdit")->click();
    };

    // A failed save changes none of the three and keeps the dialog for a retry.
    const auto tables = {kStockHistoryTable, kStockTransferTable, ledger::kTransferDetailTable};
    const std::string before = pelmora::test::storedTables(tables);
    // Saves are blocked before the dialog opens and allowed again inside the callback after OK, so
    // the failure hits only this save and Cancel behaves normally.
    pelmora::test::failSavesOf(ledger::kTransferDetailTable);
    newDate(1, QDate(2024, 3, 1), [&](QWidget* d) {
        pelmora::test::allowSaves();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        child(d, "BitBtn2")->click();
    });
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    // Both transfers still carry the scripted today after the failed attempt.
    EXPECT_EQ(column(kStockTransferTable, QString(), "TransferDate"), QStringList(2, today));

    // After these two changes, the journal rows, the transfer rows and the bank's bookings all
    // carry the new dates in the same order.
    newDate(1, QDate(2024, 3, 1), {});
    newDate(2, QDate(2024, 3, 10), {});
    EXPECT_EQ(column(kStockHistoryTable, QString(), "StockDate"),
              QStringList({QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10")}));
    EXPECT_EQ(column(kStockTransferTable, QString(), "TransferDate"),
              QStringList({QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10")}));
    EXPECT_EQ(bookingDates(),
              QStringList({QStringLiteral("2024-03-01"), QStringLiteral("2024-03-10")}));
    Dataset income;
    ASSERT_TRUE(ui::LoadTable(income, ledger::kQuorvexTable, QStringLiteral("Money=500")));
    // The income from the profit keeps the scripted today, because a new date moves only the
    // transfer and its bank side.
    EXPECT_EQ(income.field("RecordDate").asQDateTime().date(), QDate(2024, 3, 15));
}

}  // namespace
}  // namespace pelmora::securities::test
