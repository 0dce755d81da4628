/*
 * Shows one yearly budget against the ledger of its year. A tree grid has a name column and, per
 * month, a band over the budget, actual and difference columns, all bound to the in-memory table
 * comparison_. compute() runs ComputeYearComparison for the current user, opening the progress
 * window on its first step. It then rebuilds the table from the resulting rows, detaching the data
 * source while the table is recreated.
 */
#include "budgets/year_budget_exec_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "budgets/widgets/budget_tree_grid.h"
#include "budgets/yearly_budget.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/progress_window.h"

namespace pelmora::budgets {

TFm_YearBudgetExec::TFm_YearBudgetExec(int budgetId, int year, const QString& title, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      budgetId_(budgetId),
      year_(year),
      comparisonSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_YearBudgetExec"));
    setWindowTitle(title);
    setFont(ui::FormFont());
    resize(1000, 520);

    comparisonGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    comparisonGrid_->setDataSource(comparisonSource_);
    comparisonGrid_->setAllowGrouping(false);
    comparisonGrid_->addColumn(QStringLiteral("HappenTypeName"), QStringLiteral("分类名称"), 140);
    std::vector<ui::GridBand> bands;
    for (int m = 1; m <= 12; ++m) {
        // Column names are prefix plus month number: for example, BudgetValue3, RealValue3 and
        // Balance3 sit under the band "三月". These match the fields FillBudgetTreeTable creates.
        ui::GridBand band{MonthCaptions()[size_t(m - 1)], {}};
        for (auto [prefix, caption] : {std::pair{"BudgetValue", "预算"}, std::pair{"RealValue", "实际"},
                                       std::pair{"Balance", "差额"}}) {
            ui::GridColumn* c = comparisonGrid_->addColumn(
                QString::fromLatin1(prefix) + QString::number(m), QString::fromUtf8(caption), 72);
            c->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
            band.columns.push_back(c);
        }
        bands.push_back(std::move(band));
    }
    comparisonGrid_->setBands(std::move(bands));
    // The style hook holds a reference to comparison_, a member that lives as long as the dialog.
    ShowBudgetTree(comparisonGrid_, comparison_);
    ui::ApplyGridColors(comparisonGrid_);

    exportButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("导出(&E)"));
    exportButton_->setEnabled(false);
    printButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("打印(&P)"));
    printButton_->setVisible(false);
    exitButton_ = ui::NamedButton(this, "BitBtn3", QStringLiteral("退出(&X)"));
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(comparisonGrid_, 1);
    layout->addLayout(ui::ButtonRow({exportButton_, printButton_, exitButton_}));
}

TFm_YearBudgetExec::~TFm_YearBudgetExec() {
    // The grid and the source are child objects, deleted by the QObject base after comparison_ is
    // destroyed. Both are therefore detached from the table first.
    comparisonGrid_->setDataSource(nullptr);
    comparisonSource_->setDataSet(nullptr);
}

bool TFm_YearBudgetExec::compute() {
    std::vector<BudgetTreeRow> rows;
    const bool ok = ComputeYearComparison(appState().CurrentUserNum, budgetId_, year_, rows, [](int step, int steps) {
        // The window is created only once a step is reported and the step count (three per tree
        // row) is known.
        if (!ui::Fm_Progress())
            ui::ShowProgress(steps, QStringLiteral("年度预算收支对比信息"), QStringLiteral("正在统计数据，请稍候。。。"));
        ui::Fm_Progress()->setProgressWithoutInput(step);
    });
    // Runs whether or not the comparison succeeded.
    ui::HideProgress();
    // FillBudgetTreeTable closes and recreates the table, so the source lets go of it first. On
    // failure the rows are empty and the table is rebuilt empty.
    comparisonSource_->setDataSet(nullptr);
    FillBudgetTreeTable(comparison_, rows);
    comparisonSource_->setDataSet(&comparison_);
    return ok;
}

}  // namespace pelmora::budgets
