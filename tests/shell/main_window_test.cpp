/*
 * Tests the shell's main window: the captions, shortcuts and enabling of its menu entries, tool
 * buttons and navigator links under both log-in states, log-out, the month totals, module windows,
 * the navigator's response to width and settings, the tray and taskbar, background pictures,
 * skins, the alert label, external programs and the help window. Most tests build a TFm_Main on a
 * Startup with RecordingHooks. Tests that need a real log-in start the whole shell through
 * ShellWindows and let confirmLoginWhenAsked confirm the login dialog. The fixture's seams fix the
 * clock, answer prompts and record launched programs and addresses, and the tests check those
 * records. The last tests grab rendered pixels and font metrics to check the frame under every
 * skin.
 */
#include <QAction>
#include <QCloseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/dataset.h"
#include "shell/check_treeview.h"
#include "shell/about_dialog.h"
#include "shell/group_bar.h"
#include "support/typing.h"
#include "ui/form_style.h"
#include "shell/help_window.h"
#include "shell/main_window.h"
#include "shell/main_window_logic.h"
#include "shell/mdi_wallpaper.h"
#include "shell/skin_preview.h"
#include "shell/skin_style.h"
#include "shell/shell_fixture.h"
#include "shell/shell_window.h"
#include "platform/ini_file.h"
#include "platform/window_hints.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "users/login_dialog.h"
#include "users/login_log.h"

namespace pelmora::shell::test {
namespace {

// Adds one step to ShellTest: after the base SetUp it points the application folders at
// programDir, where the tests here write pictures, help files and contents files.
class MainWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setAppFolders(programDir.path());
    }

    // Confirms the login dialog once it is modal (the administrator of a new data file).
    static void confirmLoginWhenAsked(int turnsLeft = 50) {
        // Runs on a zero-delay timer, so it fires once an event loop runs, including the loop of a
        // modal dialog opened later. While no modal widget is up, it re-arms itself up to
        // turnsLeft more times (50 by default) and then gives up without acting. A modal widget
        // that is not the login dialog is closed instead of confirmed.
        QTimer::singleShot(0, [turnsLeft] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* login = qobject_cast<users::TFm_Login*>(modal)) {
                login->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            } else if (!modal && turnsLeft > 0) {
                confirmLoginWhenAsked(turnsLeft - 1);
            } else if (modal) {
                modal->close();
            }
        });
    }

    // Returns the marker "<no pane>" when no label has that name, so a missing pane fails the
    // comparison with a readable value.
    static QString paneText(TFm_Main* main, const char* name) {
        auto* pane = main->findChild<QLabel*>(QString::fromLatin1(name));
        return pane ? pane->text() : QStringLiteral("<no pane>");
    }
};

// A main window on a recording start-up; with `loggedIn`, in the logged-in state.
struct MainFrame {
    // Members are built in declaration order: hooks, then startup on them, then main on startup.
    // With loggedIn, the shared app state is set before EnableFunctions(true), in the same order
    // the other tests use.
    MainFrame(const QString& appPath, bool loggedIn) : startup(hooks, appPath), main(startup) {
        if (!loggedIn) return;
        appState().LoggedIn = true;
        main.EnableFunctions(true);
    }
    RecordingHooks hooks;
    Startup startup;
    TFm_Main main;
};

// Every entry of the menus, with its caption and whether the log-in state switches it.
enum class Switch { WithLogin, AgainstLogin, ShownWithLogin, Never };
// An entry is a menu action's object name, its expected text including any & mnemonic, and the way
// its state follows the log-in.
struct Entry {
    const char* name;
    const char* caption;
    Switch sw;
};
// WithLogin entries are enabled only while logged in, and AgainstLogin entries only while logged
// out. Never entries stay enabled either way. The one ShownWithLogin entry, N_DepositCalc, is
// visible only while logged in, and its enabled state is checked only while it is visible.
const Entry kMenuEntries[] = {
    {"N_Login", "登录(&L)", Switch::AgainstLogin},
    {"N_EditPass", "修改密码(&E)", Switch::WithLogin},
    {"N_Logout", "注销(&O)", Switch::WithLogin},
    {"N_NavSide", "导航栏切换(左/右)", Switch::WithLogin},
    {"N_ShowNav", "导航栏(&H)", Switch::WithLogin},
    {"N_YearEnd", "年终结转", Switch::WithLogin},
    {"N_History", "查看历史数据", Switch::WithLogin},
    {"N_Exit", "退出系统(&X)", Switch::Never},
    {"N_AccountManage", "帐户管理(&A)", Switch::WithLogin},
    {"N_Quorvex", "收支管理(&I)", Switch::WithLogin},
    {"N_CustomField", "收支自定义字段设置", Switch::WithLogin},
    {"N_GoodsManage", "物品管理(&G)", Switch::WithLogin},
    {"N_OnLoan", "个人贷款(&O)", Switch::WithLogin},
    {"N_Credit", "债权管理(&C)", Switch::WithLogin},
    {"N_Debt", "债务管理(&D)", Switch::WithLogin},
    {"M_Onloan", "个人借贷管理", Switch::WithLogin},
    {"N_Insurance", "商业保险", Switch::Never},
    {"N_MonthBudgetSet", "月度预算设置", Switch::Never},
    {"N_MonthBudgetExec", "月度预算执行情况", Switch::Never},
    {"N_YearBudget", "年度预算管理", Switch::Never},
    {"N_BalanceSheet", "资产负债", Switch::WithLogin},
    {"N_StockAccount", "证券帐户管理", Switch::WithLogin},
    {"N_StockHold", "持股情况", Switch::WithLogin},
    {"N_FundHold", "持基情况", Switch::WithLogin},
    {"N_StockHistory", "证券流水帐", Switch::WithLogin},
    {"N_StockCode", "股票代码查询", Switch::WithLogin},
    {"N_StockCharge", "股票交易费用设置", Switch::WithLogin},
    {"N_HappenType", "收支分类维护(&I)", Switch::WithLogin},
    {"N_GoodType", "物品分类维护(&G)", Switch::WithLogin},
    {"N_FamilyMember", "家庭成员(&F)", Switch::WithLogin},
    {"N_CustomerInfo", "通讯录管理", Switch::WithLogin},
    {"N_Bank", "银行机构(&B)", Switch::WithLogin},
    {"N_DataManage", "资料管理", Switch::WithLogin},
    {"N_NoteMain", "家庭记事", Switch::WithLogin},
    {"N_CertManage", "证件管理", Switch::WithLogin},
    {"N_PassManage", "密码管理", Switch::WithLogin},
    {"N_IncomeTax", "个人所得税计算", Switch::WithLogin},
    {"N_DemandDeposit", "活期储蓄计算器", Switch::Never},
    {"N_DepositCalc", "存款计算器", Switch::ShownWithLogin},
    {"N_StockIncome", "股票收益计算器", Switch::WithLogin},
    {"N_Calculator", "计算器(&C)", Switch::Never},
    {"N_Notepad", "记事本(&N)", Switch::Never},
    {"N_Calendar", "万年历", Switch::WithLogin},
    {"N_Backup", "数据备份(&B)", Switch::WithLogin},
    {"N_Restore", "数据恢复(&R)", Switch::WithLogin},
    {"N_Plan", "理财计划", Switch::WithLogin},
    {"N_LoginLog", "登录日志", Switch::WithLogin},
    {"N_Option", "选项(&O)", Switch::WithLogin},
    {"N_Cascade", "层叠", Switch::Never},
    {"N_TileH", "水平", Switch::Never},
    {"N_TileV", "垂直", Switch::Never},
    {"N_Help", "帮助", Switch::Never},
    {"N_OnlineUpdate", "在线升级", Switch::Never},
    {"N_Support", "技术支持(&S)", Switch::Never},
    {"N_About", "关于(&A)", Switch::Never},
};

