/*
 * Pins down the program's date and time conventions. SetDateTimeFormats replaces whatever regional
 * formats are in force with fixed ISO-style ones, held in shared state that dateTimeFormats
 * exposes. DateToStr, TimeToStr, DateTimeToStr and TextToDate read and write through that state,
 * so every test that formats or parses calls SetDateTimeFormats first. Further tests cover the
 * check for an empty input mask, month arithmetic that clamps to the end of a month, and
 * fractional day numbers counted from 1899-12-30. Day numbers only give dates in the years 1 to
 * 9999.
 */
#include "platform/dates.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/convert_error.h"
#include "support/scripted_seams.h"

namespace pelmora {
namespace {

// A US-style set with '.' as time separator is installed first, and DateToStr is seen to follow
// it. That proves the later expectations come from SetDateTimeFormats overwriting the shared
// state, not from defaults that happen to match.
TEST(DateTimeFormats, AreTheProgramsOwnAfterSetting) {
    // Regional settings of another kind in force first.
    ReplaceDateTimeFormats({u'/', QStringLiteral("M/d/yy"), QStringLiteral("dddd, MMMM d, yyyy"),
                            u'.', QStringLiteral("h.mm AP"), QStringLiteral("h.mm.ss AP")});
    ASSERT_EQ(DateToStr(QDate(2009, 3, 1)), QStringLiteral("3/1/09"));

    SetDateTimeFormats();
    const DateTimeFormats& f = dateTimeFormats();
    EXPECT_EQ(f.dateSeparator, QChar(u'-'));
    EXPECT_EQ(f.shortDateFormat, QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(f.longDateFormat, QStringLiteral("yyyy'年'M'月'd'日'"));
    EXPECT_EQ(f.timeSeparator, QChar(u':'));
    EXPECT_EQ(f.shortTimeFormat, QStringLiteral("HH:mm:ss"));
    // Both time formats are 24-hour with seconds, so 21:05:09 is written and never a 12-hour form
    // with AP.
    EXPECT_EQ(f.longTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(QDate(2009, 3, 1).toString(f.longDateFormat), QStringLiteral("2009年3月1日"));
    EXPECT_EQ(DateToStr(QDate(2009, 3, 1)), QStringLiteral("2009-03-01"));
    EXPECT_EQ(TimeToStr(QTime(21, 5, 9)), QStringLiteral("21:05:09"));
}

TEST(DateTimeFormats, WriteDatesAndTimesInThoseFormats) {
    SetDateTimeFormats();
    const struct {
        QDateTime at;
        QString text;
    } cases[] = {
        {QDateTime(QDate(2009, 3, 1), QTime(0, 0)), QStringLiteral("2009-03-01")},
        {QDateTime(QDate(2024, 12, 31), QTime(7, 5, 9)), QStringLiteral("2024-12-31 07:05:09")},
        {QDateTime(QDate(2024, 1, 2), QTime(23, 59, 59)), QStringLiteral("2024-01-02 23:59:59")},
        {QDateTime(), QString()},
    };
    // A date-time at exactly midnight is written as the date alone, any other time appends it
    // after one space, and a null QDateTime gives an empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(DateTimeToStr(c.at), c.text);
    }
    // A leap day formats like any other date, and a null QDate gives an empty string rather than
    // an error.
    EXPECT_EQ(DateToStr(QDate(2008, 2, 29)), QStringLiteral("2008-02-29"));
    EXPECT_EQ(DateToStr(QDate()), QString());
    EXPECT_EQ(TimeToStr(QTime(9, 8, 7)), QStringLiteral("09:08:07"));
}

TEST(TextToDate, ReadsDatesWrittenWithAnySeparatorInTheFifthPlace) {
    SetDateTimeFormats();
    // ScopedSeams fixes the current date, so two-digit years expand the same way on every run: 09
    // becomes 2009 and 80 becomes 1980.
    test::ScopedSeams seams;  // today: 2024-03-15
    const struct {
        QString text;
        QDate date;
    } cases[] = {
        {QStringLiteral("2009-03-01"), QDate(2009, 3, 1)},
        {QStringLiteral("2009-3-1"), QDate(2009, 3, 1)},
        {QStringLiteral("2009.03.01"), QDate(2009, 3, 1)},
        {QStringLiteral("2009/3/1"), QDate(2009, 3, 1)},
        {QStringLiteral("2008.2-29"), QDate(2008, 2, 29)},
        {QStringLiteral("2009- 3 -1 "), QDate(2009, 3, 1)},
        {QStringLiteral("09-3-1"), QDate(2009, 3, 1)},
        {QStringLiteral("80-1-31"), QDate(1980, 1, 31)},
    };
    // The cases accept '-', '.' and '/' as separators, including two different ones in one text.
    // Parts may be unpadded, spaces may sit around the month and day, and a trailing space is
    // allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextToDate(c.text), c.date);
    }
}

// The rejected texts include no separators, empty text, letters, 29 February of a non-leap year,
// month 13, a missing or extra part and trailing junk. Year 0, the long Chinese form and a leading
// space are refused too, although a trailing space is accepted.
TEST(TextToDate, ThrowsConvertErrorOnTextThatIsNoDate) {
    SetDateTimeFormats();
    for (const QString& text :
         {QStringLiteral("20090301"), QString(), QStringLiteral("abc"),
          QStringLiteral("2009-02-29"), QStringLiteral("2009-13-01"), QStringLiteral("2009-3"),
          QStringLiteral("2009-3-1-5"), QStringLiteral("2009-3-1x"), QStringLiteral("0000-01-01"),
          QStringLiteral("2009年3月1日"), QStringLiteral(" 2009-3-1")}) {
        SCOPED_TRACE(text.toStdString());
        try {
            TextToDate(text);
            // This line is reached only when nothing was thrown; an exception of another type
            // escapes the try and fails the test on its own.
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            // The message must match InvalidDateMessage for the same text exactly, not merely be
            // some error.
            EXPECT_EQ(QString::fromUtf8(e.what()), InvalidDateMessage(text));
        }
    }
}

TEST(IsBlankMaskedDate, IsTrueOnlyForTheBareMask) {
    const struct {
        QString text;
        bool blank;
    } cases[] = {
        {QStringLiteral("    -  -  "), true},
        {QStringLiteral("-  -"), true},
        {QStringLiteral("    /  /  "), true},
        {QStringLiteral("2009-03-01"), false},
        {QStringLiteral("    -03-  "), false},
        {QStringLiteral("- -"), false},
        {QString(), false},
    };
    // Only separators with two-space gaps count as blank, with or without the outer padding, and
    // '/' works like '-'. Any digit, a one-space gap or an empty string is not blank.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsBlankMaskedDate(c.text), c.blank);
    }
}

TEST(MonthArithmetic, KeepsTheDayOrTakesTheLastDayOfAShorterMonth) {
    const struct {
        int months;
        QDate from;
        QDate to;
    } added[] = {
        {1, QDate(2008, 1, 31), QDate(2008, 2, 29)},   {1, QDate(2009, 1, 31), QDate(2009, 2, 28)},
        {12, QDate(2008, 3, 15), QDate(2009, 3, 15)},  {0, QDate(2008, 1, 31), QDate(2008, 1, 31)},
        {13, QDate(2007, 12, 31), QDate(2009, 1, 31)}, {3, QDate(2008, 11, 30), QDate(2009, 2, 28)},
        {48, QDate(2004, 2, 29), QDate(2008, 2, 29)},
    };
    for (const auto& c : added) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.months));
        // Jan 31 plus one month is Feb 29 in 2008 but Feb 28 in 2009. Adding 13 months to
        // 2007-12-31 crosses two year ends to 2009-01-31. Adding 48 months to Feb 29 lands on
        // another leap year, so the 29th is kept.
        EXPECT_EQ(AddMonthsClamped(c.months, c.from), c.to);
    }
    const struct {
        QDate from;
        QDate to;
    } next[] = {
        {QDate(2008, 10, 31), QDate(2008, 11, 30)},
        {QDate(2008, 12, 15), QDate(2009, 1, 15)},
        {QDate(2009, 1, 30), QDate(2009, 2, 28)},
        {QDate(2024, 3, 1), QDate(2024, 4, 1)},
    };
    for (const auto& c : next) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        // NextMonthSameDay clamps like AddMonthsClamped with one month: Oct 31 gives Nov 30, and
        // Dec 15 rolls into January of the next year.
        EXPECT_EQ(NextMonthSameDay(c.from), c.to);
    }
    EXPECT_FALSE(AddMonthsClamped(1, QDate()).isValid());
}

