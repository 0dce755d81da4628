/*
 * Runs the plan engine without windows: RunDuePlans, ExecutePlan, SetPlanLastRun, CheckPlanInput,
 * SavePlan and DeletePlan, against the tables of PlanTablesTest. PlanTest writes plan rows and
 * their finance or transfer templates straight into the stored tables, runs the due plans of user
 * kUser up to today (2024-03-15), and reads back the ledger, transfer and plan tables.
 * LastAlertDate is the state one run leaves for the next, so a second run on the same day finds
 * nothing due. PlanDialogs hooks stand in the place of the dialogs for plans that are not
 * automatic.
 */
#include <gtest/gtest.h>

#include "ledger/plan_fixture.h"
#include "ledger/plan_schedule.h"
#include "ledger/plans.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;

class PlanTest : public PlanTablesTest {
protected:
    // A plan row of the user; returns its id.
    static int addPlan(PlanType type, const QString& kind, const QDate& start, const QString& p1,
                       const QString& p2 = {}, bool automatic = true, QDate last = {}) {
        // Loads the whole plan table, appends a row through InitNewPlan and saves the table back;
        // RecordID is read after SaveTable so the stored id is returned.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kAccountPlanTable, QString()));
        InitNewPlan(ds, kUser, type, start);
        ds.field("AlertCaption").setAsString(QStringLiteral("计划"));
        ds.field("Remark").setAsString(QStringLiteral("交房租"));
        ds.field("AlertType").setAsString(kind);
        ds.field("Param1").setAsString(p1);
        ds.field("Param2").setAsString(p2);
        // automatic false stores IsAutoExec 0, which makes the run ask through PlanDialogs instead
        // of posting.
        ds.field("IsAutoExec").setAsInteger(automatic ? 1 : 0);
        // An invalid last leaves LastAlertDate unset, so the plan is due from its start date.
        if (last.isValid()) ds.field("LastAlertDate").setAsDate(last);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, kAccountPlanTable));
        return ds.field("RecordID").asInteger();
    }
    // A finance template tied to plan by AlertID, on the fixture's bank account with category 房租;
    // returns the template row's id.
    int addEntryTemplate(int plan, double money, const QString& type = kPayout) {
        return pelmora::test::appendRow(kFinancePlanTable, [&](Dataset& ds) {
            ds.field("AlertID").setAsInteger(plan);
            ds.field("Type").setAsString(type);
            ds.field("Money").setAsCurrency(money);
            ds.field("Source").setAsString(QStringLiteral("房租"));
            ds.field("Account").setAsString(QString::number(bank));
        });
    }
    // A transfer template for plan, from bank to cash.
    void addTransferTemplate(int plan, double money) {
        pelmora::test::appendRow(kTransferPlanTable, [&](Dataset& ds) {
            ds.field("AlertID").setAsInteger(plan);
            ds.field("SourceAccount").setAsInteger(bank);
            ds.field("DestAccount").setAsInteger(cash);
            ds.field("Money").setAsCurrency(money);
        });
    }
    // Reads the stored plan row; the result is an invalid date when the plan is not found.
    static QDate lastRun(int plan) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kAccountPlanTable, QString()));
        return ds.locate("RecordID", Value(plan)) ? ds.field("LastAlertDate").asDate() : QDate();
    }
    // Dates of every stored ledger row, read without a filter.
    static QStringList ledgerDates() { return column(kQuorvexTable, QString(), "RecordDate"); }

    // Runs the user's due plans up to today; by default no dialog hooks are set.
    DuePlanRun run(const PlanDialogs& dialogs = {}) { return RunDuePlans(kUser, today(), dialogs); }
};

TEST_F(PlanTest, AnAutomaticPlanPostsEachOccurrenceOnceWithCopiesAndMarks) {
    // Monthly, every 1 month on day 10, from 2024-01-01. By 2024-03-15 the days due are January
    // 10, February 10 and March 10, which gives 3 occurrences.
    const int plan = addPlan(PlanType::Finance, kMonthly, QDate(2024, 1, 1), "1", "10");
    addEntryTemplate(plan, 500);
    const DuePlanRun first = run();
    EXPECT_TRUE(first.saved);
    EXPECT_EQ(first.occurrences, 3);
    EXPECT_EQ(ledgerDates(), (QStringList{"2024-01-10", "2024-02-10", "2024-03-10"}));
    // RealBalance is the bank account's running balance after each payout of 500.
    EXPECT_EQ(column(kQuorvexTable, QString(), "RealBalance"), (QStringList{"-500", "-1000", "-1500"}));
    EXPECT_EQ(column(kQuorvexTable, QString(), "PayOut"), (QStringList{"500", "500", "500"}));
    EXPECT_EQ(column(kQuorvexTable, QString(), "AccountName").front(), QStringLiteral("工行"));
    // Posting marks the account for balance recalculation.
    EXPECT_EQ(accountValue(bank, "IsReCalcBalance").intValue(), 1);
    EXPECT_EQ(lastRun(plan), QDate(2024, 3, 10));
    // Again the same day, and the next day: nothing more is due.
    EXPECT_EQ(run().occurrences, 0);
    // One day on, the next occurrence is April 10, still ahead.
    seams.clock.set(QDate(2024, 3, 16));
    EXPECT_EQ(RunDuePlans(kUser, QDate(2024, 3, 16), {}).occurrences, 0);
    EXPECT_EQ(ledgerDates().size(), 3);
}

