// Filter texts of the ledger view, the presets, the search and the statistics range.

#include "ledger/ledger_filter.h"

#include <gtest/gtest.h>

#include "engine/dataset.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_fixture.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {
namespace {

// Each panel field that is set adds its condition followed by " And ", so the user clause always
// comes last and keeps the double space before UserNum; a panel with nothing set yields only "
// UserNum=1" with its leading space.
TEST(LedgerFilterTexts, PanelAndCategoryConditionsReadExactly) {
    struct Case {
        LedgerFilterPanel panel;
        QString want;
    };
    // The panel fields are given by position as begin date, end date, category ids, category
    // names, account and member; a single id of 0 matches by the type name, while a list of ids
    // becomes an or-list on HappenTypeNum.
    const Case cases[] = {
        {{}, QStringLiteral(" UserNum=1")},
        {{QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), {}, {}},
         QStringLiteral("RecordDate >= '2024-03-01' And RecordDate <= '2024-03-31' And  UserNum=1")},
        {{{}, {}, QStringLiteral("0"), QStringLiteral("收入")}, QStringLiteral("Type = '收入' And  UserNum=1")},
        {{{}, {}, QStringLiteral("0,12"), QStringLiteral("收入,工资")},
         QStringLiteral("( (1 = 2)  or (HappenTypeNum = 0)  or (HappenTypeNum = 12) ) And  UserNum=1")},
        {{{}, QStringLiteral("2024-03-31"), {}, {}, 7, 3},
         QStringLiteral("RecordDate <= '2024-03-31' And Account = 7  And FamilyMemberNum = 3  And  UserNum=1")},
    };
    // The user number 1 passed here is what every expected text ends with.
    for (const Case& c : cases) EXPECT_EQ(BuildLedgerFilter(c.panel, 1), c.want);
    EXPECT_EQ(BuildCategoryCondition(QStringLiteral("12,13")),
              QStringLiteral("( (1 = 2)  or (HappenTypeNum = 12)  or (HappenTypeNum = 13) )"));
    // Every list starts with (1 = 2), so an empty list still gives a well-formed condition that no
    // row meets.
    EXPECT_EQ(BuildCategoryCondition(QString()), QStringLiteral("( (1 = 2) )"));
}

// Weeks start on Monday. A month or year step from a day the target month lacks falls back to that
// month's last day: 2024-02-29 minus a year is 2023-02-28, and 2024-03-31 minus a month is
// 2024-02-29.
TEST(LedgerFilterTexts, PresetsOnLeapDayMonthEndAndSunday) {
    using P = DatePreset;
    struct Case {
        P preset;
        QDate today, start;
    };
    const Case cases[] = {
        {P::LastYear, QDate(2024, 2, 29), QDate(2023, 2, 28)},
        {P::LastMonth, QDate(2024, 3, 31), QDate(2024, 2, 29)},
        {P::LastMonth, QDate(2023, 3, 31), QDate(2023, 2, 28)},
        {P::LastWeek, QDate(2024, 3, 3), QDate(2024, 2, 26)},
        {P::ThisWeek, QDate(2024, 3, 3), QDate(2024, 2, 26)},  // a Sunday: the Monday before
        {P::ThisWeek, QDate(2024, 3, 4), QDate(2024, 3, 4)},   // a Monday
        {P::ThisWeek, QDate(2024, 3, 9), QDate(2024, 3, 4)},   // a Saturday
        {P::ThisMonth, QDate(2024, 2, 29), QDate(2024, 2, 1)},
        {P::ThisYear, QDate(2024, 2, 29), QDate(2024, 1, 1)},
    };
    // The preset's caption is streamed only on failure, to tell the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(DatePresetStart(c.preset, c.today), c.start) << DatePresetCaption(c.preset).toStdString();
    // The end is the last day of the given date's month, 29 in leap February.
    EXPECT_EQ(DatePresetEnd(QDate(2024, 2, 3)), QDate(2024, 2, 29));
    EXPECT_EQ(DatePresetEnd(QDate(2024, 3, 3)), QDate(2024, 3, 31));
}

