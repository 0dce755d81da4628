/*
 * Puts a key into the form a table stores and finds it. SeekKey coerces the key to the key field's
 * type before locate. TextKey and StoredForm give a text's GBK bytes, and StoredForm cuts them to
 * the field's size when it has one. ViewHolds scans every row, comparing those bytes.
 */
#include "storage/key_lookup.h"

#include "base/gbk.h"

namespace pelmora::storage {

using engine::Field;
using engine::Dataset;
using engine::Value;

bool SeekKey(Dataset& ds, std::string_view keyField, const Value& key) {
    const Field field = ds.field(keyField);
    Value want;
    try {
        want = Dataset::coerce(key, field.type(), 0);
    } catch (const EngineError&) {
        return false;
    }
    return !want.isNull() && ds.locate(keyField, want);
}

Value TextKey(const QString& text) { return Value(gbk::fromUnicode(text)); }

std::string StoredForm(const Field& field, const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    // A size of 0 or less keeps every byte.
    return field.size() > 0 ? std::string(gbk::cutBytes(bytes, size_t(field.size()))) : bytes;
}

bool ViewHolds(Dataset& ds, const Field& field, const std::string& bytes) {
    for (ds.first(); !ds.eof(); ds.next())
        if (field.asBytes() == bytes) return true;
    return false;
}

}  // namespace pelmora::storage