// Tool buttons and navigator links with their captions and the command they share.
struct Link {
    const char* name;
    const char* caption;
    const char* command;
};
// Each tool button names the menu command it triggers, and its enabling must mirror that
// command's. There are 14 buttons, and a later test counts the TB_ buttons on the toolbar against
// that number.
const Link kToolButtons[] = {
    {"TB_AccountManage", "帐户管理", "N_AccountManage"}, {"TB_Quorvex", "收支管理", "N_Quorvex"},
    {"TB_OnLoan", "个人贷款", "N_OnLoan"},               {"TB_Credit", "债权管理", "N_Credit"},
    {"TB_Debt", "债务管理", "N_Debt"},                   {"TB_GoodsManage", "物品管理", "N_GoodsManage"},
    {"TB_StockAccount", "证券帐户", "N_StockAccount"},   {"TB_StockHold", "持股情况", "N_StockHold"},
    {"TB_CustomerInfo", "通讯录", "N_CustomerInfo"},     {"TB_DataManage", "资料管理", "N_DataManage"},
    {"TB_PassManage", "密码管理", "N_PassManage"},       {"TB_Calendar", "万年历", "N_Calendar"},
    {"TB_Option", "选项", "N_Option"},                   {"TB_Exit", "退出系统", "N_Exit"},
};
// Navigator links are also required to hide whenever their command is invisible. A link's caption
// may differ from its command's: NL_FamilyMember reads 家庭人员, while N_FamilyMember reads 家庭成员(&F).
const Link kNavigatorLinks[] = {
    {"NL_AccountManage", "帐户管理", "N_AccountManage"}, {"NL_Quorvex", "收支管理", "N_Quorvex"},
    {"NL_GoodsManage", "物品管理", "N_GoodsManage"},     {"NL_OnLoan", "个人贷款", "N_OnLoan"},
    {"NL_Credit", "债权管理", "N_Credit"},               {"NL_Debt", "债务管理", "N_Debt"},
    {"NL_Insurance", "商业保险", "N_Insurance"},         {"NL_YearBudget", "年度预算", "N_YearBudget"},
    {"NL_StockAccount", "证券帐户管理", "N_StockAccount"}, {"NL_StockHold", "持股情况", "N_StockHold"},
    {"NL_FundHold", "持基情况", "N_FundHold"},           {"NL_StockHistory", "证券流水帐", "N_StockHistory"},
    {"NL_StockCode", "股票代码查询", "N_StockCode"},     {"NL_StockCharge", "股票交易费用设置", "N_StockCharge"},
    {"NL_HappenType", "收支分类维护", "N_HappenType"},   {"NL_GoodType", "物品分类维护", "N_GoodType"},
    {"NL_FamilyMember", "家庭人员", "N_FamilyMember"},   {"NL_CustomerInfo", "通讯录管理", "N_CustomerInfo"},
    {"NL_Bank", "银行机构", "N_Bank"},                   {"NL_DataManage", "资料管理", "N_DataManage"},
    {"NL_NoteMain", "家庭记事", "N_NoteMain"},           {"NL_CertManage", "证件管理", "N_CertManage"},
    {"NL_PassManage", "密码管理", "N_PassManage"},       {"NL_IncomeTax", "个人所得税计算", "N_IncomeTax"},
    {"NL_DepositCalc", "存款计算器", "N_DepositCalc"},   {"NL_StockIncome", "股票收益计算器", "N_StockIncome"},
    {"NL_Calculator", "计算器", "N_Calculator"},         {"NL_Notepad", "记事本", "N_Notepad"},
    {"NL_Calendar", "万年历", "N_Calendar"},             {"NL_Help", "帮助", "N_Help"},
    {"NL_Support", "技术支持", "N_Support"},             {"NL_About", "关于", "N_About"},
};

