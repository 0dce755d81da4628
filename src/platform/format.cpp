#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "platform/convert_error.h"

namespace pelmora {
namespace {

// A finite double as decimal digits: |value| = 0.digits × 10^point. `digits` has no trailing
// zeros and is empty for zero (which is never negative).
struct Decimal {
    bool negative = false;
    std::string digits;
    // For example, 123.45 is digits "12345", point 3; 0.001 is digits "1", point -2.
    int point = 0;
};

// Reads the scientific text of std::to_chars ("-1.2345e+02") into a Decimal.
Decimal parseScientific(const char* first, const char* last) {
    Decimal d;
    const char* p = first;
    if (p < last && *p == '-') {
        d.negative = true;
        ++p;
    }
    // Collects every character before 'e' except the point: "1.2345e+02" gives "12345".
    for (; p < last && *p != 'e'; ++p) {
        if (*p != '.') d.digits += *p;
    }
    int exponent = 0;
    if (p < last) {
        ++p;
        // std::from_chars does not accept a leading '+', so it is stepped over; a '-' is read by
        // from_chars itself.
        if (p < last && *p == '+') ++p;
        std::from_chars(p, last, exponent);
    }
    // Scientific text is d.ddd×10^e, which is 0.dddd×10^(e+1), so exponent 2 gives point 3.
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Zero has no digits left; resetting the sign and point makes -0.0 and 0.0 the same Decimal.
    if (d.digits.empty()) {
        d.negative = false;
        d.point = 0;
    }
    return d;
}

// The decimal value of a finite double as the program reads it: 15 significant digits.
Decimal decimalOf(double value) {
    char buf[64];
    // 14 digits after the point make 15 significant digits, correctly rounded by to_chars:
    // 1.9999999999999998 becomes "2.00000000000000e+00", then digits "2".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    return parseScientific(buf, r.ptr);
}

Decimal shortestDecimalOf(double value) {
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return parseScientific(buf, r.ptr);
}

enum class Rounding { HalfAwayFromZero, Floor };

// A decimal value cut to a fixed number of fraction digits.
struct Fixed {
    bool negative = false;
    std::string integer;   // without leading zeros; empty when the integer part is 0
    std::string fraction;  // exactly the number of decimals asked for

    bool isZero() const {
        return integer.empty() &&
               std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
    }
};

Fixed toFixed(const Decimal& d, int decimals, Rounding rounding) {
    decimals = std::max(decimals, 0);
    const auto size = static_cast<int>(d.digits.size());
    std::string integer, fraction;
    // Splits the digits at the point and pads with zeros: "12345" with point 3 gives integer "123"
    // and fraction "45"; "12" with point 5 gives integer "12000"; "5" with point -1 gives fraction
    // "05", that is 0.05.
    if (d.point > 0) {
        integer = d.digits.substr(0, static_cast<size_t>(std::min(d.point, size)));
        integer.append(static_cast<size_t>(std::max(d.point - size, 0)), '0');
        if (d.point < size) fraction = d.digits.substr(static_cast<size_t>(d.point));
    } else {
        fraction.assign(static_cast<size_t>(-d.point), '0');
        fraction += d.digits;
    }

    // kept is the integer and fraction digits run together with exactly `decimals` fraction
    // digits; rest holds the cut-off digits that decide rounding.
    std::string kept = integer;
    std::string rest;
    if (static_cast<int>(fraction.size()) > decimals) {
        kept += fraction.substr(0, static_cast<size_t>(decimals));
        rest = fraction.substr(static_cast<size_t>(decimals));
    } else {
        kept += fraction;
        kept.append(static_cast<size_t>(decimals) - fraction.size(), '0');
    }

    bool up = false;
    if (rounding == Rounding::HalfAwayFromZero) {
        // Only the first cut digit matters: 2.675 is "2675" with point 1, so kept is "267" and
        // rest "5", which rounds up to 268.
        up = !rest.empty() && rest.front() >= '5';
    } else {
        // Flooring a positive value only truncates; a negative one with any non-zero cut digit
        // moves one unit further from zero: -1.151 has kept "115" and rest "1", so it becomes
        // -1.16.
        up = d.negative && std::any_of(rest.begin(), rest.end(), [](char c) { return c != '0'; });
    }
    if (up) {
        // Adds one to the last kept digit with carry; all nines grow a leading '1', so "999"
        // becomes "1000".
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[i - 1];
        }
    }

