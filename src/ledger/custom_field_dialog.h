#pragma once
// The custom-field settings TFm_CustomField ("收支自定义字段设置"): the caption, 显示 and type
// of each of the user's five custom fields. 确定 saves them (creating the user's row on the first
// save) and the open ledger window takes them at once; 取消 leaves everything as it was.

#include <QDialog>

#include "ledger/custom_fields.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pelmora::ledger {

class TFm_CustomField final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_CustomField(int userNum, QWidget* parent = nullptr);

private:
    void onOkClicked();

    int userNum_;
    QLineEdit* nameEdits_[kCustomFieldCount];
    QCheckBox* shownBoxes_[kCustomFieldCount];
    QComboBox* typeBoxes_[kCustomFieldCount];
};

// Opens the settings modally for the logged-in user; when they are open already, brings them
// forward instead.
void ShowCustomFieldSettings(QWidget* parent);

}  // namespace pelmora::ledger
