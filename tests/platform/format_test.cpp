/*
 * Fixes how numbers are written and how money is summed. FormatFloat follows section formats of
 * the form positive;negative;zero, with 0 and # placeholders, comma grouping and quoted literals.
 * FloatToStr and ShortestFloatText write the general form, and FormatPrintf fills a single
 * printf-style float. RoundTo, FloorTo and FloorCents act on the number's 15-digit decimal value,
 * so 1.005 rounds up even though its binary value lies below it. MoneyUnits, MoneySum and the
 * cents functions keep amounts as int64 ten-thousandths that saturate at the ends of the range.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/convert_error.h"

namespace pelmora {
namespace {

struct FormatCase {
    QString format;
    double value;
    QString text;
};

void expectFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        // std::to_string prints six decimals, so very small values appear rounded in the trace;
        // the format string tells such cases apart.
        SCOPED_TRACE(c.format.toStdString() + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text);
    }
}

// Values computed at run time whose binary result lies just off the decimal one.
volatile double seven_tenths = 0.7;
// volatile forces a read at run time, so products such as one_point_one * 1.15 cannot be folded
// into a constant.
volatile double one_point_one = 1.1;

TEST(FormatFloat, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    // 0.125 is an exact half and rounds up to 0.13, while 1.005 and 2.675 round up because the
    // decimal value is used. Negative values mirror this, and 1e20 is written in full rather than
    // in exponent form.
    expectFormats({
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 2.675, "2.68"},
        {"0.00", one_point_one * 1.15, "1.27"},
        {"0.00", -2.675, "-2.68"},
        {"0.00", -0.005, "-0.01"},
        {"0.000", 1.2345, "1.235"},
        {"0.000", 2.0005, "2.001"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {",0.0000", 0.0044625, "0.0045"},
        {"0.00", 1e20, "100000000000000000000.00"},
    });
}

TEST(FormatFloat, ShowsAValueThatRoundsToZeroWithoutASign) {
    // A value that rounds to zero loses its minus sign, even when a negative section exists.
    // -0.0005 at three decimals rounds to -0.001 and keeps the sign.
    expectFormats({
        {"0.00", -0.001, "0.00"},
        {"0.00", 0.0, "0.00"},
        {"0.00", -0.0, "0.00"},
        {"0.00;-0.00", -0.004, "0.00"},
        {"0.000;-0.000", -0.0005, "-0.001"},
    });
}

TEST(FormatFloat, ChoosesThePositiveNegativeOrZeroSection) {
    // The section is chosen after rounding, so ±0.004 at two decimals takes the zero section. The
    // negative section supplies its own sign, so ",0.00;,0.00" writes -1234.5 with no minus. ''
    // makes the zero section print nothing.
    expectFormats({
        {"0.00;-0.00", -1234.5, "-1234.50"},
        {",0.00;-,0.00", -1234.5, "-1,234.50"},
        {",0.00;,0.00", -1234.5, "1,234.50"},
        {"0.00;-0.00;''", 0.0, ""},
        {"0.00;-0.00;''", 0.004, ""},
        {"0.00;-0.00;''", -0.004, ""},
        {"0.00;-0.00;''", 1.0, "1.00"},
        {"#,##0.00;(#,##0.00);'-'", -1234.5, "(1,234.50)"},
        {"#,##0.00;(#,##0.00);'-'", 0.0, "-"},
        {"#,##0.00;(#,##0.00);'-'", 1234.5, "1,234.50"},
        {"0.00;-0.00;", 0.0, "0.00"},  // an empty zero section falls back to the first
        {"0.00;;零", -3.0, "-3.00"},   // so does an empty negative section, with its sign
        {"0.00;;零", 0.0, "零"},
        {"0.00;'<'0.00'>';0", -0.001, "0"},
    });
}

TEST(FormatFloat, GroupsThousandsWhenTheFormatHasAComma) {
    // A comma anywhere in the section turns grouping on, even after the decimals. Grouping runs
    // after rounding, so 999.995 becomes 1,000.00, while "###0.00" with no comma writes 12345.68
    // ungrouped.
    expectFormats({
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {",0.00;-,0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0.00", 100.0, "100.00"},
        {"#,##0.00", 1000.0, "1,000.00"},
        {"#,##0.00", 999.995, "1,000.00"},
        {"#,##0.00", -999.995, "-1,000.00"},
        {"#,##0.00", 123456789012.0, "123,456,789,012.00"},
        {"###0.00;-###0.00", 12345.678, "12345.68"},
        {"0.00,", 1234.5, "1,234.50"},
    });
}

TEST(FormatFloat, CopiesLiteralText) {
    // Double- and single-quoted text and unquoted CJK text are copied as is. A quoted ';' does not
    // split sections, and '%' is copied without scaling the value. A '-' between placeholders
    // splits the digits, so 123 becomes 1-23.
    expectFormats({
        {"￥#,##0.00;￥-#,##0.00", -1234.5, "￥-1,234.50"},
        {"￥#,##0.00;￥-#,##0.00", 1234.5, "￥1,234.50"},
        {"￥,0.00;-￥,0.00", -5.0, "-￥5.00"},
        {"￥#,##0.00", -5.0, "-￥5.00"},  // the sign goes in front of everything
        {"\"差额合计：\"#,##0.00", 1234.5, "差额合计：1,234.50"},
        {"差额合计：#,##0.00", 1234.5, "差额合计：1,234.50"},
        {"'0.00;'0.00", 1.0, "0.00;1.00"},
        {"0.00%", 12.345, "12.35%"},
        {"0-00", 123.0, "1-23"},
        {"'Total: '0.00", 2.5, "Total: 2.50"},
    });
}

TEST(FormatFloat, FillsZeroAndHashPlaceholders) {
    // '#' writes no digit where the value has none, so zero with "#" is empty, 0.5 with "#.##" is
    // ".5" and 2.0 with "0.##" is "2". Optional decimals are dropped only while they are zero.
    expectFormats({
        {"00000", 42.0, "00042"},
        {"#", 0.0, ""},
        {"#.##", 1.5, "1.5"},
        {"#.##", 0.5, ".5"},
        {"0.##", 2.0, "2"},
        {"0.0#", 2.1, "2.1"},
        {"0.0#", 2.123, "2.12"},
        {".00", 12.5, "12.50"},
        {"0", 123456.0, "123456"},
        {"0.00.0", 1.25, "1.250"},  // a second point is ignored
    });
}

TEST(FormatFloat, FallsBackToTheGeneralFormAndNamesNonFiniteValues) {
    // An empty format, or an empty first section, falls back to the general form that FloatToStr
    // writes. Non-finite values are named, with a minus for negative infinity.
    expectFormats({
        {"", 1234.56, "1234.56"},
        {";0.00", 2.5, "2.5"},
        {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {"0.00", std::numeric_limits<double>::infinity(), "INF"},
        {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
    });
}

TEST(FloatToStr, WritesAtMostFifteenSignificantDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},
        {1234.56, "1234.56"},
        {100.0, "100"},
        {-0.5, "-0.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {2.675, "2.675"},
        {1.0 / 3.0, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-2.5e20, "-2.5E20"},
    };
    // With 15 significant digits, 0.1 + 0.2 is written as 0.3 and 1/3 as fifteen threes. The
    // exponent form starts below 0.0001 and from 1E15 upwards; 123456789012345678 rounds its
    // mantissa to 1.23456789012346E17. Negative zero gives "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), QString::fromLatin1(c.text));
    }
}

TEST(ShortestFloatText, WritesTheDigitsThatReadBackAsTheSameNumber) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {0.1, "0.1"},
        {1234.56, "1234.56"},
        {-48.99999999999999, "-48.99999999999999"},
        {1e16, "10000000000000000"},
        {1e17, "1E17"},
        {0.00001, "1E-5"},
    };
    // Unlike FloatToStr, the digits here are as many as reading the text back to the same double
    // needs, up to 17 for 0.1 + 0.2. Plain form lasts up to 1e16, and exponent form starts at
    // 1e17.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortestFloatText(c.value), QString::fromLatin1(c.text));
    }
}

TEST(FormatPrintf, RightAlignsFixedDecimalsRoundedOnTheDecimalValue) {
    const struct {
        const char* format;
        double value;
        QString text;
    } cases[] = {
        {"%8.2f", 3.14159, "    3.14"},
        {"%8.2f", -2.5, "   -2.50"},
        {"%8.2f", 1.005, "    1.01"},
        {"%8.2f", -0.001, "    0.00"},
        {"%8.2f", 123456789.0, "123456789.00"},  // wider than asked: nothing is cut
        {"%10.2f", 100.0 / 3.0, "     33.33"},
        {"%15.2f", 1234567.891, "     1234567.89"},
        {"%8.2fM", 1.5, "    1.50M"},
        {"%-8.2f|", 1.5, "1.50    |"},
        {"%.3f", 2.0005, "2.001"},
        {"%.0f", 2.5, "3"},
        {"%f", 1.0, "1.00"},
        {"%12.2n", 1234567.891, "1,234,567.89"},
        {"%5.1f%%", 12.34, " 12.3%"},
        {"大小：%8.2f", 2.0, "大小：    2.00"},
        {"%8.2f", std::numeric_limits<double>::quiet_NaN(), "     NAN"},
    };
    // Width pads on the left, '-' pads on the right, and a longer result is never cut. %f without
    // precision gives two decimals, and %n groups thousands. %% and surrounding text are copied,
    // and NaN is padded to the width like a number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatPrintf(c.format, c.value), c.text);
    }
}

TEST(FormatPrintf, ThrowsConvertErrorOnAFormatItCannotFill) {
    // Non-float conversions, a second conversion, a lone or unfinished % and a width of 2000 all
    // throw rather than produce text.
    for (const char* format : {"%d", "%s", "%8.2f %8.2f", "%", "%8.2", "%2000.2f"}) {
        SCOPED_TRACE(format);
        EXPECT_THROW(FormatPrintf(format, 1.0), ConvertError);
    }
}

TEST(RoundTo, RoundsHalfAwayFromZeroOnTheDecimalValue) {
    const struct {
        double value;
        int decimals;
        double rounded;
    } cases[] = {
        {1.005, 2, 1.01},    {2.675, 2, 2.68}, {-2.675, 2, -2.68}, {0.125, 2, 0.13},
        {1234.5, 0, 1235.0}, {-0.5, 0, -1.0},  {1.2345, 3, 1.235}, {-0.004, 2, 0.0},
        {99.995, 2, 100.0},  {7.0, 2, 7.0},    {1.25, -1, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(RoundTo(c.value, c.decimals), c.rounded);
    }
    // -0.004 rounds to positive zero, not negative zero.
    EXPECT_FALSE(std::signbit(RoundTo(-0.004, 2)));
    // A huge count of decimals gives the value back unchanged instead of overflowing when scaling.
    EXPECT_EQ(RoundTo(1.5, std::numeric_limits<int>::max()), 1.5);
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(RoundTo(largest, 2), largest);  // its 15-digit value lies beyond every double
}

TEST(FloorTo, FloorsTheDecimalValueNotItsBinaryNeighbour) {
    const struct {
        double value;
        double floored;
    } cents[] = {
        {1.15, 1.15},
        {0.29, 0.29},
        {2.675, 2.67},
        {1234.5678, 1234.56},
        {1.9999999999999998, 2.0},  // 2.00000000000000 to 15 digits
        {1.999, 1.99},
        {-1.151, -1.16},
        {-1.15, -1.15},
        {0.0, 0.0},
        {0.004, 0.0},
    };
    // FloorCents must agree with FloorTo(value, 2) on every case. 1.15 stays 1.15 although its
    // binary value lies below it. 1.9999999999999998 is 2.00000000000000 to 15 digits, so it
    // floors to 2.0. Negative values floor towards minus infinity, so -1.151 gives -1.16.
    for (const auto& c : cents) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(FloorCents(c.value), c.floored);
        EXPECT_EQ(FloorTo(c.value, 2), c.floored);
    }
    EXPECT_EQ(FloorTo(2.0005, 3), 2.0);
    EXPECT_EQ(FloorTo(0.7, 0), 0.0);
}

TEST(FloorShares, CountsWholeShares) {
    const struct {
        double value;
        int64_t shares;
    } cases[] = {
        {seven_tenths / 10 * 700, 49},
        {48.9999, 48},
        {100.0, 100},
        {-0.5, -1},
        {0.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
    };
    // The run-time product that should be 49 counts 49 whole shares, while 48.9999 counts 48. -0.5
    // floors to -1, NaN gives 0, and out-of-range values saturate at the int64 ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        EXPECT_EQ(FloorShares(c.value), c.shares);
    }
}

TEST(MoneyUnits, KeepsAmountsInWholeTenThousandths) {
    const struct {
        double amount;
        int64_t units;
    } cases[] = {
        {0.1, 1000},
        {0.1 + 0.2, 3000},
        {-2.00005, -20001},
        {1293.5, 12935000},
        {6.4675, 64675},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, -std::numeric_limits<int64_t>::max()},  // so that negating it cannot overflow
    };
    // Each unit is a ten-thousandth, rounded half away from zero: -2.00005 gives -20001, and 0.1 +
    // 0.2 gives exactly 3000.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount));
        EXPECT_EQ(MoneyUnits(c.amount), c.units);
    }
    // Ten thousand additions of a cent that a double would drift on add up exactly.
    int64_t sum = 0;
    for (int i = 0; i < 10000; ++i) sum += MoneyUnits(0.01);
    // 10000 additions of 100 units make 1000000 units, which MoneyOfUnits returns as exactly
    // 100.0.
    EXPECT_EQ(MoneyOfUnits(sum), 100.0);
}

TEST(MoneyUnits, ASumPastTheRangeIsReportedAndStaysAtItsEnd) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    // add and subtract take units while addMoney takes an amount, and each returns the sum so
    // calls can be chained. A result beyond the range stays at +max or -max and sets overflowed.
    MoneySum two;
    two.addMoney(1e20).addMoney(1e20);  // what a goods import with cost "1e20" used to add
    EXPECT_TRUE(two.overflowed());
    EXPECT_EQ(two.units(), top);

    MoneySum down;
    down.addMoney(-1e300).subtract(1);
    EXPECT_TRUE(down.overflowed());
    EXPECT_EQ(down.units(), -top);

    MoneySum sticky;  // once past the range, coming back in does not hide it
    sticky.add(top).add(1).add(-top);
    EXPECT_TRUE(sticky.overflowed());

    MoneySum exact;
    // Worked through: top - 1 + 1 reaches top without passing it, minus top gives 0, 12.345 adds
    // 123450 units, and 0.005 removes 50, leaving 123400 with no overflow.
    exact.add(top - 1).add(1).subtract(top).addMoney(12.345).subtract(MoneyUnits(0.005));
    EXPECT_FALSE(exact.overflowed());
    EXPECT_EQ(exact.units(), 123400);

    // One amount that is no amount cannot be summed truly, although its units fit.
    for (const double amount : {1e20, -1e16, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(amount);
        MoneySum one;
        // Amounts outside IsMoneyAmount, NaN and infinity each mark the sum overflowed.
        one.addMoney(amount);
        EXPECT_TRUE(one.overflowed());
    }
}

TEST(MoneyUnits, AMoneyAmountIsFiniteAndWithinTheCurrencysRange) {
    const struct {
        double value;
        bool amount;
    } cases[] = {
        {0, true},
        {-0.01, true},
        {922337203685477.58, true},
        {-922337203685477.58, true},
        {922337203685478.0, false},
        {1e20, false},
        {-1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
    };
    // The bound 922337203685477.58 is the int64 maximum over 10000 (922337203685477.5807) cut to
    // cents; 922337203685478.0 lies beyond it.
    for (const auto& c : cases) EXPECT_EQ(IsMoneyAmount(c.value), c.amount) << c.value;
}

TEST(MoneyUnits, SumsRoundOnceToWholeCents) {
    const struct {
        int64_t units;
        int64_t cents;
        double amount;
    } cases[] = {
        {MoneyUnits(1.15), 115, 1.15},  // floor(1.15 * 100) / 100 would lose the cent
        {MoneyUnits(12.345) + MoneyUnits(0.004), 1235, 12.35},
        {49, 0, 0.0},
        {50, 1, 0.01},
        {-49, 0, 0.0},  // never -0.00
        {-50, -1, -0.01},
        // The ends of the range (…807 and …808 below zero) round without overflowing.
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() / 100, 0},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min() / 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.units));
        // Units become cents rounded half away from zero: 49 gives 0, 50 gives 1, and -50 gives
        // -1. At the int64 maximum the remainder is 07, so it rounds down to max / 100. At the
        // minimum the remainder is -08, so it rounds to min / 100.
        EXPECT_EQ(UnitsToWholeCents(c.units), c.cents);
        // The range-end rows carry 0 as a placeholder amount, so for them only the whole cents are
        // checked.
        if (c.amount != 0 || c.cents == 0) {
            EXPECT_EQ(UnitsToCents(c.units), c.amount);
        }
    }
    EXPECT_FALSE(std::signbit(UnitsToCents(-49)));
    // -0.005 is -50 units, which rounds away from zero to -1 cent.
    EXPECT_EQ(MoneyCents(-0.005), -1);
}

TEST(UnitsFloorCents, FloorsTowardsMinusInfinity) {
    const struct {
        int64_t units;
        double amount;
    } cases[] = {
        {MoneyUnits(12.345) + MoneyUnits(0.004), 12.34},  // never 12.35
        {MoneyUnits(1.15), 1.15},
        {99, 0.0},
        {-1, -0.01},
        {-100, -0.01},
        {-101, -0.02},
        {std::numeric_limits<int64_t>::min(),
         double(std::numeric_limits<int64_t>::min() / 100 - 1) / 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.units));
        // Flooring goes towards minus infinity: 123490 units floor to 12.34, not 12.35. -1 and
        // -100 both give -0.01, while -101 gives -0.02. Integer division of the minimum truncates
        // towards zero, so one cent less is its floor.
        EXPECT_EQ(UnitsFloorCents(c.units), c.amount);
    }
    EXPECT_FALSE(std::signbit(UnitsFloorCents(0)));
}

}  // namespace
}  // namespace pelmora
