#pragma once
// The data grid of every list window: a dataset's rows in columns bound to its fields, with
// sorting, grouping through a group panel (group rows with their summaries), footer summaries,
// best fit, a column chooser, a frozen band of columns fixed at the left, row colouring hooks,
// several rows selected at a time, and column layouts kept in the window's ini file.
//
// On top of that, every grid has the program's own additions:
//   - a built-in column menu on a right click on a column header or a grouped column's button
//     (see column_menu.h for its items and their object names);
//   - UserPopupMenu, the window's menu for a right click anywhere else in the grid;
//   - NotShowSysMenu, which silences the built-in menu;
//   - DisCount, the row count in the footer, and ShowRecorderSum, which keeps the columns'
//     own footer summaries while the count is on;
//   - the hint "拖动字段到此处按照字段分组" in the empty group panel;
//   - the export of the rows to a workbook (.xlsx) or an HTML table (.htm);
//   - bands: captions in a strip above the column captions, each over a group of columns;
//   - a tree of the rows by a key and a parent field, in place of grouping.
//
// The grid follows the dataset's cursor both ways: clicking a row moves the cursor there, and
// moving the cursor makes that row current (opening its group when it is collapsed). The grid
// catches up with the cursor when control returns to the event loop, so a window's loop over
// every row costs the grid nothing; currentRow() and selectedRows() catch up at once. Sorting and
// grouping go through an index of the dataset (added under a name private to the grid), so the
// dataset's own order is the grid's order and row positions mean the same on both sides; when
// the sorting is cleared the order the dataset had before comes back. An order the window puts
// on the dataset later wins over the grid's sorting and lies under its grouping. Only data fields
// can be sorted and grouped on; calculated and lookup columns cannot.
//
// Rows are identified everywhere by their position in the dataset's view (0-based; recNo() - 1).

#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "ui/data_source.h"
#include "ui/dataset_model.h"
#include "ui/grid/grid_column.h"
#include "ui/grid/grid_model.h"

class QHeaderView;
class QScrollBar;
class QTreeView;
class QGridLayout;

namespace pelmora::ui {

class ColumnChooser;
class ColumnMenu;
class GridFooter;
class GridHeader;
class GridView;
class GroupPanel;

// A band of the header: its caption stands over the captions of its columns. Columns stay the
// grid's; a band only groups them.
struct GridBand {
    QString caption;
    std::vector<GridColumn*> columns;
};

class TdxDBGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool NotShowSysMenu READ notShowSysMenu WRITE setNotShowSysMenu)
    Q_PROPERTY(bool DisCount READ disCount WRITE setDisCount)
    Q_PROPERTY(bool ShowRecorderSum READ showRecorderSum WRITE setShowRecorderSum)
