/*
 * Supplies the report model's geometry and building helpers. Page setup turns paper, orientation
 * and inch margins into a printable rectangle in millimetres. RowRef reads single values and sums
 * from its DataSource, and Band's builders append typed items and return them for further styling.
 * groupBy and addRuledColumns build on these to set up grouping keys and bordered table columns.
 */
#include "reports/engine/report.h"

#include <algorithm>
#include <cmath>

namespace pelmora::reports {
namespace {

constexpr double kMillimetresPerInch = 25.4;
// The gaps between a ruled cell's box and its text, beside and above or below it.
constexpr double kCellPadding = 0.8;
constexpr double kCellInset = 0.4;

// Margins are given in inches; NaN, infinite, zero or negative values become 0. Example: 0.5 in
// gives 12.7 mm.
double marginMillimetres(double inches) {
    return std::isfinite(inches) && inches > 0 ? inches * kMillimetresPerInch : 0.0;
}

// Reduces the two margins of one direction so that at least `least` of `extent` is left.
void leaveRoom(double extent, double least, double& a, double& b) {
    // Both margins shrink by one factor, keeping their ratio. Example: extent 100 and least 20
    // leave a room of 80, so margins of 50 and 50 scale by 0.8 to 40 and 40.
    const double room = std::max(0.0, extent - least);
    if (a + b > room) {
        const double factor = room / (a + b);
        a *= factor;
        b *= factor;
    }
}

// Returns the stored item so the caller can style it at once, before more items are added to the
// band.
Item& added(Band& band, Item item) {
    band.items.push_back(std::move(item));
    return band.items.back();
}

}  // namespace

QSizeF PageSetup::paperSize() const {
    // Letter is 8.5 × 11 inches expressed in millimetres; any other paper is A4.
    const QSizeF upright = paper == Paper::Letter ? QSizeF(215.9, 279.4) : QSizeF(210, 297);
    return orientation == Orientation::Landscape ? upright.transposed() : upright;
}

PageSetup::Millimetres PageSetup::usableMargins() const {
    Millimetres m{marginMillimetres(margins.top), marginMillimetres(margins.left),
                  marginMillimetres(margins.right), marginMillimetres(margins.bottom)};
    const QSizeF size = paperSize();
    // Margins shrink so that at least kMinPrintable millimetres remain in each direction.
    leaveRoom(size.width(), kMinPrintable, m.left, m.right);
    leaveRoom(size.height(), kMinPrintable, m.top, m.bottom);
    return m;
}

QRectF PageSetup::printableArea() const {
    const Millimetres m = usableMargins();
    const QSizeF size = paperSize();
    // The rectangle is in millimetres from the paper's top-left corner.
    return QRectF(m.left, m.top, size.width() - m.left - m.right,
                  size.height() - m.top - m.bottom);
}

QVariant RowRef::value(const QString& field) const {
    // Missing data or a negative row, as on a report without rows, reads as invalid.
    return data && row >= 0 ? data->value(row, field) : QVariant();
}

double RowRef::sum(const QString& field) const {
    double total = 0;
    if (!data) return total;
    // Covers rows first … last − 1; invalid values add 0.
    for (int r = first; r < last; ++r) total += data->value(r, field).toDouble();
    return total;
}

Item& Band::label(const QRectF& r, const QString& text) {
    Item item;
    item.kind = Item::Kind::Label;
    item.rect = r;
    item.text = text;
    return added(*this, std::move(item));
}

Item& Band::field(const QRectF& r, const QString& name, const QString& format) {
    Item item;
    item.kind = Item::Kind::Field;
    item.rect = r;
    item.text = name;
    item.format = format;
    return added(*this, std::move(item));
}

Item& Band::calc(const QRectF& r, Calc fn, const QString& format) {
    Item item;
    item.kind = Item::Kind::Calculated;
    item.rect = r;
    item.calc = std::move(fn);
    item.format = format;
    return added(*this, std::move(item));
}

Item& Band::total(const QRectF& r, const QString& field, TotalKind kind, const QString& format) {
    Item item;
    item.kind = Item::Kind::Total;
    item.rect = r;
    item.text = field;
    item.total = kind;
    item.format = format;
    return added(*this, std::move(item));
}

Item& Band::system(const QRectF& r, SystemVariable v) {
    Item item;
    item.kind = Item::Kind::System;
    item.rect = r;
    item.variable = v;
    return added(*this, std::move(item));
}

Item& Band::line(const QLineF& l) {
    Item item;
    item.kind = Item::Kind::Line;
    item.line = l;
    return added(*this, std::move(item));
}

Item& Band::box(const QRectF& r) {
    Item item;
    item.kind = Item::Kind::Box;
    item.rect = r;
    return added(*this, std::move(item));
}

Group& Report::groupBy(const QString& field) {
    Group group;
    // The field name is copied into the key function. Adjacent rows with equal keys form one
    // group, since flowOf compares each row's key with the previous one.
    group.key = [field](const RowRef& row) { return row.text(field); };
    groups.push_back(std::move(group));
    return groups.back();
}

void addRuledColumns(Band& header, Band& detail, double x, double y, double headerHeight,
                     double rowHeight, const std::vector<Column>& columns, const Font& headerFont,
                     const Font& cellFont) {
    // Bands only grow: the header reaches at least y + headerHeight, and the detail band at least
    // rowHeight.
    header.height = std::max(header.height, y + headerHeight);
    detail.height = std::max(detail.height, rowHeight);
    for (const Column& c : columns) {
        header.box({x, y, c.width, headerHeight});
        Item& caption = header.label({x + kCellPadding, y, c.width - 2 * kCellPadding, headerHeight},
                                     c.caption);
        caption.font = headerFont;
        caption.center().vcenter();

        // Each detail cell gets a box at the band's top, as wide as its column.
        detail.box({x, 0, c.width, rowHeight}).fullHeight();
        const QRectF cell(x + kCellPadding, kCellInset, c.width - 2 * kCellPadding,
                          rowHeight - 2 * kCellInset);
        // A column with a calc function prints that result and ignores its field name.
        Item& text = c.calc ? detail.calc(cell, c.calc, c.format) : detail.field(cell, c.field, c.format);
        text.font = cellFont;
        text.align = c.align;
        // Single-line cells are centred vertically; wrapping cells call wrap() instead.
        if (c.wrapText) {
            text.wrap();
        } else {
            text.vcenter();
        }
        // Columns sit side by side: starting at x 10 with widths 30 and 20, cells start at 10 and
        // 40 and end at 60.
        x += c.width;
    }
}

}  // namespace pelmora::reports
