/*
 * Keeps one month view's date and first weekday, and maps grid cells (column 0..6, row 1..6 below
 * the weekday row) to day numbers and back. Every date change goes through changeDate, which
 * clears useCurrentDate_ and runs the relayout callback and then the change callback.
 * setStartOfWeek and setUseCurrentDate relayout without a change call. The month and year steps
 * are built on setDate, setDay and setYear, so they pass the same range checks.
 */
#include "calendar/calendar_month.h"

#include <algorithm>

#include "calendar/lunar_calendar.h"
#include "platform/seams.h"

namespace pelmora::tools {

namespace {

constexpr int kLastYear = 9999;

// QDate accepts years below 1, so validity alone would let a step reach them; the year is held to
// 1..kLastYear as well.
bool inYearRange(const QDate& date) {
    return date.isValid() && date.year() >= 1 && date.year() <= kLastYear;
}

// The date with the day clamped to the month's length.
QDate clampedDate(int year, int month, int day) {
    return QDate(year, month, std::min(day, MonthLength(year, month)));
}

}  // namespace

QString WeekdayName(int dayFromSunday) {
    static const char16_t* const kNames[7] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                              u"星期四", u"星期五", u"星期六"};
    if (dayFromSunday < 0 || dayFromSunday > 6) return {};
    return QString::fromUtf16(kNames[dayFromSunday]);
}

CalendarMonth::CalendarMonth() : date_(platform::clock().today()) {}

// onRelayout_ has already run by the time onChange_ is called, so a change handler sees the new
// layout.
void CalendarMonth::changeDate(const QDate& date) {
    date_ = date;
    useCurrentDate_ = false;
    relayout();
    if (onChange_) onChange_();
}

void CalendarMonth::relayout() {
    if (onRelayout_) onRelayout_();
}

void CalendarMonth::setYear(int year) {
    if (year < 1 || year > kLastYear || year == date_.year()) return;
    changeDate(clampedDate(year, date_.month(), date_.day()));
}

void CalendarMonth::setMonth(int month) {
    if (month < 1 || month > 12 || month == date_.month()) return;
    changeDate(clampedDate(date_.year(), month, date_.day()));
}

void CalendarMonth::setDay(int day) {
    if (day < 1 || day > currentMonthLength() || day == date_.day()) return;
    changeDate(QDate(date_.year(), date_.month(), day));
}

void CalendarMonth::setDate(const QDate& date) {
    if (!inYearRange(date)) return;
    changeDate(date);
}

// Crosses the month edge by one day instead of doing month arithmetic. From 31 January, +1 gives 1
// February, and clampedDate then turns day 31 into February's last day. From 1 January of year 1,
// −1 leaves the range and nothing changes.
void CalendarMonth::stepMonth(int step) {
    if (step != -1 && step != 1) return;
    const QDate edge = step < 0 ? QDate(date_.year(), date_.month(), 1)
                                : QDate(date_.year(), date_.month(), currentMonthLength());
    const QDate neighbour = edge.addDays(step);
    if (!inYearRange(neighbour)) return;
    setDate(clampedDate(neighbour.year(), neighbour.month(), date_.day()));
}

void CalendarMonth::stepYear(int step) {
    if (step != -1 && step != 1) return;
    const int target = date_.year() + step;
    if (target < 1 || target > kLastYear) return;
    // This raises a change of its own before setYear raises the second one.
    if (date_.month() == 2 && date_.day() == 29) setDay(28);
    setYear(target);
}

void CalendarMonth::setStartOfWeek(int dayFromSunday) {
    if (dayFromSunday < 0 || dayFromSunday > 6 || dayFromSunday == startOfWeek_) return;
    startOfWeek_ = dayFromSunday;
    relayout();
}

void CalendarMonth::setUseCurrentDate(bool on) {
    useCurrentDate_ = on;
    if (!on) return;
    date_ = platform::clock().today();
    relayout();
}

int CalendarMonth::currentMonthLength() const { return MonthLength(date_.year(), date_.month()); }

int CalendarMonth::firstDayOffset() const {
    // 1 = Sunday … 7 = Saturday, as the classic weekday numbers count.
    const int weekday = QDate(date_.year(), date_.month(), 1).dayOfWeek() % 7 + 1;
    // before is the 1-based column of day 1, with 7 wrapped to 0. A month starting on Wednesday
    // (weekday 4) with Monday first (startOfWeek_ 1) gives before 3 and offset −1, so column 2 of
    // row 1 shows day 1. before 0 puts day 1 in the last column, with offset −5.
    const int before = (weekday - startOfWeek_ + 7) % 7;
    return before == 0 ? -5 : 2 - before;
}

int CalendarMonth::dayAt(int column, int row) const {
    if (column < 0 || column >= kCalendarColumns || row < 1 || row >= kCalendarRows) return 0;
    const int day = column + firstDayOffset() + 7 * (row - 1);
    return day >= 1 && day <= currentMonthLength() ? day : 0;
}

QDate CalendarMonth::dateAt(int column, int row) const {
    const int day = dayAt(column, row);
    return day ? QDate(date_.year(), date_.month(), day) : QDate();
}

QPoint CalendarMonth::cellOfDay(int day) const {
    // Inverse of dayAt: with offset −1, day 10 gives d 11, which is column 4, row 2.
    const int d = day - firstDayOffset();
    return {d % 7, d / 7 + 1};
}

QString CalendarMonth::cellCaption(int column, int row) const {
    if (row == 0) return WeekdayName((column + startOfWeek_) % 7);
    const int day = dayAt(column, row);
    return day ? QString::number(day) : QString();
}

}  // namespace pelmora::tools