public:
    explicit TdxDBGrid(QWidget* parent = nullptr);
    ~TdxDBGrid() override;

    // ---- data
    // The source is not owned; it must outlive the grid or be set to nullptr first.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    engine::Dataset* dataSet() const;

    // ---- columns
    // Appends a column bound to the field (matched without regard to letter case when the
    // dataset opens; a field the dataset lacks shows empty cells). An empty caption shows the
    // field name. Numeric fields are right-aligned.
    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, int width = 80);
    void clearColumns();
    int columnCount() const { return int(columns_.size()); }
    GridColumn* column(int index) const;
    GridColumn* columnByField(const QString& fieldName) const;
    // By GridColumn::layoutName().
    GridColumn* columnByName(const QString& name) const;
    // Every column in display order (frozen band first), hidden and grouped ones included.
    std::vector<GridColumn*> columnsInOrder() const;
    // The columns shown as header sections, in display order.
    std::vector<GridColumn*> headerColumns() const;
    // Moves a column to a position of the display order (0 = first); the rest keep their order.
    void moveColumn(GridColumn* column, int position);
    // Hides a column (a grouped column is ungrouped as well).
    void hideColumn(GridColumn* column);
    // Shows a hidden column before `before` (nullptr: after the last column).
    void showColumn(GridColumn* column, GridColumn* before = nullptr);

    // ---- bands
    // Replaces the bands. While there is one, the header has a strip above the column captions
    // in which each band's caption stands over its columns (over each run of them that lies
    // side by side, should the user have moved one away); a column in no band spans the strip
    // and the caption row. Columns of other grids are ignored; clearing the columns clears the
    // bands. Beside a frozen band, the frozen columns keep the caption "冻结字段" over them.
    void setBands(std::vector<GridBand> bands);
    const std::vector<GridBand>& bands() const { return bands_; }
    bool hasBands() const { return !bands_.empty(); }
    // The position of the column's band in bands(), -1 when it is in none.
    int bandOf(const GridColumn* column) const;

    // ---- the program's properties (plain stored values; see the class comment)
    // DisCount and ShowRecorderSum take effect at the next recomputation of the footer (any
    // change of the rows, recalcFooter(), or the menu's toggle). While DisCount is on and
    // ShowRecorderSum off, every recomputation gives the first header column the row count
    // (format "0") and sets every other column's footer to none, and shows the footer.
    QMenu* userPopupMenu() const { return userPopupMenu_; }
    // Not owned; the grid forgets the menu when it is destroyed.
    void setUserPopupMenu(QMenu* menu) { userPopupMenu_ = menu; }
    bool notShowSysMenu() const { return notShowSysMenu_; }
    void setNotShowSysMenu(bool on) { notShowSysMenu_ = on; }
    bool disCount() const { return disCount_; }
    void setDisCount(bool on) { disCount_ = on; }
    bool showRecorderSum() const { return showRecorderSum_; }
    void setShowRecorderSum(bool on) { showRecorderSum_ = on; }
    // The menu command: toggles DisCount, sets the footer's visibility to it and recomputes.
    void toggleRecordCount();

    // ---- footer
    bool isFooterVisible() const { return footerVisible_; }
    void setFooterVisible(bool on);
    bool footerBold() const { return footerBold_; }
    void setFooterBold(bool on);
    // The footer's text under a column, and its value when it is a summary.
    QString footerText(GridColumn* column) const;
    std::optional<double> footerValue(GridColumn* column) const;
    // Recomputes the footer summaries (applying the row-count rule while DisCount is on).
    // The grid does this by itself whenever the rows change.
    void recalcFooter();

    // ---- grouping
    bool isGroupPanelVisible() const { return groupPanelVisible_; }
    void setGroupPanelVisible(bool on);
    // Whether the grid may group by the column: not grouped yet, allowed for the column, a data
    // field of the dataset, and grouping allowed on the grid.
    bool canGroupBy(GridColumn* column) const;
    bool allowGrouping() const { return allowGrouping_; }
    void setAllowGrouping(bool on) { allowGrouping_ = on; }
    // Groups by the column at the level (−1 or beyond the last: as the last level); a grouped
    // column changes its level. False when the column cannot be grouped.
    bool groupBy(GridColumn* column, int level = -1);
    void ungroup(GridColumn* column);
    void clearGrouping();
    std::vector<GridColumn*> groupColumns() const { return groupColumns_; }
    // The group rows' summaries after "caption : value" (column: whose field and format are used).
    struct GroupSummaryItem {
        GridColumn* column = nullptr;
        SummaryItem item;
    };
    void setGroupSummaries(std::vector<GroupSummaryItem> items);
    void expandAll();
    void collapseAll();

    // ---- tree
    // Shows the rows as a tree (grouping is cleared and no longer offered): a row sits under
    // the row whose keyField holds the value of its parentField; a row whose parentField holds
    // rootValue or names no row is at the top, and so is one row of each loop of parents (the
    // others of the loop below it); siblings keep the dataset's order. The first column carries the branches. Every node is open after each
    // load of the rows, except those the user closed, which stay closed while the grid lives.
    // An empty keyField shows a flat list again.
    void setTree(const QString& keyField, const QString& parentField,
                 const engine::Value& rootValue);
    bool isTree() const;

    // ---- sorting
    // Sorts by the column; with `add`, as a further key after the columns sorted already.
    // SortOrder::None removes the column from the sort. False for columns that cannot be sorted.
    bool sortBy(GridColumn* column, SortOrder order, bool add = false);
    void clearSorting();
    std::vector<GridColumn*> sortColumns() const { return sortColumns_; }

    // ---- frozen band
    bool hasFrozenBand() const { return frozenBand_; }
    // On: adds the band "冻结字段" at the left edge and shows the bands; columns dropped into it
    // stay in place while the rest scrolls. Off: removes it (its columns go back in front).
    void setFrozenBand(bool on);
    // Moves a column into the frozen band (adding the band when there is none) or out of it.
    void setColumnFrozen(GridColumn* column, bool frozen);

    // ---- column chooser ("字段列表(拖动字段到列表头恢复字段)")
    bool isColumnChooserVisible() const;
    void setColumnChooserVisible(bool on);
    QWidget* columnChooser() const;

    // ---- widths
    // The width that shows the caption, every cell text and the footer text of the column.
    // Tables of more than 10,000 rows are measured on the rows around the visible ones.
    void bestFit(GridColumn* column);
    void bestFitAll();

    // ---- rows
    int rowCount() const;
    // The current row, −1 when none or a group row is current.
    int currentRow() const;
    // Makes the dataset's current row the grid's current row now (the grid does it by itself
    // when control returns to the event loop).
    void syncCursor();
    // The selected data rows in the order they were selected.
    std::vector<int> selectedRows() const;
    int selectedCount() const { return int(selectedRows().size()); }
    // Selects the rows (the first becomes current and the dataset moves there).
    void selectRows(const std::vector<int>& rows);
    void selectAll();
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on);
    // In-place editing of the columns that are not read-only (off by default): a click on a
    // cell of the current row, a double click, F2 or typing opens the cell's editor (see
    // grid_editing.h for its rules); a value committed from it is posted at once. A row the
    // dataset is adding is shown (and edited) where it will go before it is posted.
    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    // Opens the editor of the column's cell in the current row (the row being added included),
    // with the focus in it, as a user's click would; nothing when the cell cannot be edited.
    void editCurrentCell(GridColumn* column);
    // Takes what an open cell editor holds into the row and posts it, as leaving the cell would
    // (for a command that does not take the focus, such as a tool button or closing the window).
    void commitEditor();
    // The column whose cell editor is open, nullptr when none is.
    GridColumn* editedColumn() const;
    void setCellStyleHook(CellStyleHook hook);
    // Narrows in-place editing further: a cell of an editable column may be edited only when
    // the hook (row: the dataset view position; column: the grid column's index) says so.
    void setCellEditableHook(CellEditableHook hook);

    // ---- colours (ApplyGridColors sets them from the skin)
    QColor groupPanelColor() const { return groupPanelColor_; }
    void setGroupPanelColor(const QColor& c);
    QColor groupNodeColor() const { return groupNodeColor_; }
    void setGroupNodeColor(const QColor& c);
    QColor headerColor() const { return headerColor_; }
    void setHeaderColor(const QColor& c);

    // ---- layouts in the window's ini file (GBK; see grid_layout.cpp for the keys)
    // Writes the section (replacing the column keys it held); false when the file cannot be
    // written.
    bool saveLayout(const QString& iniPath, const QString& section) const;
    // Applies what the section holds; a missing file or section changes nothing and gives
    // false. Columns the file does not name keep their place after the named ones; a column
    // that is not customizable keeps its visibility.
    bool loadLayout(const QString& iniPath, const QString& section);
    // The same for a file of the settings folder (appState().SysCfgPath + fileName, such as
    // "QuorvexCfg.Ini"), in the section named after the grid's object name ("Grid" without one).
    bool saveSysCfgLayout(const QString& fileName) const;
    bool loadSysCfgLayout(const QString& fileName);

    // ---- export
    // The export menu command: a save dialog for "Data" as .xlsx or .htm, then the export of all
    // rows; cancelling does nothing, a failed write is reported.
    void exportRows();

    // ---- parts, for windows that need more and for tests
    QTreeView* view() const;
    QTreeView* frozenView() const;
    QHeaderView* header() const;
    GridModel* model() const { return model_; }
    DatasetModel* datasetModel() const { return datasetModel_; }
    QMenu* columnMenu() const;
    QWidget* groupPanel() const;
    QWidget* footer() const;
    // The column under the last right click on a header or a grouped column's button.
    GridColumn* menuColumn() const { return menuColumn_; }

