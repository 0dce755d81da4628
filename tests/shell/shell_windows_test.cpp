/*
 * Tests the shell's own windows: the splash, the about box and its clickable addresses, start-up
 * through the login to the shown main window, the exit path with module windows, the online update
 * command, the shape and placement of every dialog, and the Chinese translations of Qt's own
 * dialogs. Dialogs run their own blocking event loop, so each test queues a zero-delay timer
 * (confirmLoginWhenAsked, inspectModal) before the call that opens one; the timer fires inside
 * that loop, acts on the modal window and closes it. The scripted `seams` give the prompter's
 * answers in order and record what was asked and what the launcher was told to open.
 */
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "shell/about_dialog.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/shell_window.h"
#include "shell/splash_window.h"
#include "ui/mdi.h"
#include "platform/widgets/qt_seams.h"
#include "ui/form_style.h"
#include "users/input_pass_dialog.h"
#include "users/login_dialog.h"

namespace pelmora::shell::test {
namespace {

using ShellWindowsTest = ShellTest;

// Looks the child up by object name and adds a non-fatal failure when it is absent, yet still
// returns null; callers that use the result must ASSERT_NE on it first.
template <typename T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Confirms the login dialog once it is the modal window (the administrator of a new data file,
// empty password); looks again on later turns of the event loop until then.
void confirmLoginWhenAsked(int turnsLeft = 50) {
    // Each turn that finds no modal window queues itself again with one turn fewer. After 50 empty
    // turns, or when a modal window other than the login is up, the test fails and that window is
    // closed, so the blocking call returns instead of hanging.
    QTimer::singleShot(0, [turnsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* login = qobject_cast<users::TFm_Login*>(modal)) {
            login->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        } else if (!modal && turnsLeft > 0) {
            confirmLoginWhenAsked(turnsLeft - 1);
        } else {
            ADD_FAILURE() << "the login dialog did not open";
            if (modal) modal->close();
        }
    });
}

// Runs `look` on the next modal window, then closes it; `look` gets null when none opens.
void inspectModal(std::function<void(QWidget*)> look, int turnsLeft = 50) {
    // Returning the recursive call just re-queues the check. When the turns run out, `look` still
    // runs, with null. A login dialog is confirmed rather than rejected, so the start-up it blocks
    // goes on. Any other QDialog is rejected.
    QTimer::singleShot(0, [look, turnsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && turnsLeft > 0) return inspectModal(look, turnsLeft - 1);
        look(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            if (auto* login = qobject_cast<users::TFm_Login*>(dialog))
                login->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            else
                dialog->reject();
        }
    });
}

// The login check is queued before start() because start() blocks inside the login dialog until
// the check confirms it.
bool startLoggedIn(ShellWindows& shell) {
    confirmLoginWhenAsked();
    return shell.start();
}

TEST_F(ShellWindowsTest, SplashShowsTheVersionOnA562By320Picture) {
    ShowSplash();
    TFM_Splash* splash = Fm_Splash();
    ASSERT_NE(splash, nullptr);

    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(562, 320));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    QLabel* version = child<QLabel>(splash, "Label1");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("版本 2.07"));
    EXPECT_EQ(version->font().pixelSize(), 29);
    QLabel* picture = child<QLabel>(splash, "Image1");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixmap().size(), QSize(562, 320));

    // Hiding also drops the global splash, so Fm_Splash() reads null afterwards.
    HideSplash();
    EXPECT_EQ(Fm_Splash(), nullptr);
}

TEST_F(ShellWindowsTest, AboutBoxNamesTheProductVersionAndAddresses) {
    TFm_About box;
    box.show();

    EXPECT_EQ(box.windowTitle(), QStringLiteral("Pelmora个人理财系统"));
    EXPECT_EQ(box.size(), QSize(330, 190));
    EXPECT_FALSE(child<QLabel>(&box, "Image1")->pixmap().isNull());
    EXPECT_TRUE(child<QLabel>(&box, "Label1")->text().contains(QStringLiteral("个人理财系统")));
    EXPECT_EQ(child<QLabel>(&box, "Label2")->text(), QStringLiteral("版本 2.07"));
    EXPECT_EQ(child<QLabel>(&box, "Label3")->text(), TFm_About::webAddress());
    EXPECT_EQ(child<QLabel>(&box, "Label4")->text(), TFm_About::mailAddress());

    child<QPushButton>(&box, "BitBtn1")->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(ShellWindowsTest, PointingAtAnAddressEmphasisesItAndClickingOpensIt) {
    TFm_About box;
    box.show();
    const struct {
        const char* label;
        QString url;
    } cases[] = {
        {"Label3", TFm_About::webAddress()},
        {"Label4", "mailto:" + TFm_About::mailAddress()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        seams.launcher.urls.clear();
        QLabel* label = child<QLabel>(&box, c.label);
        ASSERT_NE(label, nullptr);
        const QFont normal = label->font();
        // A point just inside the label's top-left corner, used for every event sent to it.
        const QPointF at(2, 2);

        QEnterEvent enter(at, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &enter);
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(label->font().italic());
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);

        // Leaving must restore the font exactly as it was before the enter and unset the cursor;
        // WA_SetCursor is false only once no cursor of its own is set.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
        EXPECT_EQ(label->font().toString(), normal.toString());
        EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));

        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // The press and release together make the click. The web label opens its address as it
        // stands, and the mail label opens it with "mailto:" before it, as the cases list.
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
        EXPECT_EQ(seams.launcher.urls, QStringList{c.url});
    }
}

