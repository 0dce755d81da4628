#pragma once
// The one export procedure behind every spreadsheet export of the program. An exporting window
// states only its sheet's layout (caption, column widths, title, heads, cells and their number
// formats) in a SheetLayout; this procedure asks for the file, shows the progress, writes the
// typed workbook and reports the result:
//
//   1. a direct export of an empty dataset does nothing; otherwise the save dialog asks for the
//      file (cancelling ends the export silently);
//   2. the progress shows "数据导出" / "正在创建Excel文件，请稍候。。。" and then
//      "正在导出数据，请稍候。。。", one step per row;
//   3. the sheet: every cell in "宋体" 10, the columns' widths, the title merged over the
//      columns of row 1 and centred (heads in row 2, data from row 3) or, without a title,
//      heads in row 1 and data from row 2; heads centred;
//   4. each row of the dataset in its view order, each column's cell typed by the column
//      (texts stay texts, so "010010" and 18-digit identity numbers keep every digit);
//   5. the dataset is back on the row it was on, its attached controls enabled again;
//   6. the workbook is written to a temporary file beside the target and renamed over it only
//      when complete: only then "数据已导出到" + the file name (information). A file that
//      cannot be written gives one warning saying why, and no file is left behind (an existing
//      file of that name stays as it was).
//
// No spreadsheet application is involved, so the old refusal "您机器上未装Excel" cannot happen.
// Files are always .xlsx workbooks: the filters offer "*.xlsx", and a name typed with ".xls"
// (the extension older versions offered) is saved as ".xlsx".

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"
#include "engine/dataset.h"
#include "ui/progress_sink.h"

namespace pelmora::spreadsheets {

// ---- fixed texts
inline const QString kMoneyFormat = QStringLiteral("￥#,##0.00;￥-#,##0.00");
inline const QString kExcelFilter = QStringLiteral("Excel文件|*.xlsx");
inline const QString kExportProgressTitle = QStringLiteral("数据导出");
inline const QString kCreatingFileTip = QStringLiteral("正在创建Excel文件，请稍候。。。");
inline const QString kExportingTip = QStringLiteral("正在导出数据，请稍候。。。");
inline const QString kExportedTo = QStringLiteral("数据已导出到");

// One cell as the export writes it.
struct ExportCell {
    enum class Kind { Empty, Text, Number, Date, DateTime };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    QDateTime moment;  // Date: the date part only

    static ExportCell empty() { return {}; }
    static ExportCell fromText(const QString& t) { return {Kind::Text, t, 0, {}}; }
    static ExportCell fromNumber(double v) { return {Kind::Number, {}, v, {}}; }
    static ExportCell fromDate(const QDate& d) { return {Kind::Date, {}, 0, QDateTime(d, QTime(0, 0))}; }
    static ExportCell fromDateTime(const QDateTime& dt) { return {Kind::DateTime, {}, 0, dt}; }
};

// How a column turns the dataset's field into its cell.
enum class CellType {
    // By the field's type: integer, float and currency fields as numbers, date and date-time
    // fields as dates, everything else (texts that look like numbers or dates included) as the
    // field's text.
    Auto,
    // The field's text, whatever its type.
    Text,
    // The field's value as a number shown with the column's numberFormat, or with kMoneyFormat
    // when that is empty. A text field is read as a number (thousands separators removed); an
    // empty field or a text that is no number leaves the cell empty.
    Money,
    // As Money, but an empty numberFormat keeps the general format.
    Number,
};

struct ExportColumn {
    QString head{};
    // Width in characters of the default font; 0 leaves the default width.
    double width = 0;
    // The dataset field written into the column (names compare without regard to case).
    std::string field{};
    CellType type = CellType::Auto;
    QString numberFormat{};
    bool centreHead = true;
    // When set, gives the cell instead of `field`, read from the dataset's current row (for
    // values the export computes, such as "男"/"女" for a code).
    std::function<ExportCell(engine::Dataset&)> value{};
};

struct SheetLayout {
    // The export's own caption (the old application window's caption); written as the
    // workbook's title property.
    QString caption{};
    // Merged and centred over the columns of row 1 when not empty.
    QString title{};
    // The title spans this many columns when that is more than the table has (some sheets
    // merge their title one column wider than the table); 0: the table's columns.
    int titleColumns = 0;
    std::vector<ExportColumn> columns{};
    // Font of every cell.
    QString fontName = QStringLiteral("宋体");
    double fontSize = 10;
};

// The save dialog of a direct export.
struct ExportFileDialog {
    QString filter = kExcelFilter;
    // Proposed file name, without folder; ".xlsx" is appended when it has no extension.
    QString proposedName;
    QString caption = QStringLiteral("另存为");
};

// The name an export writes for what the user chose or typed: ".xlsx" appended when the name
// has no extension or another one than ".xlsx", and ".xls" (any letter case) replaced by
// ".xlsx". Blank and trimmed-empty names give an empty text.
QString ExcelFileName(const QString& chosen);

// The save dialog through the file-chooser seam; the returned path is already ExcelFileName()'d.
// Empty when cancelled.
QString AskExportFileName(const ExportFileDialog& dialog);

// Steps 3 to 5 and the file of step 6, without messages: writes every row of the dataset's view
// into a workbook at `path` (used as given; callers pass an ExcelFileName). The rows are read on
// the calling thread; the finished workbook is then written by a worker thread while the calling
// thread calls progress.idle() until it is done. The dataset's
// current row is found again afterwards by its `RecordID` when it has that field, else by its
// position; its attached controls are disabled while the rows are read. `progress` gets
// begin(rowCount, 0, kCreatingFileTip), kExportingTip, one advance() per row and end().
// Errors: as sheets::SheetWriter::saveAs (NotFound: no such folder; IoError: not writable;
// InvalidArgument: a layout beyond a sheet's limits), and InvalidArgument naming a column whose
// field the dataset does not have (nothing is written then).
Status WriteDatasetSheet(engine::Dataset& ds, const SheetLayout& layout, const QString& path,
                         ui::ProgressSink& progress);

// The warning shown when writing `path` failed: the file name and why, in one text.
QString ExportFailureText(const QString& path, const Status& status);

// Writes the sheet (WriteDatasetSheet) and tells the user: "数据已导出到" + path after success,
// ExportFailureText as a warning after failure. True when the file was written.
bool ExportAndReport(engine::Dataset& ds, const SheetLayout& layout, const QString& path,
                     ui::ProgressSink& progress);

// A direct export (a window's own export button), steps 1 to 6: nothing when the dataset's view
// is empty, the save dialog, then ExportAndReport. True when a file was written.
bool RunDirectExport(engine::Dataset& ds, const SheetLayout& layout,
                     const ExportFileDialog& dialog, ui::ProgressSink& progress);
// RunDirectExport with the progress window titled kExportProgressTitle
// (ui::ProgressWindowSink): what a window's own export button calls.
bool ShowDirectExport(engine::Dataset& ds, const SheetLayout& layout, const ExportFileDialog& dialog);

}  // namespace pelmora::spreadsheets
