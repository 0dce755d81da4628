/*
 * The early-repayment dialog builds its two groups of controls and then fills them from the
 * PrepaymentView it was given. Editing the principal or the interest recomputes the shown total
 * and the remaining principal. OK gathers a PrepaymentInput and a payout ledger entry and passes
 * both to CommitPrepayment, which decides whether anything is saved; the dialog writes no table
 * itself. The copied view_ stays the fixed reference: the previous remaining principal and the
 * annual rate always come from it, not from the controls.
 */
#include "liabilities/loan_prepay_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "ledger/account_manage_window.h"
#include "ledger/ledger_window.h"
#include "ledger/linked_entry.h"
#include "ledger/reference_list.h"
#include "ledger/widgets/category_drop_down.h"
#include "ledger/widgets/category_tree_items.h"
#include "liabilities/loan_book.h"
#include "platform/format.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"
#include "ui/progress_widgets.h"

namespace pelmora::liabilities {
namespace {

// Amounts as the dialog shows them: "%8.2f", trimmed.
QString amountText(double v) { return FormatPrintf("%8.2f", v).trimmed(); }

// A disabled line edit. Only showView and onAmountChanged write these fields, and onOkClicked
// reads none of them, so the user's input reaches the commit only through the editable controls.
QLineEdit* shownOnly(QWidget* parent, const char* name) {
    auto* e = ui::Named(new QLineEdit(parent), name);
    e->setEnabled(false);
    return e;
}

}  // namespace

// The view is copied into view_ before buildControls runs. showView must come after buildControls,
// because it writes into every control pointer that buildControls sets.
TFm_AheadGiveBack::TFm_AheadGiveBack(const PrepaymentView& view, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), view_(view) {
    setObjectName(QStringLiteral("Fm_AheadGiveBack"));
    setWindowTitle(QStringLiteral("提前还贷"));
    setFont(ui::FormFont());
    buildControls();
    showView();
}

TFm_AheadGiveBack::~TFm_AheadGiveBack() = default;

void TFm_AheadGiveBack::buildControls() {
    auto* payment = ui::Named(new QGroupBox(QStringLiteral("提前还款额"), this), "GroupBox1");
    payDateEdit_ = ui::Named(new ui::DateEdit(payment), "Edt_PayDate");
    previousDateEdit_ = ui::Named(new ui::DateEdit(payment), "Edt_LastDate");
    // The previous instalment's date only gives context; it comes from the view and onOkClicked
    // never reads it.
    previousDateEdit_->setEnabled(false);
    corpusEdit_ = ui::Named(new ui::CalcEdit(payment), "Edt_Corpus");
    previousRemainEdit_ = shownOnly(payment, "Edt_LastRemain");
    accrualEdit_ = ui::Named(new ui::CalcEdit(payment), "Edt_Accrual");
    payMoneyEdit_ = shownOnly(payment, "Edt_Money");
    categoryBox_ = ui::Named(new ledger::CategoryDropDown(payment), "Cmb_Source");
    memberBox_ = ui::Named(new QComboBox(payment), "Cmb_Member");
    accountBox_ = ui::Named(new QComboBox(payment), "Cmb_Account");
    auto* paymentForm = new QFormLayout(payment);
    paymentForm->addRow(QStringLiteral("还款日期"), payDateEdit_);
    paymentForm->addRow(QStringLiteral("上次日期"), previousDateEdit_);
    paymentForm->addRow(QStringLiteral("当期本金"), corpusEdit_);
    paymentForm->addRow(QStringLiteral("上次余本"), previousRemainEdit_);
    paymentForm->addRow(QStringLiteral("当期利息"), accrualEdit_);
    paymentForm->addRow(QStringLiteral("本次合计"), payMoneyEdit_);
    paymentForm->addRow(QStringLiteral("收支分类"), categoryBox_);
    paymentForm->addRow(QStringLiteral("收支人员"), memberBox_);
    paymentForm->addRow(QStringLiteral("还款帐户"), accountBox_);

    auto* progress = ui::Named(new QGroupBox(QStringLiteral("后期还款进度"), this), "GroupBox2");
    remainCorpusEdit_ = shownOnly(progress, "Edt_RemainCorpus");
    rateEdit_ = shownOnly(progress, "Edt_Rate");
    remainMonthsEdit_ = ui::Named(new ui::SpinEdit(progress), "Edt_Months");
    // This allows up to 1200 remaining months (a hundred years). The value starts from the stored
    // schedule's remainMonths and goes to CommitPrepayment unchanged.
    remainMonthsEdit_->setRange(0, 1200);
    startDateEdit_ = ui::Named(new ui::DateEdit(progress), "Edt_StartDate");
    auto* progressForm = new QFormLayout(progress);
    progressForm->addRow(QStringLiteral("剩余本金"), remainCorpusEdit_);
    progressForm->addRow(QStringLiteral("年利率"), rateEdit_);
    progressForm->addRow(QStringLiteral("剩余月数"), remainMonthsEdit_);
    progressForm->addRow(QStringLiteral("开始日期"), startDateEdit_);

    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(payment);
    groups->addWidget(progress, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));

