#pragma once

#include <QDate>

namespace pelmora {

// Day numbers: how the data file and spreadsheet files keep dates and times, as whole days since
// 30 December 1899 plus the time of day as the fraction (-1.25 is 28 December 1899, 18:00). Only
// the day numbers of 1 January 0001 to 31 December 9999 are dates; NaN, infinite and all other
// numbers, which damaged or hostile files may hold, are none.
bool IsDateDayNumber(double dayNumber);
// The date of a day number; an invalid date when it is no date.
QDate DayNumberToDate(double dayNumber);

}  // namespace pelmora
