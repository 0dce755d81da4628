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

TFm_LoginLog::TFm_LoginLog(QWidget* owner)
    : QDialog(owner), DS_LoginLog(new ui::DataSource(this)) {
    widgets::initForm(this, "Fm_LoginLog", QStringLiteral("登录日志"), true);
    resize(560, 400);

    // A failure was told; the dataset is then closed and shows no rows.
    (void)ui::LoadTable(CDS_LoginLog, kLoginLogTable, LoginLogFilter(appState().CurrentUserNum));
    DS_LoginLog->setDataSet(&CDS_LoginLog);

    dxDBGrid1 = new ui::TdxDBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(DS_LoginLog);
    ui::GridColumn* number = dxDBGrid1->addColumn(QStringLiteral("LogID"), QStringLiteral("序号"), 60);
    dxDBGrid1->addColumn(QStringLiteral("UserName"), QStringLiteral("操作人员"), 120);
    dxDBGrid1->addColumn(QStringLiteral("LogDate"), QStringLiteral("操作时间"), 150);
    dxDBGrid1->addColumn(QStringLiteral("Title"), QStringLiteral("操作"), 120);
    if (CDS_LoginLog.active()) dxDBGrid1->sortBy(number, ui::SortOrder::Ascending);
    ui::ApplyGridColors(dxDBGrid1);

    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("导出(&E)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("退出(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1);
    layout->addLayout(widgets::makeButtonRow(BitBtn1, BitBtn2));

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_LoginLog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
}

TFm_LoginLog::~TFm_LoginLog() {
    dxDBGrid1->setDataSource(nullptr);
    DS_LoginLog->setDataSet(nullptr);
}

void TFm_LoginLog::BitBtn1Click() {
    QString path = platform::ChooseFileToSave(QString(), QString(), QStringLiteral("Excel文件|*.xlsx"));
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xlsx");
    const Status s = ui::ExportGridToXls(dxDBGrid1, path, true);
    if (!s) platform::prompter().error(QString::fromStdString(s.message()));
}

void ShowLoginLog(QWidget* owner) {
    TFm_LoginLog window(owner);
    window.exec();
}

}  // namespace pelmora::users
