#pragma once
// A column of the data grid: bound by name to a field of the grid's dataset, with what the user
// sees of it (caption, width, format, alignment, visibility) and what the grid shows under it
// (the footer summary). Columns are created and owned by their grid (TdxDBGrid::addColumn) and
// live until it is destroyed or its columns are cleared.

#include <QObject>
#include <QString>

namespace pelmora::ui {

class TdxDBGrid;

enum class SummaryKind { None, Sum, Count, Min, Max, Average };
enum class SortOrder { None, Ascending, Descending };

// A summary shown under a column in the footer, or in every group row.
struct SummaryItem {
    SummaryKind kind = SummaryKind::None;
    // The field summarised; empty: the column's own field (footers) or the column's field of
    // the group summary's column (group rows).
    QString field;
    // A FormatFloat format; literal text is allowed (",0.00", "差额：,0.00", "   收入合计：￥,0.00").
    // Empty: "0" for counts, else the column's display format, else the plain number text.
    QString format;
    // Footers only: a fixed text shown instead of a value ("合计：") when kind is None.
    QString text;

    bool operator==(const SummaryItem&) const = default;
};

class GridColumn : public QObject {
    Q_OBJECT
public:
    TdxDBGrid* grid() const { return grid_; }
    // Position among the grid's columns (also the header's logical section).
    int index() const { return index_; }

    const QString& fieldName() const { return fieldName_; }
    void setFieldName(const QString& name);
    // The column's key in saved layouts: the object name when set, else the field name.
    QString layoutName() const;

    const QString& caption() const { return caption_; }
    void setCaption(const QString& caption);
    int width() const { return width_; }
    void setWidth(int pixels);
    // The user's choice of showing the column. A grouped column stays visible but is shown in
    // the group panel instead of the header.
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    // The horizontal alignment of the cells (left, right or centre).
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment a);
    // A FormatFloat format for numbers ("0.00;-0.00"), a QDate format for dates ("yyyy-MM-dd");
    // empty: the field's own text.
    const QString& displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);

    // A check-box column: ticked when the cell's text equals this value ("1"); empty: a text
    // column.
    const QString& checkedValue() const { return checkedValue_; }
    void setCheckedValue(const QString& value);

    // Offered to the user: listed in the column chooser and free to drag, hide and group.
    // Columns a window keeps out of sight for good are not.
    bool isCustomizable() const { return customizable_; }
    void setCustomizable(bool on) { customizable_ = on; }
    bool allowGrouping() const { return allowGrouping_; }
    void setAllowGrouping(bool on) { allowGrouping_ = on; }
    bool allowSorting() const { return allowSorting_; }
    void setAllowSorting(bool on) { allowSorting_ = on; }
    // Cells of a column that is not read-only (the default) may be edited in place when the
    // grid is editable; calculated and lookup columns never are.
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);

    const SummaryItem& footer() const { return footer_; }
    void setFooter(const SummaryItem& summary);
    // Shortcuts: a fixed footer text, or the sum of the column (or of another field).
    void setFooterText(const QString& text) { setFooter({SummaryKind::None, {}, {}, text}); }
    void setFooterSum(const QString& format, const QString& field = {}) {
        setFooter({SummaryKind::Sum, field, format, {}});
    }

    // Set by the grid.
    SortOrder sortOrder() const { return sortOrder_; }
    // Grouping level from 0, -1 when not grouped.
    int groupIndex() const { return groupIndex_; }
    bool isGrouped() const { return groupIndex_ >= 0; }
    // In the frozen band (while the grid has one).
    bool isFrozen() const { return frozen_; }
    // Shown as a header section: visible and not grouped.
    bool inHeader() const { return visible_ && groupIndex_ < 0; }

private:
    friend class TdxDBGrid;
    GridColumn(TdxDBGrid* grid, int index, QString fieldName, QString caption, int width);

    TdxDBGrid* grid_;
    int index_;
    bool alignmentSet_ = false;  // set by the window: not derived from the field's type
    QString fieldName_, caption_, displayFormat_, checkedValue_;
    int width_;
    bool visible_ = true;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    bool customizable_ = true, allowGrouping_ = true, allowSorting_ = true, readOnly_ = false;
    SummaryItem footer_;
    SortOrder sortOrder_ = SortOrder::None;
    int groupIndex_ = -1;
    bool frozen_ = false;
};

}  // namespace pelmora::ui
