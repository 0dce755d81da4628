#pragma once
// Common ground of the budget tests: the ledger tests' data file, user and seams, with the yearly
// budget tables beside, and ledger rows of any date and amount.

#include <gtest/gtest.h>

#include <QDate>
#include <QString>
#include <optional>

#include "ledger/ledger_fixture.h"
#include "support/table_rows.h"

namespace pelmora::budgets::test {

using engine::Dataset;
using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

class BudgetTest : public ledger::test::LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        for (const char* t : {"BudgetManage", "BudgetDetail"}) pelmora::test::createCatalogueTable(t);
    }

    static constexpr int kOtherUser = 2;

    static int category(const QString& name, const QString& type, int parent = 0, int user = kUser,
                        std::optional<int> order = {}) {
        return addCategory(name, type, parent, user, order);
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
