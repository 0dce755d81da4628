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
#include "spreadsheets/progress_widgets.h"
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

namespace pelmora::liabilities {

using engine::Dataset;

TFm_OnLoanManageEdit::TFm_OnLoanManageEdit(LoanBook& book, int loanId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book), loanId_(loanId) {
    setObjectName(QStringLiteral("Fm_OnLoanManageEdit"));
    setWindowTitle(QStringLiteral("个人贷款编辑"));
    setFont(ui::FormFont());
    buildControls();
    fillLists();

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
    if (adding) updateMaturity();
    // Changing a loan never touches its schedule: what the schedule was computed from stays.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Edt_AssetMaybeValue, Edt_OnLoanMoney, Edt_StartDate,
                                         Cmb_Months, Btn_Months, Edt_Rate, Cmb_ReturnMode})
        w->setEnabled(adding);
}

TFm_OnLoanManageEdit::~TFm_OnLoanManageEdit() = default;

void TFm_OnLoanManageEdit::buildControls() {
    Edt_AssetName = ui::Named(new ui::DBEdit(this), "Edt_AssetName");
    Edt_AssetName->setMaxBytes(20);
    Edt_AcountName = ui::Named(new ui::DBEdit(this), "Edt_AcountName");
    Edt_AcountName->setMaxBytes(50);
    Cmb_OnLoanType = ui::Named(new ui::DBComboBox(this), "Cmb_OnLoanType");
    Cmb_OnLoanType->setMaxBytes(50);
    Cmb_OnLoanType->addItems(LoanKinds());
    Edt_BargainNo = ui::Named(new ui::DBEdit(this), "Edt_BargainNo");
    Edt_BargainNo->setMaxBytes(20);
    Cmb_BankName = ui::Named(new ui::DBComboBox(this), "Cmb_BankName");
    Cmb_BankName->setMaxBytes(50);
    Cmb_AssetType = ui::Named(new QComboBox(this), "Cmb_AssetType");
    Cmb_Debtor = ui::Named(new QComboBox(this), "Cmb_Debtor");
    Btn_AddMember = ui::Named(new QToolButton(this), "Btn_AddMember");
    Btn_AddMember->setText(QStringLiteral("…"));
    Btn_AddMember->setToolTip(QStringLiteral("添加家庭成员"));
    Btn_AddMember->setVisible(false);
    Edt_AssetMaybeValue = ui::Named(new ui::CalcEdit(this), "Edt_AssetMaybeValue");
    Edt_OnLoanMoney = ui::Named(new ui::CalcEdit(this), "Edt_OnLoanMoney");
    Edt_StartDate = ui::Named(new ui::DateEdit(this), "Edt_StartDate");
    Cmb_Months = ui::Named(new QComboBox(this), "Cmb_Months");
    Btn_Months = ui::Named(new QToolButton(this), "Btn_Months");
    Btn_Months->setText(QStringLiteral("…"));
    Btn_Months->setToolTip(QStringLiteral("期限维护"));
    Edt_AtTermDate = ui::Named(new ui::DateEdit(this), "Edt_AtTermDate");
    Edt_AtTermDate->setEnabled(false);
    Edt_Rate = ui::Named(new ui::CalcEdit(this), "Edt_Rate");
    Cmb_ReturnMode = ui::Named(new QComboBox(this), "Cmb_ReturnMode");
    Cmb_BankAccount = ui::Named(new QComboBox(this), "Cmb_BankAccount");
    Memo_Remark = ui::Named(new ui::DBMemo(this), "Memo_Remark");
    Memo_Remark->setMaxBytes(200);
    Memo_Remark->setTabChangesFocus(true);
    Memo_Remark->setFixedHeight(60);

    auto* grid = new QGridLayout;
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
    row(0, 0, QStringLiteral("资产名称"), Edt_AssetName);
    row(0, 1, QStringLiteral("帐户名称"), Edt_AcountName);
    row(1, 0, QStringLiteral("贷款类型"), Cmb_OnLoanType);
    row(1, 1, QStringLiteral("合同号"), Edt_BargainNo);
    row(2, 0, QStringLiteral("贷款机构"), Cmb_BankName);
    row(2, 1, QStringLiteral("资产类型"), Cmb_AssetType);
    row(3, 0, QStringLiteral("债务人"), Cmb_Debtor, Btn_AddMember);
    row(3, 1, QStringLiteral("资产总额"), Edt_AssetMaybeValue);
    row(4, 0, QStringLiteral("贷款金额"), Edt_OnLoanMoney);
    row(4, 1, QStringLiteral("贷款日期"), Edt_StartDate);
    row(5, 0, QStringLiteral("期限"), Cmb_Months, Btn_Months);
    row(5, 1, QStringLiteral("到期日期"), Edt_AtTermDate);
    row(6, 0, QStringLiteral("年利率(%)"), Edt_Rate);
    row(6, 1, QStringLiteral("还贷方法"), Cmb_ReturnMode);
    row(7, 0, QStringLiteral("还款帐户"), Cmb_BankAccount);
    grid->addWidget(new QLabel(QStringLiteral("备注")), 8, 0);
    grid->addWidget(Memo_Remark, 8, 1, 1, 3);

    okButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::ButtonRow({okButton, cancelButton}));

    connect(okButton, &QPushButton::clicked, this, &TFm_OnLoanManageEdit::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Months, &QToolButton::clicked, this, &TFm_OnLoanManageEdit::onTermButtonClicked);
    connect(Edt_StartDate, &ui::DateEdit::dateChanged, this, &TFm_OnLoanManageEdit::updateMaturity);
    connect(Cmb_Months, &QComboBox::activated, this, &TFm_OnLoanManageEdit::updateMaturity);
    ui::EnterMovesFocus(this);
}

