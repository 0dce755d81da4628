/*
 * Shows the category rows of a sheet file and imports them into a CategoryBook. CategorySheetRows
 * turns the sheet into row records; the constructor reads the file, keeps those records in rows_
 * for the import, and copies them into the in-memory dataset shownRows_, which feeds the grid
 * through rowsSource_. The import button hands rows_ and the same-name box to the book and, once
 * the import is saved, sets imported_, reports the result and accepts.
 */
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

// Row 1 is treated as the header; when lastRow is below 2 the loop does not run and the result is
// empty.
std::vector<CategorySheetRow> CategorySheetRows(const sheets::SheetData& sheet) {
    std::vector<CategorySheetRow> rows;
    for (int r = 2; r <= sheet.lastRow(); ++r)
        rows.push_back({sheet.cell(r, 1), sheet.cell(r, 2), sheet.cell(r, 3), sheet.cell(r, 4)});
    return rows;
}

TFm_ImportHappenTypeFromExcel::TFm_ImportHappenTypeFromExcel(const QString& path,
                                                             CategoryBook& book, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags), book_(book), rowsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_ImportHappenTypeFromExcel"));
    setWindowTitle(QStringLiteral("导入收支分类"));
    setFont(ui::FormFont());
    resize(600, 400);

    // The wait cursor is restored right after the read, so it is gone before any warning appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    sheets::SheetData sheet;
    const Status read = sheets::readSheet(path, sheet);
    QApplication::restoreOverrideCursor();
    // The failure is only reported; construction goes on.
    if (!read) platform::prompter().warning(spreadsheets::ReadFailureText(path, read));
    rows_ = CategorySheetRows(sheet);

    shownRows_.setFieldDefs({{"TypeName", engine::FieldType::String, 50},
                             {"SortName", engine::FieldType::String, 10},
                             {"UpTypeName", engine::FieldType::String, 50},
                             {"Remark", engine::FieldType::String, 100}});
    // RecID is computed from the row's record number, so the grid's 序号 column follows the rows'
    // order in the dataset.
    shownRows_.addCalculatedField("RecID", engine::FieldType::Integer);
    shownRows_.setOnCalcFields(
        [](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    // createDataSet must follow the field definitions and the calc handler and come before the
    // first append.
    shownRows_.createDataSet();
    for (const CategorySheetRow& row : rows_) {
        shownRows_.append();
        shownRows_.field("TypeName").setAsString(row.typeName);
        shownRows_.field("SortName").setAsString(row.sortName);
        shownRows_.field("UpTypeName").setAsString(row.upTypeName);
        shownRows_.field("Remark").setAsString(row.remark);
        shownRows_.post();
    }
    // Moves to the first row so the grid opens on it rather than on the last appended row.
    shownRows_.first();
    rowsSource_->setDataSet(&shownRows_);

    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(rowsSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    grid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类名称"), 140);
    grid_->addColumn(QStringLiteral("SortName"), QStringLiteral("类别"), 60);
    grid_->addColumn(QStringLiteral("UpTypeName"), QStringLiteral("上级分类名称"), 140);
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    ui::ApplyGridColors(grid_);

    skipSameNameBox_ = new QCheckBox(QStringLiteral("同名类别不导入"), this);
    skipSameNameBox_->setObjectName(QStringLiteral("CB_NoSameName"));
    skipSameNameBox_->setChecked(true);
    importButton_ = new QPushButton(QStringLiteral("导入(&I)"), this);
    importButton_->setObjectName(QStringLiteral("BitBtn1"));
    // With auto-default off, pressing Enter does not press these buttons.
    importButton_->setAutoDefault(false);
    closeButton_ = new QPushButton(QStringLiteral("关闭(&C)"), this);
    closeButton_->setObjectName(QStringLiteral("BitBtn2"));
    closeButton_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(skipSameNameBox_);
    buttons->addStretch();
    buttons->addWidget(importButton_);
    buttons->addWidget(closeButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);

    connect(importButton_, &QPushButton::clicked, this,
            &TFm_ImportHappenTypeFromExcel::onImportClicked);
    // Closing rejects and leaves imported_ false.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// shownRows_ is a member and is destroyed before QObject deletes the child grid and source.
// Detaching them first leaves the source pointing at no dataset while the rest of teardown runs.
TFm_ImportHappenTypeFromExcel::~TFm_ImportHappenTypeFromExcel() {
    grid_->setDataSource(nullptr);
    rowsSource_->setDataSet(nullptr);
}

void TFm_ImportHappenTypeFromExcel::onImportClicked() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The import takes the records read from the sheet, not the grid's dataset. The box's state at
    // click time decides whether names that already exist are skipped.
    const CategoryImportResult result = book_.import(rows_, skipSameNameBox_->isChecked());
    QApplication::restoreOverrideCursor();
    // When nothing was saved the dialog stays open and imported_ stays false, so the caller does
    // not rebuild.
    if (!result.saved) return;
    imported_ = true;
    platform::prompter().information(ImportCompletionText(result));
    accept();
}

}  // namespace pelmora::ledger
