#include "storage/table_access.h"

#include <gtest/gtest.h>

#include <QDir>

#include <QFile>
#include <QTemporaryDir>

#include "base/gbk.h"
#include "engine/zstream.h"
#include "support/failing_files.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "ui/table_reports.h"

namespace pelmora::storage {
namespace {

using engine::FieldDef;
using engine::FieldType;
using platform::Answer;
using platform::MessageKind;

// The six-field ledger layout used by most tests. RecordID is the auto-increment key that add
// reads back after posting, and Type is a string field of size 10.
std::vector<FieldDef> ledgerFields() {
    return {{"RecordID", FieldType::AutoInc, 0},
            {"RecordDate", FieldType::Date, 0},
            {"Type", FieldType::String, 10},
            {"Money", FieldType::Currency, 0},
            {"UserNum", FieldType::Integer, 0},
            {"RecordType", FieldType::Integer, 0}};
}

// Reads the whole file, or returns an empty array when the file cannot be opened. Tests compare
// two reads to prove that a save left the file byte for byte unchanged.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh data file opened as the program's data file, with an empty "Quorvex" table.
class TableAccessTest : public pelmora::test::DataFileTest {
protected:
    // ASSERT_NO_FATAL_FAILURE stops SetUp when the base fixture could not make or open the data
    // file, so EnsureTable never runs without one. The local dataset only supplies the field
    // layout from which EnsureTable creates the table.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFileTest::SetUp());
        Dataset ds;
        ds.setFieldDefs(ledgerFields());
        ui::EnsureTable(ds, "Quorvex", "个人收支管理");
    }

    // Opens dataFilePath again as the program's data file. Tests call it after saving, so the
    // checks that follow start from a fresh open of what was written.
    void reopen() { pelmora::test::openAsDataFile(dataFilePath); }

    // Appends and posts one expense row and returns the RecordID given at posting, which is how
    // tests learn the auto-increment values. RecordType is left unset. In an empty table the first
    // call returns 1.
    int add(Dataset& ds, int user, double money, const char* date = "2024-03-01") {
        ds.append();
        ds.field("RecordDate").setAsString(date);
        ds.field("Type").setAsString("支出");
        ds.field("Money").setAsFloat(money);
        ds.field("UserNum").setAsInteger(user);
        ds.post();
        return ds.field("RecordID").asInteger();
    }

    // Loads the whole table unfiltered into a new dataset and orders it by RecordID, so the ids
    // come back ascending whatever the stored order. EXPECT_TRUE is used because gtest's ASSERT
    // macros cannot appear in a function that returns a value.
    std::vector<int> storedIds() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
        ds.setIndexFieldNames("RecordID");
        std::vector<int> ids;
        for (ds.first(); !ds.eof(); ds.next()) ids.push_back(ds.field("RecordID").asInteger());
        return ids;
    }

    // Scripted seams for the test's lifetime. prompter.asked records each message shown, and
    // prompter.answers supplies the replies to questions.
    test::ScopedSeams seams;
};

// After SetUp the container holds exactly one row: the ledger table with its title, the version
// GetAppVersion derives (see the AppVersion test) and an empty remark.
TEST_F(TableAccessTest, EnsureTableCreatesTheTableOnceWithTitleAndVersion) {
    auto rows = containerDataSet()->containerRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileType, "Quorvex");
    EXPECT_EQ(rows[0].fileTitle, "个人收支管理");
    EXPECT_EQ(rows[0].fileVersion, "2.07");
    EXPECT_EQ(rows[0].remark, "");

    Dataset ds;
    ds.setFieldDefs(ledgerFields());
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    add(ds, 1, 5);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    Dataset again;
    again.setFieldDefs(ledgerFields());
    ui::EnsureTable(again, "Quorvex", "个人收支管理");  // present: nothing happens
    // Only id 1 remains, because EnsureTable left the saved table in place rather than creating it
    // empty again.
    EXPECT_EQ(storedIds(), std::vector<int>{1});
}

