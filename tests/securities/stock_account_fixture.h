#pragma once
// Securities accounts over the ledger's accounts: a data file with the account, ledger, transfer
// and securities tables, user 1 logged in, and rows written straight into the tables. Today is
// the scripted clock's 2024-03-15.

#include "ledger/account_fixture.h"
#include "securities/journal_rows.h"
#include "securities/stock_accounts.h"
#include "securities/stock_journal_kinds.h"
#include "support/table_rows.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {

using engine::Dataset;
using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;

class StockAccountTest : public ledger::test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* t :
             {kStockAccountTable, kStockHistoryTable, kStockTransferTable, kStockHoldTable,
              kStockHoldDetailTable, kFundHoldTable, "BalanceDetail"})
            pelmora::test::createCatalogueTable(t);
    }

    // A securities account of the user linked to the bank account; Balance 0 unless none.
    static int addStockAccount(const QString& name, int bank, std::optional<double> balance = 0.0,
                               int user = kUser) {
        return pelmora::test::appendRow(kStockAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("AcountName").setAsString(name);
            if (bank > 0) ds.field("BankAcountID").setAsInteger(bank);
            if (balance) ds.field("Balance").setAsCurrency(*balance);
        });
    }

    // A journal row of the account through the one row writer; returns its id.
    static int addJournal(int account, JournalKind kind, double amount, const QDate& date = today(),
                          const QString& stockType = {}, int user = kUser) {
        return writeJournalRow(account, kind, amount, date, stockType, user);
    }

    // A row of a table whose fields `fill` sets with the given integers.
    static int addRowWith(const char* table,
                          std::initializer_list<std::pair<const char*, int>> fields) {
        return pelmora::test::appendRow(table, [&](Dataset& ds) {
            for (const auto& [name, value] : fields) ds.field(name).setAsInteger(value);
        });
    }

    static engine::Value stockAccountValue(int id, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kStockAccountTable, QString()));
        if (!ds.active() || !ds.locate("RecordID", engine::Value(id))) return {};
        return ds.field(field).value();
    }
};

}  // namespace pelmora::securities::test
