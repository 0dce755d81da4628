/*
 * Builds a one-column Qt item model over the rows of a dataset whose rows point to a parent row by
 * key, and a tree view that keeps its current node in step with the dataset's current row. The
 * model rebuilds all nodes from the dataset whenever the data source reports a new dataset or an
 * inserted or removed row, and only re-reads the text when a changed row kept its key and parent.
 * Renames, moves and deletes go through the dataset: move to the row, edit, write, post. The view
 * saves the open keys before each rebuild and reopens them after it. It uses the `quiet_` counter
 * to tell moves made in code or by the dataset from moves by the user, and only the user's moves
 * are passed to the selection guard.
 */
#include "ui/controls/db_tree.h"

#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/controls/field_link.h"

namespace pelmora::ui {

// `mimeData()` writes this format and `decodeNode()` checks for it. A drag from another model
// instance carries the same type but a different address before the newline.
const QString DBTreeModel::kNodeMimeType = QStringLiteral("application/x-pelmora-tree-node");

namespace {

// Keeps the dataset's controls (and this tree) from updating until the end of a batch, then
// updates them once.
class ControlsDisabled {
public:
    // The constructor disables and the destructor re-enables, so controls are enabled again even
    // when a `del()` in `deleteNode()`'s loop throws out of the batch.
    explicit ControlsDisabled(engine::Dataset* ds) : dataSet_(ds) { dataSet_->disableControls(); }
    ~ControlsDisabled() { dataSet_->enableControls(); }
    // Copying is deleted so that no second object enables the controls a second time.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    engine::Dataset* dataSet_;
};

// The in-place editor of a node: limited to the display field's GBK size.
class NodeDelegate : public QStyledItemDelegate {
public:
    NodeDelegate(const DBTreeModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line editor gets the limit. `displaySize()` is read each time an editor opens, so
        // it follows a change of fields or dataset. The validator is parented to the line editor
        // and goes with it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setValidator(new StoredTextValidator(model_->displaySize(), line));
        return editor;
    }

private:
    const DBTreeModel* model_;
};

}  // namespace

// ---------------------------------------------------------------- DBTreeModel

DBTreeModel::DBTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// `source_` is a `QPointer` that turns null once the source is destroyed, which is why every
// caller checks the result for null.
engine::Dataset* DBTreeModel::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

void DBTreeModel::setDataSource(DataSource* source) {
    if (source_ == source) return;
    // All of the old source's connections to this model are dropped, so a replaced source can no
    // longer trigger rebuilds.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        // Inserting or removing a row shifts the view positions of the rows after it, so these
        // signals rebuild everything rather than patch one node.
        connect(source_, &DataSource::dataSetChanged, this, &DBTreeModel::rebuild);
        connect(source_, &DataSource::rowInserted, this, &DBTreeModel::rebuild);
        connect(source_, &DataSource::rowRemoved, this, &DBTreeModel::rebuild);
        connect(source_, &DataSource::rowChanged, this, &DBTreeModel::rowChangedAt);
        connect(source_, &DataSource::recordChanged, this, &DBTreeModel::currentRowChanged);
        connect(source_, &QObject::destroyed, this, &DBTreeModel::rebuild);
    }
    // Runs even for a null source, which empties the tree.
    rebuild();
}

void DBTreeModel::setFields(const std::string& keyField, const std::string& parentField,
                            const std::string& displayField) {
    keyField_ = keyField;
    parentField_ = parentField;
    displayField_ = displayField;
    rebuild();
}

bool DBTreeModel::isTopLevelParent(const QString& parentKey) const {
    // Both forms mean top level because `moveNode()` writes an empty text to a string or memo
    // parent field and 0 to any other type.
    return parentKey.isEmpty() || parentKey == QLatin1String("0");
}

