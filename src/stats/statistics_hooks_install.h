#pragma once
// Connects the ledger window's statistics button and menu to the statistics windows.

namespace pelmora::stats {

// Installs ShowMonthRangeStat as LedgerHooks::showMonthRangeStat and the other windows' openers
// as the ledger's StatisticsHooks. Called once by the main window.
void InstallStatisticsHooks();

}  // namespace pelmora::stats
