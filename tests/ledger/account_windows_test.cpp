/*
 * Window tests that open the account register through the main window and drive it as a user
 * would, through tool buttons, menu actions, label clicks and key events. Each modal dialog is
 * scripted by a whenModal callback that is set before the click that opens it. Answers and
 * messages pass through seams.prompter, the clock through seams.clock and file choices through
 * seams.files, while failSavesOf and FailingFiles inject save faults. Results are read back both
 * from the register's rows and from the stored tables via column, so each test checks what was
 * shown as well as what was saved.
 */
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "ledger/account_edit_dialog.h"
#include "ledger/account_manage_window.h"
#include "ledger/account_statement_window.h"
#include "ledger/ledger_dialogs.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_window_fixture.h"
#include "ledger/transfer_dialog.h"
#include "platform/sheets/sheet_reader.h"
#include "reports/print_preview_window.h"
#include "shell/group_bar.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/failing_files.h"
#include "support/typing.h"
#include "ui/chart/chart_widget.h"
#include "ui/combo_fill.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

class AccountWindowTest : public ProgramWindowTest {
protected:
    // Opens the register through the menu action, then fetches the open register with
    // Fm_AccountManage().
    TFm_AccountManage* openRegister() {
        main->findChild<QAction*>(QStringLiteral("N_AccountManage"))->trigger();
        auto* w = Fm_AccountManage();
        EXPECT_NE(w, nullptr);
        return w;
    }

    static void type(QWidget* window, const char* name, const QString& text) {
        pelmora::test::typeInto(window, name, text);
    }

    static void choose(QWidget* window, const char* name, const QString& alias) {
        pelmora::test::chooseByKeys(child<QComboBox>(window, name), alias);
    }

    // Adds an account through " 添加(&A) " and the plain editor.
    void addAccount(TFm_AccountManage* w, const QString& alias, const QString& opening) {
        // The editor script runs once the modal opens, so it is queued before TB_Add is clicked.
        // The opening date is always 2024-01-02.
        whenModal<TFm_AccountEdit>([&](TFm_AccountEdit* e) {
            type(e, "DBEdit_AccountAlias", alias);
            type(e, "DBDate_OpenAccountDate", QStringLiteral("20240102"));
            type(e, "DBCalc_Money", opening);
            child(e, "BitBtn1")->click();
        });
        child<QToolButton>(w, "TB_Add")->click();
    }

    // A click on one of the register's labels ("帐户分析", "详细统计").
    static void clickLabel(QWidget* window, const char* name) {
        // Only a button release is sent to the label; the tests below rely on that alone to
        // trigger the label's action.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(child<QLabel>(window, name), &release);
    }

    static double balanceOf(TFm_AccountManage* w, const QString& alias) {
        // Locating the alias moves the register's current row, and later reads of other fields
        // depend on that.
        Dataset& ds = w->accountRows();
        EXPECT_TRUE(ds.locate("AccountAlias", alias));
        return ds.field("Balance").asCurrency();
    }

    static QStringList column(const std::string& table, const char* field) {
        Dataset ds;
        // Only user 1's rows are read. The active() check makes a table that failed to load yield
        // an empty list.
        EXPECT_TRUE(ui::LoadTable(ds, table, QStringLiteral("UserNum=1")));
        QStringList out;
        for (ds.first(); ds.active() && !ds.eof(); ds.next()) out << ds.field(field).asString();
        return out;
    }


    void transfer(TFm_AccountManage* w, const QString& from, const QString& to, const QString& money,
                  const std::function<void(TFm_Transfer*)>& more = {}) {
        // Without more, the dialog is confirmed at once. With more, the callback replaces that
        // click and must close the dialog itself.
        whenModal<TFm_Transfer>([&](TFm_Transfer* t) {
            EXPECT_EQ(t->windowTitle(), QStringLiteral("帐户转帐"));
            choose(t, "DBLkCmb_Source", from);
            choose(t, "DBLkCmb_Dest", to);
            type(t, "DBCalc_Money", money);
            if (more) {
                more(t);
            } else {
                child(t, "BitBtn1")->click();
            }
        });
        child<QToolButton>(w, "TB_Transfer")->click();
    }
};

