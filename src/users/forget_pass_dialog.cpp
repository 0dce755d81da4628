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

    ComboBox1 = widgets::makeList(this, "ComboBox1");
    Edit1 = widgets::makeEdit(this, "Edit1");
    Edit1->setReadOnly(true);
    Edit2 = widgets::makeEdit(this, "Edit2");
    Edit3 = widgets::makeEdit(this, "Edit3");
    Edit3->setReadOnly(true);
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        widgets::makeFormGrid(this, {
                                        {"Label1", QStringLiteral("用户名："), ComboBox1},
                                        {"Label2", QStringLiteral("密码问题："), Edit1},
                                        {"Label3", QStringLiteral("问题答案："), Edit2},
                                        {"Label4", QStringLiteral("密码："), Edit3},
                                    }));
    layout->addLayout(widgets::makeButtonRow(BitBtn1, BitBtn2));

    LoadUsers(CDS_Login, QStringLiteral(" (BackField1 is null) "));
    widgets::listLoginNames(ComboBox1, CDS_Login);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFm_ForgetPass::userChosen);
    widgets::selectEntry(ComboBox1, platform::ReadRegSetting(QStringLiteral("LoginName")), true);
    userChosen();

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_ForgetPass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_ForgetPass::userChosen() {
    if (!widgets::moveToChosen(ComboBox1, CDS_Login)) {
        Edit1->clear();
        return;
    }
    Edit1->setText(CDS_Login.field("Question").asString());
    Edit3->clear();
}

void TFm_ForgetPass::BitBtn1Click() {
    if (ComboBox1->currentIndex() < 0) return;
    QString password;
    if (RecoverPassword(CDS_Login, Edit2->text(), password)) Edit3->setText(password);
}

void ShowForgetPassDialog(QWidget* owner) {
    TFm_ForgetPass dialog(owner);
    dialog.exec();
}

}  // namespace pelmora::users
