/*
 * Tests CalendarMonth, a model of one month's grid that keeps a date, maps days to (column, row)
 * cells with row 0 holding the weekday names, and reports changes through two callbacks, OnChange
 * and OnRelayout. The fixture sets the clock seam to 15 March 2024 and counts how often each
 * callback fires, so each test can check both the resulting date and how many notifications an
 * operation raised. The tests cover where day 1 falls for each week start, the captions, the
 * setters' rejection of bad or unchanged values, and month and year steps that clamp the day to
 * the target month's length.
 */
#include "calendar/calendar_month.h"

#include <gtest/gtest.h>

#include "support/scripted_seams.h"

namespace pelmora::tools {
namespace {

class CalendarMonthTest : public ::testing::Test {
protected:
    CalendarMonthTest() {
        // The tests' notion of today: a fresh model and setUseCurrentDate(true) both land on this
        // date.
        seams.clock.set(QDate(2024, 3, 15));
        month.setOnChange([this] { ++changes; });
        month.setOnRelayout([this] { ++relayouts; });
    }

    // Sets the date and forgets the notifications that caused.
    void start(const QDate& date) {
        month.setDate(date);
        changes = relayouts = 0;
    }

    // Declared before month, so the seams are built before the model and destroyed after it,
    // members being constructed in declaration order and destroyed in reverse.
    test::ScopedSeams seams;
    CalendarMonth month;
    int changes = 0;
    int relayouts = 0;
};

TEST_F(CalendarMonthTest, StartsOnTodayAndUseCurrentDateTakesTodayAgain) {
    EXPECT_EQ(month.date(), QDate(2024, 3, 15));
    EXPECT_TRUE(month.useCurrentDate());
    start(QDate(2000, 1, 1));
    EXPECT_FALSE(month.useCurrentDate()) << "an explicit change clears it";

    // Returning to today raises one relayout but no OnChange, unlike setDate, which raises
    // OnChange on every call.
    month.setUseCurrentDate(true);
    EXPECT_EQ(month.date(), QDate(2024, 3, 15));
    EXPECT_EQ(relayouts, 1);
    EXPECT_EQ(changes, 0) << "no OnChange";
}

// With Sunday first, day 1 sits in its weekday's column of row 1.
TEST_F(CalendarMonthTest, FirstDayFallsInItsWeekdaysColumn) {
    // Week start 0 is Sunday and 1 is Monday, as the row comments show; the column is where day 1
    // must land, always in row 1 because row 0 holds the captions.
    const struct {
        QDate first;
        int startOfWeek;
        int column;
    } cases[] = {
        {QDate(2024, 6, 1), 0, 6},  // a Saturday
        {QDate(2024, 9, 1), 0, 0},  // a Sunday
        {QDate(2024, 4, 1), 0, 1},  // a Monday
        {QDate(2024, 9, 1), 1, 6},  // Sunday with Monday first
        {QDate(2024, 4, 1), 1, 0},  // Monday with Monday first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString() + " from " +
                     std::to_string(c.startOfWeek));
        month.setStartOfWeek(c.startOfWeek);
        month.setDate(c.first);
        // The same placement is checked three ways: the day read from the cell, the cell found
        // from the day, and the caption text.
        EXPECT_EQ(month.dayAt(c.column, 1), 1);
        EXPECT_EQ(month.cellOfDay(1), QPoint(c.column, 1));
        EXPECT_EQ(month.cellCaption(c.column, 1), "1");
    }
}

TEST_F(CalendarMonthTest, CellsShowTheMonthsDaysAndWeekdayNames) {
    month.setDate(QDate(2024, 6, 15));  // June 2024 starts on a Saturday: six week rows
    // Cells hold day = (row - 1) * 7 + column + offset. Day 1 sits at (6, 1), so 0 + 6 + offset =
    // 1 gives -5; (6, 3) then gives 14 + 6 - 5 = 15.
    EXPECT_EQ(month.firstDayOffset(), -5);
    EXPECT_EQ(month.cellCaption(0, 0), "星期日");
    EXPECT_EQ(month.cellCaption(6, 0), "星期六");
    // Row 0 is the weekday header, so dayAt gives 0 there, as it does for cells outside the month.
    EXPECT_EQ(month.dayAt(0, 0), 0);
    // (5, 1) would be 0 + 5 - 5 = 0, the day before June 1, so its caption is empty.
    EXPECT_EQ(month.cellCaption(5, 1), "");
    EXPECT_EQ(month.dayAt(0, 6), 30);
    // (1, 6) would be 35 + 1 - 5 = 31, past June's 30 days, so it reads 0.
    EXPECT_EQ(month.dayAt(1, 6), 0);
    EXPECT_EQ(month.dateAt(0, 2), QDate(2024, 6, 2));
    EXPECT_FALSE(month.dateAt(5, 1).isValid());
    EXPECT_EQ(month.cellOfDay(15), QPoint(6, 3));

    // Changing the week start alone relabels the header, with Monday in column 0 and Sunday in
    // column 6.
    month.setStartOfWeek(1);
    EXPECT_EQ(month.cellCaption(0, 0), "星期一");
    EXPECT_EQ(month.cellCaption(6, 0), "星期日");
}

TEST_F(CalendarMonthTest, SettersIgnoreBadAndUnchangedValues) {
    start(QDate(2024, 4, 30));
    // Months outside 1..12, days the month lacks, years outside 1..9999 and an invalid QDate are
    // ignored, as are setters given the current value; neither callback fires.
    for (int v : {0, -1, 13}) month.setMonth(v);
    for (int v : {0, 31}) month.setDay(v);
    for (int v : {0, 10000}) month.setYear(v);
    month.setDay(30);
    month.setMonth(4);
    month.setYear(2024);
    month.setDate(QDate());
    EXPECT_EQ(month.date(), QDate(2024, 4, 30));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(relayouts, 0);

    // 30 April becomes 29 April, then 29 February 2024, a leap year; 2023 has no 29 February, so
    // the day clamps to 28. Each valid setter fires both callbacks once.
    month.setDay(29);
    month.setMonth(2);
    month.setYear(2023);
    EXPECT_EQ(month.date(), QDate(2023, 2, 28)) << "a day the month lacks becomes its last day";
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(relayouts, 3);
}

TEST_F(CalendarMonthTest, StepMonthKeepsTheDayOrTakesTheMonthsLastDay) {
    // The day is kept when the target month has it and clamped to its last day otherwise, and
    // steps cross year ends in both directions; every case raises exactly one OnChange.
    const struct {
        QDate from;
        int step;
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},   {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2024, 3, 31), -1, QDate(2024, 2, 29)},  {QDate(2024, 12, 15), 1, QDate(2025, 1, 15)},
        {QDate(2024, 1, 15), -1, QDate(2023, 12, 15)}, {QDate(2024, 2, 29), 1, QDate(2024, 3, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        start(c.from);
        month.stepMonth(c.step);
        EXPECT_EQ(month.date(), c.to);
        EXPECT_EQ(changes, 1);
    }
}

TEST_F(CalendarMonthTest, StepYearFrom29FebruaryChangesTwice) {
    start(QDate(2024, 2, 29));
    // From 29 February 2024 the year step gives 28 February 2025 with two OnChange calls, while
    // the unclamped step from 15 March below raises one.
    month.stepYear(1);
    EXPECT_EQ(month.date(), QDate(2025, 2, 28));
    EXPECT_EQ(changes, 2);

    start(QDate(2024, 3, 15));
    month.stepYear(-1);
    EXPECT_EQ(month.date(), QDate(2023, 3, 15));
    EXPECT_EQ(changes, 1);

    start(QDate(9999, 12, 31));
    // 31 December 9999 is the last date the setters accept, so both forward steps are ignored and
    // notify nothing.
    month.stepYear(1);
    month.stepMonth(1);
    EXPECT_EQ(month.date(), QDate(9999, 12, 31)) << "the last year stays";
    EXPECT_EQ(changes, 0);
}

TEST_F(CalendarMonthTest, SetDateRaisesOnChangeEveryTime) {
    start(QDate(2024, 5, 5));
    // setDate fires OnChange even when the date is unchanged, unlike the other setters, so these
    // two calls count two.
    month.setDate(QDate(2024, 5, 5));
    month.setDate(QDate(2024, 5, 6));
    EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace pelmora::tools
