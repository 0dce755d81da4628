#pragma once
// The vault's entry editor TFm_PassInfoEdit "密码信息维护" (stays on top; page "密码信息"). Its
// fields edit the vault window's current entry directly; the password box is a plain, unmasked
// edit that is not bound: "确定(&O)" stores its text enciphered. Closing it otherwise drops the
// pending insert or edit.

#include <QDialog>
#include <QLineEdit>

#include "engine/dataset.h"

class QPushButton;
class QTabWidget;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class DBLookupComboBox;
}  // namespace pelmora::ui

namespace pelmora::tools {

class PasswordVault;

// The password box: entering or leaving it selects its whole text and copies it, and the mouse
// moving over it copies the selected text — each only when there is text to copy, marked as a
// secret (secret_clipboard.h).
class PasswordBox final : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void selectAndCopy();
};

class TFm_PassInfoEdit final : public QDialog {
    Q_OBJECT
public:
    // `entries` shows the vault's entries, whose current row is being edited; `password` is the
    // entry's deciphered password.
    TFm_PassInfoEdit(PasswordVault& vault, ui::DataSource* entries, const QString& password,
                     int userNum, QWidget* owner = nullptr);
    ~TFm_PassInfoEdit() override;

    void done(int result) override;

private:
    void onOkClicked();
    // "…" by the password: the generator; its password replaces a non-empty box after
    // "是否用新密码替换旧密码?".
    void onGenerateClicked();
    // "…" by the address: opens a non-empty address.
    void onOpenSiteClicked();

    // The user's groups for "所属类别".
    engine::Dataset groups_;
    PasswordVault& vault_;
    ui::DataSource* groupsSource_;
    QTabWidget* pages_;
    PasswordBox* passwordEdit_;
    QLineEdit* addressEdit_;
    ui::DBLookupComboBox* groupCombo_;
    QToolButton* generateButton_;
    QToolButton* openSiteButton_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::tools
