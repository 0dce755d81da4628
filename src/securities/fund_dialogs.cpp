/*
 * Builds four fund order dialogs on a shared base, FundOrderDialog, which makes the code, name,
 * date, account and remark controls. Each subclass adds its own rows and then calls layOut, which
 * appends the remark and buttons and sets the Tab and Enter order. Edits recompute the derived
 * fields: units from amount, amount from units, or units after a split. OK gathers commonOrder
 * plus the dialog's own values into a FundOrder for post, which plans it, posts it and accepts the
 * dialog. The openers run one dialog modally and return its postedHolding().
 */
#include "securities/fund_dialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/dates.h"
#include "platform/format.h"
#include "platform/seams.h"
#include "securities/fund_lists.h"
#include "securities/fund_search_dialog.h"
#include "securities/quotes.h"
#include "securities/stock_account_window.h"
#include "securities/stock_history_window.h"
#include "securities/stock_lists.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/busy_cursor.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/field_link.h"
#include "ui/controls/number_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {
namespace {

const QString kQuoteFailed = QStringLiteral("获取基金净值失败：");

ui::CalcEdit* newCalcEdit(QWidget* parent, const char* name) {
    auto* edit = ui::Named(new ui::CalcEdit(parent), name);
    edit->setValue(0.0);
    return edit;
}

// A whole number of units, never negative.
ui::SpinEdit* newUnitsEdit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* edit = ui::Named(new ui::SpinEdit(parent), name);
    // value() yields an int, so the range stops at INT_MAX. clampedUnits squeezes 64-bit unit
    // counts into it.
    edit->setRange(0, INT_MAX);
    edit->setValue(0);
    edit->setReadOnly(readOnly);
    return edit;
}

std::optional<int> clampedUnits(int64_t units) {
    // Clamps into [0, INT_MAX] and always returns a value: -5 gives 0 and 3000000000 gives
    // 2147483647.
    return int(std::clamp<int64_t>(units, 0, INT_MAX));
}

// An edit followed by a label ("%").
QHBoxLayout* withUnit(QWidget* edit, const QString& unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    // The label is parented to the edit's parent, so the dialog owns it.
    row->addWidget(new QLabel(unit, edit->parentWidget()));
    return row;
}

}  // namespace

// ---------------------------------------------------------------- common controls

