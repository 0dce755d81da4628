/*
 * Shows a year's per-category income and payout sums as a grid with a summed footer and as a pie
 * or bar chart on a second page, for the logged-in user. The constructor builds the grid, the
 * control row and the chart page; compute() fills rows_ from the ledger, turns them into
 * yearTable_ and binds that to the grid through statSource_, then draws the chart. rows_ and
 * yearTable_ are shared state: the hide-empty checkbox filters both views without recomputing, and
 * export writes yearTable_ as it stands, so compute() must have run first.
 */
#include "stats/year_stat_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "spreadsheets/sheet_export.h"
#include "stats/stat_output.h"
#include "stats/stat_tables.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/widgets/stat_controls.h"
#include "storage/app_state.h"
#include "ui/busy_cursor.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

TFm_YearStat::TFm_YearStat(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), statSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_YearStat"));
    setWindowTitle(QStringLiteral("年度收支分类汇总表"));
    setFont(ui::FormFont());
    resize(1000, 600);

    auto* tablePage = ui::Named(new QWidget(this), "TabSheet1");
    grid_ = ui::Named(new ui::TdxDBGrid(tablePage), "dxDBGrid1");
    grid_->setDataSource(statSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类名称"), 100)->setFooterText(QStringLiteral("合计："));
    const char* heads[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    // One column per month, named by YearMonthFields() in the same order as the headings, each
    // with an amount format and a summed footer.
    for (size_t m = 0; m < 12; ++m) {
        ui::GridColumn* c = grid_->addColumn(QString::fromLatin1(YearMonthFields()[m]), QString::fromUtf8(heads[m]), 72);
        c->setDisplayFormat(kAmountFormat);
        c->setFooterSum(kAmountFormat);
    }
    grid_->addColumn(QStringLiteral("Total"), QStringLiteral("合计"), 80)->setDisplayFormat(kAmountFormat);
    grid_->setFooterBold(true);

    auto* panel = ui::Named(new QWidget(tablePage), "Panel1");
    yearBox_ = NewYearBox(panel, "SE_Year");
    typeBox_ = ui::Named(new QComboBox(panel), "CB_Type");
    typeBox_->addItems({QString(), kIncomeType, kPayoutType});
    hideEmptyCheck_ = ui::Named(new QCheckBox(QStringLiteral("不显示未发生的分类"), panel), "CheckBox1");
    hideEmptyCheck_->setChecked(true);
    auto* statButton = ui::NamedButton(panel, "Btn_Stat", QStringLiteral("统计(&S)"));
    auto* exportButton = ui::NamedButton(panel, "Btn_Export", QStringLiteral("导出(&E)"));
    auto* closeButton = ui::NamedButton(panel, "Btn_Close", QStringLiteral("关闭(&C)"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    AddPeriodControls(row, panel, yearBox_);
    row->addWidget(new QLabel(QStringLiteral("类型"), panel));
    row->addWidget(typeBox_);
    row->addWidget(hideEmptyCheck_);
    row->addStretch();
    for (QPushButton* b : {statButton, exportButton, closeButton}) row->addWidget(b);
    connect(statButton, &QPushButton::clicked, this, &TFm_YearStat::onStatClicked);
    connect(exportButton, &QPushButton::clicked, this, &TFm_YearStat::exportTable);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(hideEmptyCheck_, &QCheckBox::clicked, this, &TFm_YearStat::onHideEmptyClicked);

    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(grid_, 1);
    tableLayout->addWidget(panel);

    // drawChart is passed as the drawer so the chart page can redraw from the current rows_ on its
    // own, for example when the pie or bar choice changes.
    chartPage_ = new StatChartPage(StatChartPage::Choice::PieOrBar, true, this);
    chartPage_->setChartDrawer([this] { drawChart(); });
    pages_ = AddStatPages(this, tablePage, chartPage_);
    ui::ApplyGridColors(grid_);
    grid_->setFooterVisible(true);
}

// The grid and the source are detached first because yearTable_, a member, is destroyed before
// statSource_, which is a Qt child deleted later by the QDialog base destructor; without this the
// source would briefly point at a destroyed dataset.
TFm_YearStat::~TFm_YearStat() {
    grid_->setDataSource(nullptr);
    statSource_->setDataSet(nullptr);
}

bool TFm_YearStat::compute() {
    ui::BusyCursor busy;
    // The dataset is unbound before recomputing so the grid never shows a half-rebuilt table; on
    // failure it stays unbound.
    statSource_->setDataSet(nullptr);
    // Combo index 0 is the empty entry and means both kinds, 1 income, 2 payout, matching the
    // order of the items added in the constructor.
    const YearType type = typeBox_->currentIndex() == 1   ? YearType::Income
                          : typeBox_->currentIndex() == 2 ? YearType::Payout
                                                          : YearType::Both;
    if (!ComputeYearTable(appState().CurrentUserNum, yearBox_->value(), type, rows_)) return false;
    FillYearStat(yearTable_, rows_, hideEmptyCheck_->isChecked());
    statSource_->setDataSet(&yearTable_);
    drawChart();
    return true;
}

void TFm_YearStat::drawChart() {
    std::vector<std::pair<QString, double>> points;
    // A row goes into the chart when it is marked shown, or when hiding is off; with the box
    // ticked, categories without amounts are left out, as in the grid.
    for (const YearRow& r : rows_)
        if (r.shown || !hideEmptyCheck_->isChecked()) points.emplace_back(r.name, r.total);
    chartPage_->drawSummary(points);
}

void TFm_YearStat::onStatClicked() {
    // A failed read closes the dialog, since its tables could no longer be trusted.
    if (!compute()) reject();
}

void TFm_YearStat::onHideEmptyClicked() {
    // Only the visibility filter on the existing table changes; nothing is read again.
    ShowOnlyBookedCategories(yearTable_, hideEmptyCheck_->isChecked());
    drawChart();
}

void TFm_YearStat::exportTable() {
    spreadsheets::ExportFileDialog dialog;
    dialog.proposedName = QStringLiteral("年度收支分类汇总");
    spreadsheets::ShowDirectExport(yearTable_, YearStatSheet(), dialog);
}

void ShowYearCategorySummary() {
    TFm_YearStat window;
    // No window opens when the first computation fails.
    if (!window.compute()) return;
    window.exec();
}

}  // namespace pelmora::stats