void DBTreeModel::rebuild() {
    // Emitted before `beginResetModel()` so the view can still read its expanded indexes and store
    // them by key; after the reset the old `Node` pointers are freed.
    Q_EMIT aboutToRebuild();
    beginResetModel();
    // `top_` and `byKey_` hold raw pointers into the nodes owned by `nodes_`, so all three are
    // cleared together.
    nodes_.clear();
    top_.clear();
    byKey_.clear();
    engine::Dataset* ds = dataSet();
    // Field indexes are resolved once. An inactive dataset or an unknown field name gives -1,
    // which leaves the tree empty.
    const int kf = ds && ds->active() ? ds->fieldIndex(keyField_) : -1;
    const int pf = ds && ds->active() ? ds->fieldIndex(parentField_) : -1;
    const int df = ds && ds->active() ? ds->fieldIndex(displayField_) : -1;
    if (kf >= 0 && pf >= 0 && df >= 0) {
        const int n = ds->recordCount();
        nodes_.reserve(size_t(n));
        byKey_.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto node = std::make_unique<Node>();
            node->key = cellText(ds->valueAt(i, kf));
            node->parentKey = cellText(ds->valueAt(i, pf));
            node->text = cellText(ds->valueAt(i, df));
            // `viewPos` equals the node's index in `nodes_`. The loop-breaking `state` vector
            // below is indexed by it, and `goTo()` uses it as a fast path to the row.
            node->viewPos = i;
            // With duplicate keys the first row owns the key.
            if (!node->key.isEmpty() && !byKey_.contains(node->key))
                byKey_.insert(node->key, node.get());
            // A row with an empty key still gets a node, placed under its parent. Since `byKey_`
            // cannot find it, it can never be a parent and cannot be reached by key.
            nodes_.push_back(std::move(node));
        }
        for (auto& node : nodes_) {
            // An unknown parent key makes `value()` return null, so the node becomes top level.
            Node* p = isTopLevelParent(node->parentKey) ? nullptr : byKey_.value(node->parentKey);
            // A row naming itself as parent (key "7", parent "7") is top level.
            node->parent = p == node.get() ? nullptr : p;
        }
        // Rows whose parents form a loop would hang below nothing: the walk up from each node
        // stops at a top-level node, at a node already known to lead to one, or at a node of
        // its own path, which then becomes a top-level node.
        enum : char { Unseen, OnPath, Rooted };
        std::vector<char> state(nodes_.size(), Unseen);
        std::vector<Node*> path;
        for (auto& start : nodes_) {
            path.clear();
            Node* cur = start.get();
            // Each node is walked at most once as `Unseen`, so breaking the loops is linear in the
            // number of rows.
            while (cur && state[size_t(cur->viewPos)] == Unseen) {
                state[size_t(cur->viewPos)] = OnPath;
                path.push_back(cur);
                cur = cur->parent;
            }
            // Example: A's parent is B, B's is C and C's is A. Starting at A, the walk marks A, B
            // and C `OnPath`, then meets A again. A loses its parent, so A is top level with C
            // below it and B below C.
            if (cur && state[size_t(cur->viewPos)] == OnPath) cur->parent = nullptr;
            // Marking the path `Rooted` lets later walks stop at these nodes at once.
            for (Node* p : path) state[size_t(p->viewPos)] = Rooted;
        }
        // Children are appended in view order. `row` is the node's index among its siblings, which
        // `indexOf()` relies on.
        for (auto& node : nodes_) {
            std::vector<Node*>& siblings = node->parent ? node->parent->children : top_;
            node->row = int(siblings.size());
            siblings.push_back(node.get());
        }
    }
    endResetModel();
    Q_EMIT rebuilt();
}

