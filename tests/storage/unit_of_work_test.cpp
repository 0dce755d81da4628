// A unit of work that rolls back leaves every dataset that took part able to save again: the
// file then holds each of its rows once, as the dataset shows them, and the program's store of
// the open file holds what the file holds.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>

#include "storage/data_file.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::storage {
namespace {

using engine::Value;

// "RecordID:Money" of every row, by RecordID.
QStringList rowsOf(Dataset& ds) {
    ds.setIndexFieldNames("RecordID");
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.field("RecordID").asString() + ":" + ds.field("Money").asString();
    return out;
}

class UnitOfWorkTest : public pelmora::test::DataFileTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        pelmora::test::createCatalogueTable("Quorvex");
        pelmora::test::createCatalogueTable("TransferDetail");
        // Two stored rows to change and delete.
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        add(ds, 1);
        add(ds, 2);
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    }

    // A new data file, as SetUp() leaves it, for each case of a table of cases.
    void SetUpAgain() {
        releaseContainerDataSet();
        ASSERT_TRUE(QFile::remove(dataFilePath));
        SetUp();
    }

    static void add(Dataset& ds, double money) {
        ds.append();
        ds.field("UserNum").setAsInteger(1);
        ds.field("Money").setAsCurrency(money);
        ds.post();
    }
    static void setMoney(Dataset& ds, int recordId, double money) {
        ASSERT_TRUE(ds.locate("RecordID", Value(recordId)));
        ds.edit();
        ds.field("Money").setAsCurrency(money);
        ds.post();
    }

    // The table as the program's store of the open file gives it to a new dataset.
    static QStringList storeRows(const std::string& table) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        return rowsOf(ds);
    }
    // The table as a second connection reads it from the file.
    QStringList fileRows(const std::string& table) {
        std::unique_ptr<DataFile> other;
        EXPECT_TRUE(DataFile::open(dataFilePath, other));
        Dataset ds;
        EXPECT_TRUE(other->load(ds, table, true));
        return rowsOf(ds);
    }

    // The dataset's changes: a new row, a changed stored row and a deleted one.
    static void changeLedger(Dataset& ledger) {
        add(ledger, 30);
        setMoney(ledger, 1, 10);
        ASSERT_TRUE(ledger.locate("RecordID", Value(2)));
        ledger.del();
    }

    test::ScopedSeams seams;
};

// Quorvex after changeLedger(): row 2 deleted, row 1 changed, row 3 new.
const QStringList kChangedLedger = {"1:10", "3:30"};
const QStringList kStoredLedger = {"1:1", "2:2"};

// Ways a unit of work fails after (or before) its first save was written.
struct Failure {
    const char* name;
    std::function<void(const QString& path)> arrange;  // before the unit
    std::function<void()> duringUnit;                  // before its saves
    std::function<void()> restore;                     // after it
};

// Makes the commit of the open unit fail: a reference that must hold when the unit commits is
// broken by every save.
void failCommits(const QString&) {
    ASSERT_TRUE(containerDataSet()->execSql(
        "PRAGMA foreign_keys=ON;"
        "CREATE TABLE fk_parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE fk_child (p INTEGER REFERENCES fk_parent(id) DEFERRABLE INITIALLY DEFERRED);"
        "CREATE TRIGGER fail_commit AFTER UPDATE ON CDS_PDAData "
        "BEGIN INSERT INTO fk_child VALUES (42); END;"));
}
void allowCommits() {
    ASSERT_TRUE(containerDataSet()->execSql("DROP TRIGGER fail_commit; DELETE FROM fk_child;"));
}

