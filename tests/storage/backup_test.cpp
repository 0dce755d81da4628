/*
 * Tests zip handling, manual and automatic backups, the start-up backup rule, restores and
 * switching to another data file, all against the fixture's open data file with its two filled
 * tables. Every storage call goes through told(), which first checks that storage showed no
 * message itself and then hands the outcome's notices to the prompter, so each test reads
 * seams.prompter.asked to see what the user would be told. Table contents are compared as the
 * single string everyTable() returns, taken before and after an operation. The clock seam, the
 * registry settings and FailingFiles decide the day, the remembered backup state and which disk
 * calls fail.
 */
#include "storage/backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <map>

#include "backup_fixture.h"
#include "platform/registry.h"
#include "storage/app_state.h"
#include "storage/data_file.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/failing_files.h"
#include "support/program_fixture.h"
#include "support/zip_parts.h"
#include "ui/table_reports.h"

namespace pelmora::storage {
namespace {

using platform::ReadRegSetting;
using platform::WriteRegSetting;
using test::Answer;
using test::BackupTest;
using test::bytesOf;
using test::FailingFiles;
using test::filesIn;
using test::MessageKind;
using test::writeBytes;

// ---------------------------------------------------------------- zip archives

TEST_F(BackupTest, ZipHoldsTheFileUnderItsOwnNameAndExtractsItAgain) {
    // A few kilobytes of repeated UTF-8 text, so the round trip covers multibyte content and a
    // body that compresses.
    const QString source = dataPath() + "sample.txt";
    writeBytes(source, QByteArray("中文内容 ").repeated(1000));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A fixed modification time, set before zipping, so the extracted file's time can be
        // compared with the source's at the end.
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10)),
                                  QFileDevice::FileModificationTime));
    }
    const QString archive = programDir.filePath("out/sample.zip");
    ASSERT_TRUE(QDir().mkpath(programDir.filePath("out")));

    ASSERT_TRUE(ZipFile(source, archive));

    test::ZipParts parts;
    ASSERT_TRUE(test::readZipParts(archive, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, "sample.txt");
    EXPECT_EQ(parts[0].second, bytesOf(source));
    // The local file header signature shows a real zip was written, and the absent .part file
    // shows the archive was built under a temporary name that no longer remains.
    EXPECT_TRUE(bytesOf(archive).startsWith("PK\x03\x04"));
    EXPECT_FALSE(QFileInfo::exists(archive + ".part"));

    const QString folder = programDir.filePath("unzipped");
    ASSERT_TRUE(QDir().mkpath(folder));
    // An older file of the same name is already in the target folder, so extraction has to
    // overwrite it; the file list checked below shows no second copy appears.
    writeBytes(folder + "/sample.txt", "older");
    QStringList names;
    // The names argument receives the plain names of the entries that were written.
    EXPECT_TRUE(told([&] { return UnzipFile(archive, folder, &names); }).ok());
    EXPECT_EQ(names, QStringList{"sample.txt"});
    EXPECT_EQ(bytesOf(folder + "/sample.txt"), bytesOf(source));
    EXPECT_EQ(filesIn(folder), QStringList{"sample.txt"});
    // Zip keeps times to two seconds.
    EXPECT_LE(std::abs(QFileInfo(folder + "/sample.txt")
                           .lastModified()
                           .secsTo(QFileInfo(source).lastModified())),
              2);
}

// Only plain file names are written, and only into the folder: an archive with any other name
// is refused whole, with nothing written, whatever comes before the bad entry.
TEST_F(BackupTest, ExtractionRefusesEntriesWithFoldersOrDots) {
    const QString folder = programDir.filePath("deep/Temp");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The bad names cover a parent reference, a subfolder, a backslash parent, a bare "..", an
    // absolute path, a drive-relative name and a ".." inside the path.
    for (const char* bad :
         {"../FinanceData.FDB", "sub/FinanceData.FDB", "..\\FinanceData.FDB", "..",
          "/tmp/FinanceData.FDB", "C:FinanceData.FDB", "a/../FinanceData.FDB"}) {
        SCOPED_TRACE(bad);
        seams.prompter.asked.clear();
        const QString archive = programDir.filePath("bad.zip");
        // The valid entry comes first, so passing needs every name checked before anything is
        // written, not a stop at the first bad entry.
        ASSERT_TRUE(test::writeZipParts(archive, {{"FinanceData.FDB", "good"}, {bad, "evil"}}));
        QStringList names;
        EXPECT_FALSE(told([&] { return UnzipFile(archive, folder, &names); }).ok());
        EXPECT_TRUE(names.isEmpty());
        EXPECT_TRUE(filesIn(folder).isEmpty());
        // The parent folder is checked too, because a "../" entry would land there rather than in
        // Temp.
        EXPECT_TRUE(filesIn(programDir.filePath("deep")).isEmpty());
        // Exactly one warning, whose text starts with the extraction-error heading followed by a
        // newline.
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
        EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("解压错误\n"));
    }
}

