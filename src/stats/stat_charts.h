#pragma once
// How the statistics windows draw their charts: the look each window gives its chart when it
// opens, and the series drawn from a computed table. Plain functions over the chart model.

#include <QString>
#include <utility>
#include <vector>

#include "stats/ledger_stats.h"
#include "ui/chart/chart.h"

namespace pelmora::stats {

// The monthly statistics' chart: flat, its 3D options kept for the settings dialog (depth 60 %,
// elevation 316, rotation 360, zoom 78 %), gradient background, white back wall, plain legend,
// title "宋体" blue 15 pixels high, starting as one empty line.
void SetUpMonthChart(chart::Chart& c);
// Clears the series and draws "收入" (red) and "支出" (blue), one point per month labelled with
// the month number and "月": side-by-side bars without marks, or lines (legend right-percent).
void DrawMonthChart(chart::Chart& c, const std::vector<MonthTotal>& months, bool bars);

// The category summary's and the year table's chart: 3D (depth 20 %, elevation 331, rotation
// 360, zoom 102 %), gradient background, legend right-percent.
void SetUpSummaryChart(chart::Chart& c);
// Clears the series and draws one point per (label, value): a pie (texts "宋体" 12 pixels black)
// or bars of their own colours with their values as marks.
void DrawSummaryChart(chart::Chart& c, const std::vector<std::pair<QString, double>>& points, bool pie);

}  // namespace pelmora::stats
