#pragma once
// What the two parsers of a worksheet part share (xlsx_reader.cpp): the shared strings, the
// texts cells give, cell references; and the fast parser of worksheets that xlsx_reader.cpp
// tries before the general one.

#include <QIODevice>
#include <QString>
#include <QStringView>
#include <utility>
#include <vector>

#include "base/status.h"
#include "platform/sheets/sheet_data.h"

namespace pelmora::sheets::xlsx {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// Strings in these parts may hold characters XML cannot carry, written as "_xHHHH_".
QString decodeEscapes(const QString& text);

// "BC12" gives column 55 and row 12; false for anything else or positions beyond a sheet.
bool parseCellReference(QStringView ref, int& row, int& column);

// The shared strings in one buffer, 8 bytes of position each.
class SharedStrings {
public:
    qsizetype size() const { return qsizetype(spans_.size()); }
    QStringView at(qsizetype i) const {
        return QStringView(text_).mid(spans_[size_t(i)].first, spans_[size_t(i)].second);
    }
    void append(const QString& s) {
        spans_.emplace_back(quint32(text_.size()), quint32(s.size()));
        text_.append(s);
    }

private:
    QString text_;
    std::vector<std::pair<quint32, quint32>> spans_;
};

// The text of a cell from its type (the t attribute), its cell format (s), the text of its <v>
// and of its inline string <is> (escapes already decoded); see cell_text.h for the rules.
class CellValues {
public:
    // All three must outlive the object.
    CellValues(const SharedStrings& strings, const std::vector<bool>& dateStyles, bool date1904)
        : strings_(strings), dateStyles_(dateStyles), date1904_(date1904) {}
    // False when the cell is damaged (a shared string index that names none).
    bool textOf(QStringView type, int style, const QString& value, const QString& inlineText,
                QString& text) const;

private:
    QString numericText(const QString& value, int style) const;

    const SharedStrings& strings_;
    const std::vector<bool>& dateStyles_;
    bool date1904_;
};

// Reads a worksheet part as the general parser does, for the usual form of worksheets (UTF-8,
// the predefined entities and character references, comments and processing instructions), much
// faster. Sets `unsupported` and returns Ok, with `out` in any state, when the part holds
// anything else (a document type, CDATA, another encoding, markup it does not take for sound):
// the caller then reads the part with the general parser from the start. Otherwise Ok, or
// TooLarge from `limiter`, before the cell past the limit is kept.
Status scanWorksheet(QIODevice& part, const CellValues& values, SheetLimiter& limiter, SheetData& out,
                     bool& unsupported);

}  // namespace pelmora::sheets::xlsx