// The dataset is built in memory with one row, and its filter UserNum=2 hides that row, so
// recordCount is 0. Loading a table that does not exist reports success yet changes nothing: the
// dataset stays active and keeps its own filter.
TEST_F(TableAccessTest, AMissingTableLeavesTheDatasetExactlyAsItWas) {
    Dataset ds;
    ds.setFieldDefs(ledgerFields());
    ds.createDataSet();
    add(ds, 1, 5);
    ASSERT_TRUE(ds.setFilter(QString("UserNum=2")));
    ASSERT_TRUE(ds.setFiltered(true));
    EXPECT_TRUE(ui::LoadTable(ds, "NoSuchTable", "UserNum=1"));
    EXPECT_TRUE(ds.active());
    EXPECT_EQ(ds.filter(), "UserNum=2");
    EXPECT_EQ(ds.recordCount(), 0);

    // Saving to a missing table fails quietly: the file bytes are unchanged and no message is
    // shown.
    const QByteArray before = fileBytes(dataFilePath);
    EXPECT_FALSE(ui::SaveTable(ds, "NoSuchTable"));
    EXPECT_EQ(fileBytes(dataFilePath), before);
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// Saving merges a filtered dataset into the stored table rather than replacing it. Rows 1, 2 and 3
// belong to users 1, 2 and 2. The user-1 view holds only id 1, deletes it and adds id 4, and the
// save leaves ids 2, 3 and 4.
TEST_F(TableAccessTest, SavingAUserFilteredDatasetKeepsOtherUsersRows) {
    Dataset all;
    ASSERT_TRUE(ui::LoadTable(all, "Quorvex", ""));
    add(all, 1, 1);
    add(all, 2, 2);
    add(all, 2, 3);
    ASSERT_TRUE(ui::SaveTable(all, "Quorvex"));

    Dataset mine;
    ASSERT_TRUE(ui::LoadTable(mine, "Quorvex", "UserNum=1"));
    EXPECT_EQ(mine.recordCount(), 1);
    mine.first();
    mine.del();
    add(mine, 1, 9);
    ASSERT_TRUE(ui::SaveTable(mine, "Quorvex"));
    reopen();
    EXPECT_EQ(storedIds(), (std::vector<int>{2, 3, 4}));
}

// Both datasets load the empty table and add a row before either saves, yet their rows get
// different ids. Each save keeps the rows the other one wrote.
TEST_F(TableAccessTest, TwoDatasetsOfOneTableMergeTheirSavesAndNeverShareAnId) {
    Dataset a, b;
    ASSERT_TRUE(ui::LoadTable(a, "Quorvex", ""));
    ASSERT_TRUE(ui::LoadTable(b, "Quorvex", ""));
    int idA = add(a, 1, 10);
    int idB = add(b, 1, 20);
    EXPECT_NE(idA, idB);
    ASSERT_TRUE(ui::SaveTable(a, "Quorvex"));
    ASSERT_TRUE(ui::SaveTable(b, "Quorvex"));
    EXPECT_EQ(storedIds(), (std::vector<int>{idA, idB}));

    // Each edits a different row; both edits survive, then one deletes what the other edits.
    ASSERT_TRUE(ui::LoadTable(a, "Quorvex", ""));
    ASSERT_TRUE(ui::LoadTable(b, "Quorvex", ""));
    ASSERT_TRUE(a.locate("RecordID", engine::Value(idA)));
    a.edit();
    a.field("Money").setAsFloat(11);
    a.post();
    ASSERT_TRUE(b.locate("RecordID", engine::Value(idB)));
    b.edit();
    b.field("Money").setAsFloat(21);
    b.post();
    // The saves run in the opposite order to the edits, and each keeps the other's edited row:
    // after reopening, a's row has 11 and b's row has 21.
    ASSERT_TRUE(ui::SaveTable(b, "Quorvex"));
    ASSERT_TRUE(ui::SaveTable(a, "Quorvex"));
    reopen();
    Dataset check;
    ASSERT_TRUE(ui::LoadTable(check, "Quorvex", ""));
    ASSERT_TRUE(check.locate("RecordID", engine::Value(idA)));
    EXPECT_DOUBLE_EQ(check.field("Money").asFloat(), 11);
    ASSERT_TRUE(check.locate("RecordID", engine::Value(idB)));
    EXPECT_DOUBLE_EQ(check.field("Money").asFloat(), 21);
}

// Ids 1 to 3 are given and id 3 is deleted before saving. After reopening, the next row still gets
// 4, so the counter outlives the deleted row.
TEST_F(TableAccessTest, AutoIncrementValuesAreNeverGivenTwiceAlsoAfterReCreation) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    for (int i = 0; i < 3; ++i) add(ds, 1, i);
    ds.last();
    ds.del();  // id 3 was given and is gone
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    reopen();
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    EXPECT_EQ(add(ds, 1, 4), 4);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));

    // Emptying the table by creating it anew (as the year-end carry-over does) keeps counting.
    ds.close();
    // After close, createDataSet gives an empty dataset. Saving it replaces the stored rows, yet
    // the next add gets 5.
    ds.createDataSet();
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    EXPECT_TRUE(storedIds().empty());
    EXPECT_EQ(add(ds, 1, 5), 5);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    reopen();
    Dataset fresh;
    fresh.setFieldDefs(ledgerFields());
    fresh.createDataSet();  // never loaded: replaces the table, the stored counter still wins
    ASSERT_TRUE(ui::SaveTable(fresh, "Quorvex"));
    ASSERT_TRUE(ui::LoadTable(fresh, "Quorvex", ""));
    // fresh now holds the counter read from the table, so it continues at 6 after 5.
    EXPECT_EQ(add(fresh, 1, 6), 6);
}

