/*
 * Builds the modal per-category summary of the numeric custom fields. The constructor reads the
 * user's custom-column settings once and lays the grid out over statSource_. compute() loads the
 * filtered ledger, fills customTotals_ with one row per category and only then attaches it to the
 * grid. The export button writes what the grid holds to a file the user picks.
 * ShowCustomFieldSummary calls compute() before exec(), so a failed ledger read never shows the
 * window.
 */
#include "stats/custom_type_stat_window.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "spreadsheets/sheet_export.h"
#include "stats/stat_tables.h"
#include "stats/widgets/stat_controls.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/grid/grid_export.h"
#include "ui/named_widgets.h"

namespace pelmora::stats {

TFm_CustomTypeStat::TFm_CustomTypeStat(const QString& filter, int type, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), filter_(filter), type_(type), statSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_CustomTypeStat"));
    setWindowTitle(QStringLiteral("自定义字段分类汇总"));
    setFont(ui::FormFont());
    resize(760, 480);
    // Read once here; both the grid's custom columns and compute() use this same copy, so a
    // settings change while the window is open is not seen.
    columns_ = ReadCustomColumns(appState().CurrentUserNum);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(statSource_);
    grid_->addColumn(QStringLiteral("RecId"), QStringLiteral("序号"), 50);
    grid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("类别名称"), 140)->setFooterText(QStringLiteral("合计："));
    AddCustomFieldColumns(grid_, columns_);
    grid_->setFooterBold(true);
    ui::ApplyGridColors(grid_);

    auto* exportButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("导出(&E)"));
    auto* closeButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("关闭(&C)"));
    connect(exportButton, &QPushButton::clicked, this, &TFm_CustomTypeStat::exportGrid);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(ui::ButtonRow({exportButton, closeButton}));
}

// The body runs before customTotals_ is destroyed, but statSource_ and grid_ are children that
// QDialog deletes only after the members are gone; detaching here keeps them from pointing at a
// destroyed dataset.
TFm_CustomTypeStat::~TFm_CustomTypeStat() {
    grid_->setDataSource(nullptr);
    statSource_->setDataSet(nullptr);
}

bool TFm_CustomTypeStat::compute() {
    // Detached while FillCustomFieldStat rewrites customTotals_. When the ledger read fails, the
    // source stays detached.
    statSource_->setDataSet(nullptr);
    std::vector<CategoryTotal> categories;
    // Any type_ other than 0 is passed on as 1, so every non-zero value selects payout entries.
    if (!ComputeCategoryTotals(CategoryFilter(filter_, type_ == 0 ? 0 : 1), columns_, categories)) return false;
    FillCustomFieldStat(customTotals_, categories, columns_);
    statSource_->setDataSet(&customTotals_);
    grid_->setFooterVisible(true);
    return true;
}

void TFm_CustomTypeStat::exportGrid() {
    spreadsheets::ExportFileDialog dialog;
    // An empty path means the dialog was cancelled. Only a failure is reported; a successful grid
    // export shows no message here.
    const QString path = spreadsheets::AskExportFileName(dialog);
    if (path.isEmpty()) return;
    if (const Status s = ui::ExportGridToXls(grid_, path, true); !s)
        platform::prompter().warning(spreadsheets::ExportFailureText(path, s));
}

void ShowCustomFieldSummary(const QString& filter, int type) {
    TFm_CustomTypeStat window(filter, type);
    if (!window.compute()) return;
    window.exec();
}

}  // namespace pelmora::stats
