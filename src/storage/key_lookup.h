#pragma once
// Finding one row of a table by a key, for the one-value lookups of the modules (a name by its
// code, an alias by its id). Every operation loads its table from the open data file into a
// scratch dataset and frees it before returning, also when an exception passes; nothing is
// cached between calls. Keys are compared exactly (texts byte for byte, numbers by value). When
// the data file does not hold the table yet, a lookup finds nothing without any message; when the
// table cannot be read, LoadTable has already shown "文件打开出错!" and the lookup finds nothing
// as well. An empty text key matches nothing.

#include <QString>
#include <string>
#include <string_view>

#include "engine/dataset.h"

namespace pelmora::storage {

// Loads the table into the scratch dataset; false when the data file lacks it or it could not
// be read (LoadTable has reported the latter).
bool LoadScratch(engine::Dataset& ds, const std::string& table, const QString& filter);

// Moves to the first row of the view whose key field equals the key, compared as the field's
// type holds it. A null key, or one that cannot be a value of the field, matches nothing.
bool SeekKey(engine::Dataset& ds, std::string_view keyField, const engine::Value& key);

// A text key as the tables store it: its GBK bytes.
engine::Value TextKey(const QString& text);

// The result field of the first row of the table (with the filter) whose key equals the key;
// empty text when there is none.
QString LookupText(const std::string& table, const QString& filter, std::string_view keyField,
                   const engine::Value& key, std::string_view resultField);

// The text as the field would store it, so that a code longer than the field still matches
// its own stored copy.
std::string StoredForm(const engine::Field& field, const QString& text);

// True when the view holds a row whose field stores exactly these bytes. Moves the cursor.
bool ViewHolds(engine::Dataset& ds, const engine::Field& field, const std::string& bytes);

}  // namespace pelmora::storage
