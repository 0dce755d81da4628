/*
 * Builds the account editor from data-aware controls bound to the list window's data source, so
 * typing writes straight into the book's pending row. It loads its own copy of the user's bank
 * accounts for the bank picker and fills the holder picker from the user's FamilyMember names. OK
 * hands the decision to StockAccountBook::acceptEditor and closes only when that succeeds. Every
 * other way of closing passes through done, which calls cancelEditor so no pending row outlives
 * the dialog.
 */
#include "securities/stock_account_edit_dialog.h"

#include <QFormLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "securities/stock_account_book.h"
#include "storage/table_access.h"
#include "ui/controls/db_controls.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

TFM_StockAcountEdit::TFM_StockAcountEdit(StockAccountBook& book, ui::DataSource* source,
                                         QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book) {
    setObjectName(QStringLiteral("FM_StockAcountEdit"));
    setWindowTitle(QStringLiteral("帐户信息编辑"));
    setFont(ui::FormFont());
    // banks_ is the editor's own dataset, loaded with the same user filter as the book's lookup,
    // so the picker offers the accounts the grid can name.
    const QString userFilter = storage::UserFilter(book.userNum());
    ui::ShowTable(banks_, ledger::kAccountTable, userFilter);

    auto* pages = ui::Named(new QTabWidget(this), "PageControl1");
    auto* page = ui::Named(new QWidget(pages), "TabSheet1");
    pages->addTab(page, QStringLiteral("帐户信息编辑"));
    // The only tab takes no focus: typing starts in the first field.
    pages->setFocusPolicy(Qt::NoFocus);
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* form = new QFormLayout(page);
    auto* name = ui::Named(new ui::DBEdit(source, "AcountName", page), "DBEdit_AcountName");
    form->addRow(QStringLiteral("帐户名称"), name);
    holderCombo_ = ui::Named(new ui::DBComboBox(source, "UserName", page), "DBCmb_UserName");
    // The holder choices are the MemberName values of the user's FamilyMember rows.
    ui::FillDBComboFromTable(holderCombo_, "FamilyMember", userFilter, "MemberName");
    form->addRow(QStringLiteral("开户人姓名"), holderCombo_);
    form->addRow(QStringLiteral("开户日期"),
                 ui::Named(new ui::DBDateEdit(source, "AcountDate", page), "DBDate_AcountDate"));
    auto* bank =
        ui::Named(new ui::DBLookupComboBox(source, "BankAcountID", page), "DBLkCmb_BankAcountID");
    // The picker writes RecordID into BankAcountID and shows AccountAlias, the same pair the
    // book's BankAcountName lookup uses.
    bank->setListSource(&banks_, "RecordID", "AccountAlias");
    form->addRow(QStringLiteral("银行帐户"), bank);
    form->addRow(
        QStringLiteral("股东代码(沪市)"),
        ui::Named(new ui::DBEdit(source, "StockOwnerCode1", page), "DBEdit_StockOwnerCode1"));
    form->addRow(
        QStringLiteral("股东代码(深市)"),
        ui::Named(new ui::DBEdit(source, "StockOwnerCode2", page), "DBEdit_StockOwnerCode2"));
    form->addRow(
        QStringLiteral("资金帐号"),
        ui::Named(new ui::DBEdit(source, "MoneyAcountCode", page), "DBEdit_MoneyAcountCode"));
    brokerCombo_ =
        ui::Named(new ui::DBComboBox(source, "OpenAccountDept", page), "DBCmb_OpenAccountDept");
    brokerCombo_->addItems(kBrokers);
    brokerCombo_->refresh();
    brokerCombo_->setToolTip(QStringLiteral("如在帐户列表中没有,可手工输入"));
    form->addRow(QStringLiteral("开户机构"), brokerCombo_);
    auto* remark = ui::Named(new ui::DBMemo(source, "Remark", page), "DBMemo_Remark");
    // Tab leaves the memo instead of being typed into it, so the keyboard can still reach the
    // buttons.
    remark->setTabChangesFocus(true);
    remark->setFixedHeight(60);
    form->addRow(QStringLiteral("备注"), remark);

    auto* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TFM_StockAcountEdit::onOkClicked);
    // Cancel rejects, which reaches done with a result other than Accepted and so calls
    // cancelEditor.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
    name->setFocus();
}

void TFM_StockAcountEdit::onOkClicked() {
    // A control still being typed in writes its text first.
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // When acceptEditor refuses or the save fails, the dialog stays open with the row still
    // pending, so the user can correct it and press OK again.
    if (book_.acceptEditor()) accept();
}

// Cancel, Escape and the title-bar close all arrive here; only an accepted result skips
// cancelEditor, so closing after a refused OK still drops the row.
void TFM_StockAcountEdit::done(int result) {
    if (result != QDialog::Accepted) book_.cancelEditor();
    QDialog::done(result);
}

}  // namespace pelmora::securities
