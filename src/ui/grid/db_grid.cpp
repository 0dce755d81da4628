// The grid's core: its parts, the dataset link, columns and headers, the current row in both
// directions, footers, right clicks and colours. Sorting, grouping, the frozen band, the
// chooser and best fit are in grid_arrange.cpp; layouts in grid_layout.cpp; the export in
// grid_export.cpp.

#include "ui/grid/db_grid.h"

#include <QGridLayout>
#include <QMenu>
#include <QScrollBar>
#include <unordered_set>

#include "base/status.h"
#include "ui/grid/column_chooser.h"
#include "ui/grid/column_menu.h"
#include "ui/grid/grid_footer.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_summary.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/group_panel.h"

namespace pelmora::ui {

using engine::Dataset;
using engine::FieldType;

namespace {

// These types are right-aligned by default in rebuildModelColumns; every other type is
// left-aligned.
bool isNumeric(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc ||
           t == FieldType::Currency || t == FieldType::Float;
}

}  // namespace

TdxDBGrid::TdxDBGrid(QWidget* parent)
    : QWidget(parent),
      datasetModel_(new DatasetModel(&gridSource_, this)),
      model_(new GridModel(datasetModel_, this)),
      view_(new GridView(this, false, this)),
      groupPanel_(new GroupPanel(this, this)),
      footer_(new GridFooter(this, this)),
      hbar_(new QScrollBar(Qt::Horizontal, this)),
      layout_(new QGridLayout(this)),
      columnMenu_(new ColumnMenu(this)) {
    // The grid's address in hex makes both index names unique to this grid, so two grids on one
    // dataset do not replace each other's sort indexes. indexSlot_ selects which of the two names
    // is current.
    const QString id = QString::number(quintptr(this), 16);
    indexNames_[0] = "GridOrderA" + id.toStdString();
    indexNames_[1] = "GridOrderB" + id.toStdString();
    // The model starts with no columns until addColumn is called.
    datasetModel_->setColumns({});

    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->addWidget(groupPanel_, 0, 0, 1, 2);
    layout_->addWidget(view_, 1, 1);
    layout_->addWidget(footer_, 2, 0, 1, 2);
    layout_->addWidget(hbar_, 3, 1);
    // Column 1 and row 1 take all extra space, so the view grows while the panel, footer and
    // scroll bar keep their natural sizes.
    layout_->setColumnStretch(1, 1);
    layout_->setRowStretch(1, 1);
    groupPanel_->hide();
    footer_->hide();
    hbar_->hide();
    hbar_->setObjectName(QStringLiteral("HorizontalScrollBar"));

    view_->setModel(model_);
    watchEditors(view_);
    QScrollBar* inner = view_->horizontalScrollBar();
    // Mirrors the view's own scroll bar onto hbar_, which is visible only while there is something
    // to scroll. For example, a range of 0..0 hides it.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        hbar_->setRange(min, max);
        hbar_->setPageStep(inner->pageStep());
        hbar_->setSingleStep(inner->singleStep());
        hbar_->setVisible(max > min);
    });
    // The values are linked both ways. setValue with an unchanged value emits nothing, so the pair
    // does not loop. The footer repaints so its sums scroll with the columns.
    connect(inner, &QScrollBar::valueChanged, hbar_, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(hbar_, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    connect(view_->header(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Resizes made by syncHeaders itself are ignored through syncing_. A size of 0, as with a
        // hidden section, is never stored as the column's width.
        if (syncing_ || size <= 0 || !column(logical)) return;
        columns_[size_t(logical)]->width_ = size;
        updateFrozenWidth();
        footer_->update();
    });
    connect(view_->header(), &QHeaderView::sectionClicked, this, &TdxDBGrid::headerClicked);
    // Removes the view's default resize-to-contents on a handle double click, so only the grid's
    // bestFit runs.
    QObject::disconnect(view_->header(), &QHeaderView::sectionHandleDoubleClicked, view_, nullptr);
    connect(view_->header(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int logical) { bestFit(column(logical)); });
    connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = model_->viewRowOf(index);
        // A click on a row that is not a data row (a negative row) is not reported.
        if (row >= 0) Q_EMIT rowDoubleClicked(row);
    });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { viewCurrentChanged(current); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT selectionChanged(); });

    connect(&gridSource_, &DataSource::dataSetChanged, this, &TdxDBGrid::dataSetChanged);
    // A zero-interval single-shot timer merges many dataset cursor moves into one syncCursor call
    // after control returns to the event loop.
    cursorTimer_.setSingleShot(true);
    cursorTimer_.setInterval(0);
    connect(&cursorTimer_, &QTimer::timeout, this, &TdxDBGrid::syncCursor);
    connect(datasetModel_, &DatasetModel::currentRowChanged, this, &TdxDBGrid::datasetCursorMoved);
    connect(view_, &QTreeView::expanded, this,
            [this](const QModelIndex& i) { treeNodeToggled(i, true); });
    connect(view_, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { treeNodeToggled(i, false); });
    // Expanded groups are recorded before each reset and restored in modelWasReset. Any row change
    // also invalidates the footer sums.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &TdxDBGrid::saveExpanded);
    connect(model_, &QAbstractItemModel::modelReset, this, &TdxDBGrid::modelWasReset);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &TdxDBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &TdxDBGrid::invalidateFooter);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TdxDBGrid::invalidateFooter);
}