// A file that is no archive, or a truncated or damaged one, is reported in Chinese: never in
// libzip's English ("Not a zip archive").
TEST_F(BackupTest, ADamagedArchiveIsReportedInChinese) {
    const QString folder = programDir.filePath("Temp");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString whole = programDir.filePath("whole.zip");
    ASSERT_TRUE(test::writeZipParts(whole, {{"FinanceData.FDB", QByteArray(5000, 'x')}}));
    const QByteArray bytes = bytesOf(whole);
    QByteArray scrambled = bytes;
    // Inverts twenty bytes just past the fixed 30-byte local header, leaving the central directory
    // at the end readable, so the file still opens as an archive and only its entry is damaged.
    for (qsizetype i = 40; i < 60; ++i) scrambled[i] = char(~scrambled[i]);
    // Any run of three or more ASCII letters counts as an English word; the program folder's path
    // is removed from the text first, since it may contain such letters.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"text.FBK", "not an archive at all", "文件不是压缩包"},
        {"truncated.FBK", bytes.left(bytes.size() - 30), "文件不是压缩包"},
        {"scrambled.FBK", scrambled, "文件已损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.asked.clear();
        const QString archive = programDir.filePath(QString::fromUtf8(c.name));
        writeBytes(archive, c.bytes);
        // A null names pointer is accepted when the caller does not want the list.
        EXPECT_FALSE(told([&] { return UnzipFile(archive, folder, nullptr); }).ok());
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        const QString text = seams.prompter.asked[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        EXPECT_FALSE(latinWord.match(QString(text).remove(programDir.path())).hasMatch())
            << text.toStdString();
    }
}

// ---------------------------------------------------------------- backups

TEST_F(BackupTest, ManualBackupIsACheckedArchiveOfTheCommittedDataFileAndRestoresEveryTable) {
    // Another dataset of the same table has just saved.
    engine::Dataset other;
    // A second dataset of the same table edits its first row and saves, so the backup must hold
    // every committed save to the file and not only the fixture's own datasets.
    ASSERT_TRUE(ui::LoadTable(other, "NoteMain", QString()));
    other.first();
    other.edit();
    other.field("Text").setAsString("changed by another window");
    other.post();
    ASSERT_TRUE(ui::SaveTable(other, "NoteMain"));
    const std::string atBackup = everyTable();
    const QString folder = programDir.filePath("backups");
    ASSERT_TRUE(QDir().mkpath(folder));

    // ManualBackup reports its result through the outcome's path, which is empty when the backup
    // failed.
    const QString archive = told([&] { return ManualBackup(folder); }).path;

    // The archive takes the data file's base name with the .FBK extension, and it is the only file
    // left in the folder.
    EXPECT_EQ(archive, folder + "/FinanceData.FBK");
    EXPECT_TRUE(seams.prompter.asked.empty()) << "the window says where the backup is";
    EXPECT_EQ(filesIn(folder), QStringList{"FinanceData.FBK"});
    test::ZipParts parts;
    ASSERT_TRUE(test::readZipParts(archive, parts));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, "FinanceData.FDB");
    // CheckBackupArchive accepts the archive, and its single entry carries the data file's name.
    EXPECT_TRUE(CheckBackupArchive(archive));

    // Later work, then the restore: every table as it was at the backup, the replaced file kept.
    addRows("NoteMain", 700, "later");
    addRows("Budget", 5, "later");
    const std::string later = everyTable();
    seams.prompter.asked.clear();
    // After the restore the data file is open again at the same path, holds exactly the tables as
    // they were at the backup, and passes verify().
    ASSERT_TRUE(told([&] { return RestoreDataFile(archive); }).ok());
    EXPECT_TRUE(seams.prompter.asked.empty());
    ASSERT_NE(containerDataSet(), nullptr);
    EXPECT_EQ(containerDataSet()->path(), dataFile());
    EXPECT_EQ(everyTable(), atBackup);
    EXPECT_TRUE(containerDataSet()->verify());
    // Nothing of the archive stays behind.
    EXPECT_TRUE(QDir(dataPath() + "Temp").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The replaced data file is kept beside it as a .Bak file named from the data file's base name
    // and the clock's day; opening it shows the later rows.
    ASSERT_NO_FATAL_FAILURE(test::openAsDataFile(dataPath() + "FinanceData2024-03-15.Bak"));
    EXPECT_EQ(everyTable(), later);
}

// The UnitOfWork lives until the end of the test, so its save stays uncommitted during the backup,
// which returns Busy and creates no archive.
TEST_F(BackupTest, NoBackupWhileSavesOfAUnitOfWorkAreNotCommitted) {
    UnitOfWork unit(*containerDataSet());
    addRows("NoteMain", 1, "pending");
    const QString archive = programDir.filePath("FinanceData.FBK");
    const Status s = BackupOpenDataFile(archive);
    EXPECT_EQ(s.code(), Status::Code::Busy);
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(BackupTest, AFailedBackupLeavesTheEarlierArchiveAndSaysWhy) {
    const QString folder = programDir.filePath("backups");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString archive = told([&] { return ManualBackup(folder); }).path;
    ASSERT_FALSE(archive.isEmpty());
    const QByteArray good = bytesOf(archive);
    // The copy cannot be written where the archive is built.
    ASSERT_TRUE(QDir().mkpath(archive + ".copy"));
    seams.prompter.asked.clear();
    EXPECT_TRUE(told([&] { return ManualBackup(folder); }).path.isEmpty());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    // A failure is shown once, as an error whose text begins with the backup-failed heading.
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据备份失败！"));
    EXPECT_EQ(bytesOf(archive), good);
}

// A backup is reported as made only once the archive and its name are on the disk: a power cut
// after the report cannot take it back.
TEST_F(BackupTest, ABackupThatCannotBeSyncedToTheDiskIsNotReportedAsMade) {
    const QString folder = programDir.filePath("backups");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString archive = told([&] { return ManualBackup(folder); }).path;
    ASSERT_FALSE(archive.isEmpty());
    const QByteArray earlier = bytesOf(archive);
    addRows("NoteMain", 20, "later");
    const struct {
        const char* name;
        QString synced;        // the path whose sync fails
        bool replacesEarlier;  // the archive took its name before the failure
    } cases[] = {
        {"the archive", archive + ".part", false},
        {"its folder", folder, true},
    };
    // Each case starts again from the earlier archive's bytes, because the folder case replaces
    // them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(archive, earlier);
        seams.prompter.asked.clear();
        {
            // The path is encoded as the file system sees it, since the fault hook compares native
            // byte paths.
            const std::string failing = QFile::encodeName(c.synced).toStdString();
            // Only a sync of that one path fails with EIO; returning 0 lets every other operation
            // run normally, and the hook ends with its scope, before the checks read any files.
            FailingFiles faults([failing](FileOperation op, const std::string& path) {
                return op == FileOperation::Sync && path == failing ? EIO : 0;
            });
            EXPECT_TRUE(told([&] { return ManualBackup(folder); }).path.isEmpty());
        }
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
        EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据备份失败！"));
        EXPECT_TRUE(seams.prompter.asked[0].text.contains("写入磁盘"));
        // A failed sync of the .part file happens before the rename, so the earlier archive
        // survives; a failed sync of the folder happens after it, so the new archive has replaced
        // the old one yet is still reported as a failure.
        EXPECT_EQ(bytesOf(archive) == earlier, !c.replacesEarlier);
        // Either way no temporary file is left in the folder.
        EXPECT_EQ(filesIn(folder), QStringList{"FinanceData.FBK"});
    }
}

TEST_F(BackupTest, AutomaticBackupsOfOneDayAreNumberedInTheConfiguredFolder) {
    // Backups made on the same day are numbered: the first gets the plain date name, the next ones
    // add 1, 2 and so on right after the date digits.
    ASSERT_FALSE(told([&] { return AutoBackup(QDate(2024, 3, 15)); }).path.isEmpty());
    ASSERT_FALSE(told([&] { return AutoBackup(QDate(2024, 3, 15)); }).path.isEmpty());
    ASSERT_FALSE(told([&] { return AutoBackup(QDate(2024, 3, 15)); }).path.isEmpty());
    EXPECT_EQ(filesIn(dataPath()).filter(".BBK"),
              (QStringList{"Quorvex20240315.BBK", "Quorvex202403151.BBK", "Quorvex202403152.BBK"}));
    EXPECT_TRUE(CheckBackupArchive(dataPath() + "Quorvex202403152.BBK"));

    // A folder written the Windows way, missing with its parents.
    const QString configured = programDir.path() + "\\backups\\weekly";
    WritePublicSetting("AutoBackPath", configured);
    EXPECT_EQ(told([&] { return AutoBackup(QDate(2024, 3, 16)); }).path,
              programDir.path() + "/backups/weekly/Quorvex20240316.BBK");
    EXPECT_TRUE(seams.prompter.asked.empty());

    // A folder that cannot be made.
    writeBytes(programDir.filePath("plain-file"), "x");
    // A folder below a plain file can never be made, so the backup fails with the message asking
    // the user to change the folder in the options window.
    WritePublicSetting("AutoBackPath", programDir.filePath("plain-file/sub"));
    EXPECT_TRUE(told([&] { return AutoBackup(QDate(2024, 3, 16)); }).path.isEmpty());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"文件自动备份目录有误,请在选项窗口修改!"});

    // A folder of another system (a drive letter) names no folder here: nothing is made below
    // whatever the working folder happens to be.
    seams.prompter.asked.clear();
    // The working folder is moved into the program folder, so a drive-letter path treated as
    // relative would show up there as a "D:" folder; the old working folder is restored before any
    // expectation runs.
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(programDir.path()));
    WritePublicSetting("AutoBackPath", QStringLiteral("D:\\备份\\"));
    const QString made = told([&] { return AutoBackup(QDate(2024, 3, 16)); }).path;
    QDir::setCurrent(workingFolder);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(programDir.filePath("D:")));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"文件自动备份目录有误,请在选项窗口修改!"});
}