// A filter of blanks loads unfiltered. One with leading blanks is applied and kept exactly as
// given. An unparsable one fails the load, leaves the dataset inactive and shows one open-error
// warning.
TEST_F(TableAccessTest, FilterTextsBlankLeadingBlanksAndInvalid) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    add(ds, 1, 1);
    add(ds, 2, 2);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));

    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "   "));
    EXPECT_FALSE(ds.filtered());
    EXPECT_EQ(ds.recordCount(), 2);
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "  UserNum=2"));
    EXPECT_TRUE(ds.filtered());
    EXPECT_EQ(ds.filter(), "  UserNum=2");
    EXPECT_EQ(ds.recordCount(), 1);

    EXPECT_FALSE(ui::LoadTable(ds, "Quorvex", "UserNum = = 1"));
    EXPECT_FALSE(ds.active());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[0].text, "文件打开出错!");
}

// Each table is saved straight through the container, bypassing SaveTable, with the compression
// flag that does not match it. Both loads then fail, and the repeated ledger load adds no second
// warning.
TEST_F(TableAccessTest, ATableStoredWithTheOtherCompressionIsAnOpenError) {
    Dataset notes;
    notes.setFieldDefs({{"RecordID", FieldType::AutoInc, 0}, {"Text", FieldType::Memo, 0}});
    ui::EnsureTable(notes, "NoteMainNew", "家庭记事");
    notes.append();
    notes.field("Text").setAsString("记事");
    notes.post();
    // The notes are stored plain and the ledger compressed: each written the other way.
    ASSERT_TRUE(containerDataSet()->save(notes, "NoteMainNew", true));
    Dataset ledger;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", ""));
    ledger.append();
    ledger.post();
    ASSERT_TRUE(containerDataSet()->save(ledger, "Quorvex", false));
    reopen();

    Dataset ds;
    EXPECT_FALSE(ui::LoadTable(ds, "NoteMainNew", ""));
    EXPECT_FALSE(ds.active());
    EXPECT_FALSE(ui::LoadTable(ds, "Quorvex", ""));
    // Once per table, with the table's title.
    EXPECT_FALSE(ui::LoadTable(ds, "Quorvex", ""));
    pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {"家庭记事", "个人收支管理"});
}

// Damage of every stored part: the table fails to load with one message, nothing aborts, and
// other tables still load.
TEST_F(TableAccessTest, ADamagedTableIsOneOpenErrorNotACrash) {
    // Each statement damages one stored part. The ledger's FileContent is overwritten in two
    // bytes, emptied or set to null. Its SegmentMap is set to one byte or to null. Or the shared
    // segment table loses its last segment, has every content shortened by a byte, or has every
    // content replaced.
    const char* damages[] = {
        "UPDATE CDS_PDAData SET FileContent = substr(FileContent,1,10) || x'00FF' || "
        "substr(FileContent,13) WHERE FileType='Quorvex'",
        "UPDATE CDS_PDAData SET FileContent = x'' WHERE FileType='Quorvex'",
        "UPDATE CDS_PDAData SET FileContent = NULL WHERE FileType='Quorvex'",
        "UPDATE CDS_PDAData SET SegmentMap = x'01' WHERE FileType='Quorvex'",
        "UPDATE CDS_PDAData SET SegmentMap = NULL WHERE FileType='Quorvex'",
        "DELETE FROM CDS_Segment WHERE SegmentID = (SELECT max(SegmentID) FROM CDS_Segment)",
        "UPDATE CDS_Segment SET Content = substr(Content,1,length(Content)-1)",
        "UPDATE CDS_Segment SET Content = x'789C030000000001'",
    };
    // n numbers the files, so each damage gets its own fresh data file in the temporary directory.
    int n = 0;
    for (const char* damage : damages) {
        SCOPED_TRACE(damage);
        dataFilePath = dir.filePath(QStringLiteral("damaged%1.FDB").arg(++n));
        ASSERT_TRUE(CreateContainerFile(dataFilePath));
        reopen();
        Dataset ds, other;
        ds.setFieldDefs(ledgerFields());
        other.setFieldDefs(ledgerFields());
        ui::EnsureTable(ds, "Quorvex", "个人收支管理");
        ui::EnsureTable(other, "TransferDetail", "转帐明细");
        // TransferDetail is saved before the ledger, so both tables have stored parts in the same
        // file when the damage is applied.
        add(other, 1, 7);
        ASSERT_TRUE(ui::SaveTable(other, "TransferDetail"));
        add(ds, 1, 1);
        add(ds, 2, 2);
        ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
        ASSERT_TRUE(containerDataSet()->execSql(damage));
        reopen();
        // Messages from setup are cleared, so only those from the two loads below are counted.
        seams.prompter.asked.clear();
        // The full check finds every one of them before anything is loaded.
        EXPECT_EQ(containerDataSet()->verify().code(), Status::Code::Corrupt);
        EXPECT_FALSE(ui::LoadTable(ds, "Quorvex", ""));
        EXPECT_FALSE(ui::LoadTable(ds, "Quorvex", "UserNum=1"));
        pelmora::test::expectDamagedTableWarnings(seams.prompter.texts(), {"个人收支管理"});
        // The CDS_Segment statements have no FileType condition and can reach the other table's
        // segments too. The other table is therefore checked only when the damage was confined to
        // the ledger's container row.
        if (std::string(damage).find("CDS_Segment") == std::string::npos) {
            Dataset check;
            EXPECT_TRUE(ui::LoadTable(check, "TransferDetail", ""));
            EXPECT_EQ(check.recordCount(), 1);
        }
    }
}

