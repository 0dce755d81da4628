// The goods list without its window: the filter texts, the editor's checks, numbering, moving,
// deleting, failed saves and the table's preparation (also from the older layout).

#include "goods/goods_book.h"

#include <QTemporaryDir>

#include "goods/goods_fixture.h"
#include "reports/engine/render.h"
#include "storage/catalogue.h"
#include "support/pdf_text.h"
#include "ui/table_reports.h"

namespace pelmora::goods::test {
namespace {

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;
using platform::Answer;

// Each filled condition is followed by " And ", and the text always ends in " UserNum=<user>" with
// its leading space. The category is trimmed, and a blank one is dropped.
TEST(GoodsFilterTextTest, JoinsTheFilledConditionsAndEndsWithTheUser) {
    struct Case {
        GoodsFilter filter;
        const char* expected;
    };
    const Case cases[] = {
        {{}, " UserNum=3"},
        {{QDate(2024, 1, 5), {}, {}}, "BuyDate >= '2024-01-05' And  UserNum=3"},
        {{{}, QDate(2024, 12, 31), QStringLiteral("  ")}, "BuyDate <= '2024-12-31' And  UserNum=3"},
        {{QDate(2024, 1, 1), QDate(2024, 2, 1), QStringLiteral(" 家电 ")},
         "BuyDate >= '2024-01-01' And BuyDate <= '2024-02-01' And GoodsType = '家电' And  "
         "UserNum=3"},
        // A quote in a category name stays part of the name.
        {{{}, {}, QStringLiteral("Tom's 收藏")}, "GoodsType = 'Tom''s 收藏' And  UserNum=3"},
    };
    // 3 is the user number, so each expected text ends in "UserNum=3".
    for (const Case& c : cases)
        EXPECT_EQ(GoodsFilterText(c.filter, 3), QString::fromUtf8(c.expected));
}

// The first missing value is reported in the order name, quantity, cost, and blank-only text
// counts as missing. A cost of "0" passes, and an empty result means the item is accepted.
TEST(GoodsItemCheckTest, NameThenQuantityThenCost) {
    EXPECT_EQ(CheckGoodsItem(QStringLiteral("  "), QString(), QString()), kEnterGoodsName);
    EXPECT_EQ(CheckGoodsItem(QStringLiteral("冰箱"), QStringLiteral(" "), QString()),
              kEnterGoodsAmount);
    EXPECT_EQ(CheckGoodsItem(QStringLiteral("冰箱"), QStringLiteral("1"), QString()),
              kEnterGoodsCost);
    EXPECT_EQ(CheckGoodsItem(QStringLiteral("冰箱"), QStringLiteral("1"), QStringLiteral("0")),
              QString());
}

class GoodsBookTest : public GoodsTest {
protected:
    // Adds an item through the book as the editor does.
    static bool addThroughBook(GoodsBook& book, const QString& name, const QString& type = {}) {
        // SortNum is left unset here, so the position comes from the book's own numbering when the
        // item is saved.
        book.append();
        book.goods().field("GoodsName").setAsString(name);
        book.goods().field("GoodsType").setAsString(type);
        book.goods().field("Amount").setAsFloat(1);
        book.goods().field("Cost").setAsCurrency(10);
        return book.saveCurrent();
    }
    // The walk leaves the cursor at eof, so callers reposition before reading a field.
    static QStringList names(Dataset& ds) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("GoodsName").asString();
        return out;
    }
};

// The item of user 2 is not loaded. RecID of the last row is 2, its place in the list, while 乙's
// RecordID is 1.
TEST_F(GoodsBookTest, TheListShowsTheUsersGoodsInSortNumOrderWithTheirPositions) {
    addItem({.name = QStringLiteral("乙"), .sortNum = 20});
    addItem({.name = QStringLiteral("别人的"), .sortNum = 1, .user = 2});
    addItem({.name = QStringLiteral("甲"), .sortNum = 10});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    EXPECT_EQ(names(book.goods()), (QStringList{"甲", "乙"}));
    book.goods().last();
    // The last row is 乙.
    EXPECT_EQ(book.goods().field("RecID").asInteger(), 2);
}

// 电视 and 沙发 get RecordIDs 2 and 3 and the same SortNum values. 沙发 is stored even though the 家电
// filter keeps it out of book.goods().
TEST_F(GoodsBookTest, EveryNewItemIsNumberedAfterItsRecordIdWhenFirstSavedEvenOutsideTheFilter) {
    addItem({.type = QStringLiteral("家电"), .name = QStringLiteral("旧的"), .sortNum = 1});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.applyFilter(GoodsFilterText({{}, {}, QStringLiteral("家电")}, kUser)));
    // Two items in a row, as "保存并添加" saves them, the second of a category the filter hides.
    ASSERT_TRUE(addThroughBook(book, QStringLiteral("电视"), QStringLiteral("家电")));
    ASSERT_TRUE(addThroughBook(book, QStringLiteral("沙发"), QStringLiteral("家具")));
    EXPECT_EQ(storedGoods({"GoodsName", "SortNum"}), (QStringList{"旧的|1", "电视|2", "沙发|3"}));
    EXPECT_EQ(storedGoods({"RecordID"}), (QStringList{"1", "2", "3"}));
    // The view keeps its filter after saving.
    EXPECT_EQ(names(book.goods()), (QStringList{"旧的", "电视"}));
}

