#pragma once
// What a report prints, read from the report engine's own layout: no printer, no pixels.

#include <QBuffer>
#include <QPdfWriter>
#include <QStringList>

#include "reports/engine/render.h"

namespace pelmora::test {

// One line per band that the report lays out on its paper, page header and footer left out, in
// print order: the texts of the band's items joined by "|".
inline QStringList PrintedLines(const reports::Report& report) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    writer.setResolution(1200);
    reports::ApplyPageSetup(report.page, writer);
    const std::vector<reports::PageLayout> pages = reports::LayOutReport(report, writer);
    QStringList lines;
    for (const reports::PageLayout& page : pages)
        for (const reports::PlacedBand& placed : page.bands) {
            if (placed.band == &report.pageHeader || placed.band == &report.pageFooter) continue;
            QStringList texts;
            for (const reports::Item& item : placed.band->items) {
                const QString text = reports::ItemText(item, placed.row, 1, int(pages.size()));
                if (!text.isEmpty()) texts << text;
            }
            lines << texts.join(u'|');
        }
    return lines;
}

}  // namespace pelmora::test
