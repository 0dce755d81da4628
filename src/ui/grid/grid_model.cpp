/*
 * Presents the rows of a DatasetModel to views in one of three shapes: flat (row for row), grouped
 * (a hierarchy of group nodes over runs of equal values in the grouping columns, with data rows
 * under the last level) or a tree linked by a key field and a parent field. rebuild() recomputes
 * the group nodes or the tree tables from the source, and each source signal is either passed on
 * or turned into a reset plus rebuild. Every QModelIndex carries its parent in internalId: 0 for a
 * top-level row, otherwise the parent node's id plus one (grouped) or the parent's view row plus
 * one (tree). Column looks, the cell style hook and group summaries only change what is drawn;
 * group captions are cached per node until invalidated.
 */
#include "ui/grid/grid_model.h"

#include <QFont>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "ui/grid/grid_summary.h"

namespace pelmora::ui {

using engine::Dataset;

GridModel::GridModel(DatasetModel* source, QObject* parent)
    : QAbstractItemModel(parent), source_(source) {
    // Without grouping every source change is passed on row for row; with grouping or a tree,
    // inserts and removals rebuild the groups or the tree (a single pass over the view).
    connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source_, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    // Each about-to signal picks reset or insert/remove from isGrouped()/isTree(), and the
    // matching after signal tests the same state to close the pair, so the grouping or tree mode
    // must not change between the two.
    connect(source_, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (isGrouped() || isTree())
                    beginResetModel();
                else
                    beginInsertRows({}, first, last);
            });
    connect(source_, &QAbstractItemModel::rowsInserted, this, [this] {
        if (isGrouped() || isTree()) {
            rebuild();
            endResetModel();
        } else {
            endInsertRows();
        }
    });
    connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (isGrouped() || isTree())
                    beginResetModel();
                else
                    beginRemoveRows({}, first, last);
            });
    connect(source_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (isGrouped() || isTree()) {
            rebuild();
            endResetModel();
        } else {
            endRemoveRows();
        }
    });
    connect(source_, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
    rebuild();
}

// Null when the source model has no source attached.
Dataset* GridModel::dataset() const { return source_->source() ? source_->source()->dataSet() : nullptr; }

int GridModel::sourceColumns() const { return source_->columnCount(); }

void GridModel::setColumnLooks(std::vector<ColumnLook> looks) {
    looks_ = std::move(looks);
    // Skipped without columns, since the range 0..-1 would not be a valid section range.
    if (sourceColumns() > 0) Q_EMIT headerDataChanged(Qt::Horizontal, 0, sourceColumns() - 1);
    repaintAll();
}

// An out-of-range column is ignored. The look's caption is part of every group caption, so all
// cached group texts are dropped.
void GridModel::setColumnLook(int column, ColumnLook look) {
    if (column < 0 || column >= int(looks_.size())) return;
    looks_[size_t(column)] = std::move(look);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
    for (Node& n : nodes_) n.textValid = false;
    repaintAll();
}

void GridModel::setCellStyleHook(CellStyleHook hook) {
    hook_ = std::move(hook);
    repaintAll();
}

// Summaries appear in group captions, so every cached caption is recomputed on next use.
void GridModel::setGroupSummaries(std::vector<GroupSummary> summaries) {
    groupSummaries_ = std::move(summaries);
    for (Node& n : nodes_) n.textValid = false;
    repaintAll();
}

void GridModel::repaintAll() {
    // A change over the whole first level: views repaint everything they show.
    const int rows = rowCount(), cols = columnCount();
    // Nothing is emitted for an empty model, where index(0, 0) would be invalid.
    if (rows > 0 && cols > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, cols - 1));
}

void GridModel::setGroupColumns(std::vector<int> columns, bool build) {
    beginResetModel();
    groupColumns_ = std::move(columns);
    // Grouping and the tree exclude each other: non-empty group columns clear the tree key field.
    if (!groupColumns_.empty()) treeKeyField_.clear();
    if (build) {
        rebuild();
    } else {
        nodes_.clear();
        top_.clear();
        leaves_.clear();
    }
    endResetModel();
}

// ---------------------------------------------------------------- groups

