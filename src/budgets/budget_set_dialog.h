#pragma once
// TFM_BudgetSet "预算设置", the modal window that edits the monthly budget: the amount and
// remark of every budgeted category. Its rules are in monthly_budget.h.

#include <QDialog>

#include "budgets/monthly_budget.h"
#include "engine/dataset.h"

class QToolButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::budgets {

class TFM_BudgetSet final : public QDialog {
    Q_OBJECT
public:
    // Loads the logged-in user's rows (building them from his categories the first time).
    explicit TFM_BudgetSet(QWidget* owner = nullptr);
    ~TFM_BudgetSet() override;

    MonthlyBudget& budget() { return budget_; }
    ui::TdxDBGrid* grid() const { return budgetGrid_; }

    // Leaving with unsaved edits asks whether to save them first: Yes saves (and stays when the
    // save failed), No drops them, Cancel stays.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onSyncClicked();
    void onSaveClicked();

    MonthlyBudget budget_;
    ui::DataSource* budgetSource_;
    ui::TdxDBGrid* budgetGrid_;
    QToolButton* syncButton_;
    QToolButton* saveButton_;
    QToolButton* exitButton_;
};

// The main window's entry "月度预算设置".
void ShowMonthlyBudgetSetup(QWidget* owner);

}  // namespace pelmora::budgets