TEST_F(MainWindowTest, EveryEntryHasItsCaptionAndFollowsTheLogInState) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);

    // The logged-in pass runs first and the logged-out pass second on the same window, so the
    // second pass also proves that the entries switch back.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "logged in" : "logged out");
        main.EnableFunctions(on);
        for (const Entry& e : kMenuEntries) {
            SCOPED_TRACE(e.name);
            QAction* action = main.findChild<QAction*>(QString::fromLatin1(e.name));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->text(), QString::fromUtf8(e.caption));
            // Example for the logged-out pass: N_Login (AgainstLogin) expects enabled, N_Logout
            // (WithLogin) expects disabled, and N_Exit (Never) expects enabled.
            const bool enabled = e.sw == Switch::WithLogin ? on
                                 : e.sw == Switch::AgainstLogin ? !on
                                                                : true;
            // A hidden action also reports itself disabled.
            if (action->isVisible()) {
                EXPECT_EQ(action->isEnabled(), enabled);
            }
            // Only ShownWithLogin entries may hide, and only while logged out; every other entry
            // must stay visible in both passes.
            EXPECT_EQ(action->isVisible(), e.sw != Switch::ShownWithLogin || on);
        }
        QMenu* budget = main.findChild<QMenu*>(QStringLiteral("M_Budget"));
        ASSERT_NE(budget, nullptr);
        EXPECT_EQ(budget->title(), QStringLiteral("收支预算"));
        // The budget submenu is switched as a whole through its menu action, even though its own
        // entries are listed as Never.
        EXPECT_EQ(budget->menuAction()->isEnabled(), on);
        // The toolbar and the navigator follow the log-in state: hidden while logged out, shown
        // while logged in.
        EXPECT_EQ(main.toolBar()->isHidden(), !on);
        EXPECT_EQ(main.navigatorShown(), on);

        for (const Link& l : kToolButtons) {
            SCOPED_TRACE(l.name);
            auto* button = main.findChild<ActionLink*>(QString::fromLatin1(l.name));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QString::fromUtf8(l.caption));
            EXPECT_EQ(button->command()->objectName(), QString::fromLatin1(l.command));
            // A button's enabled state is compared with its command's, not with the log-in state
            // directly.
            EXPECT_EQ(button->isEnabled(), button->command()->isEnabled());
        }
        for (const Link& l : kNavigatorLinks) {
            SCOPED_TRACE(l.name);
            auto* link = main.findChild<ActionLink*>(QString::fromLatin1(l.name));
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->text(), QString::fromUtf8(l.caption));
            EXPECT_EQ(link->command()->objectName(), QString::fromLatin1(l.command));
            EXPECT_EQ(link->isEnabled(), link->command()->isEnabled());
            EXPECT_EQ(link->isHidden(), !link->command()->isVisible());
        }
    }
    // Checked after the logged-out pass: these two actions exist but are never visible.
    for (const char* hidden : {"N_DBConfig", "N_AccessPass"})
        EXPECT_FALSE(main.findChild<QAction*>(QString::fromLatin1(hidden))->isVisible());
    // Shortcuts: F9 logs in, F10 logs out and F1 opens help.
    EXPECT_EQ(main.findChild<QAction*>("N_Login")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(main.findChild<QAction*>("N_Logout")->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(main.findChild<QAction*>("N_Help")->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(main.findChild<ActionLink*>("TB_Quorvex")->toolTip(), QStringLiteral("个人收支管理"));
}

TEST_F(MainWindowTest, NavigatorGroupsComeInTheirOrder) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    QStringList captions;
    // The groups are listed in their expected display order, not in the order of the numbers in
    // their names: RzGroup6, captioned 证券投资, comes second.
    for (const char* name : {"RzGroup1", "RzGroup6", "RzGroup4", "RzGroup2", "RzGroup3"}) {
        auto* group = main.findChild<TRzGroup*>(QString::fromLatin1(name));
        ASSERT_NE(group, nullptr) << name;
        captions << group->caption();
    }
    EXPECT_EQ(captions, QStringList({"个人理财", "证券投资", "基础数据维护", "工具", "帮助"}));
    EXPECT_EQ(main.groupBar()->width(), 153);
}

TEST_F(MainWindowTest, LogOutClosesEveryModuleWindowAndWritesTheLogoutRow) {
    ShellWindows shell(programDir.path());
    // Armed before start(), so the zero-delay timer is already queued when the login dialog runs
    // its modal loop.
    confirmLoginWhenAsked();
    ASSERT_TRUE(shell.start());
    TFm_Main* main = shell.mainForm();
    // The window is shown normally at 1000 pixels wide, above the 900 pixels the navigator needs,
    // so the hidden navigator checked later is due to the log-out alone.
    main->showNormal();
    main->resize(1000, 700);
    EXPECT_EQ(paneText(main, "RzStatusPane1"), QStringLiteral("当前登录用户：") +
                                                    appState().CurrentUserName);
    // Two plain windows and a pending alert give the log-out windows to close and a blinking timer
    // to stop.
    for (int i = 0; i < 2; ++i) main->mdiArea()->addSubWindow(new QWidget)->show();
    main->setAlertsPending(true);

    // The prompter answers the confirmation with Yes, and the text it was asked is checked
    // afterwards.
    seams.prompter.answers = {platform::Answer::Yes};
    main->findChild<QAction*>("N_Logout")->trigger();

    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("您确信要注销吗？")});
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(appState().LoggedIn);
    EXPECT_TRUE(main->findChild<QAction*>("N_Login")->isEnabled());
    EXPECT_FALSE(main->navigatorShown());
    EXPECT_FALSE(main->findChild<QTimer*>("Tim_CreditCardAlert")->isActive());
    EXPECT_FALSE(main->findChild<QLabel*>("LblAlert")->font().bold());
    // The log-out must append a row to the login log, so the last row is read and checked for its
    // title and a LogType of 3.
    engine::Dataset log;
    ASSERT_TRUE(ui::LoadTable(log, users::kLoginLogTable, QStringLiteral(" ")));
    log.last();
    EXPECT_EQ(log.field("Title").asString(), QStringLiteral("注销系统"));
    EXPECT_EQ(log.field("LogType").asInteger(), 3);
    EXPECT_EQ(paneText(main, "RzStatusPane1"), kNotLoggedInText);
    EXPECT_TRUE(paneText(main, "RzMarqueeStatus1").isEmpty()) << "the month totals of who left";

    // Widening past 900 pixels would bring the navigator back for a logged-in user; logged out, it
    // must stay hidden.
    main->resize(1100, 700);
    EXPECT_FALSE(main->navigatorShown()) << "a logged-out window keeps the navigator hidden";
    // The main window's close is also answered with Yes.
    seams.prompter.answers = {platform::Answer::Yes};
    main->close();
}

