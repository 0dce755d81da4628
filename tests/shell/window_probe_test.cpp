// The probe run that the start-up benchmark measures: it logs in without the login dialog only a
// user without a password, opens the ledger window and the monthly statistics and ends the
// message loop by itself.

#include <QApplication>
#include <QTimer>

#include "engine/dataset.h"
#include "ledger/ledger_window.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_window.h"
#include "shell/window_probe.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "ui/mdi.h"
#include "users/user_login.h"

namespace pelmora::shell::test {
namespace {

using WindowProbeTest = ShellTest;

// Fails the test and closes the window when a modal window comes up during the start.
void failOnModalWindow(QObject* scope) {
    QTimer::singleShot(0, scope, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a modal window opened: " << modal->metaObject()->className();
            modal->close();
        }
    });
}

TEST_F(WindowProbeTest, LogsInTheUserWithoutPasswordOpensTheLedgerAndEnds) {
    EXPECT_TRUE(WindowProbeRequested({QStringLiteral("Pelmora"), QStringLiteral("--probe-windows")}));
    EXPECT_FALSE(WindowProbeRequested({QStringLiteral("Pelmora")}));

    ShellWindows shell(programDir.path());
    PrepareWindowProbe(shell);
    QObject scope;
    failOnModalWindow(&scope);
    ASSERT_TRUE(shell.start());
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_EQ(appState().CurrentUserNum, 1);

    RunWindowProbe(shell);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_NE(ui::FindMDIChild<ledger::TFm_Quorvex>(shell.mainForm()->mdiArea(), {}, false), nullptr);
}

TEST_F(WindowProbeTest, EndsWithoutAskingWhenTheUserHasAPassword) {
    QString dataFile;
    {
        ShellWindows first(programDir.path());
        PrepareWindowProbe(first);
        ASSERT_TRUE(first.start());
        dataFile = appState().DataFileName;
    }
    ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(dataFile));
    engine::Dataset users;
    ASSERT_TRUE(users::LoadUsers(users, QString()));
    users.first();
    users.edit();
    users::StorePassword(users, QStringLiteral("secret"));
    users.post();
    ASSERT_TRUE(ui::SaveTable(users, users::kUserLoginTable));
    storage::releaseContainerDataSet();
    appState().LoggedIn = false;

    ShellWindows second(programDir.path());
    PrepareWindowProbe(second);
    QObject scope;
    failOnModalWindow(&scope);
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(appState().LoggedIn);
    EXPECT_TRUE(seams.prompter.texts().isEmpty());
}

}  // namespace
}  // namespace pelmora::shell::test
