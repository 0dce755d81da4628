#pragma once
// TFm_BudgetExecInfo "预算执行情况", the modal window that compares the monthly budget with one
// month of the ledger. Its rules are in monthly_budget.h.

#include <QDialog>

#include "budgets/monthly_budget.h"
#include "engine/dataset.h"

class QCheckBox;
class QPushButton;
class QSpinBox;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::budgets {

class TFm_BudgetExecInfo final : public QDialog {
    Q_OBJECT
public:
    // Opens on today's month, with "包含子类金额" as the user's setting has it, and computes.
    explicit TFm_BudgetExecInfo(QWidget* owner = nullptr);
    ~TFm_BudgetExecInfo() override;

    engine::Dataset& execution() { return execution_; }
    ui::TdxDBGrid* grid() const { return executionGrid_; }

private:
    // "查看(&L)": the execution of the chosen month, under the hourglass.
    void onViewClicked();
    void onSubcategoriesToggled(bool on);
    void onExportClicked();

    engine::Dataset execution_;
    ui::DataSource* executionSource_;
    ui::TdxDBGrid* executionGrid_;
    QSpinBox* yearBox_;
    QSpinBox* monthBox_;
    QCheckBox* subcategoriesBox_;
    QPushButton* viewButton_;
    QPushButton* exportButton_;
    QPushButton* closeButton_;
};

// The main window's entry "月度预算执行情况".
void ShowMonthlyBudgetExecution(QWidget* owner);

}  // namespace pelmora::budgets
