// The ledger window opened from the main window reaches every statistics window: the statistics
// button through the range dialog, and each item of its statistics menu.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "ledger/ledger_dialogs.h"
#include "ledger/ledger_window.h"
#include "shell/shell_fixture.h"
#include "stats/finance_stat_window.h"
#include "support/program_windows.h"

namespace pelmora::shell::test {
namespace {

TEST_F(ShellTest, LedgerStatisticsOpenTheStatisticsWindows) {
    // Every listed table is created in the new data file before the main window is built, so the
    // ledger and its statistics windows open against empty tables.
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({"AccountManage", "Quorvex", "HappenType", "FamilyMember", "CustomSet",
                                             "BalanceDetail", "TransferDetail", "BankInfo", "Budget"}));
    appState().CurrentUserNum = 1;
    ShownMainWindow shown(appPath());
    // entryOf yields a callable for the named entry; calling it opens the ledger window, which
    // Fm_Quorvex() then returns.
    entryOf(shown.main, QStringLiteral("N_Quorvex"))();
    ledger::TFm_Quorvex* ledgerWindow = ledger::Fm_Quorvex();
    ASSERT_NE(ledgerWindow, nullptr);

    // Each item of the ledger's statistics menu is paired with the qualified class name of the
    // modal window it should open. Three items share the type statistics window.
    const struct {
        const char* item;
        const char* window;
    } items[] = {
        {"N_CategoryIncome", "pelmora::stats::TFm_TypeStat"},
        {"N_CategoryPayout", "pelmora::stats::TFm_TypeStat"},
        {"N_MonthDetail", "pelmora::stats::TFm_MonthDetail"},
        {"N_MonthCategory", "pelmora::stats::TFm_TypeStat"},
        {"N_YearCategory", "pelmora::stats::TFm_YearStat"},
        {"N_CustomField", "pelmora::stats::TFm_CustomTypeStat"},
    };
    auto* menu = ledgerWindow->findChild<QMenu*>(QStringLiteral("PM_Stat"));
    ASSERT_NE(menu, nullptr);
    for (const auto& i : items) {
        SCOPED_TRACE(i.item);
        // An action added to a menu need not be a child of it, so when findChild misses, the
        // menu's action list is searched by object name.
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(i.item));
        if (!action) {
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(i.item)) action = a;
        }
        ASSERT_NE(action, nullptr);
        // The trigger runs inside modalOpenedBy, and its result is compared with the expected
        // class name, so a wrong or missing window fails the item.
        EXPECT_EQ(modalOpenedBy([action] { action->trigger(); }), QString::fromLatin1(i.window));
    }

    // The button and "月收支走势分析": the range dialog, then the monthly statistics.
    for (const char* opener : {"TB_Stat", "N_MonthTrend"}) {
        SCOPED_TRACE(opener);
        QString seen;
        // Both handlers are registered before the opener fires. The range dialog's handler arms
        // the one for the statistics window and then confirms the range with BitBtn1. The
        // statistics handler records the window's title and closes it.
        pelmora::test::whenModal<ledger::TFm_StatCondition>([&seen](ledger::TFm_StatCondition* range) {
            pelmora::test::whenModal<stats::TFm_FinanceStat>([&seen](stats::TFm_FinanceStat* statistics) {
                seen = statistics->windowTitle();
                statistics->close();
            });
            pelmora::test::child(range, "BitBtn1")->click();
        });
        // An opener found as a tool button of the ledger window is clicked; otherwise it is looked
        // up among the statistics menu's actions and triggered.
        if (auto* button = ledgerWindow->findChild<QToolButton*>(QString::fromLatin1(opener))) {
            button->click();
        } else {
            QAction* trend = nullptr;
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(opener)) trend = a;
            ASSERT_NE(trend, nullptr);
            trend->trigger();
        }
        // seen stays empty unless both handlers ran, so this check also proves that the range
        // dialog led on to the statistics window.
        EXPECT_EQ(seen, QStringLiteral("统计"));
    }
}

}  // namespace
}  // namespace pelmora::shell::test
