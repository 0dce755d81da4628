#pragma once
// The create-user dialog TFm_CreateNewUser: data-bound edits on a new UserLogin row.

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class DBEdit;
}  // namespace pelmora::ui

namespace pelmora::users {

class TFm_CreateNewUser final : public QDialog {
    Q_OBJECT
public:
    // Loads the users that are not deleted and appends the new user's row.
    explicit TFm_CreateNewUser(QWidget* owner = nullptr);
    // A row still being inserted is dropped.
    ~TFm_CreateNewUser() override;

private:
    void onOkClicked();

    engine::Dataset users_;
    ui::DataSource* usersSource_;
    QTabWidget* pages_;
    ui::DBEdit* userNameEdit_;   // UserName
    ui::DBEdit* loginNameEdit_;  // LoginName
    ui::DBEdit* passwordEdit_;   // PassWord
    ui::DBEdit* questionEdit_;   // Question
    ui::DBEdit* answerEdit_;     // QuestionAnswer
    QLineEdit* confirmationEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

// Shows the dialog modally over `owner`; true when a user was added.
bool ShowCreateUserDialog(QWidget* owner);

}  // namespace pelmora::users
