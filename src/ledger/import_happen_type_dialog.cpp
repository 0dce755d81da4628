#include "ledger/import_happen_type_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "platform/sheets/sheet_reader.h"
#include "spreadsheets/mapped_import.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"

namespace pelmora::ledger {

std::vector<CategorySheetRow> CategorySheetRows(const sheets::SheetData& sheet) {
    std::vector<CategorySheetRow> rows;
    for (int r = 2; r <= sheet.lastRow(); ++r)
        rows.push_back({sheet.cell(r, 1), sheet.cell(r, 2), sheet.cell(r, 3), sheet.cell(r, 4)});
    return rows;
}

TFm_ImportHappenTypeFromExcel::TFm_ImportHappenTypeFromExcel(const QString& path,
                                                             CategoryBook& book, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), book_(book), DS_Rows(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_ImportHappenTypeFromExcel"));
    setWindowTitle(QStringLiteral("导入收支分类"));
    setFont(ui::FormFont());
    resize(600, 400);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    sheets::SheetData sheet;
    const Status read = sheets::readSheet(path, sheet);
    QApplication::restoreOverrideCursor();
    if (!read) platform::prompter().warning(spreadsheets::ReadFailureText(path, read));
    rows_ = CategorySheetRows(sheet);

    CDS_Rows.setFieldDefs({{"TypeName", engine::FieldType::String, 50},
                           {"SortName", engine::FieldType::String, 10},
                           {"UpTypeName", engine::FieldType::String, 50},
                           {"Remark", engine::FieldType::String, 100}});
    CDS_Rows.addCalculatedField("RecID", engine::FieldType::Integer);
    CDS_Rows.setOnCalcFields(
        [](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    CDS_Rows.createDataSet();
    for (const CategorySheetRow& row : rows_) {
        CDS_Rows.append();
        CDS_Rows.field("TypeName").setAsString(row.typeName);
        CDS_Rows.field("SortName").setAsString(row.sortName);
        CDS_Rows.field("UpTypeName").setAsString(row.upTypeName);
        CDS_Rows.field("Remark").setAsString(row.remark);
        CDS_Rows.post();
    }
    CDS_Rows.first();
    DS_Rows->setDataSet(&CDS_Rows);

    dxDBGrid1 = new ui::TdxDBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(DS_Rows);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    dxDBGrid1->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类名称"), 140);
    dxDBGrid1->addColumn(QStringLiteral("SortName"), QStringLiteral("类别"), 60);
    dxDBGrid1->addColumn(QStringLiteral("UpTypeName"), QStringLiteral("上级分类名称"), 140);
    dxDBGrid1->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    ui::ApplyGridColors(dxDBGrid1);

    CB_NoSameName = new QCheckBox(QStringLiteral("同名类别不导入"), this);
    CB_NoSameName->setObjectName(QStringLiteral("CB_NoSameName"));
    CB_NoSameName->setChecked(true);
    BitBtn1 = new QPushButton(QStringLiteral("导入(&I)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CB_NoSameName);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_ImportHappenTypeFromExcel::onImportClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_ImportHappenTypeFromExcel::~TFm_ImportHappenTypeFromExcel() {
    dxDBGrid1->setDataSource(nullptr);
    DS_Rows->setDataSet(nullptr);
}

void TFm_ImportHappenTypeFromExcel::onImportClicked() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const CategoryImportResult result = book_.import(rows_, CB_NoSameName->isChecked());
    QApplication::restoreOverrideCursor();
    if (!result.saved) return;
    imported_ = true;
    platform::prompter().information(ImportCompletionText(result));
    accept();
}

}  // namespace pelmora::ledger
