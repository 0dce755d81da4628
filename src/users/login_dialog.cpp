/*
 * Builds the login dialog over the UserLogin table. The constructor prepares the table, then
 * fillList loads the listed users into users_ and the combo box. LogIn checks the chosen name and
 * password against users_, and the dialog accepts only when they match. Creating or deleting a
 * user runs that dialog and then rebuilds the list, so users_ and the combo agree again.
 * ShowLoginDialog runs it modally and needs both acceptance and LoggedIn.
 */
#include "users/login_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/app_state.h"
#include "users/create_user_dialog.h"
#include "users/delete_user_dialog.h"
#include "users/forget_pass_dialog.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

namespace {

QToolButton* smallButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    // No focus, so the Tab order set in the constructor passes over these buttons and Enter never
    // starts from them.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TFm_Login::TFm_Login(QWidget* owner) : QDialog(owner) {
    widgets::initForm(this, "Fm_Login", QStringLiteral("用户登录"));

    userCombo_ = widgets::makeList(this, "ComboBox1");
    passwordEdit_ = widgets::makeEdit(this, "Edit1", true);
    deleteUserButton_ = smallButton(this, "SpeedButton1", QStringLiteral("删除用户"));
    forgotPasswordButton_ = smallButton(this, "SpeedButton2", QStringLiteral("忘记密码"));
    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    createUserButton_ = widgets::makeButton(this, "BitBtn3", QStringLiteral("创建新用户"));

    auto* fields = new QGridLayout;
    fields->addWidget(widgets::makeLabel(this, "Label1", QStringLiteral("用户名：")), 0, 0);
    fields->addWidget(userCombo_, 0, 1);
    fields->addWidget(deleteUserButton_, 0, 2);
    fields->addWidget(widgets::makeLabel(this, "Label2", QStringLiteral("密  码：")), 1, 0);
    fields->addWidget(passwordEdit_, 1, 1);
    fields->addWidget(forgotPasswordButton_, 1, 2);
    fields->setColumnMinimumWidth(1, 160);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(createUserButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setTabOrder(userCombo_, passwordEdit_);
    setTabOrder(passwordEdit_, okButton_);
    setTabOrder(okButton_, cancelButton_);
    setTabOrder(cancelButton_, createUserButton_);

    connect(okButton_, &QPushButton::clicked, this, &TFm_Login::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(createUserButton_, &QPushButton::clicked, this, &TFm_Login::onCreateUserClicked);
    connect(deleteUserButton_, &QToolButton::clicked, this, &TFm_Login::onDeleteUserClicked);
    connect(forgotPasswordButton_, &QToolButton::clicked, this,
            &TFm_Login::onForgotPasswordClicked);

    // A failure was told; the list shows the users as far as they can be read.
    PrepareUserLoginTable();
    // Must follow PrepareUserLoginTable, which creates the table or brings it to the current
    // layout before it is read.
    fillList();
}

TFm_Login::~TFm_Login() = default;

void TFm_Login::fillList() {
    const LoginList list = FillLoginList(users_);
    userCombo_->clear();
    userCombo_->addItems(list.names);
    // The remembered index is that of the first listed name equal to the registry's LoginName.
    userCombo_->setCurrentIndex(list.remembered);
    // FillLoginList leaves users_ on its last row; the name of that row is kept for the first
    // showing.
    lastListed_ = list.names.isEmpty() ? QString() : list.names.back();
}

void TFm_Login::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first showing selects, so a dialog shown again keeps whatever the user chose.
    if (shown_) return;
    shown_ = true;
    widgets::selectEntry(userCombo_, lastListed_, false);
    passwordEdit_->setFocus();
}

void TFm_Login::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == passwordEdit_) {
            okButton_->click();
        } else {
            focusNextChild();
        }
        // The key is consumed in both cases, so QDialog's own Enter handling of the default button
        // does not run as well.
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_Login::onOkClicked() {
    // LogIn tells the reason for a refusal itself; the dialog then stays open for another try.
    if (LogIn(users_, userCombo_->currentText(), passwordEdit_->text())) accept();
}

void TFm_Login::onCreateUserClicked() {
    ShowCreateUserDialog(this);
    // The child dialog may have added a user, so the list and users_ are loaded again.
    fillList();
}

void TFm_Login::onDeleteUserClicked() {
    ShowDeleteUserDialog(this);
    fillList();
}

void TFm_Login::onForgotPasswordClicked() { ShowForgetPassDialog(this); }

bool ShowLoginDialog(QWidget* owner) {
    TFm_Login dialog(owner);
    // Acceptance alone is not enough; LoggedIn must also be set, which LogIn does on success.
    return dialog.exec() == QDialog::Accepted && appState().LoggedIn;
}

}  // namespace pelmora::users
