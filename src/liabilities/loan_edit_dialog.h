#pragma once
// The loan editor TFm_OnLoanManageEdit "个人贷款编辑" and the term list it opens. Adding a loan
// generates its whole schedule on OK (with the progress window); changing one offers only the
// descriptive inputs, so the schedule stays as it is. The editor keeps what the user typed when
// a check refuses it or the save fails.

#include <QDateTime>
#include <QDialog>

#include "engine/dataset.h"
#include "liabilities/loan_book.h"

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace pelmora::ui {
class CalcEdit;
class DateEdit;
class DBComboBox;
class DBEdit;
class DBMemo;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

class TFm_OnLoanManageEdit final : public QDialog {
    Q_OBJECT
public:
    // Adds a loan when `loanId` is 0, else changes the loan of that id among the book's loans.
    TFm_OnLoanManageEdit(LoanBook& book, int loanId, QWidget* owner = nullptr);
    ~TFm_OnLoanManageEdit() override;

    // The RecordID of the loan added or changed; 0 until OK has saved it.
    int savedLoanId() const { return saved_; }
    // What the inputs hold now.
    LoanInput input() const;

private:
    void buildControls();
    void fillLists();
    void showInput(const LoanInput& in);
    void fillTerms(int termType);
    void updateMaturity();
    void onTermButtonClicked();
    void onOkClicked();
    void focusOn(LoanField field);

    LoanBook& book_;
    int loanId_;
    int saved_ = 0;
    LoanInput shown_;  // what the editor started from
    engine::Dataset terms_, members_, goodTypes_, accounts_;

    ui::DBEdit* Edt_AssetName;
    ui::DBEdit* Edt_AcountName;
    ui::DBComboBox* Cmb_OnLoanType;
    ui::DBEdit* Edt_BargainNo;
    ui::DBComboBox* Cmb_BankName;
    QComboBox* Cmb_AssetType;
    QComboBox* Cmb_Debtor;
    QToolButton* Btn_AddMember;
    ui::CalcEdit* Edt_AssetMaybeValue;
    ui::CalcEdit* Edt_OnLoanMoney;
    ui::DateEdit* Edt_StartDate;
    QComboBox* Cmb_Months;
    QToolButton* Btn_Months;
    ui::DateEdit* Edt_AtTermDate;
    ui::CalcEdit* Edt_Rate;
    QComboBox* Cmb_ReturnMode;
    QComboBox* Cmb_BankAccount;
    ui::DBMemo* Memo_Remark;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

}  // namespace pelmora::liabilities