// The menu action, the tool button and the navigator link all end on the same register, shown
// maximised in the MDI area.
TEST_F(AccountWindowTest, MenuToolButtonAndNavigatorOpenOneMaximisedRegister) {
    main->findChild<QAction*>(QStringLiteral("N_AccountManage"))->trigger();
    TFm_AccountManage* w = Fm_AccountManage();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("帐户管理"));
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    main->findChild<QAbstractButton*>(QStringLiteral("TB_AccountManage"))->click();
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_AccountManage"))->click();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(Fm_AccountManage(), w);
    child<QToolButton>(w, "TB_Exit")->click();
    // Exit defers the window's deletion; flushing DeferredDelete lets the lookup return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_AccountManage(), nullptr);
}

// OK with an empty alias shows the alias message and keeps the editor open; Cancel then leaves no
// row.
TEST_F(AccountWindowTest, AddingChecksTheAliasFirstAndANewAccountShowsItsOpeningAmount) {
    TFm_AccountManage* w = openRegister();
    whenModal<TFm_AccountEdit>([&](TFm_AccountEdit* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("帐号信息编辑"));
        child(e, "BitBtn1")->click();
        EXPECT_TRUE(e->isVisible());
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList({QStringLiteral("帐户别名不能为空，请输入！")}));
    EXPECT_EQ(w->accountRows().recordCount(), 0) << "a cancelled add leaves no row";

    addAccount(w, QStringLiteral("工资卡"), QStringLiteral("100"));
    Dataset& ds = w->accountRows();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_DOUBLE_EQ(ds.field("Balance").asCurrency(), 100);
    EXPECT_DOUBLE_EQ(ds.field("Income").asFloat(), 0);
    // Each new account gets an OrderNum equal to its RecordID.
    EXPECT_EQ(column("AccountManage", "OrderNum"), column("AccountManage", "RecordID"));
}

TEST_F(AccountWindowTest,
       AnAdjustmentInTheLedgerShowsInTheRegisterAndOutlivesTheRegistersNextSave) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("现金"), QStringLiteral("100"));
    auto* grid = child<ui::TdxDBGrid>(w, "dxDBGrid1");
    ui::GridColumn* balance = grid->columnByField(QStringLiteral("Balance"));
    // The footer sums the Balance column: 100 from the opening amount.
    EXPECT_EQ(grid->footerValue(balance), 100);

    // The ledger's book balance is 0 (its opening row was made empty with the table): the
    // adjustment books 150 to the account.
    TFm_Quorvex* ledger = openLedgerWindow(main);
    whenModal<TFm_RegulateBalance>([](TFm_RegulateBalance* d) {
        EXPECT_EQ(child<QLineEdit>(d, "Edt_BookBalance")->text(), QStringLiteral("0.00"));
        type(d, "Edt_Actual", QStringLiteral("150"));
        choose(d, "CB_Account", QStringLiteral("现金"));
        child(d, "BitBtn1")->click();
    });
    ledger->findChild<QAction*>(QStringLiteral("N_Regulate"))->trigger();
    // Actual 150 against a book balance of 0 books an adjustment of 150, so the footer moves to
    // 100 + 150 = 250.
    EXPECT_EQ(grid->footerValue(balance), 250);

    // A change saved in the register keeps the balance and the mark the adjustment left.
    ASSERT_TRUE(w->accountRows().locate("AccountAlias", QStringLiteral("现金")));
    // Changing the kind saves the register's row. The stored balance stays 250 and IsReCalcBalance
    // stays 0, so the save keeps what the adjustment left.
    w->findChild<QAction*>(QStringLiteral("N_KindCash"))->trigger();
    EXPECT_EQ(column("AccountManage", "AccountType"), QStringList{QStringLiteral("现金")});
    EXPECT_EQ(column("AccountManage", "Balance"), QStringList{"250"});
    EXPECT_EQ(column("AccountManage", "IsReCalcBalance"), QStringList{"0"});
    EXPECT_EQ(grid->footerValue(balance), 250);
}