void DBTreeModel::rowChangedAt(int viewPos) {
    engine::Dataset* ds = dataSet();
    // Any doubt leads to a full rebuild: an inactive dataset, a position out of range, or a record
    // count that no longer matches the node count.
    if (!ds || !ds->active() || viewPos < 0 || viewPos >= int(nodes_.size()) ||
        int(nodes_.size()) != ds->recordCount()) {
        rebuild();
        return;
    }
    Node* node = nodes_[size_t(viewPos)].get();
    const QString key = cellText(ds->valueAt(viewPos, ds->fieldIndex(keyField_)));
    const QString parentKey = cellText(ds->valueAt(viewPos, ds->fieldIndex(parentField_)));
    // A changed key or parent moves the node within the tree, so only a rebuild can place it.
    if (key != node->key || parentKey != node->parentKey) {
        rebuild();
        return;
    }
    const QString text = cellText(ds->valueAt(viewPos, ds->fieldIndex(displayField_)));
    if (text == node->text) return;
    node->text = text;
    const QModelIndex at = indexOf(node);
    // Only this one index changes; its row stays valid because the structure did not change.
    Q_EMIT dataChanged(at, at);
}

QModelIndex DBTreeModel::indexOf(const Node* node) const {
    // A null node gives the invalid index, so `parent()` of a top-level node is the root.
    return node ? createIndex(node->row, 0, const_cast<Node*>(node)) : QModelIndex();
}

QString DBTreeModel::currentRowKey() const {
    engine::Dataset* ds = dataSet();
    // While a row is being inserted, the new row has no node yet, so there is no current key.
    if (!ds || !ds->active() || ds->state() == engine::Dataset::State::Insert || ds->isEmpty())
        return {};
    const int kf = ds->fieldIndex(keyField_);
    // Reads the current record through `fieldAt()`, not through the node list, so the result stays
    // right between a cursor move and a rebuild.
    return kf >= 0 ? ds->fieldAt(kf).asString() : QString();
}

// An unknown key makes `value()` return null and so an invalid index.
QModelIndex DBTreeModel::indexOfKey(const QString& key) const { return indexOf(byKey_.value(key)); }

QString DBTreeModel::keyOf(const QModelIndex& index) const {
    return index.isValid() ? nodeOf(index)->key : QString();
}

QString DBTreeModel::parentKey(const QString& key) const {
    const Node* node = byKey_.value(key);
    return node && node->parent ? node->parent->key : QString();
}

QStringList DBTreeModel::childKeys(const QString& key) const {
    QStringList keys;
    if (key.isEmpty()) {
        for (const Node* n : top_) keys << n->key;
    } else if (const Node* node = byKey_.value(key)) {
        for (const Node* n : node->children) keys << n->key;
    }
    return keys;
}

QStringList DBTreeModel::branchKeys(const QString& key) const {
    QStringList keys;
    const Node* node = byKey_.value(key);
    if (!node) return keys;
    // Children are pushed in reverse so they pop in order, which gives parents before children.
    // Example: A has children B and C, and B has D; the keys come out as A, B, D, C.
    std::vector<const Node*> stack{node};
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        keys << n->key;
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
    }
    return keys;
}

QString DBTreeModel::text(const QString& key) const {
    const Node* node = byKey_.value(key);
    return node ? node->text : QString();
}

// Starts at the node's parent, so a node is never its own descendant. The walk ends because
// `rebuild()` broke every parent loop.
bool DBTreeModel::isDescendant(const QString& key, const QString& ancestor) const {
    const Node* node = byKey_.value(key);
    const Node* top = byKey_.value(ancestor);
    if (!node || !top) return false;
    for (const Node* p = node->parent; p; p = p->parent)
        if (p == top) return true;
    return false;
}

int DBTreeModel::displaySize() const {
    engine::Dataset* ds = dataSet();
    const auto field = ds && ds->active() ? ds->findField(displayField_) : std::nullopt;
    // Only a string field reports its size; a memo or any other type, or a missing field, gives 0.
    return field && field->type() == engine::FieldType::String ? field->size() : 0;
}

