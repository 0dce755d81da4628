/*
 * Implements the buy and sell dialogs on one base class, whose side_ picks the titles and the side
 * used for fees. A code reaches codeEdit_ from the watch-list combo, from the picker (which also
 * adds it to the watch list) or from typing. onCodeSettled fetches a quote only while the price is
 * blank or not positive, and computeFees and computeTotal fill the fees, amount and total from
 * feeRules_ and MoneyOfTrade. feesFor_ records the code, count and price the fees were computed
 * for, so that OK recomputes stale fees but keeps fees typed for the trade as it stands.
 */
#include "securities/stock_trade_dialog.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/format.h"
#include "platform/seams.h"
#include "securities/quotes.h"
#include "securities/stock_charges.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_lists.h"
#include "securities/stock_search_dialog.h"
#include "securities/stock_trades.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_input.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {
namespace {

// The text under 价格, on as many lines as it takes: the dialog grows to show them all (also
// when it keeps the size it opened with), so that no line is clipped or drawn over the next row.
void showQuoteText(QLabel* label, const QString& text) {
    label->setText(text);
    QWidget* dialog = label->window();
    // The layout is activated first so that heightForWidth accounts for the new, possibly wrapped,
    // text.
    if (QLayout* layout = dialog->layout()) layout->activate();
    const int needed = dialog->heightForWidth(dialog->width());
    if (needed <= dialog->height()) return;
    // A dialog with a bounded maximum height cannot be resized beyond it, so its fixed height is
    // raised; otherwise a plain resize is enough. For example, a dialog 300 high that needs 330
    // grows to 330.
    if (dialog->maximumHeight() < QWIDGETSIZE_MAX)
        dialog->setFixedHeight(needed);
    else
        dialog->resize(dialog->width(), needed);
}

QLineEdit* numberEdit(QWidget* parent, const char* name, const ui::NumberForm& form) {
    // Every number edit starts at "0", so computeTotal can parse the fees before any of them is
    // typed.
    auto* edit = ui::Named(new QLineEdit(QStringLiteral("0"), parent), name);
    ui::SetNumberInput(edit, form);
    return edit;
}

const ui::NumberForm kWholeNumber{false, 0, 10};
const ui::NumberForm kDecimal{false, 6, 20};
// A price may be typed with a minus sign: 确定 then refuses it with the price's message.
const ui::NumberForm kSignedDecimal{true, 6, 20};

}  // namespace

