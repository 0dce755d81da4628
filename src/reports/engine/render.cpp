/*
 * Turns a Report into pages in two passes. Paginator walks the band flow built by flowOf, measures
 * each band with per-face DeviceTextMeasurers and records PlacedBand positions in millimetres.
 * Painter then converts those millimetres to device pixels and draws each item's text, line or
 * box. RenderReport ties the passes together: it sets up the device page, lays out every page so
 * page counts are known, then draws the requested range. Text for every item kind comes from
 * itemText, so layout and drawing see the same strings, except that layout measures system
 * variables with page and count 0.
 */
#include "reports/engine/render.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/dates.h"
#include "platform/format.h"
#include "platform/seams.h"

namespace pelmora::reports {
namespace {

constexpr double kMillimetresPerInch = 25.4;
// Tolerance for comparing millimetre heights and widths, so a band that fits exactly is not pushed
// to the next page by rounding.
constexpr double kSlack = 1e-6;

// Keys a measurer by family and style flags only. The point size is left out because each measurer
// takes the font height on every call, so one measurer serves every size of a face. A bold,
// upright, non-underlined face yields "<family>|100".
QString fontKey(const Font& f) {
    return QStringLiteral("%1|%2%3%4").arg(f.family).arg(int(f.bold)).arg(int(f.italic)).arg(int(f.underline));
}

// Measurers per font face, shared by both passes over one device.
class Measurers {
public:
    explicit Measurers(const QPaintDevice& device) : device_(device) {}

