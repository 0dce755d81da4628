#pragma once
// When a plan's occurrences fall due. Pure date rules, with no table and no clock of their own:
// the caller reads a plan row into a PlanSchedule and passes today's date. The posting of an
// occurrence lives elsewhere (plans.h).
//
// The rules, by frequency (AlertType):
// - "每天": every N days (Param1, at least 1) from the start date; after a run, from the last
//   run. The first run takes the start date itself.
// - "每周": every day after the last run (or from the start date on) whose weekday is ticked in
//   Param1, seven "0"/"1" characters Monday first (missing characters are "0").
// - "每月": day D (Param2, 1..31) of every N-th month (Param1, at least 1), counting months from
//   the start date's month, or after a run from the last run's month. A month without day D has
//   no occurrence; the day is never shifted. Bounded by the end date when it is earlier than
//   today. The start month counts only when day D is not before the start date.
// - "每年": month M (Param1) day D (Param2) of the current year, once, not before the start date
//   and only when the plan has not run this year; earlier years missed are not caught up, and a
//   date this year lacks (29 February) gives nothing.
// - "一次性": the plan's date, once.
// Any other frequency never runs. No occurrence is ever later than today, none is earlier than
// the start date, and none comes twice: a plan that already ran today gives nothing. A daily,
// weekly or monthly plan without a start date gives nothing until it has run once; after a run
// it goes on from its last run.

#include <QDate>
#include <QString>
#include <vector>

namespace pelmora::ledger {

inline const QString kDaily = QStringLiteral("每天");
inline const QString kWeekly = QStringLiteral("每周");
inline const QString kMonthly = QStringLiteral("每月");
inline const QString kYearly = QStringLiteral("每年");
inline const QString kOnce = QStringLiteral("一次性");

// The fields of an AccountPlan row that decide its occurrences.
struct PlanSchedule {
    QString alertType;
    QDate alertDate;  // one-off plans
    QDate startDate;
    QDate endDate;    // monthly plans only; invalid = none
    QString param1, param2;
    QDate lastRun;    // LastAlertDate; invalid = never run
};

// True when the three numbers form a calendar date.
bool IsExistingDate(int year, int month, int day);

// The plan's occurrences due on `today`, oldest first. The last of them becomes the plan's new
// LastAlertDate.
std::vector<QDate> DueOccurrences(const PlanSchedule& plan, const QDate& today);

}  // namespace pelmora::ledger
