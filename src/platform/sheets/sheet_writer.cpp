/*
 * Writes a one-sheet .xlsx workbook from what SheetWriter has collected. The setters store cells,
 * widths and merges in maps and a vector and never write anything themselves. Each invalid call
 * goes through fail(), which keeps only the first error. saveAs returns that error before touching
 * the disk. Otherwise it writes through PendingFile: writeWorkbook fills its temporary path and
 * commit() follows only on success. writeWorkbook sets columns, then cells outside merges, then
 * merges, through the xlsxwriter library calls in XlsxWriterLibrary, with FormatTable sharing one
 * format per combination.
 */
#include "platform/sheets/sheet_writer.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/format.h"
#include "platform/sheets/pending_file.h"
#include "platform/sheets/xlsxwriter_library.h"

namespace pelmora::sheets {

namespace {

// Spreadsheet number-format codes, where mm next to yyyy and dd means month. They are used for
// dates that have no format of their own.
const QString kDateFormat = QStringLiteral("yyyy-mm-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");

// For example, position(3, 5) gives "(3, 5)" for error messages.
std::string position(int row, int column) {
    std::string s(1, '(');
    s += std::to_string(row);
    s += ", ";
    s += std::to_string(column);
    s += ')';
    return s;
}

uint8_t alignmentOf(HAlign alignment) {
    switch (alignment) {
        case HAlign::Left:
            return LXW_ALIGN_LEFT;
        case HAlign::Center:
            return LXW_ALIGN_CENTER;
        case HAlign::Right:
            return LXW_ALIGN_RIGHT;
        case HAlign::General:
            break;
    }
    return LXW_ALIGN_NONE;
}

// The formats of one workbook, one per distinct combination; the workbook owns them.
class FormatTable {
public:
    FormatTable(const XlsxWriterLibrary& lxw, lxw_workbook* workbook, const QString& fontName,
                double fontSize)
        : lxw_(lxw), workbook_(workbook), fontName_(fontName.toUtf8()), fontSize_(fontSize) {}

