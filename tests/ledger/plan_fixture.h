#pragma once
// Common ground of the plan tests: the account tests' data file with the plan tables, and two
// accounts of the user, 工行 and 现金.

#include "ledger/account_fixture.h"

namespace pelmora::ledger::test {

class PlanTablesTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* t : {"AccountPlan", "FinancePlan", "TransferPlan"}) pelmora::test::createCatalogueTable(t);
        bank = addAccount(QStringLiteral("工行"));
        cash = addAccount(QStringLiteral("现金"));
    }

    int bank = 0, cash = 0;
};

}  // namespace pelmora::ledger::test