TEST_F(UnitOfWorkTest, EveryDatasetOfARolledBackUnitSavesAgainAndTheFileHoldsEachRowOnce) {
    // Another program writing the file when the unit begins; it is done before the saves.
    sqlite3* other = nullptr;
    const Failure failures[] = {
        {"a later save fails", [](const QString&) { pelmora::test::failSavesOf("TransferDetail"); },
         [] {}, [] { pelmora::test::allowSaves(); }},
        {"the commit fails", failCommits, [] {}, allowCommits},
        {"the unit cannot begin",
         [&other](const QString& path) {
             ASSERT_TRUE(containerDataSet()->execSql("PRAGMA busy_timeout=0"));
             ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&other] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); },
         [&other] { sqlite3_close(other); }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        ASSERT_NO_FATAL_FAILURE(SetUpAgain());
        Dataset ledger, more, transfers;
        ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QString()));
        ASSERT_TRUE(ui::LoadTable(more, "Quorvex", QString()));
        ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", QString()));
        changeLedger(ledger);
        add(more, 40);
        add(transfers, 5);
        auto saveAll = [&] {
            return ui::SaveTable(ledger, "Quorvex") && ui::SaveTable(more, "Quorvex") &&
                   ui::SaveTable(transfers, "TransferDetail");
        };
        ASSERT_NO_FATAL_FAILURE(f.arrange(dataFilePath));
        EXPECT_FALSE(ui::SaveInOneUnit(
            [&] {
                f.duringUnit();
                return saveAll();
            },
            QStringLiteral("保存失败")));
        ASSERT_NO_FATAL_FAILURE(f.restore());
        EXPECT_EQ(storeRows("Quorvex"), kStoredLedger);
        EXPECT_EQ(fileRows("Quorvex"), kStoredLedger);
        EXPECT_TRUE(fileRows("TransferDetail").isEmpty());

        ASSERT_TRUE(saveAll());
        EXPECT_EQ(rowsOf(ledger), kChangedLedger);
        const QStringList both = {"1:10", "3:30", "4:40"};
        EXPECT_EQ(storeRows("Quorvex"), both);
        EXPECT_EQ(fileRows("Quorvex"), both);
        EXPECT_EQ(storeRows("TransferDetail"), QStringList({"1:5"}));
        EXPECT_EQ(fileRows("TransferDetail"), QStringList({"1:5"}));
    }
}

TEST_F(UnitOfWorkTest, AFailedCommitIsReportedOnceWithTheDataFileAndTheReason) {
    Dataset ledger;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QString()));
    add(ledger, 30);
    ASSERT_NO_FATAL_FAILURE(failCommits(dataFilePath));
    EXPECT_FALSE(ui::SaveInOneUnit([&] { return ui::SaveTable(ledger, "Quorvex"); },
                               QStringLiteral("保存失败，数据未作改动。")));
    ASSERT_NO_FATAL_FAILURE(allowCommits());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    const QString text = seams.prompter.asked[0].text;
    const QString head = QStringLiteral("保存失败，数据未作改动。\n不能写入的文件：") +
                         QDir::toNativeSeparators(dataFilePath) + QStringLiteral("\n原因：");
    EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
    EXPECT_GT(text.size(), head.size() + 1) << "the reason is named";
    EXPECT_EQ(storeRows("Quorvex"), kStoredLedger);
}

TEST_F(UnitOfWorkTest, ChangesMadeAfterASaveOfTheUnitOutliveItsRollback) {
    const std::pair<const char*, const char*> failingSaves[] = {
        {"another table's save fails", "TransferDetail"},
        {"the same dataset's next save fails", "Quorvex"},
    };
    for (const auto& [name, failing] : failingSaves) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(SetUpAgain());
        Dataset ledger, transfers;
        ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QString()));
        ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", QString()));
        add(ledger, 30);
        add(transfers, 5);
        EXPECT_FALSE(ui::SaveInOneUnit(
            [&] {
                if (!ui::SaveTable(ledger, "Quorvex")) return false;
                setMoney(ledger, 1, 10);
                ledger.locate("RecordID", Value(2));
                ledger.del();
                // Made inside the unit, the trigger goes with its rollback.
                pelmora::test::failSavesOf(failing);
                return ui::SaveTable(failing == std::string("Quorvex") ? ledger : transfers, failing);
            },
            QStringLiteral("保存失败")));
        EXPECT_TRUE(ledger.hasChanges());
        ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
        EXPECT_EQ(rowsOf(ledger), kChangedLedger);
        EXPECT_EQ(storeRows("Quorvex"), kChangedLedger);
        EXPECT_EQ(fileRows("Quorvex"), kChangedLedger);
    }
}

