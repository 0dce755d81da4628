#include "users/forget_pass_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_ForgetPass::TFm_ForgetPass(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Fm_ForgetPass"));
    setWindowTitle(QStringLiteral("忘记密码"));
    setFont(widgets::FormFont());

    ComboBox1 = widgets::makeList(this, "ComboBox1");
    Edit1 = widgets::makeEdit(this, "Edit1");
    Edit1->setReadOnly(true);
    Edit2 = widgets::makeEdit(this, "Edit2");
    Edit3 = widgets::makeEdit(this, "Edit3");
    Edit3->setReadOnly(true);
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    auto* grid = new QGridLayout;
    grid->addWidget(widgets::makeLabel(this, "Label1", QStringLiteral("用户名：")), 0, 0);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(widgets::makeLabel(this, "Label2", QStringLiteral("密码问题：")), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(widgets::makeLabel(this, "Label3", QStringLiteral("问题答案：")), 2, 0);
    grid->addWidget(Edit2, 2, 1);
    grid->addWidget(widgets::makeLabel(this, "Label4", QStringLiteral("密码：")), 3, 0);
    grid->addWidget(Edit3, 3, 1);
    grid->setColumnMinimumWidth(1, 160);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    LoadUsers(CDS_Login, QStringLiteral(" (BackField1 is null) "));
    if (CDS_Login.active())
        for (CDS_Login.first(); !CDS_Login.eof(); CDS_Login.next())
            ComboBox1->addItem(CDS_Login.field("LoginName").asString());
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFm_ForgetPass::userChosen);
    widgets::selectEntry(ComboBox1, platform::ReadRegSetting(QStringLiteral("LoginName")), true);
    userChosen();

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_ForgetPass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_ForgetPass::userChosen() {
    const int at = ComboBox1->currentIndex();
    if (at < 0 || !CDS_Login.active()) {
        Edit1->clear();
        return;
    }
    CDS_Login.setRecNo(at + 1);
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
