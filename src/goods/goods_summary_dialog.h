#pragma once
// The summary by category TFm_GoodsTypeCol "分类汇总" of the goods that the goods window's filter
// selects (goods_summary.h). Tab "统计表": the table (dxDBGrid1; footers sum "数量", "成本" and
// "估值"), the group "计算百分比" with "按成本" (RB_Cost, the default) and "按估值" (RB_Price),
// "导出(&E)" (BitBtn1, the table as a workbook through the common export procedure) and
// "关闭(&C)" (BitBtn2). Tab "统计图": the statistics windows' chart page with "物品分类汇总" in its
// title box (the chart's title starts empty and follows the box from its first change), a pie
// (the default) or bars, both valued by the chosen basis, and "关闭(&C)" in place of "退出".
// Choosing a basis works the shares out again and redraws the chart.

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "goods/goods_summary.h"

class QRadioButton;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {
class StatChartPage;
}

namespace pelmora::goods {

class TFm_GoodsTypeCol final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_GoodsTypeCol(QWidget* owner = nullptr);
    ~TFm_GoodsTypeCol() override;

    // Totals the goods the filter text selects, fills the table and draws the chart. False when
    // the goods could not be read (the user was told).
    bool compute(const QString& filter);

    PercentBasis basis() const;
    const std::vector<GoodsTypeTotal>& totals() const { return totals_; }
    engine::Dataset& table() { return table_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    stats::StatChartPage* chartPage() const { return chartPage_; }
    QTabWidget* pages() const { return pages_; }

private:
    void onBasisChosen();
    void drawChart();
    void exportTable();

    std::vector<GoodsTypeTotal> totals_;
    engine::Dataset table_;
    ui::DataSource* tableSource_;
    ui::TdxDBGrid* grid_;
    QRadioButton* costRadio_;
    QRadioButton* priceRadio_;
    stats::StatChartPage* chartPage_;
    QTabWidget* pages_;
};

// Creates the summary of the goods the filter text selects, shows it modally and frees it.
void ShowGoodsSummary(const QString& filter, QWidget* owner = nullptr);

}  // namespace pelmora::goods
