#pragma once
// A fresh data file opened as the program's data file, with user 1 logged in, for the tests of
// the one-value lookups and the other work on the current user's rows. Tables are created from
// the catalogue only where a test asks for them; rows are written and read back as texts.

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::test {

class UserRowsTest : public DataFileTest {
protected:
    using Texts = std::vector<QString>;
    using StoredRow = std::map<std::string, QString>;

    void SetUp() override {
        savedUser = appState().CurrentUserNum;
        appState().CurrentUserNum = 1;
        DataFileTest::SetUp();
    }
    void TearDown() override {
        DataFileTest::TearDown();
        appState().CurrentUserNum = savedUser;
    }

    // Appends the rows in order, each giving the texts of `fields`, and saves the table.
    static void put(const std::string& table, const std::vector<const char*>& fields,
                    const std::vector<Texts>& rows) {
        engine::Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, table, QString()));
        ASSERT_TRUE(ds.active()) << table;
        for (const Texts& row : rows) {
            ds.append();
            for (size_t i = 0; i < fields.size(); ++i) ds.field(fields[i]).setAsString(row.at(i));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, table));
    }

    // Every stored row of the table as field name → text, in stored order or that of `order`.
    static std::vector<StoredRow> stored(const std::string& table, const std::string& order = {}) {
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        std::vector<StoredRow> out;
        if (!ds.active()) return out;
        if (!order.empty()) {
            EXPECT_TRUE(ds.setIndexFieldNames(order));
        }
        for (ds.first(); !ds.eof(); ds.next()) {
            StoredRow row;
            for (int f = 0; f < ds.dataFieldCount(); ++f)
                row[ds.fieldAt(f).name()] = ds.fieldAt(f).asString();
            out.push_back(std::move(row));
        }
        return out;
    }

    ScopedSeams seams;
    int savedUser = 0;
};

// One lookup of a table of cases: what it is, the call (its result as text) and the result.
struct TextCase {
    const char* what;
    std::function<QString()> call;
    QString expected;
};

}  // namespace pelmora::test
