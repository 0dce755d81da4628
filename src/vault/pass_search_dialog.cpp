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
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    accountEdit = edit("Edt_UserName");
    titleEdit = edit("Edt_Title");
    addressEdit = edit("Edt_PageAddress");
    okButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {okButton, cancelButton}) b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("帐户"), accountEdit);
    form->addRow(QStringLiteral("标题"), titleEdit);
    form->addRow(QStringLiteral("网址"), addressEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

VaultSearch TFm_PassSearch::texts() const {
    return {titleEdit->text(), accountEdit->text(), addressEdit->text()};
}

bool TFm_PassSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace pelmora::tools
