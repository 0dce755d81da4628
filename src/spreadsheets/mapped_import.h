#pragma once
// The mapped sheet import shared by the ledger, family-member, goods and contact imports: the
// first sheet of a workbook (.xlsx, .xls) or a CSV file, whose row 1 names its columns, is
// mapped column by column onto the entries of a field list, and every row from row 2 to the
// used range's last row becomes one new row of the caller's dataset.
//
//   field list  entry 0 is always {"None", "不导入"} (skip the column); the caller's entries
//               follow from 1 in its order (InnerFieldNum = position).
//   map table   one row per sheet column, from column 1 to the used range's last column:
//               OutFieldName = the text of row 1, InnerFieldNum = the entry whose caption
//               equals that text without regard to letter case, else 0. The user may change
//               the entry of any column in the dialog (mapped_import_dialog.h).
//   import      for each sheet row, a row is appended to the caller's dataset and the caller's
//               row writer fills it from the mapped cells; then it is posted. After the last
//               row the caller's tables are saved in one unit of work.
//
// All or nothing: when any row cannot be written (the writer fails, a value does not fit its
// field, posting fails) or the save fails, every row appended so far is removed again, the
// dataset and the data file are as they were before the import, and the result names the sheet
// row and the reason. Nothing of a failed import can reach the data file through a later,
// unrelated save. A sheet with a header row only imports nothing, saves and succeeds.
//
// Nothing here shows a window; the texts for the user's message boxes are given below.

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"
#include "engine/dataset.h"
#include "platform/sheets/sheet_reader.h"
#include "ui/progress_sink.h"

namespace pelmora::spreadsheets {

// ---- fixed texts
inline const QString kSkipColumnCaption = QStringLiteral("不导入");
inline const QString kBackupNote =
    QStringLiteral("为防止数据导入过程中出现错误,请在数据导入前备份数据库");
inline const QString kImportFailed = QStringLiteral("导入出错");

// One entry of the field list.
struct ImportField {
    QString InnerEnFieldName;  // the target field's name; names compare without regard to case
    QString InnerFieldName;    // the caption shown in the dialog and matched against row 1
};

// One row of the map table, for one sheet column.
struct MapRow {
    QString OutFieldName;   // the sheet's header text (row 1)
    int InnerFieldNum = 0;  // the chosen entry; 0 skips the column
};

// The mapped cells of one sheet row, as the caller's row writer sees them.
class ImportRow {
public:
    struct Cell {
        int column;    // sheet column, from 1
        int entry;     // the column's entry (never 0)
        QString text;  // the cell's text as the reader gives it ("" for an empty cell)
    };

