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

    engine::Dataset CDS_Login;

private:
    void userChosen();
    void BitBtn1Click();

    QComboBox* ComboBox1;
    QLineEdit* Edit1;  // the question, read-only
    QLineEdit* Edit2;  // the answer
    QLineEdit* Edit3;  // the password, read-only
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

void ShowForgetPassDialog(QWidget* owner);

}  // namespace pelmora::users
