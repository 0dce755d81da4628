/*
 * Tests filling combo boxes from the data file's tables and reading ids back from them. Each
 * fixture test runs against a fresh data file holding FamilyMember, with user 1 logged in through
 * appState. FillComboWithIds appends a blank item with id "-999" followed by the current user's
 * rows with their RecordIDs, and it opens the caller's work dataset with the user filter. A later
 * refill through the same dataset applies the new sort field. The remaining tests cover dropping
 * ids, choosing and reading an id, and sizing the drop-down by GBK length.
 */
#include "ui/combo_fill.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>

#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::ui {
namespace {

using engine::Dataset;

// One FamilyMember row: the owning user number, the NikeName field and the member name, all given
// as UTF-8 literals.
struct Member {
    int user;
    const char* nikeName;
    const char* name;
};

// A fresh data file holding the FamilyMember table, opened as the program's data file, with
// user 1 logged in.
class ComboFillTest : public test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        test::createCatalogueTable("FamilyMember");
        // appState is reset before and after each test so no state leaks between tests. User 1 is
        // the user whose rows the fills select.
        appState() = AppState{};
        appState().CurrentUserNum = 1;
    }
    void TearDown() override {
        DataFileTest::TearDown();
        appState() = AppState{};
    }

    // Appends the members in this order; returns their RecordIDs.
    std::vector<int> addMembers(std::initializer_list<Member> members) {
        // All members are appended to one dataset and saved together. Each RecordID is read back
        // after its post, in the order the members were given.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "FamilyMember", {}));
        std::vector<int> ids;
        for (const Member& m : members) {
            ds.append();
            ds.field("UserNum").setAsInteger(m.user);
            ds.field("NikeName").setAsString(QString::fromUtf8(m.nikeName));
            ds.field("MemberName").setAsString(QString::fromUtf8(m.name));
            ds.post();
            ids.push_back(ds.field("RecordID").asInteger());
        }
        EXPECT_TRUE(ui::SaveTable(ds, "FamilyMember"));
        return ids;
    }

    static QStringList texts(const QComboBox& box) {
        QStringList out;
        for (int i = 0; i < box.count(); ++i) out << box.itemText(i);
        return out;
    }
    static QStringList ids(const QComboBox& box) {
        QStringList out;
        for (int i = 0; i < box.count(); ++i) out << comboId(&box, i);
        return out;
    }

    test::ScopedSeams seams;
};

