/*
 * Turns spreadsheet numbers and serial dates into the texts imports read, and decides whether a
 * cell's number format makes its number a date. numberText starts from FloatToStr and, when the
 * exponent lies in -7..20, rewrites the exponent form as plain decimals through expandExponent.
 * serialDateText splits a serial into whole days and rounded seconds, maps the days to a day
 * number for DayNumberToDate, and falls back to numberText whenever the value is no date.
 * isBuiltInDateFormat and isDateFormatCode judge built-in format ids and custom format codes.
 */
#include "platform/sheets/cell_text.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <cstdio>

#include "platform/dates.h"
#include "platform/format.h"

namespace pelmora::sheets {

namespace {

// Plain decimal form of FloatToStr's exponent form "d.dddE±n" (mantissa with one integer digit).
QString expandExponent(const QString& mantissa, int exponent) {
    const bool negative = mantissa.startsWith(u'-');
    QString digits = negative ? mantissa.mid(1) : mantissa;
    const qsizetype dot = digits.indexOf(u'.');
    // integerDigits counts the digits before the point once the exponent has moved it: "1.2345E2"
    // gives 1 + 2 = 3 and so "123.45"; "1.5E3" gives 4 and pads "15" to "1500"; "-1.25E-3" gives
    // -2 and so "-0.00125".
    const qsizetype integerDigits = (dot < 0 ? digits.size() : dot) + exponent;
    digits.remove(u'.');
    QString out;
    if (integerDigits <= 0)
        out = QStringLiteral("0.") + QString(-integerDigits, u'0') + digits;
    else if (integerDigits >= digits.size())
        out = digits + QString(integerDigits - digits.size(), u'0');
    else
        out = digits.left(integerDigits) + u'.' + digits.mid(integerDigits);
    return negative ? u'-' + out : out;
}

}  // namespace

QString numberText(double value) {
    const QString text = FloatToStr(value);
    const qsizetype e = text.indexOf(u'E');
    if (e < 0) return text;
    bool ok = false;
    const int exponent = text.mid(e + 1).toInt(&ok);
    // An exponent that does not parse also returns FloatToStr's text unchanged.
    if (!ok || exponent < -7 || exponent > 20) return text;
    return expandExponent(text.left(e), exponent);
}

QString serialDateText(double serial, bool date1904) {
    if (!IsDateDayNumber(serial) || serial < 0) return numberText(serial);
    double days = std::floor(serial);
    // The fraction is rounded to whole seconds, and a fraction within half a second of midnight
    // carries into the next day: 45000.999999 gives 86399.91 seconds, which rounds to 86400 and
    // becomes day 45001 at 00:00:00.
    auto seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds = 0;
    }
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    // Tested before the 1904 offset, so in both systems a serial below 1 is a time only: 0.5 gives
    // "12:00:00".
    if (days == 0) return time.toString(QStringLiteral("HH:mm:ss"));
    // Serials below 60 count from 31 December 1899, one day later than day numbers; serial 60 is
    // the 29 February 1900 that never was.
    const double dayNumber = date1904 ? days + 1462 : days < 60 ? days + 1 : days;
    const QDate date = DayNumberToDate(dayNumber);
    if (!date.isValid()) return numberText(serial);
    // %04d pads short years to four digits, keeping the "yyyy-MM-dd" shape.
    char ymd[16];
    std::snprintf(ymd, sizeof ymd, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    QString text = QString::fromLatin1(ymd);
    // A time of exactly midnight (seconds 0) gives the date alone.
    if (seconds != 0) text += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

bool isBuiltInDateFormat(int formatId) {
    // The ranges are inclusive: 22 is a date format, 23 is not.
    return (formatId >= 14 && formatId <= 22) || (formatId >= 27 && formatId <= 36) ||
           (formatId >= 45 && formatId <= 47) || (formatId >= 50 && formatId <= 58);
}

bool isDateFormatCode(const QString& code) {
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // An unclosed quote makes the whole code count as no date.
            if (close < 0) return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash, underscore or asterisk skips the next character, so "\d" or "*m" does
            // not count.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0) return false;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            // A bracket counts only when it holds one of h, m or s repeated: "[hh]" and "[mm]" are
            // times, "[Red]" and "[$-804]" are skipped.
            if (!inner.isEmpty() && (inner.count(inner[0]) == inner.size()) &&
                (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                return true;
            i = close;
        } else {
            const QChar lower = c.toLower();
            // Outside brackets only d, m, y and h count; s alone does not.
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h') return true;
        }
    }
    return false;
}

}  // namespace pelmora::sheets