// 5000 rows fill more than one segment. The header and each segment are separate zlib streams;
// decompressing them in order and joining the results gives the table packet, which loads back to
// all 5000 rows.
TEST_F(TableAccessTest, StoredPartsAreZlibStreamsThatJoinToThePacket) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    for (int i = 0; i < 5000; ++i) add(ds, 1 + i % 3, i * 0.01);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    StoredTable stored;
    ASSERT_TRUE(containerDataSet()->readStored("Quorvex", stored));
    EXPECT_GT(stored.segments.size(), 1u);
    QByteArray raw;
    ASSERT_TRUE(ZDecompressStream(QByteArray::fromStdString(stored.header), raw));
    for (const std::string& segment : stored.segments) {
        QByteArray part;
        ASSERT_TRUE(ZDecompressStream(QByteArray::fromStdString(segment), part));
        raw += part;
    }
    Dataset viaPacket;
    ASSERT_TRUE(viaPacket.loadFromPacket(std::string_view(raw.constData(), size_t(raw.size()))));
    EXPECT_EQ(viaPacket.recordCount(), 5000);
    EXPECT_TRUE(containerDataSet()->verify());
}

// A one-row change replaces the one segment holding the row; a save without real changes, or
// with values set to what they were, leaves the file byte for byte as it was.
TEST_F(TableAccessTest, ASaveWritesOnlyTheSegmentsWhoseRowsChanged) {
    // 3000 rows give at least five segments. Editing one row (RecNo 1500) must change exactly one
    // segment key, with the number of segments unchanged.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    for (int i = 0; i < 3000; ++i) add(ds, 1, i);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    // Decodes the stored segment map and returns its segment keys in order, so two calls can be
    // compared position by position.
    auto segmentKeys = [] {
        std::vector<int64_t> keys;
        StoredTable stored;
        SegmentMap map;
        EXPECT_TRUE(containerDataSet()->readStored("Quorvex", stored));
        EXPECT_TRUE(decodeSegmentMap(stored.map, stored.row, map));
        for (const SegmentRef& ref : map.segments) keys.push_back(ref.key);
        return keys;
    };
    const std::vector<int64_t> before = segmentKeys();
    ASSERT_GE(before.size(), 5u);

    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    ds.setRecNo(1500);
    ds.edit();
    ds.field("Money").setAsFloat(-1);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    const std::vector<int64_t> after = segmentKeys();
    ASSERT_EQ(after.size(), before.size());
    int replaced = 0;
    for (size_t i = 0; i < before.size(); ++i) replaced += before[i] != after[i];
    EXPECT_EQ(replaced, 1);

    // A save right after the successful one must leave the file bytes equal to this copy. So must
    // a pass that writes each Money back unchanged.
    const QByteArray file = fileBytes(dataFilePath);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("Money").setAsFloat(ds.field("Money").asFloat());
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    EXPECT_EQ(fileBytes(dataFilePath), file);
    reopen();
    // After reopening, the edited row is the only one with negative Money, so the change held
    // through the one replaced segment.
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "Money < 0"));
    EXPECT_EQ(ds.recordCount(), 1);
}

