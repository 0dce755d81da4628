#pragma once
// Common ground of the budget tests: a data file with the tables budgets read and write, scripted
// seams, a logged-in user, and rows written straight into the tables.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <optional>
#include <string>

#include "engine/dataset.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/table_rows.h"

namespace pelmora::budgets::test {

using engine::Dataset;
using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

class BudgetTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const char* t : {"HappenType", "Quorvex", "Budget", "BudgetManage", "BudgetDetail"})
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
    static constexpr int kOtherUser = 2;
    pelmora::test::ScopedSeams seams;

    // One category; its OrderNum is its id unless given. Returns the id.
    static int category(const QString& name, const QString& type, int parent = 0, int user = kUser,
                        std::optional<int> order = {}) {
        const int id = pelmora::test::appendRow("HappenType", [&](Dataset& ds) {
            ds.field("TypeName").setAsString(name);
            ds.field("Type").setAsString(type);
            ds.field("ParentNodeID").setAsInteger(parent);
            ds.field("UserNum").setAsInteger(user);
        });
        pelmora::test::editRow("HappenType", id, [&](Dataset& ds) { ds.field("OrderNum").setAsInteger(order.value_or(id)); });
        return id;
    }

    // One ledger row of the category.
    static void entry(int categoryId, const QDate& day, double money, const QString& type = QStringLiteral("支出"),
                      int user = kUser) {
        pelmora::test::appendRow("Quorvex", [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("HappenTypeNum").setAsInteger(categoryId);
            ds.field("Type").setAsString(type);
            ds.field("RecordDate").setAsDate(day);
            ds.field("Money").setAsCurrency(money);
        });
    }
};

}  // namespace pelmora::budgets::test
