/*
 * Turns raw worksheet values into display text. CellValues::textOf picks a rule from the cell's t
 * attribute: it looks up shared strings by index, and it sends plain numbers to numericText, where
 * the per-format date flags choose between a date and a number. decodeEscapes and
 * parseCellReference serve both worksheet parsers.
 */
#include "platform/sheets/xlsx_cells.h"

#include <QDate>
#include <QDateTime>

#include "platform/sheets/cell_text.h"

namespace pelmora::sheets::xlsx {

namespace {

// An ISO stamp becomes yyyy-MM-dd, with HH:mm:ss added only when it is not midnight, and
// milliseconds are dropped; a bare ISO date is accepted too, and anything else comes back
// untouched.
QString isoDateText(const QString& value) {
    const QString trimmed = value.trimmed();
    QDateTime stamp = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!stamp.isValid()) {
        const QDate date = QDate::fromString(trimmed, Qt::ISODate);
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value;
    }
    QString text = stamp.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time = stamp.time();
    if (time.hour() || time.minute() || time.second())
        text += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

}  // namespace

QString decodeEscapes(const QString& text) {
    if (!text.contains(u"_x")) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A match needs seven characters: '_x', four hex digits and '_'. For "_x000D_" it yields
        // U+000D, i moves to the closing underscore, and ++i passes it. When the digits do not
        // convert, the underscore is copied as ordinary text.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool parseCellReference(QStringView ref, int& row, int& column) {
    qsizetype i = 0;
    column = 0;
    // At most three ASCII letters, read in base 26 with A as 1: "XFE" gives 24*676+6*26+5 = 16385,
    // one past kMaxColumns, so it is refused.
    while (i < ref.size() && i < 3 && ref[i].isLetter() && ref[i].unicode() < 128) {
        column = column * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || column > kMaxColumns) return false;
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && row >= 1 && row <= kMaxRows;
}

bool CellValues::textOf(QStringView type, int style, const QString& value, const QString& inlineText,
                        QString& text) const {
    text.clear();
    if (type == u"inlineStr") {
        text = inlineText;
    } else if (type == u"s") {
        // An empty index is an empty cell, not damage.
        if (value.isEmpty()) return true;
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= strings_.size()) return false;
        text = strings_.at(index).toString();
    } else if (type == u"str" || type == u"e") {
        text = decodeEscapes(value);
    } else if (type == u"b") {
        // Only "0" reads as False; any other nonempty value is True.
        if (!value.isEmpty())
            text = value.trimmed() == u"0" ? QStringLiteral("False") : QStringLiteral("True");
    } else if (type == u"d") {
        text = isoDateText(value);
    } else {
        text = numericText(value, style);
    }
    return true;
}

QString CellValues::numericText(const QString& value, int style) const {
    if (value.isEmpty()) return QString();
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok) return value;
    const bool isDate = style >= 0 && static_cast<size_t>(style) < dateStyles_.size() &&
                        dateStyles_[static_cast<size_t>(style)];
    return isDate ? serialDateText(number, date1904_) : numberText(number);
}

}  // namespace pelmora::sheets::xlsx
