#include "ledger/plan_schedule.h"

#include <algorithm>

namespace pelmora::ledger {
namespace {

// A whole number from a parameter text; `fallback` when it is none.
int numberOf(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int intervalOf(const QString& text) { return std::max(1, numberOf(text, 1)); }

// A plan without a start date (only one that ran before gets this far) has no lower bound.
bool notBeforeStart(const PlanSchedule& p, const QDate& d) { return !p.startDate.isValid() || d >= p.startDate; }

std::vector<QDate> daily(const PlanSchedule& p, const QDate& today) {
    std::vector<QDate> out;
    const int n = intervalOf(p.param1);
    // The first occurrence: the start date, or N days after the last run.
    QDate d = p.lastRun.isValid() ? p.lastRun.addDays(n) : p.startDate;
    for (; d <= today; d = d.addDays(n))
        if (notBeforeStart(p, d)) out.push_back(d);
    return out;
}

std::vector<QDate> weekly(const PlanSchedule& p, const QDate& today) {
    std::vector<QDate> out;
    QDate d = p.lastRun.isValid() ? p.lastRun.addDays(1) : p.startDate;
    for (; d <= today; d = d.addDays(1)) {
        const int index = d.dayOfWeek() - 1;  // Monday 0
        if (notBeforeStart(p, d) && index < p.param1.size() && p.param1.at(index) == u'1') out.push_back(d);
    }
    return out;
}

std::vector<QDate> monthly(const PlanSchedule& p, const QDate& today) {
    std::vector<QDate> out;
    const int n = intervalOf(p.param1);
    const int day = numberOf(p.param2, 0);
    if (day < 1 || day > 31) return out;
    const QDate bound = p.endDate.isValid() ? std::min(p.endDate, today) : today;
    // Months are counted from the first of the start month, or of the last run's month; the
    // day is taken afresh in each month, so a short month never moves it.
    QDate month = p.lastRun.isValid() ? QDate(p.lastRun.year(), p.lastRun.month(), 1).addMonths(n)
                                      : QDate(p.startDate.year(), p.startDate.month(), 1);
    for (; month <= bound; month = month.addMonths(n)) {
        if (!IsExistingDate(month.year(), month.month(), day)) continue;
        const QDate d(month.year(), month.month(), day);
        if (notBeforeStart(p, d) && d <= bound && (!p.lastRun.isValid() || d > p.lastRun))
            out.push_back(d);
    }
    return out;
}

std::vector<QDate> yearly(const PlanSchedule& p, const QDate& today) {
    const int month = numberOf(p.param1, 0);
    const int day = numberOf(p.param2, 0);
    if (!IsExistingDate(today.year(), month, day)) return {};
    if (p.lastRun.isValid() && p.lastRun.year() >= today.year()) return {};
    const QDate d(today.year(), month, day);
    if (d > today || (p.startDate.isValid() && d < p.startDate)) return {};
    return {d};
}

}  // namespace

bool IsExistingDate(int year, int month, int day) { return QDate::isValid(year, month, day); }

std::vector<QDate> DueOccurrences(const PlanSchedule& p, const QDate& today) {
    if (!today.isValid() || p.lastRun == today) return {};
    const QString kind = p.alertType.trimmed();
    if (kind == kOnce) {
        if (p.lastRun.isValid() || !p.alertDate.isValid() || p.alertDate > today) return {};
        return {p.alertDate};
    }
    if (kind == kYearly) return yearly(p, today);
    // Without a start date the catch-up of a plan that never ran would have no beginning; one
    // that ran before goes on from its last run.
    if (!p.startDate.isValid() && !p.lastRun.isValid()) return {};
    if (kind == kDaily) return daily(p, today);
    if (kind == kWeekly) return weekly(p, today);
    if (kind == kMonthly) return monthly(p, today);
    return {};
}

}  // namespace pelmora::ledger
