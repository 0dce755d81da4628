/*
 * Converts Gregorian dates to Chinese lunar dates from a table of one 16-bit word per lunar year.
 * A constexpr prefix sum, kYearStarts, holds each lunar new year as a day count from 1900-01-31.
 * SolarToLunar finds the year in it by binary search, then walks the months, putting the leap
 * month after the month it doubles. Solar terms are computed from a fixed year length plus
 * per-term minute offsets. Stem-branch, month and day names and the festival lookups build the
 * strings that DayCellTextsOf and CalendarTitle put together for the calendar widget.
 */
#include "calendar/lunar_calendar.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/dates.h"

namespace pelmora::tools {

namespace {

// One word per lunar year 1900..2100. Bits 15..4: months 1..12, set = 30 days, clear = 29.
// Bits 3..0: the leap month, 0 or 0xF for none; the leap month has 30 days when the NEXT year's
// low four bits are 0xF, else 29.
constexpr std::array<uint16_t, 201> kYearWords = {
    0x4BD8, 0x4AE0, 0xA570, 0x54D5, 0xD260, 0xD950, 0x5554, 0x56AF, 0x9AD0, 0x55D2,  // 1900
    0x4AE0, 0xA5B6, 0xA4D0, 0xD250, 0xD295, 0xB54F, 0xD6A0, 0xADA2, 0x95B0, 0x4977,  // 1910
    0x497F, 0xA4B0, 0xB4B5, 0x6A50, 0x6D40, 0xAB54, 0x2B6F, 0x9570, 0x52F2, 0x4970,  // 1920
    0x6566, 0xD4A0, 0xEA50, 0x6A95, 0x5ADF, 0x2B60, 0x86E3, 0x92EF, 0xC8D7, 0xC95F,  // 1930
    0xD4A0, 0xD8A6, 0xB55F, 0x56A0, 0xA5B4, 0x25DF, 0x92D0, 0xD2B2, 0xA950, 0xB557,  // 1940
    0x6CA0, 0xB550, 0x5355, 0x4DAF, 0xA5B0, 0x4573, 0x52BF, 0xA9A8, 0xE950, 0x6AA0,  // 1950
    0xAEA6, 0xAB50, 0x4B60, 0xAAE4, 0xA570, 0x5260, 0xF263, 0xD950, 0x5B57, 0x56A0,  // 1960
    0x96D0, 0x4DD5, 0x4AD0, 0xA4D0, 0xD4D4, 0xD250, 0xD558, 0xB540, 0xB6A0, 0x95A6,  // 1970
    0x95BF, 0x49B0, 0xA974, 0xA4B0, 0xB27A, 0x6A50, 0x6D40, 0xAF46, 0xAB60, 0x9570,  // 1980
    0x4AF5, 0x4970, 0x64B0, 0x74A3, 0xEA50, 0x6B58, 0x5AC0, 0xAB60, 0x96D5, 0x92E0,  // 1990
    0xC960, 0xD954, 0xD4A0, 0xDA50, 0x7552, 0x56A0, 0xABB7, 0x25D0, 0x92D0, 0xCAB5,  // 2000
    0xA950, 0xB4A0, 0xBAA4, 0xAD50, 0x55D9, 0x4BA0, 0xA5B0, 0x5176, 0x52BF, 0xA930,  // 2010
    0x7954, 0x6AA0, 0xAD50, 0x5B52, 0x4B60, 0xA6E6, 0xA4E0, 0xD260, 0xEA65, 0xD530,  // 2020
    0x5AA0, 0x76A3, 0x96D0, 0x4AFB, 0x4AD0, 0xA4D0, 0xD0B6, 0xD25F, 0xD520, 0xDD45,  // 2030
    0xB5A0, 0x56D0, 0x55B2, 0x49B0, 0xA577, 0xA4B0, 0xAA50, 0xB255, 0x6D2F, 0xADA0,  // 2040
    0x4B63, 0x937F, 0x49F8, 0x4970, 0x64B0, 0x68A6, 0xEA5F, 0x6B20, 0xA6C4, 0xAAEF,  // 2050
    0x92E0, 0xD2E3, 0xC960, 0xD557, 0xD4A0, 0xDA50, 0x5D55, 0x56A0, 0xA6D0, 0x55D4,  // 2060
    0x52D0, 0xA9B8, 0xA950, 0xB4A0, 0xB6A6, 0xAD50, 0x55A0, 0xABA4, 0xA5B0, 0x52B0,  // 2070
    0xB273, 0x6930, 0x7337, 0x6AA0, 0xAD50, 0x4B55, 0x4B6F, 0xA570, 0x54E4, 0xD260,  // 2080
    0xE968, 0xD520, 0xDAA0, 0x6AA6, 0x56DF, 0x4AE0, 0xA9D4, 0xA4D0, 0xD150, 0xF252,  // 2090
    0xD520,                                                                          // 2100
};

// Every table read goes through this check first, which keeps all lookups inside the 201 words.
constexpr bool inTable(int year) { return year >= kFirstLunarYear && year <= kLastLunarYear; }
// Precondition: inTable(year). Callers check it before reading the word.
constexpr uint16_t wordOf(int year) { return kYearWords[size_t(year - kFirstLunarYear)]; }

constexpr int leapMonthOf(int year) {
    if (!inTable(year)) return 0;
    const int leap = wordOf(year) & 0xF;
    // Both 0 and 0xF in the low four bits mean no leap month, and both read as 0.
    return leap == 0xF ? 0 : leap;
}

constexpr int leapMonthLength(int year) {
    if (leapMonthOf(year) == 0) return 0;
    // The length sits in the next year's word; the last year of the table has no leap month,
    // and a year without a next word would get 29 days.
    if (!inTable(year + 1)) return 29;
    return (wordOf(year + 1) & 0xF) == 0xF ? 30 : 29;
}

// The mask picks bit 16 − month. Month 1 tests 0x8000 (bit 15) and month 12 tests 0x10 (bit 4),
// matching the table's layout.
constexpr int lunarMonthLength(int year, int month) {
    if (!inTable(year) || month < 1 || month > 12) return 0;
    return (wordOf(year) & (0x10000 >> month)) ? 30 : 29;
}

constexpr int lunarYearLength(int year) {
    if (!inTable(year)) return 0;
    // 348 is twelve 29-day months. Each set month bit adds its thirtieth day.
    int days = 348;
    for (int month = 1; month <= 12; ++month)
        if (wordOf(year) & (0x10000 >> month)) ++days;
    return days + leapMonthLength(year);
}

// Day of lunar new year of each year, counted from 1900-01-31; the last entry is the day after
// the table's last year.
constexpr std::array<int, 202> kYearStarts = [] {
    // Index 0 is 1900's new year at day 0. Entry k + 1 is entry k plus the length of year 1900 +
    // k, all evaluated at compile time.
    std::array<int, 202> starts{};
    for (int y = kFirstLunarYear; y <= kLastLunarYear; ++y)
        starts[size_t(y - kFirstLunarYear + 1)] =
            starts[size_t(y - kFirstLunarYear)] + lunarYearLength(y);
    return starts;
}();

// Julian day of 1900-01-31.
constexpr int64_t kFirstJulianDay = 2415051;

// Minute offsets of the 24 terms from 小寒 within one tropical year, in the order of kTermNames.
constexpr std::array<int, 24> kTermMinutes = {
    0,      21208,  42467,  63836,  85337,  107014, 128867, 150921, 173149, 195551, 218072, 240693,
    263343, 285989, 308563, 331033, 353350, 375494, 397447, 419210, 440795, 462224, 483532, 504758,
};

const char16_t* const kTermNames[24] = {
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至",
};

// 1900-01-06 02:05:00 as the Julian day and the milliseconds into it.
constexpr int64_t kTermBaseJulianDay = 2415026;
// 2 h 5 min = 7,500,000 ms past midnight of the base day.
constexpr double kTermBaseMs = (2 * 60 + 5) * 60000.0;
constexpr double kMsPerTropicalYear = 31556925974.7;
constexpr int64_t kMsPerDay = 86400000;

// Julian day and milliseconds into the day of a term's moment.
void termMoment(int year, int index, int64_t& julianDay, int64_t& msOfDay) {
    // The sum is taken in double milliseconds. For years before 1900 it is negative.
    const double ms =
        kTermBaseMs + (year - 1900) * kMsPerTropicalYear + kTermMinutes[size_t(index)] * 60000.0;
    const int64_t total = std::llround(ms);
    int64_t days = total / kMsPerDay;
    int64_t rest = total % kMsPerDay;
    // Integer division truncates toward zero, so a negative remainder is moved into the previous
    // day. For example, total −1 gives days 0 and rest −1, which becomes day −1 at 86,399,999 ms.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    julianDay = kTermBaseJulianDay + days;
    msOfDay = rest;
}

int64_t termJulianDay(int year, int index) {
    int64_t day = 0, ms = 0;
    termMoment(year, index, day, ms);
    return day;
}

// Each table is read by index one UTF-16 unit at a time, so kNumerals[0] is "一" and kNumerals[9]
// is "十".
const char16_t kStems[] = u"甲乙丙丁戊己庚辛壬癸";
const char16_t kBranches[] = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t kAnimals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t kNumerals[] = u"一二三四五六七八九十";

struct Festival {
    int key;               // month × 100 + day
    const char16_t* text;  // the marker ('*' public holiday, else a space) and the name
};

constexpr Festival kSolarFestivals[] = {
    {101, u"*元旦"},
    {214, u" 情人节"},
    {308, u" 妇女节"},
    {312, u" 植树节"},
    {315, u" 消费者权益日"},
    {401, u" 愚人节"},
    {501, u" 劳动节"},
    {504, u" 青年节"},
    {512, u" 护士节"},
    {601, u" 儿童节"},
    {701, u" 建党节 香港回归纪念"},
    {801, u" 建军节"},
    {808, u" 父亲节"},
    {909, u" 毛泽东逝世纪念"},
    {910, u" 教师节"},
    {928, u" 孔子诞辰"},
    {1001, u"*国庆节"},
    {1006, u" 老人节"},
    {1024, u" 联合国日"},
    {1112, u" 孙中山诞辰纪念"},
    {1220, u" 澳门回归纪念"},
    {1225, u" Christmas Day"},
    {1226, u" 毛泽东诞辰纪念"},
};

constexpr Festival kLunarFestivals[] = {
    {101, u"*春节"},       {115, u" 元宵节"},  {505, u" 端午节"},
    {707, u" 七夕情人节"}, {715, u" 中元节"},  {815, u" 中秋节"},
    {909, u" 重阳节"},     {1208, u" 腊八节"}, {1224, u" 小年"},
};

template <size_t N>
QString festivalOf(const Festival (&table)[N], int key) {
    // Linear scan. The first entry with the key wins, and a missing key gives an empty string.
    for (const Festival& f : table)
        if (f.key == key) return QString::fromUtf16(f.text);
    return {};
}

}  // namespace

bool IsGregorianLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthLength(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsGregorianLeapYear(year) ? 29 : kDays[month - 1];
}

int LeapMonthOf(int lunarYear) { return leapMonthOf(lunarYear); }
int LeapMonthLength(int lunarYear) { return leapMonthLength(lunarYear); }
int LunarMonthLength(int lunarYear, int month) { return lunarMonthLength(lunarYear, month); }
int LunarYearLength(int lunarYear) { return lunarYearLength(lunarYear); }

LunarDate SolarToLunar(const QDate& date) {
    if (!date.isValid() || date < kFirstLunarDate || date > kLastLunarDate) return {};
    // a counts days from 1900-01-31, the same origin as kYearStarts, so 1900-01-31 itself is 0.
    const int a = int(date.toJulianDay() - kFirstJulianDay);
    // The year whose new year is the last one on or before the day.
    int lo = 0, hi = kLastLunarYear - kFirstLunarYear;
    while (lo < hi) {
        // Rounding mid up keeps lo moving when lo + 1 == hi. Otherwise the loop could stall with
        // mid == lo.
        const int mid = (lo + hi + 1) / 2;
        if (kYearStarts[size_t(mid)] <= a)
            lo = mid;
        else
            hi = mid - 1;
    }
    LunarDate lunar;
    lunar.Year = kFirstLunarYear + lo;
    // 0-based day within the lunar year, for example 0 on new year's day.
    int rest = a - kYearStarts[size_t(lo)];  // 0-based day of the lunar year
    const int leap = leapMonthOf(lunar.Year);
    for (int month = 1; month <= 12; ++month) {
        const int days = lunarMonthLength(lunar.Year, month);
        if (rest < days) {
            lunar.Month = month;
            lunar.Day = rest + 1;
            return lunar;
        }
        rest -= days;
        // The leap month comes straight after the ordinary month with the same number, so its days
        // are tested only once that month has been passed.
        if (month == leap) {
            const int leapDays = leapMonthLength(lunar.Year);
            if (rest < leapDays) {
                lunar.Month = month;
                lunar.Day = rest + 1;
                lunar.IsLeap = true;
                return lunar;
            }
            rest -= leapDays;
        }
    }
    return {};  // not reached: the year's starts cover every day of the range
}

QString SolarTermNameOf(int index) {
    if (index < 0 || index > 23) return {};
    return QString::fromUtf16(kTermNames[index]);
}

QDateTime SolarTermMoment(int year, int index) {
    if (index < 0 || index > 23) return {};
    int64_t day = 0, ms = 0;
    termMoment(year, index, day, ms);
    // The term's clock time is tagged as UTC without any zone shift. Its milliseconds always fit
    // in an int because they are below 86,400,000.
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

QString SolarTermName(const QDate& date) {
    if (!date.isValid()) return {};
    // Only the two terms of the date's Gregorian month are tested. April gives indices 6 and 7,
    // and each is computed for the date's own year and compared by Julian day.
    const int first = 2 * date.month() - 2;
    const int64_t jd = date.toJulianDay();
    if (termJulianDay(date.year(), first) == jd) return SolarTermNameOf(first);
    if (termJulianDay(date.year(), first + 1) == jd) return SolarTermNameOf(first + 1);
    return {};
}

QString GanZhiYearName(int n) {
    // Adding the modulus again keeps negative n in range. For n = −1 this gives stem 9 and branch
    // 11.
    const int stem = ((n % 10) + 10) % 10;
    const int branch = ((n % 12) + 12) % 12;
    QString name;
    name += QChar(kStems[stem]);
    name += QChar(kBranches[branch]);
    name += u'(';
    name += QChar(kAnimals[branch]);
    name += QStringLiteral("年)");
    return name;
}

QString LunarMonthName(int month, bool leap) {
    if (month < 1 || month > 12) return {};
    QString name = leap ? QStringLiteral("闰") : QString();
    // Months 11 and 12 get a leading "十": month 11 → "十" + kNumerals[0] → "十一月".
    if (month > 10) name += QChar(kNumerals[9]);
    name += QChar(kNumerals[month <= 10 ? month - 1 : month - 11]);
    name += u'月';
    return name;
}

QString LunarDayName(int day) {
    if (day < 1 || day > 30) return {};
    // 20 and 30 are special because day % 10 − 1 would be −1 for them.
    if (day == 20) return QStringLiteral("二十");
    if (day == 30) return QStringLiteral("三十");
    static const char16_t kTens[] = u"初十廿";
    QString name;
    // Day 5 → "初" + "五". Day 10 → "初" + kNumerals[9] = "初十". Day 15 → kTens[1] "十" + "五". Day 25 →
    // kTens[2] "廿" + "五".
    name += QChar(kTens[day <= 10 ? 0 : day / 10]);
    name += QChar(kNumerals[day <= 10 ? day - 1 : day % 10 - 1]);
    return name;
}

QString SolarFestivalText(const QDate& date) {
    if (!date.isValid()) return {};
    // The key is month × 100 + day, so 14 February looks up 214.
    return festivalOf(kSolarFestivals, date.month() * 100 + date.day());
}

QString LunarFestivalText(const LunarDate& lunar) {
    if (!lunar.valid()) return {};
    return festivalOf(kLunarFestivals, lunar.Month * 100 + lunar.Day);
}

QString NewYearsEveText(const QDate& date) {
    // The following day is converted after today is checked. On 2100-12-31 that day is out of
    // range, its Month is 0, and no text results.
    if (!SolarToLunar(date).valid()) return {};
    const LunarDate next = SolarToLunar(date.addDays(1));
    if (next.Month == 1 && next.Day == 1 && !next.IsLeap) return QStringLiteral("*除夕");
    return {};
}

DayCellTexts DayCellTextsOf(const QDate& date) {
    DayCellTexts texts;
    if (!date.isValid()) return texts;
    const LunarDate lunar = SolarToLunar(date);
    // Outside the lunar range the second line stays empty, solar terms included.
    const QString term = lunar.valid() ? SolarTermName(date) : QString();
    const QString festivals =
        SolarFestivalText(date) + LunarFestivalText(lunar) + NewYearsEveText(date);
    // The solar, lunar and eve texts are appended with no separator because each starts with its
    // own marker character.
    texts.head = QString::number(date.day()) + festivals;
    texts.headMarked = !term.isEmpty() || !festivals.isEmpty();
    if (!term.isEmpty()) {
        texts.lunar = term;
        texts.lunarIsTerm = true;
    } else if (lunar.valid()) {
        texts.lunar =
            lunar.Day == 1 ? LunarMonthName(lunar.Month, lunar.IsLeap) : LunarDayName(lunar.Day);
    }
    return texts;
}

QString CalendarTitle(const QDate& date) {
    if (!date.isValid()) return {};
    // The long date format comes from the program's shared date-time formats in platform/dates.h.
    QString title = date.toString(dateTimeFormats().longDateFormat);
    const LunarDate lunar = SolarToLunar(date);
    if (!lunar.valid()) return title;
    // The offset 1864 aligns the cycle: lunar year 2000 gives n = 136, stem 6 "庚" and branch 4
    // "辰".
    return title + u' ' + GanZhiYearName(lunar.Year - 1864) +
           LunarMonthName(lunar.Month, lunar.IsLeap) + LunarDayName(lunar.Day);
}

}  // namespace pelmora::tools