TdxDBGrid::~TdxDBGrid() {
    // Nothing may call back into a grid that is going: cut the links first, then take the views
    // and the models down before the grid's own link to the dataset goes.
    QObject::disconnect(&gridSource_, nullptr, this, nullptr);
    // The disconnects come before the deletions, so signals raised while models and views go down
    // cannot reach the grid's slots.
    QObject::disconnect(datasetModel_, nullptr, this, nullptr);
    QObject::disconnect(model_, nullptr, this, nullptr);
    cursorTimer_.stop();
    if (source_) QObject::disconnect(source_, nullptr, this, nullptr);
    delete chooser_;
    chooser_ = nullptr;
    delete frozenView_;
    frozenView_ = nullptr;
    delete view_;
    view_ = nullptr;
    delete model_;
    delete datasetModel_;
    // A dataset that outlives the grid gets its own order back.
    Dataset* ds = dataSet();
    // The dataset's base order is restored only when the grid's own index is the order in place on
    // that same dataset.
    if (ds && ds == orderedDataSet_ && ownOrder_) {
        if (!baseIndexName_.empty()) ds->setIndexName(baseIndexName_);
        else ds->setIndexFieldNames(baseIndexFieldNames_);
    }
    if (ds) {
        // Both of the grid's index names are deleted, whichever of them is in use.
        ds->deleteIndex(indexNames_[0]);
        ds->deleteIndex(indexNames_[1]);
    }
    gridSource_.setDataSet(nullptr);
}

Dataset* TdxDBGrid::dataSet() const { return gridSource_.dataSet(); }

void TdxDBGrid::setDataSource(DataSource* source) {
    // Setting the same source again does nothing. Otherwise the grid follows the new source's
    // dataset changes and drops its dataset when the source is destroyed.
    if (source_ == source) return;
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::dataSetChanged, this, [this] {
            // The dataset is set again only when it actually differs, which avoids an extra
            // dataSetChanged cycle.
            if (source_ && gridSource_.dataSet() != source_->dataSet()) gridSource_.setDataSet(source_->dataSet());
        });
        connect(source_, &QObject::destroyed, this, [this] { gridSource_.setDataSet(nullptr); });
    }
    gridSource_.setDataSet(source_ ? source_->dataSet() : nullptr);
}

// ---------------------------------------------------------------- columns

GridColumn* TdxDBGrid::addColumn(const QString& fieldName, const QString& caption, int width) {
    // A column's index is its position in columns_. An empty caption falls back to the field name.
    auto* col = new GridColumn(this, int(columns_.size()), fieldName, caption.isEmpty() ? fieldName : caption, width);
    columns_.push_back(col);
    // A new column goes last in display order.
    order_.push_back(col->index());
    footerCache_.clear();
    rebuildModelColumns();
    return col;
}