// ---------------------------------------------------------------- the start-up rule

TEST_F(BackupTest, PeriodicBackupAtTheFirstStartOfEachWeek) {
    // Empty, blank and unreadable last dates always lead to a backup, as does a date after today;
    // otherwise a backup happens only once the last one lies in an earlier week, with weeks
    // starting on Monday.
    const struct {
        const char* last;  // LastBackDate
        QDate today;
        bool backup;
    } cases[] = {
        {"", QDate(2024, 3, 15), true},
        {"   ", QDate(2024, 3, 15), true},
        {"no date", QDate(2024, 3, 15), true},
        {"2024-03-15", QDate(2024, 3, 15), false},
        {"2024-03-10", QDate(2024, 3, 11), true},   // Sunday, then Monday
        {"2024-03-11", QDate(2024, 3, 17), false},  // Monday, then the next Sunday
        {"2024-03-11", QDate(2024, 3, 18), true},   // a week later
        {"2024-03-14", QDate(2024, 3, 16), false},  // Thursday, then Saturday
        {"2024/3/14", QDate(2024, 3, 16), false},
        {"2024-03-20", QDate(2024, 3, 16), true},  // a date still to come
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " " + c.today.toString(Qt::ISODate).toStdString());
        // Archives from the previous case are removed, so each case counts only its own backup.
        for (const QString& f : filesIn(dataPath()).filter(".BBK")) QFile::remove(dataPath() + f);
        WriteRegSetting("LastBackDate", c.last);
        seams.clock.set(c.today);

        EXPECT_TRUE(told([&] { return CheckPeriodicBackup(); }).ok());

        EXPECT_EQ(filesIn(dataPath()).filter(".BBK").size(), c.backup ? 1 : 0);
        // After a backup LastBackDate holds today in yyyy-MM-dd form; without one the stored text
        // stays exactly as written, including the slash form.
        EXPECT_EQ(ReadRegSetting("LastBackDate"),
                  c.backup ? c.today.toString("yyyy-MM-dd") : QString(c.last));
        // With no PriVersion stored, the periodic check never writes one.
        EXPECT_EQ(ReadRegSetting("PriVersion", "none"), "none");
    }
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// The last backup is in the current week, so only the differing stored version causes the backup
// here.
TEST_F(BackupTest, AnotherVersionBacksUpOnceAndRemembersThisVersion) {
    WriteRegSetting("PriVersion", "1.00");
    WriteRegSetting("LastBackDate", "2024-03-14");

    EXPECT_TRUE(told([&] { return CheckPeriodicBackup(); }).ok());

    EXPECT_EQ(filesIn(dataPath()).filter(".BBK"), QStringList{"Quorvex20240315.BBK"});
    // The stored version is replaced by the running one, so a second check made right after it
    // backs up nothing more.
    EXPECT_EQ(ReadRegSetting("PriVersion"), GetAppVersion());
    EXPECT_EQ(ReadRegSetting("LastBackDate"), "2024-03-15");

    // The same version again: nothing.
    EXPECT_TRUE(told([&] { return CheckPeriodicBackup(); }).ok());
    EXPECT_EQ(filesIn(dataPath()).filter(".BBK").size(), 1);
}

