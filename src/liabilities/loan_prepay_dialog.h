#pragma once
// The early-repayment dialog TFm_AheadGiveBack "提前还贷": the current instalment of a loan paid
// with a larger principal part, booked as a ledger payout, and the rest of the schedule computed
// anew (loan_prepayment.h). Group "提前还款额" holds the payment and its ledger entry, group
// "后期还款进度" what the new schedule starts from.

#include <QDialog>

#include "engine/dataset.h"
#include "liabilities/loan_prepayment.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
class SpinEdit;
}  // namespace pelmora::ui

namespace pelmora::ledger {
class CategoryDropDown;
}

namespace pelmora::liabilities {

class TFm_AheadGiveBack final : public QDialog {
    Q_OBJECT
public:
    // Shows the current user's loan as OpenPrepayment found it. The category starts from the one
    // last confirmed for this loan's instalments in the linked-entry dialog.
    TFm_AheadGiveBack(const PrepaymentView& view, QWidget* owner = nullptr);
    ~TFm_AheadGiveBack() override;

    ledger::CategoryDropDown* categoryBox() const { return Cmb_Source; }

private:
    void buildControls();
    void showView();
    void onAmountChanged();
    void onOkClicked();
    void focusOn(PrepaymentField field);

    PrepaymentView view_;
    engine::Dataset accounts_, members_;
    ui::DateEdit* Edt_PayDate;
    ui::DateEdit* Edt_LastDate;
    ui::CalcEdit* Edt_Corpus;
    QLineEdit* Edt_LastRemain;
    ui::CalcEdit* Edt_Accrual;
    QLineEdit* Edt_Money;
    ledger::CategoryDropDown* Cmb_Source;
    QComboBox* Cmb_Member;
    QComboBox* Cmb_Account;
    QLineEdit* Edt_RemainCorpus;
    QLineEdit* Edt_Rate;
    ui::SpinEdit* Edt_Months;
    ui::DateEdit* Edt_StartDate;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

}  // namespace pelmora::liabilities