    Fixed f;
    f.fraction = kept.substr(kept.size() - static_cast<size_t>(decimals));
    f.integer = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
    // Leading zeros are stripped, so the integer part of a value below 1 is empty.
    f.integer.erase(0, std::min(f.integer.find_first_not_of('0'), f.integer.size()));
    // A result of all zeros drops the sign, so -0.004 at two decimals is "0.00".
    f.negative = d.negative && !f.isZero();
    return f;
}

// The nearest double to `f`; `unchanged` when there is none (rounding the largest doubles up).
double toDouble(const Fixed& f, double unchanged) {
    std::string text = f.negative ? "-" : "";
    text += f.integer.empty() ? "0" : f.integer;
    if (!f.fraction.empty()) text += '.' + f.fraction;
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports result_out_of_range when rounding pushed the text past the largest
    // double; the caller's fallback is returned then.
    return r.ec == std::errc() ? value : unchanged;
}

// Widths and precisions beyond this are taken as a broken format.
constexpr int kMaxPrintfField = 1000;
// More fraction digits than any double has (its smallest value has 324 zeros after the point,
// then 15 digits): rounding or flooring to more changes nothing.
constexpr int kMaxDecimals = 340;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// NaN and the infinities as the classic converters write them; empty for finite values.
QString nonFiniteText(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return {};
}

// The general layout of FloatToStr: plain up to `maxIntegerDigits` integer digits and down to
// 0.0001, otherwise "dE±x".
QString generalText(const Decimal& d, int maxIntegerDigits) {
    if (d.digits.empty()) return QStringLiteral("0");
    std::string text = d.negative ? "-" : "";
    // The exponent form is used above the integer-digit limit or below 0.0001. 0.00001 has point
    // -4, giving "1E-5"; 1e15 has point 16, which is over 15, giving "1E15"; 0.0001 has point -3
    // and stays plain.
    if (d.point > maxIntegerDigits || d.point < -3) {
        text += d.digits.front();
        if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
        text += 'E' + std::to_string(d.point - 1);
    } else if (d.point <= 0) {
        // Zeros are padded after the point: "15" with point -2 gives "0.0015".
        text += "0." + std::string(static_cast<size_t>(-d.point), '0') + d.digits;
    } else {
        // Asks for exactly as many decimals as the digits reach, so toFixed only splits here and
        // never rounds.
        const Fixed f = toFixed(d, std::max(static_cast<int>(d.digits.size()) - d.point, 0),
                                Rounding::HalfAwayFromZero);
        text += f.integer;
        if (!f.fraction.empty()) text += '.' + f.fraction;
    }
    return QString::fromLatin1(text);
}

// One section of a FormatFloat format, taken apart.
struct Section {
    enum class Kind { IntegerDigit, FractionDigit, Point, Literal };
    struct Token {
        Kind kind;
        QString literal;
    };
    std::vector<Token> tokens;
    bool thousands = false;
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;   // placeholders from the first integer '0' to the point
    int decimals = 0;           // fraction placeholders
    int minFractionDigits = 0;  // up to and including the last fraction '0'
};

Section parseSection(const QString& text) {
    Section s;
    bool pointSeen = false;
    int firstIntegerZero = -1;
    const auto literal = [&s](const QString& t) {
        if (!s.tokens.empty() && s.tokens.back().kind == Section::Kind::Literal) {
            s.tokens.back().literal += t;
        } else {
            s.tokens.push_back({Section::Kind::Literal, t});
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A quote runs to the next quote of the same kind or to the end of the section; its
        // contents become literal text and the quotes are dropped.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            literal(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (pointSeen) {
                s.tokens.push_back({Section::Kind::FractionDigit, {}});
                ++s.decimals;
                // minFractionDigits follows the last '0' seen, so in "0.0#0" it is 3 and the '#'
                // between them is always shown.
                if (c == u'0') s.minFractionDigits = s.decimals;
            } else {
                if (c == u'0' && firstIntegerZero < 0) firstIntegerZero = s.integerPlaceholders;
                s.tokens.push_back({Section::Kind::IntegerDigit, {}});
                ++s.integerPlaceholders;
            }
        } else if (c == u'.') {
            // Only the first point becomes a token; a later one adds nothing, and the placeholders
            // after it still count as fraction digits.
            if (!pointSeen) s.tokens.push_back({Section::Kind::Point, {}});
            pointSeen = true;
        } else if (c == u',') {
            // A comma only switches grouping on; its position does not matter and it adds no text.
            s.thousands = true;
        } else {
            literal(QString(c));
        }
    }
    // In "#,##0" the first '0' is the fourth of four placeholders, so at least one integer digit
    // is always shown.
    if (firstIntegerZero >= 0) s.minIntegerDigits = s.integerPlaceholders - firstIntegerZero;
    return s;
}

