#include "ledger/category_links.h"

#include <unordered_set>

#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Field;

bool CategoryLinks::load() {
    children_.clear();
    Dataset ds;
    if (!ui::LoadTable(ds, "HappenType", QString())) return false;
    if (!ds.active()) return true;
    const Field fId = ds.field("RecordID");
    const Field fParent = ds.field("ParentNodeID");
    for (ds.first(); !ds.eof(); ds.next()) children_[fParent.asInteger()].push_back(fId.asInteger());
    return true;
}

std::vector<int> CategoryLinks::descendants(int categoryId) const {
    std::vector<int> out;
    std::unordered_set<int> seen{categoryId};
    // Depth first: a stack of the children still to visit, each level pushed in reverse so
    // that the first child comes off first.
    std::vector<int> pending;
    auto pushChildren = [&](int id) {
        auto it = children_.find(id);
        if (it == children_.end()) return;
        for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) pending.push_back(*c);
    };
    pushChildren(categoryId);
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        if (!seen.insert(id).second) continue;
        out.push_back(id);
        pushChildren(id);
    }
    return out;
}

}  // namespace pelmora::ledger