TEST_F(PlanTest, AskedOccurrencesCountAsRunWhateverTheAnswer) {
    // Daily from 2024-03-13 and not automatic: three occurrences, the 13th to the 15th, each one
    // asked through confirmEntry.
    const int entryPlan = addPlan(PlanType::Finance, kDaily, QDate(2024, 3, 13), "1", {}, false);
    addEntryTemplate(entryPlan, 20, kIncome);
    // A once plan, whose date is moved to 2024-03-14 through AlertDate in the block below.
    const int transferPlan = addPlan(PlanType::Transfer, kOnce, QDate(2024, 3, 1), {}, {}, false);
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kAccountPlanTable, QString()));
        ASSERT_TRUE(ds.locate("RecordID", Value(transferPlan)));
        ds.edit();
        ds.field("AlertDate").setAsDate(QDate(2024, 3, 14));
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kAccountPlanTable));
    }
    addTransferTemplate(transferPlan, 70);
    std::vector<QDate> asked;
    std::vector<TTransferRecord> transfers;
    PlanDialogs dialogs;
    // Returning 0 means the entry dialog was cancelled. Nothing reaches the ledger, yet each
    // occurrence still counts as run.
    dialogs.confirmEntry = [&](const TFinanceRecord& r) {
        asked.push_back(r.RecordDate.date());
        EXPECT_EQ(r.Type, kIncome);
        EXPECT_EQ(r.Money, 20);
        EXPECT_EQ(r.Account, bank);
        return 0;  // cancelled
    };
    // The transfer hook returns nothing; it only receives the record to confirm.
    dialogs.confirmTransfer = [&](const TTransferRecord& r) { transfers.push_back(r); };
    run(dialogs);
    EXPECT_EQ(asked, (std::vector<QDate>{QDate(2024, 3, 13), QDate(2024, 3, 14), QDate(2024, 3, 15)}));
    ASSERT_EQ(transfers.size(), 1u);
    EXPECT_EQ(transfers[0].UserNum, kUser);
    EXPECT_EQ(transfers[0].TransferDate.date(), QDate(2024, 3, 14));
    EXPECT_TRUE(ledgerDates().isEmpty());
    // LastAlertDate moves to the last occurrence asked: today for the daily plan and the 14th for
    // the once plan.
    EXPECT_EQ(lastRun(entryPlan), today());
    EXPECT_EQ(lastRun(transferPlan), QDate(2024, 3, 14));
    asked.clear();
    // Run again the same day, nothing is asked.
    run(dialogs);
    EXPECT_TRUE(asked.empty());
}

TEST_F(PlanTest, AutomaticTransfersBelongToTheUserAndRemindersAreCollected) {
    // Weekly with only the first of the seven flags set, from 2024-03-04. The runs fall on 03-04
    // and 03-11, both Mondays, so there are two transfers for user 1.
    const int transferPlan = addPlan(PlanType::Transfer, kWeekly, QDate(2024, 3, 4), "1000000");
    addTransferTemplate(transferPlan, 70);
    const int reminder = addPlan(PlanType::Reminder, kDaily, QDate(2024, 3, 14), "1");
    const DuePlanRun result = run();
    EXPECT_EQ(column(kTransferInfoTable, QString(), "UserNum"), (QStringList{"1", "1"}));
    EXPECT_EQ(column(kTransferInfoTable, QString(), "TransferDate"), (QStringList{"2024-03-04", "2024-03-11"}));
    // Each transfer writes two detail rows, four in all.
    EXPECT_EQ(column(kTransferDetailTable, QString(), "Account").size(), 4);
    EXPECT_EQ(accountValue(cash, "IsReCalcBalance").intValue(), 1);
    // The reminder is daily from 03-14, so two occurrences are collected, each with the plan's
    // caption and remark.
    ASSERT_EQ(result.reminders.size(), 2u);
    EXPECT_EQ(result.reminders[0].caption, QStringLiteral("计划"));
    EXPECT_EQ(result.reminders[0].remark, QStringLiteral("交房租"));
    EXPECT_EQ(lastRun(reminder), today());
    EXPECT_EQ(lastRun(transferPlan), QDate(2024, 3, 11));
}

