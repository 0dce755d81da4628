#pragma once
// The parent links of the category tree (HappenType; ids are unique over all users, so no user
// filter): the categories below a category, and the path down to one.
//
// Each call loads the table afresh: a data file without the table gives the empty result without
// a message; a table that cannot be read has been reported by LoadTable ("文件打开出错!") and
// gives the empty result as well.

#include <QString>
#include <unordered_map>
#include <vector>

namespace pelmora::ledger {

// The ids of every category below the given one, depth first (each child followed by its own
// descendants, children in stored order), each id with a comma before and after it: ",7,9,8,".
// Empty text for a leaf or an unknown id. Every id appears once even in damaged data whose
// parent links form a cycle.
QString HappenTypeDescendants(int categoryId);
// The parent links of every category, read once: for work that needs the descendants of many
// categories without loading the table for each.
class CategoryLinks {
public:
    // Reads HappenType. False when it could not be read (LoadTable has reported it); a data file
    // without the table gives no links.
    bool load();
    // The ids HappenTypeDescendants lists, in its order.
    std::vector<int> descendants(int categoryId) const;

private:
    std::unordered_map<int, std::vector<int>> children_;
};
// The TypeName of every category from the top one down to the given one, each followed by
// "-->" ("日常支出-->餐饮-->早餐-->"). Empty text when the id does not exist. The walk up follows
// ParentNodeID while it is greater than 0 and names an existing row; in damaged data whose
// parent links form a cycle it stops at 64 names.
QString HappenTypePath(int categoryId);

}  // namespace pelmora::ledger
