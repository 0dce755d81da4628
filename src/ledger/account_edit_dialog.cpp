/*
 * Builds the five account editor dialogs. One constructor lays out a grid of controls bound to the
 * register's data source, and the kind decides which rows the grid gets. OpenAccountEditor picks
 * the subclass from the current row's AccountType. Because the controls are bound to that source,
 * typing edits the register's current row. OK commits through the register's acceptEditor; every
 * other close goes through done(), which cancels the pending edit. The holder and bank combos are
 * filled from the user's FamilyMember and BankInfo tables when the dialog is built, and again
 * after their list windows close.
 */
#include "ledger/account_edit_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "ledger/reference_list_window.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_choice.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/form_parts.h"

namespace pelmora::ledger {
namespace {

// The currencies offered by the currency combo, which only the editors with bank rows show.
const QStringList kCurrencies = {QStringLiteral("人民币"), QStringLiteral("港币"), QStringLiteral("台币"),
                                 QStringLiteral("美元"), QStringLiteral("欧元")};
// The time-deposit terms; the Plain editor puts "活期" before them.
const QStringList kTimeDepositKinds = {QStringLiteral("定期三个月"), QStringLiteral("定期半年"),
                                       QStringLiteral("定期一年"),   QStringLiteral("定期二年"),
                                       QStringLiteral("定期三年"),   QStringLiteral("定期五年")};

// Plain falls out of the switch to the generic caption after it.
QString captionOf(AccountEditorKind kind) {
    switch (kind) {
    case AccountEditorKind::Current: return QStringLiteral("活期帐户");
    case AccountEditorKind::Cash: return QStringLiteral("现金帐户");
    case AccountEditorKind::TimeDeposit: return QStringLiteral("定期存款帐户");
    case AccountEditorKind::CreditCard: return QStringLiteral("信用卡帐户");
    case AccountEditorKind::Plain: break;
    }
    return QStringLiteral("帐号信息编辑");
}

// Each kind gets its own object name; Plain falls through to "Fm_AccountEdit".
const char* objectNameOf(AccountEditorKind kind) {
    switch (kind) {
    case AccountEditorKind::Current: return "Fm_CurrentAccount";
    case AccountEditorKind::Cash: return "Fm_CashAccount";
    case AccountEditorKind::TimeDeposit: return "Fm_TimeDepositAccount";
    case AccountEditorKind::CreditCard: return "Fm_CreditCardAccount";
    case AccountEditorKind::Plain: break;
    }
    return "Fm_AccountEdit";
}

}  // namespace

AccountEditDialog::AccountEditDialog(AccountRegister& accounts, ui::DataSource* source,
                                     AccountEditorKind kind, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), accounts_(accounts) {
    setObjectName(QString::fromLatin1(objectNameOf(kind)));
    setWindowTitle(captionOf(kind));
    setFont(ui::FormFont());
    auto* grid = new QGridLayout;
    int row = 0;
    // Each call fills the next grid row: the label in column 0, the editor in column 1 and the
    // optional extra widget in column 2.
    auto addRow = [&](const QString& caption, QWidget* editor, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(editor, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    // Cash editors get no bank, account number, card or currency rows, so bankCombo_ stays null;
    // fillBanks and the Btn_Bank lookup both depend on that.
    const bool banked = kind != AccountEditorKind::Cash;

    addRow(QStringLiteral("帐户别名"), ui::Named(new ui::DBEdit(source, "AccountAlias", this), "DBEdit_AccountAlias"));
    holderCombo_ = ui::Named(new ui::DBComboBox(source, "PersonName", this), "DBCmb_PersonName");
    addRow(QStringLiteral("户主姓名"), holderCombo_, ui::NamedButton(this, "Btn_Member", QStringLiteral("…")));
    if (banked) {
        bankCombo_ = ui::Named(new ui::DBComboBox(source, "BankName", this), "DBCmb_BankName");
        addRow(QStringLiteral("开户银行"), bankCombo_, ui::NamedButton(this, "Btn_Bank", QStringLiteral("…")));
        addRow(QStringLiteral("帐号"), ui::Named(new ui::DBEdit(source, "Account", this), "DBEdit_Account"));
        addRow(QStringLiteral("卡号"), ui::Named(new ui::DBEdit(source, "CardID", this), "DBEdit_CardID"));
        auto* currency = ui::Named(new ui::DBComboBox(source, "MoneyType", this), "DBCmb_MoneyType");
        currency->addItems(kCurrencies);
        currency->refresh();
        addRow(QStringLiteral("币种"), currency);
    }
    // The deposit type row appears only in the time-deposit and Plain editors, and only Plain also
    // offers "活期".
    if (kind == AccountEditorKind::TimeDeposit || kind == AccountEditorKind::Plain) {
        auto* deposit = ui::Named(new ui::DBComboBox(source, "DepositType", this), "DBCmb_DepositType");
        if (kind == AccountEditorKind::Plain) deposit->addItem(QStringLiteral("活期"));
        deposit->addItems(kTimeDepositKinds);
        deposit->refresh();
        addRow(QStringLiteral("存款类型"), deposit);
    }
    addRow(QStringLiteral("开户日期"), ui::Named(new ui::DBDateEdit(source, "OpenAccountDate", this), "DBDate_OpenAccountDate"));
    addRow(QStringLiteral("初始额"), ui::Named(new ui::DBCalcEdit(source, "Money", this), "DBCalc_Money"));
    if (kind == AccountEditorKind::CreditCard) {
        // Every spin box made here takes 1 to 31, PreDays included.
        auto day = [&](const char* field, const char* name) {
            auto* spin = ui::Named(new ui::DBSpinEdit(source, field, this), name);
            spin->setRange(1, 31);
            return spin;
        };
        addRow(QStringLiteral("结帐日"), day("CheckOutDay", "DBSpin_CheckOutDay"), new QLabel(QStringLiteral("号"), this));
        addRow(QStringLiteral("还款日"), day("PayDay", "DBSpin_PayDay"), new QLabel(QStringLiteral("号"), this));
        addRow(QStringLiteral("透支限额"), ui::Named(new ui::DBCalcEdit(source, "OverDraftLimit", this), "DBCalc_OverDraftLimit"));
        addRow(QStringLiteral("透支提醒点"), ui::Named(new ui::DBCalcEdit(source, "OverDraftAlertPos", this), "DBCalc_OverDraftAlertPos"));
        addRow(QStringLiteral("提前提醒天数"), day("PreDays", "DBSpin_PreDays"));
        auto* alert = ui::Named(new ui::DBCheckBox(QStringLiteral("是否提醒"), source, "OverDraftIsAlert", this),
                            "DBChk_OverDraftIsAlert");
        alert->setValues(QStringLiteral("1"), QStringLiteral("0"));
        // The check box carries its own text, so it takes the editor column of a row with no
        // label.
        grid->addWidget(alert, row++, 1);
    }
    addRow(QStringLiteral("备注"), ui::Named(new ui::DBEdit(source, "Remark", this), "DBEdit_Remark"));

    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));

    // The combos exist by now; fillBanks returns at once for a Cash editor.
    fillMembers();
    fillBanks();
    connect(okButton_, &QPushButton::clicked, this, &AccountEditDialog::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // Every kind has Btn_Member, so it is connected without a check; Btn_Bank exists only with the
    // bank rows, hence the null test below.
    connect(findChild<QPushButton*>(QStringLiteral("Btn_Member")), &QPushButton::clicked, this,
            &AccountEditDialog::onMembersClicked);
    if (auto* banks = findChild<QPushButton*>(QStringLiteral("Btn_Bank")))
        connect(banks, &QPushButton::clicked, this, &AccountEditDialog::onBanksClicked);
}

// The holder list is refilled from the user's FamilyMember rows, taking MemberName.
void AccountEditDialog::fillMembers() {
    ui::FillDBComboFromTable(holderCombo_, "FamilyMember", storage::UserFilter(accounts_.userNum()),
                             "MemberName");
}

void AccountEditDialog::fillBanks() {
    if (!bankCombo_) return;
    ui::FillDBComboFromTable(bankCombo_, "BankInfo", storage::UserFilter(accounts_.userNum()),
                             "BankName");
}

void AccountEditDialog::onMembersClicked() {
    ShowFamilyMembers(this);
    fillMembers();
}

void AccountEditDialog::onBanksClicked() {
    ShowBankList(this);
    fillBanks();
}

void AccountEditDialog::onOkClicked() {
    // A control still being typed in writes its text first.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // When acceptEditor refuses, the dialog stays open and keeps the pending edit.
    if (accounts_.acceptEditor()) accept();
}

// Cancel, Esc and closing the window all arrive here without Accepted and drop the pending insert
// or edit; after OK, acceptEditor has already settled the row.
void AccountEditDialog::done(int result) {
    if (result != QDialog::Accepted) accounts_.cancelEditor();
    QDialog::done(result);
}

void AccountEditDialog::keyPressEvent(QKeyEvent* event) {
    // On a push button, Enter falls through to QDialog's own handling; on any other control it
    // only moves the focus on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool OpenAccountEditor(AccountRegister& accounts, ui::DataSource* source, QWidget* owner) {
    const QString kind = accounts.dataSet().field("AccountType").asString();
    std::unique_ptr<AccountEditDialog> editor;
    // The switch covers all five kinds, so editor is always set before exec; the unique_ptr
    // deletes the dialog once it closes.
    switch (EditorKindOf(kind)) {
    case AccountEditorKind::Current: editor = std::make_unique<TFm_CurrentAccount>(accounts, source, owner); break;
    case AccountEditorKind::Cash: editor = std::make_unique<TFm_CashAccount>(accounts, source, owner); break;
    case AccountEditorKind::TimeDeposit:
        editor = std::make_unique<TFm_TimeDepositAccount>(accounts, source, owner);
        break;
    case AccountEditorKind::CreditCard:
        editor = std::make_unique<TFm_CreditCardAccount>(accounts, source, owner);
        break;
    case AccountEditorKind::Plain: editor = std::make_unique<TFm_AccountEdit>(accounts, source, owner); break;
    }
    return editor->exec() == QDialog::Accepted;
}

}  // namespace pelmora::ledger
