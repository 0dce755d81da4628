/*
 * A modal dialog that totals the user's entries per category for one filter and shows the result
 * as a grid and a chart. In filter mode the caller runs setFilter and then compute before exec. In
 * month mode buildMonthFilter reads the condition panel, and the 统计 button rebuilds the filter and
 * computes again. compute fills categories_ and categoryTable_. The grid reads the table through
 * statSource_, drawChart reads categories_, and export and print read categoryTable_, so a filter
 * must be set before compute.
 */
#include "stats/type_stat_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "reports/print_preview_window.h"
#include "spreadsheets/sheet_export.h"
#include "stats/stat_output.h"
#include "stats/stat_tables.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/widgets/stat_controls.h"
#include "storage/app_state.h"
#include "ui/combo_fill.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

// Both panels are built in every mode and only their visibility follows `mode`. columns_ is read
// once for the current user and drives the grid's custom columns and every compute.
TFm_TypeStat::TFm_TypeStat(Mode mode, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), mode_(mode), statSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_TypeStat"));
    setWindowTitle(QStringLiteral("分类汇总"));
    setFont(ui::FormFont());
    resize(860, 600);
    columns_ = ReadCustomColumns(appState().CurrentUserNum);

    auto* tablePage = ui::Named(new QWidget(this), "TabSheet1");
    grid_ = ui::Named(new ui::TdxDBGrid(tablePage), "dxDBGrid1");
    grid_->setDataSource(statSource_);
    grid_->addColumn(QStringLiteral("RecordID"), QStringLiteral("序号"), 50);
    grid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("收支分类"), 140)->setFooterText(QStringLiteral("合计："));
    ui::GridColumn* money = grid_->addColumn(QStringLiteral("Money"), QStringLiteral("金额"), 110);
    money->setDisplayFormat(kAmountFormat);
    money->setFooterSum(kAmountFormat);
    grid_->addColumn(QStringLiteral("Percent"), QStringLiteral("百分比"), 90)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddCustomFieldColumns(grid_, columns_);
    grid_->setFooterBold(true);
    ui::ApplyGridColors(grid_);

    // The lower button panel (filter mode).
    buttonPanel_ = ui::Named(new QWidget(tablePage), "Panel1");
    auto* exportButton = ui::NamedButton(buttonPanel_, "BitBtn1", QStringLiteral("导出(&E)"));
    auto* closeButton = ui::NamedButton(buttonPanel_, "BitBtn2", QStringLiteral("关闭(&C)"));
    QHBoxLayout* buttonRow = ui::ButtonRow({exportButton, closeButton});
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonPanel_->setLayout(buttonRow);
    connect(exportButton, &QPushButton::clicked, this, &TFm_TypeStat::exportTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    // The condition panel (month mode).
    conditionPanel_ = ui::Named(new QWidget(tablePage), "Panel2");
    yearBox_ = NewYearBox(conditionPanel_, "SE_Year");
    monthBox_ = NewMonthBox(conditionPanel_, "SE_Month");
    typeBox_ = ui::Named(new QComboBox(conditionPanel_), "CB_Type");
    typeBox_->addItems({kIncomeType, kPayoutType});
    memberBox_ = ui::Named(new QComboBox(conditionPanel_), "CB_Member");
    ui::FillComboWithIds(memberBox_, "FamilyMember", "RecordID", "", members_, "MemberName");
    auto* statButton = ui::NamedButton(conditionPanel_, "Btn_Stat", QStringLiteral("统计(&S)"));
    auto* monthExportButton = ui::NamedButton(conditionPanel_, "Btn_Export", QStringLiteral("导出(&E)"));
    auto* printButton = ui::NamedButton(conditionPanel_, "Btn_Print", QStringLiteral("打印(&P)"));
    auto* monthCloseButton = ui::NamedButton(conditionPanel_, "Btn_Close", QStringLiteral("关闭(&C)"));
    auto* conditions = new QHBoxLayout(conditionPanel_);
    conditions->setContentsMargins(0, 0, 0, 0);
    AddPeriodControls(conditions, conditionPanel_, yearBox_, monthBox_);
    conditions->addWidget(new QLabel(QStringLiteral("类型"), conditionPanel_));
    conditions->addWidget(typeBox_);
    conditions->addWidget(new QLabel(QStringLiteral("收支人员"), conditionPanel_));
    conditions->addWidget(memberBox_);
    conditions->addStretch();
    for (QPushButton* b : {statButton, monthExportButton, printButton, monthCloseButton}) conditions->addWidget(b);
    connect(statButton, &QPushButton::clicked, this, &TFm_TypeStat::onStatClicked);
    connect(monthExportButton, &QPushButton::clicked, this, &TFm_TypeStat::exportTable);
    connect(printButton, &QPushButton::clicked, this, &TFm_TypeStat::printReport);
    connect(monthCloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Filter mode shows 导出/关闭 and month mode shows the condition panel. Both export buttons call
    // the same exportTable.
    buttonPanel_->setVisible(mode == Mode::LedgerFilter);
    conditionPanel_->setVisible(mode == Mode::Month);

    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(grid_, 1);
    tableLayout->addWidget(buttonPanel_);
    tableLayout->addWidget(conditionPanel_);

    chartPage_ = new StatChartPage(StatChartPage::Choice::PieOrBar, true, this);
    // Each chart-choice click redraws from the categories_ of the last compute, or from an empty
    // list if compute has not run yet.
    chartPage_->setChartDrawer([this] { drawChart(); });
    pages_ = AddStatPages(this, tablePage, chartPage_);
}

// Members are destroyed before QDialog deletes its child widgets, so categoryTable_ dies while
// statSource_ and the grid still exist. Detaching them first keeps them from referring to a
// destroyed dataset.
TFm_TypeStat::~TFm_TypeStat() {
    grid_->setDataSource(nullptr);
    statSource_->setDataSet(nullptr);
}

void TFm_TypeStat::setFilter(const QString& filter, int type) {
    filter_ = filter;
    type_ = type;
}

void TFm_TypeStat::buildMonthFilter() {
    // A blank member text means no member was chosen, and 0 is passed for any member. Otherwise
    // the id stored with the current item is used.
    const int member = ui::comboId(memberBox_, memberBox_->currentIndex()).toInt();
    const bool anyone = memberBox_->currentText().trimmed().isEmpty();
    filter_ = MonthCategoryFilter(appState().CurrentUserNum, yearBox_->value(), monthBox_->value(), anyone ? 0 : member);
    // Index 1 of the type box is kPayoutType, giving type 1. Any other index gives income (0).
    type_ = typeBox_->currentIndex() == 1 ? 1 : 0;
}

bool TFm_TypeStat::compute() {
    // The table is detached before it is recreated. If the read fails it stays detached and the
    // grid shows nothing, but the chart title has already changed.
    statSource_->setDataSet(nullptr);
    chartPage_->titleBox()->setText(CategoryTitle(type_));
    // CategoryFilter combines the kept filter with the type. Nothing below runs on failure, so
    // categories_ and categoryTable_ keep whatever the read left in them.
    if (!ComputeCategoryTotals(CategoryFilter(filter_, type_), columns_, categories_)) return false;
    FillCategoryStat(categoryTable_, categories_, columns_);
    statSource_->setDataSet(&categoryTable_);
    grid_->setFooterVisible(true);
    drawChart();
    // After each successful computation the table page "统计表" is shown.
    pages_->setCurrentIndex(0);
    return true;
}

void TFm_TypeStat::drawChart() {
    std::vector<std::pair<QString, double>> points;
    points.reserve(categories_.size());
    for (const CategoryTotal& c : categories_) points.emplace_back(c.name, c.money);
    chartPage_->drawSummary(points);
}

void TFm_TypeStat::onStatClicked() {
    buildMonthFilter();
    // A failed read from the 统计 button closes the dialog through reject.
    if (!compute()) reject();
}

void TFm_TypeStat::exportTable() {
    spreadsheets::ExportFileDialog dialog;
    spreadsheets::ShowDirectExport(categoryTable_, CategoryStatSheet(columns_), dialog);
}

void TFm_TypeStat::printReport() {
    // Printing does nothing until a computation has made the table active.
    if (!categoryTable_.active()) return;
    reports::PreviewReport(MonthCategoryReport(categoryTable_), this);
}

void ShowCategorySummary(const QString& filter, int type) {
    TFm_TypeStat window(TFm_TypeStat::Mode::LedgerFilter);
    window.setFilter(filter, type);
    // On failure the window is never shown and is destroyed when the function returns.
    if (!window.compute()) return;
    window.exec();
}

void ShowMonthCategorySummary() {
    TFm_TypeStat window(TFm_TypeStat::Mode::Month);
    // The first computation uses the boxes' starting values: this year and month, 收入, and the
    // member box's first item.
    window.buildMonthFilter();
    if (!window.compute()) return;
    window.exec();
}

}  // namespace pelmora::stats
