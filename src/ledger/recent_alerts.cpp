/*
 * Builds the recent-alerts list for one user and turns it into a table the alerts window can show.
 * CollectRecentAlerts loads the user's open credit-card accounts. For each card that asks for
 * alerts it runs the statement-day and payment-day checks through dayAlert, which uses
 * NextMonthDay, and then the overdraft check. Last it adds one birthday alert for each contact
 * whose birth month and day match today. FillRecentAlertTable rebuilds a dataset from that vector,
 * so it is called with alerts already collected.
 */
#include "ledger/recent_alerts.h"

#include <cmath>

#include "ledger/account_balance.h"
#include "platform/dates.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::FieldType;

// This month's date is kept only if it exists and is today or later. Otherwise the month starts
// from the 1st of this month, so addMonths never has to clamp the day. Example: day 31 on 10 April
// gives 31 May; day 30 on 31 January is invalid, because 30 January is past and February has no
// 30th.
QDate NextMonthDay(int day, const QDate& today) {
    if (QDate::isValid(today.year(), today.month(), day)) {
        const QDate d(today.year(), today.month(), day);
        if (d >= today) return d;
    }
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    return QDate::isValid(next.year(), next.month(), day) ? QDate(next.year(), next.month(), day) : QDate();
}

namespace {

// A null day field or an invalid due date adds nothing. Otherwise the alert fires when the due
// date is 0 to PreDays days away, both ends included. Example: today 29 March, due 2 April,
// PreDays 5 gives k = 4, so it alerts; with PreDays 3 it does not.
void dayAlert(std::vector<RecentAlert>& out, Dataset& card, const char* dayField, const QString& type,
              const QString& ending, const QDate& today) {
    const engine::Field f = card.field(dayField);
    if (f.isNull()) return;
    const QDate due = NextMonthDay(f.asInteger(), today);
    if (!due.isValid()) return;
    const qint64 k = today.daysTo(due);
    const int preDays = card.field("PreDays").isNull() ? 0 : card.field("PreDays").asInteger();
    if (k < 0 || k > preDays) return;
    out.push_back({type, DateToStr(due) + QStringLiteral("为信用卡帐户:") + card.field("AccountAlias").asString() +
                             ending});
}

}  // namespace

std::vector<RecentAlert> CollectRecentAlerts(int userNum, const QDate& today) {
    std::vector<RecentAlert> out;
    Dataset cards;
    // If loading fails or the set is inactive, no card alerts are added, but the birthday check
    // below still runs.
    if (ui::LoadTable(cards, kAccountTable,
                           QStringLiteral("(IsLogout is null) And ") + storage::UserFilter(userNum) +
                               QStringLiteral(" And AccountType='信用卡'")) &&
        cards.active()) {
        for (cards.first(); !cards.eof(); cards.next()) {
            if (cards.field("OverDraftIsAlert").isNull() || cards.field("OverDraftIsAlert").asInteger() != 1)
                continue;
            dayAlert(out, cards, "CheckOutDay", QStringLiteral("结帐日提醒"), QStringLiteral("结帐日,请注意及时办理!"),
                     today);
            dayAlert(out, cards, "PayDay", QStringLiteral("付款日提醒"), QStringLiteral("付款日,请注意及时办理!"), today);
            const engine::Field pos = cards.field("OverDraftAlertPos");
            const engine::Field balance = cards.field("Balance");
            // Both sides are compared as absolute values, so the alert point may be stored with
            // either sign; a balance equal to the point does not alert. Example: balance -5000
            // with point 4000 alerts.
            if (!pos.isNull() && !balance.isNull() && balance.asFloat() < 0 &&
                std::fabs(balance.asFloat()) > std::fabs(pos.asFloat()))
                out.push_back({QStringLiteral("透支限额提醒"), QStringLiteral("信用卡帐户:") +
                                                                  cards.field("AccountAlias").asString() +
                                                                  QStringLiteral("已达到透支限额提醒点,请注意还款!")});
        }
    }
    Dataset contacts;
    if (ui::LoadTable(contacts, "CustomerInfo", storage::UserFilter(userNum)) && contacts.active()) {
        for (contacts.first(); !contacts.eof(); contacts.next()) {
            const QDate birth = contacts.field("PersonBirth").asDate();
            // The year is ignored, so a 29 February birthday alerts only in leap years.
            if (birth.isValid() && birth.month() == today.month() && birth.day() == today.day())
                out.push_back({QStringLiteral("生日提醒"),
                               contacts.field("UserName").asString() + QStringLiteral("今天生日")});
        }
    }
    return out;
}

// Controls are detached while the set is closed, redefined and refilled, and reattached after
// moving to the first row. An empty vector leaves an empty table that still has the three fields.
void FillRecentAlertTable(Dataset& out, const std::vector<RecentAlert>& alerts) {
    out.disableControls();
    if (out.active()) out.close();
    out.setFieldDefs({{"RecId", FieldType::Integer, 0},
                      {"AlertType", FieldType::String, 30},
                      {"AlertTitle", FieldType::String, 200}});
    out.createDataSet();
    int n = 0;
    for (const RecentAlert& a : alerts) {
        out.append();
        // RecId counts 1, 2, … in vector order, not in stored order.
        out.field("RecId").setAsInteger(++n);
        out.field("AlertType").setAsString(a.type);
        out.field("AlertTitle").setAsString(a.title);
        out.post();
    }
    out.first();
    out.enableControls();
}

}  // namespace pelmora::ledger
