/*
 * Keeps a user's node tree in a bound dataset. open loads the user's rows and seeds a first node
 * when there are none, addNode inserts a child or a sibling, and deleteBranch removes a branch
 * together with rows that other tables keep for it. appendNode is the first step of both inserts:
 * it leaves the row in insert state, so callers can set ParentNodeID or fill fields before
 * posting. Every write of the tree's own rows goes through save, and deleteBranch runs all of its
 * writes inside one SaveInOneUnit call.
 */
#include "documents/node_tree.h"

#include <set>
#include <utility>

#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::tools {

using engine::Dataset;

namespace {

// Deletes the owned rows of the nodes `keys` and saves their table; false when it could not be
// read or written.
bool deleteOwned(storage::DataFile& file, const OwnedRows& owned, const std::set<int>& keys) {
    // A table the data file lacks has no owned rows to remove, so it counts as success, not
    // failure.
    if (!file.hasTable(owned.table)) return true;
    Dataset rows;
    // Only rows that pass owned.filter are loaded, so a row outside the filter survives even when
    // its field holds a deleted key. A load that leaves the dataset inactive counts as a failure
    // too.
    if (!ui::LoadTable(rows, owned.table, owned.filter) || !rows.active()) return false;
    // Matching is by integer value: with keys {3, 7}, every loaded row whose owned field reads 3
    // or 7 is deleted.
    rows.deleteRowsWhere(
        [&](Dataset& row) { return keys.count(row.field(owned.field).asInteger()) > 0; });
    return ui::SaveTable(rows, owned.table);
}

}  // namespace

NodeTree::NodeTree(Dataset& rows, NodeTable table, QString newTitle, int userNum)
    : rows_(rows), table_(table), newTitle_(std::move(newTitle)), userNum_(userNum) {}

bool NodeTree::open(const std::function<void(Dataset& first)>& fillFirst) {
    if (!ui::LoadTable(rows_, table_.table, storage::UserFilter(userNum_)) || !rows_.active())
        return false;
    if (rows_.isEmpty()) {
        appendNode();
        if (fillFirst) fillFirst(rows_);
        rows_.post();
        // A seed row that cannot be saved is dropped from the dataset, so the tree never shows an
        // unstored node; open still returns true.
        if (!save()) storage::DiscardUnsaved(rows_, table_.table);
    }
    rows_.first();
    return true;
}

void NodeTree::appendNode() {
    rows_.append();
    rows_.field("UserNum").setAsInteger(userNum_);
    rows_.field(table_.titleField).setAsString(newTitle_);
}

int NodeTree::currentKey() {
    if (!rows_.active() || rows_.isEmpty()) return 0;
    return rows_.field(table_.keyField).asInteger();
}

bool NodeTree::addNode(bool child) {
    if (!rows_.active()) return false;
    int parent = 0;
    // Example: the current node has key 12 and parent 4, so a child gets parent 12 and a sibling
    // gets parent 4. On an empty tree, parent stays 0 and the node goes at the top.
    if (!rows_.isEmpty())
        parent = child ? rows_.field(table_.keyField).asInteger()
                       : rows_.field("ParentNodeID").asInteger();
    appendNode();
    rows_.field("ParentNodeID").setAsInteger(parent);
    rows_.post();
    return save();
}

bool NodeTree::save() { return ui::SaveTable(rows_, table_.table); }

bool NodeTree::deleteBranch(const QStringList& keys, const std::vector<OwnedRows>& owned,
                            const std::function<void()>& deleteRows) {
    storage::DataFile* file = storage::containerDataSet();
    if (!file || keys.isEmpty()) return false;
    std::set<int> ids;
    // A set drops duplicate keys and gives deleteOwned a direct lookup for each row.
    for (const QString& key : keys) ids.insert(key.toInt());
    return ui::SaveInOneUnit(
        [&] {
            // Owned rows are removed before the tree rows, and the first false skips every later
            // step.
            for (const OwnedRows& rows : owned)
                if (!deleteOwned(*file, rows, ids)) return false;
            deleteRows();
            return save();
        },
        storage::kWriteFailed);
}

}  // namespace pelmora::tools