TEST_F(ShellWindowsTest, StartShowsTheMainWindowWithItsStartTimerAndClosingReleasesTheFile) {
    ShellWindows shell(programDir.path());
    ASSERT_TRUE(startLoggedIn(shell));

    TFm_Main* main = shell.mainForm();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Fm_Main(), main);
    EXPECT_EQ(Fm_Splash(), nullptr) << "the splash is gone after start-up";
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Pelmora个人理财系统"));
    EXPECT_EQ(main->centralWidget(), main->mdiArea());
    EXPECT_TRUE(appState().MainFormShown);
    // The start timer is armed by start-up as a single 1000 ms shot, and it is still pending when
    // start() returns.
    QTimer* timer = child<QTimer>(main, "Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 1000);
    for (const char* command : {"N_Exit", "N_OnlineUpdate", "N_About"})
        EXPECT_NE(main->findChild<QAction*>(command), nullptr) << command;
    ASSERT_NE(storage::containerDataSet(), nullptr);
    // The data module came with the login and checked every table.
    EXPECT_NE(storage::DM_Main(), nullptr);
    EXPECT_TRUE(storage::containerDataSet()->hasTable("InsuranceDetail"));
    EXPECT_TRUE(seams.prompter.asked.empty());

    // The exit question is on by default on a fresh machine.
    seams.prompter.answers = {platform::Answer::Yes};
    // The one Yes answers the exit question. Closing then frees the container data set, which
    // reads null afterwards.
    main->findChild<QAction*>("N_Exit")->trigger();

    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确信要退出当前系统吗？"});
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(storage::containerDataSet(), nullptr);
}

