// How the grid arranges its rows and columns at the user's request: sorting, grouping, hiding and
// showing columns (by menu, drag and drop or the chooser), the frozen band and best fit.

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScrollBar>

#include "ui/grid/column_chooser.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_footer.h"
#include "ui/grid/grid_header.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/group_panel.h"

namespace pelmora::ui {

using engine::Dataset;

namespace {

// Rearranges the grid at the user's request, keeping the sort and group lists (sortColumns_,
// groupColumns_, groupOrders_) in step with each column's sortOrder_ and groupIndex_. applyOrder
// turns both lists into one dataset index. applyGrouping hands the group columns to the model.
// Moves, hides and drops edit order_ and then partition it so frozen columns lead. The frozen band
// is a second GridView beside the main one that shares its model, selection, vertical scroll and
// open groups. Each change ends in syncHeaders, directly or through applyGrouping.
const QString kFrozenBandCaption = QStringLiteral("冻结字段");
// Width of the frozen view when no column is frozen, before its frame is added (see
// updateFrozenWidth).
constexpr int kEmptyBandWidth = 80;
// Most rows bestFit measures; a longer table is measured only in a window of this many rows.
constexpr int kBestFitRows = 10000;

}  // namespace

// ---------------------------------------------------------------- sorting

bool TdxDBGrid::sortBy(GridColumn* column, SortOrder order, bool add) {
    // Refusing a column returns false, so headerClicked can resync the header's indicator.
    if (!column || column->grid() != this) return false;
    // None becomes Ascending here, because a group level always has a direction.
    if (column->isGrouped()) {
        // A grouped column sorts its groups.
        const SortOrder o = order == SortOrder::None ? SortOrder::Ascending : order;
        groupOrders_[size_t(column->groupIndex())] = o;
        column->sortOrder_ = o;
        applyOrder();
        groupPanel_->update();
        return true;
    }
    // Clearing a column's sort (None) is allowed even for columns that cannot sort; only a real
    // order needs allowSorting and a data field.
    if (order != SortOrder::None && (!column->allowSorting() || !isDataField(column))) return false;
    // Without add, the column replaces the whole sort. With add, it is taken out first so that it
    // rejoins at the end: keys A;B, then shift-clicking A gives B;A.
    if (!add) {
        for (GridColumn* c : sortColumns_) c->sortOrder_ = SortOrder::None;
        sortColumns_.clear();
    } else {
        std::erase(sortColumns_, column);
    }
    column->sortOrder_ = order;
    // None leaves the column out of the list, so a Ctrl-click drops just that key.
    if (order != SortOrder::None) sortColumns_.push_back(column);
    applyOrder();
    syncHeaders();
    return true;
}

void TdxDBGrid::clearSorting() {
    for (GridColumn* c : sortColumns_) c->sortOrder_ = SortOrder::None;
    sortColumns_.clear();
    applyOrder();
    syncHeaders();
}

// Ctrl-click removes the column from the sort. A plain click toggles ascending/descending and
// replaces the sort, and Shift adds the column as a further key.
void TdxDBGrid::headerClicked(int logical) {
    GridColumn* col = column(logical);
    if (!col) return;
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    if (mods & Qt::ControlModifier) {
        sortBy(col, SortOrder::None, true);
        return;
    }
    // An unsorted column or a descending one becomes ascending.
    const SortOrder next = col->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    if (!sortBy(col, next, mods & Qt::ShiftModifier)) syncHeaders();  // drops the header's own indicator
}

// Collects keys in priority order: group levels, then sort columns, then the dataset's own index
// fields as tie-breakers.
void TdxDBGrid::applyOrder() {
    Dataset* ds = dataSet();
    std::vector<std::pair<std::string, bool>> keys;
    // A name already keyed, compared case-insensitively, is skipped, so the first occurrence keeps
    // its direction. Without a dataset or schema, the field check is skipped.
    auto addKey = [&](const QString& name, bool desc) {
        const std::string n = name.toStdString();
        for (const auto& k : keys)
            if (engine::equalsIgnoreCase(k.first, n)) return;
        // Only data fields can order a dataset.
        if (ds && ds->schema() && ds->schema()->indexOf(n) < 0) return;
        keys.emplace_back(n, desc);
    };
    for (size_t i = 0; i < groupColumns_.size(); ++i)
        addKey(groupColumns_[i]->fieldName(), groupOrders_[i] == SortOrder::Descending);
    for (GridColumn* c : sortColumns_) addKey(c->fieldName(), c->sortOrder() == SortOrder::Descending);
    // Keys are still gathered without a dataset, but nothing is applied.
    if (!ds) return;
    // applyingOrder_ stays true across the dataset calls below and is cleared on both exits.
    applyingOrder_ = true;
    // With no keys, the dataset gets back the index it had before (by name if it had one, else by
    // field list). The grid's own index is deleted, but only if the grid had installed one.
    if (keys.empty()) {
        if (ownOrder_) {
            ownOrder_ = false;
            if (!baseIndexName_.empty()) (void)ds->setIndexName(baseIndexName_);
            else (void)ds->setIndexFieldNames(baseIndexFieldNames_);
            ds->deleteIndex(indexNames_[indexSlot_]);
        }
        applyingOrder_ = false;
        return;
    }
    // The base is saved only before the grid's first index, so it never records the grid's own
    // ordering.
    if (!ownOrder_) {
        baseIndexFieldNames_ = ds->indexFieldNames();
        baseIndexName_ = ds->indexName();
    }
    // Rows the grid's keys leave equal keep the dataset's own order between them.
    std::string baseFields = baseIndexFieldNames_;
    // A named base index lends its fields only when it has no descending fields, because they are
    // appended ascending.
    if (baseFields.empty() && !baseIndexName_.empty())
        for (const engine::IndexDef& d : ds->indexDefs())
            if (engine::equalsIgnoreCase(d.name, baseIndexName_) && d.descFields.empty()) baseFields = d.fields;
    for (const std::string& f : engine::splitFieldList(baseFields)) addKey(QString::fromStdString(f), false);
    // Keys become semicolon lists: (Dept,asc),(Date,desc),(Id,asc) give fields "Dept;Date;Id" and
    // desc "Date".
    std::string fields, desc;
    for (const auto& [name, d] : keys) {
        fields += (fields.empty() ? "" : ";") + name;
        if (d) desc += (desc.empty() ? "" : ";") + name;
    }
    // Alternate between two names so that the index in force is never the one replaced.
    const int slot = ownOrder_ ? 1 - indexSlot_ : indexSlot_;
    // If adding or selecting fails, indexSlot_ and ownOrder_ keep their old values.
    if (ds->addIndex(indexNames_[slot], fields, desc) && ds->setIndexName(indexNames_[slot])) {
        if (slot != indexSlot_) ds->deleteIndex(indexNames_[indexSlot_]);
        indexSlot_ = slot;
        ownOrder_ = true;
        // Records which dataset carries the grid's index.
        orderedDataSet_ = ds;
    }
    applyingOrder_ = false;
}

// ---------------------------------------------------------------- grouping

bool TdxDBGrid::canGroupBy(GridColumn* column) const {
    // Refused in tree mode, for a column already grouped, and for one that is not customizable or
    // not a data field.
    return column && column->grid() == this && allowGrouping_ && !model_->isTree() &&
           column->allowGrouping() && column->isCustomizable() && !column->isGrouped() &&
           isDataField(column);
}

// Regrouping a grouped column moves it to a new level and keeps its direction. level is lowered
// when the removal shifted later levels: A at level 0 of [A,B,C] moved to level 2 gives [B,A,C].
bool TdxDBGrid::groupBy(GridColumn* column, int level) {
    if (!column || column->grid() != this) return false;
    SortOrder order = SortOrder::Ascending;
    if (column->isGrouped()) {
        const int old = column->groupIndex();
        order = groupOrders_[size_t(old)];
        groupColumns_.erase(groupColumns_.begin() + old);
        groupOrders_.erase(groupOrders_.begin() + old);
        if (level > old) --level;
    } else {
        if (!canGroupBy(column)) return false;
        // A new group level inherits a descending sort and leaves the sort list, so the field is
        // not keyed twice.
        if (column->sortOrder() == SortOrder::Descending) order = SortOrder::Descending;
        std::erase(sortColumns_, column);
    }
    // An out-of-range level such as -1 appends the column as the last level.
    if (level < 0 || level > int(groupColumns_.size())) level = int(groupColumns_.size());
    groupColumns_.insert(groupColumns_.begin() + level, column);
    groupOrders_.insert(groupOrders_.begin() + level, order);
    // Grouped columns are not shown in the header, so they leave the frozen band.
    column->frozen_ = false;
    applyGrouping();
    return true;
}

void TdxDBGrid::ungroup(GridColumn* column) {
    if (!column || !column->isGrouped()) return;
    const int level = column->groupIndex();
    groupColumns_.erase(groupColumns_.begin() + level);
    groupOrders_.erase(groupOrders_.begin() + level);
    // Reset here because applyGrouping only touches columns still in the list.
    column->groupIndex_ = -1;
    column->sortOrder_ = SortOrder::None;
    applyGrouping();
}

void TdxDBGrid::clearGrouping() {
    for (GridColumn* c : groupColumns_) {
        c->groupIndex_ = -1;
        c->sortOrder_ = SortOrder::None;
    }
    groupColumns_.clear();
    groupOrders_.clear();
    applyGrouping();
}

// Renumbers groupIndex_ and sortOrder_ from the vectors, so they match again after any erase or
// insert.
void TdxDBGrid::applyGrouping() {
    std::vector<int> indexes;
    for (size_t i = 0; i < groupColumns_.size(); ++i) {
        groupColumns_[i]->groupIndex_ = int(i);
        groupColumns_[i]->sortOrder_ = groupOrders_[i];
        indexes.push_back(groupColumns_[i]->index());
    }
    // The groups are built once, on the new order.
    const bool changed = indexes != model_->groupColumns();
    if (changed) model_->setGroupColumns(indexes, false);
    const int builds = model_->buildCount();
    applyOrder();
    if (changed && model_->buildCount() == builds) model_->setGroupColumns(std::move(indexes));
    syncHeaders();
}

void TdxDBGrid::toggleGroupSortOrder(GridColumn* column) {
    if (!column || !column->isGrouped()) return;
    // Goes through sortBy, whose grouped branch stores the new direction in groupOrders_ and
    // reorders.
    sortBy(column, column->sortOrder() == SortOrder::Descending ? SortOrder::Ascending : SortOrder::Descending);
}

void TdxDBGrid::setGroupSummaries(std::vector<GroupSummaryItem> items) {
    // Every item is kept, but the model receives only those whose column belongs to this grid, as
    // column index plus item.
    groupSummaries_ = std::move(items);
    std::vector<GroupSummary> summaries;
    for (const GroupSummaryItem& g : groupSummaries_)
        if (g.column && g.column->grid() == this) summaries.push_back({g.column->index(), g.item});
    model_->setGroupSummaries(std::move(summaries));
}

void TdxDBGrid::setGroupPanelVisible(bool on) {
    groupPanelVisible_ = on;
    groupPanel_->setVisible(on);
}

// ---------------------------------------------------------------- hiding, showing, dropping

void TdxDBGrid::hideColumn(GridColumn* column) {
    if (!column || column->grid() != this) return;
    // A grouped column loses its level. applyGrouping then also resyncs the headers. A hidden
    // column stays in sortColumns_, so the rows keep its order.
    const bool wasGrouped = column->isGrouped();
    if (wasGrouped) {
        const int level = column->groupIndex();
        groupColumns_.erase(groupColumns_.begin() + level);
        groupOrders_.erase(groupOrders_.begin() + level);
        column->groupIndex_ = -1;
        column->sortOrder_ = SortOrder::None;
    }
    column->visible_ = false;
    column->frozen_ = false;
    if (wasGrouped) applyGrouping();
    else syncHeaders();
}

// Without a valid before, the column reappears at its old place in order_. With one, it moves just
// ahead of before and joins before's side.
void TdxDBGrid::showColumn(GridColumn* column, GridColumn* before) {
    if (!column || column->grid() != this) return;
    column->visible_ = true;
    if (before && before != column && before->grid() == this) {
        // Relies on order_ holding every column's index.
        order_.erase(std::find(order_.begin(), order_.end(), column->index()));
        order_.insert(std::find(order_.begin(), order_.end(), before->index()), column->index());
        column->frozen_ = before->frozen_;
    }
    // Stable, so frozen columns come first while each side keeps its order.
    std::stable_partition(order_.begin(), order_.end(), [this](int i) { return columns_[size_t(i)]->frozen_; });
    syncHeaders();
}

// Ungrouping is a no-op for columns not grouped. A column can only land on the frozen side while
// the band exists.
void TdxDBGrid::dropOnHeader(GridColumn* column, bool frozenSide, GridColumn* before) {
    if (!column || column->grid() != this) return;
    ungroup(column);
    column->visible_ = true;
    column->frozen_ = frozenSide && frozenBand_;
    // Dropping a column onto itself leaves its place unchanged.
    if (before != column) {
        order_.erase(std::find(order_.begin(), order_.end(), column->index()));
        if (before) {
            order_.insert(std::find(order_.begin(), order_.end(), before->index()), column->index());
        } else {
            // After the last column of its side.
            auto end = column->frozen_ ? std::find_if(order_.begin(), order_.end(),
                                                      [this](int i) { return !columns_[size_t(i)]->frozen_; })
                                       : order_.end();
            order_.insert(end, column->index());
        }
    }
    std::stable_partition(order_.begin(), order_.end(), [this](int i) { return columns_[size_t(i)]->frozen_; });
    syncHeaders();
}

void TdxDBGrid::dropOnGroupPanel(GridColumn* column, int level) {
    if (!column || column->grid() != this) return;
    // The last column of the header stays.
    if (!column->isGrouped() && column->inHeader() && visibleHeaderCount() <= 1) return;
    // groupBy may still refuse through canGroupBy.
    groupBy(column, level);
}

void TdxDBGrid::dropOnChooser(GridColumn* column) {
    // A grouped column may always be dropped; hideColumn then removes its level.
    if (!column || !column->isCustomizable()) return;
    if (!column->isGrouped() && visibleHeaderCount() <= 1 && column->inHeader()) return;
    hideColumn(column);
}

// ---------------------------------------------------------------- frozen band

void TdxDBGrid::setFrozenBand(bool on) {
    if (on == frozenBand_) return;
    frozenBand_ = on;
    if (on) {
        createFrozenView();
    } else {
        // Columns are unfrozen before the view goes, so nothing stays marked frozen without a
        // band.
        for (GridColumn* c : columns_) c->frozen_ = false;
        destroyFrozenView();
    }
    // The main header shows its band with an empty caption.
    view_->gridHeader()->setBand(on, QString());
    view_->relayout();
    syncHeaders();
}

void TdxDBGrid::setColumnFrozen(GridColumn* column, bool frozen) {
    if (!column || column->grid() != this) return;
    // Freezing creates the band on demand. dropOnHeader then ungroups the column and places it at
    // the end of its new side.
    if (frozen && !frozenBand_) setFrozenBand(true);
    dropOnHeader(column, frozen, nullptr);
}

void TdxDBGrid::createFrozenView() {
    frozenView_ = new GridView(this, true, this);
    frozenView_->setModel(model_);
    watchEditors(frozenView_);
    // The grid's own reset handling opens groups in both views: it must follow this view's reset.
    disconnect(model_, &QAbstractItemModel::modelReset, this, &TdxDBGrid::modelWasReset);
    connect(model_, &QAbstractItemModel::modelReset, this, &TdxDBGrid::modelWasReset);
    // A shared selection model makes a row selected in one view selected in both.
    frozenView_->setSelectionModel(view_->selectionModel());
    frozenView_->setSelectionMode(view_->selectionMode());
    frozenView_->setEditTriggers(view_->editTriggers());
    frozenView_->setFont(view_->font());
    frozenView_->setRootIsDecorated(view_->rootIsDecorated());
    frozenView_->setExpandsOnDoubleClick(view_->expandsOnDoubleClick());
    frozenView_->setFrameShape(QFrame::NoFrame);  // the main view's frame separates the two
    frozenView_->gridHeader()->setBand(true, kFrozenBandCaption);
    if (headerColor_.isValid()) {
        QPalette pal = frozenView_->header()->palette();
        pal.setColor(QPalette::Button, headerColor_);
        pal.setColor(QPalette::Window, headerColor_);
        frozenView_->header()->setPalette(pal);
    }
    layout_->addWidget(frozenView_, 1, 0);

    QScrollBar* mine = frozenView_->verticalScrollBar();
    QScrollBar* main = view_->verticalScrollBar();
    // Scroll values are mirrored both ways, and the range follows the main view only. The
    // mirroring stops because a scroll bar does not emit valueChanged for its current value.
    connect(main, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
    connect(mine, &QScrollBar::valueChanged, main, &QScrollBar::setValue);
    connect(main, &QScrollBar::rangeChanged, mine, &QScrollBar::setRange);
    connect(view_, &QTreeView::expanded, frozenView_, &QTreeView::expand);
    connect(view_, &QTreeView::collapsed, frozenView_, &QTreeView::collapse);
    connect(frozenView_, &QTreeView::expanded, view_, &QTreeView::expand);
    connect(frozenView_, &QTreeView::collapsed, view_, &QTreeView::collapse);
    // Group rows map to a negative row and emit nothing.
    connect(frozenView_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = model_->viewRowOf(index);
        if (row >= 0) Q_EMIT rowDoubleClicked(row);
    });
    QHeaderView* h = frozenView_->header();
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Ignored while syncing_, for size 0 and for unknown sections. Otherwise the width is
        // stored, the band is resized and the footer is repainted.
        if (syncing_ || size <= 0 || !column(logical)) return;
        columns_[size_t(logical)]->width_ = size;
        updateFrozenWidth();
        footer_->update();
    });
    connect(h, &QHeaderView::sectionClicked, this, &TdxDBGrid::headerClicked);
    // Drops the view's own handling of handle double-clicks so that bestFit handles them instead.
    QObject::disconnect(h, &QHeaderView::sectionHandleDoubleClicked, frozenView_, nullptr);
    connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) { bestFit(column(logical)); });

    // Open the same groups as the main view.
    std::vector<QModelIndex> todo;
    // Depth-first walk that expands in this view each group expanded in the main view. Children of
    // collapsed groups are skipped.
    for (int r = 0; r < model_->rowCount(); ++r) todo.push_back(model_->index(r, 0));
    while (!todo.empty()) {
        const QModelIndex g = todo.back();
        todo.pop_back();
        if (!model_->isGroupRow(g) || !view_->isExpanded(g)) continue;
        frozenView_->expand(g);
        for (int r = 0; r < model_->rowCount(g); ++r) todo.push_back(model_->index(r, 0, g));
    }
    openTree();
    // Starts at the main view's scroll position.
    frozenView_->verticalScrollBar()->setValue(main->value());
    frozenView_->show();
}

