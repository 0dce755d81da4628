#include "storage/key_lookup.h"

#include "base/gbk.h"
#include "storage/table_access.h"

namespace pelmora::storage {

using engine::Field;
using engine::Value;

bool LoadScratch(Dataset& ds, const std::string& table, const QString& filter) {
    return LoadTable(ds, table, filter) && ds.active();
}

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

QString LookupText(const std::string& table, const QString& filter, std::string_view keyField,
                   const Value& key, std::string_view resultField) {
    Dataset ds;
    if (!LoadScratch(ds, table, filter) || !SeekKey(ds, keyField, key)) return QString();
    return ds.field(resultField).asString();
}

std::string StoredForm(const Field& field, const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    return field.size() > 0 ? std::string(gbk::cutBytes(bytes, size_t(field.size()))) : bytes;
}

bool ViewHolds(Dataset& ds, const Field& field, const std::string& bytes) {
    for (ds.first(); !ds.eof(); ds.next())
        if (field.asBytes() == bytes) return true;
    return false;
}

}  // namespace pelmora::storage
