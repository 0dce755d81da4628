/*
 * Builds the two export files from a TdxDBGrid and runs the Save As step for them. Both exporters
 * use the same column list from exportColumns (grouped columns first, then header columns) and the
 * same row list from exportRows, so the workbook and the HTML table line up. The workbook path
 * writes each cell as a number, a date or text according to its field's type, and carries over the
 * column's format through spreadsheetNumberFormat or spreadsheetDateFormat. The HTML path writes
 * only the grid's display texts. TdxDBGrid::exportRows asks for a name and a type, settles the
 * extension and exports every row.
 */
#include "ui/grid/grid_export.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "platform/sheets/html_table.h"
#include "platform/sheets/sheet_writer.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ui {

using engine::FieldType;

namespace {

const QString kExportFilter = QStringLiteral("EXCEL(*.xlsx)|*.xlsx|HTML(*.htm)|*.htm");
// The position of the HTML type in kExportFilter.
constexpr int kHtmlType = 1;
const QString kProposedName = QStringLiteral("Data");
const QString kDialogCaption = QStringLiteral("另存为");
// Turns a column's pixel width into a spreadsheet width in characters, so a 140 px column becomes
// 20 characters wide.
constexpr double kPixelsPerCharacter = 7.0;

// The columns an export writes, in order.
std::vector<GridColumn*> exportColumns(TdxDBGrid* grid) {
    std::vector<GridColumn*> cols = grid->groupColumns();
    for (GridColumn* c : grid->headerColumns()) cols.push_back(c);
    return cols;
}

// With allRows every row is listed, 0 to rowCount-1. Otherwise the selection is sorted, so the
// file follows the grid's order whatever order the rows were selected in.
std::vector<int> exportRows(TdxDBGrid* grid, bool allRows) {
    std::vector<int> rows;
    if (allRows) {
        rows.resize(size_t(grid->rowCount()));
        for (int i = 0; i < grid->rowCount(); ++i) rows[size_t(i)] = i;
    } else {
        rows = grid->selectedRows();
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

// Only these field types become spreadsheet numbers. Every other type falls through to the date
// check or to the display text.
bool isNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Currency || t == FieldType::Float;
}

// A QDate display format as a spreadsheet date format: literal text in double quotes, the
// letters in lower case ("yyyy'年'M'月'd'日'" gives "yyyy\"年\"m\"月\"d\"日\"").
QString spreadsheetDateFormat(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar ch : format) {
        // A single quote opens or closes a literal and is written as a double quote. Quoted text
        // keeps its case, while format letters are lowered, so "yyyy-MM-dd" gives "yyyy-mm-dd".
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            out += QLatin1Char('"');
        } else {
            out += quoted ? ch : ch.toLower();
        }
    }
    return out;
}

// Grouped columns get an empty footer cell in both exports, and other columns get the grid's
// footer text.
QString footerLine(TdxDBGrid* grid, GridColumn* column) {
    return column->isGrouped() ? QString() : grid->footerText(column);
}

}  // namespace