    // Creates the measurer on first use. The returned reference stays valid for this object's life
    // because the map holds it through a unique_ptr.
    const DeviceTextMeasurer& of(const Font& font) {
        auto& slot = byFont_[fontKey(font)];
        if (!slot) slot = std::make_unique<DeviceTextMeasurer>(font, &device_);
        return *slot;
    }

private:
    const QPaintDevice& device_;
    std::map<QString, std::unique_ptr<DeviceTextMeasurer>> byFont_;
};

// Count uses the RowRef's own count. The other kinds scan rows first … last − 1 of the item's
// field, skipping invalid and null values.
QString totalText(const Item& item, const RowRef& row) {
    if (item.total == TotalKind::Count) {
        return item.format.isEmpty() ? QString::number(row.count())
                                     : FormatFloat(item.format, row.count());
    }
    double sum = 0, least = 0, most = 0;
    int values = 0;
    // A RowRef without data yields no values.
    for (int r = row.first; row.data && r < row.last; ++r) {
        const QVariant v = row.data->value(r, item.text);
        if (!v.isValid() || v.isNull()) continue;
        const double d = v.toDouble();
        sum += d;
        // The first counted value seeds least and most, so an all-negative column gets a negative
        // maximum rather than 0.
        least = values == 0 ? d : std::min(least, d);
        most = values == 0 ? d : std::max(most, d);
        ++values;
    }
    double result = sum;
    switch (item.total) {
        // Count has already returned above; it is listed so that every enumerator is covered.
        case TotalKind::Sum:
        case TotalKind::Count:
            break;
        case TotalKind::Min:
            result = least;
            break;
        case TotalKind::Max:
            result = most;
            break;
        case TotalKind::Average:
            result = values ? sum / values : 0;
            break;
    }
    // With no values, Min, Max and Average print nothing while Sum prints 0 in its format.
    // Example: values 2, null and 4 give a sum of 6 over 2 values, so Average shows 3.
    if (item.total != TotalKind::Sum && values == 0) return {};
    return displayText(result, item.format);
}

// Page 3 of 7 reads "第 3 页 共 7 页" for PageOfPages and "共7页第3页" for PagesThenPage. The date
// variables read the platform clock each time their text is made.
QString systemText(SystemVariable v, int page, int pageCount) {
    switch (v) {
        case SystemVariable::PageNumber:
            return QString::number(page);
        case SystemVariable::PageCount:
            return QString::number(pageCount);
        case SystemVariable::PageOfPages:
            return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount);
        case SystemVariable::PagesThenPage:
            return QStringLiteral("共%1页第%2页").arg(pageCount).arg(page);
        case SystemVariable::PrintDate:
            return DateToStr(platform::clock().today());
        case SystemVariable::PrintDateTime:
            return DateTimeToStr(platform::clock().now());
    }
    return {};
}

// Field and Total items keep their field name in item.text. Calculated items run their function on
// the row; one without a function prints nothing.
QString itemText(const Item& item, const RowRef& row, int page, int pageCount) {
    switch (item.kind) {
        case Item::Kind::Label:
            return item.text;
        case Item::Kind::Field:
            return displayText(row.value(item.text), item.format);
        case Item::Kind::Calculated:
            return item.calc ? displayText(item.calc(row), item.format) : QString();
        case Item::Kind::Total:
            return totalText(item, row);
        case Item::Kind::System:
            return systemText(item.variable, page, pageCount);
        case Item::Kind::Line:
        case Item::Kind::Box:
            break;
    }
    return {};
}

bool isText(const Item& item) {
    return item.kind != Item::Kind::Line && item.kind != Item::Kind::Box;
}

// The band's height for this row: its designed height, or more where a stretching text needs
// it (keeping the room the design leaves below that text).
double bandHeight(Measurers& measurers, const Band& band, const RowRef& row) {
    // A negative designed height counts as 0.
    double height = std::max(0.0, band.height);
    for (const Item& item : band.items) {
        // Only stretching, word-wrapped texts can grow a band; every other item must fit its
        // designed rectangle.
        if (!isText(item) || !item.stretch || !item.wordWrap) continue;
        // Page number and count are 0 here because pages are only counted once layout ends.
        const QString text = itemText(item, row, 0, 0);
        if (text.isEmpty()) continue;
        const DeviceTextMeasurer& m = measurers.of(item.font);
        const int fontHeight = fontHeightOfPoints(item.font.points);
        const WrapResult wrapped =
            WrapText(text, item.rect.width(), kGrowingBox, fontHeight, item.charWrap, m);
        const double needed = std::max(item.rect.height(), wrapped.lines.size() * m.lineHeight(fontHeight));
        const double below = std::max(0.0, band.height - item.rect.bottom());
        // Example: a 10 mm band holds a text at top 2 with height 5, leaving 3 mm below it. If the
        // text wraps to 4 lines of 4 mm, needed is 16 and the band becomes 2 + 16 + 3 = 21 mm.
        height = std::max(height, item.rect.top() + needed + below);
    }
    return height;
}

// One band to print in the flow, with the rows it reports on. The header and footer levels let the
// paginator track which group headers are open.
struct Instance {
    const Band* band;
    RowRef row;
    int headerLevel = -1;  // a group header of this level
    int footerLevel = -1;  // a group footer of this level
    // Set only for a header that asks for a new page and does not start at row 0, so the report's
    // first group asks for no break.
    bool newPage = false;
};

// The flow of bands between the column header and the page footer, in print order.
std::vector<Instance> flowOf(const Report& report) {
    const DataSource* data = report.data.get();
    const int n = data ? data->rowCount() : 0;
    const int levels = int(report.groups.size());

    // Group keys are computed once per level and row. A level without a key function keeps empty
    // keys, so it breaks only when an outer key changes.
    std::vector<std::vector<QString>> keys(static_cast<size_t>(levels),
                                           std::vector<QString>(static_cast<size_t>(n)));
    for (int k = 0; k < levels; ++k) {
        const auto& key = report.groups[size_t(k)].key;
        if (!key) continue;
        for (int r = 0; r < n; ++r) keys[size_t(k)][size_t(r)] = key(RowRef{data, r, r, r + 1});
    }
    // Whether a group of level k starts at row r: a key of that level or of an outer one changes.
    auto startsAt = [&](int k, int r) {
        // Row 0 starts every level. An inner group also restarts whenever an outer key changes,
        // even if its own key stays the same.
        if (r == 0) return true;
        for (int j = 0; j <= k; ++j) {
            if (keys[size_t(j)][size_t(r)] != keys[size_t(j)][size_t(r - 1)]) return true;
        }
        return false;
    };

    std::vector<Instance> flow;
    std::vector<std::pair<int, int>> open(size_t(levels), {0, 0});
    for (int r = 0; r < n; ++r) {
        for (int k = 0; k < levels; ++k) {
            if (!startsAt(k, r)) continue;
            // Scans forward to the group's exclusive end. Example: keys A, A, B give a level-0
            // group over rows 0 … 1 (end 2) and another over row 2 (end 3).
            int end = r + 1;
            while (end < n && !startsAt(k, end)) ++end;
            open[size_t(k)] = {r, end};
            const Group& g = report.groups[size_t(k)];
            // A header points at the group's first row and spans the whole group, so its totals
            // cover the rows it precedes.
            Instance header{&g.header, RowRef{data, r, r, end}};
            header.headerLevel = k;
            header.newPage = g.newPage && r > 0;
            flow.push_back(header);
        }
        flow.push_back(Instance{&report.detail, RowRef{data, r, r, r + 1}});
        // Footers close innermost first. Each points at its group's last row and spans start …
        // end.
        for (int k = levels - 1; k >= 0; --k) {
            const auto [start, end] = open[size_t(k)];
            if (r + 1 != end) continue;
            Instance footer{&report.groups[size_t(k)].footer, RowRef{data, r, start, end}};
            footer.footerLevel = k;
            flow.push_back(footer);
        }
    }
    // The summary spans all rows and points at the last one. With no rows that row is −1, so its
    // field values read as invalid.
    flow.push_back(Instance{&report.summary, RowRef{data, n - 1, 0, n}});

    return flow;
}

// Places the flow on pages top-down with a y cursor in millimetres, keeping the page footer's
// height free at the bottom of each page.
class Paginator {
public:
    Paginator(const Report& report, const QPaintDevice& device)
        : report_(report), measurers_(device), area_(report.page.printableArea()) {}

