// The credit and debt windows inside the real program, driven as a user drives them: a claim
// from its creation through a plan row and movements with their ledger entries to its deletion.

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "ledger/linked_entry_dialog.h"
#include "ledger/widgets/category_drop_down.h"
#include "liabilities/claims_edit_dialog.h"
#include "liabilities/claims_window.h"
#include "liabilities/insurance_window.h"
#include "liabilities/onloan_window.h"
#include "liabilities/windows_fixture.h"
#include "shell/group_bar.h"
#include "storage/settings.h"
#include "support/data_file_fixture.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/db_controls.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_column.h"

namespace pelmora::liabilities {
namespace {

using engine::Dataset;
using engine::Value;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::Answer;

using ClaimWindowsTest = pelmora::liabilities::test::LiabilityWindowsTest;

// The window opens from the menu action N_Credit, and Fm_Credit() returns that same open window.
// The fixed captions and tool buttons come before any data.
TEST_F(ClaimWindowsTest, ACreditFromCreationThroughPlanAndMovementsToDeletion) {
    auto* window = open<TFm_Credit>("N_Credit");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Fm_Credit(), window);
    EXPECT_EQ(window->windowTitle(), "债权管理");
    EXPECT_EQ(captions(window->claimGrid()), (QStringList{"序号", "日期", "债权人", "债务人",
                                                          "金额", "余额", "简要说明", "备注"}));
    EXPECT_EQ(captions(window->movementGrid()), (QStringList{"序号", "类别", "收回金额", "借出金额",
                                                             "发生日期", "所属帐户", "备注"}));
    EXPECT_EQ(captions(window->planGrid()),
              (QStringList{"序号", "日期", "还款百分比(%)", "金额", "备注"}));
    EXPECT_EQ(pelmora::test::shownToolButtons(window),
              (QStringList{" 添加(&A) ", "修改(&E)", "删除(&D)", "退出(&X)"}));