// A module window that will not close (as one whose save failed keeps itself open).
class RefusingWindow : public QWidget {
protected:
    // Ignoring every close event keeps this window open however it is asked to close.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(MainWindowTest, ALogOutStopsWhileAWindowRefusesToClose) {
    ShellWindows shell(programDir.path());
    confirmLoginWhenAsked();
    ASSERT_TRUE(shell.start());
    TFm_Main* main = shell.mainForm();
    // The totals are shown first so the test can check that the stopped log-out leaves them as
    // they were.
    main->ShowMonthTotals();
    const QString totals = paneText(main, "RzMarqueeStatus1");
    main->mdiArea()->addSubWindow(new RefusingWindow)->show();
    engine::Dataset log;
    ASSERT_TRUE(ui::LoadTable(log, users::kLoginLogTable, QStringLiteral(" ")));
    // The row count before the log-out; a log-out that stops must not add a row.
    const int logRows = log.recordCount();

    seams.prompter.answers = {platform::Answer::Yes};
    main->findChild<QAction*>("N_Logout")->trigger();

    // The log-out is answered with Yes but stops at the refusing window: the user stays logged in,
    // and the login entry stays disabled.
    EXPECT_TRUE(appState().LoggedIn);
    EXPECT_FALSE(main->findChild<QAction*>("N_Login")->isEnabled());
    EXPECT_EQ(paneText(main, "RzStatusPane1"),
              QStringLiteral("当前登录用户：") + appState().CurrentUserName);
    EXPECT_EQ(paneText(main, "RzMarqueeStatus1"), totals);
    ASSERT_TRUE(ui::LoadTable(log, users::kLoginLogTable, QStringLiteral(" ")));
    EXPECT_EQ(log.recordCount(), logRows) << "no log-out was written";
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // Deleting the sub-window bypasses its ignored close event, so nothing refusing to close is
    // left open.
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList()) delete w;
    seams.prompter.answers = {platform::Answer::Yes};
    main->close();
}

TEST_F(MainWindowTest, MonthTotalsCountIncomeAndEverythingElseAsExpenseOfThisMonthOnly) {
    ShellWindows shell(programDir.path());
    // The clock is fixed mid-month in a leap-year February, so the row dated the 29th still falls
    // in this month.
    seams.clock.set(QDate(2024, 2, 15));
    // Armed before start(), as in the log-out tests.
    confirmLoginWhenAsked();
    ASSERT_TRUE(shell.start());
    TFm_Main* main = shell.mainForm();
    // On the empty ledger, all three figures are 0.00.
    main->ShowMonthTotals();
    EXPECT_EQ(paneText(main, "RzMarqueeStatus1"),
              QStringLiteral("本月累计收入：0.00，本月累计支出：0.00，差额：0.00"));

    engine::Dataset ledger;
    // The filter matches no row, which gives an empty dataset carrying the table's fields to
    // append to.
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QStringLiteral(" 1>2 ")));
    // Only user 1's rows within the current month count. Income is 1000.5. Expense is 200.25 plus
    // the 50 of type 其他, since any type other than 收入 counts as expense, giving 250.25. The income
    // row without money adds nothing. The March row, the January row and user 2's row are left
    // out. The difference is 1000.50 − 250.25 = 750.25.
    const struct {
        QDate date;
        const char* type;
        std::optional<double> money;
        int user;
    } rows[] = {
        {QDate(2024, 2, 1), "收入", 1000.5, 1},  {QDate(2024, 2, 29), "支出", 200.25, 1},
        {QDate(2024, 2, 10), "其他", 50, 1},      {QDate(2024, 2, 11), "收入", std::nullopt, 1},
        {QDate(2024, 3, 1), "收入", 999, 1},      {QDate(2024, 1, 31), "支出", 999, 1},
        {QDate(2024, 2, 12), "收入", 999, 2},
    };
    for (const auto& r : rows) {
        ledger.append();
        ledger.field("RecordDate").setAsDate(r.date);
        ledger.field("Type").setAsString(QString::fromUtf8(r.type));
        // Money stays unset for the row given nullopt, so a row with no amount is part of the sum.
        if (r.money) ledger.field("Money").setAsCurrency(*r.money);
        ledger.field("UserNum").setAsInteger(r.user);
        ledger.post();
    }
    // The rows are saved to the Quorvex table before the totals are shown again.
    ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));

    ShowMonthTotals();
    EXPECT_EQ(paneText(main, "RzMarqueeStatus1"),
              QStringLiteral("本月累计收入：1000.50，本月累计支出：250.25，差额：750.25"));
    seams.prompter.answers = {platform::Answer::Yes};
    main->close();
}

// Q_OBJECT gives this empty widget a class of its own in the meta-object system, which needs the
// main_window_test.moc include further down.
class Module final : public QWidget {
    Q_OBJECT
};

TEST_F(MainWindowTest, OpeningAModuleWindowTwiceBringsTheFirstForward) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.show();
    int created = 0;
    // make counts its calls, so the test can tell whether the second openModule built a new
    // window.
    const auto make = [&created] {
        ++created;
        return new Module;
    };
    Module* first = main.openModule<Module>(make);
    // A plain window is put in front, so the second call has to bring the first Module forward.
    main.mdiArea()->addSubWindow(new QWidget)->show();
    Module* again = main.openModule<Module>(make);

    EXPECT_EQ(again, first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), first);
    // Two sub-windows: the Module and the plain window, with no second Module frame.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(main.closeModuleWindows());
}

TEST_F(MainWindowTest, AModuleWindowOpensAtTheSizeItGaveItself) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.resize(1280, 800);
    main.show();
    // A window whose toolbar and list are far narrower in their size hint than the size it set.
    Module* sized = main.openModule<Module>([] {
        auto* w = new Module;
        auto* layout = new QVBoxLayout(w);
        layout->addWidget(new QLabel(QStringLiteral("列表")));
        // The size is set explicitly, well above what one label's size hint asks for.
        w->resize(680, 400);
        return w;
    });
    // Events are processed so that any resize done after showing has taken effect before the size
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(sized->size(), QSize(680, 400));
    EXPECT_TRUE(main.closeModuleWindows());
}