// Writes the digits of `f` (its sign aside) into the section's layout.
QString renderSection(const Section& s, const Fixed& f) {
    std::string integer = f.integer;
    // Zero-pads up to minIntegerDigits, so a value below 1 with a '0' placeholder gets "0".
    if (static_cast<int>(integer.size()) < s.minIntegerDigits) {
        integer.insert(0, static_cast<size_t>(s.minIntegerDigits) - integer.size(), '0');
    }
    const auto n = static_cast<int>(integer.size());
    // Precondition: f.fraction holds s.decimals digits, as toFixed gives when asked for
    // s.decimals. Fraction digits are shown up to the last non-zero one but never fewer than
    // minFractionDigits: with "0.0##", fraction "500" shows "5" and "560" shows "56".
    int shownFraction = s.minFractionDigits;
    for (int i = s.decimals - 1; i >= shownFraction; --i) {
        if (f.fraction[static_cast<size_t>(i)] != '0') {
            shownFraction = i + 1;
            break;
        }
    }

    QString out;
    // A separator follows a digit when a non-zero multiple of three digits remains: with seven
    // digits it comes after indices 0 and 3, giving "1,234,567".
    const auto putIntegerDigit = [&](int index) {
        out += QLatin1Char(integer[static_cast<size_t>(index)]);
        const int remaining = n - 1 - index;
        if (s.thousands && remaining > 0 && remaining % 3 == 0) out += u',';
    };
    int integerPlaceholder = 0;
    int fractionPlaceholder = 0;
    for (const Section::Token& t : s.tokens) {
        switch (t.kind) {
            case Section::Kind::Literal:
                out += t.literal;
                break;
            case Section::Kind::IntegerDigit: {
                // j lines the placeholders up with the right end of the digits. The first
                // placeholder also writes every surplus digit in front of it; later ones write
                // their own digit only if the value reaches that far. So "##0" with "7" writes
                // only at the third placeholder.
                const int j = n - s.integerPlaceholders + integerPlaceholder;
                if (integerPlaceholder == 0) {
                    for (int k = 0; k <= j; ++k) putIntegerDigit(k);
                } else if (j >= 0) {
                    putIntegerDigit(j);
                }
                ++integerPlaceholder;
                break;
            }
            case Section::Kind::Point:
                // With no integer placeholders at all, the integer digits are written at the
                // point, so ".00" still shows them.
                if (s.integerPlaceholders == 0) {
                    for (int k = 0; k < n; ++k) putIntegerDigit(k);
                }
                if (shownFraction > 0) out += u'.';
                break;
            case Section::Kind::FractionDigit:
                if (fractionPlaceholder < shownFraction) {
                    out += QLatin1Char(f.fraction[static_cast<size_t>(fractionPlaceholder)]);
                }
                ++fractionPlaceholder;
                break;
        }
    }
    return out;
}

// The format split at the semicolons outside quotes; at most three sections.
std::vector<QString> splitSections(const QString& format) {
    // Starts with one section so a format without ';' yields exactly one; the scan stops at the
    // third unquoted ';' and the rest is dropped.
    std::vector<QString> sections(1);
    QChar quote;
    for (const QChar c : format) {
        if (quote.isNull() && c == u';') {
            if (sections.size() == 3) break;
            sections.emplace_back();
            continue;
        }
        // Semicolons inside quotes stay in the section, and the quotes are kept for parseSection
        // to read.
        if (quote.isNull() && (c == u'\'' || c == u'"')) {
            quote = c;
        } else if (c == quote) {
            quote = QChar();
        }
        sections.back() += c;
    }
    return sections;
}

}  // namespace

