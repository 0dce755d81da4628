#pragma once
// Writing a grid's rows to a file: a workbook (.xlsx) or an HTML table (.htm). Both write the
// grouping columns first, then the header's columns in display order, a heading row of
// captions, and the rows in the grid's order; a shown footer adds its row at the end.
//
// In the workbook, cells are typed by their field: numeric fields as numbers with the column's
// format carried over, date fields as dates, everything else (texts that look like numbers
// included) as the text the grid shows. The HTML table holds the texts the grid shows.

#include <QString>

#include "base/status.h"

namespace pelmora::ui {

class TdxDBGrid;

// All rows, or only the selected ones (in the grid's order) when allRows is false. Failures as
// sheets::SheetWriter::saveAs; no partial file is left.
Status ExportGridToXls(TdxDBGrid* grid, const QString& fileName, bool allRows);
Status ExportGridToHtml(TdxDBGrid* grid, const QString& fileName, bool allRows);

// A FormatFloat format as a spreadsheet number format: ',' anywhere becomes the thousands
// grouping of the integer part, literal text is quoted. "0.00;-0.00" stays, ",0.00" gives
// "#,##0.00", "￥,0.00" gives "\"￥\"#,##0.00".
QString spreadsheetNumberFormat(const QString& formatFloatFormat);

}  // namespace pelmora::ui
