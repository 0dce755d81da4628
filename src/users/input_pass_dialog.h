#pragma once
// The unlock dialog TFm_InputPass and AskLoginPassword: the modal prompt for the logged-in user's
// login password, used to unlock the program and before the password vault opens.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelmora::users {

class TFm_InputPass final : public QDialog {
    Q_OBJECT
public:
    // A window of its own (no owner); its answer starts as -1.
    TFm_InputPass();

    // 1 after the right password, -1 otherwise.
    int answer() const { return answer_; }
    // "取消" was pressed while the tray icon is off (registry TrayOn "0"): the program is to be
    // minimised once the prompt has closed.
    bool minimizesProgram() const { return minimizesProgram_; }

protected:
    // Takes the focus and brings the program to the front.
    void showEvent(QShowEvent* event) override;

private:
    void onOkClicked();
    void onCancelClicked();

    QLabel* promptLabel_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    int answer_ = -1;
    bool minimizesProgram_ = false;
};

// The program's main window, which the prompt brings to the front and which "取消" minimises
// when the tray icon is off (registry TrayOn "0"). Not owned; null when there is none.
void SetProgramWindow(QWidget* window);
QWidget* ProgramWindow();

// Shows the prompt modally. 1 when the right password was typed (AppLocked is then 0); -1 when
// the prompt was cancelled or closed, and at once when a prompt is open already (that prompt is
// then brought forward and focused).
int AskLoginPassword();

// The prompt while one is open, else null.
TFm_InputPass* OpenPasswordPrompt();

}  // namespace pelmora::users