    // Null for cells that need nothing beyond the workbook's default format.
    lxw_format* get(bool bold, HAlign alignment, const QString& numberFormat) {
        // When a font is set, every cell gets a format, so the font reaches it.
        if (fontName_.isEmpty() && !bold && alignment == HAlign::General && numberFormat.isEmpty())
            return nullptr;
        // The font is left out of the key because it is the same for the whole table.
        const auto key = std::make_tuple(bold, static_cast<int>(alignment), numberFormat);
        if (const auto found = formats_.find(key); found != formats_.end()) return found->second;
        // The workbook owns the new format, and workbookClose frees it.
        lxw_format* format = lxw_.workbookAddFormat(workbook_);
        if (!fontName_.isEmpty()) {
            lxw_.formatSetFontName(format, fontName_.constData());
            lxw_.formatSetFontSize(format, fontSize_);
        }
        if (bold) lxw_.formatSetBold(format);
        if (alignment != HAlign::General) lxw_.formatSetAlign(format, alignmentOf(alignment));
        if (!numberFormat.isEmpty())
            lxw_.formatSetNumFormat(format, numberFormat.toUtf8().constData());
        formats_.emplace(key, format);
        return format;
    }

private:
    const XlsxWriterLibrary& lxw_;
    lxw_workbook* workbook_;
    QByteArray fontName_;
    double fontSize_;
    std::map<std::tuple<bool, int, QString>, lxw_format*> formats_;
};

lxw_datetime excelMoment(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    lxw_datetime out;
    out.year = date.year();
    out.month = date.month();
    out.day = date.day();
    out.hour = time.hour();
    out.min = time.minute();
    // Milliseconds become fractional seconds: 12:30:15.250 gives sec 15.25. The date and time are
    // taken as the QDateTime holds them, with no zone conversion.
    out.sec = time.second() + time.msec() / 1000.0;
    return out;
}

}  // namespace

// error_ is replaced only while it still holds success, so the first failure is the one saveAs
// reports and later ones are dropped.
void SheetWriter::fail(const std::string& message) {
    if (error_) error_ = Status::invalid(message);
}

bool SheetWriter::checkCell(int row, int column) {
    if (row >= 1 && row <= kMaxRows && column >= 1 && column <= kMaxColumns) return true;
    fail("单元格" + position(row, column) + "超出了工作表的范围");
    return false;
}

// A position touched for the first time gets a map entry. A format call alone therefore creates a
// cell, which writeWorkbook writes as a formatted blank.
SheetWriter::Cell* SheetWriter::cellAt(int row, int column) {
    return checkCell(row, column) ? &cells_[{row, column}] : nullptr;
}

void SheetWriter::setFont(const QString& name, double size) {
    // Written as a negated range test, so a NaN size fails it too.
    if (name.trimmed().isEmpty() || !(size >= 1 && size <= 409)) {
        fail("字体“" + name.toStdString() + "”或字号" + std::to_string(size) + "不正确");
        return;
    }
    fontName_ = name;
    fontSize_ = size;
}

void SheetWriter::setColumnWidth(int column, double width) {
    setColumnWidths(column, column, width);
}

void SheetWriter::setColumnWidths(int firstColumn, int lastColumn, double width) {
    if (firstColumn < 1 || lastColumn > kMaxColumns || firstColumn > lastColumn) {
        fail("列的范围" + std::to_string(firstColumn) + "至" + std::to_string(lastColumn) +
             "不正确");
        return;
    }
    // A NaN width fails this test as well.
    if (!(width >= 0 && width <= 255)) {
        fail("列宽" + std::to_string(width) + "不正确");
        return;
    }
    // Each column gets its own entry, so a range of 16384 columns stores 16384 widths.
    for (int column = firstColumn; column <= lastColumn; ++column) columnWidths_[column] = width;
}

void SheetWriter::writeText(int row, int column, const QString& text) {
    // The length is checked before the position, so a too long text at an invalid position is
    // reported for its length.
    if (text.size() > kMaxTextLength) {
        fail("单元格" + position(row, column) + "的文字超过了32767个字符");
        return;
    }
    if (Cell* cell = cellAt(row, column)) {
        // An empty text makes the cell Empty but keeps its bold, alignment and number format.
        cell->kind = text.isEmpty() ? Kind::Empty : Kind::Text;
        cell->text = text;
    }
}

void SheetWriter::writeNumber(int row, int column, double value, const QString& numberFormat) {
    Cell* cell = cellAt(row, column);
    if (!cell) return;
    if (!numberFormat.isEmpty()) cell->numberFormat = numberFormat;
    if (std::isfinite(value)) {
        cell->kind = Kind::Number;
        cell->number = value;
    } else {
        cell->kind = Kind::Text;
        cell->text = FloatToStr(value);
    }
}

void SheetWriter::writeDate(int row, int column, const QDate& date, const QString& numberFormat) {
    writeDateTime(row, column, date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime(),
                  numberFormat);
    if (Cell* cell = cellAt(row, column); cell && cell->kind == Kind::DateTime)
        cell->kind = Kind::Date;
}

void SheetWriter::writeDateTime(int row, int column, const QDateTime& dateTime,
                                const QString& numberFormat) {
    Cell* cell = cellAt(row, column);
    if (!cell) return;
    if (!numberFormat.isEmpty()) cell->numberFormat = numberFormat;
    // An invalid moment clears the value, including any earlier text, and keeps the formats.
    if (!dateTime.isValid()) {
        cell->kind = Kind::Empty;
        cell->text.clear();
        return;
    }
    cell->kind = Kind::DateTime;
    cell->moment = dateTime;
}

void SheetWriter::setAlignment(int row, int column, HAlign alignment) {
    if (Cell* cell = cellAt(row, column)) cell->alignment = alignment;
}

void SheetWriter::setBold(int row, int column, bool bold) {
    if (Cell* cell = cellAt(row, column)) cell->bold = bold;
}

void SheetWriter::setNumberFormat(int row, int column, const QString& numberFormat) {
    if (Cell* cell = cellAt(row, column)) cell->numberFormat = numberFormat;
}

void SheetWriter::mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn,
                             const QString& text, HAlign alignment) {
    // Both corners must lie on the sheet before the order of the corners is checked.
    if (!checkCell(firstRow, firstColumn) || !checkCell(lastRow, lastColumn)) return;
    if (firstRow > lastRow || firstColumn > lastColumn) {
        fail("合并区域" + position(firstRow, firstColumn) + "至" + position(lastRow, lastColumn) +
             "不正确");
        return;
    }
    if (text.size() > kMaxTextLength) {
        fail("合并单元格" + position(firstRow, firstColumn) + "的文字超过了32767个字符");
        return;
    }
    for (const Merge& other : merges_) {
        // Two ranges overlap when their row spans and column spans both intersect. For example,
        // rows 1–1 cols 1–6 and rows 1–2 cols 6–8 share cell (1, 6).
        if (firstRow <= other.lastRow && other.firstRow <= lastRow &&
            firstColumn <= other.lastColumn && other.firstColumn <= lastColumn) {
            fail("合并区域" + position(firstRow, firstColumn) + "与另一个合并区域重叠");
            return;
        }
    }
    merges_.push_back({firstRow, firstColumn, lastRow, lastColumn, text, alignment});
}

