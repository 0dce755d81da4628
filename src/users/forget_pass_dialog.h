#pragma once
// The forgotten-password dialog TFm_ForgetPass: the password question of the chosen user and,
// for the right answer, his password.

#include <QDialog>

#include "engine/dataset.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelmora::users {

class TFm_ForgetPass final : public QDialog {
    Q_OBJECT
public:
    // Lists the users that are not deleted, the remembered login name (else the first) chosen.
    explicit TFm_ForgetPass(QWidget* owner = nullptr);

private:
    void userChosen();
    void onOkClicked();

    engine::Dataset users_;
    QComboBox* userCombo_;
    QLineEdit* questionEdit_;  // read-only
    QLineEdit* answerEdit_;
    QLineEdit* passwordEdit_;  // read-only
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

void ShowForgetPassDialog(QWidget* owner);

}  // namespace pelmora::users
