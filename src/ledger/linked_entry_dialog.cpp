/*
 * Builds the linked-entry dialog and the functions that show it. showLinked creates the dialog and
 * calls setEntry before applyRememberedDefaults, so the remembered category and account replace
 * what the caller passed; it then sets the caption and the caller's saves and runs it modally. On
 * OK, onOkClicked checks the fields, posts through PostLinkedEntry, and after a post refreshes the
 * ledger view, month totals and account list before accepting. addLinked refreshes again whatever
 * the outcome. ExecuteFinancePlan uses the same dialog without remembered defaults or caller
 * saves.
 */
#include "ledger/linked_entry_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "ledger/ledger_window.h"
#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {

TFm_AddPayOut::TFm_AddPayOut(const QString& type, QWidget* owner)
    : QDialog(owner), type_(type.trimmed().isEmpty() ? kPayout : type) {
    setObjectName(QStringLiteral("Fm_AddPayOut"));
    setWindowTitle(QStringLiteral("还贷"));
    setFont(ui::FormFont());
    dateLabel_ = ui::Named(new QLabel(QStringLiteral("还贷日期"), this), "Label1");
    dateEdit_ = ui::Named(new ui::DateEdit(this), "DBDateEdit1");
    moneyEdit_ = ui::Named(new ui::CalcEdit(this), "DBEdit1");
    categoryBox_ = ui::Named(new CategoryDropDown(this), "DBTreeView_Source");
    accountCombo_ = ui::Named(new QComboBox(this), "DBLkCmb_Account");
    memberCombo_ = ui::Named(new QComboBox(this), "DBLkCmb_Member");
    auto* remark = ui::Named(new ui::DBMemo(this), "DBMemo1");
    // The remark is limited to the byte size of the ledger table's Remark field.
    remark->setMaxBytes(storage::textFieldSize(kQuorvexTable, "Remark"));
    remarkEdit_ = remark;
    remarkEdit_->setTabChangesFocus(true);
    ui::FillComboWithIds(accountCombo_, kAccountTable, "RecordID", "OrderNum", accounts_, "AccountAlias");
    ui::FillComboWithIds(memberCombo_, "FamilyMember", "RecordID", "", members_, "MemberName");

    CategoryTreeOptions options;
    options.roots = {type_};
    options.levels = 2;
    const std::vector<CategoryNode> roots = LoadCategoryTree(appState().CurrentUserNum, options);
    // Only the root of this direction is loaded, and its children are offered, so the direction
    // node itself cannot be chosen. If nothing loads, the list is empty.
    categoryBox_->setNodes(roots.empty() ? std::vector<CategoryNode>{} : roots.front().children);

    auto* form = new QFormLayout;
    form->addRow(dateLabel_, dateEdit_);
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("收支分类"), categoryBox_);
    form->addRow(QStringLiteral("所属帐户"), accountCombo_);
    form->addRow(QStringLiteral("收支人员"), memberCombo_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    connect(okButton_, &QPushButton::clicked, this, &TFm_AddPayOut::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_AddPayOut::setEntry(const LedgerEntry& e, const QString& kind, int recordNumber) {
    kind_ = kind;
    // kind_ and recordNumber_ are the keys used by applyRememberedDefaults and PostLinkedEntry, so
    // setEntry must come before either of them.
    recordNumber_ = recordNumber;
    dateEdit_->setDate(e.date);
    moneyEdit_->setValue(e.money);
    categoryBox_->setChoice(e.happenTypeNum, e.source);
    ui::ChooseComboId(accountCombo_, e.account);
    ui::ChooseComboId(memberCombo_, e.familyMember);
    remarkEdit_->setPlainText(e.remark);
}

void TFm_AddPayOut::applyRememberedDefaults() {
    const QString source = storage::ReadUserSetting(LinkedSourceKey(kind_, recordNumber_));
    if (!source.trimmed().isEmpty()) {
        // A stored value that is not a number gives 0, so no tree lookup happens and the category
        // is shown without a name, which makes CheckLinkedEntry ask for one.
        const int id = source.trimmed().toInt();
        // A category no longer offered (deleted, or moved to the third level) keeps its id but
        // shows no name, so that the user is asked to choose one.
        const QTreeWidgetItem* item = id > 0 ? FindCategoryItem(categoryBox_->tree(), id) : nullptr;
        categoryBox_->setChoice(id, item ? item->text(0) : QString());
    }
    const QString account = storage::ReadUserSetting(LinkedAccountKey(kind_, recordNumber_));
    if (!account.trimmed().isEmpty()) ui::ChooseComboId(accountCombo_, account.trimmed().toInt());
}

void TFm_AddPayOut::setPlanDateLabel() { dateLabel_->setText(QStringLiteral("发生日期")); }

LedgerEntry TFm_AddPayOut::entryShown() const {
    LedgerEntry e;
    e.date = dateEdit_->date();
    e.type = type_;
    e.money = moneyEdit_->value();
    e.source = categoryBox_->categoryText();
    e.happenTypeNum = categoryBox_->categoryId();
    e.remark = remarkEdit_->toPlainText();
    e.account = ui::ChosenComboId(accountCombo_);
    e.familyMember = ui::ChosenComboId(memberCombo_);
    return e;
}

void TFm_AddPayOut::onOkClicked() {
    const LedgerEntry e = entryShown();
    // The amount is checked through the edit's text, not its numeric value.
    const QString problem = CheckLinkedEntry(e.source, e.account, moneyEdit_->text());
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    const int id = PostLinkedEntry(kind_, recordNumber_, e, alongside_);
    if (id <= 0) return;  // the user was told; the dialog stays open with the entry
    // Set before the refreshes so that result() reports the post even while the views are
    // reloading.
    posted_ = id;
    // The free function, which does nothing when no ledger window is open.
    ReloadLedgerView();
    if (ledgerHooks().showMonthTotals) ledgerHooks().showMonthTotals();
    RefreshAccountList();
    accept();
}

namespace {

// The user may take his time over the dialog: no transaction may stay open meanwhile, so every
// caller shows it outside its units of work and hands in what goes with the entry (LinkedSaves).
void expectNoOpenUnit() {
    // Q_ASSERT is active only in debug builds; the check also passes when there is no container
    // dataset.
    Q_ASSERT(!storage::containerDataSet() || !storage::containerDataSet()->unitOpen());
}

// Shows the dialog prefilled as the callers ask, with the caller's saves that go with a posted
// entry.
int showLinked(const QString& type, int member, int account, int recordNumber, const QString& kind,
               double amount, const QDate& date, QWidget* owner, const LinkedSaves& alongside) {
    expectNoOpenUnit();
    TFm_AddPayOut dialog(type, owner);
    LedgerEntry e;
    e.date = date;
    e.type = type;
    e.money = LinkedAmount(amount);
    e.account = account;
    e.familyMember = member;
    dialog.setEntry(e, kind, recordNumber);
    dialog.applyRememberedDefaults();
    // The caption is chosen by direction: income only when the type equals kIncome.
    dialog.setWindowTitle(LinkedEntryCaption(kind, type == kIncome));
    dialog.setAlongside(alongside);
    dialog.exec();
    // This is 0 when the user cancelled, or when every OK attempt failed before cancelling.
    return dialog.result();
}

int addLinked(const QString& type, int member, int account, int recordNumber, const QString& kind,
              double amount, const QDate& date, QWidget* owner, const LinkedSaves& alongside) {
    const int result = showLinked(type, member, account, recordNumber, kind, amount, date, owner, alongside);
    // Whatever the user did: the caller's account is recomputed and the totals are shown anew.
    if (account > 0) MarkAccountsStale(appState().CurrentUserNum, {account});
    RefreshAccountList();
    if (ledgerHooks().showMonthTotals) ledgerHooks().showMonthTotals();
    return result;
}

}  // namespace

int AddLinkedPayout(int member, int account, int recordNumber, const QString& kind, double amount,
                    const QDate& date, QWidget* owner, const LinkedSaves& alongside) {
    return addLinked(kPayout, member, account, recordNumber, kind, amount, date, owner, alongside);
}

int AddLinkedIncome(int member, int account, int recordNumber, const QString& kind, double amount,
                    const QDate& date, QWidget* owner, const LinkedSaves& alongside) {
    return addLinked(kIncome, member, account, recordNumber, kind, amount, date, owner, alongside);
}

int ExecuteFinancePlan(const TFinanceRecord& record, QWidget* owner) {
    expectNoOpenUnit();
    const LedgerEntry e = EntryOfRecord(record);
    TFm_AddPayOut dialog(e.type, owner);
    // Starts from the plan's template; what it remembers under the type and 0 is never read.
    dialog.setEntry(e, e.type, 0);
    // Unlike showLinked, this does not call applyRememberedDefaults or setAlongside, and it does
    // not refresh afterwards; a post still refreshes through onOkClicked.
    dialog.setPlanDateLabel();
    dialog.setWindowTitle(QStringLiteral("执行收支计划--") + e.type);
    dialog.exec();
    return dialog.result();
}

}  // namespace pelmora::ledger