// Each ';' section is converted on its own. Quoted runs, and any character other than 0 # , . - +
// or space, gather in literal. They are written as one double-quoted run just before the next
// placeholder or sign, or at the section's end. For example, "0.0 kg" gives 0.0 "kg".
QString spreadsheetNumberFormat(const QString& format) {
    QStringList sections;
    for (const QString& section : format.split(QLatin1Char(';'))) {
        // A comma anywhere in the section, even after the decimal point, turns on grouping for
        // that whole section.
        const bool thousands = section.contains(QLatin1Char(','));
        QString out, literal;
        bool groupedDone = false;
        auto flush = [&] {
            if (literal.isEmpty()) return;
            out += QLatin1Char('"') + literal + QLatin1Char('"');
            literal.clear();
        };
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar ch = section[i];
            if (!quote.isNull()) {
                if (ch == quote) quote = QChar();
                else literal += ch;
                continue;
            }
            // An opening quote of either kind is dropped, and the text after it is gathered as a
            // literal until the same quote character appears again.
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                quote = ch;
                continue;
            }
            // Commas are never copied; grouping shows up only as the #,##0 written below.
            if (ch == QLatin1Char(',')) continue;
            if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
                flush();
                // The first placeholder swallows the whole run of 0, # and , that follows it and
                // is replaced by a fixed #,##0. So ",000.00" gives "#,##0.00": the run stops at
                // '.', and the decimals are then copied one by one because groupedDone is set. The
                // count of integer placeholders is not kept.
                if (thousands && !groupedDone) {
                    // The integer placeholders become one grouped run.
                    int j = i;
                    while (j < section.size() && QStringLiteral("0#,").contains(section[j])) ++j;
                    out += QStringLiteral("#,##0");
                    groupedDone = true;
                    i = j - 1;
                    continue;
                }
                out += ch;
                continue;
            }
            if (ch == QLatin1Char('.') || ch == QLatin1Char('-') || ch == QLatin1Char('+') || ch == QLatin1Char(' ')) {
                flush();
                out += ch;
                continue;
            }
            literal += ch;
        }
        flush();
        sections << out;
    }
    return sections.join(QLatin1Char(';'));
}

// Sheet rows and columns are numbered from 1 here. Row 1 holds the bold, centred captions, data
// starts at row 2, and a shown footer takes the row after the last data row.
Status ExportGridToXls(TdxDBGrid* grid, const QString& fileName, bool allRows) {
    sheets::SheetWriter sheet;
    engine::Dataset* ds = grid->dataSet();
    const std::vector<GridColumn*> cols = exportColumns(grid);
    const DatasetModel* dm = grid->datasetModel();
    for (int c = 0; c < int(cols.size()); ++c) {
        sheet.writeText(1, c + 1, cols[size_t(c)]->caption());
        sheet.setBold(1, c + 1);
        sheet.setAlignment(1, c + 1, sheets::HAlign::Center);
        // The width is capped at 255 characters.
        sheet.setColumnWidth(c + 1, std::min(255.0, cols[size_t(c)]->width() / kPixelsPerCharacter));
    }
    int line = 2;
    for (int row : exportRows(grid, allRows)) {
        for (int c = 0; c < int(cols.size()); ++c) {
            GridColumn* col = cols[size_t(c)];
            // Each grid column maps through its model column to a dataset field. Without a
            // dataset, or with a negative field, the value is null, so the cell stays empty.
            const int field = dm->columns()[size_t(col->index())].field;
            // A field past fieldCount is typed as String, so any value it yields is written as
            // display text.
            const FieldType type = ds && field >= 0 && field < ds->fieldCount() ? ds->fieldAt(field).type() : FieldType::String;
            const engine::Value v = ds && field >= 0 ? ds->valueAt(row, field) : engine::Value();
            // A null value leaves the cell blank; the grid's text for it is not written.
            if (v.isNull()) continue;
            // A numeric field becomes a number only when the value is actually an int or a float;
            // any other value falls to the display text.
            if (isNumber(type) && (v.isInt() || v.isFloat())) {
                const double x = v.isInt() ? double(v.intValue()) : v.floatValue();
                sheet.writeNumber(line, c + 1, x, spreadsheetNumberFormat(col->displayFormat()));
            } else if ((type == FieldType::Date || type == FieldType::DateTime) && v.isFloat()) {
                int y, m, d;
                // Dates are held as a float day count, which decodeDate splits into year, month
                // and day.
                engine::decodeDate(v.floatValue(), y, m, d);
                const QString fmt = spreadsheetDateFormat(col->displayFormat());
                // The fractional part is the time of day: 0.75 becomes 64,800,000 ms, which is
                // 18:00. A DateTime with no fraction, that is midnight, is written as a plain
                // date.
                const double fraction = v.floatValue() - std::floor(v.floatValue());
                if (type == FieldType::DateTime && fraction > 0)
                    sheet.writeDateTime(line, c + 1,
                                        QDateTime(QDate(y, m, d), QTime(0, 0).addMSecs(int(std::llround(fraction * 86400000.0)))),
                                        fmt);
                else
                    sheet.writeDate(line, c + 1, QDate(y, m, d), fmt);
            } else {
                sheet.writeText(line, c + 1, dm->displayText(row, col->index()));
            }
        }
        ++line;
    }
    if (grid->isFooterVisible()) {
        for (int c = 0; c < int(cols.size()); ++c) {
            GridColumn* col = cols[size_t(c)];
            // A footer cell is written as a number only when the column is not grouped, has a
            // footer value and has a summary kind. Its format must also consist only of 0 # . , ;
            // and -. A format with any other character, such as text around the figure, sends the
            // footer's text instead.
            const std::optional<double> value = col->isGrouped() ? std::nullopt : grid->footerValue(col);
            // The footer's own format wins, and an empty one falls back to the column's display
            // format.
            const QString fmt = col->footer().format.isEmpty() ? col->displayFormat() : col->footer().format;
            if (value && col->footer().kind != SummaryKind::None &&
                std::all_of(fmt.begin(), fmt.end(), [](QChar ch) { return QStringLiteral("0#.,;-").contains(ch); }))
                sheet.writeNumber(line, c + 1, *value, spreadsheetNumberFormat(fmt));
            else
                sheet.writeText(line, c + 1, footerLine(grid, col));
            // Footer cells are bold or not as the grid's footer is, whether they hold a number or
            // text.
            sheet.setBold(line, c + 1, grid->footerBold());
        }
    }
    return sheet.saveAs(fileName);
}

