#pragma once
// The stock income calculator TFm_StockIncomeCalc "股票收益计算器": the market, the purchase,
// the dividends and today's price give the fees of both sides and the gain. It reads the user's
// fee rows and the stamp-tax switch and stores nothing.

#include <QDialog>

#include "securities/stock_charges.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
}

namespace pelmora::securities {

class TFm_StockIncomeCalc final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_StockIncomeCalc(QWidget* parent = nullptr);

protected:
    // Loads the user's fee rows (a user without any gets the default rows) and his stamp-tax
    // switch.
    void showEvent(QShowEvent* event) override;

private:
    // "计算(&C)": a missing price or count is reported and nothing is computed; otherwise the four
    // result panels are filled.
    void onCalculateClicked();

    UserFeeRules feeRules_;
    QComboBox* marketList_;
    ui::CalcEdit* buyPriceEdit_;
    QLineEdit* countEdit_;
    ui::CalcEdit* cashDividendEdit_;
    QLineEdit* stockDividendEdit_;
    ui::CalcEdit* marketPriceEdit_;
    QLineEdit* buyFeesPanel_;
    QLineEdit* sellFeesPanel_;
    QLineEdit* totalFeesPanel_;
    QLineEdit* profitPanel_;
    QPushButton* calculateButton_;
    QPushButton* closeButton_;
};

// Creates the calculator, shows it modally over `parent` and frees it.
void ShowStockIncomeCalc(QWidget* parent = nullptr);

}  // namespace pelmora::securities
