#include <QAction>

#include "liabilities/accrual_calc_dialog.h"
#include "liabilities/active_accrual_calc_dialog.h"
#include "liabilities/income_tax_dialog.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

TEST_F(ShellTest, CalculatorEntriesOpenTheirCalculators) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.show();
    main.EnableFunctions(true);

    const struct {
        const char* entry;
        const char* window;
    } entries[] = {
        {"N_IncomeTax", "pelmora::liabilities::TFm_IncomeTax"},
        {"N_DemandDeposit", "pelmora::liabilities::TFm_ActiveAccrualCalc"},
        {"N_DepositCalc", "pelmora::liabilities::TFm_AccrualCalc"},
        {"NL_IncomeTax", "pelmora::liabilities::TFm_IncomeTax"},
        {"NL_DepositCalc", "pelmora::liabilities::TFm_AccrualCalc"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        const std::function<void()> open = entryOf(main, QString::fromLatin1(e.entry));
        ASSERT_TRUE(open);
        EXPECT_EQ(modalOpenedBy(open), QString::fromLatin1(e.window));
    }
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty()) << "calculators are modal dialogs";
}

}  // namespace
}  // namespace pelmora::shell::test
