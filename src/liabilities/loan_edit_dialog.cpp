/*
 * Lets the user add a loan or change the descriptive fields of an existing one. The constructor
 * builds the inputs and fills their lists from the data file. It then shows either a new loan's
 * defaults or the loan read from the book's loans, and keeps that as shown_. On OK, input() is
 * read back and checked with CheckLoanInput. A new loan goes to AddLoan, which generates its
 * schedule under a progress window. A changed loan goes to ChangeLoan against shown_. The dialog
 * accepts only when saved_ became a RecordID; otherwise it stays open with what was typed.
 * Maturity is recomputed from the start date and term, for new loans only.
 */
#include "liabilities/loan_edit_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/account_balance.h"
#include "ledger/reference_list.h"
#include "liabilities/loan_term_dialog.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/progress_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;

// Order matters: the inputs must exist before fillLists fills them, and the lists must be filled
// before showInput can choose items by id.
TFm_OnLoanManageEdit::TFm_OnLoanManageEdit(LoanBook& book, int loanId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book), loanId_(loanId) {
    setObjectName(QStringLiteral("Fm_OnLoanManageEdit"));
    setWindowTitle(QStringLiteral("个人贷款编辑"));
    setFont(ui::FormFont());
    buildControls();
    fillLists();

    // Any id of 0 or below means a new loan.
    const bool adding = loanId_ <= 0;
    if (adding) {
        // A new loan starts now, at the usual rate, over twenty years.
        shown_.startDate = platform::clock().now();
        shown_.rate = kNewLoanRate;
        shown_.termType = kNewLoanTermType;
    } else if (book_.loans().locate("RecordID", engine::Value(loanId_))) {
        shown_ = LoanInputOf(book_.loans());
    }
    showInput(shown_);
    // The defaults carry no maturity, so it is computed once here from today and the default term.
    // The term box only reports user choices, so choosing the term in showInput does not trigger
    // it.
    if (adding) updateMaturity();
    // Changing a loan never touches its schedule: what the schedule was computed from stays.
    for (QWidget* w :
         std::initializer_list<QWidget*>{assetValueEdit_, principalEdit_, startDateEdit_, termBox_,
                                         termsButton_, rateEdit_, methodBox_})
        w->setEnabled(adding);
}

TFm_OnLoanManageEdit::~TFm_OnLoanManageEdit() = default;

// Creates each input under its object name, lays them out in the grid and wires the buttons. The
// start date and the term both feed the maturity.
void TFm_OnLoanManageEdit::buildControls() {
    assetNameEdit_ = ui::Named(new ui::DBEdit(this), "Edt_AssetName");
    assetNameEdit_->setMaxBytes(20);
    accountNameEdit_ = ui::Named(new ui::DBEdit(this), "Edt_AcountName");
    accountNameEdit_->setMaxBytes(50);
    loanTypeBox_ = ui::Named(new ui::DBComboBox(this), "Cmb_OnLoanType");
    loanTypeBox_->setMaxBytes(50);
    loanTypeBox_->addItems(LoanKinds());
    bargainNoEdit_ = ui::Named(new ui::DBEdit(this), "Edt_BargainNo");
    bargainNoEdit_->setMaxBytes(20);
    bankNameBox_ = ui::Named(new ui::DBComboBox(this), "Cmb_BankName");
    bankNameBox_->setMaxBytes(50);
    assetTypeBox_ = ui::Named(new QComboBox(this), "Cmb_AssetType");
    debtorBox_ = ui::Named(new QComboBox(this), "Cmb_Debtor");
    addMemberButton_ = ui::Named(new QToolButton(this), "Btn_AddMember");
    addMemberButton_->setText(QStringLiteral("…"));
    addMemberButton_->setToolTip(QStringLiteral("添加家庭成员"));
    // The add-member button is built and laid out but stays hidden.
    addMemberButton_->setVisible(false);
    assetValueEdit_ = ui::Named(new ui::CalcEdit(this), "Edt_AssetMaybeValue");
    principalEdit_ = ui::Named(new ui::CalcEdit(this), "Edt_OnLoanMoney");
    startDateEdit_ = ui::Named(new ui::DateEdit(this), "Edt_StartDate");
    termBox_ = ui::Named(new QComboBox(this), "Cmb_Months");
    termsButton_ = ui::Named(new QToolButton(this), "Btn_Months");
    termsButton_->setText(QStringLiteral("…"));
    termsButton_->setToolTip(QStringLiteral("期限维护"));
    maturityEdit_ = ui::Named(new ui::DateEdit(this), "Edt_AtTermDate");
    // Disabled because the maturity is only shown; updateMaturity derives it.
    maturityEdit_->setEnabled(false);
    rateEdit_ = ui::Named(new ui::CalcEdit(this), "Edt_Rate");
    methodBox_ = ui::Named(new QComboBox(this), "Cmb_ReturnMode");
    bankAccountBox_ = ui::Named(new QComboBox(this), "Cmb_BankAccount");
    remarkEdit_ = ui::Named(new ui::DBMemo(this), "Memo_Remark");
    remarkEdit_->setMaxBytes(200);
    remarkEdit_->setTabChangesFocus(true);
    remarkEdit_->setFixedHeight(60);

    auto* grid = new QGridLayout;
    // Puts a caption at grid column c*2 and its input at c*2+1, which gives two caption/input
    // pairs per row. An extra button sits in a nested row to the right of the input, and the input
    // takes all the stretch.
    auto row = [grid](int r, int c, const QString& caption, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(caption), r, c * 2);
        if (!extra) {
            grid->addWidget(w, r, c * 2 + 1);
            return;
        }
        auto* box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(w, 1);
        box->addWidget(extra);
        grid->addLayout(box, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("资产名称"), assetNameEdit_);
    row(0, 1, QStringLiteral("帐户名称"), accountNameEdit_);
    row(1, 0, QStringLiteral("贷款类型"), loanTypeBox_);
    row(1, 1, QStringLiteral("合同号"), bargainNoEdit_);
    row(2, 0, QStringLiteral("贷款机构"), bankNameBox_);
    row(2, 1, QStringLiteral("资产类型"), assetTypeBox_);
    row(3, 0, QStringLiteral("债务人"), debtorBox_, addMemberButton_);
    row(3, 1, QStringLiteral("资产总额"), assetValueEdit_);
    row(4, 0, QStringLiteral("贷款金额"), principalEdit_);
    row(4, 1, QStringLiteral("贷款日期"), startDateEdit_);
    row(5, 0, QStringLiteral("期限"), termBox_, termsButton_);
    row(5, 1, QStringLiteral("到期日期"), maturityEdit_);
    row(6, 0, QStringLiteral("年利率(%)"), rateEdit_);
    row(6, 1, QStringLiteral("还贷方法"), methodBox_);
    row(7, 0, QStringLiteral("还款帐户"), bankAccountBox_);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 8, 0);
    // The remark spans the three columns to the right of its caption.
    grid->addWidget(remarkEdit_, 8, 1, 1, 3);

    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));

    connect(okButton_, &QPushButton::clicked, this, &TFm_OnLoanManageEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(termsButton_, &QToolButton::clicked, this, &TFm_OnLoanManageEdit::onTermButtonClicked);
    connect(startDateEdit_, &ui::DateEdit::dateChanged, this,
            &TFm_OnLoanManageEdit::updateMaturity);
    // activated fires only on a user's choice, not on ChooseComboId. This is why the constructor
    // and onTermButtonClicked call updateMaturity themselves.
    connect(termBox_, &QComboBox::activated, this, &TFm_OnLoanManageEdit::updateMaturity);
    ui::EnterMovesFocus(this);
}

