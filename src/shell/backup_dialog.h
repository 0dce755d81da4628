#pragma once
// The manual backup TFm_DataBackup and the restore TFm_DataRestore. Their work is in
// storage/backup.h; the windows read the chosen folder or file and call it.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pelmora::shell {

// "数据备份": "请选择数据备份目录", the folder edit whose "..." opens the folder picker
// "请选择备份目录", "确定" and "取消". "确定" with a folder that does not exist does nothing;
// otherwise it makes the backup (ManualBackup), says where it is and closes. A failed backup is
// reported and the dialog stays open.
class TFm_DataBackup final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_DataBackup(QWidget* owner = nullptr);

private:
    void onBrowseClicked();
    void onOkClicked();

    QLineEdit* folderEdit_;
    QPushButton* browseButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// "数据恢复": "请选择数据备份文件", the file edit whose "..." opens a file dialog, "确定" and
// "取消". "确定" with a file that exists asks "您确信要进行数据恢复吗，恢复后现有数据将被覆盖？";
// on Yes it restores (RestoreDataFile), says "数据恢复操作完成,请重新登录软件！" and closes
// accepted. A failed restore is reported, the data file stays as it was and the dialog closes
// rejected.
class TFm_DataRestore final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_DataRestore(QWidget* owner = nullptr);

    inline static const QString kConfirmRestore =
        QStringLiteral("您确信要进行数据恢复吗，恢复后现有数据将被覆盖？");

private:
    void onBrowseClicked();
    void onOkClicked();

    QLineEdit* fileEdit_;
    QPushButton* browseButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Create the dialog, show it modally, free it. ShowDataRestoreDialog is true when the data file
// was restored.
void ShowDataBackupDialog(QWidget* owner);
bool ShowDataRestoreDialog(QWidget* owner);

}  // namespace pelmora::shell
