#pragma once
// Field and index definitions of a table.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/row_layout.h"
#include "engine/value.h"

namespace pelmora::engine {

struct FieldDef {
    std::string name;  // ASCII field name as the tables define it ("RecordID", "Money")
    FieldType type = FieldType::String;
    int size = 0;  // GBK byte limit of String fields; 0 for the others
    bool required = false;
    bool operator==(const FieldDef&) const = default;
};

// A stored (named) index: field names separated by ";" and, of those, the descending ones and
// the text fields compared without letter case. Packets store the first three; the case option
// is for indexes added at run time.
struct IndexDef {
    std::string name;
    std::string fields;
    std::string descFields;
    std::string caseInsFields = {};
    bool operator==(const IndexDef&) const = default;
};

// The data fields of a table, in their stored order. Immutable once built; shared between the
// store and every dataset that holds rows of the table.
class Schema {
public:
    explicit Schema(std::vector<FieldDef> fields);

    int count() const { return int(fields_.size()); }
    const FieldDef& at(int i) const { return fields_[size_t(i)]; }
    const std::vector<FieldDef>& fields() const { return fields_; }
    // Field position by name, matched without regard to ASCII letter case; -1 when absent.
    int indexOf(std::string_view name) const;
    // Position of the auto-increment field, -1 when the table has none.
    int autoIncField() const { return autoInc_; }
    // The layout of a new row (row_layout.h): compact, with the narrowest ends its tail allows,
    // unless its tail is past the compact limit or one of its integers past its type's range.
    const RowLayout& rowLayout(size_t tailBytes, bool wideIntegers) const {
        if (tailBytes > RowLayout::kCompactTailLimit || wideIntegers) return *wide_;
        return tailBytes > RowLayout::kShortTailLimit ? *compact_ : *short_;
    }
    const RowLayout& compactLayout() const { return *compact_; }

    bool operator==(const Schema& o) const { return fields_ == o.fields_; }

private:
    std::vector<FieldDef> fields_;
    std::unordered_map<std::string, int> byLowerName_;
    int autoInc_ = -1;
    const RowLayout* short_ = nullptr;
    const RowLayout* compact_ = nullptr;
    const RowLayout* wide_ = nullptr;
};

using SchemaPtr = std::shared_ptr<const Schema>;

std::string asciiLower(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Splits "RecordDate;RecordID" into its names, blanks trimmed, empty pieces dropped.
std::vector<std::string> splitFieldList(std::string_view list);

}  // namespace pelmora::engine
