#pragma once
// The login dialog TFm_Login: the list of login names, the password, and the ways to create a
// user, delete one and recover a forgotten password.

#include <QDialog>
#include <QString>

#include "engine/dataset.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace pelmora::users {

class TFm_Login final : public QDialog {
    Q_OBJECT
public:
    // Prepares the table UserLogin (creating it, or rebuilding an old layout) and fills the list.
    explicit TFm_Login(QWidget* owner = nullptr);
    ~TFm_Login() override;

protected:
    // The first showing selects the login name of the last listed user.
    void showEvent(QShowEvent* event) override;
    // Enter in the password edit logs in; Enter anywhere else moves to the next field.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillList();
    void onOkClicked();
    void onCreateUserClicked();
    void onDeleteUserClicked();
    void onForgotPasswordClicked();

    // The users that are not deleted, as the list shows them.
    engine::Dataset users_;
    QComboBox* userCombo_;
    QLineEdit* passwordEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
    QPushButton* createUserButton_;
    QToolButton* deleteUserButton_;
    QToolButton* forgotPasswordButton_;
    QString lastListed_;
    bool shown_ = false;
};

// Shows the login dialog modally over `owner`. True when a user logged in; he is then in
// LoggedIn, CurrentUserNum and CurrentUserName, and his login is in the login log.
bool ShowLoginDialog(QWidget* owner);

}  // namespace pelmora::users
