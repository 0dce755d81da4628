#pragma once
// The state behind the month grid: one current date, the first column's weekday and the layout
// of a Gregorian month in 7 columns and 6 week rows below the weekday row. It also holds the
// rules of moving the date (setters, a month or a year back and forth) and reports every change
// of the date through the change callback, once per changed part. Plain code on QtCore only.
//
// Cells are addressed by column 0..6 and row 0..6; row 0 holds the weekday names.

#include <QDate>
#include <QPoint>
#include <QString>
#include <functional>

namespace pelmora::tools {

inline constexpr int kCalendarColumns = 7;
inline constexpr int kCalendarRows = 7;

// Chinese weekday names, 0 = Sunday … 6 = Saturday ("星期日" … "星期六"); empty otherwise.
QString WeekdayName(int dayFromSunday);

class CalendarMonth {
public:
    // Starts on today (the clock seam) with UseCurrentDate set and Sunday in the first column.
    CalendarMonth();

    // Called after every change of the date that raises OnChange (once per changed part).
    void setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }
    // Called after every change of the layout: the date, StartOfWeek or UseCurrentDate.
    void setOnRelayout(std::function<void()> handler) { onRelayout_ = std::move(handler); }

    const QDate& date() const { return date_; }
    int year() const { return date_.year(); }
    int month() const { return date_.month(); }
    int day() const { return date_.day(); }
    // Each setter ignores a value below 1, a month above 12, a day above the current month's
    // length, a year above 9999 and an unchanged value. Otherwise it replaces that part of the
    // date (the day becomes the new month's last day when the month is shorter), clears
    // UseCurrentDate, relayouts and raises OnChange.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    // SetCalendarDate: takes the date, clears UseCurrentDate, relayouts and raises OnChange.
    // An invalid date or one outside the years 1..9999 is ignored.
    void setDate(const QDate& date);
    // One month back (−1) or on (+1), keeping the day number or taking the target month's last
    // day when it is shorter (31 January + 1 gives the end of February).
    void stepMonth(int step);
    // One year back (−1) or on (+1); 29 February first becomes 28 February (two changes).
    void stepYear(int step);

    // The first column's weekday, 0 = Sunday … 6 = Saturday; values outside are ignored.
    int startOfWeek() const { return startOfWeek_; }
    void setStartOfWeek(int dayFromSunday);
    // Setting it true takes today as the date and relayouts without raising OnChange.
    bool useCurrentDate() const { return useCurrentDate_; }
    void setUseCurrentDate(bool on);

    int currentMonthLength() const;
    // The number that, added to a cell's column and 7 × (row − 1), gives the day shown there;
    // from 1 (the month starts in column 0) down to −5 (it starts in column 6).
    int firstDayOffset() const;
    // The day shown in the cell, 0 for the weekday row and for cells outside the month.
    int dayAt(int column, int row) const;
    // The date of a cell; invalid where dayAt is 0.
    QDate dateAt(int column, int row) const;
    // The cell (x = column, y = row) that shows the day of the current month.
    QPoint cellOfDay(int day) const;
    // Row 0: the weekday name of ((column + StartOfWeek) mod 7); other rows: the day number, or
    // empty outside the month.
    QString cellCaption(int column, int row) const;

private:
    void changeDate(const QDate& date);
    void relayout();

    QDate date_;
    int startOfWeek_ = 0;
    bool useCurrentDate_ = true;
    std::function<void()> onChange_;
    std::function<void()> onRelayout_;
};

}  // namespace pelmora::tools