// Row i belongs to user 1 + i%2 and has Money i%200. Since 200 is even, user-1 rows have even
// Money, each value 15 times. The big filter takes Money 150 to 198, which is 25 values times 15,
// giving 375 rows.
TEST_F(TableAccessTest, LoadsWithAFilterSeeEveryChangeSavedSinceTheLastLoadWithIt) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    for (int i = 0; i < 3000; ++i) add(ds, 1 + i % 2, i % 200);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    const QString big = "UserNum=1 And Money >= 150";
    const QString small = "UserNum=1 And Money < 10";
    // The ids a filter should show, by testing every stored row here.
    auto wanted = [](double low, double high) {
        Dataset all;
        EXPECT_TRUE(ui::LoadTable(all, "Quorvex", ""));
        std::vector<int> ids;
        for (all.first(); !all.eof(); all.next())
            if (all.field("UserNum").asInteger() == 1 && all.field("Money").asFloat() >= low &&
                all.field("Money").asFloat() < high)
                ids.push_back(all.field("RecordID").asInteger());
        return ids;
    };
    auto shown = [](const QString& filter) {
        Dataset view;
        EXPECT_TRUE(ui::LoadTable(view, "Quorvex", filter));
        std::vector<int> ids;
        for (view.first(); !view.eof(); view.next()) ids.push_back(view.field("RecordID").asInteger());
        return ids;
    };
    EXPECT_EQ(shown(big), wanted(150, 1e9));
    EXPECT_EQ(shown(small), wanted(-1e9, 10));
    // A dataset kept open and loaded again, as a window reloads its view.
    Dataset kept;
    ASSERT_TRUE(ui::LoadTable(kept, "Quorvex", big));
    auto ids = [](Dataset& view) {
        std::vector<int> out;
        for (view.first(); !view.eof(); view.next()) out.push_back(view.field("RecordID").asInteger());
        return out;
    };

    // Rows join and leave both views in some segments; the others stay as stored.
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    const int money = ds.fieldIndex("Money");
    // setFloatAt takes a 0-based index, so row 1000 is user 1 with Money 0. setRecNo is 1-based,
    // so RecNo 1161 is row 1160, user 1 with Money 160. Big gains row 1000 and the new 190 row and
    // loses RecNo 1161 and RecNo 2161, so it stays at 375.
    ds.setFloatAt(1000, money, 160);  // a row of user 1 with 0 joins the big view
    ds.setFloatAt(1200, money, 5);    // one with 0 stays in the small one
    ds.setRecNo(1161);                // one with 160 leaves the big view
    ds.edit();
    ds.field("Money").setAsFloat(1);
    ds.post();
    ds.setRecNo(2161);  // and one with 160 goes
    ds.del();
    add(ds, 1, 190);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    EXPECT_EQ(shown(big), wanted(150, 1e9));
    EXPECT_EQ(shown(small), wanted(-1e9, 10));
    EXPECT_EQ(shown(big).size(), 375u);
    // kept loads again with the same filter and must see every change that ds saved since kept's
    // previous load.
    ASSERT_TRUE(ui::LoadTable(kept, "Quorvex", big));
    EXPECT_EQ(ids(kept), wanted(150, 1e9));
    // Its own unsaved change is dropped by the next load.
    kept.first();
    kept.edit();
    kept.field("Money").setAsFloat(1);
    kept.post();
    ASSERT_TRUE(ui::LoadTable(kept, "Quorvex", big));
    EXPECT_EQ(ids(kept), wanted(150, 1e9));
    // Unfiltered, kept holds all 3000 rows, because one row was deleted and one added.
    ASSERT_TRUE(ui::LoadTable(kept, "Quorvex", ""));
    EXPECT_EQ(kept.recordCount(), 3000);
}