void GridModel::rebuild() {
    ++builds_;
    nodes_.clear();
    top_.clear();
    leaves_.clear();
    // The tree takes precedence over grouping.
    if (isTree()) {
        rebuildTree();
        return;
    }
    Dataset* ds = dataset();
    if (groupColumns_.empty() || !ds || !ds->active()) return;
    std::vector<int> fields;
    for (int c : groupColumns_) {
        // One grouping column out of range, or mapped to an invalid field, abandons grouping
        // entirely and the group tables stay empty.
        if (c < 0 || c >= sourceColumns()) return;
        const int f = source_->columns()[size_t(c)].field;
        if (f < 0 || f >= ds->fieldCount()) return;
        fields.push_back(f);
    }
    buildLevel(0, -1, 0, source_->rowCount(), fields);
}

// Splits source rows [first, end) into runs of consecutive equal values in this level's field, so
// the source must already be ordered by the grouping fields: values A,A,B,A give three groups
// A(2), B(1), A(1). Nodes are numbered depth first, and leaves are appended in row order, so
// leaves_ is sorted by first row, which leafOf() relies on.
void GridModel::buildLevel(int level, int parent, int first, int end,
                           const std::vector<int>& fields) {
    const int f = fields[size_t(level)];
    const bool last = level + 1 == int(fields.size());
    int row = first;
    while (row < end) {
        engine::Value key = source_->cellValue(row, f);
        int next = row + 1;
        while (next < end && source_->cellValue(next, f) == key) ++next;
        const int id = int(nodes_.size());
        Node n;
        n.level = level;
        n.parent = parent;
        n.first = row;
        n.count = next - row;
        n.key = std::move(key);
        // The sibling list is extended before nodes_ grows: a push_back on nodes_ may reallocate
        // and leave this reference to nodes_[parent].children dangling.
        std::vector<int>& siblings = parent < 0 ? top_ : nodes_[size_t(parent)].children;
        n.rowInParent = int(siblings.size());
        siblings.push_back(id);
        nodes_.push_back(std::move(n));
        // A last-level node is a leaf: its children are the data rows first..first+count-1, not
        // nodes.
        if (last) leaves_.push_back(id);
        else buildLevel(level + 1, id, row, next, fields);
        row = next;
    }
}

// ---------------------------------------------------------------- tree

namespace {

// A value as a key of a lookup table: its kind and its content. Null has none.
std::string linkKey(const engine::Value& v) {
    // The kind letter keeps an integer 1 and a text "1" from matching.
    if (v.isInt()) return 'i' + std::to_string(v.intValue());
    if (v.isFloat()) {
        const double d = v.floatValue();
        // A whole number matches the same integer key; any other value keeps all its digits.
        if (std::fabs(d) < 9e18 && d == std::trunc(d)) return 'i' + std::to_string(int64_t(d));
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, d).ptr;
        return 'f' + std::string(text, end);
    }
    if (v.isBool()) return v.boolValue() ? "b1" : "b0";
    if (v.isBytes()) return 's' + v.bytes();
    // Any other kind (null included) yields an empty key, which the tree treats as no key and no
    // parent.
    return {};
}

}  // namespace

// An empty parent field leaves no key field, turning the tree off. rootValue is the parent value
// that marks a top row; when the tree is on, grouping is dropped.
void GridModel::setTreeFields(const QString& keyField, const QString& parentField,
                              engine::Value rootValue) {
    beginResetModel();
    treeKeyField_ = parentField.isEmpty() ? QString() : keyField;
    treeParentField_ = parentField;
    treeRoot_ = std::move(rootValue);
    if (isTree()) groupColumns_.clear();
    rebuild();
    endResetModel();
}

bool GridModel::treeHasChildren(int viewRow) const {
    return isTree() && viewRow >= 0 && viewRow < int(treeChildren_.size()) &&
           !treeChildren_[size_t(viewRow)].empty();
}