    ImportRow(int sheetRow, std::vector<Cell> cells) : sheetRow_(sheetRow), cells_(std::move(cells)) {}
    // The sheet row, from 2.
    int sheetRow() const { return sheetRow_; }
    // Every column mapped to an entry other than 0, in column order.
    const std::vector<Cell>& cells() const { return cells_; }
    // True when some column is mapped to `entry`.
    bool has(int entry) const;
    // True when every mapped cell is empty or holds blanks only.
    bool blank() const;
    // The text of the last column mapped to `entry` (later columns win, as they are written
    // later); "" when none is.
    QString text(int entry) const;

private:
    int sheetRow_;
    std::vector<Cell> cells_;
};

// Fills the target's row that is being inserted (the dataset is in insert state, every field
// empty) from one sheet row. Returns an error whose message (UTF-8, Chinese, without the row
// number) says what is wrong; a thrown EngineError or ConvertError counts as such an error.
// It must not post, cancel, move or save the target, and must change no other dataset.
using RowWriter = std::function<Status(engine::Dataset& target, const ImportRow& row)>;

// The refusal of a sheet cell whose text is no `what` ("日期", "金额", "整数"): InvalidArgument
// "“text”不是有效的日期", the text as given between the quotes.
Status WrongCellText(const QString& text, const char* what);

// Writes `text` into the target's field named `fieldName`, converted by the field's type:
// texts as they are (cut to the field's size like any text) and an empty text as empty;
// numbers trimmed and without thousands separators ("1,234.50" gives 1234.5); dates and
// date-times as TextToDate reads them, also as eight digits yyyymmdd, with an optional time
// "HH:mm:ss"; Booleans "True"/"False"/"1"/"0". Errors (the field keeps its value):
// InvalidArgument "字段X不存在" for a missing field, "“abc”不是有效的数字/日期" for a text the field
// cannot take ("nan", "inf" and "-inf" are no numbers; an integer must be whole and fit its
// field), "“1e20”超出金额范围" (a currency field) or "“1e20”超出数值范围" (a float field) for a
// number past what the currency holds (IsMoneyAmount), which the sums of such fields keep.
Status AssignCellText(engine::Dataset& target, const QString& fieldName, const QString& text);

// What the import writes into and saves.
struct ImportTarget {
    // Rows are appended here; it must be open. Its filter and order are kept.
    engine::Dataset* dataset = nullptr;
    // The table the dataset is saved to after the last row (compressed).
    std::string table;
    // Fills each row; when empty, every mapped cell goes through AssignCellText into the field
    // named by its entry (MappedSheetImport::writeMappedCells).
    RowWriter writeRow{};
    // Further datasets saved in the same unit of work after `table` (dataset, table name).
    std::vector<std::pair<engine::Dataset*, std::string>> alsoSave{};
    // Sheet rows whose mapped cells are all empty (blank or blanks only) are left out: no row is
    // appended for them and they are not counted.
    bool skipBlankRows = false;
    // Further lines of the summary, asked for once after a successful import (ImportResult::notes).
    std::function<QStringList()> summaryNotes{};
};

// The sheet rows whose texts the data file cannot hold as they are: it stores them all the
// same, with each character that GBK lacks as "?" (replaced) and a text longer than its field
// cut to the field's size (cut), and the user is told (ImportSummaryText).
class TextChanges {
public:
    // Notes the text of sheet row `row` (rows in ascending order) that goes into a text field of
    // `fieldBytes` bytes (0 or less: a memo without limit).
    void note(int row, const QString& text, int fieldBytes);
    // Each row once, in sheet order.
    const std::vector<int>& replacedRows() const { return replaced_; }
    const std::vector<int>& cutRows() const { return cut_; }
    bool empty() const { return replaced_.empty() && cut_.empty(); }

private:
    std::vector<int> replaced_;
    std::vector<int> cut_;
};

struct ImportResult {
    // Ok, or why the import failed (UTF-8).
    Status status;
    // Rows appended and saved; 0 after a failure.
    int rowsImported = 0;
    // The sheet row whose writing failed (from 2); 0 when the failure was not a row's.
    int failedRow = 0;
    // Rows of a successful import whose texts were stored changed.
    TextChanges textChanges;
    // The target's further lines for the summary (ImportTarget::summaryNotes).
    QStringList notes;
    bool ok() const { return status.isOk(); }
};

// The information text after a failed import: "导入出错", the sheet row ("第5行") and the
// reason, and that nothing was imported.
QString ImportFailureText(const ImportResult& result);

// The information text after a successful import whose texts were stored changed or whose
// target had more to say: how many rows were imported, then how many rows had characters
// replaced by "?" and how many had a text cut, each with its first few sheet rows
// ("第2、5、9行等"), then the target's notes. Empty when there is nothing of that to tell.
QString ImportSummaryText(const ImportResult& result);
// "第2、5、9行" for up to five sheet rows, "第2、5、9、11、12行等" for more.
QString SheetRowList(const std::vector<int>& rows);

// The warning text when the file cannot be read (in place of "您机器上未装Excel,无法读取数据"):
// the file name and why (missing, not a kind of file the program reads, damaged, unreadable,
// or a sheet past the readers' limits, which the reader's own message names).
QString ReadFailureText(const QString& path, const Status& status);

class MappedSheetImport {
public:
    // `fields`: the caller's entries 1 to n, in order; entry 0 "不导入" is put in front.
    explicit MappedSheetImport(std::vector<ImportField> fields);

    // ---- opening
    // Reads the file's first sheet (sheets::readSheet: .xlsx, .xls, .csv) and builds the map
    // table. On failure the sheet and the map stay empty and the reader's error is returned
    // (callers warn with ReadFailureText and still show the dialog).
    Status open(const QString& path);
    const sheets::SheetData& sheet() const { return sheet_; }

    // ---- field list and map table
    // Entry 0 "不导入" first, then the caller's entries.
    const std::vector<ImportField>& fields() const { return fields_; }
    // The entry whose caption equals `caption` without regard to letter case; 0 when none.
    int entryOf(const QString& caption) const;
    // The caption of an entry; "" for a number outside the list.
    QString captionOf(int entry) const;
    // One row per sheet column (index 0 is column 1).
    const std::vector<MapRow>& map() const { return map_; }
    // The user's choice for a column (from 1); numbers outside the list, or columns outside
    // the map, are ignored.
    void setEntry(int column, int entry);
    // The number of data rows: the used range's rows below row 1.
    int dataRowCount() const;

    // ---- importing
    // Appends and fills one row per sheet row 2 .. last row in the target's dataset, then saves
    // (see the top of this file). The texts of cells mapped to text fields of the dataset are
    // noted in the result's textChanges. The dataset's attached controls are disabled meanwhile and
    // its current row is the one it was on (or its first row after a failure that emptied the
    // view around it). `progress`: begin(rows + 1, 1, ""), one advance() per row, end().
    // Errors: InvalidArgument for a target without an open dataset; a row's writer error, with
    // failedRow; the data file's error when the save fails (IoError), or NotFound when the data
    // file has no such table or no data file is open.
    ImportResult run(const ImportTarget& target, ui::ProgressSink& progress);

    // The default row writer: each mapped cell through AssignCellText into the field named by
    // its entry.
    Status writeMappedCells(engine::Dataset& target, const ImportRow& row) const;

private:
    std::vector<ImportField> fields_;
    std::vector<MapRow> map_;
    sheets::SheetData sheet_;
};

}  // namespace pelmora::spreadsheets
