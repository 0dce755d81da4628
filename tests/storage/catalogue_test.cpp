/*
 * Tests the table catalogue: checkedTables() lists, in a fixed order, the tables the check visits,
 * isKnownTable() also accepts some tables outside that list, and tableDef() throws EngineError for
 * a name it does not know. Every listed definition has to build an engine::Schema, give a size to
 * its string fields only, make no field required and index only fields it has.
 */
#include "storage/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "base/status.h"

namespace pelmora::storage {
namespace {

using engine::FieldType;

TEST(Catalogue, VisitsTheFiftyEightTablesInOrderAndKnowsTheOthers) {
    const auto& tables = checkedTables();
    ASSERT_EQ(tables.size(), 58u);
    EXPECT_EQ(tables.front().fileType, "AccountManage");
    EXPECT_EQ(tables[3].fileType, "Quorvex");
    EXPECT_EQ(tables.back().fileType, "InsuranceDetail");
    // These tables are known to the catalogue but are never visited by the check.
    for (const char* own : {"UserLogin", "DataManage", "GoodsManage", "Onloan"}) {
        EXPECT_TRUE(isKnownTable(own)) << own;
        for (const auto& t : tables) EXPECT_NE(t.fileType, own);
    }
    EXPECT_FALSE(isKnownTable("quorvex"));  // names are exact
    EXPECT_THROW(tableDef("NoSuchTable"), EngineError);
}

TEST(Catalogue, EveryDefinitionIsUsable) {
    std::set<std::string> titles;
    for (const auto& t : checkedTables()) {
        SCOPED_TRACE(t.fileType);
        EXPECT_FALSE(t.title.empty());
        // rfind with position 0 returns 0 only when the dataset name starts with "CDS_".
        EXPECT_EQ(t.datasetName.rfind("CDS_", 0), 0u);
        ASSERT_FALSE(t.fields.empty());
        engine::Schema schema(t.fields);  // throws on a duplicate field name
        for (const auto& f : t.fields) {
            // A field has a positive size exactly when it is a string field.
            EXPECT_EQ(f.type == FieldType::String, f.size > 0) << f.name;
            EXPECT_FALSE(f.required) << f.name;
        }
        for (const auto& idx : t.indexes)
            for (const auto& name : engine::splitFieldList(idx.fields))
                EXPECT_GE(schema.indexOf(name), 0) << idx.name;
    }
}

TEST(Catalogue, TheLedgerHasItsStoredLayout) {
    const TableDef& q = tableDef("Quorvex");
    EXPECT_EQ(q.title, "个人收支管理");
    ASSERT_EQ(q.fields.size(), 31u);
    EXPECT_EQ(q.fields[0].name, "RecordID");
    EXPECT_EQ(q.fields[0].type, FieldType::AutoInc);
    EXPECT_EQ(q.fields[5].name, "Remark");
    EXPECT_EQ(q.fields[5].size, 500);
    ASSERT_EQ(q.indexes.size(), 1u);
    EXPECT_EQ(q.indexes[0].fields, "RecordDate");
}

}  // namespace
}  // namespace pelmora::storage
