// Module windows and the keyboard, in the real program at 1280 × 800: every module window takes
// the focus as it opens or comes forward, so that its Alt+letter keys work without a click; its
// own underlined letters win over the main menu's, a letter two of its captions share moves the
// focus between them, and the main menu's other letters still open their menus. Keys go to the
// main window as the window system gives them, never to a control chosen by the test.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <tuple>

#include "ledger/transfer_dialog.h"
#include "support/layout_fixture.h"
#include "users/input_pass_dialog.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::child;
using pelmora::test::whenModal;

struct ModuleEntry {
    const char* command;  // the main menu's entry that opens the window
    Qt::Key closeKey;     // with Alt, the window's command that closes it
};

void PrintTo(const ModuleEntry& entry, std::ostream* os) { *os << entry.command; }

const ModuleEntry kModuleWindows[] = {
    {"N_AccountManage", Qt::Key_X}, {"N_Quorvex", Qt::Key_X},     {"N_GoodsManage", Qt::Key_X},
    {"N_OnLoan", Qt::Key_X},        {"N_Credit", Qt::Key_X},      {"N_Debt", Qt::Key_X},
    {"M_Onloan", Qt::Key_X},        {"N_Insurance", Qt::Key_X},   {"N_YearBudget", Qt::Key_X},
    {"N_StockAccount", Qt::Key_X},  {"N_StockHold", Qt::Key_X},   {"N_FundHold", Qt::Key_X},
    {"N_StockHistory", Qt::Key_X},  {"N_DataManage", Qt::Key_X},  {"N_NoteMain", Qt::Key_X},
    {"N_CertManage", Qt::Key_X},    {"N_PassManage", Qt::Key_X},  {"N_Calendar", Qt::Key_C},
};

// The letter a caption underlines ("帐户转帐(&T)" → T); null when it underlines none.
QChar underlinedLetter(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// The shown, enabled controls of a window by the letter their captions underline: buttons (a
// tool button with its action's caption), labels with a buddy and group boxes.
std::map<QChar, QList<QWidget*>> underlinedControls(QWidget* window) {
    std::map<QChar, QList<QWidget*>> byLetter;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled()) continue;
        QString caption;
        if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->defaultAction())
            caption = tool->defaultAction()->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            caption = button->text();
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            caption = label->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            caption = box->title();
        if (const QChar letter = underlinedLetter(caption); !letter.isNull()) byLetter[letter] << w;
    }
    return byLetter;
}

class ModuleWindowKeysTest : public pelmora::test::WindowLayoutTest {
protected:
    void SetUp() override {
        WindowLayoutTest::SetUp();
        if (HasFatalFailure()) return;
        area = main->findChild<QMdiArea*>();
        QApplication::setActiveWindow(main);
    }

    // Opens (or brings forward) a module window as a click on its navigator link does: the
    // link has the focus when the command runs. The vault's password prompt is answered.
    QWidget* openByLink(const char* command) {
        QApplication::setActiveWindow(main);
        const QString link = QStringLiteral("NL_") + QString::fromLatin1(command).mid(2);
        if (auto* l = main->findChild<QWidget*>(link)) l->setFocus(Qt::MouseFocusReason);
        if (QByteArray(command) == "N_PassManage")
            whenModal<users::TFm_InputPass>(
                [](users::TFm_InputPass* prompt) { child(prompt, "BitBtn1")->click(); });
        QWidget* window = open(command);
        QApplication::setActiveWindow(main);
        return window;
    }

    QWidget* activeModuleWindow() const {
        QMdiSubWindow* sub = area->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }

    static bool holdsFocus(QWidget* window) {
        QWidget* focus = QApplication::focusWidget();
        return window && focus && (focus == window || window->isAncestorOf(focus));
    }

