#pragma once
// TFm_YearBudgetExec "年度预算收支对比信息": one yearly budget beside the ledger of its year, as a
// tree of its rows (fully expanded) under a banded header: "分类名称", then for each month a band
// ("一月" … "十二月") over "预算", "实际" and "差额". Nothing is stored.

#include <QDialog>

#include "engine/dataset.h"

class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::budgets {

class TFm_YearBudgetExec final : public QDialog {
    Q_OBJECT
public:
    // The caption is the budget's title.
    TFm_YearBudgetExec(int budgetId, int year, const QString& title, QWidget* owner = nullptr);
    ~TFm_YearBudgetExec() override;

    // Computes the comparison under the progress window ("正在统计数据，请稍候。。。"). False when a
    // table could not be read (reported); the window is then not worth showing.
    bool compute();

    engine::Dataset& comparison() { return comparison_; }
    ui::TdxDBGrid* grid() const { return comparisonGrid_; }

private:
    int budgetId_;
    int year_;
    engine::Dataset comparison_;
    ui::DataSource* comparisonSource_;
    ui::TdxDBGrid* comparisonGrid_;
    QPushButton* exportButton_;
    QPushButton* printButton_;
    QPushButton* exitButton_;
};

}  // namespace pelmora::budgets