    // Both amount edits feed one slot, so the total and the remaining principal follow every
    // keystroke in either field.
    connect(corpusEdit_, &ui::CalcEdit::valueChanged, this, &TFm_AheadGiveBack::onAmountChanged);
    connect(accrualEdit_, &ui::CalcEdit::valueChanged, this, &TFm_AheadGiveBack::onAmountChanged);
    connect(okButton_, &QPushButton::clicked, this, &TFm_AheadGiveBack::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

// The combos and the category tree are filled before any value is chosen, because ChooseComboId
// and setChoice can only pick items that already exist.
void TFm_AheadGiveBack::showView() {
    ui::FillComboWithIds(accountBox_, ledger::kAccountTable, "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    ui::FillComboWithIds(memberBox_, ledger::kFamilyMemberTable, "RecordID", "", members_,
                         "MemberName");
    // Only the payout root is loaded, two levels deep. The drop-down gets that root's children, so
    // the root itself cannot be chosen. When no tree comes back, the list is empty.
    ledger::CategoryTreeOptions options;
    options.roots = {ledger::kPayout};
    options.levels = 2;
    const std::vector<ledger::CategoryNode> roots =
        ledger::LoadCategoryTree(appState().CurrentUserNum, options);
    categoryBox_->setNodes(roots.empty() ? std::vector<ledger::CategoryNode>{}
                                         : roots.front().children);

    const PrepaymentStart& s = view_.start;
    payDateEdit_->setDate(s.payDate);
    previousDateEdit_->setDate(s.previousDate);
    previousRemainEdit_->setText(amountText(s.previousRemain));
    corpusEdit_->setText(amountText(s.corpus));
    accrualEdit_->setText(amountText(s.accrual));
    payMoneyEdit_->setText(amountText(s.payMoney));
    remainCorpusEdit_->setText(amountText(s.remain));
    rateEdit_->setText(FloatToStr(view_.annualRate));
    remainMonthsEdit_->setValue(s.remainMonths);
    // The new schedule's start date begins equal to the payment date; the user may move it.
    startDateEdit_->setDate(s.payDate);
    ui::ChooseComboId(accountBox_, view_.account);
    ui::ChooseComboId(memberBox_, view_.familyMember);
    // The category this loan's instalments were last booked under.
    const QString source =
        storage::ReadUserSetting(ledger::LinkedSourceKey(ledger::kLinkedOnLoan, view_.loanId));
    // Setting text that is empty, non-numeric or not positive gives an id of 0 or below, and the
    // drop-down then keeps its default. Text such as " 17 " is trimmed to id 17.
    if (const int id = source.trimmed().toInt(); id > 0) {
        const QTreeWidgetItem* item = ledger::FindCategoryItem(categoryBox_->tree(), id);
        // A remembered id is still chosen when it is no longer in the tree, but with empty text.
        categoryBox_->setChoice(id, item ? item->text(0) : QString());
    }
}

// The total is shown only when both amounts parse; otherwise it is cleared. The remaining
// principal needs only the principal: with previousRemain 10000.00 and a principal of 3000, it
// shows 7000.00. When the principal does not parse, the remaining principal keeps its last text.
void TFm_AheadGiveBack::onAmountChanged() {
    const std::optional<double> corpus = corpusEdit_->value();
    const std::optional<double> accrual = accrualEdit_->value();
    payMoneyEdit_->setText(corpus && accrual ? amountText(PrepaymentAmount(*corpus, *accrual))
                                             : QString());
    if (corpus) remainCorpusEdit_->setText(amountText(view_.start.previousRemain - *corpus));
}

// Moves the cursor to the control a refusal concerns. Amount maps to the principal edit, because
// the entry's amount is derived from the principal and the interest. Rate and None leave focus
// where it is, since the rate is shown only.
void TFm_AheadGiveBack::focusOn(PrepaymentField field) {
    QWidget* target = nullptr;
    switch (field) {
        case PrepaymentField::Category:
            target = categoryBox_;
            break;
        case PrepaymentField::Account:
            target = accountBox_;
            break;
        case PrepaymentField::Amount:
        case PrepaymentField::Corpus:
            target = corpusEdit_;
            break;
        case PrepaymentField::Accrual:
            target = accrualEdit_;
            break;
        case PrepaymentField::Months:
            target = remainMonthsEdit_;
            break;
        case PrepaymentField::PayDate:
            target = payDateEdit_;
            break;
        case PrepaymentField::StartDate:
            target = startDateEdit_;
            break;
        case PrepaymentField::Rate:
        case PrepaymentField::None:
            break;
    }
    if (target) target->setFocus();
}

// Builds the schedule input and the ledger entry from the controls. When either amount fails to
// parse, entry.money stays unset. CommitPrepayment then hands its entry check an empty amount, and
// the check refuses it.
void TFm_AheadGiveBack::onOkClicked() {
    PrepaymentInput in;
    in.payDate = payDateEdit_->date();
    in.corpus = corpusEdit_->value();
    in.accrual = accrualEdit_->value();
    // The rate comes from the view, not from the disabled rate field.
    in.annualRate = view_.annualRate;
    in.remainMonths = remainMonthsEdit_->value();
    in.startDate = startDateEdit_->date();

    ledger::LedgerEntry entry;
    entry.date = in.payDate;
    entry.type = ledger::kPayout;
    if (in.corpus && in.accrual) entry.money = PrepaymentAmount(*in.corpus, *in.accrual);
    entry.source = categoryBox_->categoryText();
    entry.happenTypeNum = categoryBox_->categoryId();
    entry.account = ui::ChosenComboId(accountBox_);
    entry.familyMember = ui::ChosenComboId(memberBox_);

    PrepaymentField field = PrepaymentField::None;
    // The progress window lives only for this call, while CommitPrepayment writes the new schedule
    // rows.
    ui::ProgressWindowSink progress(kScheduleProgressTitle);
    const PrepaymentOutcome outcome =
        CommitPrepayment(appState().CurrentUserNum, view_.loanId, entry, in, field, progress);
    // A refusal moves focus to the named field. Refused and Failed both return here and leave the
    // dialog open for another try.
    if (outcome == PrepaymentOutcome::Refused) focusOn(field);
    if (outcome != PrepaymentOutcome::Done) return;
    // The ledger, the account register and the month totals show the new row.
    ledger::ReloadLedgerView();
    ledger::RefreshAccountList();
    if (ledger::ledgerHooks().showMonthTotals) ledger::ledgerHooks().showMonthTotals();
    accept();
}

}  // namespace pelmora::liabilities
