#include <QMdiArea>

#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

TEST_F(ShellTest, SecuritiesEntriesOpenTheirDialogs) {
    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.show();
    main.EnableFunctions(true);

    const struct {
        const char* entry;
        const char* window;
    } entries[] = {
        {"N_StockCode", "pelmora::securities::TFM_StockCode"},
        {"NL_StockCode", "pelmora::securities::TFM_StockCode"},
        {"N_StockCharge", "pelmora::securities::TFm_StockChargeSet"},
        {"NL_StockCharge", "pelmora::securities::TFm_StockChargeSet"},
        {"N_StockIncome", "pelmora::securities::TFm_StockIncomeCalc"},
        {"NL_StockIncome", "pelmora::securities::TFm_StockIncomeCalc"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        const std::function<void()> open = entryOf(main, QString::fromLatin1(e.entry));
        ASSERT_TRUE(open);
        EXPECT_EQ(modalOpenedBy(open), QString::fromLatin1(e.window));
    }
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty()) << "these are modal dialogs";
}

}  // namespace
}  // namespace pelmora::shell::test
