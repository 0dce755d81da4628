// libFuzzer entry point: the first eight bytes as a day number, the rest as a date text.

#include <cstring>

#include "engine/value.h"
#include "fuzz_input.h"
#include "platform/convert_error.h"
#include "platform/dates.h"
#include "platform/sheets/cell_text.h"

namespace {

// Cross-checks every conversion of one day number against DayNumberToDate. Any disagreement aborts
// through require.
void checkDayNumber(double dayNumber) {
    using pelmora::fuzz::require;
    const QDate date = pelmora::DayNumberToDate(dayNumber);
    require(date.isValid() == pelmora::IsDateDayNumber(dayNumber), "one rule for dates");
    require(!date.isValid() || (date.year() >= 1 && date.year() <= 9999), "years 1 to 9999");
    int y = 0, m = 0, d = 0;
    // decodeDate must succeed exactly for valid dates and give the same year, month and day.
    require(
        pelmora::engine::decodeDate(dayNumber, y, m, d) == date.isValid() && QDate(y, m, d) == date,
        "both conversions agree");
    require(pelmora::engine::formatDateText(dayNumber, true).empty() != date.isValid(),
            "only dates have a text");
    // The result is ignored; the call is there so that any day number passes through it.
    pelmora::engine::formatTimeText(dayNumber);
    require(!pelmora::sheets::serialDateText(dayNumber, false).isEmpty(), "serials give texts");
    require(!pelmora::sheets::serialDateText(dayNumber, true).isEmpty(), "serials give texts");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Inputs shorter than eight bytes skip the day-number part and are used whole as the text.
    if (size >= sizeof(double)) {
        double dayNumber;
        // memcpy takes the bytes as an exact bit pattern, so NaN, infinities and negative zero
        // reach checkDayNumber too.
        std::memcpy(&dayNumber, data, sizeof dayNumber);
        checkDayNumber(dayNumber);
        data += sizeof(double);
        size -= sizeof(double);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Rejection by throwing ConvertError is an accepted outcome. A returned date, though, must be
    // valid and within the years 1 to 9999.
    try {
        const QDate date = pelmora::TextToDate(QString::fromStdString(text));
        pelmora::fuzz::require(date.isValid() && date.year() >= 1 && date.year() <= 9999,
                               "texts give dates of the years 1 to 9999");
    } catch (const pelmora::ConvertError&) {
    }
    double dayNumber = 0;
    // A day number parsed from the text goes through the same cross-checks as one taken from the
    // raw bytes.
    if (pelmora::engine::parseDateText(text, dayNumber)) checkDayNumber(dayNumber);
    return 0;
}