    std::vector<PageLayout> run() {
        const DataSource* data = report_.data.get();
        const int n = data ? data->rowCount() : 0;
        // all_ spans every row and points at row 0, or at −1 when there are no rows. It feeds the
        // page-level bands during layout.
        all_ = RowRef{data, n > 0 ? 0 : -1, 0, n};
        // The page footer is measured once against all rows, and that height is reserved on every
        // page below bottom_.
        footerHeight_ = report_.pageFooter.empty() ? 0 : bandHeight(measurers_, report_.pageFooter, all_);
        bottom_ = area_.bottom() - footerHeight_;

        const std::vector<Instance> flow = flowOf(report_);
        // Holds the latest placed header per group level, for reprinting after a page break.
        std::vector<std::optional<Instance>> openHeaders(report_.groups.size());
        startPage();
        for (size_t i = 0; i < flow.size(); ++i) {
            const Instance& inst = flow[i];
            if (inst.headerLevel >= 0) {
                // A new header at level k closes every deeper level, whose old headers must no
                // longer be reprinted.
                openHeaders[size_t(inst.headerLevel)] = inst;
                for (size_t k = size_t(inst.headerLevel) + 1; k < openHeaders.size(); ++k) openHeaders[k].reset();
            }
            // Empty bands take no room, but a footer still closes its level.
            if (inst.band->empty()) {
                if (inst.footerLevel >= 0) openHeaders[size_t(inst.footerLevel)].reset();
                continue;
            }
            const double height = heightOf(inst);
            double needed = height;
            // A group header must fit together with the band after it, so a header never ends a
            // page alone.
            if (inst.headerLevel >= 0 && i + 1 < flow.size()) needed += heightOf(flow[i + 1]);
            // Only a page that already holds flow bands is broken. A band too tall for an empty
            // page is placed anyway and clipped at the footer when drawn, so this loop cannot open
            // pages endlessly.
            if (flowOnPage_ && (inst.newPage || y_ + needed > bottom_ + kSlack)) {
                startPage();
                // Open groups that asked for it repeat their header above their rows.
                const size_t reprintUpTo =
                    inst.headerLevel >= 0 ? size_t(inst.headerLevel) : openHeaders.size();
                for (size_t k = 0; k < reprintUpTo; ++k) {
                    if (openHeaders[k] && report_.groups[k].reprintHeader && !openHeaders[k]->band->empty()) {
                        // Reprinted headers keep their group's rows and are recorded as flow bands
                        // of the new page.
                        place(*openHeaders[k]->band, openHeaders[k]->row, true);
                    }
                }
            }
            // The height measured above is passed in so the band is not measured again.
            place(*inst.band, inst.row, true, height);
            flowOnPage_ = true;
            // The footer's group is finished, so later page breaks no longer repeat its header.
            if (inst.footerLevel >= 0) openHeaders[size_t(inst.footerLevel)].reset();
        }
        finishPages();
        return std::move(pages_);
    }

private:
    double heightOf(const Instance& inst) { return bandHeight(measurers_, *inst.band, inst.row); }

