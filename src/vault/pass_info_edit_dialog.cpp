/*
 * Edits one vault entry in a modal dialog bound straight to the vault window's entry dataset, and
 * provides the password box that copies its text as a secret. Every field but the password writes
 * through DB controls into the current row of `entries`. The password is held unbound in
 * PasswordBox and handed to PasswordVault::saveEntry on "确定(&O)", which must report success for
 * the dialog to close. Any other close goes through done() and calls cancelEntry, so the caller
 * must have started the insert or edit before running the dialog. The group list is loaded here
 * from the user's groups and detached again in the destructor.
 */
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

// Selecting everything first makes selectedText the whole text, so gaining or losing focus copies
// all of it.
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

// Unlike the focus handlers, entering with the mouse selects nothing, so only the current
// selection is copied.
void PasswordBox::enterEvent(QEnterEvent* event) {
    QLineEdit::enterEvent(event);
    CopySecretText(selectedText());
}

TFm_PassInfoEdit::TFm_PassInfoEdit(PasswordVault& vault, ui::DataSource* entries,
                                   const QString& password, int userNum, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), vault_(vault), groupsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_PassInfoEdit"));
    setWindowTitle(QStringLiteral("密码信息维护"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFont(ui::FormFont());
    // Fills groups_ from kPassGroupTable, filtered to `userNum`, for the group combo below.
    ui::ShowTable(groups_, kPassGroupTable, storage::UserFilter(userNum));
    groupsSource_->setDataSet(&groups_);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    // Each bound editor writes into its field of the current row of `entries`, so typed changes
    // sit in the pending insert or edit until the vault saves or cancels it.
    auto bound = [entries, page](const char* name, const char* field) {
        auto* e = new ui::DBEdit(entries, field, page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    // Zero margins keep an editor with its "…" button lined up with the plain editors of the other
    // rows.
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
    passwordEdit_ = new PasswordBox(page);
    passwordEdit_->setObjectName(QStringLiteral("Edt_PassWord"));
    // The box is filled once from the deciphered password; later changes to the row's PassWord
    // field do not reach it.
    passwordEdit_->setText(password);
    generateButton_ = dots("Btn_Generate", QStringLiteral("调用密码生成器"));
    form->addRow(QStringLiteral("密码"), withButton(passwordEdit_, generateButton_));
    addressEdit_ = bound("Edt_PageAddress", "PageAddress");
    openSiteButton_ = dots("Btn_OpenSite", QStringLiteral("打开该网站"));
    form->addRow(QStringLiteral("网址"), withButton(addressEdit_, openSiteButton_));
    form->addRow(QStringLiteral("密码问题"), bound("Edt_PassQuestion", "PassQuestion"));
    form->addRow(QStringLiteral("密码答案"), bound("Edt_QuestionAnswer", "QuestionAnswer"));
    form->addRow(QStringLiteral("邮箱"), bound("Edt_Email", "Email"));
    groupCombo_ = new ui::DBLookupComboBox(entries, "GroupID", page);
    groupCombo_->setObjectName(QStringLiteral("Cmb_Group"));
    // The combo writes the chosen group's RecordID into the entry's GroupID and shows that group's
    // GroupName.
    groupCombo_->setListSource(&groups_, "RecordID", "GroupName");
    form->addRow(QStringLiteral("所属类别"), groupCombo_);
    auto* remark = new ui::DBMemo(entries, "Remark", page);
    remark->setObjectName(QStringLiteral("Memo_Remark"));
    form->addRow(QStringLiteral("备注"), remark);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    pages_->addTab(page, QStringLiteral("密码信息"));

    okButton_ = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {okButton_, cancelButton_}) b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &TFm_PassInfoEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(generateButton_, &QToolButton::clicked, this, &TFm_PassInfoEdit::onGenerateClicked);
    connect(openSiteButton_, &QToolButton::clicked, this, &TFm_PassInfoEdit::onOpenSiteClicked);
}

// Detaches the combo and the data source from groups_ here because the members are destroyed after
// this body, while the child widgets live on until the QDialog base destructor runs and would
// still point at the destroyed dataset.
TFm_PassInfoEdit::~TFm_PassInfoEdit() {
    groupCombo_->setListSource(nullptr, "RecordID", "GroupName");
    groupsSource_->setDataSet(nullptr);
}

void TFm_PassInfoEdit::onOkClicked() {
    // When the save fails, the dialog stays open with the edits still pending.
    if (vault_.saveEntry(passwordEdit_->text())) accept();
}

void TFm_PassInfoEdit::onGenerateClicked() {
    // The generator opens in picking mode; leaving it without "确定(&O)" returns empty and changes
    // nothing.
    const QString password = PickGeneratedPassword(this);
    if (password.isEmpty()) return;
    // An empty box takes the new password without asking.
    if (passwordEdit_->text().isEmpty() ||
        platform::prompter().confirm(QStringLiteral("是否用新密码替换旧密码?")))
        passwordEdit_->setText(password);
}

void TFm_PassInfoEdit::onOpenSiteClicked() {
    // Surrounding blanks are dropped first, so an address made only of blanks opens nothing.
    const QString address = addressEdit_->text().trimmed();
    if (!address.isEmpty()) platform::launcher().openUrl(address);
}

void TFm_PassInfoEdit::done(int result) {
    // Escape and the title bar's close button reach here through reject, so they cancel too;
    // accept reaches here only after saveEntry succeeded.
    if (result != QDialog::Accepted) vault_.cancelEntry();
    QDialog::done(result);
}

}  // namespace pelmora::tools
