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

    Edit1 = widgets::makeEdit(this, "Edit1");
    Edit1->setReadOnly(true);
    Edit2 = widgets::makeEdit(this, "Edit2", true);
    Edit3 = widgets::makeEdit(this, "Edit3", true);
    Edit4 = widgets::makeEdit(this, "Edit4", true);
    Edit5 = widgets::makeEdit(this, "Edit5");
    Edit6 = widgets::makeEdit(this, "Edit6");
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));

    LoadUsers(CDS_Login, QStringLiteral("RecordID=") + QString::number(appState().CurrentUserNum));
    // What is stored goes into fields of this size; longer texts could not be kept.
    for (QLineEdit* edit : {Edit3, Edit4, Edit5, Edit6})
        edit->setValidator(new ui::StoredTextValidator(50, edit));
    if (CDS_Login.active() && !CDS_Login.isEmpty()) {
        Edit1->setText(CDS_Login.field("UserName").asString());
        Edit5->setText(CDS_Login.field("Question").asString());
        Edit6->setText(CDS_Login.field("QuestionAnswer").asString());
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        widgets::makeFormGrid(this, {
                                        {"Label1", QStringLiteral("用户名："), Edit1},
                                        {"Label2", QStringLiteral("旧密码："), Edit2},
                                        {"Label3", QStringLiteral("新密码："), Edit3},
                                        {"Label4", QStringLiteral("确认新密码："), Edit4},
                                        {"Label5", QStringLiteral("密码问题："), Edit5},
                                        {"Label6", QStringLiteral("问题答案："), Edit6},
                                    }));
    layout->addLayout(widgets::makeButtonRow(BitBtn1, BitBtn2));

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_EditPass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_EditPass::BitBtn1Click() {
    const PasswordChange change{Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(),
                                Edit6->text()};
    if (ChangePassword(CDS_Login, change)) accept();
}

bool ShowEditPassDialog(QWidget* owner) {
    TFm_EditPass dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
