#pragma once
// Whether the system has a printer, asked before charts and reports are printed.

#include <functional>

namespace pelmora::reports {

// True when the printers seam (reports/printers.h) lists at least one printer; tests replace
// the question through installPrinterProbe or install scripted printers.
bool PrinterInstalled();

// Replaces the question PrinterInstalled asks; an empty function restores the system's.
void installPrinterProbe(std::function<bool()> probe);

// PrinterInstalled, after which the error box "打印机没有安装。" is shown when there is none.
bool CheckPrinterInstalled();

}  // namespace pelmora::reports
