#include "users/create_user_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

TFm_CreateNewUser::TFm_CreateNewUser(QWidget* owner)
    : QDialog(owner), DS_Login(new ui::DataSource(this)) {
    widgets::initForm(this, "Fm_CreateNewUser", QStringLiteral("创建新用户"));

    LoadUsers(CDS_Login, kActiveUsersFilter);
    if (CDS_Login.active()) CDS_Login.append();
    DS_Login->setDataSet(&CDS_Login);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("添加用户"));

    auto dbEdit = [&](const char* name, const char* field, bool masked) {
        auto* edit = new ui::DBEdit(DS_Login, field, page);
        edit->setObjectName(QString::fromLatin1(name));
        if (masked) edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    DBEdit1 = dbEdit("DBEdit1", "UserName", false);
    DBEdit2 = dbEdit("DBEdit2", "LoginName", false);
    DBEdit3 = dbEdit("DBEdit3", "PassWord", true);
    Edit1 = widgets::makeEdit(page, "Edit1", true);
    DBEdit4 = dbEdit("DBEdit4", "Question", false);
    DBEdit5 = dbEdit("DBEdit5", "QuestionAnswer", false);

    page->setLayout(
        widgets::makeFormGrid(page, {
                                        {"Label1", QStringLiteral("用户名："), DBEdit1},
                                        {"Label2", QStringLiteral("登录名："), DBEdit2},
                                        {"Label3", QStringLiteral("密  码："), DBEdit3},
                                        {"Label4", QStringLiteral("确认密码："), Edit1},
                                        {"Label5", QStringLiteral("密码问题："), DBEdit4, "Label7",
                                         QStringLiteral("(* 忘记密码的提示问题) ")},
                                        {"Label6", QStringLiteral("问题答案："), DBEdit5, "Label8",
                                         QStringLiteral("(*忘记密码的提示问题答案) ")},
                                    }));

    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(widgets::makeButtonRow(BitBtn1, BitBtn2));

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_CreateNewUser::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_CreateNewUser::~TFm_CreateNewUser() {
    DS_Login->setDataSet(nullptr);
    if (CDS_Login.state() == engine::Dataset::State::Insert) CDS_Login.cancel();
}

void TFm_CreateNewUser::BitBtn1Click() {
    if (CDS_Login.state() != engine::Dataset::State::Insert) return;
    if (AddUser(CDS_Login, Edit1->text())) accept();
}

bool ShowCreateUserDialog(QWidget* owner) {
    TFm_CreateNewUser dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
