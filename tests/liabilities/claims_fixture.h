#pragma once
// Common ground of the credit and debt tests: the ledger's tables with two accounts, the tables of
// both sides, and helpers that write claims and movements straight into them.

#include <QStringList>

#include "ledger/account_fixture.h"
#include "liabilities/claims_book.h"
#include "liabilities/claims_rules.h"
#include "liabilities/claims_saving.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities::test {

using engine::Dataset;
using engine::Value;

class ClaimsTest : public ledger::test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* t : {"CreditInfo", "CreditDetail", "CreditPlan", "DebtInfo", "DebtDetail",
                              "DebtPlan", "CustomSet", "BalanceDetail"})
            pelmora::test::createCatalogueTable(t);
        bank = addAccount(QStringLiteral("工行"), 1000);
        cash = addAccount(QStringLiteral("现金"));
    }

    // A claim of the side written straight into its table; its id.
    static int addClaim(ClaimSide side, double opening, std::optional<double> balance = {},
                        int user = kUser) {
        return pelmora::test::appendRow(TermsOf(side).infoTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("CDDate").setAsDate(QDate(2024, 1, 5));
            ds.field("FmailyMemberName").setAsString(QStringLiteral("张三"));
            ds.field("CustomName").setAsString(QStringLiteral("李四"));
            ds.field("CDMoney").setAsCurrency(opening);
            if (balance) ds.field("CDBanlance").setAsCurrency(*balance);
        });
    }
    static int addClaimMovement(ClaimSide side, int claim, const QString& action, double money) {
        return pelmora::test::appendRow(TermsOf(side).detailTable, [&](Dataset& ds) {
            ds.field("CDID").setAsInteger(claim);
            ds.field("Action").setAsString(action);
            ds.field("Money").setAsCurrency(money);
            ds.field("DependDate").setAsDate(QDate(2024, 2, 1));
        });
    }
    static int addClaimPlan(ClaimSide side, int claim, double money) {
        return pelmora::test::appendRow(TermsOf(side).planTable, [&](Dataset& ds) {
            ds.field("CDID").setAsInteger(claim);
            ds.field("ReturnMoney").setAsCurrency(money);
            ds.field("ReturnDate").setAsDate(QDate(2024, 6, 1));
        });
    }
    // The stored balance of a claim.
    static Value storedBalance(ClaimSide side, int claim) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, TermsOf(side).infoTable, QString()));
        if (!ds.locate("RecordID", Value(claim))) return {};
        return ds.field("CDBanlance").value();
    }
    // "CDID Action Money" of every stored movement of the side.
    static QStringList storedMovements(ClaimSide side) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, TermsOf(side).detailTable, QString()));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("CDID").asString() + ' ' + ds.field("Action").asString() + ' ' +
                       ds.field("Money").asString();
        return out;
    }
    static int rowCount(const std::string& table) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        return ds.recordCount();
    }

    // Stores a new row's saves without a ledger entry, as after the answer No, noting the entry
    // proposed (when `proposed` is given).
    static SaveWithEntry noting(std::vector<LinkedProposal>* proposed) {
        return [proposed](const LinkedProposal& p, const std::function<bool()>& saves) {
            if (proposed) proposed->push_back(p);
            return SaveTogether(saves);
        };
    }

    int bank = 0, cash = 0;
};

}  // namespace pelmora::liabilities::test