    // Alt+key pressed as the window system gives it to the main window. The windows and menus
    // that the command opens are closed and noted; with `closeOpened` clear they are left open.
    void pressAlt(Qt::Key key, bool closeOpened = true) {
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            QWidget* shown = QApplication::activePopupWidget();
            if (!shown) shown = QApplication::activeModalWidget();
            if (!shown) return;
            opened << shown;
            openedClasses << QString::fromLatin1(shown->metaObject()->className());
            shown->close();
        });
        if (closeOpened) closer.start();
        QTest::keyClick(main->windowHandle(), key, Qt::AltModifier);
        QCoreApplication::processEvents();
        closer.stop();
        if (!closeOpened) return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != main && top->isVisible() && !qobject_cast<QMenu*>(top)) top->close();
        QApplication::setActiveWindow(main);
    }

    // A menu of the main menu bar among the menus the last presses opened.
    bool openedMainMenu() const {
        for (const QPointer<QWidget>& w : opened)
            for (QAction* entry : main->menuBar()->actions())
                if (w && w == entry->menu()) return true;
        return false;
    }

    // Checks the controls that underline `letter` in the window: one runs its command; several
    // take the focus in turn at each press, from the last back to the first, running nothing.
    void checkLetter(QChar letter, const QList<QWidget*>& controls) {
        SCOPED_TRACE(QString(letter).toStdString());
        const auto key = Qt::Key(letter.unicode());
        int ran = 0;
        QObject counting;  // the counters go with it
        for (QWidget* control : controls) {
            auto* tool = qobject_cast<QToolButton*>(control);
            if (tool && tool->defaultAction())
                QObject::connect(tool->defaultAction(), &QAction::triggered, &counting,
                                 [&ran] { ++ran; });
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                QObject::connect(button, &QAbstractButton::clicked, &counting, [&ran] { ++ran; });
        }
        opened.clear();
        openedClasses.clear();
        if (controls.size() == 1) {
            QWidget* control = controls.first();
            auto* label = qobject_cast<QLabel*>(control);
            const QPointer<QWidget> target = label ? label->buddy() : nullptr;
            pressAlt(key);
            if (target)
                EXPECT_TRUE(target->hasFocus()) << "the label's buddy takes the focus";
            else
                EXPECT_EQ(ran, 1) << "its command runs";
        } else {
            for (int press = 0; press <= controls.size(); ++press) {
                pressAlt(key);
                QWidget* expected = controls[press % controls.size()];
                QWidget* focus = QApplication::focusWidget();
                EXPECT_TRUE(focus == expected ||
                            (qobject_cast<QLabel*>(expected) &&
                             focus == static_cast<QLabel*>(expected)->buddy()))
                    << "press " << press + 1 << " focuses "
                    << (focus ? focus->objectName().toStdString() : "nothing") << ", not "
                    << expected->objectName().toStdString();
            }
            EXPECT_EQ(ran, 0) << "a shared letter only moves the focus";
        }
        EXPECT_FALSE(openedMainMenu()) << "the window's letter opened the main menu instead";
    }

    QMdiArea* area = nullptr;
    QList<QPointer<QWidget>> opened;
    QStringList openedClasses;
};

class EveryModuleWindowKeysTest : public ModuleWindowKeysTest,
                                  public ::testing::WithParamInterface<ModuleEntry> {};

// 窗口 → 1..n and the menu entry of a window already open bring it forward with the keyboard.
TEST_F(ModuleWindowKeysTest, AWindowBroughtForwardTakesTheKeyboardToo) {
    const QPointer<QWidget> loans = openByLink("N_OnLoan");
    QWidget* credits = openByLink("N_Credit");
    QWidget* debts = openByLink("N_Debt");
    ASSERT_TRUE(loans && credits && debts);
    ASSERT_EQ(activeModuleWindow(), debts);

    // Alt+W, then 1, as the user chooses the first window while the navigator has the focus.
    main->findChild<QWidget*>(QStringLiteral("NL_Debt"))->setFocus(Qt::MouseFocusReason);
    pressAlt(Qt::Key_W, false);
    QWidget* windowMenu = main->findChild<QMenu*>(QStringLiteral("WindowMenu"));
    ASSERT_EQ(QApplication::activePopupWidget(), windowMenu);
    QTest::keyClick(windowMenu, Qt::Key_1);
    QCoreApplication::processEvents();
    EXPECT_EQ(activeModuleWindow(), loans);
    EXPECT_TRUE(holdsFocus(loans));
    pressAlt(Qt::Key_X);
    EXPECT_TRUE(loans.isNull() || !loans->isVisible()) << "Alt+X closed 个人贷款";

    // The menu entry of a window already open brings it forward, and gives the keyboard back to
    // it when it is in front already but the navigator has the focus.
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(openByLink("N_Credit"), credits);
        EXPECT_EQ(activeModuleWindow(), credits);
        EXPECT_TRUE(holdsFocus(credits));
    }
}

