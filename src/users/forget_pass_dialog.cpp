/*
 * Lists the login names of users whose BackField1 is null and shows the chosen user's password
 * question. On OK it checks the typed answer through RecoverPassword and shows the recovered
 * password in a read-only edit. userChosen keeps the dataset's current row in step with the combo
 * box. The dialog has no accept path; OK only fills in the password.
 */
#include "users/forget_pass_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_ForgetPass::TFm_ForgetPass(QWidget* owner) : QDialog(owner) {
    widgets::initForm(this, "Fm_ForgetPass", QStringLiteral("忘记密码"));

    userCombo_ = widgets::makeList(this, "ComboBox1");
    questionEdit_ = widgets::makeEdit(this, "Edit1");
    questionEdit_->setReadOnly(true);
    answerEdit_ = widgets::makeEdit(this, "Edit2");
    passwordEdit_ = widgets::makeEdit(this, "Edit3");
    passwordEdit_->setReadOnly(true);
    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        widgets::makeFormGrid(this, {
                                        {"Label1", QStringLiteral("用户名："), userCombo_},
                                        {"Label2", QStringLiteral("密码问题："), questionEdit_},
                                        {"Label3", QStringLiteral("问题答案："), answerEdit_},
                                        {"Label4", QStringLiteral("密码："), passwordEdit_},
                                    }));
    layout->addLayout(widgets::makeButtonRow(okButton_, cancelButton_));

    LoadUsers(users_, QStringLiteral(" (BackField1 is null) "));
    widgets::listLoginNames(userCombo_, users_);
    // The signal is connected before selectEntry so that choosing the remembered name updates the
    // question.
    connect(userCombo_, &QComboBox::currentIndexChanged, this, &TFm_ForgetPass::userChosen);
    widgets::selectEntry(userCombo_, platform::ReadRegSetting(QStringLiteral("LoginName")), true);
    // This call covers a selection that leaves the index unchanged and so emits nothing, such as a
    // remembered name that is already the first entry.
    userChosen();

    connect(okButton_, &QPushButton::clicked, this, &TFm_ForgetPass::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_ForgetPass::userChosen() {
    if (!widgets::moveToChosen(userCombo_, users_)) {
        questionEdit_->clear();
        return;
    }
    questionEdit_->setText(users_.field("Question").asString());
    // The previous user's recovered password is cleared so it never shows under another user's
    // question.
    passwordEdit_->clear();
}

void TFm_ForgetPass::onOkClicked() {
    // With no entry chosen there is no user to check the answer against.
    if (userCombo_->currentIndex() < 0) return;
    QString password;
    if (RecoverPassword(users_, answerEdit_->text(), password)) passwordEdit_->setText(password);
}

void ShowForgetPassDialog(QWidget* owner) {
    TFm_ForgetPass dialog(owner);
    dialog.exec();
}

}  // namespace pelmora::users