TEST_F(MainWindowTest, TheNavigatorGivesWayBelow900PixelsAndReturnsForALoggedInUser) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    appState().LoggedIn = true;
    main.EnableFunctions(true);
    main.show();
    // 899 pixels is one below the threshold and hides the navigator; 900 brings it back.
    main.resize(899, 632);
    EXPECT_FALSE(main.navigatorShown());
    main.resize(900, 632);
    EXPECT_TRUE(main.navigatorShown());

    // Hiding the navigator by hand writes ShowLeftBar as 0 to the user settings, and that setting
    // then wins over a window wide enough to show it.
    main.findChild<QAction*>("N_ShowNav")->trigger();
    EXPECT_FALSE(main.navigatorShown());
    EXPECT_EQ(storage::ReadUserSetting("ShowLeftBar"), "0");
    main.resize(950, 632);
    EXPECT_FALSE(main.navigatorShown()) << "ShowLeftBar is off";

    // Showing the navigator again checks the action. Each N_NavSide trigger then moves the dock to
    // the other side: first right, then back to left.
    main.findChild<QAction*>("N_ShowNav")->trigger();
    EXPECT_TRUE(main.findChild<QAction*>("N_ShowNav")->isChecked());
    main.findChild<QAction*>("N_NavSide")->trigger();
    EXPECT_EQ(main.dockWidgetArea(main.navigatorDock()), Qt::RightDockWidgetArea);
    main.findChild<QAction*>("N_NavSide")->trigger();
    EXPECT_EQ(main.dockWidgetArea(main.navigatorDock()), Qt::LeftDockWidgetArea);
}

TEST_F(MainWindowTest, MinimisedBehindTheTrayIconTheProgramLeavesTheTaskBar) {
    MainFrame frame(appPath(), false);
    TFm_Main& main = frame.main;
    main.show();
    // With the tray icon visible, a minimised window must skip the taskbar; without the icon it
    // must stay there. In both cases the restored window is back on the taskbar.
    const struct {
        bool trayShown;
        bool skipsWhileMinimised;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trayShown);
        main.trayIcon()->setVisible(c.trayShown);
        main.showMinimized();
        EXPECT_EQ(platform::SkipsTaskbar(main.windowHandle()), c.skipsWhileMinimised);
        main.showNormal();
        EXPECT_FALSE(platform::SkipsTaskbar(main.windowHandle()));
    }
}

TEST_F(MainWindowTest, ABackgroundPictureIsReadInAnyFormatByItsContent) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Some extensions do not match the data (e.bmp and f.jpg hold PNG), so loading has to go by
    // content. g.gif holds plain text and must give a null image, as must a missing file.
    const struct {
        const char* file;
        const char* writtenAs;  // null: not a picture
    } cases[] = {
        {"a.JPG", "JPEG"}, {"b.jpeg", "JPEG"}, {"c.png", "PNG"}, {"d.bmp", "BMP"},
        {"e.bmp", "PNG"},  {"f.jpg", "PNG"},   {"g.gif", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = programDir.filePath(QString::fromLatin1(c.file));
        if (c.writtenAs) {
            ASSERT_TRUE(image.save(path, c.writtenAs));
        } else {
            writeBytes(path, "GIF89a but not really");
        }
        // A loaded picture must keep the 8 by 6 size it was written with.
        const QImage shown = LoadBackgroundPicture(path);
        EXPECT_EQ(!shown.isNull(), c.writtenAs != nullptr);
        if (c.writtenAs) {
            EXPECT_EQ(shown.size(), image.size());
        }
    }
    EXPECT_TRUE(LoadBackgroundPicture(programDir.filePath("missing.bmp")).isNull());
}

TEST_F(MainWindowTest, ApplyBackgroundShowsTheUsersPictureInItsModeOrNone) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = programDir.filePath("wall.JPG");
    ASSERT_TRUE(image.save(path, "JPEG"));

    // The mode text has spaces around the digit; 2 is read as Stretch.
    storage::WriteUserSetting("BackGroundFile", path);
    storage::WriteUserSetting("BackGroundMode", " 2 ");
    main.applyBackground();
    EXPECT_FALSE(main.wallPaper()->picture().isNull());
    EXPECT_EQ(main.wallPaper()->mode(), WallpaperMode::Stretch);
    // applyBackground also writes the program version into the SysInfo section of the system
    // parameter file.
    EXPECT_EQ(platform::ReadIniString(appState().SysParamIniFile, "SysInfo", "Version"),
              storage::GetAppVersion());

    // A text that is not a mode leaves the mode as it was, here Stretch.
    storage::WriteUserSetting("BackGroundMode", "-1");
    main.applyBackground();
    EXPECT_EQ(main.wallPaper()->mode(), WallpaperMode::Stretch) << "not a mode: kept";

    // An empty file name clears the picture.
    storage::WriteUserSetting("BackGroundFile", "");
    main.applyBackground();
    EXPECT_TRUE(main.wallPaper()->picture().isNull());
}

TEST_F(MainWindowTest, BackgroundModeTextsSelectAModeOrKeepTheCurrentOne) {
    const struct {
        const char* text;
        WallpaperMode expected;
    } cases[] = {{"0", WallpaperMode::Center}, {"1", WallpaperMode::Tile},
                 {"2", WallpaperMode::Stretch}, {"3", WallpaperMode::TopLeft},
                 {"4", WallpaperMode::Center},  {"-1", WallpaperMode::Center},
                 {"", WallpaperMode::Center},   {"x", WallpaperMode::Center}};
    for (const auto& c : cases)
        EXPECT_EQ(WallpaperModeFromText(c.text, WallpaperMode::Center), c.expected) << c.text;
}