bool DBTreeModel::goTo(const Node* node) {
    engine::Dataset* ds = dataSet();
    if (!ds || !ds->active() || !node) return false;
    const int kf = ds->fieldIndex(keyField_);
    if (kf < 0) return false;
    // Fast path: when the row at the node's stored position still holds its key, it is used
    // directly. `setRecNo()` is one-based, so position 4 becomes record 5. Otherwise the key is
    // located, since the view changed after the rebuild.
    if (node->viewPos < ds->recordCount() &&
        cellText(ds->valueAt(node->viewPos, kf)) == node->key) {
        ds->setRecNo(node->viewPos + 1);
        return true;
    }
    return ds->locate(keyField_, node->key);
}

bool DBTreeModel::goToKey(const QString& key) {
    try {
        return goTo(byKey_.value(key));
    } catch (const EngineError&) {
        return false;  // a pending edit of another row that cannot be posted
    }
}

bool DBTreeModel::postField(const QString& key, const std::string& field,
                            const std::function<void(engine::Field&)>& write) {
    engine::Dataset* ds = dataSet();
    if (!ds) return false;
    try {
        // An unknown key passes null to `goTo()`, which returns false.
        if (!goTo(byKey_.value(key))) return false;
        ds->edit();
        engine::Field f = ds->field(field);
        write(f);
        ds->post();
    } catch (const EngineError&) {
        // Cancels only an edit that is open, so a failed move to the row, which threw before
        // `edit()`, leaves the dataset's state alone.
        if (ds->state() == engine::Dataset::State::Edit) ds->cancel();
        return false;
    }
    // Emitted only after a successful post. The post may already have rebuilt the nodes through
    // the source's signals, so listeners get the key, not a node.
    Q_EMIT rowPosted(key);
    return true;
}

bool DBTreeModel::renameNode(const QString& key, const QString& newText) {
    const QString k = key;  // the node (and a key referring into it) may be rebuilt
    const Node* node = byKey_.value(k);
    // The same text returns false without touching the dataset, so committing an unchanged editor
    // posts nothing.
    if (!node || node->text == newText) return false;
    return postField(k, displayField_, [&newText](engine::Field& f) { f.setAsString(newText); });
}

bool DBTreeModel::canMove(const QString& key, const QString& newParentKey) const {
    if (!byKey_.contains(key)) return false;
    if (newParentKey.isEmpty()) return true;
    // Moving A under one of its own descendants would make a parent loop that hides the branch, so
    // it is refused here.
    return byKey_.contains(newParentKey) && newParentKey != key && !isDescendant(newParentKey, key);
}

bool DBTreeModel::moveNode(const QString& key, const QString& newParentKey) {
    const QString k = key, target = newParentKey;
    if (!canMove(k, target)) return false;
    const Node* node = byKey_.value(k);
    // For the top level, a stored empty or "0" parent counts as already there. A node shown at the
    // top only because its parent key is unknown still gets the top-level value written.
    const bool alreadyThere =
        target.isEmpty() ? isTopLevelParent(node->parentKey) : node->parentKey == target;
    if (alreadyThere) return false;
    return postField(k, parentField_, [&target](engine::Field& f) {
        // A non-empty target writes its key. For the top level, text-typed fields are cleared and
        // other types get 0, the two forms that `isTopLevelParent()` accepts.
        if (!target.isEmpty())
            f.setAsString(target);
        else if (f.type() == engine::FieldType::String || f.type() == engine::FieldType::Memo)
            f.clear();
        else
            f.setAsInteger(0);
    });
}

