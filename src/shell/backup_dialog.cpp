/*
 * Builds the two modal dialogs that take a folder or a backup file from the user and hand it to
 * storage. TFm_DataBackup calls ManualBackup and TFm_DataRestore calls RestoreDataFile. Both use
 * namedButton and layOut to get the same label, edit-and-browse row and OK/Cancel row. Each dialog
 * wires its buttons in its constructor. Each storage call returns a FileOutcome, whose notices are
 * shown through ui::Tell before any success message.
 */
#include "shell/backup_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "storage/backup.h"
#include "ui/folder_browser.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/table_reports.h"

namespace pelmora::shell {

namespace {

// Description and pattern pairs separated by '|', passed to ChooseFileToOpen: backup files (.FBK,
// .BBK) or all files.
const QString kArchiveFilter =
    QStringLiteral("数据备份文件(*.FBK;*.BBK)|*.FBK;*.BBK|所有文件(*.*)|*.*");

QPushButton* namedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The label, an edit with its "..." button in one row, and the buttons below.
void layOut(QDialog* dialog, const char* labelName, const QString& caption, QLineEdit* edit,
            QPushButton* browse, QPushButton* ok, QPushButton* cancel) {
    auto* label = new QLabel(caption, dialog);
    label->setObjectName(QString::fromLatin1(labelName));
    browse->setFixedWidth(28);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    // The width is fixed at 380 and the height is taken from the size hint once the layout is in
    // place, so the dialog cannot be resized.
    dialog->setFixedSize(380, dialog->sizeHint().height());
}

}  // namespace

TFm_DataBackup::TFm_DataBackup(QWidget* owner) : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_DataBackup"));
    setWindowTitle(QStringLiteral("数据备份"));
    folderEdit_ = new QLineEdit(this);
    folderEdit_->setObjectName(QStringLiteral("Edt_Path"));
    browseButton_ = namedButton(this, "Btn_Path", QStringLiteral("..."));
    okButton_ = namedButton(this, "BitBtn1", QStringLiteral("确定"));
    cancelButton_ = namedButton(this, "BitBtn2", QStringLiteral("取消"));
    layOut(this, "Label1", QStringLiteral("请选择数据备份目录"), folderEdit_, browseButton_, okButton_,
           cancelButton_);
    connect(browseButton_, &QPushButton::clicked, this, &TFm_DataBackup::onBrowseClicked);
    connect(okButton_, &QPushButton::clicked, this, &TFm_DataBackup::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_DataBackup::onBrowseClicked() {
    QString folder;
    if (ui::BrowseForFolder(this, QStringLiteral("请选择备份目录"), QString(), folder))
        folderEdit_->setText(folder);
}

void TFm_DataBackup::onOkClicked() {
    const QString folder = folderEdit_->text().trimmed();
    // An empty path or a path that is not a folder returns with no message and leaves the dialog
    // open.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    // OK is disabled around the ManualBackup call and enabled again whatever the outcome, so after
    // a failure the dialog stays usable.
    okButton_->setEnabled(false);
    const storage::FileOutcome made = storage::ManualBackup(folder);
    // Notices are shown after success and failure alike, ahead of the success message.
    ui::Tell(made.notices);
    // The success message is kBackupDone followed by the path of the backup just made.
    if (made.ok()) platform::prompter().information(storage::kBackupDone + made.path);
    okButton_->setEnabled(true);
    if (made.ok()) accept();
}

TFm_DataRestore::TFm_DataRestore(QWidget* owner) : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_DataRestore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("Edt_File"));
    browseButton_ = namedButton(this, "Btn_File", QStringLiteral("..."));
    okButton_ = namedButton(this, "BitBtn1", QStringLiteral("确定"));
    cancelButton_ = namedButton(this, "BitBtn2", QStringLiteral("取消"));
    layOut(this, "Label1", QStringLiteral("请选择数据备份文件"), fileEdit_, browseButton_, okButton_,
           cancelButton_);
    connect(browseButton_, &QPushButton::clicked, this, &TFm_DataRestore::onBrowseClicked);
    connect(okButton_, &QPushButton::clicked, this, &TFm_DataRestore::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_DataRestore::onBrowseClicked() {
    // The file dialog starts in the automatic backup folder.
    const QString file = platform::ChooseFileToOpen(QStringLiteral("打开"), kArchiveFilter,
                                                       storage::AutoBackupFolder());
    if (!file.isEmpty()) fileEdit_->setText(file);
}

void TFm_DataRestore::onOkClicked() {
    const QString file = fileEdit_->text().trimmed();
    // Only an existing regular file goes on; anything else returns silently. Cancelling the
    // confirmation also leaves the dialog open.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    if (!platform::prompter().confirm(kConfirmRestore)) return;
    const storage::FileOutcome restored = storage::RestoreDataFile(file);
    ui::Tell(restored.notices);
    // A failed restore closes the dialog rejected, so ShowDataRestoreDialog returns false.
    if (!restored.ok()) {
        reject();
        return;
    }
    platform::prompter().information(storage::kRestoreDone);
    accept();
}

void ShowDataBackupDialog(QWidget* owner) {
    // The dialog is on the stack, so it is freed when exec returns.
    TFm_DataBackup dialog(owner);
    dialog.exec();
}

bool ShowDataRestoreDialog(QWidget* owner) {
    TFm_DataRestore dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::shell
