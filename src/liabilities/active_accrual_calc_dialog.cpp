/*
 * Builds the demand-deposit calculator on the shared deposit dialog: two date edits, both set to
 * the clock's today, fill the dialog's own rows 0 and 1. compute reads the two dates back from
 * their texts, counts the days between them in 30-day months and turns principal, rate and days
 * into the interest, tax and total texts through the rules in calculators.cpp.
 */
#include "liabilities/active_accrual_calc_dialog.h"

#include <QLineEdit>

#include "platform/dates.h"
#include "platform/seams.h"
#include "ui/controls/date_edit.h"

namespace pelmora::liabilities {

TFm_ActiveAccrualCalc::TFm_ActiveAccrualCalc(QWidget* parent)
    : DepositCalcDialog(QStringLiteral("活期储蓄计算器"), QStringLiteral("关闭(&C)"), 2, parent),
      depositDateEdit_(new ui::DateEdit(this)),
      withdrawalDateEdit_(new ui::DateEdit(this)) {
    setObjectName(QStringLiteral("Fm_ActiveAccrualCalc"));
    rateEdit_->setText(QStringLiteral("0.36"));
    depositDateEdit_->setObjectName(QStringLiteral("DateEdit1"));
    withdrawalDateEdit_->setObjectName(QStringLiteral("DateEdit2"));
    // The clock is read once, so both edits start on the same day and an untouched dialog counts 0
    // days.
    const QDate today = platform::clock().today();
    depositDateEdit_->setDate(today);
    withdrawalDateEdit_->setDate(today);
    addOwnRow(0, "Label7", QStringLiteral("存入日期"), depositDateEdit_);
    addOwnRow(1, "Label8", QStringLiteral("支取日期"), withdrawalDateEdit_);
}

DepositResult TFm_ActiveAccrualCalc::compute(double principal, double ratePercent) const {
    // The dates come from the edits' texts, so a date typed but not yet committed is still
    // counted.
    const int days = DemandDepositDays(TextToDate(depositDateEdit_->text()),
                                       TextToDate(withdrawalDateEdit_->text()));
    return DemandDepositInterest(principal, ratePercent, days);
}

void ShowDemandDepositCalculator(QWidget* parent) {
    // The dialog lives on the stack and is freed as soon as exec returns.
    TFm_ActiveAccrualCalc dialog(parent);
    dialog.exec();
}

}  // namespace pelmora::liabilities
