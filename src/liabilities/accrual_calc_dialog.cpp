/*
 * The time-deposit calculator built on DepositCalcDialog. It adds a term combo box as its own row,
 * copies the chosen term's preset rate into the rate edit, and computes the interest from the
 * principal, the rate and the years of the chosen term.
 */
#include "liabilities/accrual_calc_dialog.h"

#include <QComboBox>
#include <QLineEdit>

namespace pelmora::liabilities {

TFm_AccrualCalc::TFm_AccrualCalc(QWidget* parent)
    : DepositCalcDialog(QStringLiteral("存款计算器"), QStringLiteral("关闭(&Q)"), 1, parent),
      termCombo_(new QComboBox(this)) {
    setObjectName(QStringLiteral("Fm_AccrualCalc"));
    termCombo_->setObjectName(QStringLiteral("ComboBox1"));
    for (const DepositTerm& term : DepositTerms()) termCombo_->addItem(term.caption);
    // No term is selected at first, so compute uses 0 years until the user picks one.
    termCombo_->setCurrentIndex(-1);
    addOwnRow(0, "Label7", QStringLiteral("储蓄存期"), termCombo_);
    // Connected to activated, which fires on the user's choice, so the preset rate replaces the
    // user's rate only when a term is picked.
    connect(termCombo_, &QComboBox::activated, this, &TFm_AccrualCalc::onTermChosen);
}

void TFm_AccrualCalc::onTermChosen(int index) {
    if (index >= 0) rateEdit_->setText(DepositTerms()[static_cast<size_t>(index)].presetRate);
}

DepositResult TFm_AccrualCalc::compute(double principal, double ratePercent) const {
    const int index = termCombo_->currentIndex();
    // The current index is read on every computation, so a later term choice changes the years
    // without recalculating the rate.
    const double years = index >= 0 ? DepositTerms()[static_cast<size_t>(index)].years : 0;
    return TimeDepositInterest(principal, ratePercent, years);
}

void ShowDepositCalculator(QWidget* parent) {
    // Created on the stack, so the dialog is freed when exec returns.
    TFm_AccrualCalc dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::liabilities
