/*
 * Checks AccountAliasOf, which looks up by account id, and MemberIdOf, which looks up by member
 * name, against rows belonging to two users. It also checks that missing tables give empty
 * results. Ids follow insertion order, so a name shared by both users shows which user's row a
 * lookup picked.
 */
#include "ledger/name_lookups.h"

#include <gtest/gtest.h>

#include "storage/table_access.h"
#include "support/user_rows_fixture.h"

namespace pelmora::ledger {
namespace {

using NameLookupsTest = test::UserRowsTest;
using test::TextCase;

TEST_F(NameLookupsTest, NamesAreFoundByTheExactKeyAmongTheCurrentUsersRows) {
    for (const char* t : {"AccountManage", "FamilyMember"}) test::createCatalogueTable(t);
    // Ids 1, 2, 3 in each table.
    put("AccountManage", {"AccountAlias", "UserNum"},
        {{"工资卡", "1"}, {"别人的卡", "2"}, {"现金", "1"}});
    // 张三 is id 1 for user 2 and id 2 for user 1, so the expected 2 means only the current user's
    // row matches. 张 finds nothing, so names must match exactly, not by prefix.
    put("FamilyMember", {"MemberName", "UserNum"}, {{"张三", "2"}, {"张三", "1"}, {"李四", "1"}});

    // Turns an id into text so every case compares as a string, with 0 meaning not found.
    auto number = [](auto v) { return QString::number(v); };
    const TextCase cases[] = {
        {"own account", [] { return AccountAliasOf(3); }, "现金"},
        {"another user's account", [] { return AccountAliasOf(2); }, ""},
        {"member id of a name both users have", [=] { return number(MemberIdOf("张三")); }, "2"},
        {"member id of an unknown name", [=] { return number(MemberIdOf("王五")); }, "0"},
        {"member id of a name prefix", [=] { return number(MemberIdOf("张")); }, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// No table is created here. The lookups return empty text and 0, add no container rows and show no
// message.
TEST_F(NameLookupsTest, MissingTablesGiveEmptyResultsAndChangeNothingWithoutAMessage) {
    auto number = [](auto v) { return QString::number(v); };
    const TextCase cases[] = {
        {"AccountAliasOf", [] { return AccountAliasOf(1); }, ""},
        {"MemberIdOf", [=] { return number(MemberIdOf("张三")); }, "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
    EXPECT_TRUE(storage::containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

}  // namespace
}  // namespace pelmora::ledger
