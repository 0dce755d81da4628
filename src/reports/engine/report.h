#pragma once
// A banded report as the windows declare it: page setup, bands with their items, groups and
// the rows to print. Laying out and drawing are in render.h.
//
// Geometry is in millimetres, measured from the top-left corner of the band, whose left edge is
// the page's left margin; font sizes are in points. Bands are laid out down the page in this
// order: page header (every page), title (first page only), column header (every page), then
// for each row the headers of the groups that start there, the detail band and the footers of
// the groups that end there, then the summary after the last row; the page footer sits at the
// bottom of every page.
//
// A layout reads like this:
//
//     Report r;
//     r.page = {Paper::A4, Orientation::Portrait, Margins::all(0.25)};
//     r.pageHeader.height = 20;
//     r.pageHeader.label({0, 4, 190, 8}, "收支明细").size(16).bold().center();
//     addRuledColumns(r.columnHeader, r.detail, 0, 0, 7, 6, {
//         {"日  期", 25, "RecordDate", "yyyy-MM-dd", Align::Center},
//         Column{"说  明", 80, "Remark"}.wrapped(),
//         {"金  额", 30, "Money", "0.00;-0.00", Align::Right}});
//     r.summary.total({150, 1, 30, 5}, "Money", TotalKind::Sum, ",0.00").right();
//     r.pageFooter.system({0, 2, 190, 5}, SystemVariable::PageOfPages).center();
//     r.data = std::make_shared<DatasetSource>(dataset);

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "reports/engine/data_source.h"

namespace pelmora::reports {

enum class Paper { A4, Letter };
enum class Orientation { Portrait, Landscape };

// Page margins in inches, the unit of the program's report layouts.
struct Margins {
    double top = 0.25;
    double left = 0.25;
    double right = 0.25;
    double bottom = 0.25;

    static Margins all(double inches) { return {inches, inches, inches, inches}; }
    bool operator==(const Margins&) const = default;
};

struct PageSetup {
    Paper paper = Paper::A4;
    Orientation orientation = Orientation::Portrait;
    Margins margins;

    // The sheet as it lies for printing (landscape: the long side across), in millimetres.
    QSizeF paperSize() const;
    // The margins in millimetres as they are used for laying out: negative or non-numeric
    // margins count as 0, and margins that would leave less than kMinPrintable millimetres
    // across or down are reduced in proportion until that much is left, so that every page
    // has room to print on.
    struct Millimetres {
        double top, left, right, bottom;
    };
    Millimetres usableMargins() const;
    // The area inside usableMargins().
    QRectF printableArea() const;

    static constexpr double kMinPrintable = 10.0;
};

struct Font {
    QString family = QStringLiteral("宋体");
    double points = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class Align { Left, Center, Right };

enum class SystemVariable {
    PageNumber,     // "3"
    PageCount,      // "12"
    PageOfPages,    // "第 3 页 共 12 页"
    PagesThenPage,  // "共12页第3页"
    PrintDate,      // today's date, "yyyy-MM-dd" (the clock seam's today)
    PrintDateTime,  // today's date and time
};

enum class TotalKind { Sum, Count, Min, Max, Average };

// The row an item is drawn for, and the rows its band stands for: a group's rows in the group
// header and footer, every row in the title, summary and column header, the rows on the page in
// the page header and footer. `row` is the scope's first row in headers and its last row in
// footers and the summary; it is −1 when there are no rows, and then every value is invalid.
struct RowRef {
    const DataSource* data = nullptr;
    int row = -1;
    int first = 0;  // the scope: rows first … last − 1
    int last = 0;

    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    double number(const QString& field) const { return value(field).toDouble(); }
    // Over the scope; invalid values count as 0 in sums.
    double sum(const QString& field) const;
    int count() const { return last - first; }
};

// A value worked out by the window for the current row (a text put together from several
// fields, a looked-up name); an invalid result prints nothing.
using Calc = std::function<QVariant(const RowRef&)>;

struct Item {
    enum class Kind { Label, Field, Calculated, Total, System, Line, Box };