Status SheetWriter::saveAs(const QString& path) const {
    // A recorded call error is returned before any file is created.
    if (!error_) return error_;
    PendingFile file(path);
    if (Status created = file.create(); !created) return created;
    if (Status written = writeWorkbook(file.tempPath()); !written) return written;
    return file.commit();
}

Status SheetWriter::writeWorkbook(const QString& file) const {
    QString unavailable;
    const XlsxWriterLibrary* library = XlsxWriter(&unavailable);
    // When the library cannot be loaded, its reason becomes the IoError message.
    if (!library) return Status::ioError(unavailable.toStdString());
    const XlsxWriterLibrary& lxw = *library;
    lxw_workbook_options options = {};
    // encodeName gives the path in the file system's encoding.
    lxw_workbook* workbook = lxw.workbookNewOpt(QFile::encodeName(file).constData(), &options);
    if (!workbook)
        return Status::ioError("无法创建工作簿“" + file.toStdString() + "”");
    // `title` must outlive workbookSetProperties, because properties.title points into its bytes.
    QByteArray title = documentTitle_.toUtf8();
    if (!title.isEmpty()) {
        lxw_doc_properties properties = {};
        properties.title = title.data();
        lxw.workbookSetProperties(workbook, &properties);
    }
    lxw_worksheet* sheet = lxw.workbookAddWorksheet(workbook, nullptr);
    FormatTable formats(lxw, workbook, fontName_, fontSize_);
    // A failed sheet creation counts as the first error. Nothing more is written, but the workbook
    // is still closed below.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    // Cells of merged ranges are written by their merge.
    const auto insideMerge = [this](int row, int column) {
        for (const Merge& merge : merges_) {
            if (row >= merge.firstRow && row <= merge.lastRow && column >= merge.firstColumn &&
                column <= merge.lastColumn)
                return true;
        }
        return false;
    };
    // Only the first library error is kept, so the reported code is the one that caused the
    // failure.
    const auto keep = [&error](lxw_error result) {
        if (error == LXW_NO_ERROR) error = result;
    };

    // Columns: the given widths, and when a font is set the font as the format of every column
    // up to the last one in use, so that it holds for cells without values too. Columns further
    // right are left alone: formatting them would make the sheet's recorded extent run to its
    // last column.
    int usedColumns = columnWidths_.empty() ? 0 : columnWidths_.crbegin()->first;
    for (const auto& entry : cells_) usedColumns = std::max(usedColumns, entry.first.second);
    for (const Merge& merge : merges_) usedColumns = std::max(usedColumns, merge.lastColumn);
    lxw_format* columnFormat =
        fontName_.isEmpty() ? nullptr : formats.get(false, HAlign::General, {});
    int nextColumn = 1;
    // Widths are visited in column order, and with a font each gap before a width column gets the
    // default width and the font. For example, widths at 2 and 5 with cells up to column 7 set
    // columns 1, 2, 3–4, 5 and 6–7. Without a font, only the width columns are set.
    for (auto it = columnWidths_.cbegin(); sheet && it != columnWidths_.cend(); ++it) {
        if (columnFormat && it->first > nextColumn)
            keep(lxw.worksheetSetColumn(sheet, static_cast<lxw_col_t>(nextColumn - 1),
                                        static_cast<lxw_col_t>(it->first - 2), LXW_DEF_COL_WIDTH,
                                        columnFormat));
        keep(lxw.worksheetSetColumn(sheet, static_cast<lxw_col_t>(it->first - 1),
                                    static_cast<lxw_col_t>(it->first - 1), it->second,
                                    columnFormat));
        nextColumn = it->first + 1;
    }
    if (sheet && columnFormat && nextColumn <= usedColumns)
        keep(lxw.worksheetSetColumn(sheet, static_cast<lxw_col_t>(nextColumn - 1),
                                    static_cast<lxw_col_t>(usedColumns - 1), LXW_DEF_COL_WIDTH,
                                    columnFormat));

    for (auto it = cells_.cbegin(); sheet && error == LXW_NO_ERROR && it != cells_.cend(); ++it) {
        // Sheet positions count from 1 and the library's from 0, so row 1 becomes 0.
        const auto row = static_cast<lxw_row_t>(it->first.first - 1);
        const auto column = static_cast<lxw_col_t>(it->first.second - 1);
        const Cell& cell = it->second;
        if (insideMerge(it->first.first, it->first.second)) continue;
        QString numberFormat = cell.numberFormat;
        // The default date formats apply only when the cell has no number format of its own.
        if (numberFormat.isEmpty() && cell.kind == Kind::Date) numberFormat = kDateFormat;
        if (numberFormat.isEmpty() && cell.kind == Kind::DateTime) numberFormat = kDateTimeFormat;
        lxw_format* format = formats.get(cell.bold, cell.alignment, numberFormat);
        // Only years 1900 to 9999 are written as dates; others become text below.
        const bool sheetDate = (cell.kind == Kind::Date || cell.kind == Kind::DateTime) &&
                               cell.moment.date().year() >= 1900 &&
                               cell.moment.date().year() <= 9999;
        switch (cell.kind) {
            case Kind::Empty:
                // An empty cell with no format writes nothing at all.
                if (format) keep(lxw.worksheetWriteBlank(sheet, row, column, format));
                break;
            case Kind::Text:
                keep(lxw.worksheetWriteString(sheet, row, column, cell.text.toUtf8().constData(),
                                              format));
                break;
            case Kind::Number:
                keep(lxw.worksheetWriteNumber(sheet, row, column, cell.number, format));
                break;
            case Kind::Date:
            case Kind::DateTime:
                if (sheetDate) {
                    lxw_datetime moment = excelMoment(cell.moment);
                    keep(lxw.worksheetWriteDatetime(sheet, row, column, &moment, format));
                } else {
                    const QString text = cell.moment.toString(
                        cell.kind == Kind::Date ? QStringLiteral("yyyy-MM-dd")
                                                : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    keep(lxw.worksheetWriteString(sheet, row, column, text.toUtf8().constData(),
                                                  format));
                }
                break;
        }
    }

    for (auto it = merges_.cbegin(); sheet && error == LXW_NO_ERROR && it != merges_.cend(); ++it) {
        // The first cell was skipped in the cell loop because it lies inside the merge. Only its
        // bold flag is used, and its value is replaced by the merge text.
        const auto first = cells_.find({it->firstRow, it->firstColumn});
        const bool bold = first != cells_.end() && first->second.bold;
        lxw_format* format = formats.get(bold, it->alignment, {});
        const QByteArray text = it->text.toUtf8();
        const auto row = static_cast<lxw_row_t>(it->firstRow - 1);
        const auto column = static_cast<lxw_col_t>(it->firstColumn - 1);
        // A one-cell range is written as an ordinary cell rather than a merge.
        if (it->firstRow == it->lastRow && it->firstColumn == it->lastColumn)
            keep(text.isEmpty()
                     ? (format ? lxw.worksheetWriteBlank(sheet, row, column, format) : LXW_NO_ERROR)
                     : lxw.worksheetWriteString(sheet, row, column, text.constData(), format));
        else
            keep(lxw.worksheetMergeRange(
                sheet, row, column, static_cast<lxw_row_t>(it->lastRow - 1),
                static_cast<lxw_col_t>(it->lastColumn - 1), text.constData(), format));
    }

    // Closing writes the file and frees the workbook, also after an error above.
    const lxw_error closed = lxw.workbookClose(workbook);
    // A close error is reported only when nothing earlier failed.
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR)
        return Status::ioError("无法写入工作簿“" + file.toStdString() + "”（错误代码 " +
                               std::to_string(int(error)) + "）");
    return Status::ok();
}

}  // namespace pelmora::sheets
