/*
 * Builds a dialog whose data-bound edits write directly into a newly appended row of a users
 * dataset. A plain confirmation edit sits beside them and is not bound. The DataSource links the
 * dataset to each DBEdit. OK passes the dataset and the confirmation text to AddUser and accepts
 * only if that succeeds. The destructor unbinds the source and cancels any row still being
 * inserted.
 */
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
    : QDialog(owner), usersSource_(new ui::DataSource(this)) {
    widgets::initForm(this, "Fm_CreateNewUser", QStringLiteral("创建新用户"));

    LoadUsers(users_, kActiveUsersFilter);
    // The row is appended only when the load left the dataset active; otherwise nothing is in
    // Insert state and OK does nothing.
    if (users_.active()) users_.append();
    // The source is bound before any DBEdit exists, since each edit is constructed on
    // usersSource_.
    usersSource_->setDataSet(&users_);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("TabSheet1"));
    pages_->addTab(page, QStringLiteral("添加用户"));

    // Each bound edit gets the source and the field it edits; masked edits show echo characters
    // instead of the typed text.
    auto dbEdit = [&](const char* name, const char* field, bool masked) {
        auto* edit = new ui::DBEdit(usersSource_, field, page);
        edit->setObjectName(QString::fromLatin1(name));
        if (masked) edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    userNameEdit_ = dbEdit("DBEdit1", "UserName", false);
    loginNameEdit_ = dbEdit("DBEdit2", "LoginName", false);
    passwordEdit_ = dbEdit("DBEdit3", "PassWord", true);
    // The confirmation is an ordinary edit so it never reaches the stored row; AddUser receives
    // its text separately.
    confirmationEdit_ = widgets::makeEdit(page, "Edit1", true);
    questionEdit_ = dbEdit("DBEdit4", "Question", false);
    answerEdit_ = dbEdit("DBEdit5", "QuestionAnswer", false);

    page->setLayout(
        widgets::makeFormGrid(page, {
                                        {"Label1", QStringLiteral("用户名："), userNameEdit_},
                                        {"Label2", QStringLiteral("登录名："), loginNameEdit_},
                                        {"Label3", QStringLiteral("密  码："), passwordEdit_},
                                        {"Label4", QStringLiteral("确认密码："), confirmationEdit_},
                                        {"Label5", QStringLiteral("密码问题："), questionEdit_,
                                         "Label7", QStringLiteral("(* 忘记密码的提示问题) ")},
                                        {"Label6", QStringLiteral("问题答案："), answerEdit_,
                                         "Label8", QStringLiteral("(*忘记密码的提示问题答案) ")},
                                    }));

    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(widgets::makeButtonRow(okButton_, cancelButton_));

    connect(okButton_, &QPushButton::clicked, this, &TFm_CreateNewUser::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_CreateNewUser::~TFm_CreateNewUser() {
    // users_ is a member and is destroyed before QDialog's destructor deletes the child
    // usersSource_, so the source is detached from it first.
    usersSource_->setDataSet(nullptr);
    if (users_.state() == engine::Dataset::State::Insert) users_.cancel();
}

void TFm_CreateNewUser::onOkClicked() {
    // OK is ignored unless the new row is still being inserted.
    if (users_.state() != engine::Dataset::State::Insert) return;
    if (AddUser(users_, confirmationEdit_->text())) accept();
}

bool ShowCreateUserDialog(QWidget* owner) {
    // The dialog lives on the stack, so the destructor's cancel drops the row whenever the dialog
    // is rejected.
    TFm_CreateNewUser dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace pelmora::users
