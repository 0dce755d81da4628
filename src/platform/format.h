#pragma once
// The one place where numbers become display texts and where amounts are rounded or floored:
// grid and report formats, status texts, printf-style texts and exports all go through here.
//
// Decimal rule. A double is first read as its decimal value to 15 significant digits (the
// correctly rounded 15-digit text, as the classic converters show a number); rounding and
// flooring then work on that decimal text. So 1.005, 2.675 and 1.1 × 1.15 round the way the
// user reads them (1.01, 2.68, 1.27 at two decimals), 0.29 floors to 0.29 and not to 0.28, and
// noise below the 15th digit never shows: 1.9999999999999998 is 2 and 0.7 / 10 × 700 is 49.
// Rounding is half away from zero. A negative value that rounds to zero is shown without its
// minus sign ("0.00", never "-0.00").

#include <QString>
#include <cstdint>

namespace pelmora {

// A number as a format text describes it (the classic FormatFloat). Up to three sections
// separated by ';': positive;negative;zero. The first section alone serves every value, with a
// '-' put in front of negative ones; a present, non-empty negative section is used for negative
// values instead, without a sign of its own (",0.00;,0.00" shows -5 as "5.00"); a present,
// non-empty zero section is used for values that round to zero in the section chosen first.
// Within a section:
//   0   a digit, or "0" when the value has none there;
//   #   a digit, or nothing when the value has none there (leading zeros and zeros at the end
//       of the fraction are left out);
//   .   the decimal point (the first one; later ones are ignored); the value is rounded to as
//       many decimals as placeholders follow it; the point is left out when no fraction digit
//       is shown;
//   ,   anywhere in the section: thousands separators in the integer part;
//   '…' or "…"   literal text, copied without the quotes;
//   any other character (￥, 差额合计：, %, E) is copied as it stands; there is no scientific
//       form and no scaling by '%'.
// Integer digits beyond the placeholders all go where the first placeholder stands. An empty
// format or an empty first section gives FloatToStr of the value. NaN and infinities give
// "NAN", "INF" and "-INF".
QString FormatFloat(const QString& format, double value);

// The classic general format: at most 15 significant digits, no trailing zeros; the plain form
// for values from 0.0001 up to 15 integer digits, otherwise the exponent form without '+' and
// without leading zeros ("1E15", "1.5E-7", "1E-5"). 0.1 gives "0.1", 1234.56 "1234.56".
QString FloatToStr(double value);

// The shortest decimal text that reads back as the same double (up to 17 significant digits),
// laid out as FloatToStr does but with up to 17 integer digits in the plain form. For results
// that must show the exact stored number (0.1 + 0.2 gives "0.30000000000000004").
QString ShortestFloatText(double value);

// A printf-style text with one conversion "%[-][width][.precision]f" (or 'n', which adds
// thousands separators): the value with `precision` decimals (2 when not given), rounded by the
// decimal rule, right-aligned in `width` characters ('-': left-aligned). Other text is copied;
// "%%" gives "%". "%8.2f" of 3.14159 gives "    3.14", of -2.5 "   -2.50". A format with any
// other conversion, or with more than one, throws ConvertError.
QString FormatPrintf(const char* format, double value);

// Rounds half away from zero to `decimals` fraction digits (0 or more; fewer count as 0) by
// the decimal rule and returns the nearest double to the result.
double RoundTo(double value, int decimals);
// Rounds down (towards minus infinity) to `decimals` fraction digits by the decimal rule:
// FloorTo(1.15, 2) is 1.15, FloorTo(2.675, 2) is 2.67, FloorTo(-1.151, 2) is -1.16.
double FloorTo(double value, int decimals);
// Whole cents: FloorTo(value, 2).
double FloorCents(double value);
// Whole shares: FloorTo(value, 0) as an integer; NaN gives 0, values beyond the range of
// int64_t give its nearest end.
int64_t FloorShares(double value);

// Amounts in whole ten-thousandths, the currency precision of the data file: for sums of many
// amounts that must not drift and for comparing amounts exactly. MoneyUnits(0.1) is 1000,
// MoneyUnits(-2.00005) is -20001 (half away from zero); NaN gives 0 and values beyond the range
// of int64_t its nearest end (the low end is -INT64_MAX, so an amount can always be negated).
int64_t MoneyUnits(double amount);
// The largest amount the currency of the data file holds: ±922,337,203,685,477.5807, the range
// within which MoneyUnits is exact.
inline constexpr double kMoneyLimit = 922337203685477.5807;
// A finite number within ±kMoneyLimit: what an amount typed, imported or stored may be. NaN,
// the infinities and 1e20 are not.
bool IsMoneyAmount(double value);
// A sum of ten-thousandths that notices when it leaves the range of int64_t: from then on the
// sum stays at the nearest end and overflowed() says so, so that a total past what can be held
// is reported instead of wrapping round. Every sum of MoneyUnits goes through it.
class MoneySum {
public:
    MoneySum& add(int64_t units);
    // Adds MoneyUnits(amount); an amount that is no money amount (IsMoneyAmount) cannot be
    // summed truly and counts as leaving the range.
    MoneySum& addMoney(double amount);
    MoneySum& subtract(int64_t units);
    int64_t units() const { return units_; }
    bool overflowed() const { return overflowed_; }

private:
    int64_t units_ = 0;
    bool overflowed_ = false;
};
double MoneyOfUnits(int64_t units);
// A sum of ten-thousandths rounded half away from zero to whole cents: 123490 gives 1235.
int64_t UnitsToWholeCents(int64_t units);
// An amount rounded half away from zero to whole cents, counted in cents: 1.15 gives 115.
inline int64_t MoneyCents(double money) { return UnitsToWholeCents(MoneyUnits(money)); }
// A sum of ten-thousandths rounded half away from zero to whole cents, as an amount: 123490
// (12.349) gives 12.35, 1.15 summed as 11500 stays 1.15, -50 (-0.005) gives -0.01.
double UnitsToCents(int64_t units);
// A sum of ten-thousandths floored (towards minus infinity) to whole cents, as an amount: 123490
// (12.349) gives 12.34, -1 (-0.0001) gives -0.01, -100 stays -0.01.
double UnitsFloorCents(int64_t units);

}  // namespace pelmora