TEST_F(PlanTest, APlanWithoutItsTemplateIsPassedOver) {
    // A daily plan with no template row: it is skipped and gets no LastAlertDate.
    const int orphan = addPlan(PlanType::Finance, kDaily, QDate(2024, 3, 1), "1");
    // A once plan, moved below to 03-02, with a template; it posts one entry.
    const int fine = addPlan(PlanType::Finance, kOnce, QDate(2024, 3, 1), {});
    {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kAccountPlanTable, QString()));
        ASSERT_TRUE(ds.locate("RecordID", Value(fine)));
        ds.edit();
        ds.field("AlertDate").setAsDate(QDate(2024, 3, 2));
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, kAccountPlanTable));
    }
    addEntryTemplate(fine, 9);
    run();
    EXPECT_FALSE(lastRun(orphan).isValid());
    EXPECT_EQ(ledgerDates(), QStringList{"2024-03-02"});
}

TEST_F(PlanTest, AFailedSaveLeavesEveryPlanToRunAgain) {
    // Two plans due on both the 14th and the 15th, so four occurrences in all, two of them ledger
    // entries.
    const int plan = addPlan(PlanType::Finance, kDaily, QDate(2024, 3, 14), "1");
    addEntryTemplate(plan, 9);
    const int reminder = addPlan(PlanType::Reminder, kDaily, QDate(2024, 3, 14), "1");
    // A snapshot of the three stored tables, compared after the failed run.
    const std::string stored = pelmora::test::storedTables({"Quorvex", "AccountPlan", "AccountManage"});
    // When the plan table cannot be saved, the whole run reports saved false and leaves the
    // ledger, plan and account tables as they were.
    failSavesOf("AccountPlan");
    EXPECT_FALSE(run().saved);
    allowSaves();
    EXPECT_EQ(pelmora::test::storedTables({"Quorvex", "AccountPlan", "AccountManage"}), stored);
    EXPECT_FALSE(lastRun(reminder).isValid());
    // Nothing was marked as run, so the rerun carries out all four occurrences again.
    EXPECT_EQ(run().occurrences, 4);
    EXPECT_EQ(ledgerDates().size(), 2);
}

TEST_F(PlanTest, ExecutePlanRunsOneOccurrenceAndOtherUsersPlansStayAlone) {
    const int plan = addPlan(PlanType::Reminder, kMonthly, QDate(2024, 1, 1), "1", "1", false);
    std::vector<PlanReminder> reminders;
    // ExecutePlan runs one occurrence for the given date, collects the reminder and sets
    // LastAlertDate; an id with no plan row returns false.
    EXPECT_TRUE(ExecutePlan(plan, QDate(2024, 2, 1), {}, reminders));
    EXPECT_EQ(reminders.size(), 1u);
    EXPECT_EQ(lastRun(plan), QDate(2024, 2, 1));
    EXPECT_FALSE(ExecutePlan(plan + 100, QDate(2024, 2, 1), {}, reminders));

    // With user 2 current, user 1's plan cannot be marked, and user 2 has no plans due, so the
    // plan's last run stays 2024-02-01.
    appState().CurrentUserNum = 2;
    EXPECT_FALSE(SetPlanLastRun(plan, QDate(2024, 3, 1)));
    EXPECT_EQ(RunDuePlans(2, today(), {}).occurrences, 0);
    EXPECT_EQ(lastRun(plan), QDate(2024, 2, 1));
}

