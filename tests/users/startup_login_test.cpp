/*
 * Runs the program start through shell::ShellWindows with a real login dialog. It checks that the
 * login comes before the data module and the main window, and which log rows exit, log-out and a
 * menu login write. The fixture's data file is released before start() so that start() opens it
 * itself. Closing the main window releases it again, so tests call reopenDataFile before reading
 * log rows. logInWhenAsked answers the next login dialog and records what existed at that moment.
 */
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "shell/main_window.h"
#include "shell/shell_window.h"
#include "storage/data_module.h"
#include "support/typing.h"
#include "users/login_dialog.h"
#include "users/users_fixture.h"

namespace pelmora::users::test {
namespace {

// Start-up opens the data file itself; the fixture's file is closed first and the exit question
// is off unless a test turns it on.
class StartupLoginTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        // Keeps the exit question off, so closing the main window asks nothing unless a test turns
        // it on.
        platform::SetExitTip(false);
    }
    // Returns the whole file, or empty bytes when it cannot be opened, so the contents can be
    // compared before and after.
    static QByteArray bytesOf(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Logs in as `login` with `password` once the login dialog is up; records whether the main
    // window was still invisible then.
    std::shared_ptr<bool> logInWhenAsked(shell::ShellWindows& shell, const QString& login,
                                         const QString& password) {
        return whenModal<TFm_Login>([this, &shell, login, password](TFm_Login& dialog) {
            // Taken while the login dialog is modal, before start() goes on to build the rest.
            mainVisibleAtLogin = shell.mainForm() && shell.mainForm()->isVisible();
            dataModuleAtLogin = storage::DM_Main() != nullptr;
            auto* list = child<QComboBox>(&dialog, "ComboBox1");
            ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, login));
            child<QLineEdit>(&dialog, "Edit1")->setText(password);
            child<QPushButton>(&dialog, "BitBtn1")->click();
        });
    }
    // Both start true, so a test that expects false fails if the callback never ran.
    bool mainVisibleAtLogin = true;
    bool dataModuleAtLogin = true;
};

TEST_F(StartupLoginTest, TheLoginComesBeforeTheMainWindowAndTheFirstOneIsNotLogged) {
    storage::releaseContainerDataSet();
    shell::ShellWindows shell(programDir.path());
    logInWhenAsked(shell, QStringLiteral("Admin"), QString());

    ASSERT_TRUE(shell.start());

    EXPECT_FALSE(mainVisibleAtLogin);
    EXPECT_FALSE(dataModuleAtLogin);
    EXPECT_TRUE(shell.mainForm()->isVisible());
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_EQ(appState().CurrentUserNum, 1);
    // The table check runs after the login and creates the log table, so the first login writes no
    // row.
    EXPECT_TRUE(storage::containerDataSet()->hasTable(kLoginLogTable)) << "made by the table check";
    EXPECT_TRUE(logRows().empty());

    shell.mainForm()->close();
    // Closing the main window releases the data file.
    EXPECT_EQ(storage::containerDataSet(), nullptr);
    reopenDataFile();
    // Only the exit row, type 2, is written, for the user who logged in at start.
    EXPECT_EQ(logRows(), (std::vector<LogRow>{{1, QStringLiteral("系统管理员"), 2, QStringLiteral("退出系统")}}));
}

TEST_F(StartupLoginTest, CancellingTheLoginEndsTheStartAndLeavesTheDataFileAlone) {
    addUser(QStringLiteral("甲"), QStringLiteral("jia"), QStringLiteral("pw"));
    storage::releaseContainerDataSet();
    // The file's bytes are read before start, to show that a cancelled start writes nothing.
    const QByteArray before = bytesOf(appState().DataFileName);
    shell::ShellWindows shell(programDir.path());
    whenModal<TFm_Login>([](TFm_Login& dialog) { child<QPushButton>(&dialog, "BitBtn2")->click(); });

    EXPECT_FALSE(shell.start());

    EXPECT_FALSE(shell.mainForm()->isVisible());
    EXPECT_FALSE(appState().MainFormShown);
    EXPECT_EQ(storage::DM_Main(), nullptr);
    EXPECT_FALSE(appState().LoggedIn);
    // The data file is unchanged, and neither the data module nor the main form came up.
    EXPECT_EQ(bytesOf(appState().DataFileName), before);
}

TEST_F(StartupLoginTest, ClosingAfterALogOutWritesTheExitRowOfTheUserWhoLoggedOut) {
    const int wang = addUser(QStringLiteral("王"), QStringLiteral("wang"), QStringLiteral("pw"));
    createLoginLog();
    storage::releaseContainerDataSet();
    shell::ShellWindows shell(programDir.path());
    logInWhenAsked(shell, QStringLiteral("wang"), QStringLiteral("pw"));
    ASSERT_TRUE(shell.start());
    shell::TFm_Main* main = shell.mainForm();
    // Every login command has an action on the main form.
    for (const char* command : {"N_Login", "N_EditPass", "N_Logout", "N_LoginLog"})
        EXPECT_NE(main->findChild<QAction*>(command), nullptr) << command;

    seams.prompter.answers = {Answer::Yes};
    // Yes confirms the log-out, which writes the type 3 row; the exit row on close still names
    // wang.
    main->findChild<QAction*>("N_Logout")->trigger();
    EXPECT_FALSE(appState().LoggedIn);
    main->close();

    reopenDataFile();
    EXPECT_EQ(logRows(), (std::vector<LogRow>{{wang, QStringLiteral("王"), 1, QStringLiteral("登录系统")},
                                               {wang, QStringLiteral("王"), 3, QStringLiteral("注销系统")},
                                               {wang, QStringLiteral("王"), 2, QStringLiteral("退出系统")}}));
    // The log-out question is the only message.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("您确信要注销吗？")});
}

TEST_F(StartupLoginTest, LoggingInFromTheMenuChangesTheUser) {
    const int li = addUser(QStringLiteral("李"), QStringLiteral("li"), QStringLiteral("pw"));
    storage::releaseContainerDataSet();
    shell::ShellWindows shell(programDir.path());
    logInWhenAsked(shell, QStringLiteral("Admin"), QString());
    ASSERT_TRUE(shell.start());
    // Logging in from the menu is offered once logged out.
    EXPECT_FALSE(shell.mainForm()->findChild<QAction*>("N_Login")->isEnabled());
    seams.prompter.answers = {Answer::Yes};
    shell.mainForm()->findChild<QAction*>("N_Logout")->trigger();
    ASSERT_FALSE(appState().LoggedIn);
    ASSERT_TRUE(shell.mainForm()->findChild<QAction*>("N_Login")->isEnabled());

    // The first menu login is cancelled.
    whenModal<TFm_Login>([](TFm_Login& dialog) { child<QPushButton>(&dialog, "BitBtn2")->click(); });
    shell.mainForm()->findChild<QAction*>("N_Login")->trigger();
    EXPECT_FALSE(appState().LoggedIn) << "a cancelled menu login leaves the program logged out";
    EXPECT_TRUE(shell.mainForm()->isVisible());

    // The second menu login picks li, and the current user changes to him.
    logInWhenAsked(shell, QStringLiteral("li"), QStringLiteral("pw"));
    shell.mainForm()->findChild<QAction*>("N_Login")->trigger();
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_EQ(appState().CurrentUserNum, li);
}

}  // namespace
}  // namespace pelmora::users::test
