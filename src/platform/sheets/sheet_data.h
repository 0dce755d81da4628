#pragma once
// The texts of one sheet as the readers hand them over, kept compactly, and the limits on how
// large a sheet the readers take.

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <vector>

#include "base/status.h"

namespace pelmora::sheets {

// How large a sheet the readers take. The used range (rows × columns up to the last cell that
// holds text) is what every import walks, so it is limited as well as the rows and columns
// themselves; the text is limited in characters. A reader refuses a sheet with TooLarge as soon
// as a cell would pass a limit, before keeping that cell.
inline constexpr int kMaxSheetRows = 500000;
inline constexpr int kMaxSheetColumns = 16384;
inline constexpr qint64 kMaxSheetCells = 5000000;
inline constexpr qint64 kMaxSheetText = 32000000;

// The texts of one sheet's used range. The used range always starts at A1 and ends at the last
// row and the last column that hold a non-empty text, so lastRow() and lastColumn() are also
// the row and column counts an import loops over; cells without text (blank, formatted only,
// an empty string) do not widen it. Both are 0 for an empty sheet.
//
// Storage: one text buffer and 16 bytes of position per cell with text, nothing for empty
// cells; a cell is found by binary search. Cells set in row order (as every reader sets them)
// are appended; any other change is sorted in at the next look-up.
class SheetData {
public:
    int lastRow() const;
    int lastColumn() const;
    // The text of a cell; "" for a cell without text and for any position outside the used
    // range, including rows or columns below 1.
    QString cell(int row, int column) const;
    // Sets a cell (row and column from 1; other positions are ignored). Empty text removes the
    // cell and shrinks the used range when it was on its edge.
    void setCell(int row, int column, QStringView text);
    void clear();
    // The cells that hold text.
    qsizetype cellCount() const;
    // The bytes the sheet keeps (positions and text), for benchmarks and limits.
    qint64 memoryUsage() const;

private:
    struct Entry {
        qint32 row;
        qint32 column;
        quint32 offset;  // into text_
        quint32 length;  // 0: the cell was emptied
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    }
    // Sorts, keeps the last setting of each cell, drops emptied cells, recomputes the used
    // range and drops text no cell uses any more.
    void settle() const;

    mutable std::vector<Entry> entries_;
    mutable QString text_;
    mutable bool settled_ = true;     // entries_ sorted, unique, without emptied cells
    mutable size_t settledSize_ = 0;  // entries_ after the last settling
    mutable int lastRow_ = 0;
    mutable int lastColumn_ = 0;
};

// Counts what a reader keeps of one sheet and refuses the cell that would pass a limit.
class SheetLimiter {
public:
    // `path`: the file, for the message.
    explicit SheetLimiter(QString path) : path_(std::move(path)) {}
    // Ok when a cell of `length` characters (0: an empty cell, always taken) may be kept at
    // (row, column), both from 1; otherwise TooLarge with a message that names the file and
    // the limit.
    Status admit(int row, int column, qsizetype length);
    // Ok when `length` more characters of text (shared strings, say) may be kept.
    Status admitText(qsizetype length);

private:
    QString path_;
    int lastRow_ = 0;
    int lastColumn_ = 0;
    qint64 text_ = 0;
};

}  // namespace pelmora::sheets
