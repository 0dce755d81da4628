/*
 * Builds the calculator dialog and feeds CalculateStockIncome from it. A market list, three
 * decimal editors and two whole-number editors fill a StockIncomeInput, and four read-only panels
 * show the returned texts. The fee rows and the stamp-tax switch are loaded each time the dialog
 * is shown, and every calculation until the next show uses them. A refusal is shown as a message
 * and leaves the panels as they were.
 */
#include "securities/stock_income_calc_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "securities/stock_charges.h"
#include "securities/stock_income.h"
#include "ui/form_parts.h"
#include "ui/named_widgets.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/number_input.h"
#include "ui/form_style.h"

namespace pelmora::securities {

namespace {

// A line edit that starts at "0" and is limited by SetNumberInput to whole numbers of at most
// maxDigits digits: 9 for the count, 6 for the stock dividend.
QLineEdit* wholeNumberEdit(QWidget* parent, const char* name, int maxDigits) {
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(QString::fromLatin1(name));
    ui::SetNumberInput(edit, ui::NumberForm{false, 0, maxDigits});
    return edit;
}

// A right-aligned CalcEdit that starts at "0"; onCalculateClicked reads its optional value() and
// takes an empty value as 0.
ui::CalcEdit* decimalEdit(QWidget* parent, const char* name) {
    auto* edit = new ui::CalcEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setText(QStringLiteral("0"));
    return edit;
}

// Result panels are read-only and take no focus, so tabbing passes over them.
QLineEdit* resultPanel(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

}  // namespace

TFm_StockIncomeCalc::TFm_StockIncomeCalc(QWidget* parent)
    : QDialog(parent, ui::kDialogFlags),
      marketList_(new QComboBox(this)),
      buyPriceEdit_(decimalEdit(this, "Edt_BuyPrice")),
      countEdit_(wholeNumberEdit(this, "Edt_Count", 9)),
      cashDividendEdit_(decimalEdit(this, "Edt_CashDividend")),
      stockDividendEdit_(wholeNumberEdit(this, "Edt_StockDividend", 6)),
      marketPriceEdit_(decimalEdit(this, "Edt_MarketPrice")),
      buyFeesPanel_(resultPanel(this, "Pnl_BuyFees")),
      sellFeesPanel_(resultPanel(this, "Pnl_SellFees")),
      totalFeesPanel_(resultPanel(this, "Pnl_TotalFees")),
      profitPanel_(resultPanel(this, "Pnl_Profit")),
      calculateButton_(ui::NamedButton(this, "BitBtn1", QStringLiteral("计算(&C)"))),
      closeButton_(ui::NamedButton(this, "BitBtn2", QStringLiteral("关闭(&Q)"))) {
    setObjectName(QStringLiteral("Fm_StockIncomeCalc"));
    setWindowTitle(QStringLiteral("股票收益计算器"));
    setFont(ui::FormFont());

    marketList_->setObjectName(QStringLiteral("ComboBox1"));
    marketList_->addItems({QStringLiteral("上海A股"), QStringLiteral("上海B股"),
                           QStringLiteral("深圳A股"), QStringLiteral("深圳B股")});
    // The item order must match IncomeMarket, because onCalculateClicked casts the index straight
    // to it.
    marketList_->setCurrentIndex(0);

    auto* page = new QGroupBox(QStringLiteral("股票收益计算器"), this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(page);
    // Each entry is a caption, its editor and a unit label, laid out in three grid columns; the
    // array order is the on-screen order.
    const struct {
        const char* caption;
        QWidget* editor;
        const char* unit;
    } rows[] = {
        {"交易对象：", marketList_, ""},          {"购买价格：", buyPriceEdit_, "元"},
        {"买入数量：", countEdit_, "股"},         {"现金股利：", cashDividendEdit_, "元"},
        {"股票股利：", stockDividendEdit_, "股"}, {"当日市价：", marketPriceEdit_, "元"},
        {"买入费用：", buyFeesPanel_, "元"},      {"卖出费用：", sellFeesPanel_, "元"},
        {"交易费用：", totalFeesPanel_, "元"},    {"投资该股票的损益：", profitPanel_, "元"},
    };
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.caption), page);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        r.editor->setMinimumWidth(150);
        grid->addWidget(r.editor, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(r.unit), page), row, 2);
        ++row;
    }
    calculateButton_->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page);
    layout->addLayout(ui::ButtonRow({calculateButton_, closeButton_}));
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ui::EnterMovesFocus(this);

    connect(calculateButton_, &QPushButton::clicked, this,
            &TFm_StockIncomeCalc::onCalculateClicked);
    // 关闭 rejects the dialog, which ends exec() in ShowStockIncomeCalc.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFm_StockIncomeCalc::showEvent(QShowEvent* event) {
    // Loaded before the base show, so each appearance uses the current rows; clicks do not read
    // them again.
    feeRules_ = LoadUserFeeRules();
    QDialog::showEvent(event);
}

void TFm_StockIncomeCalc::onCalculateClicked() {
    StockIncomeInput in;
    // currentIndex is −1 when nothing is selected; the clamp turns that into 0, which is 上海A股.
    in.market = static_cast<IncomeMarket>(std::max(0, marketList_->currentIndex()));
    in.buyPrice = buyPriceEdit_->value().value_or(0);
    // toLongLong gives 0 for empty or unparsable text; the calculation refuses a zero count, but a
    // zero stock dividend is accepted.
    in.count = countEdit_->text().toLongLong();
    in.cashDividend = cashDividendEdit_->value().value_or(0);
    in.stockDividend = stockDividendEdit_->text().toLongLong();
    in.marketPrice = marketPriceEdit_->value().value_or(0);
    const StockIncomeResult result =
        CalculateStockIncome(in, feeRules_.rows, feeRules_.stampOnSalesOnly);
    // On a refusal the panels keep the previous results.
    if (!result.refusal.isEmpty()) {
        platform::prompter().information(result.refusal);
        return;
    }
    buyFeesPanel_->setText(result.buyFeesText);
    sellFeesPanel_->setText(result.sellFeesText);
    totalFeesPanel_->setText(result.totalFeesText);
    profitPanel_->setText(result.profitText);
}

void ShowStockIncomeCalc(QWidget* parent) {
    // A stack dialog: exec() blocks until it is closed, and the dialog is destroyed on return.
    TFm_StockIncomeCalc dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::securities
