#pragma once
// What the two deposit calculators share: one tab "存款计算器" holding the principal
// "初始存入金额" (default "0"), the calculator's own rows, the annual rate "年利率" … "%", the
// read-only results "利息", "利息税" and "本息总额" and "计算(&C)"; the close button below the tab.
// Principal and rate accept digits and one decimal point only.

#include <QDialog>

#include "liabilities/calculators.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace pelmora::liabilities {

class DepositCalcDialog : public QDialog {
    Q_OBJECT
protected:
    // `ownRows` rows are left free below the principal for addOwnRow().
    DepositCalcDialog(const QString& caption, const QString& closeCaption, int ownRows,
                      QWidget* parent);

    // Puts a labelled input into free row `index` (0 .. ownRows − 1) of the tab.
    void addOwnRow(int index, const char* labelName, const QString& labelText, QWidget* input);

    // The results for principal P and rate R of the checked edits; throws ConvertError when an
    // input of the calculator's own cannot be read.
    virtual DepositResult compute(double principal, double ratePercent) const = 0;

    QLineEdit* principalEdit_;
    QLineEdit* rateEdit_;

private:
    // "计算(&C)": empty principal or rate texts get their information box; a text that cannot be
    // read gets the conversion error and leaves the results as they were.
    void onCalculateClicked();

    QTabWidget* tabs_;
    QWidget* calculatorTab_;
    QGridLayout* rows_;
    // The input that the next own row follows in the tab order.
    QWidget* lastInput_;
    QLineEdit* interestEdit_;
    QLineEdit* interestTaxEdit_;
    QLineEdit* totalEdit_;
    QPushButton* calculateButton_;
    QPushButton* closeButton_;
};

}  // namespace pelmora::liabilities