QString FormatFloat(const QString& format, double value) {
    if (const QString special = nonFiniteText(value); !special.isEmpty()) return special;
    const std::vector<QString> sections = splitSections(format);
    const auto pick = [&sections](size_t wanted) {
        // Falls back to the first section when the wanted one is absent or empty.
        return wanted < sections.size() && !sections[wanted].isEmpty() ? wanted : size_t{0};
    };

    // 0 for positive values, 1 for negative, 2 for zero, so an exact zero goes straight to the
    // zero section when there is one.
    const size_t first = value > 0 ? 0 : value < 0 ? 1 : 2;
    size_t chosen = pick(first);
    // Only reached when the first section is empty, since pick returns 0 for every other miss.
    if (sections[chosen].isEmpty()) return FloatToStr(value);
    Section section = parseSection(sections[chosen]);
    // Rounded with the chosen section's own decimals, which decides whether the value counts as
    // zero: 0.004 with "0.00;;'nil'" rounds to zero and shows "nil".
    Fixed fixed = toFixed(decimalOf(value), section.decimals, Rounding::HalfAwayFromZero);
    if (fixed.isZero() && first != 2) {
        chosen = pick(2);
        section = parseSection(sections[chosen]);
        // The zero section renders a true zero without sign; when no zero section exists, pick
        // gives 0 and the first section shows the zero.
        fixed = toFixed(Decimal{}, section.decimals, Rounding::HalfAwayFromZero);
    }
    QString text = renderSection(section, fixed);
    // Only the first section gets a '-'; a negative section is written as it stands.
    if (fixed.negative && chosen == 0) text.prepend(u'-');
    return text;
}

QString FloatToStr(double value) {
    if (const QString special = nonFiniteText(value); !special.isEmpty()) return special;
    return generalText(decimalOf(value), 15);
}

QString ShortestFloatText(double value) {
    if (const QString special = nonFiniteText(value); !special.isEmpty()) return special;
    return generalText(shortestDecimalOf(value), 17);
}

QString FormatPrintf(const char* format, double value) {
    const QString text = QString::fromUtf8(format);
    // The exception is built only when it is thrown.
    const auto invalid = [&text]() {
        return ConvertError("Format '" + text.toStdString() +
                            "' invalid or incompatible with argument");
    };
    QString out;
    bool converted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        if (++i < text.size() && text[i] == u'%') {
            out += u'%';
            continue;
        }
        bool left = false;
        if (i < text.size() && text[i] == u'-') {
            left = true;
            ++i;
        }
        const auto number = [&](int& field) {
            while (i < text.size() && isAsciiDigit(text[i])) {
                field = field * 10 + text[i++].digitValue();
                // The cap keeps field from overflowing and rules out huge padding.
                if (field > kMaxPrintfField) throw invalid();
            }
        };
        int width = 0;
        number(width);
        // Without '.' the precision is 2; a '.' with no digits gives 0.
        int precision = 2;
        if (i < text.size() && text[i] == u'.') {
            precision = 0;
            ++i;
            number(precision);
        }
        // Refuses a second conversion, and a '%' at the end with no type letter.
        if (converted || i >= text.size()) throw invalid();
        const QChar type = text[i].toLower();
        if (type != u'f' && type != u'n') throw invalid();
        converted = true;

        QString shown = nonFiniteText(value);
        if (shown.isEmpty()) {
            const Fixed f = toFixed(decimalOf(value), precision, Rounding::HalfAwayFromZero);
            // %.2n renders through the section "#,0.00" and %.2f through "0.00", so grouping and
            // rounding match FormatFloat.
            QString digits = type == u'n' ? QStringLiteral("#,0") : QStringLiteral("0");
            if (precision > 0) digits += u'.' + QString(precision, u'0');
            shown = renderSection(parseSection(digits), f);
            if (f.negative) shown.prepend(u'-');
        }
        // QString justification pads with blanks and never truncates, so a text wider than width
        // is kept whole.
        out += left ? shown.leftJustified(width) : shown.rightJustified(width);
    }
    return out;
}

