/*
 * Builds the dividend dialog over the holdings window's book and writes nothing until OK. The
 * constructor lists the book's holdings in the combo, names each from the stock list, and wires
 * the kind boxes and amount edits. Choosing a holding moves the book's dataset to it and shows its
 * code and count; computeTotals reads that count back as the shares held. OK gathers the texts
 * into a DistributionForm, checks them with ReadDistributionForm and writes them with
 * PostDistribution. Only after a successful write does it keep the code and accept, and
 * ShowCutAMelon then hands that code to HoldingsWritten.
 */
#include "securities/stock_dividend_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/format.h"
#include "platform/seams.h"
#include "securities/stock_dividend.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_holding_book.h"
#include "securities/stock_lists.h"
#include "storage/app_state.h"
#include "ui/controls/date_edit.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {
namespace {

// Every amount, total and price edit starts at "0". A ticked kind left untouched therefore reads
// as 0 per 10 rather than failing kPerTenInvalid, while an untouched rights price gives
// kRightsPriceZero.
QLineEdit* edit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = ui::Named(new QLineEdit(QStringLiteral("0"), parent), name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(readOnly);
    return e;
}

}  // namespace

TFm_CutAMelon::TFm_CutAMelon(StockHoldBook& book, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book) {
    setObjectName(QStringLiteral("Fm_CutAMelon"));
    setWindowTitle(QStringLiteral("股市分红"));
    setFont(ui::FormFont());

    holdingCombo_ = ui::Named(new QComboBox(this), "ComboBox1");
    codeEdit_ = ui::Named(new QLineEdit(this), "Edt_Code");
    codeEdit_->setReadOnly(true);
    countEdit_ = ui::Named(new QLineEdit(this), "Edt_Count");
    countEdit_->setReadOnly(true);
    dateEdit_ = ui::Named(new ui::DateEdit(this), "DateEdit1");
    dateEdit_->setDate(platform::clock().today());

    engine::Dataset& holdings = book_.holdings();
    if (holdings.active() && !holdings.isEmpty()) {
        const int current = book_.currentHoldingId();
        const QHash<QString, QString> names = StockNames();
        // Bound controls are held still while the loop walks every row, so the holdings window
        // does not follow each step.
        holdings.disableControls();
        for (holdings.first(); !holdings.eof(); holdings.next()) {
            QString caption = names.value(holdings.field("StockCode").asString());
            // A code the stock list lacks is offered under the name it was bought with.
            if (caption.isEmpty()) caption = holdings.field("StockName").asString();
            holdingCombo_->addItem(caption, holdings.field("RecordID").asInteger());
        }
        // The loop leaves the cursor past the last row, and going back to the holding that was
        // current keeps the holdings window on the row it showed.
        holdings.locate("RecordID", engine::Value(current));
        holdings.enableControls();
    }
    // No holding is chosen at first, so code and count stay empty. OK without a choice then sends
    // holdingId 0 and gets kStockRequired.
    holdingCombo_->setCurrentIndex(-1);

    // Must run before the connects below, which read the boxes and edits it creates.
    QGroupBox* group = buildKindGroup();

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("股票名称"), holdingCombo_);
    form->addRow(QStringLiteral("股票代码"), codeEdit_);
    form->addRow(QStringLiteral("持股数量"), countEdit_);
    form->addRow(QStringLiteral("分红时间"), dateEdit_);
    auto* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    // Each kind's box, then its amount per 10 shares, then the next kind.
    ui::TabFollowsLayout(layout);

    // activated fires only on a user's choice, not on the setCurrentIndex(-1) above.
    connect(holdingCombo_, qOverload<int>(&QComboBox::activated), this,
            &TFm_CutAMelon::onHoldingChosen);
    for (QCheckBox* box : {cashBox_, bonusBox_, rightsBox_})
        connect(box, &QCheckBox::toggled, this, &TFm_CutAMelon::onKindToggled);
    for (QLineEdit* e : {cashEdit_, bonusEdit_, rightsEdit_, rightsPriceEdit_})
        connect(e, &QLineEdit::textChanged, this, &TFm_CutAMelon::computeTotals);
    connect(ok, &QPushButton::clicked, this, &TFm_CutAMelon::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once so that every per-kind edit starts disabled, since no box is ticked yet.
    onKindToggled();
    ui::EnterMovesFocus(this);
}

