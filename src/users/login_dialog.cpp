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
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

TFm_Login::TFm_Login(QWidget* owner) : QDialog(owner) {
    widgets::initForm(this, "Fm_Login", QStringLiteral("用户登录"));

    ComboBox1 = widgets::makeList(this, "ComboBox1");
    Edit1 = widgets::makeEdit(this, "Edit1", true);
    SpeedButton1 = smallButton(this, "SpeedButton1", QStringLiteral("删除用户"));
    SpeedButton2 = smallButton(this, "SpeedButton2", QStringLiteral("忘记密码"));
    BitBtn1 = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    BitBtn3 = widgets::makeButton(this, "BitBtn3", QStringLiteral("创建新用户"));

    auto* fields = new QGridLayout;
    fields->addWidget(widgets::makeLabel(this, "Label1", QStringLiteral("用户名：")), 0, 0);
    fields->addWidget(ComboBox1, 0, 1);
    fields->addWidget(SpeedButton1, 0, 2);
    fields->addWidget(widgets::makeLabel(this, "Label2", QStringLiteral("密  码：")), 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->addWidget(SpeedButton2, 1, 2);
    fields->setColumnMinimumWidth(1, 160);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    connect(BitBtn1, &QPushButton::clicked, this, &TFm_Login::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFm_Login::BitBtn3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFm_Login::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFm_Login::SpeedButton2Click);

    // A failure was told; the list shows the users as far as they can be read.
    (void)PrepareUserLoginTable();
    fillList();
}

TFm_Login::~TFm_Login() = default;

void TFm_Login::fillList() {
    const LoginList list = FillLoginList(CDS_Login);
    ComboBox1->clear();
    ComboBox1->addItems(list.names);
    ComboBox1->setCurrentIndex(list.remembered);
    lastListed_ = list.names.isEmpty() ? QString() : list.names.back();
}

void TFm_Login::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    widgets::selectEntry(ComboBox1, lastListed_, false);
    Edit1->setFocus();
}

void TFm_Login::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == Edit1) {
            BitBtn1->click();
        } else {
            focusNextChild();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_Login::BitBtn1Click() {
    if (LogIn(CDS_Login, ComboBox1->currentText(), Edit1->text())) accept();
}

void TFm_Login::BitBtn3Click() {
    ShowCreateUserDialog(this);
    fillList();
}

void TFm_Login::SpeedButton1Click() {
    ShowDeleteUserDialog(this);
    fillList();
}

void TFm_Login::SpeedButton2Click() { ShowForgetPassDialog(this); }

bool ShowLoginDialog(QWidget* owner) {
    TFm_Login dialog(owner);
    return dialog.exec() == QDialog::Accepted && appState().LoggedIn;
}

}  // namespace pelmora::users
