#include "users/delete_user_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "platform/seams.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_DeleteUser::TFm_DeleteUser(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Fm_DeleteUser"));
    setWindowTitle(QStringLiteral("删除用户"));
    setFont(widgets::FormFont());

    ComboBox1 = widgets::makeList(this, "ComboBox1");
    Edit1 = widgets::makeEdit(this, "Edit1", true);
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* grid = new QGridLayout;
    grid->addWidget(widgets::makeLabel(this, "Label1", QStringLiteral("确认用户名：")), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(widgets::makeLabel(this, "Label2", QStringLiteral("密码：")), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->setColumnMinimumWidth(1, 160);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    LoadUsers(CDS_Login, kDeletableUsersFilter);
    if (CDS_Login.active())
        for (CDS_Login.first(); !CDS_Login.eof(); CDS_Login.next())
            ComboBox1->addItem(CDS_Login.field("LoginName").asString());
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
    const int at = ComboBox1->currentIndex();
    if (at < 0 || !CDS_Login.active()) return;
    CDS_Login.setRecNo(at + 1);
    if (DeleteUser(CDS_Login, Edit1->text())) accept();
}

bool ShowDeleteUserDialog(QWidget* owner) {
    TFm_DeleteUser dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
