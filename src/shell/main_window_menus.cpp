// The main window's commands: the main menu, the tool bar, the navigator's groups and links and
// the tray icon's menu, all running the same named actions.

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <algorithm>

#include "balance_sheet/balance_sheet_window.h"
#include "budgets/budget_exec_dialog.h"
#include "budgets/budget_manage_window.h"
#include "budgets/budget_set_dialog.h"
#include "calendar/calendar_window.h"
#include "certificates/cert_manage_window.h"
#include "contacts/customer_info_window.h"
#include "documents/data_manage_window.h"
#include "documents/note_main_window.h"
#include "goods/good_type_dialog.h"
#include "goods/goods_manage_window.h"
#include "ledger/account_manage_window.h"
#include "ledger/custom_field_dialog.h"
#include "ledger/happen_type_window.h"
#include "ledger/ledger_window.h"
#include "ledger/plan_window.h"
#include "ledger/reference_list_window.h"
#include "liabilities/accrual_calc_dialog.h"
#include "liabilities/active_accrual_calc_dialog.h"
#include "liabilities/claims_window.h"
#include "liabilities/income_tax_dialog.h"
#include "liabilities/insurance_window.h"
#include "liabilities/loan_manage_window.h"
#include "liabilities/onloan_window.h"
#include "securities/fund_window.h"
#include "securities/stock_account_window.h"
#include "securities/stock_charge_set_dialog.h"
#include "securities/stock_code_window.h"
#include "securities/stock_history_window.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_income_calc_dialog.h"
#include "shell/about_dialog.h"
#include "shell/artwork.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "stats/statistics_windows.h"
#include "storage/app_state.h"
#include "ui/named_widgets.h"
#include "users/edit_pass_dialog.h"
#include "users/lock_window.h"
#include "users/login_log_window.h"