QString GridModel::treeKeyText(int viewRow) const {
    if (!isTree() || viewRow < 0 || viewRow >= int(treeLinks_.size())) return {};
    // Byte for byte: a text key holds GBK bytes, which no two keys may share once converted.
    const std::string key = linkKey(treeLinks_[size_t(viewRow)].first);
    // Each byte of the link key becomes one Latin-1 character, so two distinct keys never give the
    // same text; out of range or outside a tree the result is empty.
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

// Links each row to the row whose key equals its parent value, then gives each row a level while
// breaking parent loops, then fills the child lists. A row whose parent value is empty, equals the
// root value, matches no key or matches only its own key stays at the top.
void GridModel::rebuildTree() {
    treeParent_.clear();
    treeRowInParent_.clear();
    treeTop_.clear();
    treeChildren_.clear();
    treeLinks_.clear();
    treeDepth_ = 0;
    Dataset* ds = dataset();
    if (!ds || !ds->active()) return;
    const int rows = source_->rowCount();
    // A negative field index leaves that half of every link empty, so all rows end up at the top.
    const int key = ds->fieldIndex(treeKeyField_.toStdString());
    const int parent = ds->fieldIndex(treeParentField_.toStdString());
    treeLinks_.resize(size_t(rows));
    treeParent_.assign(size_t(rows), -1);
    std::unordered_map<std::string, int> byKey;
    for (int r = 0; r < rows; ++r) {
        auto& [k, p] = treeLinks_[size_t(r)];
        if (key >= 0) k = source_->cellValue(r, key);
        if (parent >= 0) p = source_->cellValue(r, parent);
        const std::string text = linkKey(k);
        // try_emplace keeps the first row holding a key: later duplicates can have children of
        // their own only through that first row.
        if (!text.empty()) byKey.try_emplace(text, r);
    }
    const std::string root = linkKey(treeRoot_);
    for (int r = 0; r < rows; ++r) {
        const std::string text = linkKey(treeLinks_[size_t(r)].second);
        if (text.empty() || text == root) continue;
        const auto it = byKey.find(text);
        if (it != byKey.end() && it->second != r) treeParent_[size_t(r)] = it->second;
    }
    // A loop of parents would hang its rows under none of the top rows: the row of the loop
    // where the walk from the first row (in view order) that leads into it comes round again
    // goes to the top instead.
    std::vector<int> level(size_t(rows), -1);
    std::vector<int> walkedFrom(size_t(rows), -1);
    std::vector<int> chain;
    // Walks up from r through rows without a level, marking each with r, then sets levels from the
    // highest row down. With parents 0→1, 1→2, 2→0, place(0) collects 0,1,2, meets row 0 marked by
    // this walk again, makes row 0 a top row at level 0, then gives row 2 level 1 and row 1 level
    // 2.
    auto place = [&](int r) {
        chain.clear();
        int at = r;
        // A walk stops at a row that an earlier walk already levelled, so each row is walked at
        // most once in total.
        while (at >= 0 && level[size_t(at)] < 0) {
            if (walkedFrom[size_t(at)] == r) {
                treeParent_[size_t(at)] = -1;
                level[size_t(at)] = 0;
                break;
            }
            chain.push_back(at);
            walkedFrom[size_t(at)] = r;
            at = treeParent_[size_t(at)];
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const int p = treeParent_[size_t(*it)];
            if (level[size_t(*it)] < 0) level[size_t(*it)] = p < 0 ? 0 : level[size_t(p)] + 1;
            treeDepth_ = std::max(treeDepth_, level[size_t(*it)]);
        }
    };
    for (int r = 0; r < rows; ++r) place(r);
    treeChildren_.resize(size_t(rows));
    treeRowInParent_.resize(size_t(rows));
    // Rows are visited in ascending view order, so children keep the view order and rowInParent is
    // each row's place in that list.
    for (int r = 0; r < rows; ++r) {
        std::vector<int>& siblings =
            treeParent_[size_t(r)] < 0 ? treeTop_ : treeChildren_[size_t(treeParent_[size_t(r)])];
        treeRowInParent_[size_t(r)] = int(siblings.size());
        siblings.push_back(r);
    }
}

// The group node an index stands for, or -1 for data rows, the flat or tree shape, and indexes
// past the sibling list.
int GridModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid() || !isGrouped()) return -1;
    const int parentNode = int(index.internalId()) - 1;
    if (parentNode < 0) return index.row() < int(top_.size()) ? top_[size_t(index.row())] : -1;
    const Node& p = nodes_[size_t(parentNode)];
    if (p.children.empty()) return -1;  // a data row
    return index.row() < int(p.children.size()) ? p.children[size_t(index.row())] : -1;
}

