// Per-user parameters kept in the table SysParam.

#include "storage/sys_param.h"

#include "table_check_fixture.h"

namespace pelmora::storage::test {
namespace {

TEST_F(TableCheckTest, AskingAFreshUserForAParameterStoresTheDefaultOnce) {
    runCheck();
    // Setting a parameter the user has no row for reports success and stores no row.
    EXPECT_TRUE(SetSysParam("TaxDanXiang", "0").isOk());  // no row yet: nothing happens
    EXPECT_EQ(count("SysParam"), 0);

    // The first read stores its default "1". The second read returns the stored value and ignores
    // its own default "0".
    EXPECT_EQ(GetSysParam("TaxDanXiang", "1").value, "1");
    EXPECT_EQ(GetSysParam("TaxDanXiang", "0").value, "1");
    EXPECT_EQ(rows("SysParam", {"UserNum", "ParamName", "ParamValue", "Flag", "Remark"}),
              Rows{QStringList({"1", "TaxDanXiang", "1", "", ""})});

    EXPECT_TRUE(SetSysParam("TaxDanXiang", "0").isOk());
    EXPECT_EQ(GetSysParam("TaxDanXiang", "1").value, "0");

    // Each user has his own row.
    logIn(2);
    // User 2 gets a new row holding the default, and user 1's row keeps "0".
    EXPECT_EQ(GetSysParam("TaxDanXiang", "1").value, "1");
    EXPECT_EQ(rows("SysParam", {"UserNum", "ParamValue"}), (Rows{{"1", "0"}, {"2", "1"}}));
}

TEST_F(TableCheckTest, WithoutTheTableTheDefaultIsReturnedAndNothingStored) {
    // Without the SysParam table, reads give the default and writes report ok. Neither creates the
    // table or shows a message.
    EXPECT_EQ(GetSysParam("TaxDanXiang", "1").value, "1");
    EXPECT_TRUE(SetSysParam("TaxDanXiang", "0").isOk());
    EXPECT_FALSE(containerDataSet()->hasTable("SysParam"));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

}  // namespace
}  // namespace pelmora::storage::test
