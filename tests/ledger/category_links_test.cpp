/*
 * Checks CategoryLinks against rows put into the HappenType catalogue table. Descendants of an id
 * are followed along ParentNodeID depth first. A missing table loads as an empty set of links.
 */
#include "ledger/category_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "storage/table_access.h"
#include "support/user_rows_fixture.h"

namespace pelmora::ledger {
namespace {

using CategoryLinksTest = test::UserRowsTest;

TEST_F(CategoryLinksTest, DescendantsFollowTheParentLinksDepthFirst) {
    test::createCatalogueTable("HappenType");
    // Stored order 5, 7, 8, 9: the descendants are depth first, not in stored order. 20 and 21
    // are each other's parent; 30 names a parent that does not exist.
    put("HappenType", {"RecordID", "TypeName", "ParentNodeID", "UserNum"},
        {
            {"5", "日常支出", "0", "1"},
            {"7", "餐饮", "5", "1"},
            {"8", "交通", "5", "1"},
            {"9", "早餐", "7", "1"},
            {"12", "工资", "0", "2"},
            {"20", "甲", "21", "1"},
            {"21", "乙", "20", "1"},
            {"30", "孤儿", "31", "1"},
        });
    CategoryLinks links;
    ASSERT_TRUE(links.load());
    const struct {
        int id;
        std::vector<int> descendants;
    } cases[] = {
        {5, {7, 9, 8}}, {7, {9}}, {9, {}}, {8, {}}, {12, {}}, {30, {}}, {404, {}}, {20, {21}},
    };
    // Trace for 5: its children 7 and 8 come in stored order, but 7's child 9 is listed before 8,
    // giving 7, 9, 8. Starting at 20, the cycle gives 21 once and does not come back to 20. The
    // unknown 404 and the orphan 30 give nothing.
    for (const auto& c : cases) EXPECT_EQ(links.descendants(c.id), c.descendants) << c.id;
}

TEST_F(CategoryLinksTest, AMissingTableGivesNoLinksAndChangesNothingWithoutAMessage) {
    CategoryLinks links;
    // Without the table, load still reports success.
    EXPECT_TRUE(links.load());
    EXPECT_TRUE(links.descendants(1).empty());
    EXPECT_TRUE(storage::containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

}  // namespace
}  // namespace pelmora::ledger