    Kind kind = Kind::Label;
    // Texts: the box. Boxes: the rectangle. Lines: unused (see `line`).
    QRectF rect;
    QLineF line;
    QString text;    // Label: the text. Field and Total: the field name.
    QString format;  // display format: FormatFloat for numbers, Qt date letters for dates
    Calc calc;
    TotalKind total = TotalKind::Sum;
    SystemVariable variable = SystemVariable::PageNumber;
    Font font;
    Align align = Align::Left;
    bool middle = false;    // centred vertically in the box (single-line texts)
    bool wordWrap = false;  // wrapped into the box and shrunk until it fits
    bool charWrap = false;  // words broken by characters (wrapped texts)
    bool stretch = false;   // the box grows down with its wrapped text, and the band with it
    bool toBandBottom = false;  // lines and boxes: the lower end follows the band's bottom
    double penWidth = 0.2;      // lines and boxes, millimetres

    Item& size(double points) { font.points = points; return *this; }
    Item& bold(bool on = true) { font.bold = on; return *this; }
    Item& family(const QString& name) { font.family = name; return *this; }
    Item& left() { align = Align::Left; return *this; }
    Item& center() { align = Align::Center; return *this; }
    Item& right() { align = Align::Right; return *this; }
    Item& vcenter() { middle = true; return *this; }
    // Word wrap with the character rule; `grow` lets the box and band grow instead of shrinking
    // the font.
    Item& wrap(bool grow = true) { wordWrap = charWrap = true; stretch = grow; return *this; }
    Item& fullHeight() { toBandBottom = true; return *this; }
    Item& pen(double mm) { penWidth = mm; return *this; }
};

struct Band {
    // Designed height; a band with stretching texts grows when they need more.
    double height = 0;
    // Items keep their addresses when more are added, so a returned reference stays valid.
    std::deque<Item> items;

    bool empty() const { return height <= 0 && items.empty(); }

    Item& label(const QRectF& r, const QString& text);
    Item& field(const QRectF& r, const QString& name, const QString& format = {});
    Item& calc(const QRectF& r, Calc fn, const QString& format = {});
    Item& total(const QRectF& r, const QString& field, TotalKind kind = TotalKind::Sum,
                const QString& format = {});
    Item& system(const QRectF& r, SystemVariable v);
    Item& line(const QLineF& l);
    Item& hline(double y, double x1, double x2) { return line(QLineF(x1, y, x2, y)); }
    Item& vline(double x, double y1, double y2) { return line(QLineF(x, y1, x, y2)); }
    Item& box(const QRectF& r);
};

struct Group {
    // Rows belong to one group while the key stays the same (compared as texts).
    std::function<QString(const RowRef&)> key;
    Band header;
    Band footer;
    // The header is printed again at the top of a page on which the group goes on.
    bool reprintHeader = false;
    // Each group after the first starts on a new page.
    bool newPage = false;
};

struct Report {
    // The document's name in print queues and PDF files.
    QString title;
    PageSetup page;
    Band pageHeader, titleBand, columnHeader, detail, summary, pageFooter;
    // Outermost first.
    std::vector<Group> groups;
    // Null: no rows (the detail band never prints, the summary still does).
    std::shared_ptr<const DataSource> data;

    // A group over the text of one field.
    Group& groupBy(const QString& field);
};

// One column of a ruled table.
struct Column {
    QString caption;
    double width = 0;
    QString field;
    QString format = {};
    Align align = Align::Left;
    bool wrapText = false;
    Calc calc = {};

    // The cell wraps by the character rule, the row growing as needed.
    Column& wrapped() { wrapText = true; return *this; }
};

// Adds a ruled table from `x` on: in `header` at `y` a row of boxed, centred captions
// `headerHeight` high, and in `detail` at its top a row of boxed cells over the band's full
// height (the detail band gets at least `rowHeight`). Texts sit 0.8 mm inside their boxes beside
// and 0.4 mm above and below; captions and single-line cells are centred vertically, wrapped
// cells start at the top.
void addRuledColumns(Band& header, Band& detail, double x, double y, double headerHeight,
                     double rowHeight, const std::vector<Column>& columns,
                     const Font& headerFont = {}, const Font& cellFont = {});

}  // namespace pelmora::reports
