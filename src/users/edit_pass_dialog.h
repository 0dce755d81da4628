#pragma once
// The change-password dialog TFm_EditPass of the logged-in user.

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QPushButton;

namespace pelmora::users {

class TFm_EditPass final : public QDialog {
    Q_OBJECT
public:
    // Loads the logged-in user's row (RecordID = CurrentUserNum) and shows his name, question and
    // answer.
    explicit TFm_EditPass(QWidget* owner = nullptr);

private:
    void onOkClicked();

    engine::Dataset user_;
    QLineEdit* userNameEdit_;  // read-only
    QLineEdit* oldPasswordEdit_;
    QLineEdit* newPasswordEdit_;
    QLineEdit* confirmationEdit_;
    QLineEdit* questionEdit_;
    QLineEdit* answerEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Shows the dialog modally over `owner`; true when the password was changed.
bool ShowEditPassDialog(QWidget* owner);

}  // namespace pelmora::users
