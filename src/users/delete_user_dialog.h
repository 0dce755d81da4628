#pragma once
// The delete-user dialog TFm_DeleteUser: marks a user other than the administrator deleted once
// his password is given.

#include <QDialog>

#include "engine/dataset.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelmora::users {

class TFm_DeleteUser final : public QDialog {
    Q_OBJECT
public:
    // Lists the users that may be deleted, the remembered login name (else the first) chosen.
    explicit TFm_DeleteUser(QWidget* owner = nullptr);

protected:
    // With nobody to delete, the first showing says "当前无可删除的用户!" and disables "确定(&O)".
    void showEvent(QShowEvent* event) override;

private:
    void onOkClicked();

    engine::Dataset users_;
    QComboBox* userCombo_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    bool shown_ = false;
};

// Shows the dialog modally over `owner`; true when a user was deleted.
bool ShowDeleteUserDialog(QWidget* owner);

}  // namespace pelmora::users
