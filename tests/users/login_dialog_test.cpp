/*
 * Drives the login dialog and the dialogs it opens for creating, deleting and recovering users and
 * for changing a password, then checks the messages shown, the login state, the remembered login
 * name and the stored user rows. Each test builds users with the fixture's addUser and opens
 * TFm_Login or a child dialog. A nested modal dialog is answered by a whenModal callback that is
 * registered before the click that opens it. Messages pile up over a whole test, so each expected
 * list records the order of the refusals.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "support/typing.h"
#include "ui/controls/db_edit.h"
#include "users/create_user_dialog.h"
#include "users/delete_user_dialog.h"
#include "users/edit_pass_dialog.h"
#include "users/forget_pass_dialog.h"
#include "users/login_dialog.h"
#include "users/users_fixture.h"

namespace pelmora::users::test {
namespace {

using LoginDialogTest = UsersTest;

// Collects the combo box's item texts in display order, so a whole list can be compared in one
// assertion; an empty box gives an empty list.
QStringList entries(QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// On a fresh data file, showing the dialog creates an Admin record with RecordID 1 and a null
// password, so an empty password field logs in as that record.
TEST_F(LoginDialogTest, ANewDataFileOffersAdminWhoLogsInWithAnEmptyPassword) {
    TFm_Login dialog;
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户登录"));
    auto* list = child<QComboBox>(&dialog, "ComboBox1");
    auto* password = child<QLineEdit>(&dialog, "Edit1");
    EXPECT_EQ(entries(list), QStringList{QStringLiteral("Admin")});
    EXPECT_EQ(list->currentText(), QStringLiteral("Admin"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QPushButton>(&dialog, "BitBtn1")->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(child<QPushButton>(&dialog, "BitBtn2")->text(), QStringLiteral("取消(&C)"));
    EXPECT_EQ(child<QPushButton>(&dialog, "BitBtn3")->text(), QStringLiteral("创建新用户"));
    EXPECT_EQ(child<QToolButton>(&dialog, "SpeedButton1")->toolTip(), QStringLiteral("删除用户"));
    EXPECT_EQ(child<QToolButton>(&dialog, "SpeedButton2")->toolTip(), QStringLiteral("忘记密码"));

    Dataset users;
    // findUser fills the dataset for the given login name and reports whether it was found; the
    // single record shows that exactly one user was added.
    ASSERT_TRUE(findUser(users, QStringLiteral("Admin")));
    EXPECT_EQ(users.recordCount(), 1);
    EXPECT_EQ(users.field("RecordID").asInteger(), 1);
    EXPECT_EQ(users.field("UserName").asString(), QStringLiteral("系统管理员"));
    EXPECT_TRUE(users.field("PassWord").isNull());

    // OK with the password field left empty matches the null stored password.
    child<QPushButton>(&dialog, "BitBtn1")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_EQ(appState().CurrentUserNum, 1);
    EXPECT_EQ(appState().CurrentUserName, QStringLiteral("系统管理员"));
    // The login name is kept in the settings, so a later dialog can preselect it.
    EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("LoginName")), QStringLiteral("Admin"));
    // The table check has not run yet, so there is no login log to write to.
    EXPECT_FALSE(storage::containerDataSet()->hasTable(kLoginLogTable));
}

// The first administrator whose save fails is reported and not offered as if stored: nobody
// logs in as a user the data file does not hold. The next login dialog builds him again.
TEST_F(LoginDialogTest, AFirstAdministratorThatCannotBeStoredIsNotOfferedAndIsBuiltAgain) {
    // The user table exists before saves are made to fail, so the failure hits the insert of the
    // first administrator and not the creation of the table.
    PrepareUserLoginTable();
    ASSERT_TRUE(storage::containerDataSet()->hasTable(kUserLoginTable));
    pelmora::test::failSavesOf(kUserLoginTable);
    {
        TFm_Login dialog;
        dialog.show();
        ASSERT_EQ(messages().size(), 1) << "the failed save is reported";
        EXPECT_TRUE(
            messages().first().startsWith(QStringLiteral("数据文件写入失败，本次修改没有保存！")));
        // Because the save failed, the list stays empty, and OK refuses with the choose-a-user
        // message instead of logging in.
        EXPECT_TRUE(entries(child<QComboBox>(&dialog, "ComboBox1")).isEmpty());
        child<QPushButton>(&dialog, "BitBtn1")->click();
        EXPECT_EQ(messages().last(), QStringLiteral("请选择用户名！"));
        EXPECT_FALSE(appState().LoggedIn);
        // Rejecting inside the block closes this dialog before the second one is built.
        dialog.reject();
    }
    // Nothing was stored, so no Admin is found; once saves are allowed, the next dialog creates
    // him again with RecordID 1.
    Dataset users;
    EXPECT_FALSE(findUser(users, QStringLiteral("Admin")));
    pelmora::test::allowSaves();
    TFm_Login dialog;
    dialog.show();
    EXPECT_EQ(entries(child<QComboBox>(&dialog, "ComboBox1")),
              QStringList{QStringLiteral("Admin")});
    ASSERT_TRUE(findUser(users, QStringLiteral("Admin")));
    EXPECT_EQ(users.field("RecordID").asInteger(), 1);
    child<QPushButton>(&dialog, "BitBtn1")->click();
    EXPECT_EQ(appState().CurrentUserNum, 1);
    // Two messages in all, the save failure and the choose-a-user refusal; the successful second
    // login adds none.
    EXPECT_EQ(messages().size(), 2);
}

// Return in the list moves focus to the password field, and Return or Enter in the password field
// submits; a refusal leaves the dialog open.
TEST_F(LoginDialogTest, EnterMovesOnFromTheListAndLogsInFromThePassword) {
    const int wang = addUser(QStringLiteral("王小明"), QStringLiteral("wang"), QStringLiteral("pw1"));
    // With the log table present, the successful login writes a row, unlike the first test.
    createLoginLog();
    TFm_Login dialog;
    dialog.show();
    auto* list = child<QComboBox>(&dialog, "ComboBox1");
    auto* password = child<QLineEdit>(&dialog, "Edit1");

    // Focus moves can only be checked once the window is active.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    list->setFocus();
    press(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), password) << "Enter in the list moves to the password";

    // Clearing the selection makes the next Return in the password field give the choose-a-user
    // refusal, the first expected message.
    list->setCurrentIndex(-1);
    press(password, Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, QStringLiteral("wang")));
    press(list, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), password);
    type(password, QStringLiteral("pw2"));
    // A wrong password sent with keypad Enter gives the wrong-password refusal.
    press(password, Qt::Key_Enter);
    EXPECT_TRUE(dialog.isVisible()) << "a refusal keeps the dialog open";
    // The typed password is trimmed before it is compared, so the blanks and the tab around pw1
    // still match.
    password->setText(QStringLiteral("  pw1 \t"));
    press(password, Qt::Key_Return);

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("请选择用户名！"), QStringLiteral("密码错误！")}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(appState().CurrentUserNum, wang);
    EXPECT_EQ(appState().CurrentUserName, QStringLiteral("王小明"));
    EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("LoginName")), QStringLiteral("wang"));
    // One log row: user number, user name, type 1 and the login title.
    EXPECT_EQ(logRows(), (std::vector<LogRow>{{wang, QStringLiteral("王小明"), 1, QStringLiteral("登录系统")}}));
}

// Building the dialog selects the remembered login name, showing it moves to the last listed user,
// and coming back from the create dialog, even cancelled, selects the remembered name again.
TEST_F(LoginDialogTest, ShowingSelectsTheLastUserAndRefillingTheRememberedOne) {
    addUser(QStringLiteral("甲"), QStringLiteral("jia"), {});
    addUser(QStringLiteral("乙"), QStringLiteral("yi"), {});
    // The trailing true keeps bing out of the list checked below.
    addUser(QStringLiteral("丙"), QStringLiteral("bing"), {}, {}, {}, true);
    platform::WriteRegSetting(QStringLiteral("LoginName"), QStringLiteral("jia"));
    TFm_Login dialog;
    auto* list = child<QComboBox>(&dialog, "ComboBox1");
    EXPECT_EQ(entries(list), (QStringList{QStringLiteral("Admin"), QStringLiteral("jia"), QStringLiteral("yi")}));
    EXPECT_EQ(list->currentText(), QStringLiteral("jia"));

    dialog.show();
    // Showing overrides the constructor's choice with the last entry, yi.
    EXPECT_EQ(list->currentText(), QStringLiteral("yi"));

    // The callback rejects the create dialog at once, so only the refill of the list on return is
    // exercised.
    whenModal<TFm_CreateNewUser>([](TFm_CreateNewUser& create) { create.reject(); });
    child<QPushButton>(&dialog, "BitBtn3")->click();
    EXPECT_EQ(list->currentText(), QStringLiteral("jia"));
}

// The create dialog checks in a fixed order: user name, login name, password against confirmation,
// then a duplicate login name. Each OK below fails one step further.
TEST_F(LoginDialogTest, CreatingAUserRefusesInOrderThenAddsHimToTheList) {
    addUser(QStringLiteral("旧用户"), QStringLiteral("old"), QStringLiteral("x"), {}, {}, true);
    TFm_Login dialog;
    dialog.show();
    // Each step fills in one more field and presses OK; the last one is accepted.
    whenModal<TFm_CreateNewUser>([](TFm_CreateNewUser& create) {
        EXPECT_EQ(create.windowTitle(), QStringLiteral("创建新用户"));
        auto* pages = child<QTabWidget>(&create, "PageControl1");
        EXPECT_EQ(pages->tabText(0), QStringLiteral("添加用户"));
        EXPECT_EQ(child<QLabel>(&create, "Label7")->text(), QStringLiteral("(* 忘记密码的提示问题) "));
        EXPECT_EQ(child<QLabel>(&create, "Label8")->text(), QStringLiteral("(*忘记密码的提示问题答案) "));
        auto* ok = child<QPushButton>(&create, "BitBtn1");
        auto* userName = child<ui::DBEdit>(&create, "DBEdit1");
        auto* loginName = child<ui::DBEdit>(&create, "DBEdit2");
        auto* password = child<ui::DBEdit>(&create, "DBEdit3");
        auto* confirmation = child<QLineEdit>(&create, "Edit1");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(confirmation->echoMode(), QLineEdit::Password);

        // A user name made only of blanks counts as empty and gives the first refusal.
        type(userName, QStringLiteral("  "));
        ok->click();
        // selectAll lets the typed name replace the blanks.
        userName->selectAll();
        type(userName, QStringLiteral("李四"));
        // The login name is still empty, which gives the second refusal.
        ok->click();
        type(loginName, QStringLiteral("old"));
        type(password, QStringLiteral(" 密码 "));
        type(confirmation, QStringLiteral("密码"));
        // Password and confirmation differ only by blanks, which this check keeps, so it refuses
        // here before the duplicate login check is reached.
        ok->click();
        confirmation->clear();
        type(confirmation, QStringLiteral(" 密码 "));
        // The passwords now match, so the existing login name old is refused next.
        ok->click();
        loginName->selectAll();
        type(loginName, QStringLiteral("lisi"));
        type(child<ui::DBEdit>(&create, "DBEdit4"), QStringLiteral("小名？"));
        type(child<ui::DBEdit>(&create, "DBEdit5"), QStringLiteral("阿四"));
        // All fields pass, so the user is added and the success message follows.
        ok->click();
        EXPECT_EQ(create.result(), QDialog::Accepted);
    });
    child<QPushButton>(&dialog, "BitBtn3")->click();

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("用户名不能为空，请输入！"),
                                       QStringLiteral("登录名不能为空，请输入！"),
                                       QStringLiteral("密码与确认密码不同，请重新输入！"),
                                       QStringLiteral("该登录名已经存在，请输入其他登录名！"),
                                       QStringLiteral("用户添加成功！")}));
    // The new login joins the list, while the hidden user old stays out.
    EXPECT_EQ(entries(child<QComboBox>(&dialog, "ComboBox1")),
              (QStringList{QStringLiteral("Admin"), QStringLiteral("lisi")}));
    Dataset users;
    ASSERT_TRUE(findUser(users, QStringLiteral("lisi")));
    EXPECT_EQ(users.field("UserName").asString(), QStringLiteral("李四"));
    EXPECT_EQ(users.field("Question").asString(), QStringLiteral("小名？"));
    EXPECT_EQ(users.field("QuestionAnswer").asString(), QStringLiteral("阿四"));
    // Stored as typed, blanks included, and scrambled.
    EXPECT_EQ(users.field("PassWord").asBytes(), ScramblePassword(gbk::fromUnicode(QStringLiteral(" 密码 "))));
    // BackField1 stays null for a new user; the delete test shows it set to "1".
    EXPECT_TRUE(users.field("BackField1").isNull());
}

// Only the typed password is trimmed. A stored password with blanks around it can therefore never
// match, because the typed copy loses its blanks.
TEST_F(LoginDialogTest, TheLoginTrimsTheTypedPasswordButNotTheStoredOne) {
    addUser(QStringLiteral("甲"), QStringLiteral("plain"), QStringLiteral("secret"));
    addUser(QStringLiteral("乙"), QStringLiteral("padded"), QStringLiteral(" secret "));
    // '  secret  ' trims to 'secret' and matches. 'Secret' fails because case counts. Both padded
    // cases fail, since ' secret ' is trimmed to 'secret' and compared with the stored ' secret '.
    const struct {
        QString login, typed;
        bool accepted;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("  secret  "), true},
        {QStringLiteral("plain"), QStringLiteral("Secret"), false},
        {QStringLiteral("padded"), QStringLiteral(" secret "), false},
        {QStringLiteral("padded"), QStringLiteral("secret"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.login.toStdString() + " / '" + c.typed.toStdString() + "'");
        // Each case gets a new dialog, so a result from one case cannot carry over to the next.
        TFm_Login dialog;
        dialog.show();
        auto* list = child<QComboBox>(&dialog, "ComboBox1");
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, c.login));
        type(child<QLineEdit>(&dialog, "Edit1"), c.typed);
        child<QPushButton>(&dialog, "BitBtn1")->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    }
}

TEST_F(LoginDialogTest, ForgottenPasswordNeedsAQuestionAndTheRightAnswer) {
    addUser(QStringLiteral("甲"), QStringLiteral("noquestion"), QStringLiteral("pw"));
    addUser(QStringLiteral("乙"), QStringLiteral("asked"), QStringLiteral("口令abc"),
            QStringLiteral("出生地？"), QStringLiteral("北京"));
    // The trailing true keeps gone out of the forgotten-password list.
    addUser(QStringLiteral("丙"), QStringLiteral("gone"), QStringLiteral("pw"), QStringLiteral("q"),
            QStringLiteral("a"), true);
    // The remembered name preselects asked, so that user's question is shown on opening.
    platform::WriteRegSetting(QStringLiteral("LoginName"), QStringLiteral("asked"));
    TFm_Login login;
    login.show();
    whenModal<TFm_ForgetPass>([](TFm_ForgetPass& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("忘记密码"));
        auto* list = child<QComboBox>(&dialog, "ComboBox1");
        auto* question = child<QLineEdit>(&dialog, "Edit1");
        auto* answer = child<QLineEdit>(&dialog, "Edit2");
        auto* password = child<QLineEdit>(&dialog, "Edit3");
        auto* ok = child<QPushButton>(&dialog, "BitBtn1");
        EXPECT_EQ(entries(list), (QStringList{QStringLiteral("Admin"), QStringLiteral("noquestion"),
                                              QStringLiteral("asked")}));
        EXPECT_EQ(list->currentText(), QStringLiteral("asked"));
        EXPECT_EQ(question->text(), QStringLiteral("出生地？"));
        EXPECT_TRUE(question->isReadOnly());
        EXPECT_TRUE(password->isReadOnly());

        // A user with no question leaves the question field empty, and OK refuses with the
        // no-question message.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, QStringLiteral("noquestion")));
        EXPECT_EQ(question->text(), QString());
        ok->click();
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, QStringLiteral("asked")));
        // A wrong answer gives the wrong-answer message and reveals no password.
        type(answer, QStringLiteral("上海"));
        ok->click();
        EXPECT_EQ(password->text(), QString());
        answer->clear();
        // The answer is trimmed before it is compared, so the stored password appears in the
        // read-only field.
        type(answer, QStringLiteral("  北京 "));
        ok->click();
        EXPECT_EQ(password->text(), QStringLiteral("口令abc"));
        dialog.reject();
    });
    child<QToolButton>(&login, "SpeedButton2")->click();

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("您未设置过密码提示问题，不能通过此方法得到密码！"),
                                       QStringLiteral("问题答案输入有误！")}));
}

// Deleting needs the chosen user's password and a Yes. The user is hidden from the lists while his
// row stays, and Admin is never listed.
TEST_F(LoginDialogTest, DeletingAUserNeedsHisPasswordAndAYesAndNeverOffersTheAdministrator) {
    addUser(QStringLiteral("甲"), QStringLiteral("jia"), QStringLiteral("pw-jia"));
    const int yi = addUser(QStringLiteral("乙"), QStringLiteral("yi"), QStringLiteral("pw-yi"));
    // The prompter answers are used in order: Ok for the wrong-password message, No for the first
    // confirmation, Yes for the second, and Ok for the success message.
    seams.prompter.answers = {Answer::Ok, Answer::No, Answer::Yes, Answer::Ok};
    TFm_Login login;
    login.show();
    whenModal<TFm_DeleteUser>([](TFm_DeleteUser& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("删除用户"));
        auto* list = child<QComboBox>(&dialog, "ComboBox1");
        auto* password = child<QLineEdit>(&dialog, "Edit1");
        auto* ok = child<QPushButton>(&dialog, "BitBtn1");
        // Admin is not offered, and with no remembered name the first entry is selected.
        EXPECT_EQ(entries(list), (QStringList{QStringLiteral("jia"), QStringLiteral("yi")}));
        EXPECT_EQ(list->currentText(), QStringLiteral("jia")) << "no remembered name: the first";
        // Index 1 picks yi while pw-jia is typed, which shows that the password is checked against
        // the chosen user.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(list, 1));
        type(password, QStringLiteral("pw-jia"));
        ok->click();
        password->clear();
        // The typed password is trimmed, so ' pw-yi ' matches and the confirmation is asked; the
        // No answer keeps the user.
        type(password, QStringLiteral(" pw-yi "));
        ok->click();
        EXPECT_TRUE(dialog.isVisible()) << "answering No keeps the user";
        // The second OK asks again, and the Yes answer deletes.
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
    child<QToolButton>(&login, "SpeedButton1")->click();

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("密码输入有误，请重新输入！"),
                                       QStringLiteral("您确信删除当前用户吗?数据删除后将不能恢复!"),
                                       QStringLiteral("您确信删除当前用户吗?数据删除后将不能恢复!"),
                                       QStringLiteral("用户删除成功！")}));
    EXPECT_EQ(entries(child<QComboBox>(&login, "ComboBox1")),
              (QStringList{QStringLiteral("Admin"), QStringLiteral("jia")}));
    Dataset users;
    // The row remains with its RecordID; deletion sets BackField1 to "1", and that keeps yi out of
    // the login list.
    ASSERT_TRUE(findUser(users, QStringLiteral("yi")));
    EXPECT_EQ(users.field("RecordID").asInteger(), yi);
    EXPECT_EQ(users.field("BackField1").asString(), QStringLiteral("1"));
}

TEST_F(LoginDialogTest, WithNobodyToDeleteTheDialogSaysSoAndCannotConfirm) {
    // Building TFm_Login creates Admin on the fresh file, so the delete list is empty only because
    // Admin is excluded.
    TFm_Login login;
    TFm_DeleteUser dialog;
    dialog.show();

    EXPECT_EQ(child<QComboBox>(&dialog, "ComboBox1")->count(), 0);
    EXPECT_FALSE(child<QPushButton>(&dialog, "BitBtn1")->isEnabled());
    // The message about nobody to delete appears on show, and OK stays disabled.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("当前无可删除的用户!")});
}

TEST_F(LoginDialogTest, ChangingThePasswordChecksTheOldOneAndTheConfirmation) {
    const int wang = addUser(QStringLiteral("王"), QStringLiteral("wang"), QStringLiteral("old"),
                             QStringLiteral("问"), QStringLiteral("答"));
    // logInAs sets the current user, whose name, question and answer the dialog loads.
    logInAs(wang, QStringLiteral("王"));
    TFm_EditPass dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改密码"));
    auto* name = child<QLineEdit>(&dialog, "Edit1");
    auto* oldPassword = child<QLineEdit>(&dialog, "Edit2");
    auto* newPassword = child<QLineEdit>(&dialog, "Edit3");
    auto* confirmation = child<QLineEdit>(&dialog, "Edit4");
    auto* question = child<QLineEdit>(&dialog, "Edit5");
    auto* answer = child<QLineEdit>(&dialog, "Edit6");
    auto* ok = child<QPushButton>(&dialog, "BitBtn1");
    EXPECT_EQ(name->text(), QStringLiteral("王"));
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(question->text(), QStringLiteral("问"));
    EXPECT_EQ(answer->text(), QStringLiteral("答"));

    type(oldPassword, QStringLiteral("wrong"));
    ok->click();
    oldPassword->clear();
    // The old password is trimmed before it is compared, so ' old ' passes.
    type(oldPassword, QStringLiteral(" old "));
    type(newPassword, QStringLiteral("新密码"));
    // The confirmation differs by one character, so the mismatch refusal follows.
    type(confirmation, QStringLiteral("新密玛"));
    ok->click();
    confirmation->clear();
    // New password and confirmation are compared after trimming. The question and answer are
    // stored trimmed.
    type(confirmation, QStringLiteral(" 新密码  "));
    question->setText(QStringLiteral("  新问题 "));
    answer->setText(QStringLiteral(" 新答案"));
    ok->click();

    EXPECT_EQ(messages(), (QStringList{QStringLiteral("旧密码输入有误，请重新输入！"),
                                       QStringLiteral("新密码与确认新密码不一致，请重新输入！"),
                                       QStringLiteral("密码修改成功！")}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    Dataset users;
    ASSERT_TRUE(findUser(users, QStringLiteral("wang")));
    // The stored password is the trimmed new one.
    EXPECT_TRUE(PasswordMatches(users, QStringLiteral("新密码")));
    EXPECT_EQ(users.field("Question").asString(), QStringLiteral("新问题"));
    EXPECT_EQ(users.field("QuestionAnswer").asString(), QStringLiteral("新答案"));
}

}  // namespace
}  // namespace pelmora::users::test
