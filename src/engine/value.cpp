/*
 * Sorts the field types into integer, floating and byte groups and converts between calendar
 * dates, times of day and floating day numbers, whose whole part counts days and whose fraction is
 * the time of day. Parsing builds a day number through daysFromCivil and encodeTime. Formatting
 * goes back through civilFromDays and the day's fraction. Both shift by kUnixEpochDay between
 * those day numbers and a count of days from 1970-01-01.
 */
#include "engine/value.h"

#include <cmath>
#include <cstdio>

#include "base/day_number.h"

namespace pelmora::engine {

// Accepts codes 1 through 12 only; 0 and anything above 12 are rejected.
bool isValidFieldType(uint8_t code) { return code >= 1 && code <= 12; }

bool isIntegerType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Boolean;
}

bool isFloatType(FieldType t) {
    return t == FieldType::Currency || t == FieldType::Float || t == FieldType::Date ||
           t == FieldType::DateTime || t == FieldType::Time;
}

bool isBytesType(FieldType t) {
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Blob;
}

const char* fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::String: return "String";
        case FieldType::Integer: return "Integer";
        case FieldType::SmallInt: return "SmallInt";
        case FieldType::AutoInc: return "AutoInc";
        case FieldType::Currency: return "Currency";
        case FieldType::Float: return "Float";
        case FieldType::Date: return "Date";
        case FieldType::DateTime: return "DateTime";
        case FieldType::Time: return "Time";
        case FieldType::Boolean: return "Boolean";
        case FieldType::Blob: return "Blob";
        case FieldType::Memo: return "Memo";
    }
    // Reached only for a value outside the named cases, such as one cast from an unchecked code.
    return "?";
}

namespace {

// Days from 0001-01-01 (proleptic Gregorian) to the given date, as in the classic algorithm.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The result counts days from 1970-01-01. The year is taken to start in March so that a leap
    // day falls at its end, and era splits years into 400-year cycles, rounding toward minus
    // infinity for negative years.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;  // days since 1970-01-01
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // Inverse of daysFromCivil: z counts days from 1970-01-01, and a March-based year is mapped
    // back so that January and February land in the following calendar year.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

// 1899-12-30 is day 0; 1970-01-01 is day 25569.
constexpr int64_t kUnixEpochDay = 25569;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12 because it indexes kDays; parseDateText checks the month's range before
    // calling.
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Reads at most maxDigits decimal digits from i and advances i past them; returns false when none
// were read. With maxDigits 4, "12345" yields 1234 and leaves i on the 5.
bool readNumber(std::string_view s, size_t& i, int& out, int maxDigits) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && int(i - start) < maxDigits) {
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    out = v;
    return i > start;
}

}  // namespace

double encodeDate(int year, int month, int day) {
    // Example: 1970-01-01 gives 0 from daysFromCivil, plus 25569, so day number 25569.
    return double(daysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochDay);
}

double encodeTime(int hour, int minute, int second, int msec) {
    // Example: 12:00:00.000 is 43200000 of 86400000 milliseconds, so 0.5.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

bool decodeDate(double dayNumber, int& year, int& month, int& day) {
    if (!IsDateDayNumber(dayNumber)) {
        year = month = day = 0;
        return false;
    }
    // floor drops the time fraction and rounds toward minus infinity, so a negative number still
    // maps to the day it falls in.
    civilFromDays(int64_t(std::floor(dayNumber)) - kUnixEpochDay, year, month, day);
    return true;
}

// Accepts leading blanks, a year of up to four digits, then month and day joined by the same
// separator, '-' or '/'. Optionally blanks and a time h:m or h:m:s may follow, with only blanks
// after it. dayNumber is written only on success.
bool parseDateText(std::string_view s, double& dayNumber) {
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < s.size() && s[i] == ' ') ++i;
    };
    skipBlanks();
    int y, m, d;
    if (!readNumber(s, i, y, 4) || i >= s.size() || (s[i] != '-' && s[i] != '/')) return false;
    char sep = s[i++];
    if (!readNumber(s, i, m, 2) || i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!readNumber(s, i, d, 2)) return false;
    // The month is checked before daysInMonth indexes its table by it.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
    double result = encodeDate(y, m, d);
    skipBlanks();
    if (i < s.size()) {
        int hh, mm, ss = 0;
        if (!readNumber(s, i, hh, 2) || i >= s.size() || s[i] != ':') return false;
        ++i;
        if (!readNumber(s, i, mm, 2)) return false;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!readNumber(s, i, ss, 2)) return false;
        }
        if (hh > 23 || mm > 59 || ss > 59) return false;
        result += encodeTime(hh, mm, ss);
        skipBlanks();
        if (i != s.size()) return false;
    }
    dayNumber = result;
    return true;
}

std::string formatDateText(double dayNumber, bool withTime) {
    int y, m, d;
    if (!decodeDate(dayNumber, y, m, d)) return {};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return withTime ? buf + (' ' + formatTimeText(dayNumber)) : buf;
}

std::string formatTimeText(double dayNumber) {
    if (!std::isfinite(dayNumber)) return {};
    double frac = dayNumber - std::floor(dayNumber);
    int64_t ms = int64_t(std::llround(frac * 86400000.0));
    // A fraction that rounds up to a full day would print 24:00:00, so it is held at the day's
    // last millisecond; milliseconds are then dropped by integer division.
    if (ms >= 86400000) ms = 86399999;
    int secs = int(ms / 1000);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

}  // namespace pelmora::engine
