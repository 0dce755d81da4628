#pragma once
// The loan terms: the list TFM_MonthManage "期限维护" (modal) and its row editor
// TFm_MonthsManageEdit "期数维护". System terms show in grey and can be neither changed nor
// deleted; neither can a term that one of the user's loans stores (loan_terms.h).

#include <QDialog>

#include "liabilities/loan_terms.h"

class QPushButton;

namespace pelmora::ui {
class DataSource;
class DBEdit;
class SpinEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

// Edits the list's current row, which is being inserted or edited: "编号" (read-only),
// "类别名称", "期限(月)". "确定" posts and saves; closing it otherwise drops the pending row.
class TFm_MonthsManageEdit final : public QDialog {
    Q_OBJECT
public:
    TFm_MonthsManageEdit(LoanTerms& terms, ui::DataSource* source, QWidget* owner = nullptr);
    void done(int result) override;

private:
    void onOkClicked();

    LoanTerms& terms_;
    ui::DBEdit* nameEdit_;
    ui::SpinEdit* monthsEdit_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

class TFM_MonthManage final : public QDialog {
    Q_OBJECT
public:
    // Loads the logged-in user's terms.
    explicit TFM_MonthManage(QWidget* owner = nullptr);
    ~TFM_MonthManage() override;

    LoanTerms& terms() { return terms_; }
    ui::TdxDBGrid* grid() const { return termsGrid_; }

private:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void openEditor();

    LoanTerms terms_;
    ui::DataSource* termsSource_;
    ui::TdxDBGrid* termsGrid_;
};

// Shows the term list modally.
void ShowLoanTerms(QWidget* owner);

}  // namespace pelmora::liabilities
