/*
 * Builds the insurance window's two modal editors over rows of an InsuranceBook: one for a policy
 * and one for a payment or refund. Each constructor binds its controls to columns of rows_ through
 * source_, lays them out in a form and wires the OK button. The OK handler checks the text on
 * screen and writes the values the bound controls do not settle themselves. It then posts the row
 * and closes. The policy editor also keeps an unbound end-date control in step with the start date
 * and the number of years.
 */
#include "liabilities/insurance_edit_dialog.h"

#include <QFormLayout>
#include <QPushButton>

#include "liabilities/claims_rules.h"
#include "platform/dates.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/controls/db_controls.h"
#include "ui/data_source.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {

// ---------------------------------------------------------------- policy

TFM_InsuranceEdit::TFM_InsuranceEdit(InsuranceBook& book, QWidget* owner)
    : RowEditorBase(book.policies(), owner), book_(book) {
    setObjectName(QStringLiteral("FM_InsuranceEdit"));
    setWindowTitle(QStringLiteral("商业保险"));
    nameEdit_ = ui::Named(new ui::DBEdit(source_, "InsuranceName", this), "DBEdit_Name");
    auto* company =
        ui::Named(new ui::DBComboBox(source_, "InsuranceCompany", this), "DBCmb_Company");
    // The preset insurers are added before refresh, so the list is already filled when the control
    // shows the row's value.
    company->addItems(PresetInsurers());
    company->refresh();
    holderBox_ = ui::Named(new ui::DBComboBox(source_, "PolicyHolder", this), "DBCmb_Holder");
    // The holder list holds only the family members of the logged-in user, read from FamilyMember
    // by MemberName.
    ui::FillDBComboFromTable(holderBox_, "FamilyMember",
                             storage::UserFilter(appState().CurrentUserNum), "MemberName");
    auto* way = ui::Named(new ui::DBLookupComboBox(source_, "WaysOfPayment", this), "DBLkCmb_Way");
    way->setListSource(&book.waysOfPayment(), "WayID", "WayName");
    startEdit_ = ui::Named(new ui::DateEdit(source_, "StartDate", this), "DBDateEdit_Start");
    yearsEdit_ = ui::Named(new ui::SpinEdit(source_, "Years", this), "DBSpinEdit_Years");
    yearsEdit_->setRange(0, 100);
    // The end-date control has no source binding. Its value is read once from the EndDate day
    // number below, and it reaches the book only through completePolicy on OK.
    endEdit_ = ui::Named(new ui::DateEdit(this), "Edt_EndDate");
    const engine::Field end = rows_.field("EndDate");
    // A null EndDate leaves the control blank, which endDate() then reports as an invalid date.
    if (!end.isNull()) endEdit_->setDate(DayNumberToDate(end.asInteger()));
    premiumEdit_ = ui::Named(new ui::CalcEdit(source_, "PreCharge", this), "DBCalcEdit1");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("账户名称"), nameEdit_);
    form->addRow(QStringLiteral("保险公司"), company);
    form->addRow(QStringLiteral("保单号"),
                 ui::Named(new ui::DBEdit(source_, "PolicyNumber", this), "DBEdit_PolicyNumber"));
    form->addRow(QStringLiteral("投保人"), holderBox_);
    form->addRow(QStringLiteral("缴费方式"), way);
    form->addRow(QStringLiteral("起缴日期"), startEdit_);
    form->addRow(QStringLiteral("缴费年限"), yearsEdit_);
    form->addRow(QStringLiteral("结束日期"), endEdit_);
    form->addRow(QStringLiteral("每期保费"), premiumEdit_);
    form->addRow(QStringLiteral("关联帐户"), accountBox("AccountID", book.accounts()));
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", this), "DBMemo1"));
    finish(form, QStringLiteral("确定"), QStringLiteral("取消"));
    // A change to either the start date or the years recomputes the end date. A date typed
    // straight into the end control stays until one of them changes or OK is pressed.
    connect(startEdit_, &ui::DateEdit::dateChanged, this, &TFM_InsuranceEdit::recomputeEndDate);
    connect(yearsEdit_, &ui::SpinEdit::valueChanged, this, &TFM_InsuranceEdit::recomputeEndDate);
    connect(okButton_, &QPushButton::clicked, this, &TFM_InsuranceEdit::onOkClicked);
}

QDate TFM_InsuranceEdit::endDate() const { return endEdit_->date(); }

void TFM_InsuranceEdit::recomputeEndDate() {
    const std::optional<int> years = yearsEdit_->value();
    const QDate start = startEdit_->date();
    // Nothing changes when the start is invalid or the years field is empty, so the end control
    // keeps its earlier date.
    if (start.isValid() && years) endEdit_->setDate(InsuranceEndDate(start, *years));
}

void TFM_InsuranceEdit::onOkClicked() {
    if (!passes(CheckPolicy(nameEdit_->text(), holderBox_->currentText(), premiumEdit_->text())))
        return;
    // This runs again on OK, so the date handed to the book follows the start and the years
    // whenever both are filled. This holds even if the end date was typed over.
    recomputeEndDate();
    // The holder is stored as the combo's plain text, the same text CheckPolicy just accepted.
    rows_.field("PolicyHolder").setAsString(holderBox_->currentText());
    // The premium is parsed from the same text that was checked. It is given to the book together
    // with the end date before postAndClose, so both land in the posted row.
    book_.completePolicy(AmountOfText(premiumEdit_->text()), endEdit_->date());
    postAndClose();
}

// ---------------------------------------------------------------- payment

TFM_InsuranceDetailEdit::TFM_InsuranceDetailEdit(InsuranceBook& book, QWidget* owner)
    : RowEditorBase(book.payments(), owner) {
    setObjectName(QStringLiteral("FM_InsuranceDetailEdit"));
    setWindowTitle(QStringLiteral("保险明细编辑"));
    kindBox_ = ui::Named(new ui::DBLookupComboBox(source_, "ChargeType", this), "DBLkCmb_Kind");
    kindBox_->setListSource(&book.chargeTypes(), "ChargeTypeID", "ChargeTypeName");
    moneyEdit_ = ui::Named(new ui::CalcEdit(source_, "ChargeMoney", this), "DBCalcEdit1");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类别"), kindBox_);
    form->addRow(QStringLiteral("发生日期"),
                 ui::Named(new ui::DateEdit(source_, "ChargeDate", this), "DBDateEdit1"));
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("所属帐户"), accountBox("AccountID", book.openAccounts()));
    form->addRow(QStringLiteral("备注"),
                 ui::Named(new ui::DBMemo(source_, "Remark", this), "DBMemo1"));
    finish(form, QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    connect(okButton_, &QPushButton::clicked, this, &TFM_InsuranceDetailEdit::onOkClicked);
}

void TFM_InsuranceDetailEdit::onOkClicked() {
    // The kind is checked first; the amount is checked only once a kind has been chosen.
    const QString problem =
        kindBox_->keyValue().isEmpty() ? kChooseMovementKind : CheckPayment(moneyEdit_->text());
    if (!passes(problem)) return;
    // ChargeMoney is overwritten with the parsed amount so that the posted value is the one
    // CheckPayment accepted.
    rows_.field("ChargeMoney").setAsFloat(AmountOfText(moneyEdit_->text()));
    postAndClose();
}

}  // namespace pelmora::liabilities
