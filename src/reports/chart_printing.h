#pragma once
// Printing a chart on a printer, inside its print margins, at its print resolution.

#include "ui/chart/chart.h"

class QPrinter;

namespace pelmora::reports {

// Prints the chart as one page on `printer`, the margins taken as percentages of the whole
// sheet. False when the printer could not start the job (nothing is printed then).
bool PrintChart(const chart::Chart& chart, QPrinter& printer);

}  // namespace pelmora::reports