double RoundTo(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // Decimals beyond kMaxDecimals are capped, which changes nothing; toFixed treats a negative
    // count as 0. If the rounded text leaves the double range, the value comes back unchanged.
    return toDouble(
        toFixed(decimalOf(value), std::min(decimals, kMaxDecimals), Rounding::HalfAwayFromZero),
        value);
}

double FloorTo(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    return toDouble(toFixed(decimalOf(value), std::min(decimals, kMaxDecimals), Rounding::Floor),
                    value);
}

double FloorCents(double value) { return FloorTo(value, 2); }

int64_t UnitsToWholeCents(int64_t units) {
    // For -150 the remainder is -50, so the result is -1 - 1 = -2 cents; C++ division truncates
    // toward zero and the remainder keeps the dividend's sign.
    const int64_t rest = units % 100;  // without adding first, so the ends of the range cannot overflow
    return units / 100 + (rest >= 50 ? 1 : rest <= -50 ? -1 : 0);
}

double UnitsToCents(int64_t units) {
    const int64_t cents = UnitsToWholeCents(units);
    return cents == 0 ? 0.0 : double(cents) / 100.0;
}

double UnitsFloorCents(int64_t units) {
    // Truncating division, plus one step down for a negative remainder, gives the floor: -1
    // becomes 0 - 1 = -1 cent.
    const int64_t cents = units / 100 - (units % 100 < 0 ? 1 : 0);
    return cents == 0 ? 0.0 : double(cents) / 100.0;
}

int64_t FloorShares(double value) {
    if (std::isnan(value)) return 0;
    const double floored = FloorTo(value, 0);
    // 2^63 is exact as a double; anything from there on does not fit.
    constexpr double limit = 9223372036854775808.0;
    // The comparison is done in double before the cast, since converting a double at or past 2^63
    // to int64_t is undefined behaviour.
    if (floored >= limit) return std::numeric_limits<int64_t>::max();
    // -2^63 itself fits, so only values below it saturate.
    if (floored < -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(floored);
}

int64_t MoneyUnits(double amount) {
    if (std::isnan(amount)) return 0;
    const double scaled = amount * 10000.0;
    constexpr double limit = 9223372036854775808.0;
    if (scaled >= limit) return std::numeric_limits<int64_t>::max();
    if (scaled <= -limit) return -std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(std::llround(scaled), -std::numeric_limits<int64_t>::max());
}

bool IsMoneyAmount(double value) { return std::isfinite(value) && std::fabs(value) <= kMoneyLimit; }

MoneySum& MoneySum::add(int64_t units) {
    int64_t sum = 0;
    // Once overflowed, the sum stays frozen at its end.
    if (overflowed_) return *this;
    // INT64_MIN counts as overflow too, so the sum stays within ±INT64_MAX and can always be
    // negated.
    if (__builtin_add_overflow(units_, units, &sum) || sum == std::numeric_limits<int64_t>::min()) {
        overflowed_ = true;
        // Saturates in the direction of the addend.
        units_ = units > 0 ? std::numeric_limits<int64_t>::max()
                           : -std::numeric_limits<int64_t>::max();
        return *this;
    }
    units_ = sum;
    return *this;
}

MoneySum& MoneySum::addMoney(double amount) {
    add(MoneyUnits(amount));
    // NaN adds 0, and a value just past kMoneyLimit may still fit, so the range check sets the
    // flag itself.
    if (!IsMoneyAmount(amount)) overflowed_ = true;
    return *this;
}

MoneySum& MoneySum::subtract(int64_t units) {
    // -INT64_MIN does not exist; it is past the range anyway.
    if (units == std::numeric_limits<int64_t>::min()) {
        overflowed_ = true;
        units_ = std::numeric_limits<int64_t>::max();
        return *this;
    }
    return add(-units);
}

double MoneyOfUnits(int64_t units) { return double(units) / 10000.0; }

}  // namespace pelmora