// The credit card kind clears OverDraftIsAlert and makes TB_Edit open the card editor, where Enter
// moves focus from the alias to DBCmb_PersonName.
TEST_F(AccountWindowTest, ChangingTheKindToCreditCardOpensTheCardEditor) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("卡"), QStringLiteral("0"));
    w->findChild<QAction*>(QStringLiteral("N_KindCreditCard"))->trigger();
    EXPECT_EQ(column("AccountManage", "AccountType"), QStringList({QStringLiteral("信用卡")}));
    EXPECT_EQ(column("AccountManage", "OverDraftIsAlert"), QStringList({"0"}));
    bool opened = false;
    whenModal<TFm_CreditCardAccount>([&](TFm_CreditCardAccount* e) {
        opened = true;
        EXPECT_EQ(e->windowTitle(), QStringLiteral("信用卡帐户"));
        EXPECT_NE(e->findChild<QWidget*>(QStringLiteral("DBSpin_PayDay")), nullptr);
        auto* alias = child<QLineEdit>(e, "DBEdit_AccountAlias");
        alias->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(alias, &enter);
        EXPECT_EQ(e->focusWidget(), e->findChild<QWidget*>(QStringLiteral("DBCmb_PersonName"))) << "Enter moves on";
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Edit")->click();
    EXPECT_TRUE(opened);
}

TEST_F(AccountWindowTest, TransferThroughTheDialogMovesMoneyAndTheListChangesAndDeletesIt) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("500"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    addAccount(w, QStringLiteral("C"), QStringLiteral("0"));

    // A to A is refused with kSameAccountMessage and a blank destination with kNoTargetMessage.
    // The dialog stays open both times, and Cancel stores no transfer.
    transfer(w, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("100"), [](TFm_Transfer* t) {
        child(t, "BitBtn1")->click();
        EXPECT_TRUE(t->isVisible());
        choose(t, "DBLkCmb_Dest", QStringLiteral("   "));
        child(t, "BitBtn1")->click();
        EXPECT_TRUE(t->isVisible());
        child(t, "BitBtn2")->click();
    });
    EXPECT_EQ(seams.prompter.texts(), QStringList({kSameAccountMessage, kNoTargetMessage}));
    EXPECT_TRUE(column("TransferInfo", "RecordID").isEmpty());

    // A goes from 500 to 400 and B from 0 to 100.
    transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("100"));
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("A")), 400);
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("B")), 100);

    whenModal<TFm_TransDetail>([&](TFm_TransDetail* list) {
        ASSERT_EQ(list->transfers().recordCount(), 1);
        EXPECT_EQ(list->transfers().field("DestName").asString(), QStringLiteral("B"));
        whenModal<TFm_TransEdit>([&](TFm_TransEdit* e) {
            choose(e, "DBLkCmb_Dest", QStringLiteral("C"));
            type(e, "DBCalc_Money", QStringLiteral("80"));
            child(e, "BitBtn1")->click();
        });
        child<QToolButton>(list, "TB_Edit")->click();
        EXPECT_EQ(list->transfers().field("DestName").asString(), QStringLiteral("C"));
        list->close();
    });
    child<QToolButton>(w, "TB_TransferList")->click();
    // Editing the listed transfer to C and 80 replaces the first: A is 500 − 80 = 420, B is back
    // to 0 and C holds 80.
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("A")), 420);
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("B")), 0);
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("C")), 80);

    // Cancelling the editor changes nothing, in the list or in the tables.
    whenModal<TFm_TransDetail>([&](TFm_TransDetail* list) {
        whenModal<TFm_TransEdit>([&](TFm_TransEdit* e) {
            type(e, "DBCalc_Money", QStringLiteral("1"));
            child(e, "BitBtn2")->click();
        });
        child<QToolButton>(list, "TB_Edit")->click();
        // The money is still 80 after the cancelled edit.
        EXPECT_DOUBLE_EQ(list->transfers().field("Money").asCurrency(), 80);
        // The Yes answer confirms the delete, after which A and C return to their balances from
        // before any transfer.
        seams.prompter.answers = {Answer::Yes};
        child<QToolButton>(list, "TB_Delete")->click();
        EXPECT_EQ(list->transfers().recordCount(), 0);
        list->close();
    });
    child<QToolButton>(w, "TB_TransferList")->click();
    EXPECT_TRUE(column("TransferDetail", "RecordID").isEmpty());
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("A")), 500);
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("C")), 0);
}

