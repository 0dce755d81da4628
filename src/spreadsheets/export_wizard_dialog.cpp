/*
 * A two-step export wizard: the constructor turns the caller's name and caption lists into
 * fields_, builds a file page and a column page in a stacked widget, and connects the buttons.
 * showStep switches pages and relabels the shared Next button. onNextClicked checks the file name
 * on step 1 and calls runExport on step 2. runExport gathers the ticked columns, lets shapeLayout
 * adjust them, resolves the path and writes the sheet, with the controls disabled and a progress
 * sink active. Check-list item i and fields_[i] always describe the same field, and runExport
 * relies on that.
 */
#include "spreadsheets/export_wizard_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "spreadsheets/sheet_export.h"
#include "ui/form_style.h"
#include "ui/progress_widgets.h"

namespace pelmora::spreadsheets {
namespace {

// The save dialog's filter, passed to platform::ChooseFileToSave by the browse button.
const QString kWizardFilter = QStringLiteral("Excel文件(*.xlsx)|*.xlsx");
// The width given to every exported column before shapeLayout may change it.
constexpr double kColumnWidth = 12;

QLabel* label(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    return l;
}

}  // namespace

TFm_ExportToExcel::TFm_ExportToExcel(const QStringList& fieldNames, const QStringList& captions,
                                     engine::Dataset& dataset, const QString& defaultFileName,
                                     QWidget* parent)
    : QDialog(parent),
      dataset_(dataset),
      pages_(new QStackedWidget(this)),
      fileNameEdit_(new QLineEdit(this)),
      browseButton_(new QToolButton(this)),
      fieldList_(new QListWidget(this)),
      selectAllButton_(new QPushButton(QStringLiteral("全部选中"), this)),
      clearAllButton_(new QPushButton(QStringLiteral("取消选择"), this)),
      progressLabel_(new QLabel(QStringLiteral("正在导出"), this)),
      progressGauge_(new QProgressBar(this)),
      priorButton_(new QPushButton(QStringLiteral("上一步"), this)),
      nextButton_(new QPushButton(QStringLiteral("下一步"), this)),
      cancelButton_(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("Fm_ExportToExcel"));
    setWindowTitle(QStringLiteral("导出到Excel"));
    setFont(ui::FormFont());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // Only the common length counts: 5 names and 3 captions give 3 fields, numbered 1 to 3.
    const int n = int(std::min(fieldNames.size(), captions.size()));
    for (int i = 0; i < n; ++i) fields_.push_back({i + 1, fieldNames[i], captions[i]});
    // With no default name, proposedName_ stays empty, and the browse dialog then proposes nothing
    // unless a name was typed.
    if (!defaultFileName.isEmpty()) proposedName_ = ExcelFileName(defaultFileName);