// UserNum=2 selects rows with i%3 == 1, and Money < 30 keeps i = 1, 4, …, 28: 10 rows. Turning the
// filter off still shows 10, since only the matching rows were loaded.
TEST_F(TableAccessTest, LoadMatchingRowsHoldsOnlyThoseRowsAndSavesItsChangesLikeAnyLoad) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    for (int i = 0; i < 1200; ++i) add(ds, 1 + i % 3, i);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));

    Dataset few;
    ASSERT_TRUE(ui::LoadMatchingRows(few, "Quorvex", "UserNum=2 And Money < 30"));
    EXPECT_EQ(few.recordCount(), 10);
    ASSERT_TRUE(few.setFiltered(false));
    EXPECT_EQ(few.recordCount(), 10);
    few.first();
    few.edit();
    few.field("Money").setAsFloat(-1);
    few.post();
    // Row 1's Type is set from GBK bytes; the Type filter further down finds that row by the same
    // text.
    few.setBytesAt(1, few.fieldIndex("Type"), gbk::fromUnicode(QStringLiteral("改名")));
    few.last();
    few.del();
    add(few, 2, 5);
    // One row deleted and one added leave 1200 stored rows, so the 1190 rows that few never loaded
    // are kept.
    ASSERT_TRUE(ui::SaveTable(few, "Quorvex"));
    EXPECT_EQ(storedIds().size(), 1200u);
    // Money < 0 finds the edited first row. The added row is the only user-2 row with Money 5,
    // because i = 5 belongs to user 3.
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "Money < 0 Or (UserNum=2 And Money=5)"));
    EXPECT_EQ(ds.recordCount(), 2);
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "Type='改名'"));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.field("UserNum").asInteger(), 2);

    // A blank or invalid filter loads as LoadTable does.
    ASSERT_TRUE(ui::LoadMatchingRows(few, "Quorvex", " "));
    EXPECT_EQ(few.recordCount(), 1200);
    EXPECT_FALSE(ui::LoadMatchingRows(few, "Quorvex", "UserNum = = 1"));
    EXPECT_FALSE(few.active());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"文件打开出错!"});
}

// Storage shows nothing itself: each failure comes back as its Status, and the ui layer tells it
// with the texts the user is shown (a damaged table once while the file is open).
TEST_F(TableAccessTest, StorageReturnsItsFailuresAndTheUiLayerTellsThem) {
    // The storage calls return Status codes and the prompter stays empty. Writes made to fail give
    // IoError, also inside WriteInOneUnit and for a delete. A damaged table gives Corrupt, and an
    // invalid filter gives a failure.
    Dataset ds;
    ASSERT_TRUE(ReadTable(ds, "Quorvex", "").isOk());
    add(ds, 1, 1);
    ASSERT_TRUE(WriteTable(ds, "Quorvex").isOk());
    add(ds, 1, 2);
    pelmora::test::failSavesOf("Quorvex");
    const Status written = WriteTable(ds, "Quorvex");
    EXPECT_EQ(written.code(), Status::Code::IoError);
    EXPECT_EQ(WriteInOneUnit([&] { return WriteTable(ds, "Quorvex"); }).code(),
              Status::Code::IoError);
    ASSERT_TRUE(ds.locate("Money", engine::Value(1.0)));
    EXPECT_EQ(DeleteCurrentAndWrite(ds, "Quorvex").code(), Status::Code::IoError);
    pelmora::test::allowSaves();
    Dataset filtered;
    const Status badFilter = ReadTable(filtered, "Quorvex", "UserNum = = 1");
    EXPECT_FALSE(badFilter.isOk());
    pelmora::test::damageTable(dataFilePath, "Quorvex");
    Dataset damaged;
    const Status unreadable = ReadTable(damaged, "Quorvex", "");
    EXPECT_EQ(unreadable.code(), Status::Code::Corrupt);
    EXPECT_FALSE(damaged.active());
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join(" | ").toStdString();

    // Saved and Loaded turn the statuses into messages: a write error, the open-error warning for
    // the bad filter, and one damaged-table warning, although the unreadable status is reported
    // twice.
    EXPECT_FALSE(ui::Saved(written));
    EXPECT_FALSE(ui::Loaded(badFilter, "Quorvex"));
    EXPECT_FALSE(ui::Loaded(unreadable, "Quorvex"));
    EXPECT_FALSE(ui::Loaded(unreadable, "Quorvex"));
    ASSERT_EQ(seams.prompter.asked.size(), 3u) << "the damaged table is told once";
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    // The error text is exactly WriteFailedMessage built from the data file's path and the failed
    // status.
    EXPECT_EQ(seams.prompter.asked[0].text,
              WriteFailedMessage(containerDataSet()->path(), written));
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据文件写入失败，本次修改没有保存！"));
    EXPECT_EQ(seams.prompter.asked[1].kind, MessageKind::Warning);
    EXPECT_EQ(seams.prompter.asked[1].text, "文件打开出错!");
    pelmora::test::expectDamagedTableWarnings({seams.prompter.asked[2].text}, {"个人收支管理"});
}