// Builds the whole table in memory from display texts, one list per row, and adds the footer as a
// plain last row. It is then handed to writeHtmlTable in a single call.
Status ExportGridToHtml(TdxDBGrid* grid, const QString& fileName, bool allRows) {
    const std::vector<GridColumn*> cols = exportColumns(grid);
    QStringList headers;
    for (GridColumn* c : cols) headers << c->caption();
    QList<QStringList> rows;
    for (int row : exportRows(grid, allRows)) {
        QStringList cells;
        for (GridColumn* c : cols) cells << grid->datasetModel()->displayText(row, c->index());
        rows << cells;
    }
    if (grid->isFooterVisible()) {
        QStringList cells;
        for (GridColumn* c : cols) cells << footerLine(grid, c);
        rows << cells;
    }
    return sheets::writeHtmlTable(fileName, headers, rows);
}

// This menu path always exports every row, whatever is selected.
void TdxDBGrid::exportRows() {
    const platform::SaveChoice choice =
        platform::ChooseFileAndTypeToSave(kDialogCaption, kProposedName, kExportFilter);
    QString path = choice.path;
    // An empty path ends the export without any message.
    if (path.isEmpty()) return;
    // A typed extension of either kind wins; otherwise the chosen file type decides and gives
    // the name its extension. Workbooks are always .xlsx, also when ".xls" was typed.
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool html = suffix == QLatin1String("htm") || suffix == QLatin1String("html");
    // A typed ".xls" is kept and extended, so "report.xls" is saved as "report.xlsx".
    if (suffix == QLatin1String("xls")) {
        path += QLatin1Char('x');
    } else if (!html && suffix != QLatin1String("xlsx")) {
        // With no known extension the chosen filter decides. "report" with the HTML filter becomes
        // "report.htm", and "report." gets no second dot.
        html = choice.filterIndex == kHtmlType;
        if (!path.endsWith(QLatin1Char('.'))) path += QLatin1Char('.');
        path += html ? QStringLiteral("htm") : QStringLiteral("xlsx");
    }
    const Status s = html ? ExportGridToHtml(this, path, true) : ExportGridToXls(this, path, true);
    // A failed save is reported with the status message; a successful one shows nothing.
    if (!s) platform::prompter().error(QString::fromStdString(s.message()));
}

}  // namespace pelmora::ui
