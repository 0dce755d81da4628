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

    ledger::CategoryDropDown* categoryBox() const { return categoryBox_; }

private:
    void buildControls();
    void showView();
    void onAmountChanged();
    void onOkClicked();
    void focusOn(PrepaymentField field);

    PrepaymentView view_;
    engine::Dataset accounts_, members_;
    ui::DateEdit* payDateEdit_;
    ui::DateEdit* previousDateEdit_;
    ui::CalcEdit* corpusEdit_;
    QLineEdit* previousRemainEdit_;
    ui::CalcEdit* accrualEdit_;
    QLineEdit* payMoneyEdit_;
    ledger::CategoryDropDown* categoryBox_;
    QComboBox* memberBox_;
    QComboBox* accountBox_;
    QLineEdit* remainCorpusEdit_;
    QLineEdit* rateEdit_;
    ui::SpinEdit* remainMonthsEdit_;
    ui::DateEdit* startDateEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::liabilities
