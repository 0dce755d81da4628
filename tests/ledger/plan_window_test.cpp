/*
 * Drives the plan list window, the plan editor, the plan-run entry dialog and the reminder viewer
 * through their widgets, against the plan tables that PlanTablesTest sets up. The stored dates
 * show that today is fixed at 2024-03-15. Most tests arm whenModal with a handler for the next
 * modal dialog, then call the list action (addPlan, editPlan, deletePlan) or RunDuePlans that
 * opens it, so the handler runs inside the dialog's event loop and must close it. Prompts go to
 * seams.prompter, whose texts and queued answers the tests read and set. Results are checked both
 * in the stored tables through column and in the list's own dataset through plans().
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ledger/alert_window.h"
#include "ledger/category_picking.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/plan_fixture.h"
#include "ledger/plan_schedule.h"
#include "ledger/plan_window.h"
#include "ledger/widgets/category_drop_down.h"
#include "support/program_windows.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using pelmora::test::typeInto;
using pelmora::test::typeNumber;
using pelmora::test::whenModal;
using platform::Answer;
using platform::MessageKind;

// Adds two income categories to the fixture: salary at the top level and bonus under it, so salary
// is a category with a child and bonus a leaf.
class PlanWindowTest : public PlanTablesTest {
protected:
    void SetUp() override {
        PlanTablesTest::SetUp();
        salary = addCategory(QStringLiteral("工资"), kIncome);
        // The third argument makes salary the parent, which is what triggers the
        // pick-the-lowest-level hint in the first test.
        bonus = addCategory(QStringLiteral("奖金"), kIncome, salary);
    }
    template <class W = QWidget>
    static W* find(QWidget* w, const char* name) {
        // A missing child records a non-fatal failure naming it, and the null pointer is still
        // returned to the caller.
        W* found = w->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // In these tests BitBtn1 saves the editor and BitBtn2 cancels it.
    static void click(QWidget* w, const char* name) { find<QPushButton>(w, name)->click(); }
    // Chooses `text` in the drop-down list `combo` with the arrow keys.
    static void choose(QWidget* w, const char* combo, const QString& text) {
        // ASSERT_NO_FATAL_FAILURE turns a fatal failure inside chooseByKeys into an early return
        // from this helper; callers that wrap choose again also stop their handler.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(find<QComboBox>(w, combo), text));
    }

    // Ids of the two categories, filled in SetUp and handed to pickCategory.
    int salary = 0, bonus = 0;
};

TEST_F(PlanWindowTest, AddingAnIncomePlanSavesItWithItsTemplate) {
    TFm_AccountAlert list;
    // The handler walks the editor through two refused saves, first without a caption and then
    // without a category, before the good one, so three prompts are expected in that order.
    whenModal<TFm_AlertEdit>([this](TFm_AlertEdit* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("帐务提醒"));
        // A new plan opens as monthly, starting today.
        EXPECT_EQ(find<QComboBox>(e, "DBCmb_AlertType")->currentText(), kMonthly);
        EXPECT_EQ(find<ui::DateEdit>(e, "DBDate_StartDate")->date(), today());
        click(e, "BitBtn1");  // no caption
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("发工资")));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Money", QStringLiteral("5000")));
        click(e, "BitBtn1");  // no category
        // A category with a child: a hint, and the choice stays.
        ASSERT_NO_FATAL_FAILURE(pickCategory(e->categoryBox(), salary));
        choose(e, "DBLkCmb_Account", QStringLiteral("工行"));
        // The month day is stored in Param2 of the plan row, which is checked as 10 below.
        ASSERT_NO_FATAL_FAILURE(typeNumber(find<ui::SpinEdit>(e, "SE_MonthDay"), 10));
        click(e, "BitBtn1");
    });
    // addPlan stays in the editor's modal loop until the handler's last click closes the dialog.
    list.addPlan(PlanType::Finance);
    EXPECT_EQ(seams.prompter.texts(), (QStringList{kCaptionMissing, QStringLiteral("请选择收支分类！"),
                                                   QStringLiteral("收支分类请尽量选择最末级分类!")}));
    // The plan row's RecordID must come back as AlertID of the only FinancePlan row; that link is
    // what ties a plan to its template.
    const QStringList ids = column(kAccountPlanTable, QString(), "RecordID");
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(column(kAccountPlanTable, QString(), "AlertCaption"), QStringList{"发工资"});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "Param2"), QStringList{"10"});
    EXPECT_EQ(column(kFinancePlanTable, QString(), "AlertID"), ids);
    EXPECT_EQ(column(kFinancePlanTable, QString(), "Type"), QStringList{"收入"});
    EXPECT_EQ(column(kFinancePlanTable, QString(), "Source"), QStringList{"工资"});
    // The template stores the account as its id in text, not as its name.
    EXPECT_EQ(column(kFinancePlanTable, QString(), "Account"), QStringList{QString::number(bank)});
    EXPECT_EQ(list.plans().recordCount(), 1);
}

TEST_F(PlanWindowTest, APlanWithoutAStartDateIsRefusedAndCancellingAddsNothing) {
    TFm_AccountAlert list;
    // A yearly plan with month and day filled but the start date cleared: the save warns and
    // leaves the dialog open, then BitBtn2 closes it.
    whenModal<TFm_AlertEdit>([](TFm_AlertEdit* e) {
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("体检")));
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_AlertType", kYearly));
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_Month", QStringLiteral("5")));
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_Day", QStringLiteral("1")));
        find<ui::DateEdit>(e, "DBDate_StartDate")->clearDate();
        click(e, "BitBtn1");
        click(e, "BitBtn2");
    });
    list.addPlan(PlanType::Reminder);
    // Exactly one prompt, of kind Warning, because the start date is the only check that fails.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[0].text, kStartDateMissing);
    EXPECT_TRUE(column(kAccountPlanTable, QString(), "RecordID").isEmpty());
    EXPECT_EQ(list.plans().recordCount(), 0);
}

TEST_F(PlanWindowTest, ANewPlanSwitchedToYearlyStartsFromItsParameters) {
    TFm_AccountAlert list;
    whenModal<TFm_AlertEdit>([](TFm_AlertEdit* e) {
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("交房租")));
        // Switching a new plan to yearly fills month and day with 1 rather than leaving them
        // empty, so the plan saves without prompts.
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_AlertType", kYearly));
        EXPECT_EQ(find<QComboBox>(e, "DBCmb_Month")->currentText(), QStringLiteral("1"));
        EXPECT_EQ(find<QComboBox>(e, "DBCmb_Day")->currentText(), QStringLiteral("1"));
        click(e, "BitBtn1");
        // The dialog is rejected only if the save refused, so the modal loop ends either way and
        // the checks below fail instead of the test hanging.
        if (e->isVisible()) e->reject();  // refused: nothing saved
    });
    list.addPlan(PlanType::Reminder);
    EXPECT_TRUE(seams.prompter.texts().isEmpty());
    // Both parameters of the yearly plan are stored as 1.
    EXPECT_EQ(column(kAccountPlanTable, QString(), "AlertType"), QStringList{kYearly});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "Param1"), QStringList{"1"});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "Param2"), QStringList{"1"});
}

TEST_F(PlanWindowTest, ATransferPlanNamesItsUserAndDeletingAsksFirst) {
    TFm_AccountAlert list;
    whenModal<TFm_AlertEdit>([](TFm_AlertEdit* e) {
        // A transfer plan hides the finance group box.
        EXPECT_FALSE(find<QWidget>(e, "GroupBox_Finance")->isVisibleTo(e));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("存钱")));
        choose(e, "DBLkCmb_Source", QStringLiteral("工行"));
        choose(e, "DBLkCmb_Dest", QStringLiteral("工行"));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBCalc_Money", QStringLiteral("300")));
        // Source and destination are both 工行 here, so this save is refused with
        // kSameAccountMessage and the dialog stays open.
        click(e, "BitBtn1");  // the same account
        choose(e, "DBLkCmb_Dest", QStringLiteral("现金"));
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_AlertType", kWeekly));
        // Weekly days are stored in Param1 as seven 0/1 characters; ticking CB_Week3 alone gives
        // 0010000, checked below.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(find<QCheckBox>(e, "CB_Week3"), true));
        click(e, "BitBtn1");
    });
    list.addPlan(PlanType::Transfer);
    EXPECT_EQ(seams.prompter.texts(), QStringList{kSameAccountMessage});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "Param1"), QStringList{"0010000"});
    // The transfer template records the user number, 1 here.
    EXPECT_EQ(column(kTransferPlanTable, QString(), "UserNum"), QStringList{"1"});
    EXPECT_EQ(column(kTransferPlanTable, QString(), "DestAccount"), QStringList{QString::number(cash)});

    // The queued answer decides the delete confirmation: No keeps both the plan and its template
    // row, and Yes removes both, along with the row in the list.
    seams.prompter.answers = {Answer::No};
    list.deletePlan();
    EXPECT_EQ(column(kAccountPlanTable, QString(), "RecordID").size(), 1);
    EXPECT_EQ(column(kTransferPlanTable, QString(), "RecordID").size(), 1);
    seams.prompter.answers = {Answer::Yes};
    list.deletePlan();
    EXPECT_TRUE(column(kAccountPlanTable, QString(), "RecordID").isEmpty());
    EXPECT_TRUE(column(kTransferPlanTable, QString(), "RecordID").isEmpty());
    EXPECT_EQ(list.plans().recordCount(), 0);
}

TEST_F(PlanWindowTest, EditingShowsThePlanAndCancellingKeepsIt) {
    TFm_AccountAlert list;
    // Saves a daily plan, every 3 days, in the bonus category, so that the second handler can
    // check each value is shown back.
    whenModal<TFm_AlertEdit>([this](TFm_AlertEdit* e) {
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("工资")));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Money", QStringLiteral("9")));
        ASSERT_NO_FATAL_FAILURE(pickCategory(e->categoryBox(), bonus));
        ASSERT_NO_FATAL_FAILURE(choose(e, "DBCmb_AlertType", kDaily));
        ASSERT_NO_FATAL_FAILURE(typeNumber(find<ui::SpinEdit>(e, "SE_Days"), 3));
        click(e, "BitBtn1");
    });
    list.addPlan(PlanType::Finance);
    // The editor shows the current plan's stored caption, type, day count and category text; the
    // caption is then changed and the dialog cancelled.
    whenModal<TFm_AlertEdit>([](TFm_AlertEdit* e) {
        EXPECT_EQ(find<QLineEdit>(e, "DBEdit_Caption")->text(), QStringLiteral("工资"));
        EXPECT_EQ(find<QComboBox>(e, "DBCmb_AlertType")->currentText(), kDaily);
        EXPECT_EQ(find<ui::SpinEdit>(e, "SE_Days")->value(), 3);
        EXPECT_EQ(e->categoryBox()->categoryText(), QStringLiteral("奖金"));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("改了")));
        click(e, "BitBtn2");
    });
    list.editPlan();
    // Cancelling leaves both the stored row and the list's dataset on the old caption.
    EXPECT_EQ(column(kAccountPlanTable, QString(), "AlertCaption"), QStringList{"工资"});
    EXPECT_EQ(list.plans().field("AlertCaption").asString(), QStringLiteral("工资"));
}

TEST_F(PlanWindowTest, AnAskedPlanCancelledInTheEntryDialogStillCountsAsRun) {
    Dataset plans;
    ASSERT_TRUE(ui::LoadTable(plans, kAccountPlanTable, QString()));
    // The plan is built without the editor. InitNewPlan fills a new row for the user starting
    // today, and IsAutoExec 0 makes the run ask through a dialog instead of posting.
    InitNewPlan(plans, kUser, PlanType::Finance, today());
    plans.field("AlertCaption").setAsString(QStringLiteral("奖金"));
    plans.field("AlertType").setAsString(kDaily);
    plans.field("IsAutoExec").setAsInteger(0);
    Dataset templ;
    // The filter 1>2 matches no row, so the dataset starts empty and only supplies the table's
    // fields for the appended template.
    ASSERT_TRUE(ui::LoadTable(templ, kFinancePlanTable, QStringLiteral(" 1>2 ")));
    templ.append();
    templ.field("Type").setAsString(kIncome);
    templ.field("Money").setAsCurrency(300);
    templ.field("Source").setAsString(QStringLiteral("奖金"));
    const int id = SavePlan(plans, &templ, kFinancePlanTable);
    ASSERT_GT(id, 0);
    QString caption;
    // ProgramPlanDialogs(nullptr) opens the program's own entry dialog; the handler keeps its
    // title and cancels it.
    whenModal<TFm_AddPayOut>([&caption](TFm_AddPayOut* d) {
        caption = d->windowTitle();
        d->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    const DuePlanRun run = RunDuePlans(kUser, today(), ProgramPlanDialogs(nullptr));
    // Started today and daily, the plan has exactly one occurrence due. Cancelling posts no ledger
    // row, but today is still stored as LastAlertDate.
    EXPECT_EQ(run.occurrences, 1);
    EXPECT_EQ(caption, QStringLiteral("执行收支计划--收入"));
    EXPECT_TRUE(column(kQuorvexTable, QString(), "RecordID").isEmpty());
    EXPECT_EQ(column(kAccountPlanTable, QString(), "LastAlertDate"), QStringList{"2024-03-15"});
}

TEST_F(PlanWindowTest, AFailedSaveKeepsTheEditorOpenAndNothingHalfSaved) {
    TFm_AccountAlert list;
    whenModal<TFm_AlertEdit>([this](TFm_AlertEdit* e) {
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Caption", QStringLiteral("工资")));
        ASSERT_NO_FATAL_FAILURE(typeInto(e, "DBEdit_Money", QStringLiteral("9")));
        ASSERT_NO_FATAL_FAILURE(pickCategory(e->categoryBox(), bonus));
        // Saving the template table fails, so the first attempt must keep the editor open and
        // leave no plan row either.
        failSavesOf("FinancePlan");
        click(e, "BitBtn1");
        EXPECT_TRUE(e->isVisible());
        EXPECT_TRUE(column(kAccountPlanTable, QString(), "RecordID").isEmpty());
        // With saves allowed again, the same dialog saves once and closes.
        allowSaves();
        click(e, "BitBtn1");
        EXPECT_FALSE(e->isVisible());
    });
    list.addPlan(PlanType::Finance);
    // One plan row with one matching template, so the failed attempt left no extra row behind.
    EXPECT_EQ(column(kAccountPlanTable, QString(), "RecordID").size(), 1);
    EXPECT_EQ(column(kFinancePlanTable, QString(), "AlertID"), column(kAccountPlanTable, QString(), "RecordID"));
    EXPECT_EQ(list.plans().recordCount(), 1);
}

TEST_F(PlanWindowTest, TheReminderViewerStepsThroughTheRemindersFromTheLast) {
    // The viewer gets three pairs of text; DBEdit1 shows the first text of the current pair, and
    // the viewer opens on the last pair.
    TFm_Alert viewer({{"一", "1"}, {"二", "2"}, {"三", "3"}});
    auto* caption = find<QLineEdit>(&viewer, "DBEdit1");
    auto* previous = find<QPushButton>(&viewer, "BitBtn1");
    auto* next = find<QPushButton>(&viewer, "BitBtn2");
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("帐务提醒"));
    EXPECT_EQ(caption->text(), QStringLiteral("三"));
    // Past either end the caption stays and the button toward that end is disabled; moving back
    // the other way enables it again.
    next->click();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(caption->text(), QStringLiteral("三"));
    previous->click();
    previous->click();
    EXPECT_EQ(caption->text(), QStringLiteral("一"));
    EXPECT_TRUE(next->isEnabled());
    previous->click();
    EXPECT_FALSE(previous->isEnabled());
    next->click();
    EXPECT_EQ(caption->text(), QStringLiteral("二"));
    EXPECT_TRUE(previous->isEnabled());
}

}  // namespace
}  // namespace pelmora::ledger::test