// Binary search for the last leaf whose first row is at or before viewRow, then checks the row
// lies inside that leaf. With leaves starting at 0 (count 3) and 3 (count 2), row 4 lands on the
// second leaf and row 5 gives -1.
int GridModel::leafOf(int viewRow) const {
    auto it = std::upper_bound(leaves_.begin(), leaves_.end(), viewRow,
                               [this](int row, int node) { return row < nodes_[size_t(node)].first; });
    if (it == leaves_.begin()) return -1;
    const int node = *(it - 1);
    const Node& n = nodes_[size_t(node)];
    return viewRow < n.first + n.count ? node : -1;
}

bool GridModel::isGroupRow(const QModelIndex& index) const { return nodeOf(index) >= 0; }

int GridModel::groupLevel(const QModelIndex& index) const {
    const int n = nodeOf(index);
    return n < 0 ? -1 : nodes_[size_t(n)].level;
}

std::pair<int, int> GridModel::groupRange(const QModelIndex& index) const {
    const int n = nodeOf(index);
    // {-1, 0} for anything that is not a group row.
    if (n < 0) return {-1, 0};
    return {nodes_[size_t(n)].first, nodes_[size_t(n)].count};
}

// The source row behind an index; -1 for group rows and for indexes of another model. A data row
// under a leaf is the leaf's first row plus its row in the leaf.
int GridModel::viewRowOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    if (isTree()) {
        const int parentRow = int(index.internalId()) - 1;
        const std::vector<int>& siblings =
            parentRow < 0 ? treeTop_ : treeChildren_[size_t(parentRow)];
        return index.row() < int(siblings.size()) ? siblings[size_t(index.row())] : -1;
    }
    if (!isGrouped()) return index.row();
    const int parentNode = int(index.internalId()) - 1;
    if (parentNode < 0) return -1;
    const Node& p = nodes_[size_t(parentNode)];
    if (!p.children.empty()) return -1;
    return p.first + index.row();
}

// The inverse of viewRowOf(): in the tree the index takes the row's place among its siblings,
// grouped rows are found through their leaf.
QModelIndex GridModel::indexOfViewRow(int row, int column) const {
    if (row < 0 || column < 0 || column >= columnCount()) return {};
    if (isTree()) {
        if (row >= int(treeParent_.size())) return {};
        return createIndex(treeRowInParent_[size_t(row)], column,
                           quintptr(treeParent_[size_t(row)] + 1));
    }
    if (!isGrouped()) return row < source_->rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    const int leaf = leafOf(row);
    if (leaf < 0) return {};
    return createIndex(row - nodes_[size_t(leaf)].first, column, quintptr(leaf + 1));
}

