/*
 * Runs a mapped sheet import from a dialog. openFile reads the sheet through the MappedSheetImport
 * member and lists its map in a three-column grid, where each sheet column gets a combo box of the
 * import's fields. A choice in a combo box is passed straight to the import as the entry of that
 * column. The import button then runs the import into the stored target, showing progress on the
 * gauge. A failed import informs the user and rejects the dialog. A successful one calls the
 * optional onImported_ callback and accepts.
 */
#include "exchange/mapped_import_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "exchange/progress_widgets.h"
#include "platform/seams.h"
#include "ui/form_style.h"

namespace pelmora::exchange {

MappedImportDialog::MappedImportDialog(std::vector<ImportField> fields, ImportTarget target,
                                       const MappedImportTexts& texts, QWidget* parent)
    : QDialog(parent),
      import_(std::move(fields)),
      target_(std::move(target)),
      noteLabel_(new QLabel(kBackupNote, this)),
      mapGrid_(new QTableWidget(0, 3, this)),
      gauge_(new QProgressBar(this)),
      extraArea_(new QVBoxLayout),
      importButton_(new QPushButton(QStringLiteral("导入"), this)),
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)) {
    setWindowTitle(texts.caption);
    setFont(ui::FormFont());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    noteLabel_->setObjectName(QStringLiteral("Label1"));
    noteLabel_->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    noteLabel_->setWordWrap(true);

    mapGrid_->setObjectName(QStringLiteral("Grid_Map"));
    mapGrid_->setHorizontalHeaderLabels({texts.numberHead, texts.sheetHead, texts.entryHead});
    mapGrid_->verticalHeader()->hide();
    mapGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The number column fits its text, and the sheet-heading and entry columns share the remaining
    // width.
    mapGrid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    mapGrid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mapGrid_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    gauge_->setObjectName(QStringLiteral("Gauge1"));
    gauge_->setTextVisible(true);
    gauge_->setValue(0);

    importButton_->setObjectName(QStringLiteral("Btn_Import"));
    cancelButton_->setObjectName(QStringLiteral("Btn_Cancel"));
    connect(importButton_, &QPushButton::clicked, this, &MappedImportDialog::onImportClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(importButton_);
    buttons->addWidget(cancelButton_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel_);
    layout->addWidget(mapGrid_, 1);
    layout->addWidget(gauge_);
    // extraArea_ is created without a parent and gets its place here, between the gauge and the
    // buttons.
    layout->addLayout(extraArea_);
    layout->addLayout(buttons);
    resize(520, 400);
}

MappedImportDialog::~MappedImportDialog() = default;

// The grid is filled even when reading fails, so it shows whatever map the import holds then. The
// wait cursor is restored before the warning appears, and false tells the caller not to go on.
bool MappedImportDialog::openFile(const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status read = import_.open(path);
    fillGrid();
    QApplication::restoreOverrideCursor();
    if (!read) {
        platform::prompter().warning(ReadFailureText(path, read));
        return false;
    }
    return true;
}

void MappedImportDialog::fillGrid() {
    const std::vector<MapRow>& map = import_.map();
    mapGrid_->setRowCount(int(map.size()));
    QStringList captions;
    for (const ImportField& f : import_.fields()) captions << f.InnerFieldName;
    // Grid row r stands for sheet column r + 1. For example, row 0 shows the number 1 and its
    // combo box sets the entry of column 1.
    for (int r = 0; r < int(map.size()); ++r) {
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        // The number cell can be neither selected nor edited; the heading cell can be selected but
        // not edited.
        number->setFlags(Qt::ItemIsEnabled);
        mapGrid_->setItem(r, 0, number);
        auto* head = new QTableWidgetItem(map[size_t(r)].OutFieldName);
        head->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mapGrid_->setItem(r, 1, head);
        auto* entry = new QComboBox(mapGrid_);
        entry->addItems(captions);
        // InnerFieldNum is used as an index into the captions, which follow the order of
        // import_.fields().
        entry->setCurrentIndex(map[size_t(r)].InnerFieldNum);
        const int column = r + 1;
        // The column is captured by value, so each combo box keeps reporting its own sheet column.
        connect(entry, &QComboBox::currentIndexChanged, this,
                [this, column](int index) { onEntryChosen(column, index); });
        mapGrid_->setCellWidget(r, 2, entry);
    }
}

void MappedImportDialog::onEntryChosen(int column, int index) { import_.setEntry(column, index); }

ImportResult MappedImportDialog::runImport(ProgressSink& progress) { return import_.run(target_, progress); }

void MappedImportDialog::onImportClicked() {
    // Both buttons stay disabled while the import runs in this call, so it cannot be started twice
    // or cancelled halfway.
    importButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    {
        // No label is given, so only the gauge is passed for progress.
        LabelGaugeSink progress(nullptr, gauge_);
        result_ = runImport(progress);
    }
    gauge_->show();
    importButton_->setEnabled(true);
    cancelButton_->setEnabled(true);
    // The buttons are enabled again before the dialog is closed either way.
    if (!result_.ok()) {
        platform::prompter().information(ImportFailureText(result_));
        reject();
        return;
    }
    if (onImported_) onImported_(result_);
    accept();
}

}  // namespace pelmora::exchange
