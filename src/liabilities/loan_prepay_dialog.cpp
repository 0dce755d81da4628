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
#include "spreadsheets/progress_widgets.h"
#include "storage/app_state.h"
#include "storage/settings.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::liabilities {
namespace {

// Amounts as the dialog shows them: "%8.2f", trimmed.
QString amountText(double v) { return FormatPrintf("%8.2f", v).trimmed(); }

QLineEdit* shownOnly(QWidget* parent, const char* name) {
    auto* e = ui::Named(new QLineEdit(parent), name);
    e->setEnabled(false);
    return e;
}

}  // namespace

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
    Edt_PayDate = ui::Named(new ui::DateEdit(payment), "Edt_PayDate");
    Edt_LastDate = ui::Named(new ui::DateEdit(payment), "Edt_LastDate");
    Edt_LastDate->setEnabled(false);
    Edt_Corpus = ui::Named(new ui::CalcEdit(payment), "Edt_Corpus");
    Edt_LastRemain = shownOnly(payment, "Edt_LastRemain");
    Edt_Accrual = ui::Named(new ui::CalcEdit(payment), "Edt_Accrual");
    Edt_Money = shownOnly(payment, "Edt_Money");
    Cmb_Source = ui::Named(new ledger::CategoryDropDown(payment), "Cmb_Source");
    Cmb_Member = ui::Named(new QComboBox(payment), "Cmb_Member");
    Cmb_Account = ui::Named(new QComboBox(payment), "Cmb_Account");
    auto* paymentForm = new QFormLayout(payment);
    paymentForm->addRow(QStringLiteral("还款日期"), Edt_PayDate);
    paymentForm->addRow(QStringLiteral("上次日期"), Edt_LastDate);
    paymentForm->addRow(QStringLiteral("当期本金"), Edt_Corpus);
    paymentForm->addRow(QStringLiteral("上次余本"), Edt_LastRemain);
    paymentForm->addRow(QStringLiteral("当期利息"), Edt_Accrual);
    paymentForm->addRow(QStringLiteral("本次合计"), Edt_Money);
    paymentForm->addRow(QStringLiteral("收支分类"), Cmb_Source);
    paymentForm->addRow(QStringLiteral("收支人员"), Cmb_Member);
    paymentForm->addRow(QStringLiteral("还款帐户"), Cmb_Account);

    auto* progress = ui::Named(new QGroupBox(QStringLiteral("后期还款进度"), this), "GroupBox2");
    Edt_RemainCorpus = shownOnly(progress, "Edt_RemainCorpus");
    Edt_Rate = shownOnly(progress, "Edt_Rate");
    Edt_Months = ui::Named(new ui::SpinEdit(progress), "Edt_Months");
    Edt_Months->setRange(0, 1200);
    Edt_StartDate = ui::Named(new ui::DateEdit(progress), "Edt_StartDate");
    auto* progressForm = new QFormLayout(progress);
    progressForm->addRow(QStringLiteral("剩余本金"), Edt_RemainCorpus);
    progressForm->addRow(QStringLiteral("年利率"), Edt_Rate);
    progressForm->addRow(QStringLiteral("剩余月数"), Edt_Months);
    progressForm->addRow(QStringLiteral("开始日期"), Edt_StartDate);

    okButton = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(payment);
    groups->addWidget(progress, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(ui::ButtonRow({okButton, cancelButton}));

    connect(Edt_Corpus, &ui::CalcEdit::valueChanged, this, &TFm_AheadGiveBack::onAmountChanged);
    connect(Edt_Accrual, &ui::CalcEdit::valueChanged, this, &TFm_AheadGiveBack::onAmountChanged);
    connect(okButton, &QPushButton::clicked, this, &TFm_AheadGiveBack::onOkClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_AheadGiveBack::showView() {
    ui::FillComboWithIds(Cmb_Account, ledger::kAccountTable, "RecordID", "OrderNum", accounts_,
                         "AccountAlias");
    ui::FillComboWithIds(Cmb_Member, ledger::kFamilyMemberTable, "RecordID", "", members_,
                         "MemberName");
    ledger::CategoryTreeOptions options;
    options.roots = {ledger::kPayout};
    options.levels = 2;
    const std::vector<ledger::CategoryNode> roots =
        ledger::LoadCategoryTree(appState().CurrentUserNum, options);
    Cmb_Source->setNodes(roots.empty() ? std::vector<ledger::CategoryNode>{}
                                       : roots.front().children);

    const PrepaymentStart& s = view_.start;
    Edt_PayDate->setDate(s.payDate);
    Edt_LastDate->setDate(s.previousDate);
    Edt_LastRemain->setText(amountText(s.previousRemain));
    Edt_Corpus->setText(amountText(s.corpus));
    Edt_Accrual->setText(amountText(s.accrual));
    Edt_Money->setText(amountText(s.payMoney));
    Edt_RemainCorpus->setText(amountText(s.remain));
    Edt_Rate->setText(FloatToStr(view_.annualRate));
    Edt_Months->setValue(s.remainMonths);
    Edt_StartDate->setDate(s.payDate);
    ui::ChooseComboId(Cmb_Account, view_.account);
    ui::ChooseComboId(Cmb_Member, view_.familyMember);
    // The category this loan's instalments were last booked under.
    const QString source =
        storage::ReadUserSetting(ledger::LinkedSourceKey(ledger::kLinkedOnLoan, view_.loanId));
    if (const int id = source.trimmed().toInt(); id > 0) {
        const QTreeWidgetItem* item = ledger::FindCategoryItem(Cmb_Source->tree(), id);
        Cmb_Source->setChoice(id, item ? item->text(0) : QString());
    }
}

void TFm_AheadGiveBack::onAmountChanged() {
    const std::optional<double> corpus = Edt_Corpus->value();
    const std::optional<double> accrual = Edt_Accrual->value();
    Edt_Money->setText(corpus && accrual ? amountText(PrepaymentAmount(*corpus, *accrual))
                                         : QString());
    if (corpus) Edt_RemainCorpus->setText(amountText(view_.start.previousRemain - *corpus));
}

void TFm_AheadGiveBack::focusOn(PrepaymentField field) {
    QWidget* target = nullptr;
    switch (field) {
        case PrepaymentField::Category:
            target = Cmb_Source;
            break;
        case PrepaymentField::Account:
            target = Cmb_Account;
            break;
        case PrepaymentField::Amount:
        case PrepaymentField::Corpus:
            target = Edt_Corpus;
            break;
        case PrepaymentField::Accrual:
            target = Edt_Accrual;
            break;
        case PrepaymentField::Months:
            target = Edt_Months;
            break;
        case PrepaymentField::PayDate:
            target = Edt_PayDate;
            break;
        case PrepaymentField::StartDate:
            target = Edt_StartDate;
            break;
        case PrepaymentField::Rate:
        case PrepaymentField::None:
            break;
    }
    if (target) target->setFocus();
}

void TFm_AheadGiveBack::onOkClicked() {
    PrepaymentInput in;
    in.payDate = Edt_PayDate->date();
    in.corpus = Edt_Corpus->value();
    in.accrual = Edt_Accrual->value();
    in.annualRate = view_.annualRate;
    in.remainMonths = Edt_Months->value();
    in.startDate = Edt_StartDate->date();

    ledger::LedgerEntry entry;
    entry.date = in.payDate;
    entry.type = ledger::kPayout;
    if (in.corpus && in.accrual) entry.money = PrepaymentAmount(*in.corpus, *in.accrual);
    entry.source = Cmb_Source->categoryText();
    entry.happenTypeNum = Cmb_Source->categoryId();
    entry.account = ui::ChosenComboId(Cmb_Account);
    entry.familyMember = ui::ChosenComboId(Cmb_Member);

    PrepaymentField field = PrepaymentField::None;
    spreadsheets::ProgressWindowSink progress(kScheduleProgressTitle);
    const PrepaymentOutcome outcome =
        CommitPrepayment(appState().CurrentUserNum, view_.loanId, entry, in, field, progress);
    if (outcome == PrepaymentOutcome::Refused) focusOn(field);
    if (outcome != PrepaymentOutcome::Done) return;
    // The ledger, the account register and the month totals show the new row.
    ledger::ReloadLedgerView();
    ledger::RefreshAccountList();
    if (ledger::ledgerHooks().showMonthTotals) ledger::ledgerHooks().showMonthTotals();
    accept();
}

}  // namespace pelmora::liabilities