    // A band passed without a height is measured here and skipped when empty. Flow bands also
    // record their index so finishPages can find the page's detail rows.
    void place(const Band& band, const RowRef& row, bool inFlow, double height = -1) {
        if (band.empty() && height < 0) return;
        if (height < 0) height = bandHeight(measurers_, band, row);
        PlacedBand placed{&band, y_, height, row};
        pages_.back().bands.push_back(placed);
        if (inFlow) flowBands_.back().push_back(pages_.back().bands.size() - 1);
        y_ += height;
    }

    // Each page begins with the page header, the title band (first page only) and the column
    // header. None of these count as flow, so flowOnPage_ stays false until a flow band is placed.
    void startPage() {
        pages_.emplace_back();
        flowBands_.emplace_back();
        y_ = area_.top();
        flowOnPage_ = false;
        place(report_.pageHeader, all_, false);
        if (pages_.size() == 1) place(report_.titleBand, all_, false);
        place(report_.columnHeader, all_, false);
    }

    // Gives the page-level bands the rows of their page and adds the page footers.
    void finishPages() {
        for (size_t p = 0; p < pages_.size(); ++p) {
            PageLayout& page = pages_[p];
            int first = -1, last = -1;
            for (size_t index : flowBands_[p]) {
                if (page.bands[index].band != &report_.detail) continue;
                const RowRef& r = page.bands[index].row;
                // Only detail bands count: first and last become the page's first and last detail
                // rows, or −1 when it has none.
                if (first < 0) first = r.row;
                last = r.row;
            }
            // A page with no detail rows gets row −1 and the empty range 0 … 0.
            const RowRef onPage{all_.data, first, first < 0 ? 0 : first, last < 0 ? 0 : last + 1};
            for (PlacedBand& b : page.bands) {
                // Page and column headers are pointed at this page's rows, so their fields and
                // totals describe the page; the title band keeps all rows.
                if (b.band == &report_.pageHeader || b.band == &report_.columnHeader) b.row = onPage;
            }
            if (!report_.pageFooter.empty()) {
                RowRef atEnd = onPage;
                // The footer points at the page's last detail row and sits at bottom_, the same
                // position on every page.
                atEnd.row = last;
                page.bands.push_back(PlacedBand{&report_.pageFooter, bottom_, footerHeight_, atEnd});
            }
        }
    }

    const Report& report_;
    Measurers measurers_;
    const QRectF area_;
    RowRef all_;
    double footerHeight_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    bool flowOnPage_ = false;
    std::vector<PageLayout> pages_;
    // Per page: the positions of its flow bands in its band list.
    std::vector<std::vector<size_t>> flowBands_;
};

// Draws one laid-out page at a time, converting millimetres to device pixels through the device's
// logical DPI; at 1200 dpi one millimetre is about 47.24 pixels.
class Painter {
public:
    Painter(QPainter& painter, const QPaintDevice& device, const Report& report, Measurers& measurers)
        : p_(painter), measurers_(measurers), report_(report),
          pxPerMmX_(device.logicalDpiX() / kMillimetresPerInch),
          pxPerMmY_(device.logicalDpiY() / kMillimetresPerInch) {}

    void page(const PageLayout& layout, int page, int pageCount) {
        const QSizeF paper = report_.page.paperSize();
        const QRectF area = report_.page.printableArea();
        // The footer's top comes from this page's layout, or from the printable bottom when the
        // report has no footer.
        const double footerTop = report_.pageFooter.empty()
                                     ? area.bottom()
                                     : area.bottom() - bandHeightOf(layout, report_.pageFooter);
        for (const PlacedBand& b : layout.bands) {
            const bool pageBand = b.band == &report_.pageFooter;
            // Flow bands never draw over the page footer.
            p_.setClipRect(QRectF(0, 0, x(paper.width()), y(pageBand ? paper.height() : footerTop)));
            // Items are positioned from the printable area's left edge and the band's placed top.
            for (const Item& item : b.band->items) draw(item, b, area.left(), page, pageCount);
        }
        p_.setClipping(false);
    }

private:
    // Returns the height of the first placed band that is this band, or 0 when the page has none.
    static double bandHeightOf(const PageLayout& layout, const Band& band) {
        for (const PlacedBand& b : layout.bands) {
            if (b.band == &band) return b.height;
        }
        return 0;
    }

    double x(double mm) const { return mm * pxPerMmX_; }
    double y(double mm) const { return mm * pxPerMmY_; }
    QPointF pt(const QPointF& mm) const { return {x(mm.x()), y(mm.y())}; }
    QRectF px(const QRectF& mm) const { return {pt(mm.topLeft()), pt(mm.bottomRight())}; }

