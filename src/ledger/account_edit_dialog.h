#pragma once
// The five account editors, one design: TFm_CurrentAccount ("活期帐户"), TFm_CashAccount
// ("现金帐户"), TFm_TimeDepositAccount ("定期存款帐户"), TFm_CreditCardAccount ("信用卡帐户") and
// TFm_AccountEdit ("帐号信息编辑"). Each edits the register's current row through the register's
// data source; OK runs the register's editor rule, any other way of closing drops the pending
// insert or edit. The bank and holder lists are filled from the user's banks and family members;
// the "…" buttons open those lists and refill them. Enter moves to the next control.

#include <QDialog>

#include "ledger/account_register.h"

class QPushButton;
class QGridLayout;

namespace pelmora::ui {
class DataSource;
class DBComboBox;
}  // namespace pelmora::ui

namespace pelmora::ledger {

class AccountEditDialog : public QDialog {
    Q_OBJECT
public:
    void done(int result) override;

protected:
    AccountEditDialog(AccountRegister& accounts, ui::DataSource* source, AccountEditorKind kind,
                      QWidget* owner);
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOkClicked();
    void onBanksClicked();
    void onMembersClicked();
    void fillBanks();
    void fillMembers();

    AccountRegister& accounts_;
    ui::DBComboBox* bankCombo_ = nullptr;
    ui::DBComboBox* holderCombo_ = nullptr;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class TFm_CurrentAccount final : public AccountEditDialog {
    Q_OBJECT
public:
    TFm_CurrentAccount(AccountRegister& a, ui::DataSource* s, QWidget* owner = nullptr)
        : AccountEditDialog(a, s, AccountEditorKind::Current, owner) {}
};
class TFm_CashAccount final : public AccountEditDialog {
    Q_OBJECT
public:
    TFm_CashAccount(AccountRegister& a, ui::DataSource* s, QWidget* owner = nullptr)
        : AccountEditDialog(a, s, AccountEditorKind::Cash, owner) {}
};
class TFm_TimeDepositAccount final : public AccountEditDialog {
    Q_OBJECT
public:
    TFm_TimeDepositAccount(AccountRegister& a, ui::DataSource* s, QWidget* owner = nullptr)
        : AccountEditDialog(a, s, AccountEditorKind::TimeDeposit, owner) {}
};
class TFm_CreditCardAccount final : public AccountEditDialog {
    Q_OBJECT
public:
    TFm_CreditCardAccount(AccountRegister& a, ui::DataSource* s, QWidget* owner = nullptr)
        : AccountEditDialog(a, s, AccountEditorKind::CreditCard, owner) {}
};
class TFm_AccountEdit final : public AccountEditDialog {
    Q_OBJECT
public:
    TFm_AccountEdit(AccountRegister& a, ui::DataSource* s, QWidget* owner = nullptr)
        : AccountEditDialog(a, s, AccountEditorKind::Plain, owner) {}
};

// Opens the editor of the current row's AccountType modally; true after OK.
bool OpenAccountEditor(AccountRegister& accounts, ui::DataSource* source, QWidget* owner);

}  // namespace pelmora::ledger
