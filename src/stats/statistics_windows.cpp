/*
 * Puts the statistics windows' openers into the ledger's hook tables, so that the ledger window's
 * statistics button and menu open them through those hooks.
 */
#include "stats/statistics_windows.h"

#include "ledger/ledger_book.h"
#include "ledger/statistics_hooks.h"
#include "stats/custom_type_stat_window.h"
#include "stats/finance_stat_window.h"
#include "stats/month_detail_window.h"
#include "stats/type_stat_window.h"
#include "stats/year_stat_window.h"

namespace pelmora::stats {

void InstallStatisticsHooks() {
    // The month-range statistic goes into the ledger hooks. The five summaries below go into the
    // separate statistics hooks.
    ledger::ledgerHooks().showMonthRangeStat = ShowMonthRangeStat;
    ledger::StatisticsHooks& hooks = ledger::statisticsHooks();
    hooks.showCategorySummary = ShowCategorySummary;
    hooks.showMonthCategorySummary = ShowMonthCategorySummary;
    hooks.showCustomFieldSummary = ShowCustomFieldSummary;
    hooks.showMonthDetail = ShowMonthDetail;
    hooks.showYearCategorySummary = ShowYearCategorySummary;
}

}  // namespace pelmora::stats