// An empty view returns false before asking anything. Answering No keeps the row and returns
// false. Answering Yes deletes and saves it.
TEST_F(TableAccessTest, DeleteCurrentAndSaveAsksAndSaves) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "UserNum=5"));
    EXPECT_FALSE(ui::DeleteCurrentAndSave(ds, "Quorvex", true));  // empty view: no question
    EXPECT_TRUE(seams.prompter.asked.empty());

    add(ds, 5, 1);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    seams.prompter.answers = {Answer::No};
    EXPECT_FALSE(ui::DeleteCurrentAndSave(ds, "Quorvex", true));
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(seams.prompter.asked.back().text, "您确信要删除当前记录吗？");
    EXPECT_EQ(seams.prompter.asked.back().kind, MessageKind::Confirmation);

    seams.prompter.answers = {Answer::Yes};
    EXPECT_TRUE(ui::DeleteCurrentAndSave(ds, "Quorvex", true));
    reopen();
    EXPECT_TRUE(storedIds().empty());
}

// A delete whose save fails reports it, returns false and shows the row again, current, with
// the dataset's filter and order: it holds what is stored, and no later save deletes the row.
TEST_F(TableAccessTest, ADeleteWhoseSaveFailsLeavesTheRowShownAndStored) {
    // Ordered by Money, the user-5 view shows doomed (2) before first (3). User 6's row is stored
    // but filtered out.
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", "UserNum=5"));
    ASSERT_TRUE(ds.setIndexFieldNames("Money").isOk());
    const int first = add(ds, 5, 3);
    const int doomed = add(ds, 5, 2);
    add(ds, 6, 1);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    ASSERT_TRUE(ds.locate("RecordID", engine::Value(doomed)));

    {
        // FailingFiles makes file writes fail as a full disk for this block only, so the save
        // after the confirmed delete fails.
        test::FailingFiles full(test::DiskFull());
        seams.prompter.answers = {Answer::Yes};
        EXPECT_FALSE(ui::DeleteCurrentAndSave(ds, "Quorvex", true));
    }
    ASSERT_EQ(seams.prompter.asked.size(), 2u) << "the question and one error";
    EXPECT_EQ(seams.prompter.asked[1].kind, MessageKind::Error);
    EXPECT_TRUE(seams.prompter.asked[1].text.contains(QStringLiteral("磁盘已满")));
    // The row is back: no pending changes, two rows, doomed current and still first in Money
    // order.
    EXPECT_FALSE(ds.hasChanges());
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field("RecordID").asInteger(), doomed);
    ds.first();
    EXPECT_EQ(ds.field("RecordID").asInteger(), doomed) << "still in Money order";
    ds.next();
    EXPECT_EQ(ds.field("RecordID").asInteger(), first);

    add(ds, 5, 4);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    reopen();
    // Four rows are stored, the three saved at first and the new one, so the row whose delete
    // failed is still there.
    EXPECT_EQ(storedIds().size(), 4u) << "the later save did not delete the row";
}

TEST_F(TableAccessTest, AFailedWriteKeepsTheChangesInMemoryAndTheFileAtItsLastState) {
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, "Quorvex", ""));
    add(ds, 1, 1);
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));
    // A full disk: the database may not grow by a single page.
    ASSERT_TRUE(containerDataSet()->execSql("PRAGMA max_page_count = 1"));
    // 2000 more rows need new pages, so the save fails. The changes stay in memory: 2001 rows,
    // with pending changes.
    for (int i = 0; i < 2000; ++i) add(ds, 1, i);
    EXPECT_FALSE(ui::SaveTable(ds, "Quorvex"));
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    // The message shows the path with the platform's native separators.
    const QString file = QDir::toNativeSeparators(dataFilePath);
    EXPECT_EQ(seams.prompter.asked[0].text, "数据文件写入失败，本次修改没有保存！\n不能写入的文件：" + file +
                                                "\n原因：磁盘已满，数据文件不能再增大。");
    EXPECT_EQ(ds.recordCount(), 2001);
    EXPECT_TRUE(ds.hasChanges());
    // A retry of the changes the user was told of fails without another message.
    EXPECT_FALSE(WriteTable(ds, "Quorvex").isOk());
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(ds.hasChanges());

    // A data file that may not be written says so.
    ASSERT_TRUE(containerDataSet()->execSql("PRAGMA max_page_count = 1000000"));
    // query_only makes SQLite refuse every write, which the message reports as a file or folder
    // that cannot be written.
    ASSERT_TRUE(containerDataSet()->execSql("PRAGMA query_only = 1"));
    EXPECT_FALSE(ui::SaveTable(ds, "Quorvex"));
    EXPECT_EQ(seams.prompter.asked.back().text, "数据文件写入失败，本次修改没有保存！\n不能写入的文件：" + file +
                                                    "\n原因：数据文件或它所在的文件夹不能写入。");
    ASSERT_TRUE(containerDataSet()->execSql("PRAGMA query_only = 0"));
    // The changes held since the first failure are saved once writes are allowed again.
    ASSERT_TRUE(ui::SaveTable(ds, "Quorvex"));  // the same changes, saved later
    reopen();
    EXPECT_EQ(storedIds().size(), 2001u);
}

