/*
 * Builds the modal editors for a claim, a movement and a plan row on a shared frame. Each editor
 * binds its data-aware controls through a DataSource to one of the ClaimBook's datasets, whose row
 * the book has already put into insert or edit state. On OK, an editor checks the typed values,
 * writes them into the row, posts it and closes with 1; any other close cancels the pending row.
 * The Run* openers choose the credit or debt form by the book's side and return exec's result,
 * leaving the save of the posted row to the caller.
 */
#include "liabilities/claims_edit_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "liabilities/claims_saving.h"
#include "platform/format.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/controls/db_controls.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

using engine::Dataset;

// ---------------------------------------------------------------- shared frame

RowEditorBase::RowEditorBase(Dataset& rows, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), rows_(rows), source_(new ui::DataSource(this)) {
    setFont(ui::FormFont());
    source_->setDataSet(&rows_);
}

void RowEditorBase::finish(QLayout* form, const QString& okCaption, const QString& cancelCaption) {
    okButton_ = ui::NamedButton(this, "BitBtn1", okCaption);
    cancelButton_ = ui::NamedButton(this, "BitBtn2", cancelCaption);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    // −1 marks a cancel, so done drops the pending row.
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(-1); });
    ui::EnterMovesFocus(this);
}

ui::DBLookupComboBox* RowEditorBase::accountBox(const char* field, Dataset& accounts) {
    auto* box = ui::Named(new ui::DBLookupComboBox(source_, field, this), "DBLkCmb_Account");
    // The box lists AccountAlias and stores the chosen account's RecordID in the bound field.
    box->setListSource(&accounts, "RecordID", "AccountAlias");
    return box;
}

bool RowEditorBase::passes(const QString& problem) {
    if (problem.isEmpty()) return true;
    // The problem is shown and the editor stays open for correction.
    platform::prompter().information(problem);
    return false;
}

void RowEditorBase::postAndClose() {
    // The row is posted before done(1), so done leaves it in place.
    rows_.post();
    done(1);
}

void RowEditorBase::done(int result) {
    // Any result other than 1 (the cancel button, or closing the window) cancels a pending row.
    // The source is then detached, so the controls no longer touch the dataset once the dialog has
    // closed.
    if (result != 1 && IsPendingRow(rows_)) rows_.cancel();
    source_->setDataSet(nullptr);
    QDialog::done(result);
}

// ---------------------------------------------------------------- claim

ClaimEditDialog::ClaimEditDialog(ClaimBook& book, QWidget* owner)
    : RowEditorBase(book.claims(), owner), book_(book) {
    const ClaimTerms& t = book.terms();
    setObjectName(t.side == ClaimSide::Credit ? QStringLiteral("Fm_CreditEdit")
                                              : QStringLiteral("Fm_DebtEdit"));
    setWindowTitle(t.editCaption);
    const QString user = storage::UserFilter(appState().CurrentUserNum);

    memberBox_ = ui::Named(new ui::DBComboBox(source_, "FmailyMemberName", this), "DBCmb_Member");
    // The member list holds the current user's family members by name.
    ui::FillDBComboFromTable(memberBox_, "FamilyMember", user, "MemberName");
    customBox_ = ui::Named(new ui::DBComboBox(source_, "CustomName", this), "DBCmb_Custom");
    ui::FillDBComboFromTable(customBox_, "CustomerInfo", user, "UserName");
    moneyEdit_ = ui::Named(new ui::CalcEdit(source_, "CDMoney", this), "DBCalcEdit1");

    auto* form = new QFormLayout;
    form->addRow(t.memberRole, memberBox_);
    form->addRow(t.customRole, customBox_);
    form->addRow(QStringLiteral("日期"),
                 ui::Named(new ui::DateEdit(source_, "CDDate", this), "DBDateEdit1"));
    form->addRow(QStringLiteral("初始金额"), moneyEdit_);
    // Only open accounts are offered, and the account field's name comes from the side's terms.
    form->addRow(QStringLiteral("所属帐户"), accountBox(t.accountField, book.openAccounts()));
    form->addRow(QStringLiteral("简要说明"),
                 ui::Named(new ui::DBEdit(source_, "Description", this), "DBEdit_Description"));
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", this), "DBMemo1"));
    finish(form, QStringLiteral("确定"), QStringLiteral("取消"));
    connect(okButton_, &QPushButton::clicked, this, &ClaimEditDialog::onOkClicked);
}

void ClaimEditDialog::onOkClicked() {
    // The texts in the controls are checked, not the row's fields.
    if (!passes(CheckClaim(book_.side(), memberBox_->currentText(), customBox_->currentText(),
                           moneyEdit_->text())))
        return;
    rows_.field("FmailyMemberName").setAsString(memberBox_->currentText());
    rows_.field("CustomName").setAsString(customBox_->currentText());
    // completeClaim runs after the names are written, because it looks up FamilyMemberID from the
    // member name already in the row.
    book_.completeClaim(AmountOfText(moneyEdit_->text()));
    postAndClose();
}

// ---------------------------------------------------------------- movement

