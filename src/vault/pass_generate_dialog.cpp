/*
 * Runs the password generator dialog and hands its result back. The three kind boxes and the
 * length spin box feed GeneratePasswordFor on each press of "生成密码", and a non-empty result
 * replaces the text of the result edit. The edit stays editable, so result() returns whatever it
 * holds when the dialog closes, typed text included. ShowPassGenerator hides "确定(&O)" and ignores
 * the result; PickGeneratedPassword shows it and returns the edit's text only when the dialog was
 * accepted.
 */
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

// The spin box starts at this length and allows 1 through kMaxLength.
constexpr int kDefaultLength = 8;
constexpr int kMaxLength = 255;

}  // namespace

TFm_PassGenerate::TFm_PassGenerate(bool picking, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags) {
    setObjectName(QStringLiteral("Fm_PassGenerate"));
    setWindowTitle(QStringLiteral("密码生成器"));
    setFont(ui::FormFont());

    upperCheck_ = ui::Named(new QCheckBox(QStringLiteral("包含大写字母"), this), "CheckBox1");
    lowerCheck_ = ui::Named(new QCheckBox(QStringLiteral("包含小写字母"), this), "CheckBox2");
    digitsCheck_ = ui::Named(new QCheckBox(QStringLiteral("包含数字"), this), "CheckBox3");
    // Lower-case letters and digits start checked; upper-case letters start unchecked.
    lowerCheck_->setChecked(true);
    digitsCheck_->setChecked(true);
    lengthSpin_ = ui::Named(new ui::NumberSpinBox(this), "SpinEdit1");
    lengthSpin_->setRange(1, kMaxLength);
    lengthSpin_->setValue(kDefaultLength);
    resultEdit_ = ui::Named(new QLineEdit(this), "Edit1");
    generateButton_ = ui::Named(new QPushButton(QStringLiteral("生成密码"), this), "BitBtn3");
    okButton_ = ui::Named(new QPushButton(QStringLiteral("确定(&O)"), this), "BitBtn1");
    exitButton_ = ui::Named(new QPushButton(QStringLiteral("退出(&X)"), this), "BitBtn2");
    // With autoDefault off, none of the three becomes the default button when it takes focus.
    for (QPushButton* b : {generateButton_, okButton_, exitButton_}) b->setAutoDefault(false);
    // In plain-tool mode the button is hidden, so its click cannot be used to accept.
    okButton_->setVisible(picking);

    auto* form = new QFormLayout;
    form->addRow(upperCheck_);
    form->addRow(lowerCheck_);
    form->addRow(digitsCheck_);
    form->addRow(QStringLiteral("密码长度"), lengthSpin_);
    form->addRow(QStringLiteral("生成的密码"), resultEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(generateButton_);
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(exitButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(generateButton_, &QPushButton::clicked, this, &TFm_PassGenerate::onGenerateClicked);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFm_PassGenerate::result() const { return resultEdit_->text(); }

void TFm_PassGenerate::onGenerateClicked() {
    const QString password = GeneratePasswordFor(upperCheck_->isChecked(), lowerCheck_->isChecked(),
                                                 digitsCheck_->isChecked(), lengthSpin_->value());
    // An empty result from the generator leaves the previous text in the edit.
    if (!password.isEmpty()) resultEdit_->setText(password);
}

void ShowPassGenerator(QWidget* owner) {
    TFm_PassGenerate dialog(false, owner);
    dialog.exec();
}

QString PickGeneratedPassword(QWidget* owner) {
    TFm_PassGenerate dialog(true, owner);
    // Any close other than acceptance gives an empty string, including the window's close button
    // and Escape.
    return dialog.exec() == QDialog::Accepted ? dialog.result() : QString();
}

}  // namespace pelmora::tools
