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

    ui::DBEdit* assetNameEdit_;
    ui::DBEdit* accountNameEdit_;
    ui::DBComboBox* loanTypeBox_;
    ui::DBEdit* bargainNoEdit_;
    ui::DBComboBox* bankNameBox_;
    QComboBox* assetTypeBox_;
    QComboBox* debtorBox_;
    QToolButton* addMemberButton_;
    ui::CalcEdit* assetValueEdit_;
    ui::CalcEdit* principalEdit_;
    ui::DateEdit* startDateEdit_;
    QComboBox* termBox_;
    QToolButton* termsButton_;
    ui::DateEdit* maturityEdit_;
    ui::CalcEdit* rateEdit_;
    QComboBox* methodBox_;
    QComboBox* bankAccountBox_;
    ui::DBMemo* remarkEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace pelmora::liabilities
