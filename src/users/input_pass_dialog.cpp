/*
 * Keeps a guarded pointer to the program's main window and allows at most one password prompt to
 * be open. AskLoginPassword runs the prompt modally and registers it in gOpenPrompt while it runs,
 * so a second call only raises the first prompt. It returns the prompt's answer: 1 after a correct
 * password has cleared AppLocked, or -1 after cancel or when a prompt is already open. Cancel may
 * also minimise the program, depending on TrayOn.
 */
#include "users/input_pass_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/registry.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "users/user_login.h"
#include "users/widgets/form_parts.h"

namespace pelmora::users {

namespace {

// QPointer becomes null when the window is destroyed, so later calls never touch a deleted window.
QPointer<QWidget> gProgramWindow;
TFm_InputPass* gOpenPrompt = nullptr;

void bringProgramForward() {
    // Only a visible, non-minimised program window is lifted; a minimised or hidden one is left as
    // it is.
    if (gProgramWindow && gProgramWindow->isVisible() && !gProgramWindow->isMinimized())
        gProgramWindow->raise();
}

}  // namespace

void SetProgramWindow(QWidget* window) { gProgramWindow = window; }

QWidget* ProgramWindow() { return gProgramWindow.data(); }

TFm_InputPass* OpenPasswordPrompt() { return gOpenPrompt; }

// Without a parent the prompt is a top-level window of its own, independent of the program window.
TFm_InputPass::TFm_InputPass() : QDialog(nullptr) {
    widgets::initForm(this, "Fm_InputPass", QStringLiteral("请输入密码"));

    promptLabel_ = widgets::makeLabel(this, "Label1", QStringLiteral("请输入密码"));
    passwordEdit_ = widgets::makeEdit(this, "Edit1", true);
    okButton_ = widgets::makeButton(this, "BitBtn1", QStringLiteral("确定"));
    okButton_->setDefault(true);
    cancelButton_ = widgets::makeButton(this, "BitBtn2", QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(promptLabel_);
    layout->addWidget(passwordEdit_);
    layout->addLayout(widgets::makeButtonRow(okButton_, cancelButton_));

    connect(okButton_, &QPushButton::clicked, this, &TFm_InputPass::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &TFm_InputPass::onCancelClicked);
}

void TFm_InputPass::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    bringProgramForward();
    // The prompt is raised after the program window so that it ends up in front of it, with the
    // focus in the password edit.
    raise();
    activateWindow();
    passwordEdit_->setFocus();
}

void TFm_InputPass::onOkClicked() {
    if (!IsLoginPassword(passwordEdit_->text())) {
        platform::prompter().information(QStringLiteral("密码不正确,请重新输入密码!"));
        passwordEdit_->setFocus();
        return;
    }
    // Unlocking comes before accept, so the code after exec already sees AppLocked 0.
    appState().AppLocked = 0;
    answer_ = 1;
    accept();
}

void TFm_InputPass::onCancelClicked() {
    answer_ = -1;
    // This only records whether to minimise; AskLoginPassword minimises after exec has returned.
    minimizesProgram_ = platform::ReadRegSetting(QStringLiteral("TrayOn")) == QStringLiteral("0");
    reject();
}

int AskLoginPassword() {
    // A second request while a prompt is open returns -1 at once and only brings that prompt
    // forward.
    if (gOpenPrompt) {
        gOpenPrompt->raise();
        gOpenPrompt->activateWindow();
        return -1;
    }
    TFm_InputPass prompt;
    gOpenPrompt = &prompt;
    // closed is declared after prompt and is destroyed before it, so gOpenPrompt is cleared on
    // every way out while prompt still exists.
    struct Closed {
        ~Closed() { gOpenPrompt = nullptr; }
    } closed;
    bringProgramForward();
    prompt.exec();
    // Minimised only once the prompt is gone: a window manager would otherwise take the closing
    // prompt's focus back to the program window and restore it, and the restore asks again.
    if (prompt.minimizesProgram() && gProgramWindow)
        gProgramWindow->setWindowState(gProgramWindow->windowState() | Qt::WindowMinimized);
    return prompt.answer();
}

}  // namespace pelmora::users