TEST(MonthArithmetic, YearAndMonthOfADate) {
    EXPECT_EQ(YearOfDate(QDate(2009, 12, 31)), 2009);
    EXPECT_EQ(MonthOfDate(QDate(2009, 12, 31)), 12);
    EXPECT_EQ(MonthOfDate(QDate(2010, 1, 1)), 1);
}

TEST(DayNumberToDate, GivesDatesOnlyForTheYearsOneToNineThousandNineHundredNinetyNine) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double dayNumber;
        QDate date;
    } cases[] = {
        {0, QDate(1899, 12, 30)},
        {45356.75, QDate(2024, 3, 5)},
        {-1.25, QDate(1899, 12, 28)},
        {-693593, QDate(1, 1, 1)},
        {2958465.999, QDate(9999, 12, 31)},
        {-693593.5, QDate()},
        {2958466, QDate()},
        {nan, QDate()},
        {inf, QDate()},
        {-inf, QDate()},
        {1e300, QDate()},
        {-9.3e18, QDate()},
    };
    // The fraction is dropped by flooring, not by truncation: -1.25 floors to day -2, which is
    // 1899-12-28. Day -693593 is 0001-01-01, but -693593.5 floors one day before it and is
    // refused. 2958465.999 is still 9999-12-31, while 2958466 is not a date. NaN, infinities and
    // huge magnitudes give a null date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dayNumber);
        EXPECT_EQ(DayNumberToDate(c.dayNumber), c.date);
        // IsDateDayNumber must agree with DayNumberToDate on every case, so the two share one
        // notion of range.
        EXPECT_EQ(IsDateDayNumber(c.dayNumber), c.date.isValid());
    }
}

}  // namespace
}  // namespace pelmora
