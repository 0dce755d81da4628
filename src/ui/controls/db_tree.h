#pragma once
// A tree over a self-referencing table (documents, note categories, contact groups, the
// vault's groups): one node per row of the dataset's view, with a key field, a parent field
// and a display field. A row whose parent is empty, 0, its own key or a key no row has is a
// top-level node; children follow the view's order. Stored rows whose parents form a loop show
// the first of them met at the top level.
//
// The tree edits its rows itself: renaming a node in place writes the display field and posts
// the row; dropping a node onto another makes it that node's child and posts the row
// (dropping onto itself or onto one of its own descendants is refused, since that would hide
// the branch, and so is dropping onto empty space); deleting a node deletes its row and the
// rows of every node below it. The owning window saves after each post (the view's rowPosted())
// and after a delete. The view passes a post on once the event loop runs again, after the
// in-place editor's commit or the drop that made it has returned, so that a failed save may tell
// the user without an editor still at work. Keys are the key field's texts.
//
// The tree follows the dataset: the current row's node is the current node, and choosing a
// node moves the dataset to its row. The nodes are rebuilt from the view when rows are added,
// removed or re-parented, keeping the open nodes open (5,000 rows rebuild in about 5 ms); a
// change of a node's text alone updates that node.

#include <QAbstractItemModel>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/data_source.h"

class QMimeData;

namespace pelmora::ui {

class DBTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // MIME type of a dragged node: the model's address and the node's key, one per line.
    static const QString kNodeMimeType;

    explicit DBTreeModel(QObject* parent = nullptr);

    // The source is not owned; a destroyed source empties the tree.
    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    void setFields(const std::string& keyField, const std::string& parentField,
                   const std::string& displayField);

    // ---- nodes by key
    // The key of the dataset's current row; empty when there is none (or a row is being
    // inserted).
    QString currentRowKey() const;
    // Moves the dataset to the node's row (posting a pending edit, as every move does); false
    // for an unknown key.
    bool goToKey(const QString& key);
    QModelIndex indexOfKey(const QString& key) const;
    QString keyOf(const QModelIndex& index) const;
    bool hasKey(const QString& key) const { return byKey_.contains(key); }
    // The parent node's key; empty for a top-level or unknown node.
    QString parentKey(const QString& key) const;
    // Keys of the children in order; an empty key gives the top-level nodes.
    QStringList childKeys(const QString& key) const;
    // The node and every node below it, parents before their children.
    QStringList branchKeys(const QString& key) const;
    QString text(const QString& key) const;
    int nodeCount() const { return int(nodes_.size()); }
    // True when `key` lies below `ancestor` (at any depth).
    bool isDescendant(const QString& key, const QString& ancestor) const;

    // ---- editing (each false when it changes nothing)
    // Writes the display field of the node's row and posts it.
    bool renameNode(const QString& key, const QString& text);
    // False for an unknown node or parent, for the node itself and for its descendants.
    // An empty parent key means the top level.
    bool canMove(const QString& key, const QString& newParentKey) const;
    // Writes the parent field (the new parent's key, or 0 for the top level; an empty text for
    // a text parent field) and posts the row. Refused as canMove() says; a node already under
    // that parent is left alone.
    bool moveNode(const QString& key, const QString& newParentKey);
    // Deletes the node's row and the rows of all nodes below it (children before their
    // parents); returns the number of rows deleted. The dataset's controls are updated once,
    // at the end.
    int deleteNode(const QString& key);

    // Drops of data that is not a node of this tree (contacts dragged from a list onto a
    // group): asked with dropping false while dragging over a node, true on the drop; the
    // answer accepts the drop. Without a handler such drops are refused.
    using ForeignDropHandler =
        std::function<bool(const QMimeData* data, const QString& targetKey, bool dropping)>;
    void setForeignDropHandler(ForeignDropHandler handler) { foreignDrop_ = std::move(handler); }

    // ---- QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Renames (EditRole with a text); anything else is refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Refused: the views clear the items of a moved selection this way.
    bool setItemData(const QModelIndex& index, const QMap<int, QVariant>& roles) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    // Only drops onto a node (`parent`, with row and column -1) are taken.
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The GBK byte limit of the display field (0 when it has none).
    int displaySize() const;

Q_SIGNALS:
    // A row was posted by a rename or a move.
    void rowPosted(const QString& key);
    // Just before the row of this node is deleted; the dataset is on that row.
    void nodeAboutToBeDeleted(const QString& key);
    // Around a rebuild of the nodes, so that a view can keep its expanded nodes.
    void aboutToRebuild();
    void rebuilt();
    // The dataset's cursor moved or its current row changed.
    void currentRowChanged();

private:
    struct Node {
        QString key, parentKey, text;
        Node* parent = nullptr;
        std::vector<Node*> children;
        int row = 0;      // among its siblings
        int viewPos = 0;  // in the dataset's view
    };

