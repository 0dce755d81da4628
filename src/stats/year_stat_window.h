#pragma once
// The year table TFm_YearStat ("年度收支分类汇总表"): one row per category with the signed sums of
// the twelve months of a year and the year's total, as the table "统计表" (categories without
// amounts hidden while "不显示未发生的分类" is ticked) and the chart "统计图" (pie or bars of the
// totals). Modal; opens on this year.

#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "stats/ledger_stats.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {

class StatChartPage;

class TFm_YearStat final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_YearStat(QWidget* owner = nullptr);
    ~TFm_YearStat() override;

    // "统计(&S)": the year table of the boxes. False when a table could not be read (the user was
    // told).
    bool compute();

    engine::Dataset& yearTable() { return yearTable_; }
    const std::vector<YearRow>& rows() const { return rows_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    QSpinBox* yearBox() const { return yearBox_; }
    QComboBox* typeBox() const { return typeBox_; }
    QCheckBox* hideEmptyBox() const { return hideEmptyCheck_; }
    StatChartPage* chartPage() const { return chartPage_; }

private:
    void drawChart();
    void onStatClicked();
    void onHideEmptyClicked();
    void exportTable();

    std::vector<YearRow> rows_;
    engine::Dataset yearTable_;
    ui::DataSource* statSource_;
    ui::TdxDBGrid* grid_;
    QSpinBox* yearBox_;
    QComboBox* typeBox_;
    QCheckBox* hideEmptyCheck_;
    StatChartPage* chartPage_;
    QTabWidget* pages_;
};

void ShowYearCategorySummary();

}  // namespace pelmora::stats
