#pragma once
// The statistics windows as the ledger window reaches them: its statistics button and menu.

namespace pelmora::stats {

// Installs ShowMonthRangeStat as LedgerHooks::showMonthRangeStat and the other windows' openers
// as the ledger's StatisticsHooks. Called once by the main window.
void InstallStatisticsHooks();

}  // namespace pelmora::stats