// A backup that could not be made is tried again at the next start, once per start.
TEST_F(BackupTest, AFailedPeriodicBackupIsNotRememberedAsDone) {
    writeBytes(programDir.filePath("plain-file"), "x");
    WritePublicSetting("AutoBackPath", programDir.filePath("plain-file/sub"));
    // Both a differing stored version and an empty one are tried, each with a last backup old
    // enough to need a new one.
    for (const char* previous : {"1.00", ""}) {
        SCOPED_TRACE(previous);
        seams.prompter.asked.clear();
        WriteRegSetting("PriVersion", previous);
        WriteRegSetting("LastBackDate", "2024-03-01");

        // The failure is returned, and neither PriVersion nor LastBackDate is changed, so the next
        // start tries again.
        EXPECT_FALSE(told([&] { return CheckPeriodicBackup(); }).ok());

        EXPECT_EQ(seams.prompter.texts(), QStringList{"文件自动备份目录有误,请在选项窗口修改!"});
        EXPECT_EQ(ReadRegSetting("PriVersion"), previous);
        EXPECT_EQ(ReadRegSetting("LastBackDate"), "2024-03-01");
    }
}

// ---------------------------------------------------------------- restore

TEST_F(BackupTest, ALegacyNamedDataFileIsRestoredWhenTheArchiveHoldsNoNewOne) {
    const QString snapshot = programDir.filePath("snapshot.FDB");
    // A snapshot of the data file taken before more rows are added gives the contents the restore
    // must bring back.
    ASSERT_TRUE(containerDataSet()->snapshotTo(snapshot));
    const std::string atSnapshot = everyTable();
    addRows("Budget", 10, "later");
    const QString archive = programDir.filePath("legacy.FBK");
    // The archive holds an unrelated entry and the data file only under the legacy .dat name,
    // which the restore uses when no .FDB entry is present.
    ASSERT_TRUE(
        test::writeZipParts(archive, {{"notes.txt", "x"}, {"FinanceData.dat", bytesOf(snapshot)}}));

    ASSERT_TRUE(told([&] { return RestoreDataFile(archive); }).ok());
    EXPECT_EQ(everyTable(), atSnapshot);
}