Q_SIGNALS:
    void rowDoubleClicked(int row);
    void currentRowChanged(int row);
    void selectionChanged();
    void columnChooserVisibleChanged(bool visible);

protected:
    void showEvent(QShowEvent* e) override;

private:
    friend class GridColumn;
    friend class GridHeader;
    friend class GridView;
    friend class GroupPanel;
    friend class ColumnChooser;
    friend class GridFooter;
    friend class ColumnMenu;

    enum class Change { Field, Caption, Width, Visible, Look, Format, Footer };
    void columnChanged(GridColumn* column, Change what);

    // Right clicks from the parts.
    void columnRightClicked(GridColumn* column, const QPoint& globalPos);
    void otherRightClicked(const QPoint& globalPos);
    // Drops from the parts.
    void dropOnHeader(GridColumn* column, bool frozenSide, GridColumn* before);
    void dropOnGroupPanel(GridColumn* column, int level);
    void dropOnChooser(GridColumn* column);
    void headerClicked(int logical);
    void toggleGroupSortOrder(GridColumn* column);
    void chooserClosed();

    // Posts what a cell editor committed (grid_editing.cpp).
    void watchEditors(GridView* view);
    void postEditedRow();
    void rebuildModelColumns();
    std::vector<ModelColumn> modelColumns() const;
    void pushLooks();
    void syncHeaders();
    void syncHeader(GridView* view, bool frozen);
    void updateFrozenWidth();
    void applyOrder();
    void applyGrouping();
    void dataSetChanged();
    void datasetCursorMoved();
    void viewCurrentChanged(const QModelIndex& current);
    void applyCountRule();
    void invalidateFooter();
    // After a reset of the model: headers, open groups, the current row and the footer again.
    // Runs after every view has taken the reset.
    void modelWasReset();
    void saveExpanded();
    void restoreExpanded();
    // Opens every node of the tree but those the user closed.
    void openTree();
    void treeNodeToggled(const QModelIndex& index, bool open);
    void createFrozenView();
    void destroyFrozenView();
    int visibleHeaderCount() const;
    bool isDataField(GridColumn* column) const;
    int fieldOf(GridColumn* column) const;

    QPointer<DataSource> source_;
    // The grid's own link to the dataset of source_: its item model is built on it.
    DataSource gridSource_;
    DatasetModel* datasetModel_;
    GridModel* model_;
    std::vector<GridColumn*> columns_;  // owned as Qt children
    std::vector<int> order_;            // column indexes in display order
    std::vector<GridColumn*> groupColumns_, sortColumns_;
    std::vector<SortOrder> groupOrders_;

    GridView* view_;
    GridView* frozenView_ = nullptr;
    GroupPanel* groupPanel_;
    GridFooter* footer_;
    QScrollBar* hbar_;
    QGridLayout* layout_;
    ColumnMenu* columnMenu_;
    ColumnChooser* chooser_ = nullptr;

    QPointer<QMenu> userPopupMenu_;
    QPointer<GridColumn> menuColumn_;
    bool notShowSysMenu_ = false, disCount_ = false, showRecorderSum_ = false;
    bool footerVisible_ = false, footerBold_ = false, groupPanelVisible_ = false;
    bool frozenBand_ = false, allowGrouping_ = true, multiSelect_ = true, editable_ = false;
    QColor groupPanelColor_, groupNodeColor_, headerColor_;
    std::vector<GroupSummaryItem> groupSummaries_;
    std::vector<GridBand> bands_;

    // The dataset's own order, restored when the grid's sorting and grouping are cleared.
    std::string baseIndexFieldNames_, baseIndexName_;
    std::string indexNames_[2];
    engine::Dataset* orderedDataSet_ = nullptr;  // the dataset the grid's order was put on
    int indexSlot_ = 0;
    bool ownOrder_ = false;

    bool syncing_ = false;        // headers or cursor being brought in line: ignore echoes
    bool applyingOrder_ = false;
    QStringList expandedKeys_;
    QSet<QString> closedTreeNodes_;  // tree keys (GridModel::treeKeyText) the user closed
    bool openingTree_ = false;
    QTimer cursorTimer_;  // a pending catch-up with the dataset's cursor
    mutable std::vector<std::optional<std::optional<double>>> footerCache_;
};

}  // namespace pelmora::ui
