#pragma once
// The parent links of the category tree (HappenType; ids are unique over all users, so no user
// filter): the categories below a category.

#include <unordered_map>
#include <vector>

namespace pelmora::ledger {

// The parent links of every category, read once: for work that needs the descendants of many
// categories without loading the table for each.
class CategoryLinks {
public:
    // Reads HappenType. False when it could not be read (LoadTable has reported it); a data file
    // without the table gives no links.
    bool load();
    // The ids of every category below the given one, depth first (each child followed by its own
    // descendants, children in stored order); none for a leaf or an unknown id. Every id appears
    // once even in damaged data whose parent links form a cycle.
    std::vector<int> descendants(int categoryId) const;

private:
    std::unordered_map<int, std::vector<int>> children_;
};

}  // namespace pelmora::ledger