StockTradeDialog::StockTradeDialog(TradeSide side, int stockAccountId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      side_(side),
      feeRules_(LoadUserFeeRules()),
      stockNames_(StockNames()) {
    const bool buy = side == TradeSide::Buy;
    setObjectName(buy ? QStringLiteral("Fm_BuyStock") : QStringLiteral("Fm_SaleStock"));
    setWindowTitle(buy ? QStringLiteral("买入股票") : QStringLiteral("卖出股票"));
    setFont(ui::FormFont());

    dateEdit_ = ui::Named(new ui::DateEdit(this), "DateEdit1");
    dateEdit_->setDate(platform::clock().today());
    codeEdit_ = ui::Named(new QLineEdit(this), "Edt_Code");
    watchList_ = ui::Named(new QComboBox(this), "ComboBox1");
    watchList_->setToolTip(QStringLiteral("从自选股中选择"));
    pickButton_ =
        ui::NamedPickButton(this, "SpeedButton1",
                            buy ? QStringLiteral("从所有股票中选择") : QStringLiteral("选择股票"));
    auto* name = ui::Named(new ui::DBEdit(this), "Edt_Name");
    // The name goes into the holding and the journal; the holding's field is the shorter.
    name->setMaxBytes(std::min(storage::textFieldSize(kStockHoldTable, "StockName"),
                               storage::textFieldSize(kStockHistoryTable, "StockName")));
    nameEdit_ = name;
    countEdit_ = numberEdit(this, "Edt_Count", kWholeNumber);
    priceEdit_ = numberEdit(this, "Edt_Price", kSignedDecimal);
    quoteLabel_ = ui::Named(new QLabel(this), "Lbl_Quote");
    quoteLabel_->setWordWrap(true);
    commissionEdit_ = numberEdit(this, "Edt_Commision", kDecimal);
    stampEdit_ = numberEdit(this, "Edt_StampTax", kDecimal);
    otherEdit_ = numberEdit(this, "Edt_Transfer", kDecimal);
    moneyEdit_ = numberEdit(this, "Edt_Money", kDecimal);
    totalEdit_ = numberEdit(this, "Edt_Total", kSignedDecimal);
    auto* memo = ui::Named(new ui::DBEdit(this), "Edt_Memo");
    memo->setMaxBytes(storage::textFieldSize(kStockHistoryTable, "Remark"));
    memoEdit_ = memo;
    accountCombo_ = ui::Named(new QComboBox(this), "CBX_Account");
    engine::Dataset accounts;
    // The account list is filled and the holdings window's account is chosen, then the combo is
    // disabled so the trade stays on that account.
    ui::FillComboWithIds(accountCombo_, kStockAccountTable, "RecordID", "", accounts, "AcountName");
    ui::ChooseComboId(accountCombo_, stockAccountId);
    accountCombo_->setEnabled(false);
    fillWatchList();

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(codeEdit_);
    codeRow->addWidget(watchList_);
    codeRow->addWidget(pickButton_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("交易日期"), dateEdit_);
    form->addRow(QStringLiteral("股票代码"), codeRow);
    form->addRow(QStringLiteral("股票名称"), nameEdit_);
    form->addRow(QStringLiteral("数量"), countEdit_);
    form->addRow(QStringLiteral("价格"), priceEdit_);
    form->addRow(QString(), quoteLabel_);
    form->addRow(QStringLiteral("佣金"), commissionEdit_);
    form->addRow(QStringLiteral("印花税"), stampEdit_);
    form->addRow(QStringLiteral("其他费用"), otherEdit_);
    form->addRow(QStringLiteral("金额"), moneyEdit_);
    form->addRow(QStringLiteral("合计"), totalEdit_);
    form->addRow(QStringLiteral("备注"), memoEdit_);
    form->addRow(QStringLiteral("股票帐户"), accountCombo_);
    auto* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    setMinimumWidth(360);

    connect(watchList_, qOverload<int>(&QComboBox::activated), this,
            &StockTradeDialog::onWatchListPicked);
    connect(pickButton_, &QPushButton::clicked, this, &StockTradeDialog::onPickClicked);
    connect(codeEdit_, &QLineEdit::textEdited, this, &StockTradeDialog::onCodeEdited);
    // Leaving the count or the price recomputes the fees from the rules, while leaving a fee
    // recomputes only the totals, so typed fees survive.
    for (QLineEdit* e : {countEdit_, priceEdit_})
        connect(e, &QLineEdit::editingFinished, this, &StockTradeDialog::computeFees);
    for (QLineEdit* e : {commissionEdit_, stampEdit_, otherEdit_})
        connect(e, &QLineEdit::editingFinished, this, &StockTradeDialog::computeTotal);
    connect(ok, &QPushButton::clicked, this, &StockTradeDialog::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    countEdit_->installEventFilter(this);
    codeEdit_->installEventFilter(this);
    ui::EnterMovesFocus(this);
}

// Releases the ids that FillComboWithIds attached to the account items.
StockTradeDialog::~StockTradeDialog() { ui::FreeComboIds(accountCombo_); }

bool StockTradeDialog::eventFilter(QObject* watched, QEvent* event) {
    // Entering the count selects all of it, so a number typed replaces it.
    if (watched == countEdit_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, countEdit_, &QLineEdit::selectAll);
    // Leaving the code for another control settles it; the dialog closing or a message box
    // taking the focus does not.
    if (watched == codeEdit_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The settle is posted rather than called, so it runs after the focus has moved;
        // onCodeSettled checks visibility again when it runs.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            QTimer::singleShot(0, this, &StockTradeDialog::onCodeSettled);
    }
    return QDialog::eventFilter(watched, event);
}

void StockTradeDialog::fillWatchList() {
    watchList_->clear();
    watchList_->addItems(WatchListItems());
    // No item is shown as chosen, so activating any item, including the first, reaches
    // onWatchListPicked.
    watchList_->setCurrentIndex(-1);
}

void StockTradeDialog::onWatchListPicked(int index) {
    if (index < 0) return;
    const auto [code, name] = SplitWatchListItem(watchList_->itemText(index));
    codeEdit_->setText(code);
    nameEdit_->setText(name);
    // Called directly, because picking from the combo need not move the focus out of the code
    // edit.
    onCodeSettled();
}

void StockTradeDialog::onPickClicked() {
    const QString code = PickStockCode(this);
    if (code.isEmpty()) return;
    // A code missing from the stock list gives an empty name.
    const QString name = stockNames_.value(code);
    codeEdit_->setText(code);
    nameEdit_->setText(name);
    AddCustomStock(code, name);  // a failure was told; the code is taken all the same
    fillWatchList();
    // The item is found by the same "code:name" text that WatchListItems builds; findText gives -1
    // when no item matches, which clears the choice.
    watchList_->setCurrentIndex(watchList_->findText(code + QLatin1Char(':') + name));
    onCodeSettled();
}

void StockTradeDialog::onCodeEdited(const QString& text) {
    const QString code = text.trimmed();
    // The lookup starts from five characters: "60000" looks up a name, and a code that is not in
    // the list blanks the name.
    if (code.size() > 4) nameEdit_->setText(stockNames_.value(code));
}

void StockTradeDialog::onCodeSettled() {
    if (!isVisible()) return;
    const QString code = codeEdit_->text().trimmed();
    // quotedCode_ keeps repeated settles of the same code from fetching its quote again.
    if (code.isEmpty() || code == quotedCode_) return;
    quotedCode_ = code;
    const std::optional<double> typed = TypedNumber(priceEdit_->text());
    // A positive typed price is kept, and no quote is fetched; only the fees are redone for the
    // new code.
    if (typed && *typed > 0) {
        // Another code may be charged by other rules.
        computeFees();
        return;
    }
    const QuoteResult quote = FetchStockQuote(code);
    if (quote.failed) {
        // The failure text is built from its parts around quote.error and is shown under the
        // price, which the user then types in.
        showQuoteText(quoteLabel_, kQuoteFailed + quote.error + kQuoteFailedTypePrice);
        return;
    }
    if (quote.price <= 0) {
        showQuoteText(quoteLabel_, kNoQuote);
        return;
    }
    showQuoteText(quoteLabel_, kQuoteShown + FloatToStr(quote.price));
    // The fetched price is written into the edit and the fees are computed from it.
    priceEdit_->setText(FloatToStr(quote.price));
    computeFees();
}

namespace {

// The key of what fees are computed for.
QString feeKey(const QString& code, const QString& count, const QString& price) {
    // Joined with '|', for example "600000|100|10.5", so a change to any one of the three texts
    // gives a different key.
    return code.trimmed() + QLatin1Char('|') + count.trimmed() + QLatin1Char('|') + price.trimmed();
}

}  // namespace

void StockTradeDialog::computeFees() {
    const QString code = codeEdit_->text().trimmed();
    bool countOk = false;
    const qlonglong count = countEdit_->text().trimmed().toLongLong(&countOk);
    const std::optional<double> price = TypedNumber(priceEdit_->text());
    // Without a positive count and a positive price the edits are left as they stand.
    if (!countOk || count <= 0 || !price || *price <= 0) return;
    if (FeeRowOfCode(code) == kNoFeeRow) {
        // No fee rules for the code: the fees typed stay, the amount and total follow them.
        computeTotal();
        return;
    }
    const TradeFees fees = feeRules_.tradeFees(code, count, *price, side_);
    const QString zero = QStringLiteral("0");
    commissionEdit_->setText(FeeText(fees.commission));
    // A fee the rules did not compute is written as "0" rather than kept from an earlier code.
    stampEdit_->setText(fees.stampComputed ? FeeText(fees.stamp) : zero);
    otherEdit_->setText(fees.otherComputed ? FeeText(fees.other) : zero);
    // The key is recorded after the fee edits are written, so that it describes exactly what they
    // hold.
    feesFor_ = feeKey(code, countEdit_->text(), priceEdit_->text());
    computeTotal();
}

void StockTradeDialog::computeTotal() {
    TradeRequest r;
    r.side = side_;
    bool countOk = false;
    r.count = countEdit_->text().trimmed().toInt(&countOk);
    const std::optional<double> price = TypedNumber(priceEdit_->text());
    const std::optional<double> commission = TypedNumber(commissionEdit_->text());
    const std::optional<double> stamp = TypedNumber(stampEdit_->text());
    const std::optional<double> other = TypedNumber(otherEdit_->text());
    // If any field fails to parse, the amount and total keep their earlier texts.
    if (!countOk || !price || !commission || !stamp || !other) return;
    r.price = *price;
    r.commission = *commission;
    r.stamp = *stamp;
    r.other = *other;
    const TradeMoney money = MoneyOfTrade(r);
    moneyEdit_->setText(FloatToStr(money.amount));
    totalEdit_->setText(FeeText(money.total));
}

void StockTradeDialog::onOkClicked() {
    // Fees computed for another code, count or price are computed again; fees typed over for
    // the trade as it stands are kept.
    const QString code = codeEdit_->text().trimmed();
    // Fees are recomputed only for codes that have fee rules and only when the key no longer
    // matches; for a code without rules the typed fees stand.
    if (FeeRowOfCode(code) != kNoFeeRow &&
        feeKey(code, countEdit_->text(), priceEdit_->text()) != feesFor_)
        computeFees();
    TradeForm form;
    form.date = dateEdit_->date();
    form.code = codeEdit_->text();
    form.name = nameEdit_->text();
    form.count = countEdit_->text();
    form.price = priceEdit_->text();
    form.commission = commissionEdit_->text();
    form.stamp = stampEdit_->text();
    form.other = otherEdit_->text();
    form.remark = memoEdit_->text();
    form.stockAccountId = ui::ChosenComboId(accountCombo_);
    TradeRequest request;
    platform::Prompter& prompter = platform::prompter();
    if (const QString problem = ReadTradeForm(form, side_, request); !problem.isEmpty()) {
        // A missing code is shown as a confirmation with only an OK button; every other problem is
        // shown as information. Either way the dialog stays open.
        if (problem == kCodeRequired)
            prompter.ask(platform::MessageKind::Confirmation, problem, platform::Buttons::Ok);
        else
            prompter.information(problem);
        return;
    }
    // The amount and total are refreshed from the edits before the trade is written.
    computeTotal();
    if (!PostTrade(appState().CurrentUserNum, request)) return;  // told; what was typed stays
    // Recorded only after PostTrade succeeds, so tradedCode stays empty for a dialog that was
    // cancelled.
    traded_ = request.code;
    accept();
}

TFm_BuyStock::TFm_BuyStock(int stockAccountId, QWidget* owner)
    : StockTradeDialog(TradeSide::Buy, stockAccountId, owner) {}

TFm_SaleStock::TFm_SaleStock(int stockAccountId, QWidget* owner)
    : StockTradeDialog(TradeSide::Sell, stockAccountId, owner) {}

namespace {

template <class Dialog>
void runTradeDialog(QWidget* owner) {
    TFm_StockHold* holdings = Fm_StockHold();
    // Without the holdings window there is no account to trade on, so no dialog opens.
    if (!holdings) return;
    Dialog dialog(holdings->currentAccountId(), owner);
    // The open windows are told only after an accepted trade, and with its code.
    if (dialog.exec() == QDialog::Accepted) HoldingsWritten(dialog.tradedCode());
}

}  // namespace

void ShowBuyStock(QWidget* owner) { runTradeDialog<TFm_BuyStock>(owner); }
void ShowSaleStock(QWidget* owner) { runTradeDialog<TFm_SaleStock>(owner); }

}  // namespace pelmora::securities
