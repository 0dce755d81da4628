#include "reports/chart_printing.h"

#include <QPainter>
#include <QPrinter>

#include "ui/chart/chart_print.h"

namespace pelmora::reports {

bool PrintChart(const chart::Chart& chart, QPrinter& printer) {
    if (!chart.name().isEmpty()) printer.setDocName(chart.name());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The painter starts at the printable area's corner; the margins count from the sheet's.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    chart::DrawChartOnPaper(chart, painter, paper.translated(-printable.topLeft()), printer.resolution());
    return painter.end();
}

}  // namespace pelmora::reports
