/*
 * Shows the logged-in user's row, loaded by RecordID from CurrentUserNum, in plain unbound edits.
 * It collects the old, new and confirmed passwords together with the question and answer. The
 * edits are filled once from the row, and the dataset changes only through ChangePassword. OK
 * packs all five texts into a PasswordChange and accepts only when ChangePassword succeeds.
 */
#include "users/edit_pass_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "storage/app_state.h"
#include "ui/controls/field_link.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_EditPass::TFm_EditPass(QWidget* owner) : QDialog(owner) {
    widgets::initForm(this, "Fm_EditPass", QStringLiteral("修改密码"));

    userNameEdit_ = widgets::makeEdit(this, "Edit1");
    // The name is shown for reference and cannot be edited here.
    userNameEdit_->setReadOnly(true);
    oldPasswordEdit_ = widgets::makeEdit(this, "Edit2", true);
    newPasswordEdit_ = widgets::makeEdit(this, "Edit3", true);
    confirmationEdit_ = widgets::makeEdit(this, "Edit4", true);
    questionEdit_ = widgets::makeEdit(this, "Edit5");
    answerEdit_ = widgets::makeEdit(this, "Edit6");
    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    // The filter is built from the number, so a CurrentUserNum of 7 gives RecordID=7.
    LoadUsers(user_, QStringLiteral("RecordID=") + QString::number(appState().CurrentUserNum));
    // What is stored goes into fields of this size; longer texts could not be kept.
    for (QLineEdit* edit : {newPasswordEdit_, confirmationEdit_, questionEdit_, answerEdit_})
        edit->setValidator(new ui::StoredTextValidator(50, edit));
    // The guard leaves the edits empty after a failed load or an unknown user number, instead of
    // reading fields when there is no row.
    if (user_.active() && !user_.isEmpty()) {
        userNameEdit_->setText(user_.field("UserName").asString());
        questionEdit_->setText(user_.field("Question").asString());
        answerEdit_->setText(user_.field("QuestionAnswer").asString());
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(widgets::makeFormGrid(
        this, {
                  {"Label1", QStringLiteral("用户名："), userNameEdit_},
                  {"Label2", QStringLiteral("旧密码："), oldPasswordEdit_},
                  {"Label3", QStringLiteral("新密码："), newPasswordEdit_},
                  {"Label4", QStringLiteral("确认新密码："), confirmationEdit_},
                  {"Label5", QStringLiteral("密码问题："), questionEdit_},
                  {"Label6", QStringLiteral("问题答案："), answerEdit_},
              }));
    layout->addLayout(widgets::makeButtonRow(okButton_, cancelButton_));

    connect(okButton_, &QPushButton::clicked, this, &TFm_EditPass::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_EditPass::onOkClicked() {
    // The texts are read only at click time, so whatever was typed last is what ChangePassword
    // checks.
    const PasswordChange change{oldPasswordEdit_->text(), newPasswordEdit_->text(),
                                confirmationEdit_->text(), questionEdit_->text(),
                                answerEdit_->text()};
    // On failure the dialog stays open with everything typed kept for another try.
    if (ChangePassword(user_, change)) accept();
}

bool ShowEditPassDialog(QWidget* owner) {
    TFm_EditPass dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
