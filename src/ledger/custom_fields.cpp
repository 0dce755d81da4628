/*
 * Reads and writes the single CustomSet row of a user, field by field through the numbered column
 * names. Loading falls back to defaults, and saving creates the row when it is missing.
 */
#include "ledger/custom_fields.h"

#include <string>

#include "engine/dataset.h"
#include "ledger/ledger_book.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

namespace {
// Column name for field index i: ("Type", 0) gives "Type1".
std::string numbered(const char* name, int i) { return name + std::to_string(i + 1); }
}  // namespace

int CustomFieldSettings::shownCount() const {
    int n = 0;
    for (const CustomFieldSetting& f : fields) n += f.visible ? 1 : 0;
    return n;
}

CustomFieldSettings LoadCustomFieldSettings(int userNum) {
    CustomFieldSettings s;
    engine::Dataset ds;
    // A read failure, an inactive table or no row for the user all give the default settings with
    // exists false. Only the first row is used.
    if (!ui::LoadTable(ds, kCustomSetTable, storage::UserFilter(userNum)) || !ds.active() ||
        ds.isEmpty())
        return s;
    ds.first();
    s.exists = true;
    for (int i = 0; i < kCustomFieldCount; ++i) {
        CustomFieldSetting& f = s.fields[size_t(i)];
        f.name = ds.field(numbered("FieldName", i)).asString();
        f.visible = ds.field(numbered("Visible", i)).asInteger() == 1;
        f.type = ds.field(numbered("Type", i)).asInteger() == kCustomFieldNumber ? kCustomFieldNumber
                                                                                   : kCustomFieldText;
    }
    return s;
}

bool SaveCustomFieldSettings(int userNum, const CustomFieldSettings& settings) {
    engine::Dataset ds;
    if (!ui::LoadTable(ds, kCustomSetTable, storage::UserFilter(userNum)) || !ds.active())
        return false;
    // When there is no row yet, one is appended and tagged with the user's number so later loads
    // find it.
    if (ds.isEmpty()) {
        ds.append();
        ds.field("UserNum").setAsInteger(userNum);
    } else {
        ds.first();
        ds.edit();
    }
    for (int i = 0; i < kCustomFieldCount; ++i) {
        const CustomFieldSetting& f = settings.fields[size_t(i)];
        ds.field(numbered("FieldName", i)).setAsString(f.name);
        ds.field(numbered("Visible", i)).setAsInteger(f.visible ? 1 : 0);
        // Any type other than the number code is written as text.
        ds.field(numbered("Type", i)).setAsInteger(f.type == kCustomFieldNumber ? kCustomFieldNumber : kCustomFieldText);
    }
    ds.post();
    return ui::SaveTable(ds, kCustomSetTable);
}

}  // namespace pelmora::ledger
