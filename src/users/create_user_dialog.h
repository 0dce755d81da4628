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

    engine::Dataset CDS_Login;

private:
    void BitBtn1Click();

    ui::DataSource* DS_Login;
    QTabWidget* PageControl1;
    ui::DBEdit* DBEdit1;  // UserName
    ui::DBEdit* DBEdit2;  // LoginName
    ui::DBEdit* DBEdit3;  // PassWord
    ui::DBEdit* DBEdit4;  // Question
    ui::DBEdit* DBEdit5;  // QuestionAnswer
    QLineEdit* Edit1;     // the confirmation
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// Shows the dialog modally over `owner`; true when a user was added.
bool ShowCreateUserDialog(QWidget* owner);

}  // namespace pelmora::users
