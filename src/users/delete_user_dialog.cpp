/*
 * Lists the login names of deletable users in a combo box, preselecting the name stored in the
 * registry, and asks for a password. OK moves the dataset to the chosen user and passes it, with
 * the password, to DeleteUser. The first showing warns and disables OK when the list is empty.
 */
#include "users/delete_user_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "platform/seams.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_DeleteUser::TFm_DeleteUser(QWidget* owner) : QDialog(owner) {
    widgets::initForm(this, "Fm_DeleteUser", QStringLiteral("删除用户"));

    userCombo_ = widgets::makeList(this, "ComboBox1");
    passwordEdit_ = widgets::makeEdit(this, "Edit1", true);
    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        widgets::makeFormGrid(this, {
                                        {"Label1", QStringLiteral("确认用户名："), userCombo_},
                                        {"Label2", QStringLiteral("密码："), passwordEdit_},
                                    }));
    layout->addLayout(widgets::makeButtonRow(okButton_, cancelButton_));

    // The users are loaded before listing because the entries come from users_, which moveToChosen
    // later positions.
    LoadUsers(users_, kDeletableUsersFilter);
    widgets::listLoginNames(userCombo_, users_);
    widgets::selectEntry(userCombo_, platform::ReadRegSetting(QStringLiteral("LoginName")), true);

    connect(okButton_, &QPushButton::clicked, this, &TFm_DeleteUser::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_DeleteUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shown_ limits the warning to the first showing, so showing the dialog again does not repeat
    // it.
    if (shown_) return;
    shown_ = true;
    // The message comes when the dialog is shown, not while it is built.
    if (userCombo_->count() == 0) {
        platform::prompter().information(QStringLiteral("当前无可删除的用户!"));
        okButton_->setEnabled(false);
    }
}

void TFm_DeleteUser::onOkClicked() {
    // Nothing happens when the chosen entry cannot be matched to a row of users_.
    if (!widgets::moveToChosen(userCombo_, users_)) return;
    if (DeleteUser(users_, passwordEdit_->text())) accept();
}

bool ShowDeleteUserDialog(QWidget* owner) {
    TFm_DeleteUser dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
