#pragma once
// The item model behind the data grid's views. Without grouping it is the dataset's view row for
// row (a flat list, read on demand through a DatasetModel). Grouped by one or more columns, it
// becomes a tree: group rows as parents, one level per grouping column, and the data rows as
// children of the last level. Grouping relies on the dataset being ordered by the grouping
// fields first (the grid puts that order in place), so each group is one run of consecutive view
// rows and building the groups is a single pass over the view.
//
// Instead of grouping, the rows may form a tree of their own (a key field and a parent field):
// every data row then sits under the row its parent field names, children in view order.

#include <QAbstractItemModel>
#include <QColor>
#include <QIcon>
#include <functional>
#include <vector>

#include "ui/dataset_model.h"
#include "ui/grid/grid_column.h"

namespace pelmora::ui {

// How one cell of a data row is drawn; a window's hook changes what it wants.
struct CellStyle {
    QColor background;  // invalid: the view's own
    QColor foreground;
    bool bold = false;
    QIcon icon;
};
// Called for each data cell drawn, with the row's position in the dataset's view and the
// column's index in the grid; it may read the dataset (valueAt) but must not move it.
using CellStyleHook = std::function<void(int row, int column, CellStyle& style)>;
// Whether a cell of an editable column may be edited, by the row's position in the dataset's
// view and the column's index in the grid.
using CellEditableHook = std::function<bool(int row, int column)>;

// A group summary: the item plus the column whose field and format it uses when the item names
// no field of its own.
struct GroupSummary {
    int column = -1;
    SummaryItem item;
};

class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        IsGroupRole = Qt::UserRole + 100,  // bool: a group row
        GroupLevelRole,                    // int: 0 for the first grouping level, -1 for data rows
        ViewRowRole,                       // int: the dataset view position of a data row, else -1
    };

    // What the views show of a column beyond its cell texts.
    struct ColumnLook {
        QString caption;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString checkedValue;  // non-empty: a check-box column
        bool editable = false;
    };

    explicit GridModel(DatasetModel* source, QObject* parent = nullptr);

    DatasetModel* sourceModel() const { return source_; }
    engine::Dataset* dataset() const;

    // One look per source column.
    void setColumnLooks(std::vector<ColumnLook> looks);
    // Changes one column's look without resetting (caption, alignment, check value).
    void setColumnLook(int column, ColumnLook look);
    void setCellStyleHook(CellStyleHook hook);
    void setCellEditableHook(CellEditableHook hook) { editableHook_ = std::move(hook); }
    void setGroupSummaries(std::vector<GroupSummary> summaries);

    // The source columns to group by, first level first; empty: a flat list. Resets the model.
    // Without `build`, the groups stay empty until the next reset of the source (for a caller
    // that is about to put the dataset's order in place anyway).
    void setGroupColumns(std::vector<int> columns, bool build = true);
    // How often the groups were built: lets a caller see whether a reset came.
    int buildCount() const { return builds_; }
    const std::vector<int>& groupColumns() const { return groupColumns_; }
    bool isGrouped() const { return !groupColumns_.empty(); }

    // The rows as a tree (grouping is cleared): a row is the child of the first row whose key
    // field (by name) holds its parent field's value; a row whose parent is `rootValue` or names
    // no row is at the top, and so is one row of each loop of parents (the others of the loop
    // hang below it). An empty keyField: a flat list again. Resets the model.
    void setTreeFields(const QString& keyField, const QString& parentField,
                       engine::Value rootValue);
    bool isTree() const { return !treeKeyField_.isEmpty(); }
    // Whether the data row at the view position has rows below it.
    bool treeHasChildren(int viewRow) const;
    // The key field's value of the row at a view position as text (empty for none): what
    // identifies a node across loads of the rows.
    QString treeKeyText(int viewRow) const;
    // The number of levels below the top (0 when no row has a parent).
    int treeDepth() const { return treeDepth_; }

    // Mapping between items and dataset view rows.
    int viewRowOf(const QModelIndex& index) const;  // -1 for group rows and invalid indexes
    QModelIndex indexOfViewRow(int row, int column = 0) const;
    bool isGroupRow(const QModelIndex& index) const;
    int groupLevel(const QModelIndex& index) const;  // -1 for data rows
    // The view rows a group row covers: [first, first + count).
    std::pair<int, int> groupRange(const QModelIndex& index) const;
    // "caption : value" followed by the group summaries, as the group row shows it.
    QString groupText(const QModelIndex& index) const;
    // A path of the group's values from the first level, stable across rebuilds.
    QString groupKey(const QModelIndex& index) const;
    int groupCount() const { return int(nodes_.size()); }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node {
        int level = 0;
        int parent = -1;  // node id, -1 at the top
        int rowInParent = 0;
        int first = 0, count = 0;  // view rows covered
        std::vector<int> children;  // sub-groups; empty on the last level
        engine::Value key;
        mutable bool textValid = false;
        mutable QString text;
    };

    void rebuild();
    void rebuildTree();
    void buildLevel(int level, int parent, int first, int end, const std::vector<int>& fields);
    int nodeOf(const QModelIndex& index) const;  // group node of a group index, else -1
    int leafOf(int viewRow) const;
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void invalidateGroupTexts(int node);
    void repaintAll();
    int sourceColumns() const;

    DatasetModel* source_;
    std::vector<ColumnLook> looks_;
    CellStyleHook hook_;
    CellEditableHook editableHook_;
    std::vector<GroupSummary> groupSummaries_;
    std::vector<int> groupColumns_;
    std::vector<Node> nodes_;
    std::vector<int> top_;
    std::vector<int> leaves_;  // last-level nodes in view order
    int builds_ = 0;

    // The tree: per view row its parent row (-1 at the top), its place among its siblings, its
    // children, and the key and parent values it was placed by.
    QString treeKeyField_, treeParentField_;
    engine::Value treeRoot_;
    std::vector<int> treeParent_, treeRowInParent_, treeTop_;
    std::vector<std::vector<int>> treeChildren_;
    std::vector<std::pair<engine::Value, engine::Value>> treeLinks_;
    int treeDepth_ = 0;
};

}  // namespace pelmora::ui