ClaimDetailEditDialog::ClaimDetailEditDialog(ClaimBook& book, QWidget* owner)
    : RowEditorBase(book.movements(), owner), book_(book) {
    const ClaimTerms& t = book.terms();
    setObjectName(t.side == ClaimSide::Credit ? QStringLiteral("Fm_CreditDetailEdit")
                                              : QStringLiteral("Fm_DebtDetailEdit"));
    setWindowTitle(t.detailCaption);
    kindBox_ = ui::Named(new ui::DBComboBox(source_, "Action", this), "DBCmb_Action");
    // Not editable, so only the side's listed kinds can be chosen.
    kindBox_->setEditable(false);
    kindBox_->addItems(t.kinds);
    kindBox_->refresh();
    moneyEdit_ = ui::Named(new ui::CalcEdit(source_, "Money", this), "DBCalcEdit1");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类别"), kindBox_);
    form->addRow(QStringLiteral("发生日期"),
                 ui::Named(new ui::DateEdit(source_, "DependDate", this), "DBDateEdit1"));
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("所属帐户"), accountBox("AcountID", book.openAccounts()));
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", this), "DBMemo1"));
    finish(form, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(okButton_, &QPushButton::clicked, this, &ClaimDetailEditDialog::onOkClicked);
}

void ClaimDetailEditDialog::onOkClicked() {
    if (!passes(CheckMovement(book_.side(), kindBox_->currentText(), moneyEdit_->text()))) return;
    rows_.field("Action").setAsString(kindBox_->currentText());
    rows_.field("Money").setAsCurrency(AmountOfText(moneyEdit_->text()));
    postAndClose();
}

// ---------------------------------------------------------------- plan

ClaimPlanEditDialog::ClaimPlanEditDialog(ClaimBook& book, QWidget* owner)
    : RowEditorBase(book.plans(), owner), opening_(book.openingAmount()) {
    const ClaimTerms& t = book.terms();
    setObjectName(t.side == ClaimSide::Credit ? QStringLiteral("Fm_CreditPlanEdit")
                                              : QStringLiteral("Fm_DebtPlanEdit"));
    setWindowTitle(t.planCaption);
    percentEdit_ = ui::Named(new QLineEdit(this), "Edt_Percent");
    const engine::Field rate = rows_.field("ReturnRate");
    // The percent edit is not bound to a field; it is filled only from a stored ReturnRate.
    if (!rate.isNull()) percentEdit_->setText(FloatToStr(rate.asFloat()));
    moneyEdit_ = ui::Named(new ui::CalcEdit(source_, "ReturnMoney", this), "DBCalcEdit1");

    auto* percentRow = new QHBoxLayout;
    percentRow->addWidget(percentEdit_);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("日期"),
                 ui::Named(new ui::DateEdit(source_, "ReturnDate", this), "DBDateEdit1"));
    form->addRow(QStringLiteral("百分比"), percentRow);
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", this), "DBMemo1"));
    finish(form, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(percentEdit_, &QLineEdit::editingFinished, this, &ClaimPlanEditDialog::onPercentLeft);
    connect(okButton_, &QPushButton::clicked, this, &ClaimPlanEditDialog::onOkClicked);
}

void ClaimPlanEditDialog::onPercentLeft() {
    const QString text = percentEdit_->text();
    // A blank percent leaves the amount untouched.
    if (text.trimmed().isEmpty()) return;
    const std::optional<int> percent = PercentOfText(text);
    if (!percent) {
        // The amount stays as it was.
        platform::prompter().error(NotAWholeNumberText(text));
        return;
    }
    // If the row cannot be put into edit state, neither the rate nor the amount changes.
    if (!source_->beginEdit()) return;
    rows_.field("ReturnRate").setAsFloat(*percent);
    // The amount is recomputed as that percent of the claim's opening amount.
    moneyEdit_->setValue(PlanAmountOfPercent(*percent, opening_));
}

void ClaimPlanEditDialog::onOkClicked() {
    // Only the amount is checked; the percent is not checked again here.
    if (!passes(CheckPlan(moneyEdit_->text()))) return;
    rows_.field("ReturnMoney").setAsCurrency(AmountOfText(moneyEdit_->text()));
    postAndClose();
}

// ---------------------------------------------------------------- openers

int RunClaimEditor(ClaimBook& book, QWidget* owner) {
    // The editor is a temporary and is destroyed once exec returns.
    if (book.side() == ClaimSide::Credit) return TFm_CreditEdit(book, owner).exec();
    return TFm_DebtEdit(book, owner).exec();
}

int RunMovementEditor(ClaimBook& book, QWidget* owner) {
    if (book.side() == ClaimSide::Credit) return TFm_CreditDetailEdit(book, owner).exec();
    return TFm_DebtDetailEdit(book, owner).exec();
}

int RunPlanEditor(ClaimBook& book, QWidget* owner) {
    if (book.side() == ClaimSide::Credit) return TFm_CreditPlanEdit(book, owner).exec();
    return TFm_DebtPlanEdit(book, owner).exec();
}

}  // namespace pelmora::liabilities