    // Step 1: the file.
    auto* step1 = new QWidget(pages_);
    fileNameEdit_->setObjectName(QStringLiteral("Edt_FileName"));
    browseButton_->setObjectName(QStringLiteral("Btn_Browse"));
    browseButton_->setText(QStringLiteral("..."));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileNameEdit_, 1);
    fileRow->addWidget(browseButton_);
    auto* step1Layout = new QVBoxLayout(step1);
    step1Layout->addWidget(label(QStringLiteral("导出文件保存为:"), step1));
    step1Layout->addLayout(fileRow);
    step1Layout->addStretch(1);

    // Step 2: the columns, and the progress while writing.
    auto* step2 = new QWidget(pages_);
    fieldList_->setObjectName(QStringLiteral("CheckListBox1"));
    // One unticked item per field, in fields_ order. runExport reads item i as fields_[i], so this
    // list must not be sorted or reordered.
    for (const InnerField& f : fields_) {
        auto* item = new QListWidgetItem(f.InnerFieldName, fieldList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    selectAllButton_->setObjectName(QStringLiteral("Btn_SelectAll"));
    clearAllButton_->setObjectName(QStringLiteral("Btn_ClearAll"));
    progressLabel_->setObjectName(QStringLiteral("Label_Progress"));
    progressGauge_->setObjectName(QStringLiteral("Gauge1"));
    // These stay hidden until runExport hands them to the progress sink that is active while the
    // sheet is written.
    progressLabel_->hide();
    progressGauge_->hide();
    auto* tickRow = new QHBoxLayout;
    tickRow->addWidget(selectAllButton_);
    tickRow->addWidget(clearAllButton_);
    tickRow->addStretch(1);
    auto* step2Layout = new QVBoxLayout(step2);
    step2Layout->addWidget(label(QStringLiteral("请选择要输出的字段:"), step2));
    step2Layout->addWidget(fieldList_, 1);
    step2Layout->addLayout(tickRow);
    step2Layout->addWidget(progressLabel_);
    step2Layout->addWidget(progressGauge_);

    pages_->addWidget(step1);
    pages_->addWidget(step2);

    // The picture panel on the left.
    auto* picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("Panel_Picture"));
    picture->setFixedWidth(120);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setStyleSheet(QStringLiteral(
        "#Panel_Picture { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #3a6ea5, stop:1 #c9dcf0); }"));

    priorButton_->setObjectName(QStringLiteral("Btn_Prior"));
    nextButton_->setObjectName(QStringLiteral("Btn_Next"));
    cancelButton_->setObjectName(QStringLiteral("Btn_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(priorButton_);
    buttons->addWidget(nextButton_);
    buttons->addWidget(cancelButton_);

    auto* body = new QHBoxLayout;
    body->addWidget(picture);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    // The dialog has a fixed size and cannot be resized.
    setFixedSize(480, 330);

    connect(browseButton_, &QToolButton::clicked, this, &TFm_ExportToExcel::onBrowseClicked);
    connect(priorButton_, &QPushButton::clicked, this, &TFm_ExportToExcel::onPriorClicked);
    connect(nextButton_, &QPushButton::clicked, this, &TFm_ExportToExcel::onNextClicked);
    connect(selectAllButton_, &QPushButton::clicked, this, &TFm_ExportToExcel::onSelectAllClicked);
    connect(clearAllButton_, &QPushButton::clicked, this, &TFm_ExportToExcel::onClearAllClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // The wizard starts on page index 0: "上一步" is hidden and the shared button reads "下一步".
    showStep(1);
}

TFm_ExportToExcel::~TFm_ExportToExcel() = default;

// Converts the stack index 0 or 1 into step 1 or 2.
int TFm_ExportToExcel::currentStep() const { return pages_->currentIndex() + 1; }

// Only steps 1 and 2 are valid. The pages are never rebuilt, so ticks and the typed name survive
// any number of switches.
void TFm_ExportToExcel::showStep(int step) {
    pages_->setCurrentIndex(step - 1);
    priorButton_->setVisible(step == 2);
    nextButton_->setText(step == 2 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

void TFm_ExportToExcel::onBrowseClicked() {
    // A typed name takes priority over the proposed name as the dialog's start. An empty result,
    // as when the dialog is cancelled, leaves the box unchanged.
    const QString typed = fileNameEdit_->text().trimmed();
    const QString chosen = platform::ChooseFileToSave(
        QStringLiteral("另存为"), typed.isEmpty() ? proposedName_ : typed, kWizardFilter);
    if (!chosen.isEmpty()) fileNameEdit_->setText(ExcelFileName(chosen));
}

void TFm_ExportToExcel::onPriorClicked() { showStep(1); }

// Step 1 only checks that the name is not blank. Whether the path can be written is found out only
// when runExport writes it.
void TFm_ExportToExcel::onNextClicked() {
    if (currentStep() == 2) {
        runExport();
        return;
    }
    if (fileNameEdit_->text().trimmed().isEmpty()) {
        platform::prompter().information(QStringLiteral("请先输入要导出的文件名!"));
        return;
    }
    showStep(2);
}

void TFm_ExportToExcel::onSelectAllClicked() {
    for (int i = 0; i < fieldList_->count(); ++i) fieldList_->item(i)->setCheckState(Qt::Checked);
}

void TFm_ExportToExcel::onClearAllClicked() {
    for (int i = 0; i < fieldList_->count(); ++i) fieldList_->item(i)->setCheckState(Qt::Unchecked);
}

void TFm_ExportToExcel::runExport() {
    SheetLayout layout;
    layout.caption = QStringLiteral("地址本");
    // Columns follow list order. Ticking items 0 and 2 of three gives two columns, built from
    // fields_[0] and fields_[2].
    for (int i = 0; i < fieldList_->count(); ++i) {
        if (fieldList_->item(i)->checkState() != Qt::Checked) continue;
        const InnerField& f = fields_[size_t(i)];
        ExportColumn column;
        column.head = f.InnerFieldName;
        column.width = kColumnWidth;
        column.field = f.InnerEnFieldName.toStdString();
        layout.columns.push_back(std::move(column));
    }
    // With nothing ticked, the wizard writes nothing and stays on step 2.
    if (layout.columns.empty()) {
        platform::prompter().information(QStringLiteral("请选择要输出的列"));
        return;
    }
    // The derived wizard's hook runs after the columns are gathered and before the path is
    // resolved.
    shapeLayout(layout);
    // A name typed without folder goes into the user's documents folder.
    QString path = ExcelFileName(fileNameEdit_->text());
    if (QFileInfo(path).isRelative())
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(path);
    path = QDir::cleanPath(path);
    fileNameEdit_->setText(path);
    // The name box and browse button are not listed because they sit on the hidden step 1 page.
    const QList<QWidget*> controls = {fieldList_, selectAllButton_, clearAllButton_,
                                      priorButton_, nextButton_, cancelButton_};
    for (QWidget* w : controls) w->setEnabled(false);
    Status written;
    {
        ui::LabelGaugeSink progress(progressLabel_, progressGauge_);
        written = WriteDatasetSheet(dataset_, layout, path, progress);
    }
    // The controls are enabled again whether the write succeeded or failed.
    for (QWidget* w : controls) w->setEnabled(true);
    // On failure, exported_ stays false and the wizard stays on step 2, so the user can change the
    // ticks or go back for another name.
    if (!written) {
        platform::prompter().warning(ExportFailureText(path, written));
        return;
    }
    // exported_ is set before accept(), so exported() is already true when exec() returns. The
    // success message is shown after the dialog has closed.
    exported_ = true;
    accept();
    platform::prompter().information(kExportedTo + path);
}

bool ShowExportToExcelWizard(const QStringList& fieldNames, const QStringList& captions,
                             engine::Dataset& dataset, const QString& defaultFileName) {
    // The wizard lives on the stack with no owner. The exec() result is ignored because exported()
    // says whether a file was written, and "取消" leaves it false.
    TFm_ExportToExcel wizard(fieldNames, captions, dataset, defaultFileName);
    wizard.exec();
    return wizard.exported();
}

}  // namespace pelmora::spreadsheets
