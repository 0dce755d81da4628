/*
 * Shows LoginLog in a grid. The constructor loads log_ with LoginLogFilter for the current user,
 * binds it through logSource_ to the grid and sorts by LogID. The export button writes the grid to
 * a workbook. log_ is a plain member while the source and grid are Qt children, which is why the
 * destructor detaches them first.
 */
#include "users/login_log_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/data_source.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/grid/grid_export.h"
#include "ui/table_reports.h"
#include "users/login_log.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_LoginLog::TFm_LoginLog(QWidget* owner) : QDialog(owner), logSource_(new ui::DataSource(this)) {
    widgets::initForm(this, "Fm_LoginLog", QStringLiteral("登录日志"), true);
    resize(560, 400);

    ui::ShowTable(log_, kLoginLogTable, LoginLogFilter(appState().CurrentUserNum));
    logSource_->setDataSet(&log_);

    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(logSource_);
    ui::GridColumn* number = grid_->addColumn(QStringLiteral("LogID"), QStringLiteral("序号"), 60);
    grid_->addColumn(QStringLiteral("UserName"), QStringLiteral("操作人员"), 120);
    grid_->addColumn(QStringLiteral("LogDate"), QStringLiteral("操作时间"), 150);
    grid_->addColumn(QStringLiteral("Title"), QStringLiteral("操作"), 120);
    // Only an active dataset is sorted; a table that could not be shown leaves the grid empty and
    // unsorted.
    if (log_.active()) grid_->sortBy(number, ui::SortOrder::Ascending);
    ui::ApplyGridColors(grid_);

    exportButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("导出(&E)"));
    exitButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("退出(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(widgets::makeButtonRow(exportButton_, exitButton_));

    connect(exportButton_, &QPushButton::clicked, this, &TFm_LoginLog::onExportClicked);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::accept);
}

TFm_LoginLog::~TFm_LoginLog() {
    // log_ is destroyed before QDialog deletes its children, so the grid and source are detached
    // here to keep them from reaching it afterwards.
    grid_->setDataSource(nullptr);
    logSource_->setDataSet(nullptr);
}

void TFm_LoginLog::onExportClicked() {
    QString path = platform::ChooseFileToSave(QString(), QString(), QStringLiteral("Excel文件|*.xlsx"));
    if (path.isEmpty()) return;
    // A name without extension, e.g. "log", becomes "log.xlsx"; "log.csv" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    const Status s = ui::ExportGridToXls(grid_, path, true);
    if (!s) platform::prompter().error(QString::fromStdString(s.message()));
}

void ShowLoginLog(QWidget* owner) {
    TFm_LoginLog window(owner);
    window.exec();
}

}  // namespace pelmora::users
