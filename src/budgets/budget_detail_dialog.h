#pragma once
// TFm_BudgetDetail "预算明细": the twelve monthly amounts of one yearly budget, as a tree of its
// total and category rows (fully expanded). Only category rows take amounts; every posted change
// is saved with the totals recomputed, and the tree shows the stored rows again on the row that
// was edited. "同步分类" brings the rows in line with the category tree.

#include <QDialog>

#include "budgets/yearly_budget.h"
#include "engine/dataset.h"

class QLabel;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::budgets {

class TFm_BudgetDetail final : public QDialog {
    Q_OBJECT
public:
    // Loads the budget's rows for the logged-in user, building them the first time.
    TFm_BudgetDetail(int budgetId, const QString& title, QWidget* owner = nullptr);
    ~TFm_BudgetDetail() override;

    YearBudgetDetail& detail() { return detail_; }
    engine::Dataset& tree() { return tree_; }
    ui::TdxDBGrid* grid() const { return treeGrid_; }

private:
    // Shows the stored rows, on the row of `detailId` when it is still there.
    void showRows(int detailId);
    void onStateChanged();
    // Stores the amounts of the tree row that was edited.
    void applyEdit();
    void onSyncClicked();

    YearBudgetDetail detail_;
    engine::Dataset tree_;
    ui::DataSource* treeSource_;
    ui::TdxDBGrid* treeGrid_;
    QLabel* titleLabel_;
    QPushButton* syncButton_;
    QPushButton* closeButton_;
    int editedDetailId_ = 0;
    bool applying_ = false;
};

}  // namespace pelmora::budgets
