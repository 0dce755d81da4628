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

    engine::Dataset CDS_Login;

private:
    void BitBtn1Click();

    QLineEdit* Edit1;  // the user name, read-only
    QLineEdit* Edit2;  // old password
    QLineEdit* Edit3;  // new password
    QLineEdit* Edit4;  // its confirmation
    QLineEdit* Edit5;  // question
    QLineEdit* Edit6;  // answer
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// Shows the dialog modally over `owner`; true when the password was changed.
bool ShowEditPassDialog(QWidget* owner);

}  // namespace pelmora::users
