// The data file gives its free pages back: after a large import and after deleting half of the
// rows the file is within 15 % of the size VACUUM would give it, and a file of an earlier
// version that kept its free pages is rebuilt once by compact() and then gives them back too.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFileInfo>
#include <functional>

#include "storage/data_file.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"

namespace pelmora::storage {
namespace {

constexpr int kRows = 20000;
constexpr double kAllowedGrowth = 1.15;

class DataFileSpaceTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        pelmora::test::createCatalogueTable("Quorvex");
    }

    static DataFile& file() { return *containerDataSet(); }

    // Rows of different texts and amounts, so that their segments do not shrink to nothing.
    static void importRows() {
        Dataset ds;
        ASSERT_TRUE(LoadTable(ds, "Quorvex", QString()));
        for (int i = 0; i < kRows; ++i) {
            ds.append();
            ds.field("UserNum").setAsInteger(1 + i % 3);
            ds.field("Money").setAsCurrency(i * 1.37);
            ds.field("RecordDate").setAsDateTime(40000 + i / 7);
            ds.field("Remark").setAsString(QStringLiteral("第%1笔 %2").arg(i).arg(i * 7919 % 100003));
            ds.post();
        }
        ASSERT_TRUE(SaveTable(ds, "Quorvex"));
    }

    // Deletes the rows `chosen` picks by their position and saves.
    static void deleteRows(const std::function<bool(int)>& chosen) {
        Dataset ds;
        ASSERT_TRUE(LoadTable(ds, "Quorvex", QString()));
        ds.first();
        for (int i = 0; !ds.eof(); ++i) {
            if (chosen(i)) ds.del();
            else ds.next();
        }
        ASSERT_TRUE(SaveTable(ds, "Quorvex"));
    }

    static int storedRows() {
        Dataset ds;
        EXPECT_TRUE(LoadTable(ds, "Quorvex", QString()));
        return ds.recordCount();
    }

    // The data file's size over the size of a VACUUMed copy of it.
    double growthOverVacuumed() {
        const QString copy = dir.filePath(QStringLiteral("vacuumed.FDB"));
        EXPECT_TRUE(file().snapshotTo(copy));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        return double(QFileInfo(dataFilePath).size()) / double(QFileInfo(copy).size());
    }
};

TEST_F(DataFileSpaceTest, FileStaysNearItsVacuumedSizeAfterImportAndDeletingHalf) {
    const struct {
        const char* what;
        std::function<bool(int)> chosen;
    } cases[] = {
        {"every other row (every segment rewritten)", [](int i) { return i % 2 == 0; }},
        {"the first half (segments dropped)", [](int i) { return i < kRows / 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        releaseContainerDataSet();
        ASSERT_TRUE(QFile::remove(dataFilePath));
        ASSERT_NO_FATAL_FAILURE(SetUp());

        ASSERT_NO_FATAL_FAILURE(importRows());
        EXPECT_LE(growthOverVacuumed(), kAllowedGrowth);
        ASSERT_NO_FATAL_FAILURE(deleteRows(c.chosen));
        EXPECT_LE(growthOverVacuumed(), kAllowedGrowth);
        pelmora::test::openAsDataFile(dataFilePath);
        EXPECT_EQ(storedRows(), kRows / 2);
    }
}

TEST_F(DataFileSpaceTest, FileThatKeptFreePagesIsRebuiltOnceAndThenGivesThemBack) {
    // A file as earlier versions made it: SQLite keeps every freed page inside it.
    ASSERT_TRUE(file().execSql("PRAGMA auto_vacuum=NONE; VACUUM;"));
    ASSERT_NO_FATAL_FAILURE(importRows());
    ASSERT_NO_FATAL_FAILURE(deleteRows([](int i) { return i % 2 == 0; }));
    EXPECT_GT(growthOverVacuumed(), kAllowedGrowth);

    ASSERT_TRUE(file().compact());
    EXPECT_LE(growthOverVacuumed(), kAllowedGrowth);
    EXPECT_EQ(storedRows(), kRows / 2);

    ASSERT_NO_FATAL_FAILURE(deleteRows([](int i) { return i % 2 == 0; }));
    EXPECT_LE(growthOverVacuumed(), kAllowedGrowth);
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(storedRows(), kRows / 4);
}

TEST_F(DataFileSpaceTest, CompactWaitsForAnOpenUnitOfWork) {
    UnitOfWork unit(file());
    EXPECT_EQ(file().compact().code(), Status::Code::Busy);
}

}  // namespace
}  // namespace pelmora::storage
