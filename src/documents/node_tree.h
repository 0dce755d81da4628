#pragma once
// A user's tree of titled nodes kept in one table, as the documents (DataManage) and the notes'
// categories (NoteType) are: each row carries UserNum, its key and ParentNodeID, the key of its
// parent or 0 at the top. NodeTree works on the dataset that a window's data-bound tree shows.
// Plain code without widgets; it talks to the user only through the seams.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::tools {

// Where a tree keeps its nodes.
struct NodeTable {
    const char* table;       // "DataManage"
    const char* keyField;    // the node's key: "NodeID"
    const char* titleField;  // "Title"
};

// Rows of another table that belong to a node and go with it: those of `table` that `filter`
// lets through (all when empty) whose `field` holds the node's key.
struct OwnedRows {
    const char* table;
    QString filter;
    const char* field;
};

class NodeTree {
public:
    // `rows` is not owned and must outlive the tree; new nodes are titled `newTitle` and belong
    // to `userNum`.
    NodeTree(engine::Dataset& rows, NodeTable table, QString newTitle, int userNum);

    // Loads the user's nodes. A user without any gets a first node {UserNum, title `newTitle`},
    // which `fillFirst` may complete, posted and saved; when it cannot be stored (reported) it is
    // given up and not shown. The first node is current. False when the table cannot be read.
    bool open(const std::function<void(engine::Dataset& first)>& fillFirst = {});
    // The current node's key; 0 when there is none.
    int currentKey();
    // Appends {UserNum, ParentNodeID, title `newTitle`} under the current node (child) or beside
    // it (sibling), posts and saves; the new node is current. ParentNodeID is 0 when the tree has
    // no node. False when the table was not written.
    bool addNode(bool child);
    // Saves the tree's table (after an add, or a rename or move posted by the tree view).
    bool save();
    // Deletes the nodes with `keys` (a branch, as the tree view will delete them) in one unit of
    // work: the `owned` rows of every node (a table the data file lacks is passed over), then
    // `deleteRows` (the tree view's delete), then the tree's table is saved (ui::SaveInOneUnit).
    // False, with nothing changed in the file, when a table could not be read or written or the
    // unit could not be committed (each told).
    bool deleteBranch(const QStringList& keys, const std::vector<OwnedRows>& owned,
                      const std::function<void()>& deleteRows);

private:
    // Appends a row {UserNum, title `newTitle`}, left in insert state.
    void appendNode();

    engine::Dataset& rows_;
    NodeTable table_;
    QString newTitle_;
    int userNum_;
};

}  // namespace pelmora::tools
