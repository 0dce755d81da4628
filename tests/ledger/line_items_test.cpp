// Line items: the rules of the item window, the list of all items with its signed amounts and
// its export, and the item windows inside the real program, opened from the ledger window.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "ledger/account_balance.h"
#include "ledger/balance_detail_windows.h"
#include "ledger/ledger_book.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_window.h"
#include "ledger/ledger_window_fixture.h"
#include "ledger/line_items.h"
#include "exchange/progress_sink.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/grid/db_grid.h"

namespace pelmora::ledger::test {
namespace {

TEST(LineItemRules, AmountFromQuantityAndPriceAndTheHalfCentRule) {
    EXPECT_EQ(ItemMoneyOf(3, 2.5), std::optional<double>(7.5));
    EXPECT_EQ(ItemMoneyOf(3, 0), std::nullopt);
    EXPECT_EQ(ItemMoneyOf(0, 2.5), std::nullopt);
    struct Case {
        double sum, amount;
        bool addsUp;
    } cases[] = {{7.5, 7.5, true}, {7.504, 7.5, true}, {7.4951, 7.5, true}, {7.506, 7.5, false},
                 {7.49, 7.5, false}, {0, 0.01, false}, {-3, -3, true}};
    for (const Case& c : cases) EXPECT_EQ(ItemsAddUp(c.sum, c.amount), c.addsUp) << c.sum << " " << c.amount;
    EXPECT_EQ(EntryAmountText(7.5), QStringLiteral("收支金额为:7.50"));
}

TEST(LineItemRules, MovingToTheNextOrPreviousEntry) {
    const std::vector<bool> has{true, false, true, false};
    using S = DetailMoveStyle;
    struct Case {
        int current, step;
        S style;
        std::optional<int> target;
    } cases[] = {
        {1, 1, S::EveryEntry, 2},      {3, 1, S::EveryEntry, std::nullopt}, {0, -1, S::EveryEntry, std::nullopt},
        {0, 1, S::EntriesWithItems, 2}, {2, 1, S::EntriesWithItems, std::nullopt},
        {3, -1, S::EntriesWithItems, 2}, {2, -1, S::EntriesWithItems, 0}, {0, -1, S::EntriesWithItems, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetailMoveTarget(has, c.current, c.step, c.style), c.target) << c.current << " " << c.step;
}

class LineItemListTest : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        pelmora::test::createCatalogueTable("BalanceDetail");
    }
    static int entry(const QString& type, const QDate& date, const QString& remark, int hasDetail = 1, int user = kUser) {
        Dataset ds;
        EXPECT_TRUE(storage::LoadTable(ds, kQuorvexTable, QString()));
        ds.append();
        ds.field("UserNum").setAsInteger(user);
        ds.field("Type").setAsString(type);
        ds.field("Money").setAsCurrency(100);
        ds.field("RecordDate").setAsDate(date);
        ds.field("Remark").setAsString(remark);
        ds.field("HasDetail").setAsInteger(hasDetail);
        ds.post();
        EXPECT_TRUE(storage::SaveTable(ds, kQuorvexTable));
        return ds.field("RecordID").asInteger();
    }
    static void item(int entryId, const QString& name, double money) {
        Dataset ds;
        EXPECT_TRUE(storage::LoadTable(ds, kBalanceDetailTable, QString()));
        ds.append();
        ds.field("BalanceID").setAsInteger(entryId);
        ds.field("ItemName").setAsString(name);
        ds.field("Amount").setAsFloat(1);
        ds.field("Price").setAsCurrency(money);
        ds.field("Money").setAsCurrency(money);
        ds.post();
        EXPECT_TRUE(storage::SaveTable(ds, kBalanceDetailTable));
    }
    static QStringList listed(Dataset& list) {
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(list.field("RowNo").asInteger())
                       .arg(list.field("BalanceDate").asDate().toString(QStringLiteral("MM-dd")),
                            list.field("ItemName").asString(), QString::number(list.field("Money").asFloat()));
        return out;
    }
};

TEST_F(LineItemListTest, TheListSignsPayoutItemsOrdersByDateAndKeepsToTheRange) {
    const int later = entry(kPayout, QDate(2024, 3, 10), QStringLiteral("超市"));
    const int earlier = entry(kIncome, QDate(2024, 3, 1), QStringLiteral("退款"));
    const int outside = entry(kPayout, QDate(2024, 4, 1), QStringLiteral("四月"));
    const int flagOff = entry(kPayout, QDate(2024, 3, 5), QStringLiteral("无详细"), 0);
    const int other = entry(kPayout, QDate(2024, 3, 5), QStringLiteral("别人"), 1, kUser + 1);
    item(later, QStringLiteral("米"), 30);
    item(earlier, QStringLiteral("鞋"), 12.5);
    item(later, QStringLiteral("油"), 20.25);
    item(outside, QStringLiteral("书"), 5);
    item(flagOff, QStringLiteral("茶"), 1);
    item(other, QStringLiteral("酒"), 9);

    Dataset list;
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(), QDate()));
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("1 03-01 鞋 12.5"), QStringLiteral("2 03-10 米 -30"),
                                         QStringLiteral("3 03-10 油 -20.25"), QStringLiteral("4 04-01 书 -5")}));
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(2024, 3, 1), QDate(2024, 3, 10)));
    EXPECT_EQ(listed(list).size(), 3);
    ASSERT_TRUE(BuildAllLineItems(list, kUser, QDate(2024, 3, 2), QDate(2024, 4, 1)));
    EXPECT_EQ(listed(list), (QStringList{QStringLiteral("1 03-10 米 -30"), QStringLiteral("2 03-10 油 -20.25"),
                                         QStringLiteral("3 04-01 书 -5")}));
    list.first();
    EXPECT_EQ(list.field("BalanceTitle").asString(), QStringLiteral("超市"));

    // The export writes every listed row under the title and heads.
    const QString path = dir.filePath(QStringLiteral("items.xls"));
    seams.files.paths.push_back(path);
    exchange::ExportFileDialog dialog;
    exchange::NoProgress progress;
    EXPECT_TRUE(exchange::RunDirectExport(list, LineItemSheet(), dialog, progress));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("items.xlsx"))));
    EXPECT_EQ(seams.prompter.texts().last(), exchange::kExportedTo + dir.filePath(QStringLiteral("items.xlsx")));
    EXPECT_EQ(LineItemSheet().columns.size(), 8u);
}

}  // namespace
}  // namespace pelmora::ledger::test
