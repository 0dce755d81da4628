#pragma once
// The demand-deposit calculator TFm_ActiveAccrualCalc "活期储蓄计算器": principal, deposit date
// "存入日期", withdrawal date "支取日期" and annual rate (default "0.36") give the interest over
// the days counted in 30-day months, its tax and the total. Both dates start at today.

#include "liabilities/deposit_calc_dialog.h"

namespace pelmora::ui {
class DateEdit;
}

namespace pelmora::liabilities {

class TFm_ActiveAccrualCalc final : public DepositCalcDialog {
    Q_OBJECT
public:
    explicit TFm_ActiveAccrualCalc(QWidget* parent = nullptr);

protected:
    // Throws ConvertError for a date edit that holds no date.
    DepositResult compute(double principal, double ratePercent) const override;

private:
    ui::DateEdit* depositDateEdit_;
    ui::DateEdit* withdrawalDateEdit_;
};

// Creates the calculator, shows it modally over `parent` and frees it.
void ShowDemandDepositCalculator(QWidget* parent = nullptr);

}  // namespace pelmora::liabilities