// The category text goes to the Source field with its quote doubled, the remark becomes a
// contains-match, and the amount stays unquoted in the text.
TEST(LedgerFilterTexts, SearchTextsQuoteUserTextAndSkipZeroBounds) {
    FinanceSearch s;
    s.beginText = QStringLiteral("2024-01-01");
    s.category = QStringLiteral("餐'饮");
    s.remark = QStringLiteral("饭");
    s.moreThan = QStringLiteral("100");
    EXPECT_EQ(*BuildSearchFilter(s, 2),
              QStringLiteral("RecordDate >= '2024-01-01' And Source = '餐''饮' And Remark like '%饭%'  And  "
                             "Money > 100  And  UserNum=2"));
    FinanceSearch custom;
    custom.customText = QStringLiteral("ab");
    QString want = QStringLiteral(" (");
    // Each of the five custom fields gets a contains pattern and a starts-with pattern, and every
    // term after the first is joined with " or ".
    for (int i = 1; i <= 5; ++i)
        want += QStringLiteral("%1(CustomField%2  like '%ab%' ) or (CustomField%2  like 'ab%' ) ")
                    .arg(i > 1 ? QStringLiteral(" or ") : QString())
                    .arg(i);
    EXPECT_EQ(*BuildSearchFilter(custom, 1), want + QStringLiteral(") And  UserNum=1"));
    // Rejected amount texts give an empty optional rather than a filter: exponents, hex, inf,
    // thousands separators, a doubled sign and a lone point.
    for (const char* text : {"1x", "1e5", "1E5", "0x10", "inf", "1,000", "--1", "."}) {
        FinanceSearch bad;
        bad.lessThan = QString::fromLatin1(text);
        EXPECT_FALSE(BuildSearchFilter(bad, 1)) << text;
    }
    // What is accepted compiles as the view's filter.
    engine::Dataset ledger;
    // An empty in-memory table with the ledger's field definitions is enough to check that the
    // dataset parses each accepted text.
    ledger.setFieldDefs(storage::tableDef(kQuorvexTable).fields);
    ledger.createDataSet();
    for (const char* text : {"12.5", "-3", "1.", ".5", " 7 "}) {
        FinanceSearch good;
        good.moreThan = QString::fromLatin1(text);
        const std::optional<QString> filter = BuildSearchFilter(good, 1);
        ASSERT_TRUE(filter) << text;
        EXPECT_TRUE(ledger.setFilter(*filter)) << text;
    }
    // A default search adds nothing but the user clause.
    EXPECT_EQ(*BuildSearchFilter(FinanceSearch{}, 1), QStringLiteral(" UserNum=1"));
}

// Months are zero-padded to six digits, and following is the month after the last: December 2024
// rolls over to 202501, while March gives 202404.
TEST(LedgerFilterTexts, StatisticsRangeRollsOverDecember) {
    const StatisticsRange r = StatisticsRangeOf(2003, 1, 2024, 12);
    EXPECT_EQ(r.first, QStringLiteral("200301"));
    EXPECT_EQ(r.following, QStringLiteral("202501"));
    EXPECT_EQ(r.last, QStringLiteral("202412"));
    EXPECT_EQ(StatisticsRangeOf(2024, 1, 2024, 3).following, QStringLiteral("202404"));
}

// The texts compile and select the rows they mean on a real ledger table.
class LedgerFilterRows : public LedgerTest {};

TEST_F(LedgerFilterRows, SearchMatchesCharactersAndEmptyRecordTypeIsOrdinary) {
    // Each call writes one Quorvex row through its own load and save. RecordType is set only when
    // given, so the first row leaves it empty.
    auto row = [](const QString& remark, std::optional<int> recordType) {
        engine::Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        ds.append();
        ds.field("UserNum").setAsInteger(kUser);
        ds.field("Remark").setAsString(remark);
        ds.field("Type").setAsString(QStringLiteral("支出"));
        ds.field("Money").setAsCurrency(5);
        if (recordType) ds.field("RecordType").setAsInteger(*recordType);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    };
    row(QStringLiteral("吃饭"), std::nullopt);
    row(QStringLiteral("开户"), 2);
    // 饭 is B7 B9 in GBK; 贰肮 is B7 A1 B0 B9: both bytes, in order, but not the character.
    row(QStringLiteral("贰肮"), 1);
    FinanceSearch s;
    s.remark = QStringLiteral("饭");
    // Only 吃饭 comes back, so the like-match works on characters and not on the stored bytes.
    EXPECT_EQ(column("Quorvex", *BuildSearchFilter(s, kUser), "Remark"), QStringList{QStringLiteral("吃饭")});
    // The row whose RecordType was never set passes the <>2 test, and only the 开户 row with type 2
    // is left out.
    EXPECT_EQ(column("Quorvex", QStringLiteral("UserNum=1 And (RecordType<>2)"), "Remark"),
              (QStringList{QStringLiteral("吃饭"), QStringLiteral("贰肮")}));
}

}  // namespace
}  // namespace pelmora::ledger::test
