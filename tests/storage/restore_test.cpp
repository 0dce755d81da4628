// The restore trusts nothing of the archive: it reads only the data file's entry, within limits,
// under a name of its own, checks it fully before anything is replaced, leaves nothing in
// Data/Temp, and a failure leaves the data file in use as it was, byte for byte.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "backup_fixture.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "support/failing_files.h"
#include "support/zip_parts.h"

namespace pelmora::storage::test {
namespace {

bool tempIsEmpty() {
    return QDir(appState().DataPath + "Temp")
        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void putLe32(QByteArray& b, qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(uint8_t(v >> (8 * i)));
}

// An archive of one entry whose headers (local and central) state `stated` as its size, whatever
// its deflated bytes hold.
QByteArray withStatedSize(const QByteArray& archive, uint32_t stated) {
    QByteArray out = archive;
    const qsizetype local = out.indexOf("PK\x03\x04");
    const qsizetype central = out.indexOf("PK\x01\x02");
    EXPECT_GE(local, 0);
    EXPECT_GT(central, local);
    putLe32(out, local + 22, stated);
    putLe32(out, central + 24, stated);
    return out;
}

// The data file's bytes with one byte inside a segment of the table flipped (a segment's bytes
// are found in the file and changed in the middle).
QByteArray withSegmentByteFlipped(const QByteArray& file, const StoredTable& stored) {
    const std::string& segment = stored.segments.back();
    EXPECT_GT(segment.size(), 40u);
    const QByteArray needle = QByteArray::fromStdString(segment.substr(8, 24));
    const qsizetype at = file.indexOf(needle);
    EXPECT_GE(at, 0);
    QByteArray out = file;
    out[at + 12] = char(out[at + 12] ^ 0x10);
    return out;
}

using RestoreTest = BackupTest;

// Archives that cannot be restored leave the data file as it was, open, say why, and leave
// nothing in Data/Temp.
TEST_F(RestoreTest, ArchivesThatCannotBeTrustedAreRefusedWithTheDataFileUntouched) {
    const QString good = programDir.filePath("good.FBK");
    ASSERT_TRUE(BackupOpenDataFile(good));
    ZipParts goodParts;
    ASSERT_TRUE(readZipParts(good, goodParts));
    const QByteArray goodData = goodParts[0].second;
    StoredTable notes;
    ASSERT_TRUE(containerDataSet()->readStored("NoteMain", notes));
    const QByteArray damagedData = withSegmentByteFlipped(goodData, notes);
    ASSERT_NE(damagedData, goodData);

    const QString scratch = programDir.filePath("scratch.zip");
    ASSERT_TRUE(writeZipParts(scratch, {{"FinanceData.FDB", goodData}}));
    const QByteArray statedBomb = withStatedSize(bytesOf(scratch), 0xFFFFFFF0u);
    ASSERT_TRUE(writeZipParts(scratch, {{"FinanceData.FDB", QByteArray(8 << 20, '\0')}}));
    const QByteArray actualBomb = withStatedSize(bytesOf(scratch), 4096);
    ZipParts many{{"FinanceData.FDB", goodData}};
    for (int i = 1; i < 10000; ++i) many.push_back({"note" + std::to_string(i) + ".txt", "x"});
    QByteArray damagedZip = bytesOf(good);
    damagedZip[damagedZip.size() / 2] = char(damagedZip[damagedZip.size() / 2] ^ 0x55);
    QByteArray cutData = goodData;
    cutData.truncate(cutData.size() - 4096);

    const struct {
        const char* name;
        ZipParts parts;  // empty: the bytes below
        QByteArray bytes;
    } cases[] = {
        {"a damaged archive", {}, damagedZip},
        {"not an archive", {}, "PK but nothing else"},
        {"a text file", {{"FinanceData.FDB", "just a text file"}}, {}},
        {"a data file cut short", {{"FinanceData.FDB", cutData}}, {}},
        {"neither name", {{"Other.FDB", goodData}}, {}},
        {"a byte flipped inside a segment", {{"FinanceData.FDB", damagedData}}, {}},
        {"a stated size past the limit", {}, statedBomb},
        {"more bytes than the stated size", {}, actualBomb},
        {"10,000 entries", many, {}},
        {"a damaged data file beside a good one named like a scratch file",
         {{"FinanceData.FDB", damagedData}, {"FinanceData.FDB.part", goodData}},
         {}},
        {"only a file named like a scratch file", {{"FinanceData.FDB.part", goodData}}, {}},
        {"a parent folder", {{"../FinanceData.FDB", goodData}}, {}},
        {"a parent folder beside a good entry",
         {{"FinanceData.FDB", goodData}, {"../../outside.txt", "evil"}},
         {}},
    };
    const QByteArray before = bytesOf(dataFile());
    const std::string tables = everyTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.asked.clear();
        const QString archive = programDir.filePath("restore.FBK");
        if (c.parts.empty())
            writeBytes(archive, c.bytes);
        else
            ASSERT_TRUE(writeZipParts(archive, c.parts));

        EXPECT_FALSE(told([&] { return RestoreDataFile(archive); }).ok());

        ASSERT_FALSE(seams.prompter.asked.empty());
        EXPECT_TRUE(seams.prompter.asked.back().text.startsWith("数据恢复操作失败！"));
        // The reason is said, in the extraction's box or after the failure's title.
        EXPECT_GT(seams.prompter.texts().join("").size(), QString("数据恢复操作失败！").size() + 4);
        EXPECT_TRUE(bytesOf(dataFile()) == before);
        ASSERT_NE(containerDataSet(), nullptr);
        EXPECT_TRUE(everyTable() == tables);
        EXPECT_TRUE(tempIsEmpty());
        EXPECT_FALSE(QFileInfo::exists(programDir.filePath("outside.txt")));
        EXPECT_EQ(filesIn(dataPath()), QStringList{"FinanceData.FDB"});
    }
}

// Only the data file's entry is read, into a file of its own: entries named like scratch files
// change nothing of what is restored.
TEST_F(RestoreTest, OnlyTheDataFilesEntryIsExtractedUnderANameOfItsOwn) {
    const QString snapshot = programDir.filePath("snapshot.FDB");
    ASSERT_TRUE(containerDataSet()->snapshotTo(snapshot));
    const std::string atSnapshot = everyTable();
    addRows("Budget", 10, "later");
    const QString archive = programDir.filePath("extra.FBK");
    ASSERT_TRUE(writeZipParts(archive, {{"FinanceData.FDB.part", "garbage"},
                                        {"FinanceData.FDB", bytesOf(snapshot)},
                                        {"FinanceData-000000", "garbage"},
                                        {"readme.txt", QByteArray(1 << 20, 'r')}}));

    ASSERT_TRUE(told([&] { return RestoreDataFile(archive); }).ok());

    EXPECT_TRUE(everyTable() == atSnapshot);
    EXPECT_TRUE(tempIsEmpty());
    EXPECT_EQ(filesIn(dataPath()), (QStringList{"FinanceData.FDB", "FinanceData2024-03-15.Bak"}));
}

// A full disk while the archive is extracted, or while the start-up copy is written beside the
// data file: the restore says why and nothing changes.
TEST_F(RestoreTest, AFullDiskDuringTheRestoreChangesNothing) {
    const QString archive = programDir.filePath("good.FBK");
    ASSERT_TRUE(BackupOpenDataFile(archive));
    const QString copy = programDir.filePath("FinanceData.Bak");
    ASSERT_TRUE(containerDataSet()->snapshotTo(copy));
    addRows("Budget", 10, "later");
    const QByteArray before = bytesOf(dataFile());
    const QByteArray copyBefore = bytesOf(copy);
    const std::string tables = everyTable();
    const struct {
        const char* name;
        QString where;
        std::function<FileOutcome()> restore;
    } cases[] = {
        {"extracting the archive", "/Temp/", [&] { return RestoreDataFile(archive); }},
        {"copying the start-up copy", ".restore-", [&] { return RestoreStartupCopy(copy); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.asked.clear();
        {
            FailingFiles full(DiskFull(c.where));
            EXPECT_FALSE(told(c.restore).ok());
        }
        EXPECT_TRUE(seams.prompter.texts().join("\n").contains("磁盘已满"));
        EXPECT_TRUE(bytesOf(dataFile()) == before);
        EXPECT_TRUE(bytesOf(copy) == copyBefore);
        EXPECT_TRUE(everyTable() == tables);
        EXPECT_TRUE(tempIsEmpty());
        EXPECT_EQ(filesIn(dataPath()), QStringList{"FinanceData.FDB"});
    }
}

// The restored file takes the data file's name only once its bytes are on the disk.
TEST_F(RestoreTest, ARestoredFileThatCannotBeSyncedToTheDiskReplacesNothing) {
    const QString archive = programDir.filePath("good.FBK");
    ASSERT_TRUE(BackupOpenDataFile(archive));
    addRows("Budget", 10, "later");
    const QByteArray before = bytesOf(dataFile());
    const std::string tables = everyTable();
    {
        FailingFiles faults([](FileOperation op, const std::string& path) {
            return op == FileOperation::Sync && path.find(".restore-") != std::string::npos ? EIO
                                                                                            : 0;
        });
        EXPECT_FALSE(told([&] { return RestoreDataFile(archive); }).ok());
    }
    EXPECT_TRUE(seams.prompter.texts().join("\n").contains("读写磁盘时出错"));
    EXPECT_TRUE(bytesOf(dataFile()) == before);
    EXPECT_TRUE(everyTable() == tables);
    EXPECT_TRUE(tempIsEmpty());
    EXPECT_EQ(filesIn(dataPath()), QStringList{"FinanceData.FDB"});
}

}  // namespace
}  // namespace pelmora::storage::test