// The only row belongs to user 2, so only the blank item appears. The work dataset is still left
// open, holding no records.
TEST_F(ComboFillTest, FillComboWithIdsGivesOnlyTheBlankItemWhenTheUserHasNoRows) {
    addMembers({{2, "父亲", "赵六"}});
    QComboBox box;
    Dataset work;
    FillComboWithIds(&box, "FamilyMember", "RecordID", "MemberName", work, "MemberName");
    EXPECT_EQ(texts(box), QStringList{QStringLiteral("   ")});
    EXPECT_EQ(ids(box), QStringList{QStringLiteral("-999")});
    EXPECT_TRUE(work.active());
    EXPECT_EQ(work.recordCount(), 0);

    // A table the data file does not hold adds the blank item and nothing else.
    QComboBox other;
    Dataset unused;
    // A table missing from the data file leaves the dataset closed and shows no message.
    FillComboWithIds(&other, "Bank", "RecordID", "BankName", unused, "BankName");
    EXPECT_EQ(ids(other), QStringList{QStringLiteral("-999")});
    EXPECT_FALSE(unused.active());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(ComboFillTest, FillComboWithIdsAppendsTheUsersRowsInSortOrderWithTheirIds) {
    // 李, 王, 张 sort by their GBK codes, which follow pinyin.
    const std::vector<int> id = addMembers(
        {{1, "丈夫", "王五"}, {2, "父亲", "赵六"}, {1, "儿子", "张三"}, {1, "妻子", "李四"}});
    QComboBox box;
    // The existing item stays first, because the fill appends to the box rather than replacing its
    // items.
    box.addItem(QStringLiteral("已有"), QStringLiteral("7"));
    Dataset work;
    FillComboWithIds(&box, "FamilyMember", "RecordID", "MemberName", work, "MemberName");

    EXPECT_EQ(texts(box),
              (QStringList{QStringLiteral("已有"), QStringLiteral("   "), QStringLiteral("李四"),
                           QStringLiteral("王五"), QStringLiteral("张三")}));
    EXPECT_EQ(ids(box),
              (QStringList{QStringLiteral("7"), QStringLiteral("-999"), QString::number(id[3]),
                           QString::number(id[0]), QString::number(id[2])}));
    EXPECT_EQ(box.itemData(2, Qt::UserRole).toString(), QString::number(id[3]));
    EXPECT_EQ(work.recordCount(), 3);
    // The work dataset keeps the user filter, which is why only the 3 rows of user 1 are counted.
    EXPECT_EQ(work.filter(), "UserNum=1");

    // Refilling through the same work dataset replaces its index "index1": the new sort field
    // applies, and no sort field gives the stored order.
    const struct {
        const char* sort;
        QStringList captions;
    } refills[] = {
        {"NikeName",
         {QStringLiteral("   "), QStringLiteral("张三"), QStringLiteral("李四"),
          QStringLiteral("王五")}},  // 儿子, 妻子, 丈夫
        {"",
         {QStringLiteral("   "), QStringLiteral("王五"), QStringLiteral("张三"),
          QStringLiteral("李四")}},
    };
    for (const auto& r : refills) {
        SCOPED_TRACE(r.sort);
        // Ids are freed and the box cleared before each refill, so the box holds only the new
        // items.
        FreeComboIds(&box);
        box.clear();
        FillComboWithIds(&box, "FamilyMember", "RecordID", r.sort, work, "MemberName");
        EXPECT_EQ(texts(box), r.captions);
    }
}

TEST_F(ComboFillTest, FillComboWithIdsSortsWithoutLetterCase) {
    // 乤 and 丄 are GBK 81 61 and 81 41: their second bytes look like "a" and "A" but are no
    // letters, so they keep their byte order.
    addMembers({{1, "", "bob"}, {1, "", "alice"}, {1, "", "乤"}, {1, "", "Carl"}, {1, "", "ALAN"},
                {1, "", "丄"}});
    QComboBox box;
    Dataset work;
    FillComboWithIds(&box, "FamilyMember", "RecordID", "MemberName", work, "MemberName");
    // Latin names sort without regard to letter case and come before the two other names.
    EXPECT_EQ(texts(box), (QStringList{"   ", "ALAN", "alice", "bob", "Carl", QStringLiteral("丄"),
                                       QStringLiteral("乤")}));
}

TEST_F(ComboFillTest, FillComboFromTableReplacesTheItemsWithTheFieldInStoredOrder) {
    addMembers({{1, "丈夫", "王五"}, {2, "父亲", "赵六"}, {1, "儿子", "张三"}});
    QComboBox box;
    box.addItem(QStringLiteral("旧项"));
    // This fill clears the box first, applies the given filter, adds no blank item and keeps the
    // stored order.
    FillComboFromTable(&box, "FamilyMember", QStringLiteral("UserNum=1"), "MemberName");
    EXPECT_EQ(texts(box), (QStringList{QStringLiteral("王五"), QStringLiteral("张三")}));

    FillComboFromTable(&box, "Bank", {}, "BankName");
    EXPECT_EQ(box.count(), 0);
}

TEST_F(ComboFillTest, FreeComboIdsDropsTheIdsAndKeepsTheCaptions) {
    addMembers({{1, "丈夫", "王五"}});
    QComboBox box;
    Dataset work;
    FillComboWithIds(&box, "FamilyMember", "RecordID", "MemberName", work, "MemberName");
    FreeComboIds(&box);
    EXPECT_EQ(texts(box), (QStringList{QStringLiteral("   "), QStringLiteral("王五")}));
    EXPECT_EQ(ids(box), (QStringList{QString(), QString()}));
    // Indexes out of range, 5 and -1, give an empty string.
    EXPECT_EQ(comboId(&box, 5), QString());
    EXPECT_EQ(comboId(&box, -1), QString());
}

TEST(ComboIdChoiceTest, ChoosingAndReadingTheChosenId) {
    QComboBox box;
    box.addItem(QStringLiteral("   "), kNoComboId);
    box.addItem(QStringLiteral("工行"), QStringLiteral("4"));
    box.addItem(QStringLiteral("现金"), QStringLiteral("9"));
    box.addItem(QStringLiteral("坏"), QStringLiteral("-3"));
    const struct {
        int choose, index, chosen;
    } cases[] = {{9, 2, 9}, {4, 1, 4}, {7, 0, 0}, {0, 0, 0}, {-3, 0, 0}};
    for (const auto& c : cases) {
        box.setCurrentIndex(3);
        ChooseComboId(&box, c.choose);
        EXPECT_EQ(box.currentIndex(), c.index) << c.choose;
        EXPECT_EQ(ChosenComboId(&box), c.chosen) << c.choose;
    }
    box.setCurrentIndex(3);
    // The current item holds "-3", yet the chosen id reads as 0, just as it does for an empty box.
    EXPECT_EQ(ChosenComboId(&box), 0);
    box.clear();
    EXPECT_EQ(ChosenComboId(&box), 0);
}

TEST(FitComboDropDownTest, WidthIsTheLongestGbkLengthInZeroWidthsPlus25) {
    QComboBox box;
    // The width of the digit '0' in the box's font is the unit of the expected width.
    const int zero = QFontMetrics(box.font()).horizontalAdvance(QLatin1Char('0'));
    const struct {
        QStringList items;
        int bytes;
    } cases[] = {
        {{}, 0},
        {{QStringLiteral("ab"), QStringLiteral("工商银行"), QStringLiteral("x")}, 8},
        {{QStringLiteral("招行"), QStringLiteral("Citibank N.A.")}, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        box.clear();
        box.addItems(c.items);
        FitComboDropDown(&box);
        // The minimum width goes on the popup view, not on the box itself. For example, 8 bytes
        // gives 8 × zero + 25.
        EXPECT_EQ(box.view()->minimumWidth(), c.bytes * zero + 25);
    }
}

}  // namespace
}  // namespace pelmora::ui
