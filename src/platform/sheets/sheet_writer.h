#pragma once
// Writing a one-sheet workbook, in place of filling a new workbook in a spreadsheet application
// and saving it. The writer collects the sheet in memory in any order and writes it in one go
// by saveAs(); the file is an Office Open XML workbook (.xlsx) whatever name it is given, so
// exports offer the file filter "*.xlsx" and the default extension "xlsx".
//
// Rows and columns count from 1, as in a sheet's own addresses: cell (1, 1) is A1, column 3 is
// C, so a range such as "A1:F1" is rows 1 to 1, columns 1 to 6.
//
// Values are typed by the caller and stored as given: writeText stores text even when it looks
// like a number or a date ("010010", "6222021234567890123", "2024-03-05" stay texts), and only
// writeNumber, writeDate and writeDateTime store numbers and dates. Exports write money and
// quantity columns with writeNumber and the column's number format, and every other field's
// display text with writeText.
//
// Messages for callers. A writer needs no spreadsheet application, so the old refusal for a
// missing application ("您机器上未装Excel") has no cause any more. A failed saveAs is a write
// error: exports report it in an error box with Status::message() and do not show their
// completion message "数据已导出到". No file is left behind by a failed save.
//
// What is not written: borders, colours, row heights, several sheets (exports need none).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <map>
#include <utility>
#include <vector>

#include "base/status.h"

namespace pelmora::sheets {

// Horizontal alignment of a cell. The sheets of the exports use Center (the application's
// alignment value 3) for titles and column heads.
enum class HAlign { General, Left, Center, Right };

class SheetWriter {
public:
    // Limits of a sheet: rows 1 to 1048576, columns 1 to 16384, texts of at most 32767
    // characters, column widths 0 to 255 characters, font sizes 1 to 409 points.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767;

    // Font of every cell of the sheet's columns up to the last one holding a value, a width or a
    // merged range, empty cells included. Without it cells use the workbook's default font.
    void setFont(const QString& name, double size);
    // Width of columns in characters of the default font (12.63 is twelve and a bit). Columns
    // without a width keep the default one.
    void setColumnWidth(int column, double width);
    void setColumnWidths(int firstColumn, int lastColumn, double width);

    // A text value; empty text leaves the cell without value (its formats are kept).
    void writeText(int row, int column, const QString& text);
    // A number. A non-empty `numberFormat` (such as "#,##0.00" or "￥#,##0.00;￥-#,##0.00")
    // becomes the cell's number format; an empty one keeps the format the cell has. NaN and
    // infinities, which a sheet cannot hold, are written as the texts "NAN", "INF", "-INF".
    void writeNumber(int row, int column, double value, const QString& numberFormat = QString());
    // A date, or a date and time, shown with `numberFormat`, or when that is empty with the
    // cell's own number format, or else "yyyy-mm-dd" (dates) and "yyyy-mm-dd hh:mm:ss"
    // (date and time). An invalid value leaves the cell without value; a date before 1900 or
    // after 9999, which a sheet cannot hold as a date, is written as the text "yyyy-MM-dd"
    // (with " HH:mm:ss" for a date and time).
    void writeDate(int row, int column, const QDate& date, const QString& numberFormat = QString());
    void writeDateTime(int row, int column, const QDateTime& dateTime,
                       const QString& numberFormat = QString());

    // The workbook's title property (shown by spreadsheet applications in the file's
    // properties); none when empty.
    void setDocumentTitle(const QString& title) { documentTitle_ = title; }

    // Cell formats, independent of the value and of the order of the calls.
    void setAlignment(int row, int column, HAlign alignment);
    void setBold(int row, int column, bool bold = true);
    void setNumberFormat(int row, int column, const QString& numberFormat);

    // Merges a range into one cell holding `text` with the given alignment (titles are merged
    // over the columns of the table and centred). The merged cell takes the bold flag of the
    // range's first cell; values written into the range's other cells are dropped, as the
    // application drops them. A range may not overlap another merged range.
    void mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                    HAlign alignment = HAlign::Center);

    // Writes the workbook to `path`, replacing an existing file of that name only once the new
    // one is complete. The first invalid call above (a position outside the sheet, a too long
    // text, an overlapping merge, a bad width or font size) is reported here as
    // InvalidArgument and nothing is written. NotFound when the folder does not exist; IoError
    // when the file cannot be written. On failure no file is left behind and an existing one is
    // unchanged. The writer stays as it was, so saving again writes the same sheet.
    Status saveAs(const QString& path) const;

private:
    enum class Kind { Empty, Text, Number, Date, DateTime };
    struct Cell {
        Kind kind = Kind::Empty;
        QString text;
        double number = 0;
        QDateTime moment;
        QString numberFormat;
        HAlign alignment = HAlign::General;
        bool bold = false;
    };
    struct Merge {
        int firstRow, firstColumn, lastRow, lastColumn;
        QString text;
        HAlign alignment;
    };

    bool checkCell(int row, int column);
    void fail(const std::string& message);
    Cell* cellAt(int row, int column);
    Status writeWorkbook(const QString& file) const;

    QString fontName_;
    double fontSize_ = 0;
    QString documentTitle_;
    std::map<int, double> columnWidths_;         // column (from 1) to width
    std::map<std::pair<int, int>, Cell> cells_;  // (row, column) from 1
    std::vector<Merge> merges_;
    Status error_;
};

}  // namespace pelmora::sheets