    void draw(const Item& item, const PlacedBand& b, double left, int page, int pageCount) {
        // Growth is how much taller than designed stretching texts made this band; stretching
        // texts and toBandBottom lines and boxes take it up.
        const double growth = std::max(0.0, b.height - b.band->height);
        const QPointF origin(left, b.top);
        if (item.kind == Item::Kind::Line || item.kind == Item::Kind::Box) {
            // The pen width is given in millimetres and scaled on the horizontal axis.
            p_.setPen(QPen(Qt::black, x(item.penWidth)));
            p_.setBrush(Qt::NoBrush);
            if (item.kind == Item::Kind::Line) {
                QLineF l = item.line.translated(origin);
                if (item.toBandBottom) {
                    // The lower end of the line moves, so a vertical rule reaches the grown band's
                    // bottom; when both ends are level, the second point moves.
                    if (l.y1() > l.y2()) {
                        l.setP1(l.p1() + QPointF(0, growth));
                    } else {
                        l.setP2(l.p2() + QPointF(0, growth));
                    }
                }
                p_.drawLine(QLineF(pt(l.p1()), pt(l.p2())));
            } else {
                QRectF r = item.rect.translated(origin);
                if (item.toBandBottom) r.setHeight(r.height() + growth);
                p_.drawRect(px(r));
            }
            return;
        }

        const QString text = itemText(item, b.row, page, pageCount);
        if (text.isEmpty()) return;
        QRectF box = item.rect.translated(origin);
        // A stretching text's box grows with the band, matching the height bandHeight measured for
        // it.
        if (item.stretch) box.setHeight(box.height() + growth);
        const DeviceTextMeasurer& m = measurers_.of(item.font);
        int fontHeight = fontHeightOfPoints(item.font.points);
        QStringList lines{text};
        if (item.wordWrap) {
            // A stretching box passes kGrowingBox as its height, as in layout. The font height
            // that ShrinkToFit returns replaces the item's own.
            const WrapResult wrapped = ShrinkToFit(text, box.width(), item.stretch ? kGrowingBox : box.height(),
                                                   fontHeight, item.charWrap, m);
            lines = wrapped.lines;
            fontHeight = wrapped.fontHeight;
        }
        const double lineHeight = m.lineHeight(fontHeight);
        const double ascent = m.ascent(fontHeight);
        double top = box.top();
        // Vertically centred text is offset by half the leftover room; a text taller than its box
        // gets a negative offset.
        if (item.middle) top += (box.height() - lines.size() * lineHeight) / 2;

        p_.setPen(Qt::black);
        p_.setFont(qtFont(item.font, fontHeight));
        // Unwrapped text wider than its box is clipped to the box. save and restore bring back the
        // band's clip afterwards, and IntersectClip keeps the footer limit while narrowing the
        // clip.
        const bool overflows = !item.wordWrap && m.width(text, fontHeight) > box.width() + kSlack;
        if (overflows) {
            p_.save();
            p_.setClipRect(px(box), Qt::IntersectClip);
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            const double w = m.width(line, fontHeight);
            double lineLeft = box.left();
            if (item.align == Align::Center) lineLeft += (box.width() - w) / 2;
            if (item.align == Align::Right) lineLeft += box.width() - w;
            // Each line's baseline lies one ascent below its line top.
            p_.drawText(pt(QPointF(lineLeft, top + ascent + i * lineHeight)), line);
        }
        if (overflows) p_.restore();
    }

    QPainter& p_;
    Measurers& measurers_;
    const Report& report_;
    const double pxPerMmX_;
    const double pxPerMmY_;
};

}  // namespace

// Null values of any type give empty text, not "0" or "False". Integers without a format keep
// their exact digits; with a format they pass through FormatFloat as doubles.
QString displayText(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(format, value.toDouble());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return format.isEmpty() ? value.toString() : FormatFloat(format, value.toDouble());
        case QMetaType::QDate:
            return format.isEmpty() ? DateToStr(value.toDate()) : value.toDate().toString(format);
        case QMetaType::QDateTime:
            return format.isEmpty() ? DateTimeToStr(value.toDateTime())
                                    : value.toDateTime().toString(format);
        case QMetaType::QTime:
            return format.isEmpty() ? TimeToStr(value.toTime()) : value.toTime().toString(format);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default:
            return value.toString();
    }
}

