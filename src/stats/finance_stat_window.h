#pragma once
// The monthly statistics TFm_FinanceStat ("统计"): the user's income and payout month by month over
// a range of months, as the table "统计表" (exported with "导出(&E)") and the chart "统计图" (bars or
// lines). Modal; computed once, when opened.

#include <QDate>
#include <QDialog>
#include <vector>

#include "engine/dataset.h"
#include "stats/ledger_stats.h"

class QPushButton;
class QTabWidget;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::stats {

class StatChartPage;

class TFm_FinanceStat final : public QDialog {
    Q_OBJECT
public:
    // The months from the month of `start` to the month before `end` (both first days).
    TFm_FinanceStat(const QDate& start, const QDate& end, QWidget* owner = nullptr);
    ~TFm_FinanceStat() override;

    // Computes the month table and draws the chart. False when the ledger could not be read (the
    // user was told); the window is then not to be shown.
    bool compute();
    // Adds a line under the chart's title.
    void appendTitleLine(const QString& line);

    engine::Dataset& monthTable() { return monthTable_; }
    const std::vector<MonthTotal>& months() const { return months_; }
    StatChartPage* chartPage() const { return chartPage_; }
    ui::TdxDBGrid* grid() const { return grid_; }
    QTabWidget* pages() const { return pages_; }

private:
    void drawChart();
    void exportTable();

    QDate start_, end_;
    std::vector<MonthTotal> months_;
    engine::Dataset monthTable_;
    ui::DataSource* statSource_;
    ui::TdxDBGrid* grid_;
    StatChartPage* chartPage_;
    QTabWidget* pages_;
};

// The monthly statistics of the range the statistics range dialog gives: three six-character
// texts (first month, the month after the last, last month, as "200801"). The window's chart
// title gets the line "2008年01月至2008年12月收支分析图" under its empty line; the window is shown
// modally unless the ledger could not be read.
void ShowMonthRangeStat(const QString& first, const QString& following, const QString& last);

}  // namespace pelmora::stats