void TFm_OnLoanManageEdit::fillLists() {
    const QString userFilter = QStringLiteral("UserNum=%1").arg(book_.userNum());
    ui::FillDBComboFromTable(Cmb_BankName, ledger::kBankInfoTable, userFilter, "BankName");
    ui::FillComboWithIds(Cmb_AssetType, kGoodTypeTable, "RecordID", "", goodTypes_, "GoodTypeName");
    ui::FillComboWithIds(Cmb_Debtor, ledger::kFamilyMemberTable, "RecordID", "", members_,
                         "MemberName");
    ui::FillComboWithIds(Cmb_BankAccount, ledger::kAccountTable, "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    fillTerms(0);
    // The repayment methods are the same for every user.
    Cmb_ReturnMode->addItem(QStringLiteral("   "), ui::kNoComboId);
    Dataset modes;
    if (storage::LoadTable(modes, kReturnModeTable, QString()) && modes.active())
        for (modes.first(); !modes.eof(); modes.next())
            Cmb_ReturnMode->addItem(modes.field("ReturnModeName").asString(),
                                    modes.field("ReturnModeID").asString());
}

void TFm_OnLoanManageEdit::fillTerms(int termType) {
    Cmb_Months->clear();
    ui::FillComboWithIds(Cmb_Months, kLoanTermTable, "MonthsType", "", terms_, "MonthsName");
    ui::ChooseComboId(Cmb_Months, termType);
}

void TFm_OnLoanManageEdit::showInput(const LoanInput& in) {
    Edt_AssetName->setText(in.assetName);
    Edt_AcountName->setText(in.accountName);
    Cmb_OnLoanType->setEditText(in.loanType);
    Edt_BargainNo->setText(in.bargainNo);
    Cmb_BankName->setEditText(in.bankName);
    ui::ChooseComboId(Cmb_AssetType, in.assetType);
    ui::ChooseComboId(Cmb_Debtor, in.familyMember);
    Edt_AssetMaybeValue->setValue(in.assetValue);
    Edt_OnLoanMoney->setValue(in.principal);
    Edt_StartDate->setDate(in.startDate.date());
    ui::ChooseComboId(Cmb_Months, in.termType);
    Edt_AtTermDate->setDate(in.maturity);
    Edt_Rate->setValue(in.rate);
    ui::ChooseComboId(Cmb_ReturnMode, in.method);
    ui::ChooseComboId(Cmb_BankAccount, in.bankAccount);
    Memo_Remark->setPlainText(
        QString(in.remark).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

LoanInput TFm_OnLoanManageEdit::input() const {
    LoanInput in;
    in.assetName = Edt_AssetName->text();
    in.accountName = Edt_AcountName->text();
    in.loanType = Cmb_OnLoanType->currentText();
    in.bargainNo = Edt_BargainNo->text();
    in.bankName = Cmb_BankName->currentText();
    in.assetType = ui::ChosenComboId(Cmb_AssetType);
    in.familyMember = ui::ChosenComboId(Cmb_Debtor);
    in.assetValue = Edt_AssetMaybeValue->value();
    in.principal = Edt_OnLoanMoney->value();
    // The time of day the loan was started at stays while the day does.
    const QDate start = Edt_StartDate->date();
    in.startDate = start == shown_.startDate.date() ? shown_.startDate
                   : start.isValid()                ? QDateTime(start, QTime(0, 0))
                                                    : QDateTime();
    in.termType = ui::ChosenComboId(Cmb_Months);
    in.maturity = Edt_AtTermDate->date();
    in.rate = Edt_Rate->value();
    in.method = ui::ChosenComboId(Cmb_ReturnMode);
    in.bankAccount = ui::ChosenComboId(Cmb_BankAccount);
    in.remark = Memo_Remark->storedText();
    return in;
}

void TFm_OnLoanManageEdit::updateMaturity() {
    if (loanId_ > 0) return;
    const QDate start = Edt_StartDate->date();
    const int type = ui::ChosenComboId(Cmb_Months);
    if (!start.isValid() || type <= 0) return;
    Edt_AtTermDate->setDate(LoanMaturity(start, LoanTermMonths(terms_, type)));
}

void TFm_OnLoanManageEdit::onTermButtonClicked() {
    ShowLoanTerms(this);
    // The list may have changed: the editor and the loan window show it as stored now.
    fillTerms(ui::ChosenComboId(Cmb_Months));
    book_.reloadTerms();
    updateMaturity();
}

void TFm_OnLoanManageEdit::focusOn(LoanField field) {
    QWidget* target = nullptr;
    switch (field) {
        case LoanField::AccountName:
            target = Edt_AcountName;
            break;
        case LoanField::LoanType:
            target = Cmb_OnLoanType;
            break;
        case LoanField::AssetType:
            target = Cmb_AssetType;
            break;
        case LoanField::AssetValue:
            target = Edt_AssetMaybeValue;
            break;
        case LoanField::Principal:
            target = Edt_OnLoanMoney;
            break;
        case LoanField::Rate:
            target = Edt_Rate;
            break;
        case LoanField::Method:
            target = Cmb_ReturnMode;
            break;
        case LoanField::StartDate:
            target = Edt_StartDate;
            break;
        case LoanField::Term:
            target = Cmb_Months;
            break;
        case LoanField::None:
            break;
    }
    if (target && target->isEnabled()) target->setFocus();
}

void TFm_OnLoanManageEdit::onOkClicked() {
    const LoanInput in = input();
    const bool adding = loanId_ <= 0;
    const int months = LoanTermMonths(terms_, in.termType);
    LoanField field = LoanField::None;
    platform::MessageKind kind = platform::MessageKind::Information;
    const QString problem = CheckLoanInput(in, adding, months, field, kind);
    if (!problem.isEmpty()) {
        platform::prompter().ask(kind, problem, platform::Buttons::Ok);
        focusOn(field);
        return;
    }
    if (adding) {
        spreadsheets::ProgressWindowSink progress(kScheduleProgressTitle);
        saved_ = AddLoan(book_.userNum(), in, months, progress);
    } else if (ChangeLoan(book_.userNum(), loanId_, shown_, in)) {
        saved_ = loanId_;
    }
    if (saved_ > 0) accept();
}

}  // namespace pelmora::liabilities
