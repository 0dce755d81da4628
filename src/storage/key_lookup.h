#pragma once
// Finding one row of a table by a key, for the one-value lookups of the modules (a name by its
// code, an alias by its id), which load their table into a scratch dataset with ui::LoadScratch
// or ui::LookupText (ui/table_reports.h). Keys are compared exactly (texts byte for byte, numbers
// by value). An empty text key matches nothing.

#include <QString>
#include <string>
#include <string_view>

#include "engine/dataset.h"

namespace pelmora::storage {

// Moves to the first row of the view whose key field equals the key, compared as the field's
// type holds it. A null key, or one that cannot be a value of the field, matches nothing.
bool SeekKey(engine::Dataset& ds, std::string_view keyField, const engine::Value& key);

// A text key as the tables store it: its GBK bytes.
engine::Value TextKey(const QString& text);

// The text as the field would store it, so that a code longer than the field still matches
// its own stored copy.
std::string StoredForm(const engine::Field& field, const QString& text);

// True when the view holds a row whose field stores exactly these bytes. Moves the cursor.
bool ViewHolds(engine::Dataset& ds, const engine::Field& field, const std::string& bytes);

}  // namespace pelmora::storage
