#pragma once
// The time-deposit calculator TFm_AccrualCalc "存款计算器": principal, term "储蓄存期" and annual
// rate give the interest, its tax and the total. Choosing a term puts its usual rate into the
// rate edit, which the user may overwrite; until a term is chosen the interest is 0.

#include "liabilities/deposit_calc_dialog.h"

class QComboBox;

namespace pelmora::liabilities {

class TFm_AccrualCalc final : public DepositCalcDialog {
    Q_OBJECT
public:
    explicit TFm_AccrualCalc(QWidget* parent = nullptr);

protected:
    DepositResult compute(double principal, double ratePercent) const override;

private:
    void onTermChosen(int index);

    QComboBox* termCombo_;
};

// Creates the calculator, shows it modally over `parent` and frees it.
void ShowDepositCalculator(QWidget* parent = nullptr);

}  // namespace pelmora::liabilities
