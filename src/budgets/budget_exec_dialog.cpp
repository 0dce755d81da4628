/*
 * Compares one month of the budget with the ledger. The year and month boxes, which start on
 * today's date, and the subcategory check box feed ComputeMonthlyExecution. FillExecutionTable
 * then copies its rows into execution_, the dataset behind the grid. The table is computed once
 * when the window opens and again only on View; changing the period or the check box recomputes
 * nothing, though the check box's state is saved as a user setting at once. Export writes the grid
 * to a spreadsheet file the user names.
 */
#include "budgets/budget_exec_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "budgets/yearly_budget.h"
#include "platform/seams.h"
#include "spreadsheets/sheet_export.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "ui/busy_cursor.h"
#include "ui/controls/number_input.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/grid/grid_export.h"
#include "ui/named_widgets.h"

namespace pelmora::budgets {

namespace {

// Holds "1" when subcategory amounts are included; any other stored value leaves the box
// unchecked.
const QString kSubcategorySetting = QStringLiteral("MonthBudgetContainSubType");

}  // namespace

TFm_BudgetExecInfo::TFm_BudgetExecInfo(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), executionSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_BudgetExecInfo"));
    setWindowTitle(QStringLiteral("预算执行情况"));
    setFont(ui::FormFont());
    resize(720, 460);

    yearBox_ = ui::Named(new ui::NumberSpinBox(this), "SpinEdit1");
    yearBox_->setRange(kFirstBudgetYear, kLastBudgetYear);
    monthBox_ = ui::Named(new ui::NumberSpinBox(this), "SpinEdit2");
    monthBox_->setRange(1, 12);
    subcategoriesBox_ = ui::Named(new QCheckBox(QStringLiteral("包含子类金额"), this), "CheckBox1");
    viewButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("查看(&L)"));
    exportButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("导出(&E)"));
    closeButton_ = ui::NamedButton(this, "BitBtn3", QStringLiteral("关闭(&C)"));

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("预算时期"), this));
    period->addWidget(yearBox_);
    period->addWidget(new QLabel(QStringLiteral("年"), this));
    period->addWidget(monthBox_);
    period->addWidget(new QLabel(QStringLiteral("月"), this));
    period->addSpacing(12);
    period->addWidget(subcategoriesBox_);
    period->addStretch();
    period->addWidget(viewButton_);
    period->addWidget(exportButton_);
    period->addWidget(closeButton_);

    executionGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    executionGrid_->setDataSource(executionSource_);
    executionGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    executionGrid_->addColumn(QStringLiteral("HappenTypeName"), QStringLiteral("分类名称"), 160);
    // The three money columns share kBudgetMoneyFormat.
    for (auto [field, caption] : {std::pair{"BudgetValue", "预算额"}, std::pair{"RealValue", "实际收支额"},
                                  std::pair{"Balance", "差额"}}) {
        executionGrid_->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100)
            ->setDisplayFormat(kBudgetMoneyFormat);
    }
    // The ratio arrives as text such as "-25.00%", so this column is right-aligned by hand to line
    // up with the numbers.
    executionGrid_->addColumn(QStringLiteral("BalanceRate"), QStringLiteral("差额比例"), 80)
        ->setAlignment(Qt::AlignRight);
    executionGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    ui::ApplyGridColors(executionGrid_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(executionGrid_, 1);

    // Set before the toggled signal is connected, so loading the setting does not write it
    // straight back.
    subcategoriesBox_->setChecked(storage::ReadUserSetting(kSubcategorySetting) ==
                                  QLatin1String("1"));
    // QSpinBox clamps a value outside its range, so a date outside kFirstBudgetYear to
    // kLastBudgetYear opens on the nearest allowed year.
    const QDate today = platform::clock().today();
    yearBox_->setValue(today.year());
    monthBox_->setValue(today.month());

    connect(viewButton_, &QPushButton::clicked, this, &TFm_BudgetExecInfo::onViewClicked);
    connect(exportButton_, &QPushButton::clicked, this, &TFm_BudgetExecInfo::onExportClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(subcategoriesBox_, &QCheckBox::toggled, this,
            &TFm_BudgetExecInfo::onSubcategoriesToggled);
    onViewClicked();
}

// Detaches grid and source before the execution_ member is destroyed, which happens before the
// child widgets are deleted.
TFm_BudgetExecInfo::~TFm_BudgetExecInfo() {
    executionGrid_->setDataSource(nullptr);
    executionSource_->setDataSet(nullptr);
}

void TFm_BudgetExecInfo::onViewClicked() {
    ui::BusyCursor busy;
    std::vector<ExecutionRow> rows;
    // ComputeMonthlyExecution clears rows before any step that can fail, so a failed computation
    // shows an empty table.
    ComputeMonthlyExecution(appState().CurrentUserNum, yearBox_->value(), monthBox_->value(),
                            subcategoriesBox_->isChecked(), rows);
    // Detached during the refill, since FillExecutionTable closes and redefines the dataset.
    executionSource_->setDataSet(nullptr);
    FillExecutionTable(execution_, rows);
    executionSource_->setDataSet(&execution_);
}

void TFm_BudgetExecInfo::onSubcategoriesToggled(bool on) {
    storage::WriteUserSetting(kSubcategorySetting, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFm_BudgetExecInfo::onExportClicked() {
    const QString path = spreadsheets::AskExportFileName(spreadsheets::ExportFileDialog{});
    if (path.isEmpty()) return;
    // A failed export shows a warning built from the path and the returned status; success shows
    // nothing.
    if (const Status s = ui::ExportGridToXls(executionGrid_, path, true); !s)
        platform::prompter().warning(spreadsheets::ExportFailureText(path, s));
}

// The window lives on the stack and is destroyed when exec returns.
void ShowMonthlyBudgetExecution(QWidget* owner) {
    TFm_BudgetExecInfo window(owner);
    window.exec();
}

}  // namespace pelmora::budgets