// The caption is the column caption, then the display text of the group's first row (every row in
// the run shares the key), then the summaries over the group's row range. The result is stored
// through a const Node, so text and textValid must be mutable members.
QString GridModel::groupText(const QModelIndex& index) const {
    const int id = nodeOf(index);
    if (id < 0) return {};
    const Node& n = nodes_[size_t(id)];
    if (n.textValid) return n.text;
    const int column = groupColumns_[size_t(n.level)];
    const QString caption = column < int(looks_.size()) ? looks_[size_t(column)].caption : QString();
    QString text = caption + QStringLiteral(" : ") + source_->displayText(n.first, column);
    Dataset* ds = dataset();
    QStringList parts;
    for (const GroupSummary& g : groupSummaries_) {
        if (!ds || g.column < 0 || g.column >= sourceColumns()) continue;
        const ModelColumn& mc = source_->columns()[size_t(g.column)];
        const int field =
            g.item.field.isEmpty() ? mc.field : ds->fieldIndex(g.item.field.toStdString());
        const engine::FieldType type =
            field >= 0 && field < ds->fieldCount() ? ds->fieldAt(field).type() : engine::FieldType::Float;
        parts << summaryText(g.item, computeSummary(*ds, g.item.kind, field, n.first, n.count),
                             mc.displayFormat, type);
    }
    if (!parts.isEmpty()) text += QStringLiteral("  (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    n.text = text;
    n.textValid = true;
    return text;
}

// Joins the group values from the top level down with the unit separator 0x1f; node ids change on
// every rebuild, this value path does not. Non-group rows give an empty key.
QString GridModel::groupKey(const QModelIndex& index) const {
    int id = nodeOf(index);
    QStringList path;
    while (id >= 0) {
        const Node& n = nodes_[size_t(id)];
        path.prepend(source_->displayText(n.first, groupColumns_[size_t(n.level)]));
        id = n.parent;
    }
    return path.join(QChar(0x1f));
}

// Walks from a leaf up to the top, since each ancestor's summaries also cover the changed row, and
// repaints each caption row.
void GridModel::invalidateGroupTexts(int node) {
    while (node >= 0) {
        Node& n = nodes_[size_t(node)];
        n.textValid = false;
        const QModelIndex idx = createIndex(n.rowInParent, 0, quintptr(n.parent + 1));
        Q_EMIT dataChanged(idx, idx.siblingAtColumn(columnCount() - 1));
        node = n.parent;
    }
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    if (isTree()) {
        // A changed key or parent moves rows in the tree: rebuild.
        Dataset* ds = dataset();
        const int key = ds ? ds->fieldIndex(treeKeyField_.toStdString()) : -1;
        const int parent = ds ? ds->fieldIndex(treeParentField_.toStdString()) : -1;
        // A row past the stored links, or a changed key or parent value, forces a full rebuild;
        // the first such row ends the scan.
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
            const bool moved =
                r >= int(treeLinks_.size()) ||
                (key >= 0 && source_->cellValue(r, key) != treeLinks_[size_t(r)].first) ||
                (parent >= 0 && source_->cellValue(r, parent) != treeLinks_[size_t(r)].second);
            if (moved) {
                beginResetModel();
                rebuild();
                endResetModel();
                return;
            }
        }
        // Tree rows of one range can sit under different parents, so changes are emitted one row
        // at a time.
        for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
            Q_EMIT dataChanged(indexOfViewRow(r, topLeft.column()),
                               indexOfViewRow(r, bottomRight.column()));
        return;
    }
    if (!isGrouped()) {
        Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()));
        return;
    }
    Dataset* ds = dataset();
    // A changed grouping value moves the row into another group: rebuild.
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        int node = leafOf(r);
        bool same = node >= 0 && ds;
        while (same && node >= 0) {
            const Node& n = nodes_[size_t(node)];
            const int f = source_->columns()[size_t(groupColumns_[size_t(n.level)])].field;
            same = source_->cellValue(r, f) == n.key;
            node = n.parent;
        }
        if (!same) {
            beginResetModel();
            rebuild();
            endResetModel();
            return;
        }
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        Q_EMIT dataChanged(indexOfViewRow(r, topLeft.column()), indexOfViewRow(r, bottomRight.column()));
        // The values stayed in place, but summaries over the row changed, so the captions of its
        // groups are recomputed.
        invalidateGroupTexts(leafOf(r));
    }
}

// ---------------------------------------------------------------- QAbstractItemModel

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount() || row >= rowCount(parent)) return {};
    // Top-level rows carry id 0 in every shape.
    if (!parent.isValid()) return createIndex(row, column, quintptr(0));
    if (isTree()) {
        const int parentRow = viewRowOf(parent);
        // Only column 0 has children; the child's id is the parent's view row plus one.
        if (parentRow < 0 || parent.column() != 0) return {};
        return createIndex(row, column, quintptr(parentRow + 1));
    }
    const int node = nodeOf(parent);
    if (node < 0) return {};
    return createIndex(row, column, quintptr(node + 1));
}

QModelIndex GridModel::parent(const QModelIndex& child) const {
    if (child.isValid() && isTree()) {
        // internalId minus one is the parent's view row; the parent's own index uses its place
        // among its siblings and its own parent's id.
        const int parentRow = int(child.internalId()) - 1;
        if (parentRow < 0 || parentRow >= int(treeParent_.size())) return {};
        return createIndex(treeRowInParent_[size_t(parentRow)], 0,
                           quintptr(treeParent_[size_t(parentRow)] + 1));
    }
    if (!child.isValid() || !isGrouped()) return {};
    const int parentNode = int(child.internalId()) - 1;
    if (parentNode < 0 || parentNode >= int(nodes_.size())) return {};
    const Node& p = nodes_[size_t(parentNode)];
    return createIndex(p.rowInParent, 0, quintptr(p.parent + 1));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return isTree()      ? int(treeTop_.size())
               : isGrouped() ? int(top_.size())
                             : source_->rowCount();
    // Only column 0 has children.
    if (parent.column() > 0) return 0;
    if (isTree()) {
        const int parentRow = viewRowOf(parent);
        return parentRow < 0 ? 0 : int(treeChildren_[size_t(parentRow)].size());
    }
    const int node = nodeOf(parent);
    if (node < 0) return 0;
    const Node& n = nodes_[size_t(node)];
    // A leaf holds its data rows; a higher group holds its child nodes.
    return n.children.empty() ? n.count : int(n.children.size());
}

