// The ledger's printed reports: the category report's rows and the list's title and totals.

#include "ledger/ledger_report.h"

#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_fixture.h"
#include "storage/table_access.h"
#include "support/report_lines.h"

namespace pelmora::ledger::test {
namespace {

// Uses the shared ledger data file with no additions.
class LedgerReportTest : public LedgerTest {};

// Rows are loaded by the given filter, so the other user's row is left out. Each row's Source is
// replaced by its category path in the loaded set only, a missing category keeps the stored name,
// and PayOut and banlance are computed for every row. apple sorts before Zoo.
TEST_F(LedgerReportTest, CategoryRowsCarryPathNamesAndComputedCopiesInSourceOrder) {
    const int food = addCategory(QStringLiteral("餐饮"), kPayout);
    const int lunch = addCategory(QStringLiteral("午饭"), kPayout, food);
    addLedgerRow(lunch, QStringLiteral("午饭"));
    addLedgerRow(9999, QStringLiteral("Zoo"));  // its category is gone: the stored name stays
    addLedgerRow(food, QStringLiteral("餐饮"));
    addLedgerRow(0, QStringLiteral("apple"));
    addLedgerRow(lunch, QStringLiteral("午饭"), 2);  // another user's row
    engine::Dataset rows;
    ASSERT_TRUE(LoadCategoryReportRows(rows, kUser, QStringLiteral("UserNum=1")));
    QStringList sources;
    for (rows.first(); !rows.eof(); rows.next()) {
        sources << rows.field("Source").asString();
        EXPECT_EQ(rows.field("PayOut").asFloat(), 10);
        EXPECT_EQ(rows.field("banlance").asFloat(), -10);
    }
    EXPECT_EQ(sources, (QStringList{QStringLiteral("apple"), QStringLiteral("Zoo"), QStringLiteral("餐饮"),
                                    QStringLiteral("餐饮-->午饭")}));
    // Nothing of it was saved.
    EXPECT_EQ(column("Quorvex", QStringLiteral("UserNum=1"), "Source"),
              (QStringList{QStringLiteral("午饭"), QStringLiteral("Zoo"), QStringLiteral("餐饮"), QStringLiteral("apple")}));
    // LedgerReport puts the person's name in parentheses before the title.
    EXPECT_EQ(CategoryReport(rows).title, QStringLiteral("收支分类汇总明细表"));
    EXPECT_EQ(LedgerReport(rows, QStringLiteral("张三")).title, QStringLiteral("(张三)收支明细"));
}

TEST_F(LedgerReportTest, CategoryReportPrintsEachCategorysRowsCountAndTotal) {
    const int food = addCategory(QStringLiteral("餐饮"), kPayout);
    const int lunch = addCategory(QStringLiteral("午饭"), kPayout, food);
    auto entry = [](int category, const QString& source, const QString& type, double money, const QDate& date,
                    const QString& remark) {
        LedgerEntry e;
        e.happenTypeNum = category;
        e.source = source;
        e.type = type;
        e.money = money;
        e.date = date;
        e.remark = remark;
        return e;
    };
    // One item per entry comes back, and the count checks that all four were added.
    ASSERT_EQ(AddLedgerEntries(
                  kUser, {entry(lunch, QStringLiteral("午饭"), kPayout, 12.5, QDate(2024, 3, 2), QStringLiteral("面条")),
                          entry(food, QStringLiteral("餐饮"), kPayout, 30, QDate(2024, 3, 5), QStringLiteral("聚餐")),
                          entry(lunch, QStringLiteral("午饭"), kIncome, 2, QDate(2024, 3, 1), QStringLiteral("退款")),
                          // outside the filter
                          entry(food, QStringLiteral("餐饮"), kPayout, 99, QDate(2024, 4, 1), QStringLiteral("下月"))})
                  .size(),
              4u);
    engine::Dataset rows;
    // The date bound leaves out the April entry of 99.
    ASSERT_TRUE(LoadCategoryReportRows(rows, kUser, QStringLiteral("RecordDate <= '2024-03-31' And  UserNum=1")));
    const QString heads = QStringLiteral("日  期|类型|说  明|金  额|收支人员");
    // Each category prints a head line with its row count and total, followed by the column heads,
    // then its rows in date order. The 午饭 total is 2 + 12.5 = 14.50, and the refund of 3-01 comes
    // before the payout of 3-02.
    EXPECT_EQ(pelmora::test::PrintedLines(CategoryReport(rows)),
              (QStringList{QStringLiteral("分类名称：|餐饮|共1条|合计金额：|30.00|") + heads,
                           QStringLiteral("2024-03-05|支出|聚餐|30.00"),
                           // Income and payout add up alike in a category's total.
                           QStringLiteral("分类名称：|餐饮-->午饭|共2条|合计金额：|14.50|") + heads,
                           QStringLiteral("2024-03-01|收入|退款|2.00"),
                           QStringLiteral("2024-03-02|支出|面条|12.50")}));
}

}  // namespace
}  // namespace pelmora::ledger::test