QFont qtFont(const Font& font, int fontHeight) {
    QFont f(font.family);
    f.setPointSizeF(pointsOfFontHeight(fontHeight));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

// Pixels per millimetre on each axis convert the device's pixel metrics back to millimetres.
DeviceTextMeasurer::DeviceTextMeasurer(const Font& font, const QPaintDevice* device)
    : font_(font), device_(device),
      pixelsPerMmX_(device->logicalDpiX() / kMillimetresPerInch),
      pixelsPerMmY_(device->logicalDpiY() / kMillimetresPerInch) {}

// Metrics are cached per font height, and cache_ is mutable so the const measuring calls can fill
// it. Ascent and line spacing are converted with the vertical resolution.
const DeviceTextMeasurer::Metrics& DeviceTextMeasurer::metrics(int fontHeight) const {
    auto it = cache_.find(fontHeight);
    if (it == cache_.end()) {
        const QFont f = qtFont(font_, fontHeight);
        const QFontMetricsF fm(f, device_);
        it = cache_.emplace(fontHeight, Metrics{fm.ascent() / pixelsPerMmY_,
                                                fm.lineSpacing() / pixelsPerMmY_, f}).first;
    }
    return it->second;
}

// Uses the cached font but a new QFontMetricsF on each call, dividing by the horizontal
// resolution.
double DeviceTextMeasurer::width(QStringView text, int fontHeight) const {
    const QFontMetricsF fm(metrics(fontHeight).font, device_);
    return fm.horizontalAdvance(text.toString()) / pixelsPerMmX_;
}

double DeviceTextMeasurer::lineHeight(int fontHeight) const { return metrics(fontHeight).lineHeight; }

double DeviceTextMeasurer::ascent(int fontHeight) const { return metrics(fontHeight).ascent; }

QString ItemText(const Item& item, const RowRef& row, int page, int pageCount) {
    return itemText(item, row, page, pageCount);
}

// RenderReport lays out on the device it then draws on, so measured widths match drawn ones.
std::vector<PageLayout> LayOutReport(const Report& report, const QPaintDevice& device) {
    return Paginator(report, device).run();
}

// Margins are zero and full-page mode is set, so device coordinates start at the paper's corner.
// This matches PlacedBand tops, which are measured from the paper's top edge; the printable area
// supplies the report's own margins.
void ApplyPageSetup(const PageSetup& page, QPagedPaintDevice& device) {
    const QPageSize size(page.paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4);
    QPageLayout layout(size,
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                   : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    // A QPrinter also needs setFullPage for its painter origin to sit at the paper edge.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageLayout(layout);
}

int RenderReport(const Report& report, QPagedPaintDevice& device, const PageHook& afterPage,
                 int fromPage, int toPage) {
    ApplyPageSetup(report.page, device);
    // Layout always yields at least one page because the paginator starts a page before placing
    // anything, so the clamps below always get a valid range.
    const std::vector<PageLayout> pages = LayOutReport(report, device);
    const int count = int(pages.size());
    // Example: with 5 pages, a fromPage of 7 becomes 5 and a toPage of 3 is raised to 5, so only
    // page 5 is drawn; 0 for both ends draws pages 1 … 5.
    const int from = std::clamp(fromPage > 0 ? fromPage : 1, 1, count);
    const int to = std::clamp(toPage > 0 ? toPage : count, from, count);

    QPainter painter;
    if (!painter.begin(&device)) return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing uses its own measurers on the same device as layout.
    Measurers measurers(device);
    Painter draw(painter, device, report, measurers);
    int drawn = 0;
    for (int p = from; p <= to; ++p) {
        // Each page after the first needs a new device page. If that fails, drawing stops and
        // returns the pages drawn so far.
        if (p > from && !device.newPage()) break;
        draw.page(pages[size_t(p - 1)], p, count);
        ++drawn;
        if (afterPage) afterPage(p, count);
    }
    painter.end();
    return drawn;
}

int RenderReportToPdf(const Report& report, const QString& path) {
    QPdfWriter writer(path);
    // 1200 dpi becomes the writer's logical DPI, which both the layout's measurements and the
    // Painter's millimetre scale read.
    writer.setResolution(1200);
    writer.setTitle(report.title);
    writer.setCreator(QStringLiteral("Pelmora"));
    return RenderReport(report, writer);
}

}  // namespace pelmora::reports