TEST_F(GoodsBookTest, MovingSwapsPositionsWithTheNeighbourInTheView) {
    addItem({.name = QStringLiteral("甲"), .sortNum = 5});
    // The stored value stays empty; it sorts as 0, ahead of 5 and 9.
    addItem({.name = QStringLiteral("乙")});  // no position yet: counts as 0 and sorts first
    addItem({.name = QStringLiteral("丙"), .sortNum = 9});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    EXPECT_EQ(names(book.goods()), (QStringList{"乙", "甲", "丙"}));

    // Record numbers are 1-based, so 3 selects 丙.
    book.goods().setRecNo(3);
    ASSERT_TRUE(book.move(-1));
    EXPECT_EQ(book.goods().field("GoodsName").asString(), "丙")
        << "the cursor stays on the moved item";
    // 丙 and 甲 exchange 9 and 5, and 乙's empty position is untouched.
    EXPECT_EQ(storedGoods({"GoodsName", "SortNum"}), (QStringList{"乙|", "丙|5", "甲|9"}));

    book.goods().first();
    EXPECT_FALSE(book.move(-1)) << "nothing above the first row";
    book.goods().last();
    EXPECT_FALSE(book.move(1)) << "nothing below the last row";
    book.goods().setRecNo(1);
    // 乙 (empty) swaps with 丙 (5): 乙 takes 5 and 丙 now stores an explicit 0.
    ASSERT_TRUE(book.move(1));
    EXPECT_EQ(storedGoods({"GoodsName", "SortNum"}), (QStringList{"丙|0", "乙|5", "甲|9"}))
        << "an empty position swaps as 0";
}

TEST_F(GoodsBookTest, AFailedSaveIsReportedAndCanBeRetriedOrGivenUp) {
    addItem({.name = QStringLiteral("甲"), .sortNum = 1});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    // This is a byte snapshot of the stored table, compared after the failed save to show nothing
    // changed.
    const std::string before = pelmora::test::storedTables({kGoodsTable});

    // Saves of this table fail until allowSaves is called.
    failSavesOf(kGoodsTable);
    EXPECT_FALSE(addThroughBook(book, QStringLiteral("乙")));
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(pelmora::test::storedTables({kGoodsTable}), before);
    // The list holds the stored rows; the item waits as typed, being inserted.
    EXPECT_FALSE(book.goods().hasChanges());
    EXPECT_TRUE(book.inserting());
    EXPECT_EQ(book.goods().field("GoodsName").asString(), "乙");
    allowSaves();
    EXPECT_TRUE(book.saveCurrent()) << "saving again stores what was typed";
    // 乙 takes position 2, after 甲's 1.
    EXPECT_EQ(storedGoods({"GoodsName", "SortNum"}), (QStringList{"甲|1", "乙|2"}));

    failSavesOf(kGoodsTable);
    ASSERT_TRUE(book.edit());
    book.goods().field("GoodsName").setAsString(QStringLiteral("改名"));
    EXPECT_FALSE(book.saveCurrent());
    EXPECT_FALSE(book.goods().hasChanges());
    // A failed edit keeps the Edit state and the typed name until discardUnsaved.
    EXPECT_EQ(book.goods().state(), engine::Dataset::State::Edit);
    EXPECT_EQ(book.goods().field("GoodsName").asString(), "改名");
    // Discarding reloads the stored rows and puts the cursor back on the row that was being
    // edited.
    book.discardUnsaved();
    allowSaves();
    EXPECT_EQ(names(book.goods()), (QStringList{"甲", "乙"}))
        << "the list shows the stored rows again";
    EXPECT_FALSE(book.goods().hasChanges());
    EXPECT_EQ(book.goods().field("GoodsName").asString(), "乙") << "and stays on the item";
}

