#pragma once
// The recent-alerts check: what the main window's blinking label "近期提醒" points at. Near-term
// statement and payment days and overdrafts of the user's open credit cards that ask for alerts
// (OverDraftIsAlert 1), and the birthdays of the user's contacts (CustomerInfo).
//
// A statement or payment day alerts from PreDays days ahead (empty = 0) to the day itself; the
// day is the next one on or after today, this month's or, when this month's is past or does not
// exist, next month's (statement day 2 with 5 days' notice alerts on 29 March). A day a month
// lacks is skipped for that month only; the card's other checks still run.

#include <QDate>
#include <QString>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::ledger {

struct RecentAlert {
    QString type;   // "结帐日提醒", "付款日提醒", "透支限额提醒", "生日提醒"
    QString title;
};

// The alerts of the user on `today`: the cards in stored order, each with its statement day,
// payment day and overdraft checks, then the birthdays.
std::vector<RecentAlert> CollectRecentAlerts(int userNum, const QDate& today);

// The day of the month `day` next due on or after `today` (this month or the next); invalid when
// neither month has that day.
QDate NextMonthDay(int day, const QDate& today);

// The alerts as the recent-alerts window lists them: RecId (1, 2, …), AlertType, AlertTitle.
void FillRecentAlertTable(engine::Dataset& out, const std::vector<RecentAlert>& alerts);

}  // namespace pelmora::ledger
