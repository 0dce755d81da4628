/*
 * Checks that each calculator entry of the main window, whether a menu action or a navigator link,
 * opens the modal window of the expected class.
 */
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

TEST_F(ShellTest, CalculatorEntriesOpenTheirCalculators) {
    ShownMainWindow shown(appPath());
    // Each pair is an entry's object name and the qualified class name expected of the window it
    // opens.
    expectEntriesOpenModals(shown.main, {
        {"N_IncomeTax", "pelmora::liabilities::TFm_IncomeTax"},
        {"N_DemandDeposit", "pelmora::liabilities::TFm_ActiveAccrualCalc"},
        {"N_DepositCalc", "pelmora::liabilities::TFm_AccrualCalc"},
        {"NL_IncomeTax", "pelmora::liabilities::TFm_IncomeTax"},
        {"NL_DepositCalc", "pelmora::liabilities::TFm_AccrualCalc"},
    });
}

}  // namespace
}  // namespace pelmora::shell::test
