/*
 * Tests the lunar calendar functions: solar-to-lunar conversion, the per-year table readers for
 * leap months and month lengths, Gregorian month lengths, the 24 solar terms by formula, the
 * cyclic year, month and day names, festival texts, the texts of a grid day cell, and the window
 * title. In the cases, conversion gives a LunarDate only from 1900-01-31 through 2100-12-31 and an
 * empty one outside that range, and the text functions then give empty or solar-only text. One
 * test walks every convertible day and checks each step against the table readers, so the
 * conversion and the readers must agree.
 */
#include "calendar/lunar_calendar.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <map>

namespace pelmora::tools {
namespace {

// Builds an expected value; leap marks a day of a leap month, the repeat of the month with the
// same number.
LunarDate lunar(int year, int month, int day, bool leap = false) {
    return {year, month, day, leap};
}

// Dates over the whole range: the first and last convertible days and their neighbours, new
// year boundaries, leap months (the leap second month of 2023 from its first to its last day),
// 29 February, and days known from history (1949-10-01 was the tenth of the eighth month).
TEST(SolarToLunar, DatesAcrossTheRange) {
    const struct {
        QDate date;
        LunarDate expected;
    } cases[] = {
        {QDate(1899, 12, 31), LunarDate{}},
        {QDate(1900, 1, 30), LunarDate{}},
        {QDate(1900, 1, 31), lunar(1900, 1, 1)},
        {QDate(1900, 9, 24), lunar(1900, 8, 1, true)},
        {QDate(1900, 10, 23), lunar(1900, 9, 1)},
        {QDate(1900, 12, 31), lunar(1900, 11, 10)},
        {QDate(1949, 10, 1), lunar(1949, 8, 10)},
        {QDate(1976, 1, 31), lunar(1976, 1, 1)},
        {QDate(1984, 2, 2), lunar(1984, 1, 1)},
        {QDate(1999, 12, 31), lunar(1999, 11, 24)},
        {QDate(2000, 1, 1), lunar(1999, 11, 25)},
        {QDate(2000, 2, 5), lunar(2000, 1, 1)},
        {QDate(2000, 2, 29), lunar(2000, 1, 25)},
        {QDate(2020, 5, 23), lunar(2020, 4, 1, true)},
        {QDate(2023, 3, 21), lunar(2023, 2, 30)},
        {QDate(2023, 3, 22), lunar(2023, 2, 1, true)},
        {QDate(2023, 3, 23), lunar(2023, 2, 2, true)},
        {QDate(2023, 4, 19), lunar(2023, 2, 29, true)},
        {QDate(2023, 4, 20), lunar(2023, 3, 1)},
        {QDate(2024, 2, 9), lunar(2023, 12, 30)},
        {QDate(2024, 2, 10), lunar(2024, 1, 1)},
        {QDate(2024, 2, 29), lunar(2024, 1, 20)},
        {QDate(2033, 12, 22), lunar(2033, 11, 1, true)},
        {QDate(2034, 2, 19), lunar(2034, 1, 1)},
        {QDate(2057, 9, 28), lunar(2057, 8, 30)},
        {QDate(2099, 1, 21), lunar(2099, 1, 1)},
        {QDate(2100, 2, 8), lunar(2099, 12, 30)},
        {QDate(2100, 2, 9), lunar(2100, 1, 1)},
        {QDate(2100, 12, 31), lunar(2100, 12, 1)},
        {QDate(2101, 1, 1), LunarDate{}},
        {QDate(9999, 12, 31), LunarDate{}},
        {QDate(), LunarDate{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        // Fields are compared one by one so a failure names the field that differs.
        const LunarDate got = SolarToLunar(c.date);
        EXPECT_EQ(got.Year, c.expected.Year);
        EXPECT_EQ(got.Month, c.expected.Month);
        EXPECT_EQ(got.Day, c.expected.Day);
        EXPECT_EQ(got.IsLeap, c.expected.IsLeap);
    }
}

// Every day of the range steps to the next lunar day as the year table says: within a month by
// one day, from a month's last day to day 1 of its leap twin or of the next month, and from the
// last month to the first of the next year, exactly once per year.
TEST(SolarToLunar, EveryDayOfTheRangeFollowsTheYearTable) {
    LunarDate previous = SolarToLunar(kFirstLunarDate);
    // newYears and days start at 1 because the first convertible day is counted before the loop
    // and is itself a lunar new year.
    int newYears = 1, days = 1, leapDays = 0;
    for (QDate d = kFirstLunarDate.addDays(1); d <= kLastLunarDate; d = d.addDays(1)) {
        const LunarDate l = SolarToLunar(d);
        ++days;
        if (l.IsLeap) ++leapDays;
        // A leap day's month length comes from the leap-month reader; any other day's from the
        // regular month reader.
        const int length = previous.IsLeap ? LeapMonthLength(previous.Year)
                                           : LunarMonthLength(previous.Year, previous.Month);
        ASSERT_TRUE(l.valid()) << d.toString(Qt::ISODate).toStdString();
        // Before a month's last day the next date is one day later in the same month.
        if (previous.Day < length) {
            ASSERT_EQ(l,
                      (LunarDate{previous.Year, previous.Month, previous.Day + 1, previous.IsLeap}))
                << d.toString(Qt::ISODate).toStdString();
        } else if (!previous.IsLeap && LeapMonthOf(previous.Year) == previous.Month) {
            // After the last day of a month that has a leap twin comes day 1 of the leap month
            // with the same number.
            ASSERT_EQ(l, (LunarDate{previous.Year, previous.Month, 1, true}));
        } else if (previous.Month < 12) {
            ASSERT_EQ(l, (LunarDate{previous.Year, previous.Month + 1, 1, false}));
        } else {
            // After the last day of month 12 comes the new year; counting these yields the year
            // total checked below.
            ASSERT_EQ(l, (LunarDate{previous.Year + 1, 1, 1, false}));
            ++newYears;
        }
        previous = l;
    }
    // 201 lunar new years, 1900 through 2100; 73384 days in all, of which 2166 fall in leap
    // months.
    EXPECT_EQ(newYears, 201);
    EXPECT_EQ(days, 73384);
    EXPECT_EQ(leapDays, 2166);
    EXPECT_EQ(previous, lunar(2100, 12, 1));
}

TEST(LunarYearTable, ReadsTheWordsAndNothingBeyondThem) {
    EXPECT_EQ(LeapMonthOf(2023), 2);
    EXPECT_EQ(LeapMonthLength(2023), 29);
    EXPECT_EQ(LeapMonthOf(1906), 4);
    EXPECT_EQ(LeapMonthLength(1906), 30) << "the next year's low bits are 0xF";
    EXPECT_EQ(LeapMonthOf(1907), 0) << "0xF means no leap month";
    EXPECT_EQ(LeapMonthOf(2033), 11);
    EXPECT_EQ(LunarMonthLength(1900, 1), 29);  // 0x4BD8: month 1 clear
    EXPECT_EQ(LunarMonthLength(1900, 2), 30);
    // 2023 has a leap month and 13 months, 384 days; 2024 has 12 months, 354 days.
    EXPECT_EQ(LunarYearLength(2023), 384);
    EXPECT_EQ(LunarYearLength(2024), 354);
    EXPECT_EQ(LunarYearLength(2100), 354);
    // Years outside 1900..2100 and months outside 1..12 read as 0 from every reader.
    for (int year : {1899, 2101, 0, -5, 99999}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(LeapMonthOf(year), 0);
        EXPECT_EQ(LeapMonthLength(year), 0);
        EXPECT_EQ(LunarMonthLength(year, 1), 0);
        EXPECT_EQ(LunarYearLength(year), 0);
    }
    EXPECT_EQ(LunarMonthLength(2024, 0), 0);
    EXPECT_EQ(LunarMonthLength(2024, 13), 0);
}

TEST(GregorianMonths, LengthsAndLeapYears) {
    EXPECT_EQ(MonthLength(2024, 2), 29);
    EXPECT_EQ(MonthLength(2023, 2), 28);
    // Century years are leap only when divisible by 400: 1900 is not, 2000 is, as the 2100 and
    // 2400 checks below confirm.
    EXPECT_EQ(MonthLength(1900, 2), 28);
    EXPECT_EQ(MonthLength(2000, 2), 29);
    EXPECT_EQ(MonthLength(2024, 4), 30);
    EXPECT_EQ(MonthLength(2024, 12), 31);
    EXPECT_EQ(MonthLength(2024, 13), 0);
    EXPECT_FALSE(IsGregorianLeapYear(2100));
    EXPECT_TRUE(IsGregorianLeapYear(2400));
}

// The formula's dates for 2024. 处暑 falls on 23 August by the formula, a day after the
// astronomical moment: the formula is the calendar's reference.
TEST(SolarTerms, TheTwentyFourTermsOf2024) {
    const std::map<QDate, QString> expected = {
        {QDate(2024, 1, 6), "小寒"},   {QDate(2024, 1, 20), "大寒"},  {QDate(2024, 2, 4), "立春"},
        {QDate(2024, 2, 19), "雨水"},  {QDate(2024, 3, 5), "惊蛰"},   {QDate(2024, 3, 20), "春分"},
        {QDate(2024, 4, 4), "清明"},   {QDate(2024, 4, 19), "谷雨"},  {QDate(2024, 5, 5), "立夏"},
        {QDate(2024, 5, 20), "小满"},  {QDate(2024, 6, 5), "芒种"},   {QDate(2024, 6, 21), "夏至"},
        {QDate(2024, 7, 6), "小暑"},   {QDate(2024, 7, 22), "大暑"},  {QDate(2024, 8, 7), "立秋"},
        {QDate(2024, 8, 23), "处暑"},  {QDate(2024, 9, 7), "白露"},   {QDate(2024, 9, 22), "秋分"},
        {QDate(2024, 10, 8), "寒露"},  {QDate(2024, 10, 23), "霜降"}, {QDate(2024, 11, 7), "立冬"},
        {QDate(2024, 11, 22), "小雪"}, {QDate(2024, 12, 6), "大雪"},  {QDate(2024, 12, 21), "冬至"},
    };
    // Scanning every day of 2024 and keeping the non-empty SolarTermName results must yield
    // exactly these 24 dates and no others.
    std::map<QDate, QString> found;
    for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
        if (const QString name = SolarTermName(d); !name.isEmpty()) found[d] = name;
    EXPECT_EQ(found, expected);
}

TEST(SolarTerms, MomentsToTheMillisecond) {
    // Term index 0 is 小寒 in early January and 23 is 冬至 in December; moments are in UTC and are
    // invalid for indexes outside 0..23.
    EXPECT_EQ(SolarTermMoment(1900, 0), QDateTime(QDate(1900, 1, 6), QTime(2, 5), Qt::UTC));
    EXPECT_EQ(SolarTermMoment(2024, 0),
              QDateTime(QDate(2024, 1, 6), QTime(2, 52, 0, 863), Qt::UTC));
    EXPECT_EQ(SolarTermMoment(2024, 23),
              QDateTime(QDate(2024, 12, 21), QTime(15, 30, 0, 863), Qt::UTC));
    EXPECT_EQ(SolarTermMoment(2100, 23),
              QDateTime(QDate(2100, 12, 22), QTime(1, 16, 14, 940), Qt::UTC));
    EXPECT_FALSE(SolarTermMoment(2024, 24).isValid());
    EXPECT_FALSE(SolarTermMoment(2024, -1).isValid());
    EXPECT_EQ(SolarTermNameOf(5), "春分");
    EXPECT_EQ(SolarTermNameOf(24), "");
}

TEST(CalendarNames, YearMonthAndDayNames) {
    // The argument counts years from 1864 in the sixty-year cycle: 0 is 甲子, and -1 wraps to the
    // cycle's last year, 癸亥.
    EXPECT_EQ(GanZhiYearName(0), "甲子(鼠年)");
    EXPECT_EQ(GanZhiYearName(2024 - 1864), "甲辰(龙年)");
    EXPECT_EQ(GanZhiYearName(2023 - 1864), "癸卯(兔年)");
    EXPECT_EQ(GanZhiYearName(1900 - 1864), "庚子(鼠年)");
    EXPECT_EQ(GanZhiYearName(-1), "癸亥(猪年)");

    EXPECT_EQ(LunarMonthName(1, false), "一月");
    EXPECT_EQ(LunarMonthName(4, true), "闰四月");
    EXPECT_EQ(LunarMonthName(10, false), "十月");
    EXPECT_EQ(LunarMonthName(11, false), "十一月");
    EXPECT_EQ(LunarMonthName(12, false), "十二月");
    // Month numbers outside 1..12 give empty names.
    EXPECT_EQ(LunarMonthName(0, true), "");
    EXPECT_EQ(LunarMonthName(13, false), "");

    const QStringList days = {"初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八",
                              "初九", "初十", "十一", "十二", "十三", "十四", "十五", "十六",
                              "十七", "十八", "十九", "二十", "廿一", "廿二", "廿三", "廿四",
                              "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
    for (int day = 1; day <= 30; ++day) EXPECT_EQ(LunarDayName(day), days[day - 1]) << day;
    // Only days 1 through 30 have names; 0 and 31 give empty text.
    EXPECT_EQ(LunarDayName(0), "");
    EXPECT_EQ(LunarDayName(31), "");
}

TEST(Festivals, SolarAndLunarTables) {
    // Each festival text starts with '*' or a space, which the day cell appends directly after the
    // day number.
    EXPECT_EQ(SolarFestivalText(QDate(2024, 1, 1)), "*元旦");
    EXPECT_EQ(SolarFestivalText(QDate(2024, 2, 14)), " 情人节");
    EXPECT_EQ(SolarFestivalText(QDate(2024, 7, 1)), " 建党节 香港回归纪念");
    EXPECT_EQ(SolarFestivalText(QDate(2024, 10, 1)), "*国庆节");
    EXPECT_EQ(SolarFestivalText(QDate(2024, 12, 25)), " Christmas Day");
    EXPECT_EQ(SolarFestivalText(QDate(2024, 12, 24)), "");
    // An empty LunarDate matches no festival.
    EXPECT_EQ(LunarFestivalText(lunar(2024, 1, 1)), "*春节");
    EXPECT_EQ(LunarFestivalText(lunar(2024, 8, 15)), " 中秋节");
    EXPECT_EQ(LunarFestivalText(lunar(2024, 12, 24)), " 小年");
    EXPECT_EQ(LunarFestivalText(lunar(2024, 1, 2)), "");
    EXPECT_EQ(LunarFestivalText(LunarDate{}), "");
}

// A leap month repeats the festivals of the month it doubles.
TEST(Festivals, LeapMonthsRepeatTheirMonthsFestivals) {
    const struct {
        QDate date;
        const char* festival;
    } cases[] = {
        {QDate(2009, 5, 28), " 端午节"},
        {QDate(2009, 6, 27), " 端午节"},      // 五月初五, 闰五月初五
        {QDate(2006, 8, 30), " 七夕情人节"},  // 闰七月初七
        {QDate(2052, 10, 7), " 中秋节"},      // 闰八月十五
        {QDate(2014, 11, 1), " 重阳节"},      // 闰九月初九
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(LunarFestivalText(SolarToLunar(c.date)), QString::fromUtf8(c.festival));
    }
}

TEST(Festivals, NewYearsEveIsTheLastDayOfTheLunarYear) {
    // 除夕 is the last day of lunar month 12, whether that is the 30th (2024) or the 29th (2025).
    EXPECT_EQ(NewYearsEveText(QDate(2024, 2, 9)), "*除夕");   // 腊月三十
    EXPECT_EQ(NewYearsEveText(QDate(2025, 1, 28)), "*除夕");  // 腊月廿九
    EXPECT_EQ(NewYearsEveText(QDate(2100, 2, 8)), "*除夕");
    EXPECT_EQ(NewYearsEveText(QDate(2024, 2, 10)), "");
    EXPECT_EQ(NewYearsEveText(QDate(1900, 1, 30)), "") << "no lunar date";
    // 31 December 2100 is lunar month 12, day 1, not the month's last day.
    EXPECT_EQ(NewYearsEveText(QDate(2100, 12, 31)), "");
}

TEST(DayCell, TextsAndColours) {
    // head is the day number plus any festival text, and headMarked is set when there is a
    // festival or a solar term. lunar is the month name on day 1, the term's name on a term day,
    // and the day name otherwise. Without a lunar date no term is shown, as 6 January 1900 shows,
    // though solar festivals still appear, as on 1 January 2101.
    const struct {
        QDate date;
        const char* head;
        bool headMarked;
        const char* lunar;
        bool lunarIsTerm;
    } cases[] = {
        {QDate(1900, 1, 31), "31*春节", true, "一月", false},
        {QDate(1900, 1, 30), "30", false, "", false},
        {QDate(1900, 1, 6), "6", false, "", false},  // the formula's 小寒, but no lunar date
        {QDate(2101, 1, 1), "1*元旦", true, "", false},
        {QDate(2023, 3, 22), "22", false, "闰二月", false},
        {QDate(2023, 3, 23), "23", false, "初二", false},
        {QDate(2024, 1, 1), "1*元旦", true, "二十", false},
        {QDate(2024, 2, 14), "14 情人节", true, "初五", false},
        {QDate(2024, 2, 10), "10*春节", true, "一月", false},
        {QDate(2024, 2, 9), "9*除夕", true, "三十", false},
        {QDate(2024, 2, 4), "4", true, "立春", true},
        {QDate(2024, 2, 24), "24 元宵节", true, "十五", false},
        {QDate(2024, 3, 15), "15 消费者权益日", true, "初六", false},
        {QDate(2024, 3, 16), "16", false, "初七", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const DayCellTexts t = DayCellTextsOf(c.date);
        EXPECT_EQ(t.head, QString::fromUtf8(c.head));
        EXPECT_EQ(t.headMarked, c.headMarked);
        EXPECT_EQ(t.lunar, QString::fromUtf8(c.lunar));
        EXPECT_EQ(t.lunarIsTerm, c.lunarIsTerm);
    }
}

TEST(CalendarTitle, LongDateThenTheLunarDate) {
    // Without a lunar date only the long solar date remains, and an invalid date gives empty text.
    EXPECT_EQ(CalendarTitle(QDate(2024, 2, 10)), "2024年2月10日 甲辰(龙年)一月初一");
    EXPECT_EQ(CalendarTitle(QDate(2023, 3, 22)), "2023年3月22日 癸卯(兔年)闰二月初一");
    EXPECT_EQ(CalendarTitle(QDate(1900, 1, 31)), "1900年1月31日 庚子(鼠年)一月初一");
    EXPECT_EQ(CalendarTitle(QDate(1900, 1, 30)), "1900年1月30日");
    EXPECT_EQ(CalendarTitle(QDate(2101, 1, 1)), "2101年1月1日");
    EXPECT_EQ(CalendarTitle(QDate()), "");
}

}  // namespace
}  // namespace pelmora::tools