TEST_F(UnitOfWorkTest, ARowRenumberedByARolledBackSaveKeepsItsLaterChangeAndPendingEdit) {
    Dataset ledger, later;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QString()));
    ASSERT_TRUE(ui::LoadTable(later, "Quorvex", QString()));
    add(ledger, 30);
    // A row posted later but saved first: the earlier row is stored under a new row number.
    add(later, 40);
    ASSERT_TRUE(ui::SaveTable(later, "Quorvex"));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::failSavesOf("TransferDetail"));
    Dataset transfers;
    ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", QString()));
    add(transfers, 5);
    EXPECT_FALSE(ui::SaveInOneUnit(
        [&] {
            if (!ui::SaveTable(ledger, "Quorvex")) return false;
            setMoney(ledger, 3, 31);
            ledger.edit();
            ledger.field("Money").setAsCurrency(32);
            return ui::SaveTable(transfers, "TransferDetail");
        },
        QStringLiteral("保存失败")));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::allowSaves());
    ledger.post();
    ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
    const QStringList expected = {"1:1", "2:2", "3:32", "4:40"};
    EXPECT_EQ(storeRows("Quorvex"), expected);
    EXPECT_EQ(fileRows("Quorvex"), expected);
}

TEST_F(UnitOfWorkTest, ADatasetSavingAgainAfterARollbackWritesOnlyItsOwnFields) {
    auto setRemark = [](Dataset& ds, const QString& remark) {
        ASSERT_TRUE(ds.locate("RecordID", Value(1)));
        ds.edit();
        ds.field("Remark").setAsString(remark);
        ds.post();
    };
    // Money and Remark of row 1, from the store and from the file.
    auto stored = [this](bool fromFile) {
        std::unique_ptr<DataFile> other;
        Dataset ds;
        if (fromFile) {
            EXPECT_TRUE(DataFile::open(dataFilePath, other));
            EXPECT_TRUE(other->load(ds, "Quorvex", true));
        } else {
            EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", QString()));
        }
        EXPECT_TRUE(ds.locate("RecordID", Value(1)));
        return ds.field("Money").asString() + ":" + ds.field("Remark").asString();
    };
    Dataset money, remarks, later;
    ASSERT_TRUE(ui::LoadTable(money, "Quorvex", QString()));
    ASSERT_TRUE(ui::LoadTable(remarks, "Quorvex", QString()));
    ASSERT_TRUE(ui::LoadTable(later, "Quorvex", QString()));
    setRemark(remarks, QStringLiteral("甲"));
    ASSERT_TRUE(ui::SaveTable(remarks, "Quorvex"));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::failSavesOf("TransferDetail"));
    Dataset transfers;
    ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", QString()));
    add(transfers, 5);
    setMoney(money, 1, 10);
    EXPECT_FALSE(ui::SaveInOneUnit(
        [&] { return ui::SaveTable(money, "Quorvex") && ui::SaveTable(transfers, "TransferDetail"); },
        QStringLiteral("保存失败")));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::allowSaves());
    EXPECT_EQ(stored(false), QStringLiteral("1:甲"));
    // Another remark is saved before the money is saved again: the money's save keeps it.
    setRemark(later, QStringLiteral("乙"));
    ASSERT_TRUE(ui::SaveTable(later, "Quorvex"));
    ASSERT_TRUE(ui::SaveTable(money, "Quorvex"));
    EXPECT_EQ(stored(false), QStringLiteral("10:乙"));
    EXPECT_EQ(stored(true), QStringLiteral("10:乙"));
    EXPECT_EQ(money.field("Remark").asString(), QStringLiteral("乙"));
}

}  // namespace
}  // namespace pelmora::storage
