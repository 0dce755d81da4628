#include "vault/pass_generate_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/controls/number_input.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "vault/password_generator.h"

namespace pelmora::tools {
namespace {

constexpr int kDefaultLength = 8;
constexpr int kMaxLength = 255;

}  // namespace

TFm_PassGenerate::TFm_PassGenerate(bool picking, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_PassGenerate"));
    setWindowTitle(QStringLiteral("密码生成器"));
    setFont(ui::FormFont());

    upperCheck = ui::Named(new QCheckBox(QStringLiteral("包含大写字母"), this), "CheckBox1");
    lowerCheck = ui::Named(new QCheckBox(QStringLiteral("包含小写字母"), this), "CheckBox2");
    digitsCheck = ui::Named(new QCheckBox(QStringLiteral("包含数字"), this), "CheckBox3");
    lowerCheck->setChecked(true);
    digitsCheck->setChecked(true);
    lengthSpin = ui::Named(new ui::NumberSpinBox(this), "SpinEdit1");
    lengthSpin->setRange(1, kMaxLength);
    lengthSpin->setValue(kDefaultLength);
    resultEdit = ui::Named(new QLineEdit(this), "Edit1");
    generateButton = ui::Named(new QPushButton(QStringLiteral("生成密码"), this), "BitBtn3");
    okButton = ui::Named(new QPushButton(QStringLiteral("确定(&O)"), this), "BitBtn1");
    exitButton = ui::Named(new QPushButton(QStringLiteral("退出(&X)"), this), "BitBtn2");
    for (QPushButton* b : {generateButton, okButton, exitButton}) b->setAutoDefault(false);
    okButton->setVisible(picking);

    auto* form = new QFormLayout;
    form->addRow(upperCheck);
    form->addRow(lowerCheck);
    form->addRow(digitsCheck);
    form->addRow(QStringLiteral("密码长度"), lengthSpin);
    form->addRow(QStringLiteral("生成的密码"), resultEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(generateButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(generateButton, &QPushButton::clicked, this, &TFm_PassGenerate::onGenerateClicked);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFm_PassGenerate::result() const { return resultEdit->text(); }

void TFm_PassGenerate::onGenerateClicked() {
    const QString password = GeneratePasswordFor(upperCheck->isChecked(), lowerCheck->isChecked(),
                                                 digitsCheck->isChecked(), lengthSpin->value());
    if (!password.isEmpty()) resultEdit->setText(password);
}

void ShowPassGenerator(QWidget* owner) {
    TFm_PassGenerate dialog(false, owner);
    dialog.exec();
}

QString PickGeneratedPassword(QWidget* owner) {
    TFm_PassGenerate dialog(true, owner);
    return dialog.exec() == QDialog::Accepted ? dialog.result() : QString();
}

}  // namespace pelmora::tools