int DBTreeModel::deleteNode(const QString& key) {
    engine::Dataset* ds = dataSet();
    // An unknown key deletes nothing and returns 0.
    if (!ds || !ds->active() || !byKey_.contains(key)) return 0;
    // Children before their parents: the reverse of the branch's parents-first order. Each
    // row's view position is its position at the start less the rows deleted before it.
    const QStringList branch = branchKeys(key);
    std::vector<std::pair<QString, int>> rows;
    rows.reserve(size_t(branch.size()));
    // Reversing the parents-first order puts every descendant before its ancestor.
    for (auto it = branch.rbegin(); it != branch.rend(); ++it)
        rows.emplace_back(*it, byKey_.value(*it)->viewPos);
    const int kf = ds->fieldIndex(keyField_);
    std::vector<int> deleted;  // start positions, sorted
    int count = 0;
    {
        // The batch ends at the close of this block, before the count is returned, so the controls
        // update once.
        const ControlsDisabled batch(ds);
        for (const auto& [rowKey, start] : rows) {
            // The shift counts the rows already deleted that started before this one. Example:
            // with starts {2, 5} deleted, a row that started at 7 is now at 5.
            const int shift =
                int(std::lower_bound(deleted.begin(), deleted.end(), start) - deleted.begin());
            const int pos = start - shift;
            // The key at the computed position is checked. Otherwise the row is located by key,
            // and a row that cannot be found is skipped and not counted.
            if (pos >= 0 && pos < ds->recordCount() && cellText(ds->valueAt(pos, kf)) == rowKey)
                ds->setRecNo(pos + 1);
            else if (!ds->locate(keyField_, rowKey))
                continue;
            // Sent while the dataset is on the row, before it is gone.
            Q_EMIT nodeAboutToBeDeleted(rowKey);
            ds->del();
            // Inserting at `upper_bound` keeps `deleted` sorted for the next `lower_bound`.
            deleted.insert(std::upper_bound(deleted.begin(), deleted.end(), start), start);
            ++count;
        }
    }
    return count;
}

QModelIndex DBTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // An invalid parent is the root, whose children are the top-level nodes.
    const std::vector<Node*>& list = parent.isValid() ? nodeOf(parent)->children : top_;
    if (row >= int(list.size())) return {};
    return createIndex(row, 0, list[size_t(row)]);
}

QModelIndex DBTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return indexOf(nodeOf(child)->parent);
}

int DBTreeModel::rowCount(const QModelIndex& parent) const {
    // Following Qt's convention, only column 0 has children.
    if (parent.column() > 0) return 0;
    return int(parent.isValid() ? nodeOf(parent)->children.size() : top_.size());
}

int DBTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant DBTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::ToolTipRole:
            // The tooltip shows the same text, so a clipped name can be read in full.
            return nodeOf(index)->text;
        default:
            return {};
    }
}

Qt::ItemFlags DBTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Every node can be dragged and dropped on; `canDropMimeData()` decides which drops are
    // accepted.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsDropEnabled;
}

bool DBTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only a string value in the edit role is taken; any other type or role is refused.
    if (!index.isValid() || role != Qt::EditRole || value.userType() != QMetaType::QString)
        return false;
    return renameNode(nodeOf(index)->key, value.toString());
}

bool DBTreeModel::setItemData(const QModelIndex&, const QMap<int, QVariant>&) { return false; }

QStringList DBTreeModel::mimeTypes() const { return {kNodeMimeType}; }

QMimeData* DBTreeModel::mimeData(const QModelIndexList& indexes) const {
    // Only the first valid index is encoded, which fits the view's single selection.
    for (const QModelIndex& index : indexes) {
        if (!index.isValid()) continue;
        auto* data = new QMimeData;
        // The payload is the model's address in decimal, a newline, then the key. Keys may
        // themselves hold newlines, because decoding splits at the first one.
        const QString payload =
            QString::number(quintptr(this)) + QLatin1Char('\n') + nodeOf(index)->key;
        data->setData(kNodeMimeType, payload.toUtf8());
        return data;
    }
    return nullptr;
}

bool DBTreeModel::decodeNode(const QMimeData* data, QString& key) const {
    if (!data || !data->hasFormat(kNodeMimeType)) return false;
    const QString payload = QString::fromUtf8(data->data(kNodeMimeType));
    const qsizetype cut = payload.indexOf(QLatin1Char('\n'));
    // A different address means the data is not a node of this model, so it goes to the
    // foreign-drop handler instead.
    if (cut < 0 || payload.left(cut) != QString::number(quintptr(this))) return false;
    key = payload.mid(cut + 1);
    return true;
}

