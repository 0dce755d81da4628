#pragma once
// The category summary TFm_TypeStat ("分类汇总"): the user's entries totalled per category with
// their percentage of the total and the numeric custom fields, as the table "统计表" and the
// chart "统计图" (pie or bars). It runs on the ledger window's filter (the lower button panel:
// 导出, 关闭) or on one month chosen in its own condition panel (统计, 导出, 打印, 关闭). Modal.

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "stats/ledger_stats.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {

class StatChartPage;

class TFm_TypeStat final : public QDialog {
    Q_OBJECT
public:
    enum class Mode { LedgerFilter, Month };
    explicit TFm_TypeStat(Mode mode, QWidget* owner = nullptr);
    ~TFm_TypeStat() override;

    // The ledger filter kept in filter mode and its type (0 income, 1 payout).
    void setFilter(const QString& filter, int type);
    // Month mode: builds the month filter from the condition panel.
    void buildMonthFilter();
    // Computes the category table and draws the chart. False when the ledger could not be read
    // (the user was told).
    bool compute();

    engine::Dataset& categoryTable() { return categoryTable_; }
    const std::vector<CategoryTotal>& categories() const { return categories_; }
    const QString& filterText() const { return filter_; }
    StatChartPage* chartPage() const { return chartPage_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    QTabWidget* pages() const { return pages_; }

private:
    void drawChart();
    void onStatClicked();
    void exportTable();
    void printReport();

    Mode mode_;
    QString filter_;
    int type_ = 0;
    CustomColumns columns_;
    std::vector<CategoryTotal> categories_;
    engine::Dataset categoryTable_;
    engine::Dataset members_;
    ui::DataSource* statSource_;
    ui::TdxDBGrid* grid_;
    QWidget* buttonPanel_;
    QWidget* conditionPanel_;
    QSpinBox* yearBox_;
    QSpinBox* monthBox_;
    QComboBox* typeBox_;
    QComboBox* memberBox_;
    StatChartPage* chartPage_;
    QTabWidget* pages_;
};

// The category summary on the ledger's filter text; type 0 income, 1 payout.
void ShowCategorySummary(const QString& filter, int type);
// The category summary of this month, chosen again in the window's condition panel.
void ShowMonthCategorySummary();

}  // namespace pelmora::stats