void TdxDBGrid::destroyFrozenView() {
    // Deleting the QObject also breaks its connections.
    delete frozenView_;
    frozenView_ = nullptr;
}

void TdxDBGrid::updateFrozenWidth() {
    if (!frozenView_) return;
    int width = 0;
    // Sums frozen header columns: widths 120 and 90 give 210 plus two frame widths; none gives 80
    // plus the frames.
    for (GridColumn* c : headerColumns())
        if (c->frozen_) width += c->width_;
    frozenView_->setFixedWidth(qMax(width, kEmptyBandWidth) + 2 * frozenView_->frameWidth());
}

// ---------------------------------------------------------------- column chooser

bool TdxDBGrid::isColumnChooserVisible() const { return chooser_ && chooser_->isVisible(); }

void TdxDBGrid::setColumnChooserVisible(bool on) {
    if (on == isColumnChooserVisible()) return;
    if (on) {
        // Created once and refreshed on each show, then placed halfway across and a quarter down
        // the grid, in screen coordinates.
        if (!chooser_) chooser_ = new ColumnChooser(this, this);
        chooser_->refresh();
        chooser_->move(mapToGlobal(QPoint(width() / 2, height() / 4)));
        chooser_->show();
    } else {
        // Reached only while visible, so chooser_ exists here.
        chooser_->hide();
    }
    Q_EMIT columnChooserVisibleChanged(on);
}

