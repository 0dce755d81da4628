#pragma once
// The Chinese lunar calendar of the perpetual calendar: Gregorian dates from 1900-01-31 to
// 2100-12-31 converted to lunar dates by the program's table of 201 year words, the 24 solar
// terms by a fixed formula, sexagenary year names with their animal, the festival tables and
// the texts a day cell and the window's title line show. Plain code on QtCore only.
//
// The year words and the solar-term formula are the program's own data: results follow them
// even where astronomical tables differ. Every function is total: a date or lunar year outside
// the supported range gives a zero lunar date and empty texts, never a read past the tables.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pelmora::tools {

// The first and last Gregorian dates that have a lunar date.
inline const QDate kFirstLunarDate{1900, 1, 31};
inline const QDate kLastLunarDate{2100, 12, 31};
inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLastLunarYear = 2100;

// A lunar date; all zero / false for a date outside the supported range.
struct LunarDate {
    int Year = 0;         // lunar year
    int Month = 0;        // 1..12
    int Day = 0;          // 1..30
    bool IsLeap = false;  // a day of the leap month that follows month `Month`

    bool valid() const { return Year != 0; }
    bool operator==(const LunarDate&) const = default;
};

// ---- Gregorian months
bool IsGregorianLeapYear(int year);
// Days of the month (1..12); 0 for another month number.
int MonthLength(int year, int month);

// ---- the lunar year table (years 1900..2100; any other year reads as 0)
// The leap month of the year (1..12), 0 when it has none.
int LeapMonthOf(int lunarYear);
// 30 or 29 days, 0 without a leap month.
int LeapMonthLength(int lunarYear);
// 30 or 29 days for month 1..12 (the ordinary month, not its leap twin); 0 otherwise.
int LunarMonthLength(int lunarYear, int month);
// 348 plus one day for every 30-day month plus the leap month's days.
int LunarYearLength(int lunarYear);

// The lunar date of a Gregorian date; zero outside kFirstLunarDate..kLastLunarDate or for an
// invalid date.
LunarDate SolarToLunar(const QDate& date);

// ---- solar terms, 0 (小寒) … 23 (冬至); terms 2m−2 and 2m−1 fall in Gregorian month m
QString SolarTermNameOf(int index);  // empty outside 0..23
// The moment of term `index` in `year`: 1900-01-06 02:05 plus (year − 1900) × 31556925974.7 ms
// plus the term's minute offset, to the nearest millisecond. A clock reading without a time
// zone (returned as UTC). Invalid for an index outside 0..23.
QDateTime SolarTermMoment(int year, int index);
// The name of the term that falls on the date, else empty.
QString SolarTermName(const QDate& date);

// ---- names
// Stem and branch of n (mod 10, mod 12) and the animal in brackets: GanZhiYearName(2024 − 1864)
// gives "甲辰(龙年)". Negative n counts back the same way.
QString GanZhiYearName(int n);
// "一月" … "十月", "十一月", "十二月", with "闰" in front for a leap month; empty for a month
// outside 1..12.
QString LunarMonthName(int month, bool leap);
// "初一" … "初十", "十一" … "十九", "二十", "廿一" … "廿九", "三十"; empty outside 1..30.
QString LunarDayName(int day);

// ---- festivals
// The solar festival of the month and day: the entry from its marker on ("*元旦" for a public
// holiday, " 情人节" otherwise); empty when there is none.
QString SolarFestivalText(const QDate& date);
// The lunar festival of the lunar month and day, in the same form ("*春节"). The leap flag is
// not looked at, so a leap month repeats the festivals of the month it doubles. Empty for an
// invalid lunar date.
QString LunarFestivalText(const LunarDate& lunar);
// "*除夕" on the last day of a lunar year (the day before 春节), else empty.
QString NewYearsEveText(const QDate& date);

// ---- what a day cell and the title line show
struct DayCellTexts {
    // The day number followed by the festivals (solar, then lunar): "1*元旦", "14 情人节".
    QString head;
    // Red when there is a solar term or a festival, else blue.
    bool headMarked = false;
    // The solar term, else the lunar month name on the first day of a lunar month, else the
    // lunar day name; empty outside the supported range.
    QString lunar;
    // Red for a solar term, else blue.
    bool lunarIsTerm = false;
};
DayCellTexts DayCellTextsOf(const QDate& date);

// The long date, a blank, then the year name, the lunar month and the lunar day: "2024年2月10日
// 甲辰(龙年)一月初一". Outside the supported range only the long date. Empty for an invalid date.
QString CalendarTitle(const QDate& date);

}  // namespace pelmora::tools
