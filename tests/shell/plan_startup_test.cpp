/*
 * Drives the main window through start-ups, log-outs and logins to check three things: due plans
 * post their ledger rows once a day, a due reminder opens the alert viewer, and a card account
 * whose statement day is today turns the alert label bold. The fixture's helpers write accounts,
 * plans and entry templates straight into the tables. restart() then closes the shell and builds a
 * new one over the same program folder, so the new start-up sees those rows. fireStartTimer() runs
 * what Timer1 would run. Modal windows are answered by whenModal callbacks, which must be
 * registered before the action that opens them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include "engine/dataset.h"
#include "ledger/alert_window.h"
#include "ledger/plan_schedule.h"
#include "ledger/plan_window.h"
#include "ledger/plans.h"
#include "shell/shell_fixture.h"
#include "storage/app_state.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "users/login_dialog.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using engine::Dataset;
using pelmora::test::whenModal;

class PlanStartupTest : public pelmora::test::ProgramWindowTest {
protected:
    // Ends the program as the user would and starts it again with the same data.
    void restart() {
        // Answers Yes to any question asked while the window closes that has no queued answer. It
        // is cleared again before the new shell starts, so later prompts in the test are not
        // answered by default.
        seams.prompter.whenEmpty = platform::Answer::Yes;
        main->close();
        shell.reset();
        seams.prompter.whenEmpty.reset();
        // The new shell reads the same program folder, and so it finds the rows the helpers saved.
        shell = std::make_unique<ShellWindows>(programDir.path());
        // The login dialog opens modally inside start(), so this callback has to be in place first
        // to click BitBtn1.
        whenModal<users::TFm_Login>([](users::TFm_Login* login) {
            login->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
        });
        // A fatal assertion inside a helper only returns from restart(). Callers wrap it in
        // ASSERT_NO_FATAL_FAILURE so that the test stops as well.
        ASSERT_TRUE(shell->start());
        main = shell->mainForm();
    }
    // The main window's one-shot start timer fires.
    void fireStartTimer() {
        // Emitting timeout with a direct connection runs the connected slots at once on this
        // thread. Nothing waits for the timer's interval or an event loop.
        QMetaObject::invokeMethod(main->findChild<QTimer*>(QStringLiteral("Timer1")), "timeout",
                                  Qt::DirectConnection);
    }

    // Appends an account row for the current user with zero money. With card set, the row becomes
    // a credit-card account whose check-out day is 15 and whose overdraft alert is on.
    static int addAccount(const QString& alias, bool card = false) {
        return pelmora::test::appendRow("AccountManage", [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
            ds.field("AccountAlias").setAsString(alias);
            ds.field("Money").setAsCurrency(0);
            if (card) {
                ds.field("AccountType").setAsString(QStringLiteral("信用卡"));
                ds.field("OverDraftIsAlert").setAsInteger(1);
                ds.field("CheckOutDay").setAsInteger(15);  // today
            }
        });
    }
    // InitNewPlan fills a new row for the current user from type and start. The caption, remark
    // and alert kind are then overridden and the row is saved. The returned RecordID is what entry
    // templates point at through AlertID.
    static int addPlan(ledger::PlanType type, const QString& kind, const QDate& start) {
        Dataset ds;
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a void function.
        EXPECT_TRUE(ui::LoadTable(ds, ledger::kAccountPlanTable, QString()));
        ledger::InitNewPlan(ds, appState().CurrentUserNum, type, start);
        ds.field("AlertCaption").setAsString(QStringLiteral("交电费"));
        ds.field("Remark").setAsString(QStringLiteral("别忘了"));
        ds.field("AlertType").setAsString(kind);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, ledger::kAccountPlanTable));
        return ds.field("RecordID").asInteger();
    }
    // Adds a 25 expense entry to the plan, booked to the account whose number is stored as text.
    static void addEntryTemplate(int plan, int account) {
        pelmora::test::appendRow(ledger::kFinancePlanTable, [&](Dataset& ds) {
            ds.field("AlertID").setAsInteger(plan);
            ds.field("Type").setAsString(QStringLiteral("支出"));
            ds.field("Money").setAsCurrency(25);
            ds.field("Source").setAsString(QStringLiteral("电费"));
            ds.field("Account").setAsString(QString::number(account));
        });
    }
    // Record dates of every ledger row whose Source matches the template's, which means every row
    // the plans posted.
    static QStringList ledgerDates() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QStringLiteral("Source='电费'")));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("RecordDate").asString();
        return out;
    }
};

// With today 15 March, a daily plan starting on 14 March must post one row for each of the two
// days.
TEST_F(PlanStartupTest, ADuePlanPostsOnceAtStartUpAndRemindersAndAlertsFollow) {
    const int bank = addAccount(QStringLiteral("工行"));
    addAccount(QStringLiteral("招行卡"), true);
    addEntryTemplate(addPlan(ledger::PlanType::Finance, ledger::kDaily, QDate(2024, 3, 14)), bank);
    addPlan(ledger::PlanType::Reminder, ledger::kOnce, QDate(2024, 3, 1));
    {
        // The one-off reminder is due on 10 March.
        Dataset ds;
        // The filter has to leave only the reminder row, because first() is the row that gets
        // edited.
        ASSERT_TRUE(ui::LoadTable(ds, ledger::kAccountPlanTable, QStringLiteral("PlanType=3")));
        ds.first();
        ds.edit();
        ds.field("AlertDate").setAsDate(QDate(2024, 3, 10));
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, ledger::kAccountPlanTable));
    }
    ASSERT_NO_FATAL_FAILURE(restart());
    QString reminder;
    // Keeps the caption shown in DBEdit1 and closes the viewer. The viewer opens modally while the
    // timer's slots run.
    whenModal<ledger::TFm_Alert>([&reminder](ledger::TFm_Alert* viewer) {
        reminder = viewer->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text();
        viewer->accept();
    });
    fireStartTimer();
    // One row per day from the plan's start up to today, and none beyond it.
    EXPECT_EQ(ledgerDates(), (QStringList{"2024-03-14", "2024-03-15"}));
    EXPECT_EQ(reminder, QStringLiteral("交电费"));
    // The statement day of the card is today: the label blinks, and a click lists the alert.
    auto* label = main->findChild<QLabel*>(QStringLiteral("LblAlert"));
    // The running timer is what makes the label blink. The bold font is the lasting mark that
    // alerts are pending.
    EXPECT_TRUE(main->findChild<QTimer*>(QStringLiteral("Tim_CreditCardAlert"))->isActive());
    EXPECT_TRUE(label->font().bold());
    QStringList alerts;
    whenModal<ledger::TFm_CreditCardAlert>([&alerts](ledger::TFm_CreditCardAlert* window) {
        Dataset& ds = window->alerts();
        for (ds.first(); !ds.eof(); ds.next()) alerts << ds.field("AlertTitle").asString();
        window->accept();
    });
    const QPointF at(2, 2);
    // A button release opens the list. sendEvent delivers it straight to the label, so the modal
    // callback runs before sendEvent returns.
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    // The title names today's date and the card's alias. The single card account therefore yields
    // exactly one alert.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("2024-03-15为信用卡帐户:招行卡结帐日,请注意及时办理!")});

    // A login from the menu, after a log-out, checks again.
    main->setAlertsPending(false);
    // The queued Yes answers the log-out confirmation.
    seams.prompter.answers = {platform::Answer::Yes};
    main->findChild<QAction*>(QStringLiteral("N_Logout"))->trigger();
    // Logging out clears the bold mark before anyone logs in again.
    ASSERT_FALSE(label->font().bold());
    whenModal<users::TFm_Login>([](users::TFm_Login* login) {
        login->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
    });
    // A login from the menu repeats the alert check, so the label turns bold again after being
    // cleared above.
    main->findChild<QAction*>(QStringLiteral("N_Login"))->trigger();
    EXPECT_TRUE(label->font().bold());

    // A second start-up the same day posts nothing and shows no reminder.
    ASSERT_NO_FATAL_FAILURE(restart());
    // The plan has already posted through today, so a second firing adds no date.
    fireStartTimer();
    EXPECT_EQ(ledgerDates(), (QStringList{"2024-03-14", "2024-03-15"}));
    // No modal window is left open: the one-off reminder was shown at the first start-up and does
    // not open again.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Logging out must also empty the list behind the label, not only unbold it.
TEST_F(PlanStartupTest, AfterALogOutTheAlertLabelListsNothingOfTheUserWhoLeft) {
    addAccount(QStringLiteral("招行卡"), true);
    ASSERT_NO_FATAL_FAILURE(restart());
    fireStartTimer();
    auto* label = main->findChild<QLabel*>(QStringLiteral("LblAlert"));
    ASSERT_TRUE(label->font().bold());
    seams.prompter.whenEmpty = platform::Answer::Yes;
    main->LogOut();
    EXPECT_FALSE(label->font().bold());
    // Starting at -1 separates a list that never opened from an empty one.
    int listed = -1;
    whenModal<ledger::TFm_CreditCardAlert>([&listed](ledger::TFm_CreditCardAlert* window) {
        listed = window->alerts().recordCount();
        window->accept();
    });
    const QPointF at(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    EXPECT_EQ(listed, 0);
}

TEST_F(PlanStartupTest, TheMenuOpensThePlanList) {
    // modalOpenedBy gives the class name of the modal window that the menu entry opens.
    EXPECT_EQ(modalOpenedBy(entryOf(*main, QStringLiteral("N_Plan"))), QStringLiteral("pelmora::ledger::TFm_AccountAlert"));
}

}  // namespace
}  // namespace pelmora::shell::test