// Only TransferDetail saves fail, yet storedTables over all three tables shows that none was
// written. The dialog keeps the typed 100, reports an Error, and stores the transfer on the second
// OK.
TEST_F(AccountWindowTest, AFailedTransferSaveIsReportedAndKeepsTheDialogAndTheTables) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("500"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    const auto tables = {"TransferInfo", "TransferDetail", "AccountManage"};
    const std::string before = pelmora::test::storedTables(tables);
    transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("100"), [&](TFm_Transfer* t) {
        // The fault is set inside the dialog, so the account saves made earlier are unaffected;
        // allowSaves lifts it before the retry.
        failSavesOf("TransferDetail");
        child(t, "BitBtn1")->click();
        allowSaves();
        EXPECT_TRUE(t->isVisible()) << "the dialog stays open";
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        EXPECT_EQ(t->record().Money, 100);
        EXPECT_EQ(seams.prompter.asked.at(0).kind, platform::MessageKind::Error);
        child(t, "BitBtn1")->click();
        EXPECT_FALSE(t->isVisible());
    });
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("B")), 100);
}

// The same through the file layer, as a full disk or a folder that may not be written: the
// dialog keeps the transfer, the tables are as stored, and the retry stores it once.
TEST_F(AccountWindowTest, ATransferFailingInTheFileLayerIsStoredOnceOnRetry) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("500"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    const auto tables = {"TransferInfo", "TransferDetail", "AccountManage"};
    int done = 0;
    // Each fault runs a full transfer of 10. done counts the stored transfers, so after both
    // rounds TransferInfo has 2 rows and B holds 20.
    for (const storage::FileFaults& faults : {pelmora::test::DiskFull(), pelmora::test::FolderReadOnly()}) {
        const std::string before = pelmora::test::storedTables(tables);
        seams.prompter.asked.clear();
        transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("10"), [&](TFm_Transfer* t) {
            {
                // FailingFiles is scoped to the first OK only, so the retry runs with no fault.
                pelmora::test::FailingFiles failing(faults);
                child(t, "BitBtn1")->click();
            }
            EXPECT_TRUE(t->isVisible());
            EXPECT_EQ(pelmora::test::storedTables(tables), before);
            // asked was cleared before the round, so exactly one message came from the failure.
            EXPECT_EQ(seams.prompter.asked.size(), 1u);
            child(t, "BitBtn1")->click();
            EXPECT_FALSE(t->isVisible());
        });
        ++done;
        EXPECT_EQ(column("TransferInfo", "RecordID").size(), done);
        EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("B")), 10 * done);
    }
}

