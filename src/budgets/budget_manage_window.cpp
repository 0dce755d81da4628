/*
 * Lists the logged-in user's yearly budgets in a grid over list_'s rows, with one set of commands
 * on both the toolbar and the grid's popup menu. Add and Edit put the current row into insert or
 * edit state and open the header editor on it. Detail and Compare first settle any pending change,
 * read the current row's id, year and title, and open the amount editor or the ledger comparison
 * for that budget. A file-level pointer, set by the constructor and cleared by the destructor,
 * lets Fm_BudgetManage return the open window.
 */
#include "budgets/budget_manage_window.h"

#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "budgets/budget_detail_dialog.h"
#include "budgets/year_budget_edit_dialog.h"
#include "budgets/year_budget_exec_dialog.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::budgets {

namespace {

// Cleared only by the window it points at, so when a second window has replaced it, closing the
// first leaves it alone.
TFm_BudgetManage* openBudgets = nullptr;

}  // namespace

TFm_BudgetManage* Fm_BudgetManage() { return openBudgets; }

TFm_BudgetManage::TFm_BudgetManage(QWidget* parent)
    : QWidget(parent), list_(appState().CurrentUserNum), budgetsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_BudgetManage"));
    setWindowTitle(QStringLiteral("年度预算管理"));
    setFont(ui::FormFont());
    resize(680, 400);
    openBudgets = this;

    // Rows are loaded before the source is attached, so the grid opens on the loaded list.
    list_.load();
    budgetsSource_->setDataSet(&list_.rows());

    // Each command gets a toolbar button and a popup item with the same caption, both connected to
    // the same slot.
    struct Command {
        const char* tool;
        const char* item;
        QString caption;
        void (TFm_BudgetManage::*slot)();
    };
    const Command commands[] = {
        {"TB_Add", "PM_Add", QStringLiteral(" 添加(&A) "), &TFm_BudgetManage::onAddClicked},
        {"TB_Edit", "PM_Edit1", QStringLiteral("修改(&E)"), &TFm_BudgetManage::onEditClicked},
        {"TB_Delete", "PM_Delete", QStringLiteral("删除(&D)"), &TFm_BudgetManage::onDeleteClicked},
        {"TB_Detail", "PM_Detail", QStringLiteral("预算详细(&M)"), &TFm_BudgetManage::onDetailClicked},
        {"TB_Compare", "PM_Compare", QStringLiteral("预算收支对比"), &TFm_BudgetManage::onCompareClicked},
        {"TB_Exit", "PM_Exit", QStringLiteral("退出(&X)"), &TFm_BudgetManage::closeWindow},
    };
    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    editMenu_ = ui::Named(new QMenu(this), "PM_Edit");
    for (const Command& c : commands) {
        connect(ui::AddNamedToolButton(bar, c.tool, c.caption), &QToolButton::clicked, this, c.slot);
        ui::AddNamedMenuItem(editMenu_, c.item, c.caption, this, c.slot);
    }

    budgetsGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    budgetsGrid_->setDataSource(budgetsSource_);
    budgetsGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    budgetsGrid_->addColumn(QStringLiteral("Title"), QStringLiteral("标题"), 200);
    budgetsGrid_->addColumn(QStringLiteral("BudgetYear"), QStringLiteral("预算年度"), 70);
    budgetsGrid_->addColumn(QStringLiteral("CreateDate"), QStringLiteral("创建日期"), 90)
        ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    budgetsGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 220);
    budgetsGrid_->setUserPopupMenu(editMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(budgetsGrid_, 1);
    // Double-clicking a row edits it, as the Edit command does.
    connect(budgetsGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_BudgetManage::onEditClicked);
}

TFm_BudgetManage::~TFm_BudgetManage() {
    if (openBudgets == this) openBudgets = nullptr;
    budgetsGrid_->setDataSource(nullptr);
    budgetsSource_->setDataSet(nullptr);
}

void TFm_BudgetManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimized; only the
    // program's own shows reapply the grid colors.
    if (!event->spontaneous()) ui::ApplyGridColors(budgetsGrid_);
}

void TFm_BudgetManage::openHeaderEditor() {
    // The editor gets list_ and the shared source directly, so it works on the row state that Add
    // or Edit has just set up.
    TFm_YearBudgetEdit editor(list_, budgetsSource_, this);
    editor.exec();
}

void TFm_BudgetManage::onAddClicked() {
    if (list_.append()) openHeaderEditor();
}

void TFm_BudgetManage::onEditClicked() {
    engine::Dataset& rows = list_.rows();
    // A closed or empty list has no row to edit.
    if (!rows.active() || rows.isEmpty()) return;
    rows.edit();
    openHeaderEditor();
}

void TFm_BudgetManage::onDeleteClicked() { list_.removeCurrent(); }

bool TFm_BudgetManage::currentBudget(int& id, int& year, QString& title) {
    engine::Dataset& rows = list_.rows();
    if (!rows.active() || rows.isEmpty()) return false;
    // Pending changes are settled with postOrDrop first, so the values read belong to the row as
    // it now stands.
    rows.postOrDrop();
    id = rows.field("BudgetID").asInteger();
    year = rows.field("BudgetYear").asInteger();
    title = rows.field("Title").asString();
    return true;
}

void TFm_BudgetManage::onDetailClicked() {
    int id = 0, year = 0;
    QString title;
    if (!currentBudget(id, year, title)) return;
    TFm_BudgetDetail editor(id, title, this);
    editor.exec();
}

void TFm_BudgetManage::onCompareClicked() {
    int id = 0, year = 0;
    QString title;
    if (!currentBudget(id, year, title)) return;
    TFm_YearBudgetExec comparison(id, year, title, this);
    // The comparison window opens only when compute succeeds.
    if (comparison.compute()) comparison.exec();
}

void TFm_BudgetManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::budgets
