/*
 * Checks how MonthsOfType turns a term code into a number of months from the Months table for user
 * 1. It also checks that a missing table gives 0 without adding rows or showing a message. Each
 * case row names the rule it checks.
 */
#include <gtest/gtest.h>

#include "liabilities/loan_terms.h"
#include "storage/table_access.h"
#include "support/user_rows_fixture.h"

namespace pelmora::liabilities {
namespace {

using LoanTermMonthsTest = test::UserRowsTest;

TEST_F(LoanTermMonthsTest, MonthsOfTypeLooksOnlyAtTheUsersOwnTermsAndSystemTerms) {
    test::createCatalogueTable("Months");
    put("Months", {"MonthsType", "Months", "IsSys", "UserNum"},
        {
            {"1", "12", "1", "1"},
            {"13", "7", "0", "2"},
            {"5", "60", "1", "2"},
            {"14", "99", "0", "3"},
            {"14", "18", "0", "1"},
            {"12", "360", "1", "2"},
            {"12", "6", "0", "1"},
        });
    // Worked cases: code 13 exists only as user 2's own term, so it gives 0. Code 5 is user 2's
    // system term, yet it gives 60. For codes 14 and 12, user 1's own row wins over the earlier
    // rows, giving 18 and 6.
    const struct {
        const char* what;
        int type;
        int expected;
    } cases[] = {
        {"the user's system term", 1, 12},
        {"another user's own term", 13, 0},
        {"a system term the user was never given", 5, 60},
        {"the user's own term over another user's earlier one", 14, 18},
        {"the user's own term over another user's earlier system term", 12, 6},
        {"an unknown code", 99, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MonthsOfType(c.type), c.expected) << c.what;
}

TEST_F(LoanTermMonthsTest, AMissingTableGivesNoMonthsAndChangesNothingWithoutAMessage) {
    EXPECT_EQ(MonthsOfType(1), 0);
    EXPECT_TRUE(storage::containerDataSet()->containerRows().empty());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

}  // namespace
}  // namespace pelmora::liabilities