void TdxDBGrid::clearColumns() {
    // The chooser is hidden and the lists are cleared first. The model and headers are then
    // rebuilt while the old columns still exist, and only after that are the column objects
    // deleted.
    setColumnChooserVisible(false);
    groupColumns_.clear();
    groupOrders_.clear();
    sortColumns_.clear();
    bands_.clear();
    order_.clear();
    std::vector<GridColumn*> old;
    // The swap leaves columns_ empty before applyOrder and rebuildModelColumns run.
    old.swap(columns_);
    model_->setGroupColumns({});
    applyOrder();
    rebuildModelColumns();
    for (GridColumn* c : old) delete c;
}

GridColumn* TdxDBGrid::column(int index) const {
    // An out-of-range index, including a negative one, gives null.
    return index >= 0 && index < int(columns_.size()) ? columns_[size_t(index)] : nullptr;
}

GridColumn* TdxDBGrid::columnByField(const QString& fieldName) const {
    for (GridColumn* c : columns_)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

GridColumn* TdxDBGrid::columnByName(const QString& name) const {
    for (GridColumn* c : columns_)
        if (c->layoutName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

std::vector<GridColumn*> TdxDBGrid::columnsInOrder() const {
    std::vector<GridColumn*> out;
    // order_ holds indices into columns_ in display order.
    for (int i : order_) out.push_back(columns_[size_t(i)]);
    return out;
}

std::vector<GridColumn*> TdxDBGrid::headerColumns() const {
    std::vector<GridColumn*> out;
    // Only columns that the header shows are returned, still in display order.
    for (int i : order_)
        if (columns_[size_t(i)]->inHeader()) out.push_back(columns_[size_t(i)]);
    return out;
}

int TdxDBGrid::visibleHeaderCount() const { return int(headerColumns().size()); }

int TdxDBGrid::fieldOf(GridColumn* column) const {
    Dataset* ds = dataSet();
    if (!ds || !column) return -1;
    return ds->fieldIndex(column->fieldName().toStdString());
}

bool TdxDBGrid::isDataField(GridColumn* column) const {
    if (!column || column->fieldName().isEmpty()) return false;
    Dataset* ds = dataSet();
    // Before the dataset is there, the field is taken on trust; the order waits for it.
    if (!ds || !ds->schema()) return true;
    const int f = fieldOf(column);
    // A field index at or past dataFieldCount, or a negative one, does not count as a data field.
    return f >= 0 && f < ds->dataFieldCount();
}

std::vector<ModelColumn> TdxDBGrid::modelColumns() const {
    std::vector<ModelColumn> out;
    for (GridColumn* c : columns_) {
        ModelColumn m;
        // fieldOf gives -1 when no dataset is set, so such a model column has no field.
        m.field = fieldOf(c);
        m.caption = c->caption();
        m.displayFormat = c->displayFormat();
        // Vertical centring is always added to the column's own horizontal alignment.
        m.alignment = c->alignment() | Qt::AlignVCenter;
        out.push_back(m);
    }
    return out;
}

void TdxDBGrid::rebuildModelColumns() {
    // Columns the window has not aligned follow their field's type.
    if (Dataset* ds = dataSet(); ds && ds->schema()) {
        for (GridColumn* c : columns_) {
            const int f = fieldOf(c);
            // An alignment the window set explicitly (alignmentSet_) is never overwritten by the
            // type rule.
            if (!c->alignmentSet_ && f >= 0)
                c->alignment_ = isNumeric(ds->fieldAt(f).type()) ? Qt::AlignRight : Qt::AlignLeft;
        }
    }
    std::vector<ModelColumn> wanted = modelColumns();
    const std::vector<ModelColumn>& have = datasetModel_->columns();
    // Only field and display format decide whether the model must reset. A caption or alignment
    // change goes through pushLooks with no reset.
    bool same = wanted.size() == have.size();
    for (size_t i = 0; same && i < wanted.size(); ++i)
        same = wanted[i].field == have[i].field && wanted[i].displayFormat == have[i].displayFormat;
    // Looks are pushed before a possible reset, so the reset already shows the new captions and
    // alignments.
    pushLooks();
    if (!same) datasetModel_->setColumns(std::move(wanted));  // resets: headers follow
    else syncHeaders();
}

void TdxDBGrid::pushLooks() {
    std::vector<GridModel::ColumnLook> looks;
    for (GridColumn* c : columns_)
        looks.push_back({c->caption(), c->alignment(), c->checkedValue(), editable_ && !c->isReadOnly()});
    model_->setColumnLooks(std::move(looks));
}

void TdxDBGrid::columnChanged(GridColumn* column, Change what) {
    // Field and format changes rebuild the model columns. A caption or look change replaces only
    // that column's look. Width and visibility changes only resync the headers.
    switch (what) {
        case Change::Field:
        case Change::Format: rebuildModelColumns(); break;
        case Change::Caption:
        case Change::Look:
            model_->setColumnLook(column->index(), {column->caption(), column->alignment(), column->checkedValue(),
                                                    editable_ && !column->isReadOnly()});
            groupPanel_->update();
            if (chooser_) chooser_->refresh();
            footer_->update();
            break;
        case Change::Width:
        case Change::Visible: syncHeaders(); break;
        case Change::Footer: invalidateFooter(); break;
    }
}

void TdxDBGrid::moveColumn(GridColumn* column, int position) {
    if (!column || column->grid() != this) return;
    // Example: with order [0,1,2,3] and column 3 frozen, moving column 1 to position 3 gives
    // [0,2,3,1], and the partition then gives [3,0,2,1]. Frozen columns stay in front and keep
    // their relative order.
    order_.erase(std::find(order_.begin(), order_.end(), column->index()));
    position = std::clamp(position, 0, int(order_.size()));
    order_.insert(order_.begin() + position, column->index());
    std::stable_partition(order_.begin(), order_.end(), [this](int i) { return columns_[size_t(i)]->frozen_; });
    syncHeaders();
}

void TdxDBGrid::syncHeaders() {
    if (!view_) return;
    // The previous flag is restored rather than cleared, so a nested call leaves an outer sync
    // still guarded.
    const bool was = syncing_;
    syncing_ = true;
    syncHeader(view_, false);
    if (frozenView_) syncHeader(frozenView_, true);
    syncing_ = was;
    updateFrozenWidth();
    groupPanel_->update();
    if (chooser_) chooser_->refresh();
    invalidateFooter();
}

void TdxDBGrid::syncHeader(GridView* v, bool frozen) {
    QHeaderView* h = v->header();
    if (h->count() != columnCount()) return;  // the model catches up and calls again
    for (int pos = 0; pos < int(order_.size()); ++pos) {
        // Sections are placed from left to right, so position pos ends up holding order_[pos] and
        // moving later sections never disturbs earlier ones.
        const int from = h->visualIndex(order_[size_t(pos)]);
        if (from != pos) h->moveSection(from, pos);
    }
    int first = -1;
    for (int logical : order_) {
        GridColumn* c = columns_[size_t(logical)];
        // With a frozen band, frozen columns show only in the frozen view and the rest only in the
        // main view. Without a band, the frozen view shows no columns.
        const bool show = c->inHeader() && (frozenBand_ ? c->frozen_ == frozen : !frozen);
        if (h->isSectionHidden(logical) == show) h->setSectionHidden(logical, !show);
        if (show && h->sectionSize(logical) != c->width_) h->resizeSection(logical, c->width_);
        if (show && first < 0) first = logical;
    }
    // The tree's branch lines go in the first column the view shows.
    v->setTreePosition(first);
    GridColumn* sorted = sortColumns_.empty() ? nullptr : sortColumns_.front();
    // Only the first sort column gets the indicator, and only while its section is shown.
    // Otherwise the indicator is cleared with -1.
    if (sorted && !h->isSectionHidden(sorted->index()))
        h->setSortIndicator(sorted->index(),
                            sorted->sortOrder() == SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        h->setSortIndicator(-1, Qt::AscendingOrder);
}

// ---------------------------------------------------------------- dataset and current row

void TdxDBGrid::dataSetChanged() {
    // Dataset changes caused by the grid applying its own order are ignored here.
    if (applyingOrder_) return;
    rebuildModelColumns();
    Dataset* ds = dataSet();
    if (ds != orderedDataSet_) {
        // Another dataset (or none): the grid's order is not on it yet.
        ownOrder_ = false;
        orderedDataSet_ = nullptr;
    }
    if (ds && ownOrder_ && ds->indexName() != indexNames_[indexSlot_]) {
        // The window put an order of its own in place: it wins over the grid's sorting, and
        // becomes the base under the grouping.
        ownOrder_ = false;
        for (GridColumn* c : sortColumns_) c->sortOrder_ = SortOrder::None;
        sortColumns_.clear();
        if (!groupColumns_.empty()) applyOrder();
        syncHeaders();
    } else if (ds && !ownOrder_ && ds->schema() && (!groupColumns_.empty() || !sortColumns_.empty())) {
        applyOrder();  // sorted or grouped before this dataset came
    }
    // The footer sums are dropped after any dataset change.
    invalidateFooter();
}

int TdxDBGrid::rowCount() const { return datasetModel_->rowCount(); }

int TdxDBGrid::currentRow() const {
    // A pending cursor sync is run first, so the answer matches the dataset's cursor.
    if (cursorTimer_.isActive()) const_cast<TdxDBGrid*>(this)->syncCursor();
    return view_ ? model_->viewRowOf(view_->currentIndex()) : -1;
}

void TdxDBGrid::datasetCursorMoved() {
    // Moves that the grid makes itself, while syncing_ is set, start no timer. A timer that is
    // already running is not restarted.
    if (!syncing_ && view_ && !cursorTimer_.isActive()) cursorTimer_.start();
}

void TdxDBGrid::syncCursor() {
    cursorTimer_.stop();
    Dataset* ds = dataSet();
    if (syncing_ || !view_ || !ds || !ds->active()) return;
    const int row = datasetModel_->currentRow();
    GridColumn* anchor = headerColumns().empty() ? nullptr : headerColumns().front();
    // The index uses the first header column unless that column is frozen, because frozen columns
    // are hidden in the main view while a band is shown; otherwise column 0 is used.
    const QModelIndex idx = model_->indexOfViewRow(row, anchor && !anchor->isFrozen() ? anchor->index() : 0);
    if (!idx.isValid()) return;
    // If the row is already current and selected, nothing changes and currentRowChanged is not
    // emitted.
    if (model_->viewRowOf(view_->currentIndex()) == row && view_->selectionModel()->isSelected(idx)) return;
    // syncing_ keeps viewCurrentChanged from moving the dataset back while the view follows it.
    // Collapsed parent groups are expanded so the row can be seen.
    syncing_ = true;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) view_->expand(p);
    view_->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(idx);
    syncing_ = false;
    Q_EMIT currentRowChanged(row);
}

// The other direction: a row the user picks in the view becomes the dataset's current record.
void TdxDBGrid::viewCurrentChanged(const QModelIndex& current) {
    if (syncing_) return;
    const int row = model_->viewRowOf(current);
    Dataset* ds = dataSet();
    if (row < 0 || !ds || !ds->active()) return;
    int now = row;
    if (datasetModel_->currentRow() != row) {
        syncing_ = true;
        try {
            datasetModel_->makeCurrent(row);
        } catch (const EngineError&) {
            // A pending edit that cannot be posted keeps the cursor where it is.
        }
        syncing_ = false;
        // A posted or dropped row may have moved the rows: the view's current index followed.
        now = model_->viewRowOf(view_->currentIndex());
        // After a failed post or a reordering, the dataset's row wins and is pushed back into the
        // view.
        if (datasetModel_->currentRow() != now) {
            syncCursor();
            return;
        }
    }
    Q_EMIT currentRowChanged(now);
}

std::vector<int> TdxDBGrid::selectedRows() const {
    std::vector<int> out;
    if (!view_) return out;
    if (cursorTimer_.isActive()) const_cast<TdxDBGrid*>(this)->syncCursor();
    // A row can appear in several selection ranges and is listed only once, in the order first
    // met. Group rows map to negative rows and are skipped.
    std::unordered_set<int> seen;
    for (const QItemSelectionRange& range : view_->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const int row = model_->viewRowOf(model_->index(r, 0, range.parent()));
            if (row >= 0 && seen.insert(row).second) out.push_back(row);
        }
    }
    return out;
}

void TdxDBGrid::selectRows(const std::vector<int>& rows) {
    QItemSelection sel;
    for (int row : rows) {
        // Rows that are not in the model are skipped. If none remain, the selection is left as it
        // was.
        const QModelIndex idx = model_->indexOfViewRow(row);
        if (!idx.isValid()) continue;
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) view_->expand(p);
        sel.select(idx, idx);
    }
    if (sel.isEmpty()) return;
    view_->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The first requested row becomes current without changing the selection just made.
    view_->selectionModel()->setCurrentIndex(model_->indexOfViewRow(rows.front()), QItemSelectionModel::NoUpdate);
}

void TdxDBGrid::selectAll() {
    // Does nothing unless multi-selection is on.
    if (view_ && multiSelect_) view_->selectAll();
}

void TdxDBGrid::setMultiSelect(bool on) {
    multiSelect_ = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    view_->setSelectionMode(mode);
    if (frozenView_) frozenView_->setSelectionMode(mode);
}

void TdxDBGrid::setEditable(bool on) {
    editable_ = on;
    const auto triggers =
        on ? QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
           : QAbstractItemView::NoEditTriggers;
    view_->setEditTriggers(triggers);
    if (frozenView_) frozenView_->setEditTriggers(triggers);
    // The looks are pushed again so that each column's editable flag follows the grid's new state.
    pushLooks();
}

void TdxDBGrid::setCellStyleHook(CellStyleHook hook) { model_->setCellStyleHook(std::move(hook)); }

void TdxDBGrid::modelWasReset() {
    // Headers are synced first so the restored and opened nodes appear in the new layout. The
    // cursor is then scheduled back onto the dataset's row.
    syncHeaders();
    restoreExpanded();
    openTree();
    datasetCursorMoved();
    invalidateFooter();
}

void TdxDBGrid::saveExpanded() {
    expandedKeys_.clear();
    if (!view_ || !model_->isGrouped()) return;
    // Depth-first with a stack. Only the children of expanded groups are visited, so groups nested
    // in a collapsed group are never recorded.
    std::vector<QModelIndex> todo;
    for (int r = 0; r < model_->rowCount(); ++r) todo.push_back(model_->index(r, 0));
    while (!todo.empty()) {
        const QModelIndex g = todo.back();
        todo.pop_back();
        if (!model_->isGroupRow(g) || !view_->isExpanded(g)) continue;
        expandedKeys_ << model_->groupKey(g);
        for (int r = 0; r < model_->rowCount(g); ++r) todo.push_back(model_->index(r, 0, g));
    }
}

void TdxDBGrid::restoreExpanded() {
    if (!view_ || expandedKeys_.isEmpty() || !model_->isGrouped()) return;
    const QSet<QString> keys(expandedKeys_.begin(), expandedKeys_.end());
    std::vector<QModelIndex> todo;
    for (int r = 0; r < model_->rowCount(); ++r) todo.push_back(model_->index(r, 0));
    while (!todo.empty()) {
        const QModelIndex g = todo.back();
        todo.pop_back();
        if (!model_->isGroupRow(g) || !keys.contains(model_->groupKey(g))) continue;
        view_->expand(g);
        for (int r = 0; r < model_->rowCount(g); ++r) todo.push_back(model_->index(r, 0, g));
    }
    // The saved keys serve one restore only.
    expandedKeys_.clear();
}

void TdxDBGrid::expandAll() {
    // Opening everything forgets the nodes remembered as closed.
    closedTreeNodes_.clear();
    view_->expandAll();
    if (frozenView_) frozenView_->expandAll();
}

void TdxDBGrid::collapseAll() {
    view_->collapseAll();
    if (frozenView_) frozenView_->collapseAll();
    // Every node with children is remembered as closed, so openTree keeps them shut after a reset.
    // The loop stops at once when the model is not a tree.
    for (int r = 0; r < datasetModel_->rowCount() && model_->isTree(); ++r)
        if (model_->treeHasChildren(r)) closedTreeNodes_.insert(model_->treeKeyText(r));
}

// ---------------------------------------------------------------- tree

void TdxDBGrid::setTree(const QString& keyField, const QString& parentField,
                        const engine::Value& rootValue) {
    // Grouping is cleared before a tree is set, because the two exclusive displays cannot both be
    // on.
    if (!keyField.isEmpty() && !parentField.isEmpty()) clearGrouping();
    closedTreeNodes_.clear();
    model_->setTreeFields(keyField, parentField, rootValue);
    for (GridView* v : {view_, frozenView_}) {
        if (!v) continue;
        v->setRootIsDecorated(model_->isTree());
        // A double click edits or opens the row; the branch opens and closes its node.
        v->setExpandsOnDoubleClick(!model_->isTree());
    }
    openTree();
}

bool TdxDBGrid::isTree() const { return model_->isTree(); }

void TdxDBGrid::openTree() {
    if (!view_ || !model_->isTree()) return;
    // openingTree_ stops treeNodeToggled from recording these programmatic expands and collapses.
    openingTree_ = true;
    for (GridView* v : {view_, frozenView_}) {
        if (!v) continue;
        v->expandAll();
        // Everything is expanded, then only the remembered closed nodes are collapsed again. Nodes
        // are matched by key text, which survives model resets.
        for (int r = 0; r < datasetModel_->rowCount() && !closedTreeNodes_.isEmpty(); ++r)
            if (model_->treeHasChildren(r) && closedTreeNodes_.contains(model_->treeKeyText(r)))
                v->collapse(model_->indexOfViewRow(r));
    }
    openingTree_ = false;
}

void TdxDBGrid::treeNodeToggled(const QModelIndex& index, bool open) {
    if (openingTree_ || !model_->isTree()) return;
    const QString key = model_->treeKeyText(model_->viewRowOf(index));
    // A node the user opens is forgotten, and one the user closes is remembered by its key.
    if (open)
        closedTreeNodes_.remove(key);
    else
        closedTreeNodes_.insert(key);
}

// ---------------------------------------------------------------- footer

void TdxDBGrid::setFooterVisible(bool on) {
    footerVisible_ = on;
    footer_->setVisible(on);
}

void TdxDBGrid::setFooterBold(bool on) {
    footerBold_ = on;
    footer_->update();
}

void TdxDBGrid::toggleRecordCount() {
    disCount_ = !disCount_;
    // The footer is shown or hidden together with the record count.
    setFooterVisible(disCount_);
    invalidateFooter();
}

void TdxDBGrid::applyCountRule() {
    // While the count is on and showRecorderSum_ is off, every column's footer is overwritten. The
    // first header column gets a Count and every other column gets none; with no header columns,
    // all footers are cleared.
    if (!disCount_ || showRecorderSum_) return;
    const std::vector<GridColumn*> shown = headerColumns();
    GridColumn* first = shown.empty() ? nullptr : shown.front();
    for (GridColumn* c : columns_)
        c->footer_ = c == first ? SummaryItem{SummaryKind::Count, {}, QStringLiteral("0"), {}} : SummaryItem{};
    if (!footerVisible_) setFooterVisible(true);
}

void TdxDBGrid::invalidateFooter() {
    applyCountRule();
    // Values are not recomputed here. footerValue computes them lazily on the next paint.
    footerCache_.clear();
    footer_->update();
}

void TdxDBGrid::recalcFooter() { invalidateFooter(); }

std::optional<double> TdxDBGrid::footerValue(GridColumn* column) const {
    if (!column || column->grid() != this) return std::nullopt;
    // A change in the number of columns marks every entry as not yet computed.
    if (footerCache_.size() != columns_.size()) footerCache_.assign(columns_.size(), std::nullopt);
    // Each entry has two levels: an empty outer value means not computed yet, and an empty inner
    // value means computed but with no figure.
    auto& cached = footerCache_[size_t(column->index())];
    if (!cached) {
        // Every footer not yet known is computed in the same walk over the rows.
        Dataset* ds = dataSet();
        std::vector<std::pair<SummaryKind, int>> items;
        std::vector<size_t> columns;
        for (size_t c = 0; c < columns_.size(); ++c) {
            if (footerCache_[c]) continue;
            const SummaryItem& item = columns_[c]->footer();
            // With no active dataset, or no summary for the column, the result is known to be
            // empty and is not computed.
            if (!ds || !ds->active() || item.kind == SummaryKind::None) {
                footerCache_[c] = std::optional<double>();
                continue;
            }
            // The summary's own field is used when it names one; otherwise the column's field is
            // used.
            const int field = item.field.isEmpty() ? fieldOf(columns_[c]) : ds->fieldIndex(item.field.toStdString());
            items.emplace_back(item.kind, field);
            columns.push_back(c);
        }
        if (!items.empty()) {
            // One pass over records 0 to recordCount serves every pending column. The values come
            // back in the order of items.
            const std::vector<std::optional<double>> values = computeSummaries(*ds, items, 0, ds->recordCount());
            for (size_t i = 0; i < columns.size(); ++i) footerCache_[columns[i]] = values[i];
        }
    }
    return *cached;
}

QString TdxDBGrid::footerText(GridColumn* column) const {
    if (!column || column->grid() != this) return {};
    const SummaryItem& item = column->footer();
    Dataset* ds = dataSet();
    // Float is the type used when the field cannot be found.
    FieldType type = FieldType::Float;
    if (ds && ds->schema()) {
        const int field = item.field.isEmpty() ? fieldOf(column) : ds->fieldIndex(item.field.toStdString());
        if (field >= 0) type = ds->fieldAt(field).type();
    }
    return summaryText(item, footerValue(column), column->displayFormat(), type);
}

// ---------------------------------------------------------------- right clicks

void TdxDBGrid::columnRightClicked(GridColumn* column, const QPoint& globalPos) {
    // menuColumn_ is recorded even when no menu opens, so the menu's handlers and other callers
    // see the clicked column.
    menuColumn_ = column;
    if (!column || notShowSysMenu_) return;
    columnMenu_->popupFor(column, globalPos);
}

void TdxDBGrid::otherRightClicked(const QPoint& globalPos) {
    // Clears the menu column, so column actions do nothing until the next right click on a column
    // header.
    menuColumn_ = nullptr;
    if (userPopupMenu_) userPopupMenu_->popup(globalPos);
}

// ---------------------------------------------------------------- colours and parts

void TdxDBGrid::setGroupPanelColor(const QColor& c) {
    groupPanelColor_ = c;
    groupPanel_->update();
}

void TdxDBGrid::setGroupNodeColor(const QColor& c) {
    groupNodeColor_ = c;
    view_->viewport()->update();
    if (frozenView_) frozenView_->viewport()->update();
}

void TdxDBGrid::setHeaderColor(const QColor& c) {
    headerColor_ = c;
    for (GridView* v : {view_, frozenView_}) {
        if (!v) continue;
        QPalette pal = v->header()->palette();
        // An invalid colour puts back the default palette instead of painting the header.
        if (c.isValid()) {
            pal.setColor(QPalette::Button, c);
            pal.setColor(QPalette::Window, c);
            v->header()->setPalette(pal);
        } else {
            v->header()->setPalette(QPalette());
        }
    }
    groupPanel_->update();
}

QTreeView* TdxDBGrid::view() const { return view_; }
QTreeView* TdxDBGrid::frozenView() const { return frozenView_; }
QHeaderView* TdxDBGrid::header() const { return view_->header(); }
QMenu* TdxDBGrid::columnMenu() const { return columnMenu_; }
QWidget* TdxDBGrid::groupPanel() const { return groupPanel_; }
QWidget* TdxDBGrid::footer() const { return footer_; }

void TdxDBGrid::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // On show the headers are resynced and the view is moved to the dataset's current row.
    syncHeaders();
    syncCursor();
}

}  // namespace pelmora::ui
