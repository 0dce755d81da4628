/*
 * Builds the modal monthly statistics window: a table page with a grid over monthTable_, and a
 * chart page, joined in tabs by AddStatPages. compute() seeds and sums months_, builds monthTable_
 * from it, attaches the table, sorts it and draws the chart from the same months_. The chart page
 * calls drawChart() back whenever it needs a redraw, so the table and chart always come from one
 * computation. ShowMonthRangeStat adds the title line before compute(), and shows the window only
 * when the ledger could be read.
 */
#include "stats/finance_stat_window.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "spreadsheets/sheet_export.h"
#include "stats/stat_charts.h"
#include "stats/stat_output.h"
#include "stats/stat_tables.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/widgets/stat_controls.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

namespace {

// Footer sum format shared by all three amount columns, so the payout footer keeps a minus sign
// even where its cells show none.
const QString kSums = QStringLiteral(",0.00;-,0.00");

}  // namespace

TFm_FinanceStat::TFm_FinanceStat(const QDate& start, const QDate& end, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), start_(start), end_(end), statSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_FinanceStat"));
    setWindowTitle(QStringLiteral("统计"));
    setFont(ui::FormFont());
    resize(860, 600);

    auto* tablePage = ui::Named(new QWidget(this), "TabSheet1");
    grid_ = ui::Named(new ui::TdxDBGrid(tablePage), "dxDBGrid1");
    grid_->setDataSource(statSource_);
    grid_->addColumn(QStringLiteral("RecordID"), QStringLiteral("序号"), 50);
    grid_->addColumn(QStringLiteral("year"), QStringLiteral("年份"), 70)->setFooterText(QStringLiteral("合计："));
    grid_->addColumn(QStringLiteral("month"), QStringLiteral("月份"), 60);
    // The negative section of PayOut's display format has no minus, so a negative payout cell
    // shows without a sign; Income and Balance keep theirs.
    const std::pair<const char*, QString> amounts[] = {{"Income", QStringLiteral(",0.00;-,0.00")},
                                                       {"PayOut", QStringLiteral(",0.00;,0.00")},
                                                       {"Balance", QStringLiteral(",0.00;-,0.00")}};
    const QString captions[] = {QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("差额")};
    for (int i = 0; i < 3; ++i) {
        ui::GridColumn* c = grid_->addColumn(QString::fromLatin1(amounts[i].first), captions[i], 120);
        c->setDisplayFormat(amounts[i].second);
        c->setFooterSum(kSums);
    }
    grid_->addColumn(QStringLiteral("Title"), QStringLiteral("Title"), 80)->setVisible(false);
    grid_->setFooterBold(true);
    ui::ApplyGridColors(grid_);
    auto* exportButton = ui::NamedButton(tablePage, "BitBtn1", QStringLiteral("导出(&E)"));
    auto* closeButton = ui::NamedButton(tablePage, "BitBtn2", QStringLiteral("关闭(&C)"));
    connect(exportButton, &QPushButton::clicked, this, &TFm_FinanceStat::exportTable);
    // The chart's series are cleared before the dialog closes.
    connect(closeButton, &QPushButton::clicked, this, [this] {
        chartPage_->chart().clearSeries();
        accept();
    });
    auto* tableLayout = new QVBoxLayout(tablePage);
    tableLayout->addWidget(grid_, 1);
    tableLayout->addLayout(ui::ButtonRow({exportButton, closeButton}));

    chartPage_ = new StatChartPage(StatChartPage::Choice::BarOrLine, false, this);
    // The chart page redraws through this callback with its current bar-or-line choice, using the
    // months_ of the last compute().
    chartPage_->setChartDrawer([this] { drawChart(); });
    pages_ = AddStatPages(this, tablePage, chartPage_);
}

// Detaches before members are destroyed; statSource_ and grid_ are children deleted later, by
// QDialog, after monthTable_ is gone.
TFm_FinanceStat::~TFm_FinanceStat() {
    grid_->setDataSource(nullptr);
    statSource_->setDataSet(nullptr);
}

bool TFm_FinanceStat::compute() {
    statSource_->setDataSet(nullptr);
    if (!ComputeMonthTotals(appState().CurrentUserNum, start_, end_, months_)) return false;
    FillMonthStat(monthTable_, months_);
    statSource_->setDataSet(&monthTable_);
    // The grid is sorted by RecordID ascending, whatever order FillMonthStat left the rows in.
    grid_->sortBy(grid_->columnByField(QStringLiteral("RecordID")), ui::SortOrder::Ascending);
    drawChart();
    grid_->setFooterVisible(true);
    return true;
}

// Each call appends after a newline, so an empty title becomes "\n2008年01月至2008年12月收支分析图", leaving
// the first line blank.
void TFm_FinanceStat::appendTitleLine(const QString& line) {
    chart::Chart& c = chartPage_->chart();
    c.setTitleText(c.titleText() + QLatin1Char('\n') + line);
}

void TFm_FinanceStat::drawChart() { DrawMonthChart(chartPage_->chart(), months_, chartPage_->firstChoice()); }

void TFm_FinanceStat::exportTable() {
    spreadsheets::ExportFileDialog dialog;
    // ShowDirectExport does nothing for an empty table and reports its own success or failure.
    spreadsheets::ShowDirectExport(monthTable_, MonthStatSheet(), dialog);
}

void ShowMonthRangeStat(const QString& first, const QString& following, const QString& last) {
    // Months run from `first` up to the month before `following`; `last` is used only for the
    // title. A text that is not six digits gives an invalid date, and then no months are seeded.
    TFm_FinanceStat window(MonthOfText(first), MonthOfText(following));
    window.appendTitleLine(MonthRangeTitle(first, last));
    if (!window.compute()) return;
    window.exec();
}

}  // namespace pelmora::stats
