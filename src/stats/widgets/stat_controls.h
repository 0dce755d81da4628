#pragma once
// Controls the statistics windows share: the year and month boxes and the period they choose,
// the custom-field columns of a grid, and the tab pages "统计表" / "统计图".

#include <QString>

#include "stats/ledger_stats.h"

class QDialog;
class QHBoxLayout;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace pelmora::ui {
class TdxDBGrid;
}

namespace pelmora::stats {

class StatChartPage;

// The years a year box offers, and the one it opens on: this year (from the clock seam), kept
// inside the range.
inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2100;
int OpeningYear();
// A spin box of the years kFirstYear … kLastYear on OpeningYear().
QSpinBox* NewYearBox(QWidget* parent, const char* name);
// A spin box of the months 1 … 12 on this month.
QSpinBox* NewMonthBox(QWidget* parent, const char* name);
// Appends "统计时期" [year] "年" and, when a month box is given, [month] "月" to the row of `panel`.
void AddPeriodControls(QHBoxLayout* row, QWidget* panel, QSpinBox* year, QSpinBox* month = nullptr);

// Appends the columns CustomField1 … CustomField5 captioned as `columns` says: a column not shown
// is hidden and barred from the column chooser, grouping and sorting; a column of a number kind
// sums in the footer.
void AddCustomFieldColumns(ui::TdxDBGrid* grid, const CustomColumns& columns);

// The window's pages filling `window`: "统计表" holding `table` and "统计图" holding `chart`,
// whose "退出" closes the window.
QTabWidget* AddStatPages(QDialog* window, QWidget* table, StatChartPage* chart);

}  // namespace pelmora::stats