// A new account whose save fails as on a full disk or in a folder that may not be written: one
// error naming the data file, the editor stays open with what was typed while the file and the
// register show what is stored; OK again once the fault is gone stores it once; cancelling after
// a failure leaves nothing that a later save would store.
TEST_F(AccountWindowTest, AFailedSaveOfANewAccountKeepsTheEditorAndStoresItOnceOnRetry) {
    // Each fault case adds an account with its own alias, so its single stored copy can be
    // counted.
    struct Case {
        const char* name;
        storage::FileFaults faults;
    };
    const Case cases[] = {{"ENOSPC", pelmora::test::DiskFull()},
                          {"EACCES", pelmora::test::FolderReadOnly()}};
    TFm_AccountManage* w = openRegister();
    const auto tables = {"AccountManage"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString alias = QStringLiteral("存折") + QString::fromLatin1(c.name);
        const std::string before = pelmora::test::storedTables(tables);
        const int shownBefore = w->accountRows().recordCount();
        seams.prompter.asked.clear();
        whenModal<TFm_AccountEdit>([&](TFm_AccountEdit* e) {
            type(e, "DBEdit_AccountAlias", alias);
            type(e, "DBDate_OpenAccountDate", QStringLiteral("20240102"));
            type(e, "DBCalc_Money", QStringLiteral("80"));
            {
                pelmora::test::FailingFiles failing(c.faults);
                child(e, "BitBtn1")->click();
            }
            EXPECT_TRUE(e->isVisible()) << "the editor stays open";
            EXPECT_EQ(child<QLineEdit>(e, "DBEdit_AccountAlias")->text(), alias);
            EXPECT_EQ(pelmora::test::storedTables(tables), before);
            ASSERT_EQ(seams.prompter.asked.size(), 1u);
            EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
            // The error names the data file with native separators.
            EXPECT_TRUE(seams.prompter.asked[0].text.contains(
                QDir::toNativeSeparators(appState().DataFileName)));
            child(e, "BitBtn1")->click();  // the fault is gone
            EXPECT_FALSE(e->isVisible());
        });
        child<QToolButton>(w, "TB_Add")->click();
        // The account is stored once and shown once, and no unsaved change is left in the
        // register's rows.
        EXPECT_EQ(column("AccountManage", "AccountAlias").count(alias), 1);
        EXPECT_EQ(w->accountRows().recordCount(), shownBefore + 1);
        EXPECT_FALSE(w->accountRows().hasChanges());
    }

    // Given up after the failure: neither shown nor stored by the next save. (The record number
    // it was given stays used, so the stored counter may move.)
    const QStringList before = column("AccountManage", "AccountAlias");
    const int shownBefore = w->accountRows().recordCount();
    whenModal<TFm_AccountEdit>([&](TFm_AccountEdit* e) {
        type(e, "DBEdit_AccountAlias", QStringLiteral("放弃"));
        type(e, "DBDate_OpenAccountDate", QStringLiteral("20240102"));
        {
            pelmora::test::FailingFiles failing(pelmora::test::DiskFull());
            child(e, "BitBtn1")->click();
        }
        EXPECT_TRUE(e->isVisible());
        child(e, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Add")->click();
    // The abandoned add is checked twice: right after Cancel, and again after a later successful
    // add whose save would store any leftover row.
    EXPECT_EQ(column("AccountManage", "AccountAlias"), before);
    EXPECT_EQ(w->accountRows().recordCount(), shownBefore);
    addAccount(w, QStringLiteral("下一个"), QStringLiteral("1"));
    EXPECT_FALSE(column("AccountManage", "AccountAlias").contains(QStringLiteral("放弃")));
}

TEST_F(AccountWindowTest, StatementPresetsDeletionAndMonthTotals) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("250"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("30"));
    // Locating A makes the statement open for A: its opening row and the transfer booking.
    ASSERT_TRUE(w->accountRows().locate("AccountAlias", QStringLiteral("A")));

    whenModal<TFm_AccountDetail>([&](TFm_AccountDetail* d) {
        EXPECT_EQ(d->shownRows().recordCount(), 2);
        d->shownRows().first();
        seams.prompter.answers.clear();
        // The opening row is not a transfer, so its deletion is refused with a message.
        d->findChild<QAction*>(QStringLiteral("N_Delete"))->trigger();  // the opening row
        EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("只有转帐记录，可在此删除！"));
        // Action 5 of the search menu is the this-month preset.
        d->findChild<QMenu*>(QStringLiteral("PM_Search"))->actions().at(5)->trigger();  // this month
        ASSERT_TRUE(d->periodShown());
        Dataset& view = d->shownRows();
        view.first();
        EXPECT_EQ(view.field("Source").asString(), QStringLiteral("期初余额"));
        // The account opened on 2024-01-02, so its 250 comes in as March's carried balance.
        EXPECT_DOUBLE_EQ(view.field("Balance").asCurrency(), 250);  // opened in January
        view.last();
        // The last row is the transfer booking of kind 2. Deleting it keeps the period view, with
        // only the carried row left.
        EXPECT_EQ(view.field("SourceTypeID").asInteger(), 2);
        seams.prompter.answers = {Answer::Yes};
        d->deleteCurrent();
        EXPECT_TRUE(d->periodShown());
        EXPECT_EQ(d->shownRows().recordCount(), 1);
        d->close();
    });
    child<QToolButton>(w, "TB_Statement")->click();
    EXPECT_TRUE(column("TransferDetail", "RecordID").isEmpty());
    // With the transfer gone, A is back to its opening 250.
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("A")), 250);

    bool totalsShown = false;
    whenModal<TFm_AccountTotalDetail>([&](TFm_AccountTotalDetail* t) {
        totalsShown = true;
        EXPECT_EQ(t->windowTitle(), QStringLiteral("详细统计"));
        // Only January's row, holding the opening income of 250, remains.
        ASSERT_EQ(t->months().recordCount(), 1);
        EXPECT_EQ(t->months().field("StatMonth").asInteger(), 1);
        EXPECT_DOUBLE_EQ(t->months().field("Income").asCurrency(), 250);
        t->close();
    });
    clickLabel(w, "Lbl_Detail");
    EXPECT_TRUE(totalsShown);
}