QWidget* TdxDBGrid::columnChooser() const { return chooser_; }

// Only signals the change; chooser_ is left as it is.
void TdxDBGrid::chooserClosed() { Q_EMIT columnChooserVisibleChanged(false); }

// ---------------------------------------------------------------- best fit

void TdxDBGrid::bestFit(GridColumn* column) {
    if (!column || column->grid() != this) return;
    const QFontMetrics cells(view_->font());
    // Starts from the caption plus 24. A check-box column is at least 24 wide and skips its cell
    // texts.
    int width = header()->fontMetrics().horizontalAdvance(column->caption()) + 24;
    if (!column->checkedValue().isEmpty()) width = qMax(width, 24);
    const int rows = rowCount();
    int from = 0, to = rows;
    if (rows > kBestFitRows) {
        // Long tables: the rows around the ones on screen.
        const int shown = qMax(0, model_->viewRowOf(view_->indexAt(QPoint(1, 1))));
        from = qBound(0, shown - kBestFitRows / 2, rows - kBestFitRows);
        to = from + kBestFitRows;
    }
    if (column->checkedValue().isEmpty())
        for (int r = from; r < to; ++r)
            width = qMax(width, cells.horizontalAdvance(datasetModel_->displayText(r, column->index())) + 12);
    // The footer is measured in the grid's font, bold when footerBold_ is set.
    if (footerVisible_) {
        QFont f = font();
        f.setBold(footerBold_);
        width = qMax(width, QFontMetrics(f).horizontalAdvance(footerText(column)) + 14);
    }
    // A frozen column takes its indentation from the frozen view.
    QTreeView* v = column->frozen_ && frozenView_ ? frozenView_ : view_;
    // The tree-position column gains one indentation per group level, or per tree depth plus one.
    if (model_->isGrouped() && v->treePosition() == column->index())
        width += v->indentation() * int(groupColumns_.size());
    if (model_->isTree() && v->treePosition() == column->index())
        width += v->indentation() * (model_->treeDepth() + 1);
    column->setWidth(width);
}

void TdxDBGrid::bestFitAll() {
    // Sizes each column headerColumns returns.
    for (GridColumn* c : headerColumns()) bestFit(c);
}

}  // namespace pelmora::ui
