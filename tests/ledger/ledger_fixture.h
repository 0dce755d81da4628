#pragma once
// Common ground of the ledger tests: a data file with the ledger's tables, scripted seams, a
// logged-in user, and helpers that write rows straight into the tables.

#include <gtest/gtest.h>

#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {

using engine::Dataset;

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

class LedgerTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const char* t : {"HappenType", "Quorvex", "Budget", "FamilyMember", "BankInfo"})
            pelmora::test::createCatalogueTable(t);
        appState() = AppState{};
        appState().CurrentUserNum = kUser;
        appState().LoggedIn = true;
    }
    void TearDown() override {
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    static constexpr int kUser = 1;

    // Appends one category and returns its id; OrderNum is the id unless given.
    static int addCategory(const QString& name, const QString& type, int parent = 0,
                           int user = kUser, std::optional<int> order = {}) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "HappenType", QString()));
        ds.append();
        ds.field("TypeName").setAsString(name);
        ds.field("Type").setAsString(type);
        ds.field("ParentNodeID").setAsInteger(parent);
        ds.field("UserNum").setAsInteger(user);
        ds.post();
        const int id = ds.field("RecordID").asInteger();
        ds.locate("RecordID", engine::Value(id));
        ds.edit();
        ds.field("OrderNum").setAsInteger(order.value_or(id));
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, "HappenType"));
        return id;
    }

    // A ledger row of the category, written straight into Quorvex.
    static void addLedgerRow(int categoryId, const QString& source, int user = kUser) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QStringLiteral(" 1>2 ")));
        ds.append();
        ds.field("UserNum").setAsInteger(user);
        ds.field("HappenTypeNum").setAsInteger(categoryId);
        ds.field("Source").setAsString(source);
        ds.field("Type").setAsString(QStringLiteral("支出"));
        ds.field("Money").setAsCurrency(10);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }

    // The texts of one field of a table's rows that pass the filter, in stored order.
    static QStringList column(const std::string& table, const QString& filter, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        QStringList out;
        if (!ds.active()) return out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field(field).asString();
        return out;
    }

    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::ledger::test