// A module window that will not close (and says so when asked).
class Stubborn final : public QWidget, public ui::CloseQuery {
public:
    // The window refuses both ways: by its close query and by ignoring the close event itself.
    bool FormCloseQuery() override { return false; }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QMdiSubWindow* openModuleWindow(TFm_Main* main, QWidget* window) {
    // The sub window wraps the widget and takes ownership of it. It must be shown because the MDI
    // area is already visible.
    QMdiSubWindow* sub = main->mdiArea()->addSubWindow(window);
    sub->show();
    return sub;
}

bool allShown(const QList<QMdiSubWindow*>& windows) {
    return std::none_of(windows.begin(), windows.end(),
                        [](const QMdiSubWindow* w) { return w->isHidden(); });
}

TEST_F(ShellWindowsTest, ModuleWindowsAreAskedFirstAndClosedOnlyAfterTheUserAgreesToLeave) {
    const QString exitQuestion = QStringLiteral("您确信要退出当前系统吗？");
    ShellWindows shell(programDir.path());
    ASSERT_TRUE(startLoggedIn(shell));
    TFm_Main* main = shell.mainForm();
    const QList<QMdiSubWindow*> willing = {openModuleWindow(main, new QWidget),
                                           openModuleWindow(main, new QWidget)};
    QMdiSubWindow* stubborn = openModuleWindow(main, new Stubborn);
    QMdiSubWindow* last = openModuleWindow(main, new QWidget);

    // A window that refuses keeps every window open, and nothing is asked.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_TRUE(allShown(willing + QList<QMdiSubWindow*>{stubborn, last}));
    EXPECT_NE(storage::containerDataSet(), nullptr);

    // Deleting the sub window also deletes the Stubborn widget it owns, so the next close no
    // longer meets a refusal.
    main->mdiArea()->removeSubWindow(stubborn);
    delete stubborn;

    // 否 to the exit question: the program goes on with its windows open.
    seams.prompter.answers = {platform::Answer::No};
    EXPECT_FALSE(main->close());
    EXPECT_EQ(seams.prompter.texts(), QStringList{exitQuestion});
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(allShown(willing + QList<QMdiSubWindow*>{last}));

    // The online update asks the same way and leaves them open as well.
    QFile updater(programDir.filePath("TarnUpdate.exe"));
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.close();
    seams.prompter.asked.clear();
    // The update command asks two questions here. With Yes then No, nothing is launched and every
    // module window stays shown.
    seams.prompter.answers = {platform::Answer::Yes, platform::Answer::No};
    main->findChild<QAction*>("N_OnlineUpdate")->trigger();
    EXPECT_EQ(seams.prompter.asked.size(), 2u);
    EXPECT_TRUE(seams.launcher.programs.empty());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(allShown(willing + QList<QMdiSubWindow*>{last}));

    seams.prompter.answers = {platform::Answer::Yes};
    // Only after Yes to the exit question are the remaining module windows closed, which hides
    // them.
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(willing[0]->isHidden());
    EXPECT_TRUE(willing[1]->isHidden());
    EXPECT_TRUE(last->isHidden());
}

TEST_F(ShellWindowsTest, OnlineUpdateCommandReportsAMissingUpdaterAndKeepsRunning) {
    ShellWindows shell(programDir.path());
    ASSERT_TRUE(startLoggedIn(shell));

    shell.mainForm()->findChild<QAction*>("N_OnlineUpdate")->trigger();

    EXPECT_EQ(
        seams.prompter.texts(),
        QStringList{QStringLiteral("请确认安装目录中存在TarnUpdate.exe程序，然后手动运行！")});
    EXPECT_TRUE(shell.mainForm()->isVisible());
}

TEST_F(ShellWindowsTest, DialogsHaveDialogButtonsOnlyAndOpenCentred) {
    // The rules must be installed before any dialog opens, or the dialogs checked below would not
    // follow them.
    ui::InstallDialogRules();
    QStringList seen;
    const auto look = [&seen](QWidget* dialog) {
        ASSERT_NE(dialog, nullptr);
        seen << QString::fromLatin1(dialog->metaObject()->className());
        const Qt::WindowFlags flags = dialog->windowFlags();
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
            << seen.back().toStdString();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << seen.back().toStdString();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << seen.back().toStdString();
        // The main window is not shown yet at the login: the screen is the owner then.
        const QWidget* owner = dialog->parentWidget() && dialog->parentWidget()->isVisible()
                                   ? dialog->parentWidget()->window()
                                   : nullptr;
        // The dialog is centred on its visible owner window, otherwise on the available area of
        // its screen.
        const QPoint centre = owner ? owner->geometry().center()
                                    : dialog->screen()->availableGeometry().center();
        // A Manhattan distance of up to 3 pixels lets the centring round odd sizes.
        EXPECT_LE((dialog->geometry().center() - centre).manhattanLength(), 3)
            << seen.back().toStdString();
    };

    // appPath() ends in a slash; start-up takes the folder either way. The queued look meets the
    // login dialog and confirms it.
    ShellWindows shell(appPath());
    inspectModal(look);
    ASSERT_TRUE(shell.start());
    TFm_Main* main = shell.mainForm();
    // Moving the main window to 600×450 at (30, 40) sets its centre apart from the screen's, so
    // centring on the owner can be told from centring on the screen.
    main->setGeometry(30, 40, 600, 450);
    for (const char* command : {"N_Option", "N_About"}) {
        inspectModal(look);
        main->findChild<QAction*>(QString::fromLatin1(command))->trigger();
    }
    inspectModal(look);
    users::AskLoginPassword();
    // A real widget prompter rather than the scripted seam, so the confirmation shows as a
    // QMessageBox that can be inspected.
    platform::WidgetPrompter prompter;
    inspectModal(look);
    prompter.ask(platform::MessageKind::Confirmation, QStringLiteral("您确信要退出当前系统吗？"),
                 platform::Buttons::YesNo);
    // The classes are listed in the order the dialogs were opened: login, options, about, password
    // input, message box.
    EXPECT_EQ(seen, QStringList({"pelmora::users::TFm_Login", "pelmora::shell::TFm_Option",
                                 "pelmora::shell::TFm_About", "pelmora::users::TFm_InputPass",
                                 "QMessageBox"}));
}

TEST_F(ShellWindowsTest, TheToolkitsOwnDialogsSpeakChinese) {
    // Needs Qt's own translation files on the machine; the failure message names the package that
    // provides them.
    ASSERT_TRUE(platform::installChineseQtTranslations())
        << "Qt's translations (package qt6-translations-l10n)";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
}

}  // namespace
}  // namespace pelmora::shell::test
