#include "vault/pass_info_edit_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/table_reports.h"
#include "vault/pass_generate_dialog.h"
#include "vault/password_vault.h"
#include "vault/secret_clipboard.h"

namespace pelmora::tools {

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent) {}

void PasswordBox::selectAndCopy() {
    selectAll();
    CopySecretText(selectedText());
}

void PasswordBox::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    selectAndCopy();
}

void PasswordBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    selectAndCopy();
}

void PasswordBox::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    CopySecretText(selectedText());
}

TFm_PassInfoEdit::TFm_PassInfoEdit(PasswordVault& vault, ui::DataSource* entries,
                                   const QString& password, int userNum, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), vault_(vault), DS_PassGroup(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_PassInfoEdit"));
    setWindowTitle(QStringLiteral("密码信息维护"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(ui::FormFont());
    ui::LoadTable(CDS_PassGroup, kPassGroupTable, QStringLiteral("UserNum=%1").arg(userNum));
    DS_PassGroup->setDataSet(&CDS_PassGroup);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    auto bound = [entries, page](const char* name, const char* field) {
        auto* e = new ui::DBEdit(entries, field, page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto withButton = [page](QWidget* edit, QToolButton* button) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(edit);
        row->addWidget(button);
        return row;
    };
    auto dots = [page](const char* name, const QString& hint) {
        auto* b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("…"));
        b->setToolTip(hint);
        return b;
    };

    form->addRow(QStringLiteral("标题"), bound("Edt_Title", "Title"));
    form->addRow(QStringLiteral("帐户"), bound("Edt_UserName", "UserName"));
    passwordEdit = new PasswordBox(page);
    passwordEdit->setObjectName(QStringLiteral("Edt_PassWord"));
    passwordEdit->setText(password);
    generateButton = dots("Btn_Generate", QStringLiteral("调用密码生成器"));
    form->addRow(QStringLiteral("密码"), withButton(passwordEdit, generateButton));
    addressEdit = bound("Edt_PageAddress", "PageAddress");
    openSiteButton = dots("Btn_OpenSite", QStringLiteral("打开该网站"));
    form->addRow(QStringLiteral("网址"), withButton(addressEdit, openSiteButton));
    form->addRow(QStringLiteral("密码问题"), bound("Edt_PassQuestion", "PassQuestion"));
    form->addRow(QStringLiteral("密码答案"), bound("Edt_QuestionAnswer", "QuestionAnswer"));
    form->addRow(QStringLiteral("邮箱"), bound("Edt_Email", "Email"));
    groupCombo = new ui::DBLookupComboBox(entries, "GroupID", page);
    groupCombo->setObjectName(QStringLiteral("Cmb_Group"));
    groupCombo->setListSource(&CDS_PassGroup, "RecordID", "GroupName");
    form->addRow(QStringLiteral("所属类别"), groupCombo);
    auto* remark = new ui::DBMemo(entries, "Remark", page);
    remark->setObjectName(QStringLiteral("Memo_Remark"));
    form->addRow(QStringLiteral("备注"), remark);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(page, QStringLiteral("密码信息"));

    okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {okButton, cancelButton}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &TFm_PassInfoEdit::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(generateButton, &QToolButton::clicked, this, &TFm_PassInfoEdit::onGenerateClicked);
    connect(openSiteButton, &QToolButton::clicked, this, &TFm_PassInfoEdit::onOpenSiteClicked);
}

TFm_PassInfoEdit::~TFm_PassInfoEdit() {
    groupCombo->setListSource(nullptr, "RecordID", "GroupName");
    DS_PassGroup->setDataSet(nullptr);
}

void TFm_PassInfoEdit::onOkClicked() {
    if (vault_.saveEntry(passwordEdit->text())) accept();
}

void TFm_PassInfoEdit::onGenerateClicked() {
    const QString password = PickGeneratedPassword(this);
    if (password.isEmpty()) return;
    if (passwordEdit->text().isEmpty() ||
        platform::prompter().confirm(QStringLiteral("是否用新密码替换旧密码?")))
        passwordEdit->setText(password);
}

void TFm_PassInfoEdit::onOpenSiteClicked() {
    const QString address = addressEdit->text().trimmed();
    if (!address.isEmpty()) platform::launcher().openUrl(address);
}

void TFm_PassInfoEdit::done(int result) {
    if (result != QDialog::Accepted) vault_.cancelEntry();
    QDialog::done(result);
}

}  // namespace pelmora::tools
