#pragma once
// The parts the ledger's printed lists share: a title over ruled columns and a page-number footer.

#include <vector>

#include "reports/engine/report.h"

namespace pelmora::ledger {

inline constexpr double kQuarterInch = 0.25;  // 6.35 mm

// The sum of the columns' widths.
double ColumnsWidth(const std::vector<reports::Column>& columns);

// The page header: the report's title, 14-point bold, centred over `width`.
void AddPageTitle(reports::Report& r, double width);

// The page title over `columns`, and the columns ruled in the column header and the detail band.
void AddTitledColumns(reports::Report& r, const std::vector<reports::Column>& columns);

// A row of totals in `band` (the summary): each caption followed by the sum of its field in the
// format, 62 mm apart from the left edge.
struct TotalCaption {
    QString field;
    QString caption;
};
void AddTotalsRow(reports::Band& band, const std::vector<TotalCaption>& totals, const QString& format);

// "第 n 页 共 m 页" in `footer`.
void AddPageNumbers(reports::Band& footer);

}  // namespace pelmora::ledger