// 帐户管理 as the user met it: 帐户转帐(&T) against the main menu's 工具(&T), and the letters its
// captions share, 删除(&D)/下移(&D) and 显示全部(&C)/取消注销(&C).
TEST_F(ModuleWindowKeysTest, TheAccountWindowTakesItsOwnLettersBeforeTheMainMenus) {
    QWidget* accounts = openByLink("N_AccountManage");
    ASSERT_NE(accounts, nullptr);
    pressAlt(Qt::Key_T);
    EXPECT_EQ(openedClasses, QStringList{ledger::TFm_Transfer::staticMetaObject.className()})
        << "Alt+T opens 帐户转帐";
    EXPECT_FALSE(openedMainMenu()) << "not the menu 工具(&T)";

    for (const auto& [key, first, second] :
         {std::tuple{Qt::Key_D, "TB_Delete", "TB_MoveDown"}, {Qt::Key_C, "TB_ShowAll", "TB_Reopen"}}) {
        for (const char* expected : {first, second, first}) {
            pressAlt(key);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName().toStdString() : "", expected);
        }
    }
    EXPECT_TRUE(seams.prompter.asked.empty()) << "nothing was deleted or reopened";
}

TEST_P(EveryModuleWindowKeysTest, ItTakesTheKeyboardAsItOpensSoThatAltWorksWithoutAClick) {
    QWidget* window = openByLink(GetParam().command);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(holdsFocus(window)) << "the focus stayed outside the new window";
    const QPointer<QWidget> opened = window;
    pressAlt(GetParam().closeKey, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isNull() || !opened->isVisible()) << "Alt closes the window";
}

TEST_P(EveryModuleWindowKeysTest, EveryUnderlinedLetterRunsItsCommandOrMovesTheFocus) {
    const char* command = GetParam().command;
    QWidget* window = openByLink(command);
    ASSERT_NE(window, nullptr);
    std::map<QChar, QList<QWidget*>> letters = underlinedControls(window);
    ASSERT_FALSE(letters.empty());
    std::vector<QChar> order;
    for (const auto& [letter, controls] : letters) order.push_back(letter);
    // The closing letter last: every other is pressed in the window as it opened.
    std::stable_partition(order.begin(), order.end(),
                          [&](QChar l) { return l.unicode() != GetParam().closeKey; });

    for (const QChar letter : order) {
        // A command that closed the window (退出) leaves the next letter to a new one.
        if (!window || activeModuleWindow() != window) window = openByLink(command);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(holdsFocus(window));
        // An earlier command may have shown or hidden captions (显示全部 shows 取消注销).
        const QList<QWidget*> controls = underlinedControls(window)[letter];
        if (controls.isEmpty()) continue;
        const QPointer<QWidget> guard = window;
        checkLetter(letter, controls);
        window = guard;
    }

    // The main menu's letters that the window leaves alone open its menus.
    if (!window || activeModuleWindow() != window) window = openByLink(command);
    ASSERT_NE(window, nullptr);
    for (QAction* entry : main->menuBar()->actions()) {
        const QChar letter = underlinedLetter(entry->text());
        if (letter.isNull() || !entry->isVisible() || letters.count(letter)) continue;
        SCOPED_TRACE(entry->text().toStdString());
        ASSERT_TRUE(holdsFocus(window));
        pressAlt(Qt::Key(letter.unicode()), false);
        EXPECT_EQ(QApplication::activePopupWidget(), entry->menu());
        // Esc closes the menu, Esc again leaves the menu bar for the window.
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModuleWindow, EveryModuleWindowKeysTest,
                         ::testing::ValuesIn(kModuleWindows),
                         [](const ::testing::TestParamInfo<ModuleEntry>& info) {
                             return std::string(info.param.command);
                         });

}  // namespace
}  // namespace pelmora::shell::test
