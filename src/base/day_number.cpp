#include "base/day_number.h"

#include <cmath>

namespace pelmora {

bool IsDateDayNumber(double dayNumber) {
    // 1 January 0001 and 1 January 10000, counted from 30 December 1899. NaN fails both tests.
    constexpr double first = -693593;
    constexpr double end = 2958466;
    return dayNumber >= first && dayNumber < end;
}

QDate DayNumberToDate(double dayNumber) {
    if (!IsDateDayNumber(dayNumber)) return QDate();
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(dayNumber)));
}

}  // namespace pelmora
