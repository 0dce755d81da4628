/*
 * Builds the shared pieces of the ledger's printed lists: a centred title as wide as the summed
 * column widths, ruled column headers over detail cells, a row of summed totals, and a page-number
 * footer.
 */
#include "ledger/report_parts.h"

namespace pelmora::ledger {

double ColumnsWidth(const std::vector<reports::Column>& columns) {
    double w = 0;
    for (const reports::Column& c : columns) w += c.width;
    return w;
}

void AddPageTitle(reports::Report& r, double width) {
    r.pageHeader.height = 12;
    r.pageHeader.label({0, 2, width, 8}, r.title).size(14).bold().center();
}

void AddTitledColumns(reports::Report& r, const std::vector<reports::Column>& columns) {
    AddPageTitle(r, ColumnsWidth(columns));
    r.columnHeader.height = 7;
    reports::addRuledColumns(r.columnHeader, r.detail, 0, 0, 7, 6, columns);
}

void AddTotalsRow(reports::Band& band, const std::vector<TotalCaption>& totals, const QString& format) {
    band.height = 8;
    double x = 0;
    for (const TotalCaption& t : totals) {
        band.label({x, 2, 22, 5}, t.caption);
        band.total({x + 22, 2, 38, 5}, t.field, reports::TotalKind::Sum, format);
        // Each caption and total take 22 + 38 = 60 units, so stepping by 62 leaves a gap of 2;
        // three totals start at 0, 62 and 124.
        x += 62;
    }
}

void AddPageNumbers(reports::Band& footer) {
    using reports::SystemVariable;
    footer.height = 7;
    // The cells sit edge to edge (70+6=76, 76+8=84, 84+6=90), with a gap from 90 to 94 between the
    // two phrases.
    footer.label({70, 1, 6, 5}, QStringLiteral("第"));
    footer.system({76, 1, 8, 5}, SystemVariable::PageNumber).center();
    footer.label({84, 1, 6, 5}, QStringLiteral("页"));
    footer.label({94, 1, 6, 5}, QStringLiteral("共"));
    footer.system({100, 1, 8, 5}, SystemVariable::PageCount).center();
    footer.label({108, 1, 6, 5}, QStringLiteral("页"));
}

}  // namespace pelmora::ledger
