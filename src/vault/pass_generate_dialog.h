#pragma once
// The password generator TFm_PassGenerate "密码生成器": the character kinds, the length, the
// result, and the buttons "生成密码", "退出(&X)" and — when a caller wants the password —
// "确定(&O)".

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pelmora::tools {

class TFm_PassGenerate final : public QDialog {
    Q_OBJECT
public:
    // `picking` shows "确定(&O)".
    explicit TFm_PassGenerate(bool picking, QWidget* owner = nullptr);

    QString result() const;

private:
    void onGenerateClicked();

    QCheckBox* upperCheck_;
    QCheckBox* lowerCheck_;
    QCheckBox* digitsCheck_;
    QSpinBox* lengthSpin_;
    QLineEdit* resultEdit_;
    QPushButton* generateButton_;
    QPushButton* exitButton_;
    QPushButton* okButton_;
};

// The generator as a plain tool.
void ShowPassGenerator(QWidget* owner = nullptr);
// The generator with "确定(&O)": the password accepted, or empty when closed otherwise.
QString PickGeneratedPassword(QWidget* owner = nullptr);

}  // namespace pelmora::tools
