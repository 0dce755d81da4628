/*
 * Checks that the menu and navigator entries for stock code lookup, trading fee setup and stock
 * income calculation each open the modal dialog of the expected class.
 */
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

TEST_F(ShellTest, SecuritiesEntriesOpenTheirDialogs) {
    ShownMainWindow shown(appPath());
    // Each menu entry and its navigator link expect the same class.
    expectEntriesOpenModals(shown.main, {
        {"N_StockCode", "pelmora::securities::TFM_StockCode"},
        {"NL_StockCode", "pelmora::securities::TFM_StockCode"},
        {"N_StockCharge", "pelmora::securities::TFm_StockChargeSet"},
        {"NL_StockCharge", "pelmora::securities::TFm_StockChargeSet"},
        {"N_StockIncome", "pelmora::securities::TFm_StockIncomeCalc"},
        {"NL_StockIncome", "pelmora::securities::TFm_StockIncomeCalc"},
    });
}

}  // namespace
}  // namespace pelmora::shell::test