Qt::DropActions DBTreeModel::supportedDropActions() const {
    // A drop whose action is missing from this set is refused by the view before
    // `canDropMimeData()`, so foreign data offered only as a copy or a link needs these actions
    // listed.
    return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
}

Qt::DropActions DBTreeModel::supportedDragActions() const { return Qt::MoveAction; }

bool DBTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int column,
                                  const QModelIndex& parent) const {
    // An invalid parent is empty space, and a row other than -1 means a drop between nodes; both
    // are refused.
    if (!parent.isValid() || row != -1 || column > 0) return false;
    const QString target = nodeOf(parent)->key;
    QString key;
    if (decodeNode(data, key)) return canMove(key, target);
    // Without a handler, foreign data is refused.
    return foreignDrop_ && foreignDrop_(data, target, false);
}

bool DBTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                               const QModelIndex& parent) {
    // Checked again at the drop. If it passes for data that is not a node, `foreignDrop_` is known
    // to be set.
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    const QString target = nodeOf(parent)->key;
    QString key;
    if (decodeNode(data, key)) return moveNode(key, target);
    return foreignDrop_(data, target, true);
}

// ---------------------------------------------------------------- DBTreeView

DBTreeView::DBTreeView(QWidget* parent) : QTreeView(parent), model_(new DBTreeModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the edit key starts editing; otherwise renaming starts with `startRename()`.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setItemDelegate(new NodeDelegate(model_, this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // Every drop lands on a node, never between two.
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::MoveAction);
    // Hovering a drag over a closed node for 600 ms opens it.
    setAutoExpandDelay(600);

    // A window saves after a post and may tell a failed save in a message box, which must not
    // open while the in-place editor is still committing (or a drop is being taken).
    connect(model_, &DBTreeModel::rowPosted, this, &DBTreeView::rowPosted, Qt::QueuedConnection);
    // A direct connection, so handlers run while the dataset is still on the row being deleted.
    connect(model_, &DBTreeModel::nodeAboutToBeDeleted, this, &DBTreeView::nodeAboutToBeDeleted);
    connect(model_, &DBTreeModel::aboutToRebuild, this, &DBTreeView::saveExpanded);
    connect(model_, &DBTreeModel::rebuilt, this, &DBTreeView::restoreExpanded);
    // Moves made while `quiet_` is raised are followed once at the end by the code that raised it.
    connect(model_, &DBTreeModel::currentRowChanged, this, [this] {
        if (quiet_ == 0) followDataSet();
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Expansions made in code (restoring, or opening ancestors) do not ask the guard. An
        // expansion the guard refuses is collapsed at once.
        if (quiet_ > 0 || !expandGuard_) return;
        if (!expandGuard_(model_->keyOf(index))) {
            ++quiet_;
            collapse(index);
            --quiet_;
        }
    });
}

DBTreeView::DBTreeView(DataSource* source, const std::string& keyField,
                       const std::string& parentField, const std::string& displayField,
                       QWidget* parent)
    : DBTreeView(parent) {
    // Fields are set before the source, so only the source's rebuild reads the dataset. The first
    // rebuild has no dataset and gives an empty tree.
    model_->setFields(keyField, parentField, displayField);
    model_->setDataSource(source);
}

QString DBTreeView::currentKey() const { return model_->keyOf(currentIndex()); }

void DBTreeView::saveExpanded() {
    savedExpanded_.clear();
    std::vector<QModelIndex> stack;
    // Top-level indexes are pushed in reverse so they pop in order. The children of a closed node
    // are never visited, so open nodes below a closed one are not kept.
    for (int r = model_->rowCount() - 1; r >= 0; --r) stack.push_back(model_->index(r, 0));
    while (!stack.empty()) {
        const QModelIndex at = stack.back();
        stack.pop_back();
        if (!isExpanded(at)) continue;
        savedExpanded_ << model_->keyOf(at);
        for (int r = model_->rowCount(at) - 1; r >= 0; --r)
            stack.push_back(model_->index(r, 0, at));
    }
}

void DBTreeView::restoreExpanded() {
    // Reopening nodes does not ask the expand guard. `followDataSet()` then selects the current
    // row's node in the new model.
    ++quiet_;
    for (const QString& key : std::as_const(savedExpanded_)) {
        const QModelIndex at = model_->indexOfKey(key);
        if (at.isValid()) setExpanded(at, true);
    }
    savedExpanded_.clear();
    --quiet_;
    followDataSet();
}

void DBTreeView::setCurrentQuietly(const QModelIndex& index) {
    ++quiet_;
    if (index.isValid()) {
        // Opens every ancestor so the node is visible before it becomes current and is scrolled
        // to.
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) setExpanded(p, true);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clear();
    }
    --quiet_;
}

