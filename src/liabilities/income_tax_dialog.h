#pragma once
// The income-tax calculator TFm_IncomeTax "个人所得税计算": the monthly income and the threshold
// typed by the user give the tax due and what is left of the income. It reads and writes
// nothing but its own edits.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pelmora::liabilities {

class TFm_IncomeTax final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_IncomeTax(QWidget* parent = nullptr);

private:
    // "计算(&C)": a text that is not a number gets "请输入一个数字！" and the focus; otherwise the
    // tax and the remainder, or "0" in both and "您无需交税！" when nothing is taxable.
    void onCalculateClicked();

    QLabel* incomeLabel_;
    QLabel* thresholdLabel_;
    QLabel* taxLabel_;
    QLabel* remainderLabel_;
    QLineEdit* incomeEdit_;
    QLineEdit* thresholdEdit_;
    QLineEdit* taxEdit_;
    QLineEdit* remainderEdit_;
    QPushButton* calculateButton_;
    QPushButton* closeButton_;
};

// Creates the calculator, shows it modally over `parent` and frees it.
void ShowIncomeTaxCalculator(QWidget* parent = nullptr);

}  // namespace pelmora::liabilities
