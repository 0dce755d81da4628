#pragma once
// Short builders for the field lists of the catalogue files: one call per field, in the
// stored order.

#include <string>
#include <vector>

#include "engine/schema.h"

namespace pelmora::storage::fielddefs {

using engine::FieldDef;
using engine::FieldType;

inline FieldDef S(const char* name, int size) { return {name, FieldType::String, size, false}; }
inline FieldDef I(const char* name) { return {name, FieldType::Integer, 0, false}; }
inline FieldDef SI(const char* name) { return {name, FieldType::SmallInt, 0, false}; }
inline FieldDef Auto(const char* name) { return {name, FieldType::AutoInc, 0, false}; }
inline FieldDef C(const char* name) { return {name, FieldType::Currency, 0, false}; }
inline FieldDef F(const char* name) { return {name, FieldType::Float, 0, false}; }
inline FieldDef D(const char* name) { return {name, FieldType::Date, 0, false}; }
inline FieldDef DT(const char* name) { return {name, FieldType::DateTime, 0, false}; }
inline FieldDef T(const char* name) { return {name, FieldType::Time, 0, false}; }
inline FieldDef Bool(const char* name) { return {name, FieldType::Boolean, 0, false}; }
inline FieldDef Blob(const char* name) { return {name, FieldType::Blob, 0, false}; }
inline FieldDef Memo(const char* name) { return {name, FieldType::Memo, 0, false}; }

// Appends prefix1 ... prefixN as strings of `size` bytes each.
inline void appendNumbered(std::vector<FieldDef>& fields, const char* prefix, int count, int size) {
    for (int i = 1; i <= count; ++i)
        fields.push_back({std::string(prefix) + std::to_string(i), FieldType::String, size, false});
}

// The reminder layout of AlertInfo; the plans (AccountPlan) store it with two fields more.
std::vector<FieldDef> alertFields();

}  // namespace pelmora::storage::fielddefs