// A UnitOfWork spans both saves. Leaving its scope without commit undoes both in the file, while
// each dataset keeps its rows as unsaved changes.
TEST_F(TableAccessTest, AUnitOfWorkSavesSeveralTablesTogetherOrNotAtAll) {
    Dataset transfers;
    transfers.setFieldDefs(ledgerFields());
    ui::EnsureTable(transfers, "TransferDetail", "转帐明细");
    Dataset ledger;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", ""));
    ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", ""));
    {
        UnitOfWork unit(*containerDataSet());
        add(ledger, 1, 1);
        add(transfers, 1, 1);
        ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
        ASSERT_TRUE(ui::SaveTable(transfers, "TransferDetail"));
        // Leaving without commit rolls both back.
    }
    EXPECT_TRUE(ledger.hasChanges());
    EXPECT_TRUE(transfers.hasChanges());
    reopen();
    EXPECT_TRUE(storedIds().empty());

    // Reloading drops the rolled-back rows from memory, so after the commit each table holds
    // exactly one row.
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", ""));
    ASSERT_TRUE(ui::LoadTable(transfers, "TransferDetail", ""));
    {
        UnitOfWork unit(*containerDataSet());
        add(ledger, 1, 1);
        add(transfers, 1, 1);
        ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
        ASSERT_TRUE(ui::SaveTable(transfers, "TransferDetail"));
        ASSERT_TRUE(unit.commit());
    }
    // A save that is committed clears the dataset's pending changes.
    EXPECT_FALSE(ledger.hasChanges());
    reopen();
    EXPECT_EQ(storedIds().size(), 1u);
    Dataset check;
    ASSERT_TRUE(ui::LoadTable(check, "TransferDetail", ""));
    EXPECT_EQ(check.recordCount(), 1);
}

// Opening a missing file gives IoError. A text file is refused and leaves the pointer empty.
// CreateContainerFile on an existing path reports success but keeps the file's contents.
TEST(DataFileOpen, MissingAndForeignFilesAreRefused) {
    QTemporaryDir dir;
    std::unique_ptr<DataFile> file;
    EXPECT_EQ(DataFile::open(dir.filePath("none.FDB"), file).code(), Status::Code::IoError);
    QFile text(dir.filePath("text.FDB"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a data file, only some text that is long enough to look like one");
    text.close();
    EXPECT_FALSE(DataFile::open(text.fileName(), file));
    EXPECT_FALSE(file);
    // An existing file is never overwritten by creation.
    EXPECT_TRUE(CreateContainerFile(text.fileName()));
    EXPECT_EQ(fileBytes(text.fileName()).left(7), "this is");
}

TEST(AppVersion, DerivedFromTheFileVersion) {
    const std::pair<const char*, const char*> cases[] = {
        {"2.0.7.0", "2.07"}, {"3.1.2.5", "3.12"}, {"2.0", "2"}, {"7", ""}, {"", ""}};
    for (const auto& [file, app] : cases) EXPECT_EQ(AppVersionOf(file), app) << file;
    EXPECT_EQ(GetExeVersionText(), "2.0.7.0");
    EXPECT_EQ(GetAppVersion(), "2.07");
}

// Level codes 1 to 4, 0 and 9 each round-trip the repeated text.
TEST(ZStreams, LevelCodesAndRoundTripThroughTheQtWrappers) {
    QByteArray text = QByteArray("收支管理 ").repeated(1000);
    for (int code : {1, 2, 3, 4, 0, 9}) {
        QByteArray packed = ZCompressStream(text, code);
        // back starts as prefix and the check expects the decompressed text after it, so
        // ZDecompressStream appends to its output.
        QByteArray back = "prefix";
        ASSERT_TRUE(ZDecompressStream(packed, back)) << code;
        EXPECT_EQ(back, "prefix" + text) << code;
    }
    EXPECT_GT(ZCompressStream(text, 1).size(), text.size());  // level 0 stores
    QByteArray out;
    // Bytes that are not a zlib stream make decompression report failure.
    EXPECT_FALSE(ZDecompressStream("not zlib", out));
}

}  // namespace
}  // namespace pelmora::storage
