/*
 * Builds the vault's search dialog: three line edits laid out as a form above a right-aligned OK
 * and Cancel pair. OK accepts the dialog and Cancel rejects it. The dialog filters each edit's key
 * presses, turning Enter into a move to the next field, and hands the three texts back through
 * texts().
 */
#include "vault/pass_search_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/form_style.h"

namespace pelmora::tools {

TFm_PassSearch::TFm_PassSearch(QWidget* owner) : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_PassSearch"));
    setWindowTitle(QStringLiteral("密码查询"));
    setFont(ui::FormFont());
    // Each edit sends its events to the dialog first, so eventFilter sees Enter before the edit
    // does.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    accountEdit_ = edit("Edt_UserName");
    titleEdit_ = edit("Edt_Title");
    addressEdit_ = edit("Edt_PageAddress");
    okButton_ = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton_->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton_ = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton_->setObjectName(QStringLiteral("BitBtn2"));
    // Neither button is made the automatic default, so Enter cannot press one.
    for (QPushButton* b : {okButton_, cancelButton_}) b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐户"), accountEdit_);
    form->addRow(QStringLiteral("标题"), titleEdit_);
    form->addRow(QStringLiteral("网址"), addressEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

VaultSearch TFm_PassSearch::texts() const {
    // Braced in VaultSearch's member order (title, account, address), which differs from the order
    // of the form rows.
    return {titleEdit_->text(), accountEdit_->text(), addressEdit_->text()};
}

bool TFm_PassSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both move on; returning true consumes the press, so it
        // never reaches the edit or the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pelmora::tools