TEST_F(MainWindowTest, SkinsColourTheFrameAndMinusOneSwitchesStylingOff) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    // For each skin, the table gives the group bar colour, the first group's colour, the status
    // panes' colour and whether a SkinStyle is installed. Skin -1 keeps skin 0's colours but
    // installs no style, and skins 2 and 5 share all three colours.
    const struct {
        int skin;
        const char* bar;
        const char* groups;
        const char* panes;
        bool styled;
    } cases[] = {
        {-1, "#6b85dc", "#d6dff7", "#d6dff7", false}, {0, "#6b85dc", "#d6dff7", "#d6dff7", true},
        {1, "#5296ff", "#c0d8ff", "#e8e8e8", true},   {2, "#bebebe", "#ebebeb", "#f1f1f0", true},
        {3, "#bee277", "#e7f3d3", "#f1f1f0", true},   {4, "#b6c3de", "#e3eefd", "#e8e8e8", true},
        {5, "#bebebe", "#ebebeb", "#f1f1f0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skin);
        main.applySkin(c.skin);
        const SkinStyle* style = InstalledSkinStyle();
        EXPECT_EQ(style != nullptr, c.styled);
        if (style) { EXPECT_EQ(style->shades().pane.name(), c.panes); }
        // The same skin must colour the group bar, the first navigator group and all five status
        // panes.
        EXPECT_EQ(main.groupBar()->palette().color(QPalette::Window).name(), c.bar);
        EXPECT_EQ(main.findChild<TRzGroup*>("RzGroup1")->palette().color(QPalette::Window).name(),
                  c.groups);
        for (const char* pane : {"RzStatusPane1", "RzClockStatus1", "RzStatusPane2",
                                 "RzGlyphStatus2", "RzMarqueeStatus1"})
            EXPECT_EQ(main.findChild<QWidget*>(pane)->palette().color(QPalette::Window).name(),
                      c.panes)
                << pane;
    }
    // Skin 4 is set first, so any change made by the unknown skin 9 would show as a different
    // application style.
    main.applySkin(4);
    const QStyle* before = QApplication::style();
    main.applySkin(9);
    EXPECT_EQ(QApplication::style(), before) << "an unknown skin changes nothing";
}

TEST_F(MainWindowTest, TheAlertLabelBlinksUntilClicked) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    int opened = 0;
    // The opener is replaced by a counter, so the click below can be checked without opening a
    // window.
    main.setAlertWindowOpener([&opened] { ++opened; });
    auto* label = main.findChild<QLabel*>("LblAlert");
    auto* timer = main.findChild<QTimer*>("Tim_CreditCardAlert");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("近期提醒"));
    EXPECT_EQ(timer->interval(), 500);

    main.setAlertsPending(true);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    // timeout is emitted directly instead of waiting for the 500 ms interval. Each emission swaps
    // between bold red and plain black.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_FALSE(label->font().bold()) << "a tick swaps the look";
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    EXPECT_TRUE(label->font().bold());

    // A left-button release on the label counts as the click. It stops the timer, keeps the
    // current bold look and calls the opener once.
    const QPointF at(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, label->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(label->font().bold()) << "the label keeps its look";
    EXPECT_EQ(opened, 1);

    // Clearing the pending alerts restores the plain font.
    main.setAlertsPending(false);
    EXPECT_FALSE(label->font().bold());
}

TEST_F(MainWindowTest, CalculatorAndNotepadStartTheFirstInstalledProgramOrReportFailure) {
    // Only kcalc and xcalc count as installed. The launcher must record exactly one program,
    // kcalc, the first match in CalculatorPrograms() order.
    const QStringList installed = {"kcalc", "xcalc"};
    const auto isInstalled = [&installed](const QString& p) { return installed.contains(p); };
    EXPECT_TRUE(StartFirstInstalled(CalculatorPrograms(), isInstalled));
    ASSERT_EQ(seams.launcher.programs.size(), 1u);
    EXPECT_EQ(seams.launcher.programs[0].first, "kcalc");

    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    const QByteArray path = qgetenv("PATH");
    // PATH is pointed at programDir, which holds no calculator or notepad, so both entries fail
    // with their own messages. PATH is restored before the checks.
    qputenv("PATH", programDir.path().toLocal8Bit());
    main.findChild<QAction*>("N_Calculator")->trigger();
    main.findChild<QAction*>("N_Notepad")->trigger();
    qputenv("PATH", path);
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({QStringLiteral("运行计算器失败！"), QStringLiteral("运行记事本失败！")}));
}

TEST_F(MainWindowTest, TheHelpContentsComeFromTheHelpSourcesAndNameTheirPages) {
    const QString sources = QStringLiteral(PELMORA_SOURCE_DIR "/docs/help/");
    // The shipped contents file is read from the source tree: one top topic with three pages below
    // it.
    const std::vector<HelpTopic> topics = ReadHelpContents(sources + "Finance.hhc");
    const std::vector<HelpTopic> expected = {
        {"Pelmora个人理财系统", "index.htm",
         {{"开始使用", "start.htm", {}}, {"数据文件与备份", "data.htm", {}}, {"快捷键", "keys.htm", {}}}}};
    EXPECT_EQ(topics, expected);
    // The top page and the third subpage must exist as files next to the contents file.
    for (const HelpTopic* topic : {&topics.at(0), &topics.at(0).topics.at(2)})
        EXPECT_TRUE(QFileInfo::exists(sources + topic->page)) << topic->page.toStdString();

    const QString contents = programDir.filePath("c.hhc");
    // A hand-written contents file with mixed-case OBJECT tags, an entity inside a name, a topic
    // without a Local page and nesting three levels deep. F follows the outer list and lands at
    // the top level.
    writeBytes(contents, R"(<ul><li><object type="text/sitemap"><param name="Name" value="A &amp; B">
        </object><ul><li><OBJECT type="text/sitemap"><param name="Name" value="C">
        <param name="Local" value="c.htm"></OBJECT><ul><li><object type="text/sitemap">
        <param name="Name" value="D"><param name="Local" value="d.htm"></object></ul>
        <li><object type="text/sitemap"><param name="Name" value="E"><param name="Local"
        value="e.htm"></object></ul><li><object type="text/sitemap"><param name="Name"
        value="F"><param name="Local" value="f.htm"></object></ul>)");
    const std::vector<HelpTopic> nested = {
        {"A & B", "", {{"C", "c.htm", {{"D", "d.htm", {}}}}, {"E", "e.htm", {}}}},
        {"F", "f.htm", {}}};
    EXPECT_EQ(ReadHelpContents(contents), nested);
    // A missing contents file yields no topics at all.
    EXPECT_TRUE(ReadHelpContents(programDir.filePath("missing.hhc")).empty());
}

