#pragma once
// Date and time formats of the process and the date helpers every window uses. The formats are
// the program's own from the first use on ("yyyy-MM-dd", "HH:mm:ss"); SetDateTimeFormats sets
// them again wherever the program wants to be sure of them before it writes a date text. All
// texts are for the one user-interface thread.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// Day numbers (IsDateDayNumber, DayNumberToDate) come with it.
#include "base/day_number.h"

namespace pelmora {

// Format texts use Qt's date-format letters, which for these formats read the same as the
// classic ones ('…' quotes literal text).
struct DateTimeFormats {
    QChar dateSeparator = u'-';
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString longDateFormat = QStringLiteral("yyyy'年'M'月'd'日'");
    QChar timeSeparator = u':';
    QString shortTimeFormat = QStringLiteral("HH:mm:ss");
    QString longTimeFormat = QStringLiteral("HH:mm:ss");
};

// Sets the process-wide formats to the program's: date separator '-', short date format
// "yyyy-MM-dd", long date format "yyyy'年'M'月'd'日'", time separator ':', short and long
// time formats "HH:mm:ss".
void SetDateTimeFormats();
const DateTimeFormats& dateTimeFormats();
// Replaces the process-wide formats, as a change of the system's regional settings would;
// SetDateTimeFormats puts the program's own back.
void ReplaceDateTimeFormats(const DateTimeFormats& formats);

// The date in the short date format; empty text for an invalid date.
QString DateToStr(const QDate& date);
// The time in the long time format; empty text for an invalid time.
QString TimeToStr(const QTime& time);
// The date in the short date format, followed by a blank and the time in the long time format
// unless the time is midnight; empty text for an invalid date.
QString DateTimeToStr(const QDateTime& dateTime);

// Reads a date text. When the fifth character is not the date separator, every occurrence of
// that character is replaced by the separator first ("2009.03.01", "2009/3/1"); then the text
// must be year, month and day in that order, each of one to four digits, separated by the
// separator, with blanks allowed around the numbers. A year of one or two digits falls in the
// hundred years around today (the classic window of 50 years back). Throws ConvertError
// (InvalidDateMessage: "“text”不是有效的日期。") when the text is no date.
QDate TextToDate(const QString& text);
// What a typed text that is no date is refused with: "“2026-02-31”不是有效的日期。", the text as
// given between the quotes.
QString InvalidDateMessage(const QString& text);

// True when the trimmed text of a masked date edit is the bare mask ("-  -" or "/  /"), that is
// when no date was typed.
bool IsBlankMaskedDate(const QString& text);

int YearOfDate(const QDate& date);
// 1..12.
int MonthOfDate(const QDate& date);

// The same day one month later; the next month's last day when that month is shorter (31
// October gives 30 November). The exclusive end of a month in month totals and budgets.
QDate NextMonthSameDay(const QDate& date);
// The date `months` whole months later (callers pass months >= 0; a negative count goes back
// the same way); a day the target month lacks becomes its last day (31 January 2009 + 1 gives
// 28 February 2009). An invalid date stays invalid.
QDate AddMonthsClamped(int months, const QDate& date);

}  // namespace pelmora