TEST_F(GoodsBookTest, DeletingAsksFirstAndAFailedDeleteKeepsTheRowListed) {
    addItem({.name = QStringLiteral("甲"), .sortNum = 1});
    addItem({.name = QStringLiteral("乙"), .sortNum = 2});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    book.goods().first();
    // Each prompt consumes the next scripted answer; No cancels without touching the table.
    seams.prompter.answers = {Answer::No};
    EXPECT_FALSE(book.remove());
    failSavesOf(kGoodsTable);
    seams.prompter.answers = {Answer::Yes};
    // Confirmed, but the save fails, so the row stays listed.
    EXPECT_FALSE(book.remove());
    allowSaves();
    EXPECT_EQ(names(book.goods()), (QStringList{"甲", "乙"}));
    book.goods().first();
    seams.prompter.answers = {Answer::Yes};
    EXPECT_TRUE(book.remove());
    EXPECT_EQ(storedGoods({"GoodsName"}), QStringList{"乙"});
    // The first prompt of the test is the confirmation question.
    EXPECT_EQ(seams.prompter.texts().first(), "您确信要删除当前记录吗？");
}

TEST_F(GoodsBookTest, ThePrintedListShowsTheItemsInTheViewUnderTheUsersTitle) {
    // The PDF is read back as text with pdftotext, so the test is skipped when that tool is
    // absent.
    if (!pelmora::test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext is not installed";
    addItem({.type = QStringLiteral("电器类"),
             .name = QStringLiteral("冰箱"),
             .amount = 2,
             .cost = 3999.5,
             .price = 2500,
             .sortNum = 1,
             .bought = QDate(2021, 5, 1)});
    addItem({.type = QStringLiteral("家俱类"),
             .name = QStringLiteral("书架"),
             .cost = 800,
             .sortNum = 2});
    addItem({.name = QStringLiteral("别人的"), .user = 2});
    GoodsBook book(kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.applyFilter(GoodsFilterText({{}, {}, QStringLiteral("电器类")}, kUser)));
    // The report lists the dataset as filtered, so only 电器类 rows of kUser appear, under a title
    // holding the given user name.
    const reports::Report report = GoodsListReport(book.goods(), QStringLiteral("张三"));
    EXPECT_EQ(report.title, "(张三)物品列表");
    EXPECT_EQ(report.page.paper, reports::Paper::Letter);
    EXPECT_EQ(report.page.orientation, reports::Orientation::Landscape);
    EXPECT_EQ(report.page.margins, reports::Margins::all(0.25));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("goods.pdf"));
    // 1 is the number of pages rendered.
    ASSERT_EQ(reports::RenderReportToPdf(report, pdf), 1);
    const QString text = pelmora::test::PdfPages(pdf).value(0);
    // Currency values are printed with two decimals: 3999.5 becomes "3999.50" and 2500 becomes
    // "2500.00".
    for (const char* expected :
         {"(张三)物品列表", "序号", "物品种类", "物品名称", "购买时间", "简要说明", "数量", "成本",
          "估值", "电器类", "冰箱", "2021-05-01", "3999.50", "2500.00"})
        EXPECT_TRUE(pelmora::test::PdfTextHolds(text, QString::fromUtf8(expected))) << expected;
    // 书架 is hidden by the category filter and 别人的 by the user.
    for (const char* absent : {"书架", "别人的"})
        EXPECT_FALSE(pelmora::test::PdfTextHolds(text, QString::fromUtf8(absent))) << absent;
}

class GoodsTablePreparationTest : public pelmora::test::DataFileTest {
protected:
    pelmora::test::ScopedSeams seams;
};

// A data file without the goods table gets one of today's layout, titled 物品管理.
TEST_F(GoodsTablePreparationTest, AMissingTableIsCreatedTitledAsTheWindow) {
    ASSERT_TRUE(PrepareGoodsTable());
    EXPECT_EQ(storage::containerDataSet()->titleOf(kGoodsTable), "物品管理");
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kGoodsTable, QString()));
    EXPECT_GE(ds.fieldIndex("OriginalAmount"), 0);
}