// A data file found damaged (not open) is renamed aside by the restore, never deleted.
TEST_F(BackupTest, RestoringOverADamagedFileKeepsItAside) {
    const QString archive = programDir.filePath("good.FBK");
    // BackupOpenDataFile writes the archive straight to the given path.
    ASSERT_TRUE(BackupOpenDataFile(archive));
    const std::string tables = everyTable();
    // The data file is closed before its bytes are overwritten, so the restore finds it damaged
    // and not open.
    releaseContainerDataSet();
    writeBytes(dataFile(), "damaged");

    ASSERT_TRUE(told([&] { return RestoreDataFile(archive); }).ok());

    // When no data file was open, the restore leaves it closed.
    EXPECT_EQ(containerDataSet(), nullptr) << "start-up opens it";
    // The damaged file is renamed with a marker, the clock's day and time between the base name
    // and the extension, and keeps its bytes.
    EXPECT_EQ(filesIn(dataPath()).filter("-损坏-"),
              QStringList{"FinanceData-损坏-20240315-120000.FDB"});
    EXPECT_EQ(bytesOf(dataPath() + "FinanceData-损坏-20240315-120000.FDB"), "damaged");
    ASSERT_NO_FATAL_FAILURE(test::openAsDataFile(dataFile()));
    EXPECT_EQ(everyTable(), tables);
}

// ---------------------------------------------------------------- another data file

TEST_F(BackupTest, AFileThatDoesNotOpenLeavesTheDataFileInUse) {
    const QString history = programDir.filePath("Quorvex20231231.HBK");
    // A file of the history-backup kind that holds no data file cannot be opened.
    writeBytes(history, "not a data file");
    DataFile* before = containerDataSet();

    // The failed switch shows one message and leaves both the open data file and DataFileName
    // unchanged.
    EXPECT_FALSE(told([&] { return SwitchDataFile(history); }).ok());

    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据文件无法打开！"});
    EXPECT_EQ(containerDataSet(), before);
    EXPECT_EQ(appState().DataFileName, dataPath() + "FinanceData.FDB");

    // Once the same path holds a real snapshot, the switch succeeds and makes it the open data
    // file and the program's DataFileName.
    ASSERT_TRUE(containerDataSet()->snapshotTo(history));
    EXPECT_TRUE(told([&] { return SwitchDataFile(history); }).ok());
    EXPECT_EQ(appState().DataFileName, history);
    EXPECT_EQ(containerDataSet()->path(), history);
}

}  // namespace
}  // namespace pelmora::storage