namespace pelmora::shell {
namespace {

// The tool buttons' designed size; narrower where the window is too narrow for all of them.
constexpr QSize kToolButtonSize(55, 51);

// One tool button: the object name of the menu action it runs, the button's own object name, the
// caption under its icon, the style's standard icon, and whether a separator follows it on the
// bar.
struct ToolDef {
    const char* command;
    const char* name;
    QString caption;
    QStyle::StandardPixmap icon;
    bool separatorAfter;
};

// One navigator link: the object name of the menu action it runs and the caption shown for it.
struct LinkDef {
    const char* command;
    QString caption;
};

// One navigator group: its object name, its caption and its links in the order they are listed.
struct GroupDef {
    const char* name;
    QString caption;
    std::vector<LinkDef> links;
};

// The icon with a picture of every size the frame shows (16 in menus and the navigator, 24 on
// the tool bar), each the largest the source offers, scaled where it has none that large: some
// of the style's icons stop at 16 pixels and would leave their tool button with a small picture
// and a caption higher than the rest.
QIcon inEverySize(const QIcon& source) {
    QIcon icon;
    // Asking for 64×64 gives the biggest picture the source has up to that size, so this is the
    // fallback to scale from.
    const QPixmap largest = source.pixmap(QSize(64, 64));
    for (const int side : {16, 24}) {
        QPixmap picture = source.pixmap(QSize(side, side));
        // Only a picture smaller than the side in both directions is replaced. For example, a
        // source that stops at 16 pixels gives a 16×16 picture for side 24. That picture is
        // swapped for the 16-pixel one scaled up to 24, keeping its aspect ratio.
        if (picture.width() < side && picture.height() < side)
            picture = largest.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

// The action belongs to the window and is added to no widget here. Its object name is the key that
// buildToolBar, buildNavigator, fillWindowMenu and connectCommands use with findChild to reach it.
QAction* TFm_Main::command(const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Must run before buildToolBar, buildNavigator and connectCommands, because they look up the
// actions created here by object name.
void TFm_Main::buildMenus() {
    QMenuBar* bar = menuBar();
    // Top-level menus are named so that they too can be found by object name.
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto item = [this](QMenu* m, const char* name, const QString& caption) {
        QAction* a = command(name, caption);
        m->addAction(a);
        return a;
    };

    QMenu* system = menu("M_System", QStringLiteral("系统(&Y)"));
    item(system, "N_Login", QStringLiteral("登录(&L)"))->setShortcut(Qt::Key_F9);
    item(system, "N_EditPass", QStringLiteral("修改密码(&E)"));
    item(system, "N_Logout", QStringLiteral("注销(&O)"))->setShortcut(Qt::Key_F10);
    system->addSeparator();
    item(system, "N_NavSide", QStringLiteral("导航栏切换(左/右)"));
    item(system, "N_ShowNav", QStringLiteral("导航栏(&H)"))->setCheckable(true);
    system->addSeparator();
    item(system, "N_YearEnd", QStringLiteral("年终结转"));
    item(system, "N_History", QStringLiteral("查看历史数据"));
    system->addSeparator();
    item(system, "N_Exit", QStringLiteral("退出系统(&X)"));

    QMenu* finance = menu("M_Finance", QStringLiteral("个人理财(&F)"));
    item(finance, "N_AccountManage", QStringLiteral("帐户管理(&A)"));
    item(finance, "N_Quorvex", QStringLiteral("收支管理(&I)"));
    item(finance, "N_CustomField", QStringLiteral("收支自定义字段设置"));
    finance->addSeparator();
    item(finance, "N_GoodsManage", QStringLiteral("物品管理(&G)"));
    finance->addSeparator();
    item(finance, "N_OnLoan", QStringLiteral("个人贷款(&O)"));
    item(finance, "N_Credit", QStringLiteral("债权管理(&C)"));
    item(finance, "N_Debt", QStringLiteral("债务管理(&D)"));
    // Despite its "M_" prefix, this is a plain action, not a menu. connectCommands opens
    // TFm_Onloan from it.
    item(finance, "M_Onloan", QStringLiteral("个人借贷管理"));
    item(finance, "N_Insurance", QStringLiteral("商业保险"));
    finance->addSeparator();
    // The budget submenu hangs off the finance menu, not off the bar, so the menu helper is not
    // used and its name is set by hand. Its menu action is what the log-in state switches.
    QMenu* budget = finance->addMenu(QStringLiteral("收支预算"));
    budget->setObjectName(QStringLiteral("M_Budget"));
    item(budget, "N_MonthBudgetSet", QStringLiteral("月度预算设置"));
    item(budget, "N_MonthBudgetExec", QStringLiteral("月度预算执行情况"));
    item(budget, "N_YearBudget", QStringLiteral("年度预算管理"));
    // Goes back into the finance menu after the budget submenu, so it appears below that submenu.
    item(finance, "N_BalanceSheet", QStringLiteral("资产负债"));

    QMenu* stock = menu("M_Stock", QStringLiteral("证券投资"));
    item(stock, "N_StockAccount", QStringLiteral("证券帐户管理"));
    item(stock, "N_StockHold", QStringLiteral("持股情况"));
    item(stock, "N_FundHold", QStringLiteral("持基情况"));
    item(stock, "N_StockHistory", QStringLiteral("证券流水帐"));
    stock->addSeparator();
    item(stock, "N_StockCode", QStringLiteral("股票代码查询"));
    item(stock, "N_StockCharge", QStringLiteral("股票交易费用设置"));

    QMenu* base = menu("M_Base", QStringLiteral("基础数据维护(&B)"));
    item(base, "N_HappenType", QStringLiteral("收支分类维护(&I)"));
    item(base, "N_GoodType", QStringLiteral("物品分类维护(&G)"));
    base->addSeparator();
    item(base, "N_FamilyMember", QStringLiteral("家庭成员(&F)"));
    item(base, "N_CustomerInfo", QStringLiteral("通讯录管理"));
    item(base, "N_Bank", QStringLiteral("银行机构(&B)"));

    QMenu* tools = menu("M_Tools", QStringLiteral("工具(&T)"));
    item(tools, "N_DataManage", QStringLiteral("资料管理"));
    item(tools, "N_NoteMain", QStringLiteral("家庭记事"));
    item(tools, "N_CertManage", QStringLiteral("证件管理"));
    item(tools, "N_PassManage", QStringLiteral("密码管理"));
    tools->addSeparator();
    item(tools, "N_IncomeTax", QStringLiteral("个人所得税计算"));
    item(tools, "N_DemandDeposit", QStringLiteral("活期储蓄计算器"));
    item(tools, "N_DepositCalc", QStringLiteral("存款计算器"));
    item(tools, "N_StockIncome", QStringLiteral("股票收益计算器"));
    tools->addSeparator();
    item(tools, "N_Calculator", QStringLiteral("计算器(&C)"));
    item(tools, "N_Notepad", QStringLiteral("记事本(&N)"));
    tools->addSeparator();
    item(tools, "N_Calendar", QStringLiteral("万年历"));

    QMenu* functions = menu("M_SysFunction", QStringLiteral("系统功能(&G)"));
    item(functions, "N_Backup", QStringLiteral("数据备份(&B)"));
    item(functions, "N_Restore", QStringLiteral("数据恢复(&R)"));
    functions->addSeparator();
    item(functions, "N_Plan", QStringLiteral("理财计划"));
    item(functions, "N_LoginLog", QStringLiteral("登录日志"));
    functions->addSeparator();
    item(functions, "N_Option", QStringLiteral("选项(&O)"));
    item(functions, "N_DBConfig", QStringLiteral("数据库连接配置(&C)"))->setVisible(false);
    item(functions, "N_AccessPass", QStringLiteral("设置访问密码"))->setVisible(false);

    // The window menu is rebuilt each time it is about to open, so its list matches the open
    // module windows. The first fill also creates N_Cascade, N_TileH and N_TileV, so
    // connectCommands can find them before the menu is ever opened.
    windowMenu_ = menu("WindowMenu", QStringLiteral("窗口(&W)"));
    connect(windowMenu_, &QMenu::aboutToShow, this, &TFm_Main::fillWindowMenu);
    fillWindowMenu();

    QMenu* help = menu("M_Help", QStringLiteral("帮助(&H)"));
    item(help, "N_Help", QStringLiteral("帮助"))->setShortcut(Qt::Key_F1);
    item(help, "N_OnlineUpdate", QStringLiteral("在线升级"));
    item(help, "N_Support", QStringLiteral("技术支持(&S)"));
    help->addSeparator();
    item(help, "N_About", QStringLiteral("关于(&A)"));
}

void TFm_Main::fillWindowMenu() {
    // The window entries come from addAction(text), so they belong to the menu, and clear()
    // deletes them. The three fixed actions belong to the window, so clear() only takes them off
    // the menu, which is why they are looked up again below.
    windowMenu_->clear();
    auto fixed = [this](const char* name, const QString& caption) {
        QAction* a = findChild<QAction*>(QString::fromLatin1(name));
        // Creates each fixed action only on the first fill; later fills reuse it, so its
        // connection from connectCommands is kept.
        if (!a) a = command(name, caption);
        windowMenu_->addAction(a);
    };
    fixed("N_Cascade", QStringLiteral("层叠"));
    fixed("N_TileH", QStringLiteral("水平"));
    fixed("N_TileV", QStringLiteral("垂直"));
    // Creation order, so a window keeps its number however the windows are stacked.
    const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    windowMenu_->addSeparator();
    int number = 1;
    // For example, windows titled "A" and "B" give "&1 A" and "&2 B", so the digit becomes each
    // entry's accelerator. Only the active window's entry is checked.
    for (QMdiSubWindow* sub : windows) {
        QAction* entry = windowMenu_->addAction(
            QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(sub == mdiArea_->activeSubWindow());
        connect(entry, &QAction::triggered, this,
                [sub] { ui::ActivateModuleWindow(sub); });
    }
}

// Hidden and minimised windows are left out. Horizontal stacks the rest in full-width strips from
// top to bottom; Vertical puts them side by side in full-height columns.
void TFm_Main::tileModuleWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized()) windows << sub;
    if (windows.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        // Takes a maximised window out of that state so the geometry set next holds.
        windows[i]->showNormal();
        if (orientation == Qt::Horizontal) {
            // Integer division leaves the remainder unused. For example, a height of 500 with 3
            // windows gives strips 166 high at 0, 166 and 332, leaving 2 pixels free at the
            // bottom.
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

// Each tool is a fixed-size ActionLink built on the menu's action, not a plain tool-bar action, so
// fitToolBar can narrow the buttons together.
void TFm_Main::buildToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("工具栏"), this);
    toolBar_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setIconSize(QSize(24, 24));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    QStyle* s = style();
    // The order here is the order on the bar. The separators fall after 收支管理, 物品管理, 持股情况 and 选项.
    const ToolDef tools[] = {
        {"N_AccountManage", "TB_AccountManage", QStringLiteral("帐户管理"), QStyle::SP_DirHomeIcon, false},
        {"N_Quorvex", "TB_Quorvex", QStringLiteral("收支管理"), QStyle::SP_FileDialogDetailedView, true},
        {"N_OnLoan", "TB_OnLoan", QStringLiteral("个人贷款"), QStyle::SP_DriveHDIcon, false},
        {"N_Credit", "TB_Credit", QStringLiteral("债权管理"), QStyle::SP_ArrowUp, false},
        {"N_Debt", "TB_Debt", QStringLiteral("债务管理"), QStyle::SP_ArrowDown, false},
        {"N_GoodsManage", "TB_GoodsManage", QStringLiteral("物品管理"), QStyle::SP_DirIcon, true},
        {"N_StockAccount", "TB_StockAccount", QStringLiteral("证券帐户"), QStyle::SP_ComputerIcon, false},
        {"N_StockHold", "TB_StockHold", QStringLiteral("持股情况"), QStyle::SP_FileDialogListView, true},
        {"N_CustomerInfo", "TB_CustomerInfo", QStringLiteral("通讯录"), QStyle::SP_DirLinkIcon, false},
        {"N_DataManage", "TB_DataManage", QStringLiteral("资料管理"), QStyle::SP_FileIcon, false},
        {"N_PassManage", "TB_PassManage", QStringLiteral("密码管理"), QStyle::SP_DialogSaveButton, false},
        {"N_Calendar", "TB_Calendar", QStringLiteral("万年历"), QStyle::SP_FileDialogInfoView, false},
        {"N_Option", "TB_Option", QStringLiteral("选项"), QStyle::SP_FileDialogContentsView, true},
        {"N_Exit", "TB_Exit", QStringLiteral("退出系统"), QStyle::SP_DialogCloseButton, false},
    };
    for (const ToolDef& t : tools) {
        QAction* action = findChild<QAction*>(QString::fromLatin1(t.command));
        // The icon is set on the shared action itself, so the menu entry of the same command shows
        // it too.
        action->setIcon(inEverySize(s->standardIcon(t.icon)));
        auto* button = new ActionLink(action, t.caption, toolBar_);
        button->setObjectName(QString::fromLatin1(t.name));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(action->icon());
        button->setIconSize(QSize(24, 24));
        // Starts at the designed 55×51; fitToolBar may narrow the width afterwards.
        button->setFixedSize(kToolButtonSize);
        // The string_view comparison checks the text, not the pointer. Only 收支管理 gets a tip that
        // differs from its caption.
        button->setToolTip(t.command == std::string_view("N_Quorvex") ? QStringLiteral("个人收支管理")
                                                                      : t.caption);
        toolBar_->addWidget(button);
        if (t.separatorAfter) toolBar_->addSeparator();
    }
    fitToolBar();
}

// Shares the window's width among the buttons. Each button gets (window width − the rest of the
// bar) / count, clamped between the widest caption + 4 and the designed 55. For example, a window
// 700 wide, a rest of 60 and 14 buttons give 640/14 = 45. A window 1000 wide would give 67, which
// is capped at 55. Because of the lower bound, buttons never get narrower than their widest
// caption, even if the bar then overflows.
void TFm_Main::fitToolBar() {
    if (!toolBar_) return;
    const QList<ActionLink*> buttons = toolBar_->findChildren<ActionLink*>();
    if (buttons.isEmpty()) return;
    // What the bar takes besides its buttons: margins, spacing and separators.
    int buttonsWidth = 0;
    int narrowest = 0;
    for (const ActionLink* b : buttons) {
        buttonsWidth += b->width();
        narrowest = std::max(narrowest, b->fontMetrics().horizontalAdvance(b->text()) + 4);
    }
    // Drops the layout's cached hint, so sizeHint below reflects the buttons' current widths.
    toolBar_->layout()->invalidate();
    const int rest = toolBar_->sizeHint().width() - buttonsWidth;
    // The upper bound is max(narrowest, 55), so it never falls below the lower bound, which
    // std::clamp requires. When a caption is wider than 55, every button takes that caption's
    // width.
    const int each = std::clamp((width() - rest) / int(buttons.size()), narrowest,
                                std::max(narrowest, kToolButtonSize.width()));
    // All buttons always share one width, so the first one tells whether anything would change;
    // when nothing would, no relayout is made.
    if (each == buttons.front()->width()) return;
    for (ActionLink* b : buttons) b->setFixedSize(each, kToolButtonSize.height());
}

void TFm_Main::cascadeModuleWindows() {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden() && !sub->isMinimized()) windows << sub;
    if (windows.isEmpty()) return;
    const QRect area = mdiArea_->viewport()->rect();
    // Each window one title bar down and right of the one before, keeping its size where the
    // area allows; where the next one would not fit, the steps start again at the top left.
    const int step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr,
                                                           windows.front());
    // Worked case: with a title bar 22 high and windows at least 300 high in an area 600 high,
    // offsets run 0, 22, …, 286. The next offset, 308, would put the bottom edge past 600, so that
    // window starts again at 0.
    int offset = 0;
    for (QMdiSubWindow* sub : windows) {
        sub->showNormal();
        const QSize least = sub->minimumSize();
        if (offset > 0 && (offset + least.width() > area.width() ||
                           offset + least.height() > area.height()))
            offset = 0;
        // The room left below and right of the offset, but never less than the window's minimum.
        // For example, an area of 800×600 at offset 44 gives 756×556.
        const QSize room = (area.size() - QSize(offset, offset)).expandedTo(least);
        sub->setGeometry(QRect(QPoint(offset, offset), sub->size().boundedTo(room)));
        // Raised in turn, so each later window lies over the one before. The last one is made
        // active, since it ends up on top.
        sub->raise();
        offset += step;
    }
    mdiArea_->setActiveSubWindow(windows.back());
}

void TFm_Main::buildNavigator() {
    // Without features the dock cannot be closed, moved or floated. The empty title widget
    // replaces its title bar.
    navigatorDock_ = new QDockWidget(this);
    navigatorDock_->setObjectName(QStringLiteral("NavigatorDock"));
    navigatorDock_->setFeatures(QDockWidget::NoDockWidgetFeatures);
    navigatorDock_->setTitleBarWidget(new QWidget(navigatorDock_));
    groupBar_ = new TRzGroupBar(navigatorDock_);
    navigatorDock_->setWidget(groupBar_);
    addDockWidget(Qt::LeftDockWidgetArea, navigatorDock_);

    // The groups appear in the order listed here, not in the order of their object names.
    const GroupDef groups[] = {
        {"RzGroup1", QStringLiteral("个人理财"),
         {{"N_AccountManage", QStringLiteral("帐户管理")}, {"N_Quorvex", QStringLiteral("收支管理")},
          {"N_GoodsManage", QStringLiteral("物品管理")}, {"N_OnLoan", QStringLiteral("个人贷款")},
          {"N_Credit", QStringLiteral("债权管理")}, {"N_Debt", QStringLiteral("债务管理")},
          {"N_Insurance", QStringLiteral("商业保险")}, {"N_YearBudget", QStringLiteral("年度预算")}}},
        {"RzGroup6", QStringLiteral("证券投资"),
         {{"N_StockAccount", QStringLiteral("证券帐户管理")}, {"N_StockHold", QStringLiteral("持股情况")},
          {"N_FundHold", QStringLiteral("持基情况")}, {"N_StockHistory", QStringLiteral("证券流水帐")},
          {"N_StockCode", QStringLiteral("股票代码查询")},
          {"N_StockCharge", QStringLiteral("股票交易费用设置")}}},
        {"RzGroup4", QStringLiteral("基础数据维护"),
         {{"N_HappenType", QStringLiteral("收支分类维护")}, {"N_GoodType", QStringLiteral("物品分类维护")},
          {"N_FamilyMember", QStringLiteral("家庭人员")}, {"N_CustomerInfo", QStringLiteral("通讯录管理")},
          {"N_Bank", QStringLiteral("银行机构")}}},
        {"RzGroup2", QStringLiteral("工具"),
         {{"N_DataManage", QStringLiteral("资料管理")}, {"N_NoteMain", QStringLiteral("家庭记事")},
          {"N_CertManage", QStringLiteral("证件管理")}, {"N_PassManage", QStringLiteral("密码管理")},
          {"N_IncomeTax", QStringLiteral("个人所得税计算")}, {"N_DepositCalc", QStringLiteral("存款计算器")},
          {"N_StockIncome", QStringLiteral("股票收益计算器")}, {"N_Calculator", QStringLiteral("计算器")},
          {"N_Notepad", QStringLiteral("记事本")}, {"N_Calendar", QStringLiteral("万年历")}}},
        {"RzGroup3", QStringLiteral("帮助"),
         {{"N_Help", QStringLiteral("帮助")}, {"N_Support", QStringLiteral("技术支持")},
          {"N_About", QStringLiteral("关于")}}},
    };
    // One icon shared by every link without one of its own: each standardIcon() call loads the
    // picture in all its sizes again.
    const QIcon arrow = style()->standardIcon(QStyle::SP_ArrowRight);
    for (const GroupDef& g : groups) {
        TRzGroup* group = groupBar_->addGroup(g.caption, QString::fromLatin1(g.name));
        for (const LinkDef& l : g.links) {
            const QString command = QString::fromLatin1(l.command);
            // The link's name is "NL_" plus the command without its first two characters, e.g.
            // "N_Quorvex" gives "NL_Quorvex".
            ActionLink* link = group->addLink(findChild<QAction*>(command), l.caption,
                                              QStringLiteral("NL_") + command.mid(2));
            if (link->icon().isNull()) link->setIcon(arrow);
        }
    }
}

// The tray menu has its own PM_ actions, wired straight to the same slots, not to the menu's N_
// actions. lock_ must already exist, because its showing signal is connected at the end.
void TFm_Main::buildTray() {
    trayIcon_ = new QSystemTrayIcon(QIcon(ProductMark(QSize(32, 32))), this);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon_->setToolTip(AppTitle);
    trayMenu_ = new QMenu(this);
    trayMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [this](const char* name, const QString& caption) {
        return ui::AddNamedMenuItem(trayMenu_, name, caption);
    };
    connect(entry("PM_ShowHide", QStringLiteral("显示/隐藏主窗口(&F)")), &QAction::triggered, this,
            &TFm_Main::showOrHideFromTray);
    trayMenu_->addSeparator();
    connect(entry("PM_Option", QStringLiteral("选项(&O)")), &QAction::triggered, this,
            &TFm_Main::onOptionClicked);
    connect(entry("PM_Support", QStringLiteral("技术支持网站")), &QAction::triggered, this,
            &TFm_Main::onSupportClicked);
    connect(entry("PM_Help", QStringLiteral("帮助(&H)")), &QAction::triggered, this,
            &TFm_Main::onHelpClicked);
    connect(entry("PM_About", QStringLiteral("关于(&A)")), &QAction::triggered, this,
            [this] { ShowAboutBox(this); });
    trayMenu_->addSeparator();
    connect(entry("PM_Exit", QStringLiteral("退出(&X)")), &QAction::triggered, this,
            &QWidget::close);
    trayIcon_->setContextMenu(trayMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a double-click restores the window; other activations are ignored here.
                if (reason == QSystemTrayIcon::DoubleClick) restoreFromTray();
            });
    connect(lock_, &users::MainWindowLock::showing, this,
            [this] { trayIcon_->setToolTip(AppTitle); });
}

void TFm_Main::restoreFromTray() {
    // When unlockToShow refuses, the window stays as it is and the tool tip is not reset.
    if (!lock_->unlockToShow()) return;
    trayIcon_->setToolTip(AppTitle);
    lock_->restoreAndRaise();
}

// Goes through the same lock check as restoreFromTray, then toggles: a minimised window is
// restored and raised, any other is minimised.
void TFm_Main::showOrHideFromTray() {
    if (!lock_->unlockToShow()) return;
    if (isMinimized())
        lock_->restoreAndRaise();
    else
        showMinimized();
}

// Each name is looked up with findChild, so this must run after buildMenus and its first
// fillWindowMenu. The slot may be a member function or a lambda.
void TFm_Main::connectCommands() {
    auto on = [this](const char* name, auto slot) {
        connect(findChild<QAction*>(QString::fromLatin1(name)), &QAction::triggered, this, slot);
    };
    on("N_Login", &TFm_Main::onLoginClicked);
    on("N_EditPass", [this] { users::ShowEditPassDialog(this); });
    on("N_Logout", &TFm_Main::LogOut);
    on("N_NavSide", &TFm_Main::onNavigatorSideClicked);
    on("N_ShowNav", &TFm_Main::onShowNavigatorClicked);
    on("N_YearEnd", &TFm_Main::onYearEndClicked);
    on("N_History", &TFm_Main::onHistoryClicked);
    on("N_Exit", &QWidget::close);
    on("N_CertManage", [this] { openModule<tools::TFm_CertManage>(); });
    on("N_PassManage", &TFm_Main::onPasswordManagerClicked);
    on("N_OnLoan", [this] { openModule<liabilities::TFm_OnLoanManage>(); });
    on("N_Credit", [this] { openModule<liabilities::TFm_Credit>(); });
    on("N_Debt", [this] { openModule<liabilities::TFm_Debt>(); });
    on("M_Onloan", [this] { openModule<liabilities::TFm_Onloan>(); });
    on("N_Insurance", [this] { openModule<liabilities::TFM_Insurance>(); });
    on("N_IncomeTax", [this] { liabilities::ShowIncomeTaxCalculator(this); });
    on("N_DemandDeposit", [this] { liabilities::ShowDemandDepositCalculator(this); });
    on("N_DepositCalc", [this] { liabilities::ShowDepositCalculator(this); });
    on("N_StockAccount", [this] { openMaximisedModule<securities::TFM_StockAcount>(); });
    on("N_StockHold", [this] { openMaximisedModule<securities::TFm_StockHold>(); });
    on("N_StockHistory", [this] { openMaximisedModule<securities::TFM_StockHistory>(); });
    on("N_FundHold", [this] { openMaximisedModule<securities::TFm_OpenEndedFund>(); });
    on("N_StockCode", [this] { securities::ShowStockCodeWindow(this); });
    on("N_StockCharge", [this] { securities::ShowStockChargeSet(this); });
    on("N_StockIncome", [this] { securities::ShowStockIncomeCalc(this); });
    on("N_Calculator", &TFm_Main::onCalculatorClicked);
    on("N_Notepad", &TFm_Main::onNotepadClicked);
    on("N_DataManage", [this] { openModule<tools::TFm_DataManage>(); });
    on("N_NoteMain", [this] { openModule<tools::TFm_NoteMain>(); });
    on("N_Calendar", [this] { openModule<tools::TFm_Calendar>(); });
    on("N_Backup", &TFm_Main::onBackupClicked);
    on("N_Restore", &TFm_Main::onRestoreClicked);
    on("N_LoginLog", [this] { users::ShowLoginLog(this); });
    on("N_HappenType", [this] { ledger::ShowCategoryTree(this); });
    on("N_GoodsManage", [this] { openMaximisedModule<goods::TFm_GoodsManage>(); });
    on("N_GoodType", [this] { goods::ShowGoodTypeDialog(this); });
    on("N_AccountManage", [this] { openMaximisedModule<ledger::TFm_AccountManage>(); });
    on("N_Quorvex", [this] { openMaximisedModule<ledger::TFm_Quorvex>(); });
    // The ledger's writers refresh the month totals in the status bar.
    ledger::ledgerHooks().showMonthTotals = [] { shell::ShowMonthTotals(); };
    on("N_CustomField", [this] { ledger::ShowCustomFieldSettings(this); });
    // Its statistics button and menu open the statistics windows.
    stats::InstallStatisticsHooks();
    on("N_Plan", [this] { ledger::ShowPlanList(this); });
    on("N_MonthBudgetSet", [this] { budgets::ShowMonthlyBudgetSetup(this); });
    on("N_MonthBudgetExec", [this] { budgets::ShowMonthlyBudgetExecution(this); });
    on("N_YearBudget", [this] { openModule<budgets::TFm_BudgetManage>(); });
    on("N_BalanceSheet", [this] { balance_sheet::ShowBalanceSheet(this); });
    on("N_FamilyMember", [this] { ledger::ShowFamilyMembers(this); });
    on("N_CustomerInfo", [this] { contacts::ShowCustomerInfo(this); });
    on("N_Bank", [this] { ledger::ShowBankList(this); });
    on("N_Option", &TFm_Main::onOptionClicked);
    // These three actions exist already because buildMenus filled the window menu once.
    on("N_Cascade", &TFm_Main::cascadeModuleWindows);
    on("N_TileH", [this] { tileModuleWindows(Qt::Horizontal); });
    on("N_TileV", [this] { tileModuleWindows(Qt::Vertical); });
    on("N_Help", &TFm_Main::onHelpClicked);
    on("N_OnlineUpdate", &TFm_Main::onOnlineUpdateClicked);
    on("N_Support", &TFm_Main::onSupportClicked);
    on("N_About", [this] { ShowAboutBox(this); });
}

}  // namespace pelmora::shell