FundOrderDialog::FundOrderDialog(JournalKind kind, int stockAccountId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      kind_(kind),
      accountId_(stockAccountId),
      fundNames_(FundNames()),
      codeEdit_(ui::Named(new QLineEdit(this), "Edt_Code")),
      watchList_(ui::Named(new QComboBox(this), "ComboBox1")),
      nameEdit_(ui::Named(new ui::DBEdit(this), "Edt_Name")),
      dateEdit_(ui::Named(new ui::DateEdit(this), "DateEdit1")),
      accountCombo_(ui::Named(new QComboBox(this), "Cmb_Account")),
      remarkEdit_(ui::Named(new ui::DBEdit(this), "Edt_Remark")),
      okButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"))),
      cancelButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"))),
      codeRow_(new QHBoxLayout),
      form_(new QFormLayout) {
    setFont(ui::FormFont());
    codeEdit_->setMaxLength(8);
    watchList_->setToolTip(QStringLiteral("从自选股中选择"));
    watchList_->setMinimumWidth(140);
    // With no code given, no entry is left chosen.
    fillWatchList();
    // The name goes into the journal, the holding and the watch list; the holding's field is
    // the shortest.
    nameEdit_->setMaxBytes(std::min({storage::textFieldSize(kStockHistoryTable, "StockName"),
                                     storage::textFieldSize(kFundHoldTable, "StockName"),
                                     storage::textFieldSize(kCustomFundTable, "FundName")}));
    SetDateTimeFormats();
    dateEdit_->setDate(platform::clock().today());
    ui::FillComboWithIds(accountCombo_, kStockAccountTable, "RecordID", "", accounts_,
                         "AcountName");
    // Fixed on the account passed in and then disabled, so commonOrder always reads that account.
    ui::ChooseComboId(accountCombo_, accountId_);
    accountCombo_->setEnabled(false);
    remarkEdit_->setMaxBytes(100);

    codeRow_->addWidget(codeEdit_);
    codeRow_->addWidget(watchList_);
    form_->addRow(QStringLiteral("基金代码"), codeRow_);
    form_->addRow(QStringLiteral("基金名称"), nameEdit_);
    form_->addRow(QStringLiteral("交易日期"), dateEdit_);
    form_->addRow(QStringLiteral("交易帐户"), accountCombo_);

    // textEdited fires only on typing, not on setText, so the setText calls in the pick handlers
    // do not start another name lookup.
    connect(codeEdit_, &QLineEdit::textEdited, this, &FundOrderDialog::onCodeEdited);
    connect(watchList_, qOverload<int>(&QComboBox::activated), this,
            &FundOrderDialog::onWatchListPicked);
    // A date change reaches codeOrDateChanged, as a typed or picked code does.
    connect(dateEdit_, &ui::DateEdit::dateChanged, this, [this] { codeOrDateChanged(); });
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void FundOrderDialog::layOut() {
    form_->addRow(QStringLiteral("备注"), remarkEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    // The common controls are made before each dialog's own: Tab and Enter go down the form as
    // it is shown, not to 备注 and the buttons straight after 交易日期.
    ui::TabFollowsLayout(layout);
    ui::EnterMovesFocus(this);
}

void FundOrderDialog::fillWatchList(const QString& code) {
    watchList_->clear();
    watchList_->addItems(FundWatchListItems());
    // -1 leaves nothing chosen when the code is empty or not in the list.
    watchList_->setCurrentIndex(-1);
    for (int i = 0; !code.isEmpty() && i < watchList_->count(); ++i)
        if (SplitWatchListItem(watchList_->itemText(i)).first == code) {
            watchList_->setCurrentIndex(i);
            break;
        }
}

void FundOrderDialog::onCodeEdited(const QString& code) {
    // The length test counts blanks but the lookup ignores them; codes of four characters or fewer
    // leave the name as it is.
    if (code.size() > 4) showName(fundNames_.value(code.trimmed()));
    codeOrDateChanged();
}

void FundOrderDialog::onWatchListPicked(int index) {
    // A negative index picks nothing.
    if (index < 0) return;
    const auto [code, name] = SplitWatchListItem(watchList_->itemText(index));
    codeEdit_->setText(code);
    showName(name);
    codeOrDateChanged();
}

void FundOrderDialog::showName(const QString& name) {
    // A name from a list may be longer than the fields hold: it is shown as it will be stored.
    QString shown = name;
    int end = int(shown.size());
    ui::cutToGbkBytes(shown, end, nameEdit_->maxBytes());
    nameEdit_->setText(shown);
}

FundOrder FundOrderDialog::commonOrder() const {
    FundOrder o;
    o.kind = kind_;
    o.stockAccountId = ui::ChosenComboId(accountCombo_);
    o.code = codeEdit_->text();
    o.name = nameEdit_->text();
    o.date = dateEdit_->date();
    o.remark = remarkEdit_->text();
    return o;
}

void FundOrderDialog::post(const FundOrder& order) {
    FundPlan plan;
    // A refusal is shown with its own kind and only an OK button, and the dialog stays open with
    // what was typed.
    if (const std::optional<FundRefusal> refusal =
            PlanFundOrder(appState().CurrentUserNum, order, plan)) {
        platform::prompter().ask(refusal->kind, refusal->text, platform::Buttons::Ok);
        return;
    }
    const std::optional<PostedFundOrder> posted = PostFundOrder(plan);
    if (!posted) return;  // the user was told; what he typed stays for a retry
    // Stored before accept, so the opener's postedHolding() sees it after exec returns.
    postedHolding_ = posted->holdingId;
    // RefreshStockHistory and RecalcStockAccountBalances run before the dialog accepts.
    RefreshStockHistory();
    RecalcStockAccountBalances();
    accept();
}

// ---------------------------------------------------------------- 基金申购

TFm_FundApplyBuy::TFm_FundApplyBuy(int stockAccountId, QWidget* owner)
    : FundOrderDialog(JournalKind::FundSubscribe, stockAccountId, owner),
      pickButton_(ui::NamedPickButton(this, "SpeedButton1", QStringLiteral("从所有股票中选择"))),
      priceEdit_(newCalcEdit(this, "Edt_Price")),
      rateEdit_(newCalcEdit(this, "Edt_Rate")),
      totalEdit_(newCalcEdit(this, "Edt_Total")),
      countEdit_(newUnitsEdit(this, "Edt_Count")) {
    setObjectName(QStringLiteral("Fm_FundApplyBuy"));
    setWindowTitle(QStringLiteral("基金申购"));
    codeRow_->addWidget(pickButton_);
    form()->addRow(QStringLiteral("单位净值"), priceEdit_);
    form()->addRow(QStringLiteral("申购费率"), withUnit(rateEdit_, QStringLiteral("%")));
    form()->addRow(QStringLiteral("申购金额"), totalEdit_);
    form()->addRow(QStringLiteral("申购份数"), countEdit_);
    layOut();
    // Finishing an edit in price, rate or amount recomputes the units; the count itself is not
    // watched.
    for (ui::CalcEdit* edit : {priceEdit_, rateEdit_, totalEdit_})
        connect(edit, &QLineEdit::editingFinished, this, &TFm_FundApplyBuy::recomputeUnits);
    connect(pickButton_, &QPushButton::clicked, this, &TFm_FundApplyBuy::onPickClicked);
    connect(okButton_, &QPushButton::clicked, this, &TFm_FundApplyBuy::onOkClicked);
}

void TFm_FundApplyBuy::recomputeUnits() {
    const std::optional<double> amount = totalEdit_->value();
    const std::optional<double> price = priceEdit_->value();
    // Nothing is recomputed until both amount and price hold numbers; a blank rate counts as 0
    // percent.
    if (!amount || !price) return;
    // When SubscriptionUnits gives none, the count keeps its last value.
    if (const auto units = SubscriptionUnits(*amount, *price, rateEdit_->value().value_or(0)))
        countEdit_->setValue(clampedUnits(*units));
}

void TFm_FundApplyBuy::onPickClicked() {
    const QString code = PickFundCode(this);
    if (code.isEmpty()) return;
    QuoteResult quote;
    {
        // BusyCursor lasts for this block only, so the messages below appear with the normal
        // cursor.
        ui::BusyCursor busy;
        // The picker may have added funds to the list.
        fundNames_ = FundNames();
        const QString name = fundNames_.value(code);
        codeEdit_->setText(code);
        showName(name);
        quote = FetchQuoteAnyMarket(code);
        AddCustomFund(code, name);  // a failure was told; the code is taken all the same
        // Refilled so the list includes a newly added fund and chooses the picked code when it is
        // there.
        fillWatchList(code);
    }
    // Three outcomes: a failed fetch is warned with its error, a positive price fills 单位净值 and
    // recomputes the units, and anything else shows kNoFundNetValue.
    if (quote.failed) {
        platform::prompter().warning(kQuoteFailed + quote.error);
    } else if (quote.price > 0) {
        priceEdit_->setValue(quote.price);
        recomputeUnits();
    } else {
        platform::prompter().information(kNoFundNetValue);
    }
}

void TFm_FundApplyBuy::onOkClicked() {
    // Recomputed before reading, so the units match the amount, price and rate as they now stand.
    recomputeUnits();
    FundOrder o = commonOrder();
    o.netValue = priceEdit_->value();
    // A blank rate leaves ratePercent unset, while recomputeUnits counts it as 0.
    if (!rateEdit_->isBlank()) o.ratePercent = rateEdit_->value();
    o.amount = totalEdit_->value();
    // A count without a value leaves units unset.
    if (const std::optional<int> units = countEdit_->value()) o.units = *units;
    post(o);
}

// ---------------------------------------------------------------- 基金赎回

TFm_FundRedeem::TFm_FundRedeem(int stockAccountId, QWidget* owner)
    : FundOrderDialog(JournalKind::FundRedeem, stockAccountId, owner),
      priceEdit_(newCalcEdit(this, "Edt_Price")),
      rateEdit_(newCalcEdit(this, "Edt_Rate")),
      totalEdit_(newCalcEdit(this, "Edt_Total")),
      countEdit_(newUnitsEdit(this, "Edt_Count")) {
    setObjectName(QStringLiteral("Fm_FundRedeem"));
    setWindowTitle(QStringLiteral("基金赎回"));
    form()->addRow(QStringLiteral("单位净值"), priceEdit_);
    form()->addRow(QStringLiteral("赎回费率"), withUnit(rateEdit_, QStringLiteral("%")));
    form()->addRow(QStringLiteral("赎回金额"), totalEdit_);
    form()->addRow(QStringLiteral("赎回份数"), countEdit_);
    layOut();
    connect(priceEdit_, &QLineEdit::editingFinished, this, &TFm_FundRedeem::recomputeAmount);
    connect(rateEdit_, &QLineEdit::editingFinished, this, &TFm_FundRedeem::recomputeAmount);
    connect(countEdit_, &ui::SpinEdit::editingFinished, this, &TFm_FundRedeem::recomputeAmount);
    // The filter recomputes the amount when the mouse pointer enters the amount field.
    totalEdit_->installEventFilter(this);
    connect(okButton_, &QPushButton::clicked, this, &TFm_FundRedeem::onOkClicked);
}

bool TFm_FundRedeem::eventFilter(QObject* watched, QEvent* event) {
    // The event is always passed on to the base filter after the recompute.
    if (watched == totalEdit_ && event->type() == QEvent::Enter) recomputeAmount();
    return FundOrderDialog::eventFilter(watched, event);
}

void TFm_FundRedeem::recomputeAmount() {
    const std::optional<int> units = countEdit_->value();
    const std::optional<double> price = priceEdit_->value();
    if (!units || !price) return;
    // The amount is written as text through FloatToStr rather than through setValue.
    totalEdit_->setText(
        FloatToStr(RedemptionAmount(*units, *price, rateEdit_->value().value_or(0))));
}

void TFm_FundRedeem::onOkClicked() {
    recomputeAmount();
    FundOrder o = commonOrder();
    o.netValue = priceEdit_->value();
    if (!rateEdit_->isBlank()) o.ratePercent = rateEdit_->value();
    // No amount is sent: only the net value, rate and units, since the amount on screen is derived
    // from them.
    if (const std::optional<int> units = countEdit_->value()) o.units = *units;
    post(o);
}

// ---------------------------------------------------------------- 基金拆分

TFm_FundSplit::TFm_FundSplit(int stockAccountId, QWidget* owner)
    : FundOrderDialog(JournalKind::FundSplit, stockAccountId, owner),
      ratioEdit_(newCalcEdit(this, "Edt_Rate")),
      unitsEdit_(newUnitsEdit(this, "Edt_Amount", true)),
      unitsAfterEdit_(newUnitsEdit(this, "EdtAmount2", true)) {
    setObjectName(QStringLiteral("Fm_FundSplit"));
    setWindowTitle(QStringLiteral("基金拆分"));
    form()->addRow(QStringLiteral("拆分比例"), ratioEdit_);
    form()->addRow(QStringLiteral("原有份额"), unitsEdit_);
    form()->addRow(QStringLiteral("拆分后份额"), unitsAfterEdit_);
    layOut();
    connect(ratioEdit_, &QLineEdit::editingFinished, this, &TFm_FundSplit::recomputeUnits);
    connect(okButton_, &QPushButton::clicked, this, &TFm_FundSplit::onOkClicked);
}

void TFm_FundSplit::codeOrDateChanged() {
    const QString code = codeEdit_->text().trimmed();
    // Units held are looked up for the code on the chosen date; a blank code gives 0 without a
    // lookup.
    unitsEdit_->setValue(clampedUnits(
        code.isEmpty()
            ? 0
            : FundUnitsHeldOn(appState().CurrentUserNum, accountId_, code, dateEdit_->date())));
    recomputeUnits();
}

void TFm_FundSplit::recomputeUnits() {
    const std::optional<double> ratio = ratioEdit_->value();
    // A missing or non-positive ratio shows 0 after the split; blank held units count as 0.
    unitsAfterEdit_->setValue(clampedUnits(
        ratio && *ratio > 0 ? UnitsAfterSplit(unitsEdit_->value().value_or(0), *ratio) : 0));
}

void TFm_FundSplit::onOkClicked() {
    recomputeUnits();
    FundOrder o = commonOrder();
    // Only the ratio is sent; the two unit fields are read-only displays.
    o.ratio = ratioEdit_->value();
    post(o);
}

// ---------------------------------------------------------------- 基金分红

TFm_FundDividends::TFm_FundDividends(int stockAccountId, QWidget* owner)
    : FundOrderDialog(JournalKind::FundDividend, stockAccountId, owner),
      moneyEdit_(newCalcEdit(this, "Edt_Money")) {
    setObjectName(QStringLiteral("Fm_FundDividends"));
    setWindowTitle(QStringLiteral("基金分红"));
    form()->addRow(QStringLiteral("金额"), moneyEdit_);
    layOut();
    connect(okButton_, &QPushButton::clicked, this, &TFm_FundDividends::onOkClicked);
}

void TFm_FundDividends::onOkClicked() {
    FundOrder o = commonOrder();
    // A dividend carries only the amount: no rate, price or units.
    o.amount = moneyEdit_->value();
    post(o);
}

// ---------------------------------------------------------------- openers

namespace {

template <class Dialog>
int showOrderDialog(int stockAccountId, QWidget* owner) {
    // The dialog lives on the stack for one modal exec, and postedHolding is read after it closes,
    // whether it was accepted or cancelled.
    Dialog dialog(stockAccountId, owner);
    dialog.exec();
    return dialog.postedHolding();
}

}  // namespace

int ShowFundApplyBuy(int stockAccountId, QWidget* owner) {
    return showOrderDialog<TFm_FundApplyBuy>(stockAccountId, owner);
}
int ShowFundRedeem(int stockAccountId, QWidget* owner) {
    return showOrderDialog<TFm_FundRedeem>(stockAccountId, owner);
}
int ShowFundSplit(int stockAccountId, QWidget* owner) {
    return showOrderDialog<TFm_FundSplit>(stockAccountId, owner);
}
int ShowFundDividends(int stockAccountId, QWidget* owner) {
    return showOrderDialog<TFm_FundDividends>(stockAccountId, owner);
}

}  // namespace pelmora::securities
