#include <gtest/gtest.h>

#include <limits>

#include "engine/dataset.h"
#include "engine/value.h"

namespace pelmora::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Day numbers that a damaged or hostile file may hold in a date field: no date, shown as
// nothing, never a made-up date or a crash.
const double kNoDates[] = {kNaN, kInf, -kInf, 1e300, -1e300, 9.3e18, 2958466, -693594};

TEST(DayNumbers, ThatAreNoDateDecodeToNothing) {
    for (const double dayNumber : kNoDates) {
        SCOPED_TRACE(dayNumber);
        int y = -1, m = -1, d = -1;
        EXPECT_FALSE(decodeDate(dayNumber, y, m, d));
        EXPECT_FALSE(QDate(y, m, d).isValid());
        EXPECT_EQ(formatDateText(dayNumber, false), "");
        EXPECT_EQ(formatDateText(dayNumber, true), "");
    }
    EXPECT_EQ(formatTimeText(kNaN), "");
    EXPECT_EQ(formatTimeText(kInf), "");
    // The first and the last date, and a time of day on its own.
    EXPECT_EQ(formatDateText(-693593, false), "0001-01-01");
    EXPECT_EQ(formatDateText(2958465.5, true), "9999-12-31 12:00:00");
    EXPECT_EQ(formatTimeText(-1.25), "18:00:00");
    EXPECT_EQ(formatTimeText(1e300), "00:00:00");
}

TEST(DayNumbers, InDateFieldsReadAsEmptyTextsAndInvalidDates) {
    Dataset ds;
    ds.setFieldDefs({{"Day", FieldType::Date, 0},
                     {"Stamp", FieldType::DateTime, 0},
                     {"At", FieldType::Time, 0}});
    ds.createDataSet();
    for (const double dayNumber : kNoDates) {
        SCOPED_TRACE(dayNumber);
        ds.append();
        for (const char* name : {"Day", "Stamp", "At"}) ds.field(name).setAsFloat(dayNumber);
        ds.post();
        EXPECT_EQ(ds.field("Day").asString(), QString());
        EXPECT_FALSE(ds.field("Day").asDate().isValid());
        EXPECT_EQ(ds.field("Stamp").asString(), QString());
        EXPECT_FALSE(ds.field("Stamp").asQDateTime().isValid());
        ds.field("At").asString();  // a time of day of its own, whatever it shows
    }
}

}  // namespace
}  // namespace pelmora::engine
