#pragma once
// Laying out and drawing a Report on a paged device (a printer, the preview's printer, a PDF
// writer). Two passes: every page is laid out before the first one is drawn, so page counts
// are known on every page.

#include <QFont>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

#include "reports/engine/report.h"
#include "reports/engine/text_wrap.h"

class QPaintDevice;
class QPagedPaintDevice;

namespace pelmora::reports {

// A value as a data text shows it: numbers through FormatFloat (FloatToStr, or plain digits for
// whole numbers held as integers, when `format` is empty); dates and times in Qt's date-format
// letters (the short date format, or date and time, when empty); Booleans "True"/"False"; texts
// as they are; an invalid value as empty text.
QString displayText(const QVariant& value, const QString& format);

// The item's font with its point size taken from a font height (text_wrap.h).
QFont qtFont(const Font& font, int fontHeight);

// Measures in millimetres with a font on a device's resolution.
class DeviceTextMeasurer final : public TextMeasurer {
public:
    // The device must outlive the measurer.
    DeviceTextMeasurer(const Font& font, const QPaintDevice* device);

    double width(QStringView text, int fontHeight) const override;
    double lineHeight(int fontHeight) const override;
    double ascent(int fontHeight) const;

private:
    struct Metrics {
        double ascent, lineHeight;
        QFont font;
    };
    const Metrics& metrics(int fontHeight) const;

    Font font_;
    const QPaintDevice* device_;
    double pixelsPerMmX_;
    double pixelsPerMmY_;
    mutable std::map<int, Metrics> cache_;
};

// The text an item prints for a row of its band on a page of pageCount pages; empty for lines
// and boxes.
QString ItemText(const Item& item, const RowRef& row, int page, int pageCount);

// Where every band goes, page by page.
struct PlacedBand {
    const Band* band = nullptr;
    double top = 0;     // millimetres from the paper's top edge
    double height = 0;  // the band's height here, grown by stretching texts
    RowRef row;
};

struct PageLayout {
    std::vector<PlacedBand> bands;
};

// The first pass: lays the bands out on pages as the device measures texts. A band that does
// not fit below what a page holds already goes to the next page; a band that does not fit on an
// empty page is placed there all the same (and cut at the page footer), so every page takes at
// least one band of the flow and the page count never exceeds the number of bands printed.
// A group header is moved to the next page together with the band after it.
std::vector<PageLayout> LayOutReport(const Report& report, const QPaintDevice& device);

// The device's page size and orientation become the report's; the page is used in full (the
// report's own margins apply).
void ApplyPageSetup(const PageSetup& page, QPagedPaintDevice& device);

// Called after each page is drawn with its number and the page count.
using PageHook = std::function<void(int page, int pageCount)>;

// Applies the page setup, lays the report out and draws pages `fromPage` … `toPage` (1-based;
// 0 for either end means the first or last page). Returns the number of pages drawn, 0 when
// the device could not be painted on.
int RenderReport(const Report& report, QPagedPaintDevice& device, const PageHook& afterPage = {},
                 int fromPage = 0, int toPage = 0);

// Renders the whole report into a PDF file at 1200 dpi, titled with the report's title; needs
// no printer. Returns the number of pages, 0 when the file could not be written.
int RenderReportToPdf(const Report& report, const QString& path);

}  // namespace pelmora::reports