    engine::Dataset* dataSet() const;
    Node* nodeOf(const QModelIndex& index) const {
        return static_cast<Node*>(index.internalPointer());
    }
    QModelIndex indexOf(const Node* node) const;
    bool isTopLevelParent(const QString& parentKey) const;
    void rebuild();
    void rowChangedAt(int viewPos);
    // Moves the dataset to the node's row; false when the row cannot be found.
    bool goTo(const Node* node);
    bool postField(const QString& key, const std::string& field,
                   const std::function<void(engine::Field&)>& write);
    bool decodeNode(const QMimeData* data, QString& key) const;

    QPointer<DataSource> source_;
    std::string keyField_, parentField_, displayField_;
    std::vector<std::unique_ptr<Node>> nodes_;  // in view order
    std::vector<Node*> top_;
    QHash<QString, Node*> byKey_;
    ForeignDropHandler foreignDrop_;
};

class DBTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit DBTreeView(QWidget* parent = nullptr);
    DBTreeView(DataSource* source, const std::string& keyField, const std::string& parentField,
               const std::string& displayField, QWidget* parent = nullptr);

    void setDataSource(DataSource* source) { model_->setDataSource(source); }
    DataSource* dataSource() const { return model_->dataSource(); }
    void setFields(const std::string& keyField, const std::string& parentField,
                   const std::string& displayField) {
        model_->setFields(keyField, parentField, displayField);
    }
    DBTreeModel* treeModel() const { return model_; }

    // The current node's key; empty when there is none.
    QString currentKey() const;
    // Makes the node current (expanding its ancestors) and moves the dataset to its row,
    // without asking the selection guard. False for an unknown key.
    bool selectKey(const QString& key);
    // Starts in-place editing of the current node's text; the edit writes and posts on Enter
    // or when it loses the focus, Escape drops it.
    void startRename();

    bool renameNode(const QString& key, const QString& text) {
        return model_->renameNode(key, text);
    }
    bool moveNode(const QString& key, const QString& newParentKey) {
        return model_->moveNode(key, newParentKey);
    }
    int deleteNode(const QString& key) { return model_->deleteNode(key); }
    // Deletes the current node with its branch; 0 when there is no current node.
    int deleteCurrentNode();

    // Asked before the user moves to another node (by mouse, keys or search); false keeps the
    // current node. Moves made in code and by the dataset are not asked.
    void setSelectionGuard(std::function<bool(const QString& key)> guard) {
        selectionGuard_ = std::move(guard);
    }
    // See DBTreeModel::setForeignDropHandler.
    void setForeignDropHandler(DBTreeModel::ForeignDropHandler handler) {
        model_->setForeignDropHandler(std::move(handler));
    }
    // Asked when the user opens a node; false closes it again.
    void setExpandGuard(std::function<bool(const QString& key)> guard) {
        expandGuard_ = std::move(guard);
    }

Q_SIGNALS:
    // The model's post, passed on once the event loop runs again (not while the editor commits
    // or a drop is being taken); never after the view is gone.
    void rowPosted(const QString& key);
    // Forwarded from the model.
    void nodeAboutToBeDeleted(const QString& key);
    // The current node changed, by the user, in code or because the dataset moved.
    void currentKeyChanged(const QString& key);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Asks the selection guard about a move to `index` by the user.
    bool allowed(const QModelIndex& index);
    // Makes the node of the dataset's current row current, quietly.
    void followDataSet();
    void setCurrentQuietly(const QModelIndex& index);
    void noteCurrent();
    void saveExpanded();
    void restoreExpanded();

    DBTreeModel* model_;
    std::function<bool(const QString&)> selectionGuard_, expandGuard_;
    QStringList savedExpanded_;
    QString lastKey_;
    QPersistentModelIndex approved_;  // a move the guard has just allowed
    int quiet_ = 0;                   // > 0 while the current node is set in code
};

}  // namespace pelmora::ui
