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

const QString kSubcategorySetting = QStringLiteral("MonthBudgetContainSubType");

}  // namespace

TFm_BudgetExecInfo::TFm_BudgetExecInfo(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), DS_Exec(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_BudgetExecInfo"));
    setWindowTitle(QStringLiteral("预算执行情况"));
    setFont(ui::FormFont());
    resize(720, 460);

    yearBox = ui::Named(new ui::NumberSpinBox(this), "SpinEdit1");
    yearBox->setRange(kFirstBudgetYear, kLastBudgetYear);
    monthBox = ui::Named(new ui::NumberSpinBox(this), "SpinEdit2");
    monthBox->setRange(1, 12);
    subcategoriesBox = ui::Named(new QCheckBox(QStringLiteral("包含子类金额"), this), "CheckBox1");
    viewButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("查看(&L)"));
    exportButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("导出(&E)"));
    closeButton = ui::NamedButton(this, "BitBtn3", QStringLiteral("关闭(&C)"));

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("预算时期"), this));
    period->addWidget(yearBox);
    period->addWidget(new QLabel(QStringLiteral("年"), this));
    period->addWidget(monthBox);
    period->addWidget(new QLabel(QStringLiteral("月"), this));
    period->addSpacing(12);
    period->addWidget(subcategoriesBox);
    period->addStretch();
    period->addWidget(viewButton);
    period->addWidget(exportButton);
    period->addWidget(closeButton);

    dxDBGrid1 = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    dxDBGrid1->setDataSource(DS_Exec);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    dxDBGrid1->addColumn(QStringLiteral("HappenTypeName"), QStringLiteral("分类名称"), 160);
    for (auto [field, caption] : {std::pair{"BudgetValue", "预算额"}, std::pair{"RealValue", "实际收支额"},
                                  std::pair{"Balance", "差额"}}) {
        dxDBGrid1->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), 100)
            ->setDisplayFormat(kBudgetMoneyFormat);
    }
    dxDBGrid1->addColumn(QStringLiteral("BalanceRate"), QStringLiteral("差额比例"), 80)->setAlignment(Qt::AlignRight);
    dxDBGrid1->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    ui::ApplyGridColors(dxDBGrid1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(period);
    layout->addWidget(dxDBGrid1, 1);

    subcategoriesBox->setChecked(storage::ReadUserSetting(kSubcategorySetting) == QLatin1String("1"));
    const QDate today = platform::clock().today();
    yearBox->setValue(today.year());
    monthBox->setValue(today.month());

    connect(viewButton, &QPushButton::clicked, this, &TFm_BudgetExecInfo::onViewClicked);
    connect(exportButton, &QPushButton::clicked, this, &TFm_BudgetExecInfo::onExportClicked);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(subcategoriesBox, &QCheckBox::toggled, this, &TFm_BudgetExecInfo::onSubcategoriesToggled);
    onViewClicked();
}

TFm_BudgetExecInfo::~TFm_BudgetExecInfo() {
    dxDBGrid1->setDataSource(nullptr);
    DS_Exec->setDataSet(nullptr);
}

void TFm_BudgetExecInfo::onViewClicked() {
    ui::BusyCursor busy;
    std::vector<ExecutionRow> rows;
    ComputeMonthlyExecution(appState().CurrentUserNum, yearBox->value(), monthBox->value(),
                            subcategoriesBox->isChecked(), rows);
    DS_Exec->setDataSet(nullptr);
    FillExecutionTable(execution_, rows);
    DS_Exec->setDataSet(&execution_);
}

void TFm_BudgetExecInfo::onSubcategoriesToggled(bool on) {
    storage::WriteUserSetting(kSubcategorySetting, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void TFm_BudgetExecInfo::onExportClicked() {
    const QString path = spreadsheets::AskExportFileName(spreadsheets::ExportFileDialog{});
    if (path.isEmpty()) return;
    if (const Status s = ui::ExportGridToXls(dxDBGrid1, path, true); !s)
        platform::prompter().warning(spreadsheets::ExportFailureText(path, s));
}

void ShowMonthlyBudgetExecution(QWidget* owner) {
    TFm_BudgetExecInfo window(owner);
    window.exec();
}

}  // namespace pelmora::budgets
