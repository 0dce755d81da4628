/*
 * Tests the spreadsheet cell text helpers. numberText gives the shortest plain decimal text of a
 * double and switches to E notation only at the extremes. serialDateText turns a day serial in the
 * 1900 or 1904 system into a date, time or date-time text, and falls back to the number text when
 * the date would be out of range. Two predicates tell date formats from number formats, one by
 * format code and one by built-in id.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/sheets/cell_text.h"

namespace pelmora::sheets {
namespace {

// Rounding noise is dropped (0.1 + 0.2 gives "0.3"); a 19-digit value keeps 15 significant digits
// padded with zeros; plain digits run from 1.5e-7 up to 1e20, while 1e21 and 1e-8 switch to E
// form.
TEST(SheetCellText, NumbersReadAsShortestPlainText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1234.5, "1234.5"},
        {20240307, "20240307"},
        {12.300000000000001, "12.3"},
        {0.1 + 0.2, "0.3"},
        {0, "0"},
        {200, "200"},
        {-0.1, "-0.1"},
        {-1234.5, "-1234.5"},
        {1234567890123, "1234567890123"},
        {1e15, "1000000000000000"},
        {1234567890123456789.0, "1234567890123460000"},
        {1e20, "100000000000000000000"},
        {1e21, "1E21"},
        {1.5e-7, "0.00000015"},
        {1e-8, "1E-8"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberText(c.value), QString::fromUtf8(c.text));
    }
}

// A fraction gives a time; 45356.999999999 rounds to whole seconds and carries into the next day;
// a serial below 1 gives only a time; 59 and 60 give the same day. The 1904 system is 1462 days
// behind (45356 - 43894), so its last valid serial is 2958465 - 1462 = 2957003. Anything beyond,
// negative or not finite falls back to numberText.
TEST(SheetCellText, SerialDatesReadAsDateTexts) {
    const struct {
        double serial;
        bool date1904;
        const char* text;
    } cases[] = {
        {45356, false, "2024-03-05"},
        {45356.5, false, "2024-03-05 12:00:00"},
        {45356.000011574, false, "2024-03-05 00:00:01"},
        {45356.999999999, false, "2024-03-06"},
        {0.75, false, "18:00:00"},
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, "1900-02-28"},
        {61, false, "1900-03-01"},
        {2958465, false, "9999-12-31"},
        {43894, true, "2024-03-05"},
        {1, true, "1904-01-02"},
        {2958466, false, "2958466"},
        {-1, false, "-1"},
        // Beyond 9999 once rounded to whole seconds, or in the 1904 system.
        {2958465.99999999, false, "2958465.99999999"},
        {2957003, true, "9999-12-31"},
        {2957004, true, "2957004"},
        // Damaged or hostile files.
        {std::numeric_limits<double>::quiet_NaN(), false, "NAN"},
        {std::numeric_limits<double>::infinity(), true, "INF"},
        {-std::numeric_limits<double>::infinity(), false, "-INF"},
        {1e300, false, "1E300"},
        {-1e300, true, "-1E300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(serialDateText(c.serial, c.date1904), QString::fromUtf8(c.text));
    }
}

// Date letters inside quotes or after a backslash do not count, nor do colour or currency
// brackets; [h] elapsed time and a [$-804] locale prefix still make a date.
TEST(SheetCellText, TellsDateFormatsFromNumberFormats) {
    const struct {
        const char* code;
        bool date;
    } codes[] = {
        {"yyyy-mm-dd", true},
        {"yyyy\"年\"m\"月\"d\"日\"", true},
        {"h:mm", true},
        {"mm:ss", true},
        {"[h]:mm:ss", true},
        {"[$-804]yyyy-mm-dd", true},
        {"General", false},
        {"#,##0.00", false},
        {"￥#,##0.00;￥-#,##0.00", false},
        {"0.00%", false},
        {"0.00E+00", false},
        {"@", false},
        {"\"day\"0", false},
        {"\\d0", false},
        {"[Red]#,##0", false},
        {"[$¥-804]#,##0.00", false},
        {"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)", false},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isDateFormatCode(QString::fromUtf8(c.code)), c.date);
    }

    const struct {
        int id;
        bool date;
    } ids[] = {{0, false},  {2, false}, {4, false},  {13, false}, {14, true},  {22, true},
               {23, false}, {27, true}, {31, true},  {36, true},  {37, false}, {44, false},
               {45, true},  {47, true}, {49, false}, {50, true},  {58, true},  {59, false}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isBuiltInDateFormat(c.id), c.date);
    }
}

}  // namespace
}  // namespace pelmora::sheets