TEST_F(PlanTest, EditorChecksInOrder) {
    // ok passes every check, so CheckPlanInput returns a problem that tests false.
    PlanInput ok;
    ok.type = PlanType::Finance;
    ok.caption = QStringLiteral("房租");
    ok.amountText = QStringLiteral("100");
    ok.source = QStringLiteral("房租");
    ok.alertType = kMonthly;
    ok.monthInterval = 1;
    ok.monthDay = 5;
    ok.startDate = today();
    EXPECT_FALSE(CheckPlanInput(ok));
    // Some cases break two fields at once, and the expected message shows which check comes first:
    // caption before amount, and amount before category.
    struct Case {
        std::function<void(PlanInput&)> change;
        const char* message;
        // Schedule and start-date problems are warnings; a missing caption, amount, category or
        // account is not.
        bool warning;
    } cases[] = {
        {[](PlanInput& p) { p.caption = QStringLiteral("  "); p.amountText.clear(); }, "标题不能为空，请输入！", false},
        {[](PlanInput& p) { p.amountText.clear(); p.source.clear(); }, "请输入金额！", false},
        {[](PlanInput& p) { p.source = QStringLiteral(" "); }, "请选择收支分类！", false},
        {[](PlanInput& p) { p.type = PlanType::Transfer; p.sourceAccount = 0; p.destAccount = 2; }, "请选择源帐户！", false},
        {[](PlanInput& p) { p.type = PlanType::Transfer; p.sourceAccount = 2; }, "请选择目标帐户！", false},
        {[](PlanInput& p) { p.type = PlanType::Transfer; p.sourceAccount = 2; p.destAccount = 2; },
         "源帐户跟目标帐户不能选择同一帐户！", false},
        {[](PlanInput& p) { p.type = PlanType::Transfer; p.sourceAccount = 2; p.destAccount = 3; },
         "转帐金额不能为空，请输入！", false},
        {[](PlanInput& p) { p.type = PlanType::Reminder; p.amountText.clear(); p.alertType = kDaily; },
         "请选择每隔几天执行此计划", true},
        {[](PlanInput& p) { p.monthInterval.reset(); }, "请选择每隔几个月执行此计划", true},
        {[](PlanInput& p) { p.monthDay.reset(); }, "请选择几号执行此计划", true},
        {[](PlanInput& p) { p.alertType = kYearly; }, "请选择几月", true},
        {[](PlanInput& p) { p.alertType = kYearly; p.yearMonth = "2"; }, "请选择几号", true},
        {[](PlanInput& p) { p.alertType = kOnce; }, "请选择计划时间", true},
        {[](PlanInput& p) { p.startDate = QDate(); }, "请选择开始时间", true},
        {[](PlanInput& p) { p.alertType.clear(); p.monthDay.reset(); }, "", false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of ok.
        PlanInput in = ok;
        c.change(in);
        // A caption or category of spaces counts as missing, and a reminder needs no amount. A
        // transfer reports its amount missing even with amountText at 100. With no alert type, no
        // schedule field is checked and the message is empty.
        const PlanProblem problem = CheckPlanInput(in);
        EXPECT_EQ(problem.message, QString::fromUtf8(c.message));
        EXPECT_EQ(problem.warning, c.warning) << c.message;
    }
}

TEST_F(PlanTest, SavingAndDeletingKeepThePlanAndItsTemplateTogether) {
    Dataset plans, templ;
    // The plans are loaded for user 1 only; SavePlan still stores the new row and returns its id.
    ASSERT_TRUE(ui::LoadTable(plans, kAccountPlanTable, QStringLiteral("UserNum=1")));
    InitNewPlan(plans, kUser, PlanType::Finance, today());
    plans.field("AlertCaption").setAsString(QStringLiteral("工资"));
    // The 1>2 filter loads no row, so the template dataset only supplies the fields for the
    // appended row.
    ASSERT_TRUE(ui::LoadTable(templ, kFinancePlanTable, QStringLiteral(" 1>2 ")));
    templ.append();
    templ.field("Type").setAsString(kIncome);
    // SavePlan stores the plan and then the template with the new id as AlertID. StartDate comes
    // from InitNewPlan as today, and IsAutoExec is stored as 1.
    const int id = SavePlan(plans, &templ, kFinancePlanTable);
    ASSERT_GT(id, 0);
    EXPECT_EQ(column(kFinancePlanTable, QString(), "AlertID"), QStringList{QString::number(id)});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "StartDate"), QStringList{"2024-03-15"});
    EXPECT_EQ(column(kAccountPlanTable, QString(), "IsAutoExec"), QStringList{"1"});

    const int other = addPlan(PlanType::Transfer, kDaily, today(), "1");
    addTransferTemplate(other, 5);
    // Deleting removes the plan row and its finance template, and leaves the other plan and its
    // transfer template alone.
    EXPECT_TRUE(DeletePlan(id));
    EXPECT_TRUE(column(kFinancePlanTable, QString(), "AlertID").isEmpty());
    EXPECT_EQ(column(kAccountPlanTable, QString(), "RecordID"), QStringList{QString::number(other)});
    EXPECT_EQ(column(kTransferPlanTable, QString(), "AlertID"), QStringList{QString::number(other)});

    // Deleting it again (from a list that still showed it) is no failure to write.
    EXPECT_TRUE(DeletePlan(id));
    // The prompter must stay empty; if it does not, its texts are printed.
    EXPECT_TRUE(seams.prompter.texts().isEmpty()) << seams.prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(column(kAccountPlanTable, QString(), "RecordID"), QStringList{QString::number(other)});
}

}  // namespace
}  // namespace pelmora::ledger::test
