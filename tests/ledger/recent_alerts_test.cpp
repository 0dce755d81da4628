/*
 * Checks that CollectRecentAlerts reports statement-day, pay-day, overdraft and birthday alerts
 * for one user on a given day. The fixture builds credit-card accounts from a Card of optional
 * fields, and titles flattens the alerts into "type|title" strings so whole lists can be compared.
 * The card test runs many cases against one database and moves each finished card to another user,
 * so each case sees only its own card.
 */
#include <gtest/gtest.h>

#include "ledger/account_fixture.h"
#include "ledger/recent_alerts.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

using engine::Value;

class RecentAlertTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // The birthday test loads and saves this table, so it has to exist before any test runs.
        pelmora::test::createCatalogueTable("CustomerInfo");
    }
    // Fields left unset are never written, so the account keeps its stored default. Alerting
    // defaults to 1, which turns overdraft alerts on.
    struct Card {
        std::optional<int> statementDay{}, payDay{}, preDays{};
        std::optional<double> balance{}, alertPoint{};
        int alerting = 1;
        bool closed = false;
    };
    int addCard(const QString& alias, const Card& c) {
        const int id = addAccount(alias, 0, kUser, QStringLiteral("信用卡"));
        // Writes a field only when the optional holds a value.
        auto set = [id](const char* f, auto v) {
            if (v) setAccountField(id, f, Value(*v));
        };
        set("CheckOutDay", c.statementDay);
        set("PayDay", c.payDay);
        set("PreDays", c.preDays);
        set("Balance", c.balance);
        set("OverDraftAlertPos", c.alertPoint);
        setAccountField(id, "OverDraftIsAlert", Value(c.alerting));
        if (c.closed) setAccountField(id, "IsLogout", Value(1));
        return id;
    }
    static QStringList titles(const QDate& today) {
        QStringList out;
        // Alerts keep the order CollectRecentAlerts returns them in, so the comparison also checks
        // that order.
        for (const RecentAlert& a : CollectRecentAlerts(kUser, today)) out << a.type + u'|' + a.title;
        return out;
    }
};

TEST_F(RecentAlertTest, CardDaysAndOverdrafts) {
    // Worked example: on 2024-03-29 a statement day of 2 with 5 days' notice gives 2024-04-02,
    // four days ahead, so it alerts. Day 31 on 2024-04-30 gives no statement alert, but pay day 30
    // still matches today.
    struct Case {
        const char* what;
        Card card;
        QDate today;
        QStringList expected;
    } cases[] = {
        {"statement day 3 days ahead, 3 days' notice", {18, {}, 3}, QDate(2024, 3, 15),
         {"结帐日提醒|2024-03-18为信用卡帐户:卡结帐日,请注意及时办理!"}},
        {"statement day 4 days ahead", {19, {}, 3}, QDate(2024, 3, 15), {}},
        {"statement day today without notice days", {15}, QDate(2024, 3, 15),
         {"结帐日提醒|2024-03-15为信用卡帐户:卡结帐日,请注意及时办理!"}},
        {"a day early next month within the notice", {2, {}, 5}, QDate(2024, 3, 29),
         {"结帐日提醒|2024-04-02为信用卡帐户:卡结帐日,请注意及时办理!"}},
        {"a day already past this month", {10, {}, 5}, QDate(2024, 3, 15), {}},
        {"statement day 31 in a 30-day month skips only that check", {31, 30, 0}, QDate(2024, 4, 30),
         {"付款日提醒|2024-04-30为信用卡帐户:卡付款日,请注意及时办理!"}},
        {"overdraft beyond the alert point", {{}, {}, {}, -600, 500}, QDate(2024, 3, 15),
         {"透支限额提醒|信用卡帐户:卡已达到透支限额提醒点,请注意还款!"}},
        {"overdraft at the alert point", {{}, {}, {}, -500, 500}, QDate(2024, 3, 15), {}},
        {"a card that asks for no alerts", {15, 15, 0, -600, 500, 0}, QDate(2024, 3, 15), {}},
        {"a closed card", {15, 15, 0, -600, 500, 1, true}, QDate(2024, 3, 15), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int id = addCard(QStringLiteral("卡"), c.card);
        EXPECT_EQ(titles(c.today), c.expected);
        // Handing the card to user 99 hides it from CollectRecentAlerts(kUser) in the later cases.
        setAccountField(id, "UserNum", Value(99));  // out of the way of the next case
    }
}

// Only 张三 matches. 李四 is a day off, 王五 belongs to user 2 and 赵六 has no birth date. The birth year
// is ignored: 1980 still matches 2024.
TEST_F(RecentAlertTest, BirthdaysOfTheUsersContactsToday) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "CustomerInfo", QString()));
    const struct {
        const char* name;
        QDate birth;
        int user;
    } contacts[] = {{"张三", QDate(1980, 3, 15), kUser}, {"李四", QDate(1980, 3, 16), kUser},
                    {"王五", QDate(1990, 3, 15), 2}, {"赵六", QDate(), kUser}};
    for (const auto& c : contacts) {
        ds.append();
        ds.field("UserName").setAsString(QString::fromUtf8(c.name));
        // PersonBirth is left unset for the contact with an invalid date.
        if (c.birth.isValid()) ds.field("PersonBirth").setAsDate(c.birth);
        ds.field("UserNum").setAsInteger(c.user);
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, "CustomerInfo"));
    EXPECT_EQ(titles(QDate(2024, 3, 15)), QStringList{"生日提醒|张三今天生日"});
}

}  // namespace
}  // namespace pelmora::ledger::test
