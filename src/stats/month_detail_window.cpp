/*
 * Builds and drives the modal month detail dialog. The constructor lays out a grid over
 * rowsSource_, plus a panel with year and month boxes and four buttons. load() then fills rows_
 * through LoadMonthDetail for the month in the boxes. The grid only sees rows_ after a successful
 * load, because load() detaches the source first and reattaches it only on success. Export and
 * print use whatever rows_ last held, and the printed title uses the loaded year and month, not
 * the boxes. ShowMonthDetail loads before exec, so a failed first read never shows the window.
 */
#include "stats/month_detail_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "reports/print_preview_window.h"
#include "spreadsheets/sheet_export.h"
#include "stats/stat_output.h"
#include "stats/stat_tables.h"
#include "stats/widgets/stat_controls.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::stats {

TFm_MonthDetail::TFm_MonthDetail(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), rowsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_MonthDetail"));
    setWindowTitle(QStringLiteral("月收支明细"));
    setFont(ui::FormFont());
    resize(900, 560);
    // The member table is opened here, before any load, because LoadMonthDetail binds the
    // MemberName lookup of rows_ to members_, which is filtered to the current user.
    ui::ShowTable(members_, "FamilyMember", storage::UserFilter(appState().CurrentUserNum));

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(rowsSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 45);
    grid_->addColumn(QStringLiteral("RecordDate"), QStringLiteral("收支日期"), 90);
    grid_->addColumn(QStringLiteral("Source"), QStringLiteral("收支分类"), 100)->setFooterText(QStringLiteral("合计："));
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("摘要"), 220);
    // These three columns show the calculated fields that LoadMonthDetail adds. Each shows two
    // decimals and is summed in the footer, so the footer gives the month's income, its payout and
    // their signed difference.
    const std::pair<const char*, QString> amounts[] = {{"DetailIncome", QStringLiteral("收入")},
                                                       {"DetailPayout", QStringLiteral("支出")},
                                                       {"DetailBalance", QStringLiteral("差额")}};
    for (const auto& [field, caption] : amounts) {
        ui::GridColumn* c = grid_->addColumn(QString::fromLatin1(field), caption, 90);
        c->setDisplayFormat(kAmountFormat);
        c->setFooterSum(kAmountFormat);
    }
    grid_->addColumn(QStringLiteral("MemberName"), QStringLiteral("人员"), 70);
    grid_->setFooterBold(true);

    auto* panel = ui::Named(new QWidget(this), "Panel1");
    yearBox_ = NewYearBox(panel, "SE_Year");
    monthBox_ = NewMonthBox(panel, "SE_Month");
    auto* statButton = ui::NamedButton(panel, "Btn_Stat", QStringLiteral("统计(&S)"));
    auto* exportButton = ui::NamedButton(panel, "Btn_Export", QStringLiteral("导出(&E)"));
    auto* printButton = ui::NamedButton(panel, "Btn_Print", QStringLiteral("打印(&P)"));
    auto* closeButton = ui::NamedButton(panel, "Btn_Close", QStringLiteral("关闭(&C)"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    AddPeriodControls(row, panel, yearBox_, monthBox_);
    row->addStretch();
    for (QPushButton* b : {statButton, exportButton, printButton, closeButton}) row->addWidget(b);
    connect(statButton, &QPushButton::clicked, this, &TFm_MonthDetail::onStatClicked);
    connect(exportButton, &QPushButton::clicked, this, &TFm_MonthDetail::exportRows);
    connect(printButton, &QPushButton::clicked, this, &TFm_MonthDetail::printReport);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(panel);
    ui::ApplyGridColors(grid_);
    grid_->setFooterVisible(true);
}

TFm_MonthDetail::~TFm_MonthDetail() {
    // The members rows_ and members_ are destroyed right after this body, but the grid and source
    // are children that QDialog deletes later. Detaching here keeps them from pointing at a
    // destroyed dataset in between.
    grid_->setDataSource(nullptr);
    rowsSource_->setDataSet(nullptr);
}

bool TFm_MonthDetail::load() {
    // Detaching before the read keeps the grid off rows_ while it reloads, so a failed read leaves
    // the grid empty rather than showing a stale or half-loaded month.
    rowsSource_->setDataSet(nullptr);
    if (!LoadMonthDetail(rows_, members_, appState().CurrentUserNum, yearBox_->value(), monthBox_->value()))
        return false;
    // The loaded month is kept apart from the boxes, so the printed title still matches the rows
    // after the boxes are changed without pressing 统计.
    loadedYear_ = yearBox_->value();
    loadedMonth_ = monthBox_->value();
    rowsSource_->setDataSet(&rows_);
    return true;
}

void TFm_MonthDetail::onStatClicked() {
    // A failed read closes the dialog through reject(); the user has already been told by the
    // loading code.
    if (!load()) reject();
}

void TFm_MonthDetail::exportRows() {
    // Export and print both do nothing while rows_ is not open.
    if (!rows_.active()) return;
    spreadsheets::ExportFileDialog dialog;
    spreadsheets::ShowDirectExport(rows_, MonthDetailSheet(), dialog);
}

void TFm_MonthDetail::printReport() {
    if (!rows_.active()) return;
    reports::PreviewReport(MonthDetailReport(rows_, loadedYear_, loadedMonth_, appState().CurrentUserName), this);
}

void ShowMonthDetail() {
    TFm_MonthDetail window;
    if (!window.load()) return;
    window.exec();
}

}  // namespace pelmora::stats
