#pragma once
// A data file with the address book's tables, the two sexes, and helpers that store groups and
// contacts straight into it and read back what is stored.

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "base/gbk.h"
#include "contacts/contact_rules.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "support/table_rows.h"

namespace pelmora::contacts::test {

class ContactsTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        for (const char* table :
             {kCustomerInfoTable, kCustomerGroupTable, kCustomerFieldNameTable, kSexDicTable})
            pelmora::test::createCatalogueTable(table);
        for (const auto& [num, name] : {std::pair{0, "男"}, std::pair{1, "女"}})
            pelmora::test::appendRow(kSexDicTable, [&](engine::Dataset& ds) {
                ds.field("SexNum").setAsInteger(num);
                ds.field("SexName").setAsString(QString::fromUtf8(name));
            });
    }

    // A group of the user; returns its GroupID.
    static int addGroup(const QString& name, int parent = 0, int user = 1) {
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kCustomerGroupTable, QString()));
        ds.append();
        ds.field("GroupName").setAsString(name);
        ds.field("ParentGroupID").setAsInteger(parent);
        ds.field("GroupType").setAsInteger(1);
        ds.field("UserNum").setAsInteger(user);
        ds.post();
        EXPECT_TRUE(ui::SaveTable(ds, kCustomerGroupTable));
        return ds.field("GroupID").asInteger();
    }

    // A contact of the group; `fill` may set more fields. Returns its RecordID.
    static int addContact(const QString& name, int group, int user = 1,
                          const std::function<void(engine::Dataset&)>& fill = {}) {
        return pelmora::test::appendRow(kCustomerInfoTable, [&](engine::Dataset& ds) {
            ds.field("UserName").setAsString(name);
            ds.field("GroupID").setAsInteger(group);
            ds.field("UserNum").setAsInteger(user);
            if (fill) fill(ds);
        });
    }

    // "field|field|…" of every stored contact of the user, in RecordID order.
    static QStringList stored(const QStringList& fields, int user = 1) {
        engine::Dataset ds;
        EXPECT_TRUE(
            ui::LoadTable(ds, kCustomerInfoTable, QStringLiteral("UserNum=%1").arg(user)));
        ds.setIndexFieldNames("RecordID");
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList row;
            for (const QString& f : fields) row << ds.field(f.toStdString()).asString();
            rows << row.join(u'|');
        }
        return rows;
    }

    // The names the list shows, in its order.
    static QStringList shown(engine::Dataset& list) {
        QStringList names;
        for (int pos = 0; pos < list.recordCount(); ++pos) {
            const engine::Value v = list.valueAt(pos, list.fieldIndex("UserName"));
            names << (v.isBytes() ? gbk::toUnicode(v.bytes()) : QString());
        }
        return names;
    }

    pelmora::test::ScopedSeams seams;
};

}  // namespace pelmora::contacts::test
