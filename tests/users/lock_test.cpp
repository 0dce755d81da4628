#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "users/app_lock.h"
#include "users/input_pass_dialog.h"
#include "users/lock_window.h"
#include "users/users_fixture.h"

namespace pelmora::users::test {
namespace {

class LockTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        user = addUser(QStringLiteral("甲"), QStringLiteral("jia"), QStringLiteral("秘密 pw"));
        logInAs(user, QStringLiteral("甲"));
    }
    int user = 0;
};

// Answers the password prompt once it is open: each text is typed and confirmed in turn, and
// the prompt is cancelled when the last one did not close it. The flag turns true once answered.
std::shared_ptr<bool> answerPrompt(QStringList tries) {
    return whenModal<TFm_InputPass>([tries](TFm_InputPass& prompt) {
        auto* edit = child<QLineEdit>(&prompt, "Edit1");
        for (const QString& text : tries) {
            edit->setText(text);
            press(edit, Qt::Key_Return);
            if (!prompt.isVisible()) return;
        }
        child<QPushButton>(&prompt, "BitBtn2")->click();
    });
}

TEST_F(LockTest, MinimisingArmsTheLockTimerAsFormMinAndLockMinuteSay) {
    const struct {
        QString formMin, lockMinute;
        bool started;
        int interval;
        QStringList messages;
    } cases[] = {
        {"1", "0", true, 10, {}},
        {"1", "3", true, 180000, {}},
        {"1", "", true, 1000, {}},
        {"0", "0", false, 1000, {}},
        {"", "0", false, 1000, {}},
        {"1", "abc", false, 1000, {"“abc”不是有效的整数。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formMin.toStdString() + "/" + c.lockMinute.toStdString());
        seams.prompter.asked.clear();
        platform::WriteRegSetting(QStringLiteral("FormMin"), c.formMin);
        platform::WriteRegSetting(QStringLiteral("LockMinute"), c.lockMinute);
        AppLock lock;
        lock.programMinimized();
        EXPECT_EQ(lock.lockTimer()->objectName(), QStringLiteral("Tim_Lock"));
        EXPECT_EQ(lock.lockTimer()->isActive(), c.started);
        EXPECT_EQ(lock.lockTimer()->interval(), c.interval);
        EXPECT_EQ(messages(), c.messages);
    }
}

TEST_F(LockTest, ARefusedPromptKeepsTheLockedWindowMinimisedUntilThePasswordIsRight) {
    platform::WriteRegSetting(QStringLiteral("FormMin"), QStringLiteral("1"));
    platform::WriteRegSetting(QStringLiteral("LockMinute"), QStringLiteral("0"));
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("余额 100.00")));
    auto* lock = new MainWindowLock(&window);
    QWidget* veil = lock->veil();
    window.show();
    EXPECT_FALSE(veil->isVisible());

    window.showMinimized();
    ASSERT_TRUE(lock->appLock().lockTimer()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([] { return AppIsLocked(); }, 5000)) << "locked almost at once";

    // Restored by some other way: the contents are covered at once, and a refused prompt
    // minimises the window again.
    std::shared_ptr<bool> answered = answerPrompt({});
    window.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(veil->isVisible());
    EXPECT_EQ(veil->geometry(), window.rect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, 5000));
    EXPECT_TRUE(AppIsLocked());
    EXPECT_TRUE(veil->isVisibleTo(&window));
    // The platform reports the minimised state back through its own queue; let it arrive
    // before the window is restored again, or it would minimise the restored window.
    QTest::qWait(200);

    // Again, with a wrong password (blanks around count) before the right one.
    answered = answerPrompt({QStringLiteral(" 秘密 pw "), QStringLiteral("秘密 pw")});
    window.showNormal();
    EXPECT_TRUE(veil->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized() && !veil->isVisible(); }, 5000));
    EXPECT_FALSE(AppIsLocked());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("密码不正确,请重新输入密码!")});
}

TEST_F(LockTest, TheTrayGateAsksOnlyWhileLocked) {
    QMainWindow window;
    auto* lock = new MainWindowLock(&window);
    EXPECT_TRUE(lock->unlockToShow());

    appState().AppLocked = -1;
    answerPrompt({});
    EXPECT_FALSE(lock->unlockToShow());
    answerPrompt({QStringLiteral("秘密 pw")});
    EXPECT_TRUE(lock->unlockToShow());
    EXPECT_EQ(appState().AppLocked, 0);
}