TEST_F(MainWindowTest, HelpShowsItsContentsAndPagesInAWindowOfItsOwn) {
    MainFrame frame(appPath(), false);
    TFm_Main& main = frame.main;
    // The help folder has no files yet, so the entry opens no window and reports the missing
    // contents file.
    main.findChild<QAction*>("N_Help")->trigger();
    EXPECT_EQ(Fm_Help(), nullptr);
    EXPECT_EQ(seams.prompter.texts(), QStringList{HelpMissingText(HelpContentsFile())});

    // Copying the shipped help files into the help folder makes the second try succeed.
    ASSERT_TRUE(QDir().mkpath(HelpFolder()));
    for (const QFileInfo& file : QDir(QStringLiteral(PELMORA_SOURCE_DIR "/docs/help")).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(file.filePath(), HelpFolder() + file.fileName()));
    main.findChild<QAction*>("N_Help")->trigger();
    TFm_Help* help = Fm_Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->currentPage(), "index.htm");
    auto* contents = help->findChild<QTreeWidget*>("TV_Contents");
    auto* page = help->findChild<QTextBrowser*>("HelpPage");
    ASSERT_EQ(contents->topLevelItemCount(), 1);
    ASSERT_EQ(contents->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(contents->topLevelItem(0)->child(2)->text(0), "快捷键");
    EXPECT_TRUE(page->toPlainText().contains("全家人共用一个数据文件"));

    // Selecting a contents item loads its page into the browser.
    contents->setCurrentItem(contents->topLevelItem(0)->child(1));
    EXPECT_EQ(help->currentPage(), "data.htm");
    EXPECT_TRUE(page->toPlainText().startsWith("数据文件与备份"));
    // A link between pages stays in the window and follows the contents; any other address
    // goes to the desktop.
    Q_EMIT page->anchorClicked(QUrl("keys.htm"));
    EXPECT_EQ(help->currentPage(), "keys.htm");
    EXPECT_EQ(contents->currentItem()->text(0), "快捷键");
    // An address outside the help pages goes to the launcher.
    Q_EMIT page->anchorClicked(QUrl("https://www.pelmora.example/faq"));
    EXPECT_EQ(seams.launcher.urls, QStringList{"https://www.pelmora.example/faq"});

    // The navigator's and the tray menu's entries bring the same window forward.
    main.findChild<QToolButton*>("NL_Help")->click();
    main.findChild<QAction*>("PM_Help")->trigger();
    EXPECT_EQ(Fm_Help(), help);
    // Exactly one help window is among the main window's descendants, so it belongs to the main
    // window even though it is shown as a window of its own.
    EXPECT_EQ(main.findChildren<TFm_Help*>().size(), 1) << "goes with the main window";
}

TEST_F(MainWindowTest, AnAddressThatCannotBeOpenedIsShownToTheUser) {
    MainFrame frame(appPath(), false);
    TFm_Main& main = frame.main;
    // With the launcher failing, both the menu entry and the tray menu entry for support warn with
    // the same text, which ends with a newline and the address.
    seams.launcher.succeeds = false;
    main.findChild<QAction*>("N_Support")->trigger();
    main.findChild<QAction*>("PM_Support")->trigger();
    const QString shown = OpenAddressFailedText(TFm_About::webAddress());
    EXPECT_TRUE(shown.endsWith("\n" + TFm_About::webAddress()));
    EXPECT_EQ(seams.prompter.texts(), QStringList({shown, shown}));
    EXPECT_EQ(seams.prompter.asked.at(0).kind, platform::MessageKind::Warning);

    // Once the launcher succeeds, no new message appears. The launcher has recorded three
    // addresses: the two failed tries and this one.
    seams.launcher.succeeds = true;
    main.findChild<QAction*>("N_Support")->trigger();
    EXPECT_EQ(seams.prompter.texts().size(), 2);
    EXPECT_EQ(seams.launcher.urls.size(), 3);
}

TEST_F(MainWindowTest, WeekdayNamesStartTheWeekOnSunday) {
    const QDate sunday(2024, 6, 2);
    const QStringList names = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // Seven days counted from a Sunday must map to the names in Sunday-first order.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(WeekdayText(sunday.addDays(i)), names[i]);
}

TEST_F(MainWindowTest, CheckTreeviewReportsTickedNodesOnly) {
    TCheckTreeview tree;
    QTreeWidgetItem* root = tree.addNode(nullptr, "收入");
    QTreeWidgetItem* child = tree.addNode(root, "工资");
    // A new node starts unticked.
    EXPECT_FALSE(TCheckTreeview::IsNodeChecked(child));
    // Opened with the right arrow key on its parent, then ticked with a click and the space bar.
    tree.show();
    const QModelIndex rootIndex = tree.model()->index(0, 0);
    // The root is clicked first so that it is current when the right arrow key expands it.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::clickItem(&tree, rootIndex));
    QTest::keyClick(&tree, Qt::Key_Right);
    ASSERT_TRUE(root->isExpanded());
    ASSERT_NO_FATAL_FAILURE(
        pelmora::test::toggleCheck(&tree, tree.model()->index(0, 0, rootIndex)));
    // Ticking the child leaves its parent unticked, and a null item counts as unticked.
    EXPECT_TRUE(TCheckTreeview::IsNodeChecked(child));
    EXPECT_FALSE(TCheckTreeview::IsNodeChecked(root));
    EXPECT_FALSE(TCheckTreeview::IsNodeChecked(nullptr));
}

}  // namespace
}  // namespace pelmora::shell::test

