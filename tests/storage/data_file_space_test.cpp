// The data file gives its free pages back: after a large import and after deleting half of the
// rows the file is within 15 % of the size VACUUM would give it, and a file of an earlier
// version that kept its free pages is rebuilt once by compact() and then gives them back too. A
// save that rewrites every segment puts the fresh ones into the pages of those it replaces.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QFileInfo>
#include <functional>
#include <vector>

#include "storage/data_file.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "ui/table_reports.h"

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
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        for (int i = 0; i < kRows; ++i) {
            ds.append();
            ds.field("UserNum").setAsInteger(1 + i % 3);
            ds.field("Money").setAsCurrency(i * 1.37);
            ds.field("RecordDate").setAsDateTime(40000 + i / 7);
            ds.field("Remark").setAsString(QStringLiteral("第%1笔 %2").arg(i).arg(i * 7919 % 100003));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }

    // Deletes the rows `chosen` picks by their position and saves.
    static void deleteRows(const std::function<bool(int)>& chosen) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        ds.first();
        for (int i = 0; !ds.eof(); ++i) {
            if (chosen(i)) ds.del();
            else ds.next();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }

    static int storedRows() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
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
        int kept;
    } cases[] = {
        {"every other row (every segment kept, listing its rows gone)", [](int i) { return i % 2 == 0; }, kRows / 2},
        {"four rows of five (every segment rewritten)", [](int i) { return i % 5 != 0; }, kRows / 5},
        {"the first half (segments dropped)", [](int i) { return i < kRows / 2; }, kRows / 2},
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
        EXPECT_EQ(storedRows(), c.kept);
    }
}

// Every row's amount changed, as a back-dated entry changes every running balance after it.
TEST_F(DataFileSpaceTest, SaveThatRewritesEverySegmentReusesTheirPagesAndNumbersThemOnward) {
    ASSERT_NO_FATAL_FAILURE(importRows());
    // The segment keys as committed, read from a copy of the file.
    const auto segmentKeys = [this] {
        const QString copy = dir.filePath(QStringLiteral("keys.FDB"));
        QFile::remove(copy);
        EXPECT_TRUE(file().snapshotTo(copy));
        std::vector<int64_t> keys;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_open(copy.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_prepare_v2(db, "SELECT SegmentID FROM CDS_Segment ORDER BY SegmentID", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return keys;
    };
    const std::vector<int64_t> before = segmentKeys();
    const DataFile::SpaceUse imported = file().spaceUse();
    ASSERT_FALSE(before.empty());

    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("Money").setAsCurrency(ds.field("Money").asFloat() + 0.01);
        ds.post();
    }
    {
        UnitOfWork unit(file());
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
        // Before any vacuum could run: the fresh segments took the pages the replaced ones freed.
        const DataFile::SpaceUse rewritten = file().spaceUse();
        EXPECT_LE(rewritten.pages, imported.pages + 2);
        EXPECT_LT(rewritten.freePages * 10, rewritten.pages);
        ASSERT_TRUE(unit.commit());
    }

    const std::vector<int64_t> after = segmentKeys();
    ASSERT_EQ(after.size(), before.size());
    // Fresh segments are numbered on from the highest key the file held.
    EXPECT_EQ(after.front(), before.back() + 1);
    EXPECT_EQ(after.back(), before.back() + int64_t(before.size()));
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(storedRows(), kRows);
}

TEST_F(DataFileSpaceTest, FileThatKeptFreePagesIsRebuiltOnceAndThenGivesThemBack) {
    // A file as earlier versions made it: SQLite keeps every freed page inside it.
    ASSERT_TRUE(file().execSql("PRAGMA auto_vacuum=NONE; VACUUM;"));
    ASSERT_NO_FATAL_FAILURE(importRows());
    // Four rows of every five deleted: every segment is written anew and the old ones' pages
    // are freed.
    const auto fourOfFive = [](int i) { return i % 5 != 0; };
    ASSERT_NO_FATAL_FAILURE(deleteRows(fourOfFive));
    EXPECT_GT(growthOverVacuumed(), kAllowedGrowth);

    ASSERT_TRUE(file().compact());
    EXPECT_LE(growthOverVacuumed(), kAllowedGrowth);
    EXPECT_EQ(storedRows(), kRows / 5);

    // Rebuilt, the file gives free pages back: it keeps at most a quarter of itself free. (The
    // file is so small here that the eight pages it may always keep are a large share of it.)
    ASSERT_NO_FATAL_FAILURE(deleteRows(fourOfFive));
    const DataFile::SpaceUse use = file().spaceUse();
    EXPECT_LE(use.freePages * 4, use.pages);
    EXPECT_LT(use.freePages, 16);
    pelmora::test::openAsDataFile(dataFilePath);
    EXPECT_EQ(storedRows(), kRows / 25);
}

TEST_F(DataFileSpaceTest, CompactWaitsForAnOpenUnitOfWork) {
    UnitOfWork unit(file());
    EXPECT_EQ(file().compact().code(), Status::Code::Busy);
}

}  // namespace
}  // namespace pelmora::storage
