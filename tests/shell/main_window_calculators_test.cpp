#include <QAction>
#include <QApplication>
#include <QTimer>

#include "liabilities/accrual_calc_dialog.h"
#include "liabilities/active_accrual_calc_dialog.h"
#include "liabilities/income_tax_dialog.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

// The class of the modal window that `open` shows over the main window, closed once seen;
// empty when none came up.
QString modalOpenedBy(const std::function<void()>& open) {
    QString seen;
    QObject scope;  // drops the check when nothing came up
    QTimer::singleShot(0, &scope, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    open();
    return seen;
}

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
        const QString name = QString::fromLatin1(e.entry);
        std::function<void()> open;
        if (auto* action = main.findChild<QAction*>(name)) {
            open = [action] { action->trigger(); };
        } else {
            auto* link = main.findChild<ActionLink*>(name);
            ASSERT_NE(link, nullptr);
            open = [link] { link->click(); };
        }
        EXPECT_EQ(modalOpenedBy(open), QString::fromLatin1(e.window));
    }
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty()) << "calculators are modal dialogs";
}

}  // namespace
}  // namespace pelmora::shell::test