    // The new credit: the checks, then the question and its ledger entry.
    QString entryCaption;
    // whenModal arms the handler before the click that opens the editor, because the editor runs
    // modally. The first OK, with nothing typed, stops at the member check. An amount of 0 stops
    // at the positive check. The third OK, after 1000 and the bank account, asks the also-post
    // question, and Yes leads to the linked-entry dialog prepared by confirmLedgerEntry.
    whenModal<TFm_CreditEdit>([&](TFm_CreditEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债权信息编辑");
        EXPECT_EQ(child<QComboBox>(editor, "DBCmb_Member")->findText(QStringLiteral("张三")), 0);
        EXPECT_EQ(child<QComboBox>(editor, "DBCmb_Custom")->findText(QStringLiteral("李四")), 0);
        child(editor, "BitBtn1")->click();
        typeInto(editor, "DBCmb_Member", QStringLiteral("张三"));
        typeInto(editor, "DBCmb_Custom", QStringLiteral("李四"));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("0"));
        child(editor, "BitBtn1")->click();
        typeInto(editor, "DBCalcEdit1", QStringLiteral("1000"));
        chooseAccount(editor, bank);
        seams.prompter.answers = {Answer::Yes};
        confirmLedgerEntry(categoryOf(QStringLiteral("支出")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    child(window, "ToolButton1")->click();
    // Exactly three prompts in order. The second name was typed before the amount check, so its
    // message never appears.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"债权人不能为空，请输入！", kAmountNotPositive, kAlsoPostQuestion}));
    EXPECT_EQ(entryCaption, "借出债款支出");
    Dataset credits;
    ASSERT_EQ(load(credits, "CreditInfo").recordCount(), 1);
    const int credit = credits.field("RecordID").asInteger();
    EXPECT_EQ(credits.field("FmailyMemberName").asString(), "张三");
    EXPECT_EQ(credits.field("CustomName").asString(), "李四");
    EXPECT_EQ(credits.field("CDMoney").asCurrency(), 1000);
    EXPECT_EQ(credits.field("CDBanlance").asCurrency(), 1000);
    EXPECT_EQ(credits.field("AcountID").asInteger(), bank);
    EXPECT_EQ(credits.field("CDDate").asDate(), QDate(2024, 3, 15));
    // Ledger rows read "category amount account". Creating the credit pays 1000 out of the bank
    // account.
    EXPECT_EQ(ledgerRows(), QStringList{QStringLiteral("支出 1000 %1").arg(bank)});

    // A plan row of 25 %.
    whenModal<TFm_CreditPlanEdit>([](TFm_CreditPlanEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债权还款计划");
        // Typed, then the focus leaves the box.
        pelmora::test::typeInto(editor, "Edt_Percent", QStringLiteral("2x"));
        EXPECT_TRUE(child<QLineEdit>(editor, "DBCalcEdit1")->text().isEmpty());
        pelmora::test::typeInto(editor, "Edt_Percent", QStringLiteral("25"));
        EXPECT_EQ(child<QLineEdit>(editor, "DBCalcEdit1")->text(), "250");
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_CreditPlan_Add");
    // mid(3) skips the three prompts from creating the credit, so the plan editor raised only its
    // one message.
    EXPECT_EQ(seams.prompter.texts().mid(3), QStringList{"“2x”不是有效的整数！"});
    Dataset plans;
    ASSERT_EQ(load(plans, "CreditPlan").recordCount(), 1);
    EXPECT_EQ(plans.field("CDID").asInteger(), credit);
    EXPECT_EQ(plans.field("ReturnRate").asFloat(), 25);
    EXPECT_EQ(plans.field("ReturnMoney").asCurrency(), 250);
    EXPECT_EQ(window->book().plans().recordCount(), 1);

    // 收回债款 300 to the cash account, posted as income under the credit's own number.
    whenModal<TFm_CreditDetailEdit>([&](TFm_CreditDetailEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债权明细");
        auto* kind = child<QComboBox>(editor, "DBCmb_Action");
        EXPECT_EQ(kind->currentText(), "收回债款");
        EXPECT_EQ(kind->count(), 2);
        typeInto(editor, "DBCalcEdit1", QStringLiteral("300"));
        chooseAccount(editor, cash);
        seams.prompter.answers = {Answer::Yes};
        confirmLedgerEntry(categoryOf(QStringLiteral("收入")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_CreditDetail_Add");
    EXPECT_EQ(entryCaption, "还贷");
    EXPECT_EQ(ledgerRows(), (QStringList{QStringLiteral("支出 1000 %1").arg(bank),
                                         QStringLiteral("收入 300 %1").arg(cash)}));
    // Saving a movement with its entry leaves a user setting keyed by the credit's id.
    EXPECT_FALSE(storage::ReadUserSetting(QStringLiteral("CreditSource%1").arg(credit)).isEmpty());

    // 借出债款 200 without a ledger entry.
    whenModal<TFm_CreditDetailEdit>([&](TFm_CreditDetailEdit* editor) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(
            child<QComboBox>(editor, "DBCmb_Action"), QStringLiteral("借出债款")));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("200"));
        seams.prompter.answers = {Answer::No};
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_CreditDetail_Add");
    EXPECT_EQ(ledgerRows().size(), 2);
    Dataset stored;
    EXPECT_EQ(load(stored, "CreditInfo").field("CDBanlance").asCurrency(), 900);
    EXPECT_EQ(
        window->movementGrid()->footerValue(window->movementGrid()->columnByField("FirstMoney")),
        300);
    EXPECT_EQ(
        window->movementGrid()->footerValue(window->movementGrid()->columnByField("SecondMoney")),
        200);

    // Deleting asks, then takes the movements and the plan with the credit; the ledger keeps its
    // entries.
    seams.prompter.answers = {Answer::Yes};
    // ToolButton2 deletes after the question. The credit, its movements and its plan go, and the
    // two ledger rows stay.
    child(window, "ToolButton2")->click();
    EXPECT_EQ(seams.prompter.texts().back(), kDeleteClaimQuestion);
    for (const char* table : {"CreditInfo", "CreditDetail", "CreditPlan"}) {
        Dataset ds;
        EXPECT_TRUE(load(ds, table).isEmpty()) << table;
    }
    EXPECT_EQ(ledgerRows().size(), 2);
}

// Same path on the debt side, whose buttons are named TB_Add and TB_Delete and whose tabs carry
// their own captions.
TEST_F(ClaimWindowsTest, ADebtFromCreationThroughPlanAndMovementsToDeletion) {
    auto* window = open<TFm_Debt>("N_Debt");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "债务管理");
    EXPECT_EQ(captions(window->claimGrid()), (QStringList{"序号", "日期", "债务人", "债权人",
                                                          "金额", "余额", "简要说明", "备注"}));
    EXPECT_EQ(captions(window->movementGrid()), (QStringList{"序号", "类别", "借入债款", "归还债额",
                                                             "发生日期", "所属帐户", "备注"}));
    auto* tabs = child<QTabWidget>(window, "PageControl1");
    EXPECT_EQ(tabs->tabText(0), "还债记录");
    EXPECT_EQ(tabs->tabText(1), "还债计划");

    QString entryCaption;
    // The first OK, with only the member typed, stops at the second name. Creating the debt then
    // brings 5000 into the bank account as income.
    whenModal<TFm_DebtEdit>([&](TFm_DebtEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债务信息编辑");
        typeInto(editor, "DBCmb_Member", QStringLiteral("张三"));
        child(editor, "BitBtn1")->click();
        typeInto(editor, "DBCmb_Custom", QStringLiteral("银行"));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("5000"));
        chooseAccount(editor, bank);
        seams.prompter.answers = {Answer::Yes};
        confirmLedgerEntry(categoryOf(QStringLiteral("收入")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    child(window, "TB_Add")->click();
    // Only two prompts: the missing second name and the also-post question. The amount was valid
    // at its first check.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"债权人不能为空，请输入！", kAlsoPostQuestion}));
    EXPECT_EQ(entryCaption, "借入债款收入");
    EXPECT_EQ(ledgerRows(), QStringList{QStringLiteral("收入 5000 %1").arg(bank)});

    // The debt plan editor has no percent box. An OK with no amount reports kEnterAmountShort
    // before 1200 is saved.
    whenModal<TFm_DebtPlanEdit>([](TFm_DebtPlanEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债务计划编辑");
        child(editor, "BitBtn1")->click();  // no amount
        typeInto(editor, "DBCalcEdit1", QStringLiteral("1200"));
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_DebtPlan_Add");
    EXPECT_EQ(seams.prompter.texts().back(), kEnterAmountShort);

    // The kind is required: the list holds the two kinds only, and paying back is a payout.
    whenModal<TFm_DebtDetailEdit>([&](TFm_DebtDetailEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "债务明细");
        auto* kind = child<QComboBox>(editor, "DBCmb_Action");
        EXPECT_EQ(kind->currentText(), "归还债款");
        EXPECT_EQ(kind->findText(QString()), -1);
        typeInto(editor, "DBCalcEdit1", QStringLiteral("1000"));
        chooseAccount(editor, cash);
        seams.prompter.answers = {Answer::Yes};
        confirmLedgerEntry(categoryOf(QStringLiteral("支出")), &entryCaption);
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_DebtDetail_Add");
    EXPECT_EQ(entryCaption, "归还贷款支出");
    whenModal<TFm_DebtDetailEdit>([&](TFm_DebtDetailEdit* editor) {
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(
            child<QComboBox>(editor, "DBCmb_Action"), QStringLiteral("借入债款")));
        typeInto(editor, "DBCalcEdit1", QStringLiteral("2000"));
        seams.prompter.answers = {Answer::No};
        child(editor, "BitBtn1")->click();
    });
    trigger(window, "PM_DebtDetail_Add");
    Dataset debts;
    EXPECT_EQ(load(debts, "DebtInfo").field("CDBanlance").asCurrency(), 6000);
    // The stored account stays the bank chosen at creation, even though the repayment used cash.
    EXPECT_EQ(load(debts, "DebtInfo").field("AccountID").asInteger(), bank);

    // A double click on the plan grid opens the plan row.
    bool planOpened = false;
    whenModal<TFm_DebtPlanEdit>([&planOpened](TFm_DebtPlanEdit* editor) {
        planOpened = true;
        EXPECT_EQ(child<QLineEdit>(editor, "DBCalcEdit1")->text(), "1200");
        child(editor, "BitBtn2")->click();
    });
    auto* pages = child<QTabWidget>(window, "PageControl1");
    ASSERT_NO_FATAL_FAILURE(pelmora::test::clickTab(pages, 1));
    QCoreApplication::processEvents();
    QTreeView* plans = window->planGrid()->view();
    const QRect firstPlan = plans->visualRect(window->planGrid()->model()->index(0, 1));
    ASSERT_TRUE(firstPlan.isValid());
    QTest::mouseClick(plans->viewport(), Qt::LeftButton, {}, firstPlan.center());
    QTest::mouseDClick(plans->viewport(), Qt::LeftButton, {}, firstPlan.center());
    EXPECT_TRUE(planOpened);

    // TB_Delete, answered Yes, removes the debt with its movements and plan. The ledger keeps the
    // income of 5000 and the repayment.
    seams.prompter.answers = {Answer::Yes};
    child(window, "TB_Delete")->click();
    for (const char* table : {"DebtInfo", "DebtDetail", "DebtPlan"}) {
        Dataset ds;
        EXPECT_TRUE(load(ds, table).isEmpty()) << table;
    }
    EXPECT_EQ(ledgerRows().size(), 2);
}

// Every test here starts with one credit of 1000 for user 1 and a 400 plan row added through the
// window. stored() dumps five tables, including AccountManage, so account balances are compared
// too.
class ClaimSaveFailureTest : public ClaimWindowsTest {
protected:
    void SetUp() override {
        ClaimWindowsTest::SetUp();
        if (HasFatalFailure()) return;
        pelmora::test::appendRow("CreditInfo", [](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("FmailyMemberName").setAsString(QStringLiteral("张三"));
            ds.field("CDMoney").setAsCurrency(1000);
            ds.field("CDBanlance").setAsCurrency(1000);
        });
        window = open<TFm_Credit>("N_Credit");
        ASSERT_NE(window, nullptr);
        whenModal<TFm_CreditPlanEdit>([](TFm_CreditPlanEdit* editor) {
            typeInto(editor, "DBCalcEdit1", QStringLiteral("400"));
            child(editor, "BitBtn1")->click();
        });
        trigger(window, "PM_CreditPlan_Add");
    }
    static std::string stored() {
        return pelmora::test::storedTables(
            {"CreditInfo", "CreditDetail", "CreditPlan", "Quorvex", "AccountManage"});
    }
    // Types 收回债款 300 to the cash account into the movement editor and confirms it.
    void typeMovement(TFm_CreditDetailEdit* editor) {
        typeInto(editor, "DBCalcEdit1", QStringLiteral("300"));
        chooseAccount(editor, cash);
        child(editor, "BitBtn1")->click();
    }
    // Only the prompts after index `from` that carry the not-saved marker, so failures reported by
    // earlier passes are not counted.
    QStringList failureTexts(size_t from) const {
        return seams.prompter.texts().mid(int(from)).filter(QStringLiteral("没有保存"));
    }

    TFm_Credit* window = nullptr;
};

// fill arms itself again before typing. On its first showing it answers No and types 300, and the
// failing save reopens the editor. On the second showing it checks that 300 is still there and
// cancels. One failure report, unchanged tables and an empty movement list follow.
TEST_F(ClaimSaveFailureTest, AMovementThatCannotBeSavedChangesNothingAndItsEditorOpensAgain) {
    const std::string before = stored();
    pelmora::test::failSavesOf("CreditDetail");
    int shown = 0;
    std::function<void(TFm_CreditDetailEdit*)> fill = [&](TFm_CreditDetailEdit* editor) {
        if (++shown == 2) {
            // Shown again with what was typed; giving up drops it.
            EXPECT_EQ(child<QLineEdit>(editor, "DBCalcEdit1")->text(), "300");
            child(editor, "BitBtn2")->click();
            return;
        }
        seams.prompter.answers = {Answer::No};
        whenModal<TFm_CreditDetailEdit>(fill);
        typeMovement(editor);
    };
    whenModal<TFm_CreditDetailEdit>(fill);
    trigger(window, "PM_CreditDetail_Add");
    pelmora::test::allowSaves();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(seams.prompter.texts().filter(QStringLiteral("没有保存")).size(), 1);
    EXPECT_TRUE(seams.prompter.texts().contains(kAlsoPostQuestion));
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(window->book().movements().isEmpty());
    EXPECT_EQ(window->book().plans().recordCount(), 1);
}

// The linked-entry dialog writes the movement with its entry; when either cannot be saved it
// stays open with the entry as typed, and no transaction is held open while it waits.
TEST_F(ClaimSaveFailureTest, AFailedEntryKeepsItsDialogOpenForARetry) {
    int n = 0;
    for (const char* failing : {"CreditDetail", "CreditInfo", "Quorvex"}) {
        SCOPED_TRACE(failing);
        ++n;
        const size_t asked = seams.prompter.asked.size();
        const std::string before = stored();
        int editors = 0;
        whenModal<TFm_CreditDetailEdit>([&](TFm_CreditDetailEdit* editor) {
            ++editors;
            seams.prompter.answers = {Answer::Yes};
            whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* d) {
                // No storage unit is open while the dialog waits, neither before the failed click
                // nor after it.
                EXPECT_FALSE(storage::containerDataSet()->unitOpen());
                const int category = categoryOf(QStringLiteral("收入"));
                EXPECT_TRUE(d->categoryBox()->choose(category));
                typeInto(d, "DBEdit1", QStringLiteral("280"));
                pelmora::test::failSavesOf(failing);
                child(d, "BitBtn1")->click();
                pelmora::test::allowSaves();
                // ASSERT ends only this handler, and the outer checks still count editors and
                // rows.
                ASSERT_TRUE(d->isVisible()) << "the dialog stays open";
                EXPECT_FALSE(storage::containerDataSet()->unitOpen());
                EXPECT_EQ(stored(), before);
                EXPECT_EQ(d->categoryBox()->categoryId(), category);
                EXPECT_EQ(child<QLineEdit>(d, "DBEdit1")->text(), "280");
                child(d, "BitBtn1")->click();
                EXPECT_FALSE(d->isVisible());
            });
            typeMovement(editor);
        });
        trigger(window, "PM_CreditDetail_Add");
        EXPECT_EQ(editors, 1);
        EXPECT_EQ(failureTexts(asked).size(), 1);
        EXPECT_EQ(ledgerRows().size(), n);
        EXPECT_EQ(ledgerRows().last(), QStringLiteral("收入 280 %1").arg(cash));
        EXPECT_EQ(window->book().movements().recordCount(), n);
        Dataset credits;
        EXPECT_EQ(load(credits, "CreditInfo").field("CDBanlance").asCurrency(), 1000 - 300 * n);
    }
}

// Cancelling the linked-entry dialog after its save failed declines the entry: the movement is
// stored on its own, as after the answer No.
TEST_F(ClaimSaveFailureTest, CancellingAFailedEntryStoresTheMovementWithoutIt) {
    const std::string ledgerBefore = pelmora::test::storedTables({"Quorvex"});
    whenModal<TFm_CreditDetailEdit>([&](TFm_CreditDetailEdit* editor) {
        seams.prompter.answers = {Answer::Yes};
        whenModal<ledger::TFm_AddPayOut>([&](ledger::TFm_AddPayOut* d) {
            EXPECT_TRUE(d->categoryBox()->choose(categoryOf(QStringLiteral("收入"))));
            pelmora::test::failSavesOf("Quorvex");
            child(d, "BitBtn1")->click();
            EXPECT_TRUE(d->isVisible());
            child(d, "BitBtn2")->click();
        });
        typeMovement(editor);
    });
    trigger(window, "PM_CreditDetail_Add");
    pelmora::test::allowSaves();
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex"}), ledgerBefore);
    EXPECT_EQ(window->book().movements().recordCount(), 1);
    Dataset movements;
    EXPECT_EQ(load(movements, "CreditDetail").recordCount(), 1);
    Dataset credits;
    EXPECT_EQ(load(credits, "CreditInfo").field("CDBanlance").asCurrency(), 700);
}

// Cancelling the new debt's editor writes nothing. With the list still empty, change, delete and
// both kinds of add return without a single question.
TEST_F(ClaimWindowsTest, CancellingANewClaimWritesNothingAndAsksNothing) {
    const std::string before = pelmora::test::storedTables({"DebtInfo", "DebtDetail", "Quorvex"});
    auto* window = open<TFm_Debt>("N_Debt");
    ASSERT_NE(window, nullptr);
    whenModal<TFm_DebtEdit>([](TFm_DebtEdit* editor) {
        typeInto(editor, "DBCmb_Member", QStringLiteral("张三"));
        child(editor, "BitBtn2")->click();
    });
    child(window, "TB_Add")->click();
    // Without a claim there is nothing to change, delete or add below.
    child(window, "TB_Edit")->click();
    child(window, "TB_Delete")->click();
    trigger(window, "PM_DebtDetail_Add");
    trigger(window, "PM_DebtPlan_Add");
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_TRUE(window->book().claims().isEmpty());
    EXPECT_EQ(pelmora::test::storedTables({"DebtInfo", "DebtDetail", "Quorvex"}), before);
}

// Every way in to the credits, debts, insurance and borrow/lend windows opens one window of its
// kind: the tool button, the navigator link and the menu entry.
TEST_F(ClaimWindowsTest, ToolButtonNavigatorAndMenuOpenOneWindowEach) {
    struct Way {
        const char* toolButton;  // nullptr: none
        const char* link;        // nullptr: none
        const char* menu;
        const char* caption;
    };
    const Way ways[] = {{"TB_Credit", "NL_Credit", "N_Credit", "债权管理"},
                        {"TB_Debt", "NL_Debt", "N_Debt", "债务管理"},
                        {nullptr, "NL_Insurance", "N_Insurance", "商业保险"},
                        {nullptr, nullptr, "M_Onloan", "个人借贷管理"}};
    QMdiArea* area = main->mdiArea();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.caption);
        const qsizetype before = area->subWindowList().size();
        for (const char* name : {way.toolButton, way.link}) {
            if (!name) continue;
            auto* button = main->findChild<shell::ActionLink*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            button->click();
        }
        main->findChild<QAction*>(QString::fromLatin1(way.menu))->trigger();
        EXPECT_EQ(area->subWindowList().size(), before + 1);
        ASSERT_NE(area->activeSubWindow(), nullptr);
        EXPECT_EQ(area->activeSubWindow()->widget()->windowTitle(), way.caption);
    }
}

// The popup menus of the lists: add, delete and change, with print (never offered) on the
// claims' and the insurance lists.
TEST_F(ClaimWindowsTest, ThePopupMenusOfferAddDeleteAndChange) {
    // Collects the texts of the named popup menu's actions in their order.
    auto entries = [](QWidget* window, const char* name) {
        QStringList texts;
        for (QAction* a : child<QMenu>(window, name)->actions()) texts << a->text();
        return texts;
    };
    // Print appears on the credit list's menu and on both insurance menus. The movement and plan
    // menus of the credits offer only add, delete and change.
    const QStringList withPrint{"添加(&A)", "删除(&D)", "修改(&E)", "打印(&P)"};
    const QStringList plain{"添加(&A)", "删除(&D)", "修改(&E)"};
    auto* credits = open<TFm_Credit>("N_Credit");
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(entries(credits, "PM_Credit"), withPrint);
    EXPECT_EQ(entries(credits, "PM_CreditDetail"), plain);
    EXPECT_EQ(entries(credits, "PM_CreditPlan"), plain);
    auto* insurance = open<TFM_Insurance>("N_Insurance");
    ASSERT_NE(insurance, nullptr);
    EXPECT_EQ(entries(insurance, "PM_Insurance"), withPrint);
    EXPECT_EQ(entries(insurance, "PM_InsuranceDetail"), withPrint);
}

}  // namespace
}  // namespace pelmora::liabilities