TEST_F(AccountWindowTest, AnalysisPanelShowsTheCurrentAccountsAmountsAndThePie) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("500"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("100"));
    ASSERT_TRUE(w->accountRows().locate("AccountAlias", QStringLiteral("A")));
    QApplication::processEvents();
    // After A pays 100 to B, A's month payout is 100.00 and its total income 0.00. The pie has an
    // income point and a second point of 100.
    EXPECT_EQ(child<QLineEdit>(w, "Edt_MonthPayout")->text(), QStringLiteral("100.00"));
    EXPECT_EQ(child<QLineEdit>(w, "Edt_TotalIncome")->text(), QStringLiteral("0.00"));
    const auto& series = w->chartWidget()->chart().series();
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0].points.size(), 2u);
    EXPECT_EQ(series[0].points[0].label, QStringLiteral("收入"));
    EXPECT_DOUBLE_EQ(series[0].points[1].value, 100);

    // Clicking the analysis label moves the state from 1 to 2, saves it as a user setting, and
    // swaps the big panel for the small totals panel.
    EXPECT_EQ(w->analyseState(), 1);
    clickLabel(w, "Lbl_Analyse");
    EXPECT_EQ(w->analyseState(), 2);
    EXPECT_EQ(storage::ReadUserSetting(QStringLiteral("AnalyseState")), QStringLiteral("2"));
    EXPECT_TRUE(child<QWidget>(w, "PnlSmallTotal")->isVisibleTo(w));
    EXPECT_FALSE(child<QWidget>(w, "PnlBig")->isVisibleTo(w));
}

TEST_F(AccountWindowTest, RegisterBalancesAndCountsComeFromTheLedgerAndANewMonthRecomputesAll) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("100"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("7"));
    // B was just added and is current, and the ids here are consecutive, so A's id is one less.
    const int a = w->accounts().currentId() - 1;
    {
        Dataset ledgerRows;
        ASSERT_TRUE(ui::LoadTable(ledgerRows, "Quorvex", QStringLiteral("UserNum=1")));
        const struct {
            QDate date;
            double money;
            std::optional<int> kind;
        } rows[] = {{QDate(2024, 3, 31), 50, {}}, {QDate(2024, 4, 1), 20, {}}, {QDate(2024, 3, 2), 999, 2}};
        for (const auto& r : rows) {
            ledgerRows.append();
            ledgerRows.field("UserNum").setAsInteger(1);
            ledgerRows.field("Account").setAsString(QString::number(a));
            ledgerRows.field("Type").setAsString(kIncome);
            ledgerRows.field("Money").setAsCurrency(r.money);
            ledgerRows.field("RecordDate").setAsDate(r.date);
            if (r.kind) ledgerRows.field("RecordType").setAsInteger(*r.kind);
            ledgerRows.post();
        }
        // The ledger save and the stale mark are committed as one unit.
        storage::UnitOfWork unit(*storage::containerDataSet());
        ASSERT_TRUE(ui::SaveTable(ledgerRows, "Quorvex"));
        ASSERT_TRUE(MarkAccountsStale(1, {a}));
        ASSERT_TRUE(unit.commit());
    }
    RefreshAccountList();
    // The balance is 100 + 50 + 20 = 170; the 999 row is left out.
    EXPECT_DOUBLE_EQ(balanceOf(w, QStringLiteral("A")), 170);
    Dataset& ds = w->accountRows();
    EXPECT_EQ(ds.field("ThisMonthTimes").asInteger(), 1) << "the last day counts, the next month's first not";
    EXPECT_EQ(ds.field("ThisYearTimes").asInteger(), 2);
    QApplication::processEvents();
    EXPECT_EQ(child<QLineEdit>(w, "Edt_MonthIncome")->text(), QStringLiteral("50.00"));
    // Month income is the March 31 row alone; total income is 50 + 20 = 70.
    EXPECT_EQ(child<QLineEdit>(w, "Edt_TotalIncome")->text(), QStringLiteral("70.00"));

    // In April every listed account is recomputed once and saved, marked or not.
    child<QToolButton>(w, "TB_Exit")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Moving the clock to April 2 and reopening recomputes both accounts: ThisMonth becomes 4 for
    // each, and A's month count is 1 from the April 1 row.
    seams.clock.set(QDate(2024, 4, 2));
    w = openRegister();
    EXPECT_EQ(column("AccountManage", "ThisMonth"), QStringList({"4", "4"}));
    EXPECT_EQ(column("AccountManage", "ThisMonthTimes"), QStringList({"1", "0"}));
}