// The group "GroupBox1": per kind its box, its amount per 10 shares and its total, then the
// rights price.
QGroupBox* TFm_CutAMelon::buildKindGroup() {
    auto* group = ui::Named(new QGroupBox(QStringLiteral("每10股分配方案"), this), "GroupBox1");
    cashBox_ = ui::Named(new QCheckBox(QStringLiteral("分红"), group), "CheckBox1");
    bonusBox_ = ui::Named(new QCheckBox(QStringLiteral("送股"), group), "CheckBox2");
    rightsBox_ = ui::Named(new QCheckBox(QStringLiteral("配股"), group), "CheckBox3");
    cashEdit_ = edit(group, "Edt_Cash", false);
    cashTotalEdit_ = edit(group, "Edt_CashTotal", true);
    bonusEdit_ = edit(group, "Edt_Bonus", false);
    bonusTotalEdit_ = edit(group, "Edt_BonusTotal", true);
    rightsEdit_ = edit(group, "Edt_Rights", false);
    rightsTotalEdit_ = edit(group, "Edt_RightsTotal", true);
    rightsPriceEdit_ = edit(group, "Edt_RightsPrice", false);
    auto* grid = new QGridLayout(group);
    const struct {
        QCheckBox* box;
        QLineEdit* perTen;
        QLineEdit* total;
    } rows[] = {{cashBox_, cashEdit_, cashTotalEdit_},
                {bonusBox_, bonusEdit_, bonusTotalEdit_},
                {rightsBox_, rightsEdit_, rightsTotalEdit_}};
    int r = 0;
    for (const auto& row : rows) {
        grid->addWidget(row.box, r, 0);
        grid->addWidget(row.perTen, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("共计"), group), r, 2);
        grid->addWidget(row.total, r, 3);
        ++r;
    }
    grid->addWidget(new QLabel(QStringLiteral("配股价"), group), r, 0);
    grid->addWidget(rightsPriceEdit_, r, 1);
    return group;
}

// Locating moves the book's dataset to the chosen holding, which makes it the book's current
// holding. If it cannot be found, the code and count shown stay as they were.
void TFm_CutAMelon::onHoldingChosen(int index) {
    if (index < 0) return;
    engine::Dataset& holdings = book_.holdings();
    if (!holdings.active() ||
        !holdings.locate("RecordID", engine::Value(holdingCombo_->itemData(index).toInt())))
        return;
    codeEdit_->setText(holdings.field("StockCode").asString());
    countEdit_->setText(holdings.field("Count").asString());
    // The totals follow the holding chosen: OK books them on its shares, so totals left from
    // another holding would show amounts that are not the ones written.
    computeTotals();
}

void TFm_CutAMelon::onKindToggled() {
    cashEdit_->setEnabled(cashBox_->isChecked());
    cashTotalEdit_->setEnabled(cashBox_->isChecked());
    bonusEdit_->setEnabled(bonusBox_->isChecked());
    bonusTotalEdit_->setEnabled(bonusBox_->isChecked());
    for (QLineEdit* e : {rightsEdit_, rightsTotalEdit_, rightsPriceEdit_})
        e->setEnabled(rightsBox_->isChecked());
}

// Totals are worked out for every kind whether its box is ticked or not. Empty or non-integer
// count text, as before any holding is chosen, gives 0 shares.
void TFm_CutAMelon::computeTotals() {
    const int64_t shares = countEdit_->text().toLongLong();
    Distribution d;
    d.cashPerTen = PerTenOf(cashEdit_->text());
    d.bonusPerTen = PerTenOf(bonusEdit_->text());
    d.rightsPerTen = PerTenOf(rightsEdit_->text());
    // The price only feeds rightsMoney, which the dialog does not show; text that is no number
    // counts as 0.
    d.rightsPrice = TypedNumber(rightsPriceEdit_->text()).value_or(0);
    const DistributionTotals t = TotalsOfDistribution(d, shares);
    // A text that is no amount leaves its total as it was.
    if (d.cashPerTen) cashTotalEdit_->setText(FloatToStr(t.cash));
    if (d.bonusPerTen) bonusTotalEdit_->setText(QString::number(t.bonusShares));
    if (d.rightsPerTen) rightsTotalEdit_->setText(QString::number(t.rightsShares));
}

// The form carries the raw texts; all checking happens in ReadDistributionForm, which also settles
// the order in which problems are reported.
void TFm_CutAMelon::onOkClicked() {
    DistributionForm form;
    form.stockAccountId = book_.accountShown();
    // No selection gives holdingId 0, which the check refuses.
    form.holdingId = holdingCombo_->currentIndex() < 0 ? 0 : holdingCombo_->currentData().toInt();
    form.code = codeEdit_->text();
    form.name = holdingCombo_->currentText();
    form.date = dateEdit_->date();
    form.cash = cashBox_->isChecked();
    form.bonus = bonusBox_->isChecked();
    form.rights = rightsBox_->isChecked();
    form.cashPerTen = cashEdit_->text();
    form.bonusPerTen = bonusEdit_->text();
    form.rightsPerTen = rightsEdit_->text();
    form.rightsPrice = rightsPriceEdit_->text();
    Distribution d;
    if (const QString problem = ReadDistributionForm(form, d); !problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    if (!PostDistribution(appState().CurrentUserNum, d)) return;  // told; what was typed stays
    // Set only after a successful write, so writtenCode stays empty on cancel.
    written_ = d.code;
    accept();
}

// Does nothing when Fm_StockHold gives no window. The dialog runs modally on the stack and works
// on that window's book, so the window must outlive it.
void ShowCutAMelon(QWidget* owner) {
    TFm_StockHold* holdings = Fm_StockHold();
    if (!holdings) return;
    TFm_CutAMelon dialog(holdings->book(), owner);
    if (dialog.exec() == QDialog::Accepted) HoldingsWritten(dialog.writtenCode());
}

}  // namespace pelmora::securities