TEST_F(GoodsTablePreparationTest, AnOlderLayoutIsRebuiltWithEveryRowAndFreshRecordIds) {
    // The older layout: every field but the three quantities of today.
    std::vector<engine::FieldDef> older;
    // The older layout is today's definition without the three quantity fields.
    for (const engine::FieldDef& f : storage::tableDef(kGoodsTable).fields)
        if (f.name != "OriginalAmount" && f.name != "RetainAmount" && f.name != "UseAmount")
            older.push_back(f);
    Dataset old;
    old.setFieldDefs(older);
    old.createDataSet();
    ui::EnsureTable(old, kGoodsTable, QStringLiteral("物品管理"));
    ASSERT_TRUE(ui::LoadTable(old, kGoodsTable, QString()));
    const struct {
        int id, user;
        const char* name;
        std::optional<int> sortNum;
    } rows[] = {
        {7, 1, "冰箱", 3}, {9, 2, "别人的电视", std::nullopt}, {12, 1, "书架", std::nullopt}};
    for (const auto& r : rows) {
        old.append();
        old.field("RecordID").setAsInteger(r.id);
        old.field("UserNum").setAsInteger(r.user);
        old.field("GoodsName").setAsString(QString::fromUtf8(r.name));
        old.field("Cost").setAsCurrency(100);
        if (r.sortNum) old.field("SortNum").setAsInteger(*r.sortNum);
        old.post();
    }
    ASSERT_TRUE(ui::SaveTable(old, kGoodsTable));

    // The rebuild numbers RecordID 1 to 3 in stored order (7, 9, 12 become 1, 2, 3) and keeps the
    // cost. It also gives each user's items positions in list order: user 1's 书架 (empty, taken as
    // 0) comes before 冰箱 (3), so it gets 1 and 冰箱 gets 2.
    ASSERT_TRUE(PrepareGoodsTable());
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kGoodsTable, QString()));
    EXPECT_GE(ds.fieldIndex("UseAmount"), 0);
    QStringList stored;
    for (ds.first(); !ds.eof(); ds.next())
        stored << QStringLiteral("%1|%2|%3|%4|%5")
                      .arg(ds.field("RecordID").asString(), ds.field("UserNum").asString(),
                           ds.field("GoodsName").asString(), ds.field("SortNum").asString(),
                           ds.field("Cost").asString());
    // User 1's list showed 书架 (no position) before 冰箱 (3): so it is numbered, each its own.
    EXPECT_EQ(stored, (QStringList{"1|1|冰箱|2|100", "2|2|别人的电视|1|100", "3|1|书架|1|100"}));
    const std::string after = pelmora::test::storedTables({kGoodsTable});
    // A second preparation must leave the stored bytes unchanged.
    ASSERT_TRUE(PrepareGoodsTable());
    EXPECT_EQ(pelmora::test::storedTables({kGoodsTable}), after)
        << "a table of today's layout is left alone";
}

TEST_F(GoodsTablePreparationTest, GoodsWithoutOrSharingPositionsAreNumberedInTheirListsOrder) {
    // The table already has today's layout, so preparation only renumbers positions.
    pelmora::test::createCatalogueTable(kGoodsTable);
    // As older versions left them: items of "保存并添加" and imports without a position, an item
    // swapped with one of those at 0, and a user whose positions are all distinct.
    const struct {
        int user;
        const char* name;
        std::optional<int> sortNum;
    } rows[] = {{1, "甲", 4}, {1, "乙", std::nullopt}, {1, "丙", std::nullopt}, {1, "丁", 0},
                {1, "戊", 0}, {2, "别人的", 7},        {2, "别人的二", 3}};
    for (const auto& r : rows)
        pelmora::test::appendRow(kGoodsTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(r.user);
            ds.field("GoodsName").setAsString(QString::fromUtf8(r.name));
            if (r.sortNum) ds.field("SortNum").setAsInteger(*r.sortNum);
        });

    // User 1's values sort as 0, 0, 0, 0, 4; ties keep the order they were written, so 乙, 丙, 丁 and
    // 戊 get 1 to 4 and 甲 gets 5. User 2's 7 and 3 are distinct and stay.
    ASSERT_TRUE(PrepareGoodsTable());
    auto list = [](int user) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kGoodsTable, QStringLiteral("UserNum=%1").arg(user)));
        ds.setIndexFieldNames("SortNum");
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("GoodsName").asString() + u'|' + ds.field("SortNum").asString();
        return out;
    };
    EXPECT_EQ(list(1), (QStringList{"乙|1", "丙|2", "丁|3", "戊|4", "甲|5"}))
        << "the order the list showed, every item a position of its own";
    EXPECT_EQ(list(2), (QStringList{"别人的二|3", "别人的|7"})) << "distinct positions are kept";

    GoodsBook book(1);
    ASSERT_TRUE(book.load());
    // After numbering, record 2 is 丙; moving it up swaps positions 1 and 2 with 乙.
    book.goods().setRecNo(2);
    ASSERT_TRUE(book.move(-1)) << "an item that had no position moves";
    EXPECT_EQ(list(1), (QStringList{"丙|1", "乙|2", "丁|3", "戊|4", "甲|5"}));

    // Once every position is distinct, another run finds nothing to renumber.
    const std::string after = pelmora::test::storedTables({kGoodsTable});
    ASSERT_TRUE(PrepareGoodsTable());
    EXPECT_EQ(pelmora::test::storedTables({kGoodsTable}), after) << "numbered once";
}

}  // namespace
}  // namespace pelmora::goods::test
