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

    ComboBox1 = widgets::makeList(this, "ComboBox1");
    Edit1 = widgets::makeEdit(this, "Edit1", true);
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        widgets::makeFormGrid(this, {
                                        {"Label1", QStringLiteral("确认用户名："), ComboBox1},
                                        {"Label2", QStringLiteral("密码："), Edit1},
                                    }));
    layout->addLayout(widgets::makeButtonRow(BitBtn1, BitBtn2));

    LoadUsers(CDS_Login, kDeletableUsersFilter);
    widgets::listLoginNames(ComboBox1, CDS_Login);
    widgets::selectEntry(ComboBox1, platform::ReadRegSetting(QStringLiteral("LoginName")), true);

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_DeleteUser::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_DeleteUser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    if (ComboBox1->count() == 0) {
        platform::prompter().information(QStringLiteral("当前无可删除的用户!"));
        BitBtn1->setEnabled(false);
    }
}

void TFm_DeleteUser::BitBtn1Click() {
    if (!widgets::moveToChosen(ComboBox1, CDS_Login)) return;
    if (DeleteUser(CDS_Login, Edit1->text())) accept();
}

bool ShowDeleteUserDialog(QWidget* owner) {
    TFm_DeleteUser dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
