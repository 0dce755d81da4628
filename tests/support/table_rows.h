#pragma once
// Rows written straight into the tables of the open data file, for the tests that set up what the
// code under test reads: any one row, a family member, the user's custom-field settings.

#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "engine/dataset.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::test {

// Appends one row to `table`, `fill` setting its fields, saves the table and returns the row's
// RecordID (0 in a table without one). The test fails when the table cannot be read or written.
inline int appendRow(const std::string& table, const std::function<void(engine::Dataset&)>& fill) {
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, table, QString())) << table;
    if (!ds.active()) return 0;
    ds.append();
    fill(ds);
    ds.post();
    EXPECT_TRUE(ui::SaveTable(ds, table)) << table;
    return ds.fieldIndex("RecordID") >= 0 ? ds.field("RecordID").asInteger() : 0;
}

// Changes the row with that RecordID, `change` setting its fields, and saves the table. The test
// fails when there is no such row or the table cannot be read or written.
inline void editRow(const std::string& table, int recordId, const std::function<void(engine::Dataset&)>& change) {
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, table, QString())) << table;
    if (!ds.active() || !ds.locate("RecordID", engine::Value(recordId))) {
        ADD_FAILURE() << table << " has no row " << recordId;
        return;
    }
    ds.edit();
    change(ds);
    ds.post();
    EXPECT_TRUE(ui::SaveTable(ds, table)) << table;
}

// A family member of the user; returns its id.
inline int addFamilyMember(const QString& name, int user) {
    return appendRow("FamilyMember", [&](engine::Dataset& ds) {
        ds.field("MemberName").setAsString(name);
        ds.field("UserNum").setAsInteger(user);
    });
}

// One custom field as the user's CustomSet row stores it: Visible, Type (none leaves it empty)
// and FieldName.
struct StoredCustomField {
    int visible = 0;
    std::optional<int> type;
    QString name;
};

// Writes the user's CustomSet row with the five fields.
inline void writeCustomSet(int user, const std::array<StoredCustomField, 5>& fields) {
    appendRow("CustomSet", [&](engine::Dataset& ds) {
        ds.field("UserNum").setAsInteger(user);
        for (size_t i = 0; i < fields.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            ds.field("Visible" + n).setAsInteger(fields[i].visible);
            if (fields[i].type) ds.field("Type" + n).setAsInteger(*fields[i].type);
            ds.field("FieldName" + n).setAsString(fields[i].name);
        }
    });
}

}  // namespace pelmora::test
