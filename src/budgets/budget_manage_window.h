#pragma once
// TFm_BudgetManage "年度预算管理", the module window (one at a time, an MDI child of the main
// window) listing the user's yearly budgets, with the header editor, the amount editor and the
// comparison with the ledger for the current budget. Rules in yearly_budget.h.

#include <QWidget>

#include "budgets/yearly_budget.h"

class QMenu;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::budgets {

class TFm_BudgetManage final : public QWidget {
    Q_OBJECT
public:
    // Loads the logged-in user's budgets.
    explicit TFm_BudgetManage(QWidget* parent = nullptr);
    ~TFm_BudgetManage() override;

    YearBudgetList& list() { return list_; }
    ui::TdxDBGrid* grid() const { return budgetsGrid_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onDetailClicked();
    void onCompareClicked();
    void closeWindow();
    void openHeaderEditor();
    // The current budget's id and year; false when the list is empty.
    bool currentBudget(int& id, int& year, QString& title);

    YearBudgetList list_;
    ui::DataSource* budgetsSource_;
    ui::TdxDBGrid* budgetsGrid_;
    QMenu* editMenu_;
};

// The open yearly budget window, or null.
TFm_BudgetManage* Fm_BudgetManage();

}  // namespace pelmora::budgets
