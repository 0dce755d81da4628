#pragma once
// The statistics windows that the ledger window's statistics menu opens. They live in a library
// above the ledger, so the ledger reaches them through these functions, which the statistics
// library installs at start-up; an empty function means the window is not available and the
// menu item does nothing. (The monthly statistics over a month range is
// LedgerHooks::showMonthRangeStat.)

#include <QString>
#include <functional>

namespace pelmora::ledger {

struct StatisticsHooks {
    // The category summary on the ledger's filter text; type 0 income, 1 payout.
    std::function<void(const QString& filter, int type)> showCategorySummary;
    // The category summary of one month, chosen in the window itself.
    std::function<void()> showMonthCategorySummary;
    // The custom-field summary on the ledger's filter text; type 0 income, otherwise payout.
    std::function<void(const QString& filter, int type)> showCustomFieldSummary;
    std::function<void()> showMonthDetail;
    std::function<void()> showYearCategorySummary;
};

inline StatisticsHooks& statisticsHooks() {
    static StatisticsHooks hooks;
    return hooks;
}

}  // namespace pelmora::ledger
