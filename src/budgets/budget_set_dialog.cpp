/*
 * Edits the monthly budget in a grid bound straight to budget_'s rows, with toolbar buttons for
 * sync and save that call straight into budget_. Every close through reject, whether from Exit,
 * Escape or the title bar, goes through the override that asks about unsaved changes first.
 */
#include "budgets/budget_set_dialog.h"

#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::budgets {

TFM_BudgetSet::TFM_BudgetSet(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      budget_(appState().CurrentUserNum),
      budgetSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_BudgetSet"));
    setWindowTitle(QStringLiteral("预算设置"));
    setFont(ui::FormFont());
    resize(560, 440);

    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    syncButton_ = ui::AddNamedToolButton(bar, "TB_Sync", QStringLiteral("同步"));
    syncButton_->setToolTip(QStringLiteral("与收支分类表分类同步"));
    saveButton_ = ui::AddNamedToolButton(bar, "TB_Save", QStringLiteral("保存(&S)"));
    exitButton_ = ui::AddNamedToolButton(bar, "TB_Exit", QStringLiteral(" 退出(&X) "));

    budget_.load();
    budgetSource_->setDataSet(&budget_.rows());
    budgetGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    budgetGrid_->setDataSource(budgetSource_);
    budgetGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    // Names come from the category table and stay read-only; only amount and remark can be typed.
    budgetGrid_->addColumn(QStringLiteral("HappenTypeName"), QStringLiteral("分类名称"), 180)
        ->setReadOnly(true);
    ui::GridColumn* amount =
        budgetGrid_->addColumn(QStringLiteral("BudgetValue"), QStringLiteral("预算额"), 100);
    amount->setDisplayFormat(kBudgetMoneyFormat);
    budgetGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
    budgetGrid_->setEditable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(budgetGrid_, 1);

    connect(syncButton_, &QToolButton::clicked, this, &TFM_BudgetSet::onSyncClicked);
    connect(saveButton_, &QToolButton::clicked, this, &TFM_BudgetSet::onSaveClicked);
    // Goes through the override, so Exit asks about unsaved changes too.
    connect(exitButton_, &QToolButton::clicked, this, &TFM_BudgetSet::reject);
}

TFM_BudgetSet::~TFM_BudgetSet() {
    budgetGrid_->setDataSource(nullptr);
    budgetSource_->setDataSet(nullptr);
}

void TFM_BudgetSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Colors are reapplied only on shows the program causes, not on window-system ones such as
    // restoring.
    if (!event->spontaneous()) ui::ApplyGridColors(budgetGrid_);
}

void TFM_BudgetSet::onSyncClicked() { budget_.sync(); }

void TFM_BudgetSet::onSaveClicked() { budget_.save(); }

void TFM_BudgetSet::reject() {
    // hasUnsavedChanges posts a cell still being edited first, so a typed but unposted amount
    // counts as a change.
    if (budget_.hasUnsavedChanges()) {
        switch (platform::prompter().ask(platform::MessageKind::Confirmation,
                                          QStringLiteral("预算已修改，是否保存？"),
                                          platform::Buttons::YesNoCancel)) {
            case platform::Answer::Yes:
                // A failed save keeps the window open, with the edits still in it.
                if (!budget_.save()) return;
                break;
            case platform::Answer::No: break;
            // Cancel, or any other answer, keeps the window open.
            default: return;
        }
    }
    QDialog::reject();
}

void ShowMonthlyBudgetSetup(QWidget* owner) {
    TFM_BudgetSet window(owner);
    window.exec();
}

}  // namespace pelmora::budgets
