#include "ledger/category_links.h"

#include <QStringList>
#include <unordered_set>

#include "storage/key_lookup.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {

using engine::Dataset;
using engine::Field;

// A walk up the category tree gives up after this many names (damaged parent links).
constexpr int kMaxPathDepth = 64;

struct CategoryLink {
    QString name;
    int parent = 0;
};

}  // namespace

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

QString HappenTypeDescendants(int categoryId) {
    CategoryLinks links;
    if (!links.load()) return QString();
    QString out;
    for (int id : links.descendants(categoryId)) out += QLatin1Char(',') + QString::number(id);
    if (!out.isEmpty()) out += QLatin1Char(',');
    return out;
}

QString HappenTypePath(int categoryId) {
    Dataset ds;
    if (!ui::LoadScratch(ds, "HappenType", QString())) return QString();
    const Field fId = ds.field("RecordID");
    const Field fName = ds.field("TypeName");
    const Field fParent = ds.field("ParentNodeID");
    std::unordered_map<int, CategoryLink> links;
    for (ds.first(); !ds.eof(); ds.next())
        links.try_emplace(fId.asInteger(), CategoryLink{fName.asString(), fParent.asInteger()});

    QStringList names;
    auto it = links.find(categoryId);
    while (it != links.end() && names.size() < kMaxPathDepth) {
        names.prepend(it->second.name);
        const int parent = it->second.parent;
        it = parent > 0 ? links.find(parent) : links.end();
    }
    QString out;
    for (const QString& name : names) out += name + QStringLiteral("-->");
    return out;
}

}  // namespace pelmora::ledger