#include "main_window_test.moc"
namespace pelmora::shell::test {
namespace {

// The font of every widget of the main window, by object name (unnamed ones by class).
QMap<QString, QString> fontsOf(QWidget* main) {
    QMap<QString, QString> fonts;
    for (QWidget* w : main->findChildren<QWidget*>()) {
        // Unnamed widgets of one class share a key, so only the last one found of each class is
        // kept. Each value joins the font family, the point size and a "b" when bold.
        const QString name = w->objectName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->objectName();
        fonts[name] = w->font().family() + QString::number(w->font().pointSizeF()) +
                      (w->font().bold() ? "b" : "");
    }
    return fonts;
}

TEST_F(MainWindowTest, ASkinSetAtRunTimeLooksAsAfterARestart) {
    // For each skin, one window gets it straight away, and another gets skin 5 first and then this
    // skin. Both must end with the same fonts on every widget.
    for (int skin : {-1, 0, 3, 5}) {
        SCOPED_TRACE(skin);
        RecordingHooks hooks;
        Startup startup(hooks, appPath());
        TFm_Main restarted(startup);
        restarted.applySkin(skin);
        restarted.show();
        // Both windows are built on the same Startup.
        TFm_Main running(startup);
        running.applySkin(5);
        running.show();
        running.applySkin(skin);
        QCoreApplication::processEvents();
        EXPECT_EQ(fontsOf(&running), fontsOf(&restarted));
        // Menus pop up in the menu bar's font.
        for (const QMenu* menu : running.findChildren<QMenu*>())
            EXPECT_EQ(menu->font(), running.menuBar()->font()) << menu->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, NoStatusPaneClipsItsText) {
    MainFrame frame(appPath(), false);
    TFm_Main& main = frame.main;
    main.applySkin(5);
    main.show();
    // A long user name and a pending alert give the panes longer texts than their defaults.
    appState().CurrentUserName = QStringLiteral("系统管理员之一");
    appState().LoggedIn = true;
    main.setAlertsPending(true);
    for (int skin : {-1, 0, 1, 2, 3, 4, 5, 99}) {
        SCOPED_TRACE(skin);
        if (skin == 99)  // a larger font than the design's
            main.setFont(ui::FormFont(12));
        else
            main.applySkin(skin);
        QCoreApplication::processEvents();
        for (const char* name : {"RzStatusPane1", "RzClockStatus1", "RzStatusPane2", "LblAlert"}) {
            const auto* pane = main.findChild<QLabel*>(QString::fromLatin1(name));
            // A pane passes when its text, measured in the pane's own font, fits within its
            // contents rectangle.
            EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()),
                      pane->contentsRect().width())
                << name << " " << pane->text().toStdString();
        }
    }
}

// Pixels of `area` that stand out from its most common colour (the text drawn on it).
int inkPixels(const QImage& image, const QRect& area) {
    // The first pass counts each colour, and the most frequent one is taken as the background. The
    // second pass counts the pixels whose grey level differs from it by more than 90 of 255.
    QMap<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    const QColor ground(std::max_element(counts.begin(), counts.end()).key());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(ground.rgb())) > 90) ++ink;
    return ink;
}

TEST_F(MainWindowTest, SelectedItemsStayReadableInEverySkin) {
    MainFrame frame(appPath(), false);
    TFm_Main& main = frame.main;
    main.show();
    for (int skin : {-1, 0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(skin);
        main.applySkin(skin);
        // A drop-down list of a dialog the main window owns, as the login's user list.
        QDialog dialog(&main);
        auto* list = new QComboBox(&dialog);
        list->addItems({"Admin", "jiajiajia", "yi"});
        list->setCurrentIndex(1);
        dialog.show();
        list->showPopup();
        QAbstractItemView* view = list->view();
        // The mouse is moved onto the current row so that it shows as hovered as well as selected.
        QTest::mouseMove(view->viewport(), view->visualRect(view->currentIndex()).center());
        QCoreApplication::processEvents();
        const QImage shown = view->viewport()->grab().toImage();
        // Inside the row, away from any frame drawn round it.
        const QRect row =
            view->visualRect(view->currentIndex()).adjusted(4, 4, -4, -4) & shown.rect();
        ASSERT_FALSE(row.isEmpty());
        EXPECT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
        // More than 40 contrasting pixels inside the row mean its text stands out against the
        // highlight.
        EXPECT_GT(inkPixels(shown, row), 40) << "the chosen entry's text shows";
        list->hidePopup();
    }
}

TEST_F(MainWindowTest, TheNavigatorShowsTheBarColourBetweenItsGroupsAndScrollsBesideThem) {
    MainFrame frame(appPath(), true);
    TFm_Main& main = frame.main;
    main.resize(900, 632);  // too short for every group: the navigator scrolls
    main.show();
    TRzGroupBar* bar = main.groupBar();
    const auto* first = main.findChild<TRzGroup*>("RzGroup1");
    const auto* second = main.findChild<TRzGroup*>("RzGroup6");
    for (int skin : {-1, 0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(skin);
        main.applySkin(skin);
        QCoreApplication::processEvents();
        const QImage shown = bar->grab().toImage();
        // x is the middle of the first group, and y is halfway between its bottom and the top of
        // the second group, which is the gap between them.
        const int x = first->mapTo(bar, first->rect().center()).x();
        const int y = (first->mapTo(bar, first->rect().bottomLeft()).y() +
                       second->mapTo(bar, QPoint(0, 0)).y()) / 2;
        EXPECT_EQ(QColor(shown.pixel(x, y)), bar->palette().color(QPalette::Window));
        // frameColors gives the navigator bar colour expected for each skin, and the bar's palette
        // must match it.
        EXPECT_EQ(bar->palette().color(QPalette::Window), frameColors(skin)->navigatorBar);

        // If there are several vertical scroll bars, the last one found is used.
        const QScrollBar* scroll = nullptr;
        for (const QScrollBar* s : bar->findChildren<QScrollBar*>())
            if (s->orientation() == Qt::Vertical) scroll = s;
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(scroll->isVisible());
        // Each visible group must end to the left of the scroll bar rather than under it.
        for (const TRzGroup* group : bar->findChildren<TRzGroup*>()) {
            if (!group->isVisible()) continue;
            EXPECT_LT(group->mapTo(bar, QPoint(group->width() - 1, 0)).x(),
                      scroll->mapTo(bar, QPoint(0, 0)).x())
                << group->objectName().toStdString() << " ends under the scroll bar";
        }
    }
}

TEST_F(MainWindowTest, EveryToolButtonHasTheSameIconSizeAndCaptionPlace) {
    MainFrame frame(appPath(), true);
    TFm_Main& main = frame.main;
    main.show();
    // Only children whose object names start with TB_ count; there are 14, as in kToolButtons.
    const QList<QToolButton*> buttons = main.toolBar()->findChildren<QToolButton*>(
        QRegularExpression("^TB_"));
    ASSERT_EQ(buttons.size(), 14);
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_EQ(button->iconSize(), QSize(24, 24));
        // The icon must really supply 24 by 24 pixels, not just be set to display at that size.
        EXPECT_EQ(button->icon().actualSize(button->iconSize()), QSize(24, 24));
        EXPECT_EQ(button->size(), QSize(55, 51));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    }
}

}  // namespace
}  // namespace pelmora::shell::test
