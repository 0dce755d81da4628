#pragma once
// Accounts, ledger rows and transfer booking rows written straight into the tables, for the
// account, transfer and statement tests. Today is the scripted clock's 2024-03-15.

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/ledger_fixture.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger::test {

class AccountTest : public LedgerTest {
protected:
    void SetUp() override {
        LedgerTest::SetUp();
        for (const char* t : {"AccountManage", "TransferInfo", "TransferDetail"})
            pelmora::test::createCatalogueTable(t);
    }

    static QDate today() { return QDate(2024, 3, 15); }

    // An account with the alias and opening amount; OrderNum = its id; not yet computed.
    static int addAccount(const QString& alias, double opening = 0, int user = kUser,
                          const QString& kind = {}) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kAccountTable, QString()));
        ds.append();
        ds.field("AccountAlias").setAsString(alias);
        ds.field("Money").setAsCurrency(opening);
        ds.field("UserNum").setAsInteger(user);
        ds.field("OpenAccountDate").setAsDate(QDate(2020, 1, 1));
        if (!kind.isEmpty()) ds.field("AccountType").setAsString(kind);
        ds.post();
        const int id = ds.field("RecordID").asInteger();
        ds.edit();
        ds.field("OrderNum").setAsInteger(id);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, kAccountTable));
        return id;
    }

    // A ledger row of the account; returns its id.
    static int addMovement(int account, const QString& type, double money, const QDate& date,
                           std::optional<int> recordType = {}, const std::string& table = kQuorvexTable,
                           int transferId = 0) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        ds.append();
        ds.field("UserNum").setAsInteger(kUser);
        ds.field("Account").setAsString(QString::number(account));
        ds.field("Type").setAsString(type);
        ds.field("Money").setAsCurrency(money);
        ds.field("RecordDate").setAsDate(date);
        ds.field("Source").setAsString(table == kQuorvexTable ? QStringLiteral("工资") : QStringLiteral("转帐"));
        if (recordType) ds.field("RecordType").setAsInteger(*recordType);
        if (table != kQuorvexTable) ds.field("TransferID").setAsInteger(transferId);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, table));
        const int id = ds.field("RecordID").asInteger();
        return id;
    }
    static int addBooking(int account, const QString& type, double money, const QDate& date,
                          int transferId = 0) {
        return addMovement(account, type, money, date, 4, kTransferDetailTable, transferId);
    }

    // A field of the account's stored row.
    static engine::Value accountValue(int id, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kAccountTable, QString()));
        if (!ds.locate("RecordID", engine::Value(id))) return {};
        return ds.field(field).value();
    }
    static void setAccountField(int id, const char* field, const engine::Value& v) {
        setRowField(kAccountTable, id, field, v);
    }
    // Writes one field of a stored row of a table, found by its RecordID.
    static void setRowField(const std::string& table, int id, const char* field, const engine::Value& v) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, table, QString()));
        ASSERT_TRUE(ds.locate("RecordID", engine::Value(id)));
        ds.edit();
        ds.field(field).setValue(v);
        ds.post();
        ASSERT_TRUE(ui::SaveTable(ds, table));
    }

};

}  // namespace pelmora::ledger::test