// Bank names are limited to the user's rows by UserFilter. The asset types, members, accounts and
// terms are loaded into the dialog's own datasets, and each item carries its row's id.
void TFm_OnLoanManageEdit::fillLists() {
    const QString userFilter = storage::UserFilter(book_.userNum());
    ui::FillDBComboFromTable(bankNameBox_, ledger::kBankInfoTable, userFilter, "BankName");
    ui::FillComboWithIds(assetTypeBox_, kGoodTypeTable, "RecordID", "", goodTypes_, "GoodTypeName");
    ui::FillComboWithIds(debtorBox_, ledger::kFamilyMemberTable, "RecordID", "", members_,
                         "MemberName");
    ui::FillComboWithIds(bankAccountBox_, ledger::kAccountTable, "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    fillTerms(0);
    // The repayment methods are the same for every user.
    methodBox_->addItem(QStringLiteral("   "), ui::kNoComboId);
    Dataset modes;
    if (ui::LoadTable(modes, kReturnModeTable, QString()) && modes.active())
        for (modes.first(); !modes.eof(); modes.next())
            methodBox_->addItem(modes.field("ReturnModeName").asString(),
                                modes.field("ReturnModeID").asString());
}

// Clears first so that refilling after the term list changed does not duplicate items. terms_ is
// refilled from the same rows the box shows, so LoanTermMonths later reads the months of exactly
// those terms. `termType` is chosen again afterwards; 0 chooses nothing.
void TFm_OnLoanManageEdit::fillTerms(int termType) {
    termBox_->clear();
    ui::FillComboWithIds(termBox_, kLoanTermTable, "MonthsType", "", terms_, "MonthsName");
    ui::ChooseComboId(termBox_, termType);
}

void TFm_OnLoanManageEdit::showInput(const LoanInput& in) {
    assetNameEdit_->setText(in.assetName);
    accountNameEdit_->setText(in.accountName);
    loanTypeBox_->setEditText(in.loanType);
    bargainNoEdit_->setText(in.bargainNo);
    bankNameBox_->setEditText(in.bankName);
    ui::ChooseComboId(assetTypeBox_, in.assetType);
    ui::ChooseComboId(debtorBox_, in.familyMember);
    assetValueEdit_->setValue(in.assetValue);
    principalEdit_->setValue(in.principal);
    startDateEdit_->setDate(in.startDate.date());
    ui::ChooseComboId(termBox_, in.termType);
    maturityEdit_->setDate(in.maturity);
    rateEdit_->setValue(in.rate);
    ui::ChooseComboId(methodBox_, in.method);
    ui::ChooseComboId(bankAccountBox_, in.bankAccount);
    remarkEdit_->setPlainText(
        QString(in.remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Builds a LoanInput from the widgets. The ids come from each box's chosen item.
LoanInput TFm_OnLoanManageEdit::input() const {
    LoanInput in;
    in.assetName = assetNameEdit_->text();
    in.accountName = accountNameEdit_->text();
    in.loanType = loanTypeBox_->currentText();
    in.bargainNo = bargainNoEdit_->text();
    in.bankName = bankNameBox_->currentText();
    in.assetType = ui::ChosenComboId(assetTypeBox_);
    in.familyMember = ui::ChosenComboId(debtorBox_);
    in.assetValue = assetValueEdit_->value();
    in.principal = principalEdit_->value();
    // The time of day the loan was started at stays while the day does.
    const QDate start = startDateEdit_->date();
    // Keeps the shown time when the day is unchanged. For example, a loan started 2020-05-01 14:30
    // that keeps that day keeps 14:30, so comparing with shown_ finds no change. A different day
    // gets midnight. A cleared date gives an invalid QDateTime, which CheckLoanInput refuses for a
    // new loan.
    in.startDate = start == shown_.startDate.date() ? shown_.startDate
                   : start.isValid()                ? QDateTime(start, QTime(0, 0))
                                                    : QDateTime();
    in.termType = ui::ChosenComboId(termBox_);
    in.maturity = maturityEdit_->date();
    in.rate = rateEdit_->value();
    in.method = ui::ChosenComboId(methodBox_);
    in.bankAccount = ui::ChosenComboId(bankAccountBox_);
    in.remark = remarkEdit_->storedText();
    return in;
}

// A changed loan keeps its stored maturity. Nothing is recomputed without a valid start or a
// chosen term. Otherwise the term's months are looked up in terms_: for example, 2024-03-15 with a
// 240-month term gives 2044-03-15.
void TFm_OnLoanManageEdit::updateMaturity() {
    if (loanId_ > 0) return;
    const QDate start = startDateEdit_->date();
    const int type = ui::ChosenComboId(termBox_);
    if (!start.isValid() || type <= 0) return;
    maturityEdit_->setDate(LoanMaturity(start, LoanTermMonths(terms_, type)));
}

// After the term list dialog closes, the box is refilled keeping the chosen term code. The
// window's loan list is also refreshed so that term names shown elsewhere match.
void TFm_OnLoanManageEdit::onTermButtonClicked() {
    ShowLoanTerms(this);
    // The list may have changed: the editor and the loan window show it as stored now.
    fillTerms(ui::ChosenComboId(termBox_));
    book_.reloadTerms();
    updateMaturity();
}

// Moves the focus to the input a refusal concerns. Inputs disabled while a loan is changed are
// skipped, and None leaves the focus where it is.
void TFm_OnLoanManageEdit::focusOn(LoanField field) {
    QWidget* target = nullptr;
    switch (field) {
        case LoanField::AccountName:
            target = accountNameEdit_;
            break;
        case LoanField::LoanType:
            target = loanTypeBox_;
            break;
        case LoanField::AssetType:
            target = assetTypeBox_;
            break;
        case LoanField::AssetValue:
            target = assetValueEdit_;
            break;
        case LoanField::Principal:
            target = principalEdit_;
            break;
        case LoanField::Rate:
            target = rateEdit_;
            break;
        case LoanField::Method:
            target = methodBox_;
            break;
        case LoanField::StartDate:
            target = startDateEdit_;
            break;
        case LoanField::Term:
            target = termBox_;
            break;
        case LoanField::None:
            break;
    }
    if (target && target->isEnabled()) target->setFocus();
}

void TFm_OnLoanManageEdit::onOkClicked() {
    const LoanInput in = input();
    const bool adding = loanId_ <= 0;
    // The months come from the terms as loaded now, which CheckLoanInput needs to test a new
    // loan's term.
    const int months = LoanTermMonths(terms_, in.termType);
    LoanField field = LoanField::None;
    platform::MessageKind kind = platform::MessageKind::Information;
    const QString problem = CheckLoanInput(in, adding, months, field, kind);
    // A refusal shows its message with the kind CheckLoanInput chose and keeps the dialog open.
    if (!problem.isEmpty()) {
        platform::prompter().ask(kind, problem, platform::Buttons::Ok);
        focusOn(field);
        return;
    }
    if (adding) {
        // The progress window lives only while AddLoan generates and saves the schedule rows.
        ui::ProgressWindowSink progress(kScheduleProgressTitle);
        saved_ = AddLoan(book_.userNum(), in, months, progress);
    } else if (ChangeLoan(book_.userNum(), loanId_, shown_, in)) {
        saved_ = loanId_;
    }
    // A failed save leaves the dialog open with the input intact; the saving functions have told
    // the user.
    if (saved_ > 0) accept();
}

}  // namespace pelmora::liabilities