TEST_F(AccountWindowTest, StatementExportsAWorkbookAndTheRegisterPrintsItsList) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("250"));
    // The file seam returns an .xls path. The workbook is found under the same name with .xlsx,
    // which the final message also names.
    const QString file = programDir.filePath(QStringLiteral("明细.xls"));
    seams.files.paths = {file};
    whenModal<TFm_AccountDetail>([&](TFm_AccountDetail* d) {
        child<QToolButton>(d, "Btn_Export")->click();
        d->close();
    });
    child<QToolButton>(w, "TB_Statement")->click();
    sheets::SheetData sheet;
    ASSERT_TRUE(sheets::readSheet(programDir.filePath(QStringLiteral("明细.xlsx")), sheet));
    // The checks cover the title cell, the balance header in column 7 and the opening row's
    // source.
    EXPECT_EQ(sheet.cell(1, 1), QStringLiteral("帐户收支明细"));
    EXPECT_EQ(sheet.cell(2, 7), QStringLiteral("结余"));
    EXPECT_EQ(sheet.cell(3, 3), QStringLiteral("开户"));
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("数据已导出到") + programDir.filePath(QStringLiteral("明细.xlsx")));

    QString title;
    whenModal<reports::TrbPrintPreview>([&](reports::TrbPrintPreview* p) {
        title = p->report().title;
        EXPECT_EQ(p->report().data->rowCount(), 1);
        p->close();
    });
    // The register prints its one-account list under a title holding the current user's name.
    child<QToolButton>(w, "TB_Print")->click();
    EXPECT_EQ(title, QStringLiteral("(") + appState().CurrentUserName + QStringLiteral(")帐户列表"));
}

TEST_F(AccountWindowTest, StatementAndMonthTotalsPrintTheirRowsAndTheTotalsOpenTheExportWizard) {
    TFm_AccountManage* w = openRegister();
    addAccount(w, QStringLiteral("A"), QStringLiteral("250"));
    addAccount(w, QStringLiteral("B"), QStringLiteral("0"));
    transfer(w, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("30"));
    ASSERT_TRUE(w->accountRows().locate("AccountAlias", QStringLiteral("A")));
    QStringList titles;
    std::vector<int> rows;
    // Queues a preview script that records the title and row count; it must be queued again before
    // each print.
    auto preview = [&] {
        whenModal<reports::TrbPrintPreview>([&](reports::TrbPrintPreview* p) {
            titles << p->report().title;
            rows.push_back(p->report().data->rowCount());
            p->close();
        });
    };
    whenModal<TFm_AccountDetail>([&](TFm_AccountDetail* d) {
        preview();
        child<QToolButton>(d, "Btn_Print")->click();
        // Preset 5 is this month: the carried row plus March's transfer booking, two rows.
        d->applyPreset(5);
        preview();
        child<QToolButton>(d, "Btn_Print")->click();
        d->close();
    });
    child<QToolButton>(w, "TB_Statement")->click();
    bool wizard = false;
    whenModal<TFm_AccountTotalDetail>([&](TFm_AccountTotalDetail* t) {
        preview();
        child<QToolButton>(t, "TB_Print")->click();
        // The totals' export opens the export wizard, which proposes 帐户统计.xlsx.
        whenModal<spreadsheets::TFm_ExportToExcel>([&](spreadsheets::TFm_ExportToExcel* x) {
            wizard = x->proposedFileName() == QStringLiteral("帐户统计.xlsx");
            x->close();
        });
        child<QToolButton>(t, "TB_Export")->click();
        t->close();
    });
    clickLabel(w, "Lbl_Detail");
    EXPECT_EQ(titles, QStringList({QStringLiteral("帐户收支明细"), QStringLiteral("帐户收支明细"),
                                   QStringLiteral("帐户统计")}));
    EXPECT_EQ(rows, std::vector<int>({2, 2, 2}));  // full; 期初余额 + March's row; Jan and March
    EXPECT_TRUE(wizard);
}

}  // namespace
}  // namespace pelmora::ledger::test
