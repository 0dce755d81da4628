/*
 * Provides ASCII case folding, the splitting of semicolon-separated field lists, and the Schema
 * constructor and name lookup. Names are indexed after lowering only A–Z. The constructor rejects
 * names that collide case-insensitively, records the first AutoInc field, and fetches the shared
 * layouts with 1-, 2- and 4-byte ends for its field types.
 */
#include "engine/schema.h"

#include "base/status.h"

namespace pelmora::engine {

// Only A–Z change; every other byte, including non-ASCII, is kept as it is.
std::string asciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> splitFieldList(std::string_view list) {
    std::vector<std::string> out;
    size_t start = 0;
    // The <= lets the loop read the piece after the last semicolon. " a ;; b " gives "a" and "b",
    // and an empty list gives no names; only spaces are trimmed.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view piece = list.substr(start, end - start);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        if (!piece.empty()) out.emplace_back(piece);
        start = end + 1;
    }
    return out;
}

Schema::Schema(std::vector<FieldDef> fields) : fields_(std::move(fields)) {
    for (int i = 0; i < int(fields_.size()); ++i) {
        // "Name" and "NAME" collide and throw.
        if (!byLowerName_.emplace(asciiLower(fields_[size_t(i)].name), i).second)
            throw EngineError("duplicate field name " + fields_[size_t(i)].name);
        // Only the first AutoInc field is recorded; autoInc_ stays negative when there is none.
        if (fields_[size_t(i)].type == FieldType::AutoInc && autoInc_ < 0) autoInc_ = i;
    }
    std::vector<FieldType> types;
    types.reserve(fields_.size());
    for (const FieldDef& fd : fields_) types.push_back(fd.type);
    short_ = &RowLayout::of(types, 1);
    compact_ = &RowLayout::of(types, 2);
    wide_ = &RowLayout::of(types, 4);
}

int Schema::indexOf(std::string_view name) const {
    auto it = byLowerName_.find(asciiLower(name));
    // Returns -1 for an unknown name; case is ignored.
    return it == byLowerName_.end() ? -1 : it->second;
}

}  // namespace pelmora::engine