TEST_F(LockTest, TheHotKeyHandlerRestoresForItsOwnKeyOnly) {
    appState().HotKeyText = QStringLiteral("CTRL+ALT+F");
    QMainWindow window;
    auto* lock = new MainWindowLock(&window);
    QSignalSpy showing(lock, &MainWindowLock::showing);
    window.showMinimized();

    lock->hotKeyPressed(QChar(u'G'));
    EXPECT_TRUE(window.isMinimized());
    lock->hotKeyPressed(QChar(u'F'));
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(showing.count(), 1);

    window.showMinimized();
    appState().AppLocked = -1;
    answerPrompt({});
    lock->hotKeyPressed(QChar(u'F'));
    EXPECT_TRUE(window.isMinimized()) << "a refused prompt stops the hot key";
    answerPrompt({QStringLiteral("秘密 pw")});
    lock->hotKeyPressed(QChar(u'F'));
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(LockTest, ThePromptShowsOnceAndComparesTheTypedTextAsItStands) {
    int inner = 0;
    whenModal<TFm_InputPass>([&inner](TFm_InputPass& prompt) {
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("请输入密码"));
        EXPECT_EQ(child<QLabel>(&prompt, "Label1")->text(), QStringLiteral("请输入密码"));
        EXPECT_EQ(child<QPushButton>(&prompt, "BitBtn1")->text(), QStringLiteral("确定"));
        EXPECT_EQ(child<QPushButton>(&prompt, "BitBtn2")->text(), QStringLiteral("取消"));
        EXPECT_EQ(child<QLineEdit>(&prompt, "Edit1")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(prompt.parentWidget(), nullptr);
        inner = AskLoginPassword();
        EXPECT_EQ(OpenPasswordPrompt(), &prompt);
        auto* edit = child<QLineEdit>(&prompt, "Edit1");
        edit->setText(QStringLiteral("秘密 pw "));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&prompt)) << "the prompt takes the focus";
        edit->clearFocus();
        child<QPushButton>(&prompt, "BitBtn1")->click();
        EXPECT_TRUE(prompt.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        edit->setText(QStringLiteral("秘密 pw"));
        child<QPushButton>(&prompt, "BitBtn1")->click();
    });
    appState().AppLocked = -1;

    EXPECT_EQ(AskLoginPassword(), 1);
    EXPECT_EQ(inner, -1) << "a second prompt is refused while one is open";
    EXPECT_EQ(OpenPasswordPrompt(), nullptr);
    EXPECT_EQ(appState().AppLocked, 0);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("密码不正确,请重新输入密码!")});
}

// Notes, at every minimising of the watched window, whether a password prompt was still open.
class MinimiseWatch final : public QObject {
public:
    explicit MinimiseWatch(QWidget* window) { window->installEventFilter(this); }
    int minimised = 0;
    int withPromptOpen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange &&
            static_cast<QWidget*>(watched)->isMinimized()) {
            ++minimised;
            if (OpenPasswordPrompt() && OpenPasswordPrompt()->isVisible()) ++withPromptOpen;
        }
        return false;
    }
};

TEST_F(LockTest, CancellingMinimisesTheProgramOnlyWhenTheTrayIconIsOff) {
    const struct {
        QString trayOn;
        bool minimised;
    } cases[] = {{"0", true}, {"1", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trayOn.toStdString());
        platform::WriteRegSetting(QStringLiteral("TrayOn"), c.trayOn);
        QMainWindow window;
        new MainWindowLock(&window);
        MinimiseWatch watch(&window);
        window.show();
        answerPrompt({});
        EXPECT_EQ(AskLoginPassword(), -1);
        EXPECT_EQ(window.isMinimized(), c.minimised);
        // A window manager gives the focus of a closing prompt back to the program window and
        // restores it: minimised under an open prompt, the program would ask again at once.
        EXPECT_EQ(watch.withPromptOpen, 0) << "minimised only after the prompt has closed";
        EXPECT_EQ(watch.minimised, c.minimised ? 1 : 0);
    }
}

TEST_F(LockTest, TheUnlockedWindowComesBackInTheStateItHad) {
    platform::WriteRegSetting(QStringLiteral("FormMin"), QStringLiteral("1"));
    platform::WriteRegSetting(QStringLiteral("LockMinute"), QStringLiteral("0"));
    QMainWindow window;
    auto* lock = new MainWindowLock(&window);
    window.showMaximized();

    // Restored by the window manager as a plain window: the right password maximises it again.
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([] { return AppIsLocked(); }, 5000));
    std::shared_ptr<bool> answered = answerPrompt({QStringLiteral("秘密 pw")});
    window.setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return *answered; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMaximized(); }, 5000));
    EXPECT_FALSE(window.isMinimized());

    // Through the tray icon or the hot key: back maximised, and a window the user made plain
    // comes back plain.
    platform::WriteRegSetting(QStringLiteral("FormMin"), QStringLiteral("0"));
    window.showMinimized();
    lock->restoreAndRaise();
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    window.showMinimized();
    lock->restoreAndRaise();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
}  // namespace pelmora::users::test