void DBTreeView::followDataSet() {
    const QString key = model_->currentRowKey();
    // An empty key (no row, or a row being inserted) keeps the current node, unless the tree is
    // now empty.
    if (!key.isEmpty() && key != currentKey())
        setCurrentQuietly(model_->indexOfKey(key));
    else if (model_->nodeCount() == 0 && currentIndex().isValid())
        setCurrentQuietly({});
    // `noteCurrent()` emits `currentKeyChanged` only when the key actually differs from
    // `lastKey_`.
    noteCurrent();
}

void DBTreeView::noteCurrent() {
    const QString key = currentKey();
    if (key == lastKey_) return;
    lastKey_ = key;
    Q_EMIT currentKeyChanged(key);
}

bool DBTreeView::selectKey(const QString& key) {
    const QModelIndex at = model_->indexOfKey(key);
    if (!at.isValid()) return false;
    setCurrentQuietly(at);
    // The cursor move's `currentRowChanged` is not followed here; `followDataSet()` runs once
    // after it, in case the move posted an edit and rebuilt the nodes.
    ++quiet_;
    model_->goToKey(key);
    --quiet_;
    followDataSet();
    return true;
}

void DBTreeView::startRename() {
    const QModelIndex at = currentIndex();
    if (at.isValid()) edit(at);
}

int DBTreeView::deleteCurrentNode() {
    const QString key = currentKey();
    return key.isEmpty() ? 0 : model_->deleteNode(key);
}

bool DBTreeView::allowed(const QModelIndex& index) {
    // The current node, an invalid index, or having no guard allows the move. `approved_` records
    // an allowed move so `currentChanged()` does not ask the guard twice.
    if (!index.isValid() || index == currentIndex() || !selectionGuard_) return true;
    if (!selectionGuard_(model_->keyOf(index))) return false;
    approved_ = index;
    return true;
}

void DBTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (quiet_ > 0) return;
    // Mouse presses and cursor keys asked the guard before; other moves (typing a node's first
    // letters) ask it now and go back when refused.
    const bool asked = current.isValid() && current == approved_;
    approved_ = QPersistentModelIndex();
    if (!asked && current.isValid() && selectionGuard_ &&
        !selectionGuard_(model_->keyOf(current))) {
        // A refused move returns quietly to the previous node, so the guard is not asked again.
        setCurrentQuietly(previous);
        return;
    }
    if (current.isValid()) {
        ++quiet_;
        // Raised so that the dataset's cursor signal does not re-enter `followDataSet()` in the
        // middle of the move.
        model_->goToKey(model_->keyOf(current));
        --quiet_;
    }
    // Moving may have posted a pending edit and rebuilt the nodes: follow the dataset.
    followDataSet();
}

QModelIndex DBTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTreeView::moveCursor(action, modifiers);
    // A move the guard refuses leaves the cursor on the current node.
    return allowed(next) ? next : currentIndex();
}

void DBTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    // A press on the node itself (not on its branch sign) is a move to it.
    if (at.isValid() && visualRect(at).contains(event->position().toPoint()) && !allowed(at)) {
        // Accepting without calling the base class means the refused press neither selects the
        // node nor starts a drag.
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

}  // namespace pelmora::ui
