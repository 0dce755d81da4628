/*
 * Checks DueOccurrences, which lists the dates a plan is due on but has not yet run, up to and
 * including today, over a table of cases for each frequency. It also checks IsExistingDate. The
 * plan helper builds a PlanSchedule from arguments in the order the cases read them. Each case
 * gives the day taken as today and the exact list expected, which is empty when nothing is due.
 */
#include <gtest/gtest.h>

#include "ledger/plan_schedule.h"

namespace pelmora::ledger::test {
namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// One table row: a label shown on failure, the plan, the day taken as today and the expected due
// dates in order.
struct Case {
    const char* what;
    PlanSchedule plan;
    QDate today;
    std::vector<QDate> due;
};

// Reorders the arguments. The aggregate takes kind, alert date, start, end, both parameters and
// last run. Cases give kind, start, parameters, last run, end and alert date, so most cases can
// stop after the parameters.
PlanSchedule plan(const QString& kind, QDate start, QString p1 = {}, QString p2 = {}, QDate last = {},
                  QDate end = {}, QDate alertDate = {}) {
    return PlanSchedule{kind, alertDate, start, end, std::move(p1), std::move(p2), last};
}

// Every 2 days from 1 March, seen on 7 March, gives 1, 3, 5 and 7 March, counting both the start
// and today. After a run on 10 March with interval 3, 17 March gives 13 and 16, since 19 lies past
// today. Day 31 monthly from January gives 31 January, 31 March and 31 May by 15 June, because
// February and April have no 31st.
TEST(PlanSchedule, EveryDateRule) {
    // The first parameter is the interval in days for daily plans and a day pattern starting on
    // Monday for weekly ones. For monthly plans it is the interval in months, with the second
    // parameter the day. For yearly plans they are month and day. A yearly plan yields only this
    // year's date, so a last run in 2021 seen in 2024 gives just 10 March 2024. One-off plans use
    // the alert date.
    const Case cases[] = {
        // ---- daily
        {"daily every 2 days, first seen 6 days after the start",
         plan(kDaily, d(2024, 3, 1), "2"), d(2024, 3, 7),
         {d(2024, 3, 1), d(2024, 3, 3), d(2024, 3, 5), d(2024, 3, 7)}},
        {"daily, start in the future waits for that day", plan(kDaily, d(2024, 3, 20), "1"), d(2024, 3, 15), {}},
        {"daily, start on the start day itself", plan(kDaily, d(2024, 3, 15), "1"), d(2024, 3, 15), {d(2024, 3, 15)}},
        {"daily after a run", plan(kDaily, d(2024, 3, 1), "3", {}, d(2024, 3, 10)), d(2024, 3, 17),
         {d(2024, 3, 13), d(2024, 3, 16)}},
        {"daily, interval 0 counts as 1", plan(kDaily, d(2024, 3, 13), "0"), d(2024, 3, 15),
         {d(2024, 3, 13), d(2024, 3, 14), d(2024, 3, 15)}},
        {"daily, empty interval counts as 1", plan(kDaily, d(2024, 3, 14), ""), d(2024, 3, 15),
         {d(2024, 3, 14), d(2024, 3, 15)}},
        {"daily, already run today", plan(kDaily, d(2024, 3, 1), "1", {}, d(2024, 3, 15)), d(2024, 3, 15), {}},
        {"daily, the day after a run on the due day", plan(kDaily, d(2024, 3, 1), "1", {}, d(2024, 3, 15)),
         d(2024, 3, 16), {d(2024, 3, 16)}},
        {"daily without a start date", plan(kDaily, {}, "1"), d(2024, 3, 15), {}},
        {"daily without a start date goes on from its last run", plan(kDaily, {}, "2", {}, d(2024, 3, 10)),
         d(2024, 3, 15), {d(2024, 3, 12), d(2024, 3, 14)}},
        // ---- weekly
        {"weekly Monday and Wednesday, run a week after a Monday",
         plan(kWeekly, d(2024, 1, 1), "1010000", {}, d(2024, 3, 4)), d(2024, 3, 11),
         {d(2024, 3, 6), d(2024, 3, 11)}},
        {"weekly, first run from the start date", plan(kWeekly, d(2024, 3, 9), "0000011"), d(2024, 3, 17),
         {d(2024, 3, 9), d(2024, 3, 10), d(2024, 3, 16), d(2024, 3, 17)}},
        {"weekly, a short pattern leaves the missing days out", plan(kWeekly, d(2024, 3, 11), "01"),
         d(2024, 3, 24), {d(2024, 3, 12), d(2024, 3, 19)}},
        {"weekly, start in the future", plan(kWeekly, d(2024, 4, 1), "1111111"), d(2024, 3, 15), {}},
        {"weekly without a start date never run", plan(kWeekly, {}, "1111111"), d(2024, 3, 15), {}},
        {"weekly without a start date goes on from its last run", plan(kWeekly, {}, "1010000", {}, d(2024, 3, 4)),
         d(2024, 3, 11), {d(2024, 3, 6), d(2024, 3, 11)}},
        // ---- monthly
        {"monthly day 31 skips months without a 31st, end date in the future bounds at today",
         plan(kMonthly, d(2024, 1, 1), "1", "31", {}, d(2024, 12, 31)), d(2024, 6, 15),
         {d(2024, 1, 31), d(2024, 3, 31), d(2024, 5, 31)}},
        {"monthly day 30 from 10 February: first run on 30 March",
         plan(kMonthly, d(2024, 2, 10), "1", "30"), d(2024, 3, 31), {d(2024, 3, 30)}},
        {"monthly day 30 from 10 February: nothing before 30 March",
         plan(kMonthly, d(2024, 2, 10), "1", "30"), d(2024, 3, 29), {}},
        {"monthly: the occurrence waits for its own day, not its month",
         plan(kMonthly, d(2024, 1, 1), "1", "20", d(2024, 2, 20)), d(2024, 3, 15), {}},
        {"monthly day 15 after 15 January runs on 15 February itself",
         plan(kMonthly, d(2024, 1, 1), "1", "15", d(2024, 1, 15)), d(2024, 2, 15), {d(2024, 2, 15)}},
        {"monthly day 15, second start-up the same day", plan(kMonthly, d(2024, 1, 1), "1", "15", d(2024, 2, 15)),
         d(2024, 2, 15), {}},
        {"monthly day 15, the day after the due day", plan(kMonthly, d(2024, 1, 1), "1", "15", d(2024, 1, 15)),
         d(2024, 2, 16), {d(2024, 2, 15)}},
        {"monthly day 30 keeps its day after February (2023, not leap)",
         plan(kMonthly, d(2023, 1, 1), "1", "30", d(2023, 1, 30)), d(2023, 4, 30),
         {d(2023, 3, 30), d(2023, 4, 30)}},
        {"monthly day 29 runs on 29 February of a leap year", plan(kMonthly, d(2024, 1, 1), "1", "29", d(2024, 1, 29)),
         d(2024, 3, 1), {d(2024, 2, 29)}},
        {"monthly, start day after D: the start month is skipped", plan(kMonthly, d(2024, 1, 20), "1", "10"),
         d(2024, 3, 15), {d(2024, 2, 10), d(2024, 3, 10)}},
        {"monthly every 3 months", plan(kMonthly, d(2023, 11, 5), "3", "5"), d(2024, 8, 5),
         {d(2023, 11, 5), d(2024, 2, 5), d(2024, 5, 5), d(2024, 8, 5)}},
        {"monthly, end date earlier than today", plan(kMonthly, d(2024, 1, 1), "1", "10", {}, d(2024, 2, 9)),
         d(2024, 6, 1), {d(2024, 1, 10)}},
        {"monthly, end date on an occurrence", plan(kMonthly, d(2024, 1, 1), "1", "10", {}, d(2024, 2, 10)),
         d(2024, 6, 1), {d(2024, 1, 10), d(2024, 2, 10)}},
        {"monthly, interval 0 does not loop", plan(kMonthly, d(2024, 1, 1), "0", "1"), d(2024, 3, 1),
         {d(2024, 1, 1), d(2024, 2, 1), d(2024, 3, 1)}},
        {"monthly, no day never runs", plan(kMonthly, d(2024, 1, 1), "1", ""), d(2024, 3, 1), {}},
        {"monthly, start in the future", plan(kMonthly, d(2024, 4, 1), "1", "1"), d(2024, 3, 15), {}},
        {"monthly without a start date never run", plan(kMonthly, {}, "1", "1"), d(2024, 3, 15), {}},
        {"monthly without a start date goes on from its last run", plan(kMonthly, {}, "1", "10", d(2024, 1, 10)),
         d(2024, 3, 15), {d(2024, 2, 10), d(2024, 3, 10)}},
        // ---- yearly
        {"yearly, due this year", plan(kYearly, d(2020, 1, 1), "3", "10"), d(2024, 3, 15), {d(2024, 3, 10)}},
        {"yearly, not yet this year", plan(kYearly, d(2020, 1, 1), "3", "20"), d(2024, 3, 15), {}},
        {"yearly, already run this year", plan(kYearly, d(2020, 1, 1), "3", "10", d(2024, 3, 10)), d(2024, 12, 1), {}},
        {"yearly, a missed year is not caught up", plan(kYearly, d(2020, 1, 1), "3", "10", d(2021, 3, 10)),
         d(2024, 3, 15), {d(2024, 3, 10)}},
        {"yearly, nothing before the start date", plan(kYearly, d(2024, 3, 12), "3", "10"), d(2024, 3, 15), {}},
        {"yearly 29 February in a leap year", plan(kYearly, d(2020, 1, 1), "2", "29", d(2023, 3, 1)),
         d(2024, 3, 1), {d(2024, 2, 29)}},
        {"yearly 29 February in another year", plan(kYearly, d(2020, 1, 1), "2", "29", d(2024, 2, 29)),
         d(2025, 3, 1), {}},
        // ---- one-off and others
        {"one-off, date passed", plan(kOnce, d(2024, 1, 1), {}, {}, {}, {}, d(2024, 3, 1)), d(2024, 3, 15),
         {d(2024, 3, 1)}},
        {"one-off, ran already", plan(kOnce, d(2024, 1, 1), {}, {}, d(2024, 3, 1), {}, d(2024, 3, 1)),
         d(2024, 3, 15), {}},
        {"one-off, still ahead", plan(kOnce, d(2024, 1, 1), {}, {}, {}, {}, d(2024, 3, 16)), d(2024, 3, 15), {}},
        {"empty frequency never runs", plan(QString(), d(2024, 1, 1), "1", "1"), d(2024, 3, 15), {}},
        {"unknown frequency never runs", plan(QStringLiteral("每季"), d(2024, 1, 1), "1", "1"), d(2024, 3, 15), {}},
    };
    for (const Case& c : cases) {
        // Attaches the case label to any failure in this iteration, so the failing row can be
        // found in the table.
        SCOPED_TRACE(c.what);
        // Vectors compare element by element, so both the dates and their order must match.
        EXPECT_EQ(DueOccurrences(c.plan, c.today), c.due);
    }
}

// Accepts 29 February 2024 but rejects 29 February 2023, a 31st of April, month 13 and day 0.
TEST(PlanSchedule, ExistingDates) {
    EXPECT_TRUE(IsExistingDate(2024, 2, 29));
    EXPECT_FALSE(IsExistingDate(2023, 2, 29));
    EXPECT_FALSE(IsExistingDate(2024, 4, 31));
    EXPECT_FALSE(IsExistingDate(2024, 13, 1));
    EXPECT_FALSE(IsExistingDate(2024, 1, 0));
}

}  // namespace
}  // namespace pelmora::ledger::test
