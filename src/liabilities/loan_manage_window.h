#pragma once
// The loan window TFm_OnLoanManage "个人贷款" (one at a time, an MDI child of the main window): the
// user's loans above, the current loan's repayment schedule below, each with its tool bar and
// context menu. Loans are added and changed in the loan editor (loan_edit_dialog.h), rates in the
// rate list and early repayments in their dialog (loan_rate_dialog.h, loan_prepay_dialog.h); an
// instalment is paid through the linked-entry dialog, its ledger row and its repaid mark saved
// together. Every change goes through the logic of loan_book.h and the window shows the stored
// rows again afterwards.

#include <QWidget>

#include "liabilities/loan_book.h"

class QMenu;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::liabilities {

class TFm_OnLoanManage final : public QWidget {
    Q_OBJECT
public:
    // Loads the logged-in user's terms, members, accounts and loans.
    explicit TFm_OnLoanManage(QWidget* parent = nullptr);
    ~TFm_OnLoanManage() override;

    LoanBook& book() { return book_; }
    ui::TdxDBGrid* loanGrid() const { return loanGrid_; }
    ui::TdxDBGrid* scheduleGrid() const { return scheduleGrid_; }

    // Shows the schedule of the current loan (when another loan became current).
    void dxDBGrid1ChangeNode();
    // Shows the stored loans and schedule again, on the loan and schedule row of these ids when
    // they are still there.
    void reload(int loanId, int rowId);

protected:
    // The first showing applies the grid colours.
    void showEvent(QShowEvent* event) override;

private:
    void buildLoanPart(QWidget* part);
    void buildSchedulePart(QWidget* part);

    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onAdjustRateClicked();
    void onPayClicked();
    void onPrepayClicked();
    void onMarkClicked();
    void onUnmarkClicked();
    void onRemarkClicked();
    void onDeleteRowClicked();
    void closeWindow();
    void openEditor(bool adding);

    LoanBook book_;
    ui::DataSource* loansSource_;
    ui::DataSource* scheduleSource_;
    ui::TdxDBGrid* loanGrid_ = nullptr;
    ui::TdxDBGrid* scheduleGrid_ = nullptr;
    QMenu* loanMenu_ = nullptr;
    QMenu* scheduleMenu_ = nullptr;
    bool reloading_ = false;
    bool coloured_ = false;
};

// The open loan window, or null.
TFm_OnLoanManage* Fm_OnLoanManage();

}  // namespace pelmora::liabilities