int GridModel::columnCount(const QModelIndex&) const { return sourceColumns(); }

bool GridModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return rowCount() > 0;
    if (isTree()) return parent.column() == 0 && treeHasChildren(viewRowOf(parent));
    // Every group node has children (a leaf holds its data rows); data rows never do.
    return parent.column() == 0 && nodeOf(parent) >= 0;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= columnCount()) return {};
    if (isGroupRow(index)) {
        switch (role) {
            // A group row shows its caption only in column 0 and reports view row -1.
            case Qt::DisplayRole: return index.column() == 0 ? groupText(index) : QString();
            case IsGroupRole: return true;
            case GroupLevelRole: return groupLevel(index);
            case ViewRowRole: return -1;
            default: return {};
        }
    }
    const int row = viewRowOf(index);
    if (row < 0 || row >= source_->rowCount()) return {};
    const int col = index.column();
    const ColumnLook* look = col < int(looks_.size()) ? &looks_[size_t(col)] : nullptr;
    // A look with a checked value turns the column into a check box: no text, checked when the
    // display text equals that value.
    const bool check = look && !look->checkedValue.isEmpty();
    switch (role) {
        case Qt::DisplayRole: return check ? QVariant() : QVariant(source_->displayText(row, col));
        case Qt::CheckStateRole:
            if (!check) return {};
            return source_->displayText(row, col) == look->checkedValue ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return int((look ? look->alignment : Qt::AlignLeft) | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole:
        case Qt::DecorationRole: {
            // The hook reads the dataset by view position; a row being added has none yet.
            const int pos = source_->viewPosOf(row);
            if (!hook_ || pos < 0) return {};
            CellStyle style;
            // The hook runs once for each of these four roles a view asks for.
            hook_(pos, col, style);
            if (role == Qt::BackgroundRole)
                return style.background.isValid() ? QVariant(style.background) : QVariant();
            if (role == Qt::ForegroundRole)
                return style.foreground.isValid() ? QVariant(style.foreground) : QVariant();
            if (role == Qt::DecorationRole)
                return style.icon.isNull() ? QVariant() : QVariant(style.icon);
            // Only bold is applied; any other font attribute stays at the default.
            if (!style.bold) return {};
            QFont f;
            f.setBold(true);
            return f;
        }
        case IsGroupRole: return false;
        case GroupLevelRole: return -1;
        case ViewRowRole: return row;
        default: return source_->data(source_->index(row, col), role);
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = viewRowOf(index);
    // Refused for group rows and for cells flags() does not mark editable; otherwise passed to the
    // source row.
    if (row < 0 || !(flags(index) & Qt::ItemIsEditable)) return false;
    return source_->setData(source_->index(row, index.column()), value, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    // The look's caption replaces the source's display header; other roles still come from the
    // source.
    if (role == Qt::DisplayRole && section < int(looks_.size())) return looks_[size_t(section)].caption;
    return source_->headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (isGroupRow(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Every data row reports no children except a tree row that has some, letting views skip the
    // expansion check.
    if (!isTree() || !treeHasChildren(viewRowOf(index))) f |= Qt::ItemNeverHasChildren;
    const int col = index.column();
    if (col < int(looks_.size()) && looks_[size_t(col)].editable) {
        const int row = viewRowOf(index);
        const int pos = source_->viewPosOf(row);
        // Editable needs an editable look, an editable source cell and the editable hook's
        // consent; a row without a view position (one being added) skips the hook.
        if (row >= 0 && (source_->flags(source_->index(row, col)) & Qt::ItemIsEditable) &&
            (!editableHook_ || pos < 0 || editableHook_(pos, col)))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

}  // namespace pelmora::ui
