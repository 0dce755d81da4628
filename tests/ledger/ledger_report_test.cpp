// The ledger's printed reports: the category report's rows and the list's title and totals.

#include "ledger/ledger_report.h"

#include "ledger/account_balance.h"
#include "ledger/ledger_fixture.h"
#include "storage/table_access.h"

namespace pelmora::ledger::test {
namespace {

class LedgerReportTest : public LedgerTest {};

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
    EXPECT_EQ(CategoryReport(rows).title, QStringLiteral("收支分类汇总明细表"));
    EXPECT_EQ(LedgerReport(rows, QStringLiteral("张三")).title, QStringLiteral("(张三)收支明细"));
}

}  // namespace
}  // namespace pelmora::ledger::test
