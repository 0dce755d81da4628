/*
 * Tests of start-up, shutdown and online update for the shell, each driving a Startup built on
 * RecordingHooks, which records every hook name it is called with and can be set to fail the
 * login, refuse to close or restore data. A test gives the program folder and, optionally, a user
 * data folder. It then calls run(), and after it formShow, onStartTimer, closeQuery,
 * runOnlineUpdate or formClose. It checks the recorded calls, appState(), the open container data
 * set, the files on disk, the stored settings, and each message the fixture's prompter was asked
 * to show, with the answers queued for it.
 */
#include "shell/startup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <map>
#include <optional>

#include "platform/ini_file.h"
#include "platform/registry.h"
#include "shell/shell_fixture.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Answer;
using pelmora::test::Buttons;
using pelmora::test::MessageKind;
using platform::ReadRegSetting;
using platform::WriteRegSetting;

using StartupTest = ShellTest;

// The hook calls of a full successful run, in order. Failure tests compare against its first four
// entries, so a data file that cannot be opened stops the run after setDateTimeFormats and before
// checkPeriodicBackup.
const std::vector<std::string> kStartupOrder = {
    "showSplash",          "createMainWindow",
    "applySkin",           "setDateTimeFormats",
    "checkPeriodicBackup", "registerHotKey",
    "writeUpdateIni",      "showWeekday",
    "hideSplash",          "login",
    "createDataModule",    "showMainWindow",
};

// Without a user data folder, every path is built below the program folder. The recording login
// signs in user 1 as "admin". MainFormShown stays false because only formShow sets it, not the
// showMainWindow hook.
TEST_F(StartupTest, RunsEveryStepInOrderAndSetsTheProgramState) {
    // A data file already in place is opened, so no new file is created and no setting is written
    // for it.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    ASSERT_TRUE(storage::DataFile::create(dataPath("FinanceData.FDB")));
    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());

    ASSERT_TRUE(startup.run());

    EXPECT_EQ(hooks.calls, kStartupOrder);
    const AppState& s = appState();
    EXPECT_EQ(s.AppPath, appPath());
    EXPECT_EQ(s.DataPath, appPath() + "Data/");
    EXPECT_EQ(s.SysCfgPath, appPath() + "SysCfg/");
    EXPECT_EQ(s.SysParamIniFile, appPath() + "SysCfg/SysParam.ini");
    EXPECT_EQ(s.DataFileName, appPath() + "Data/FinanceData.FDB");
    // The SysCfg folder does not exist before the run, so run() must create it.
    EXPECT_TRUE(QFileInfo(s.SysCfgPath).isDir());
    ASSERT_NE(storage::containerDataSet(), nullptr);
    EXPECT_EQ(storage::containerDataSet()->path(), s.DataFileName);
    EXPECT_TRUE(s.LoggedIn);
    EXPECT_EQ(s.CurrentUserNum, 1);
    EXPECT_EQ(s.CurrentUserName, QStringLiteral("admin"));
    EXPECT_FALSE(s.MainFormShown);
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// Every file below the folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> filesBelow(const QString& folder) {
    // Keys are paths relative to the folder, so two trees can be compared by map equality. Hidden
    // files are included, and a file that cannot be opened is left out rather than failing the
    // walk.
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) out[QDir(folder).relativeFilePath(path)] = f.readAll();
    }
    return out;
}

// With a user data folder given, the Data folder beside the program holds no data file and so is
// not taken as an earlier start's folder. It and its unrelated file must stay exactly as they
// were.
TEST_F(StartupTest, TheWritableFoldersLiveInTheUsersDataFolderAndNothingIsWrittenBesideTheProgram) {
    QTemporaryDir userData;
    // Someone else's folder that happens to be called Data.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    writeBytes(dataPath("photos.txt"), "not ours");
    RecordingHooks hooks;
    Startup startup(hooks, programDir.path(), userData.path());
    ASSERT_TRUE(startup.run());

    const AppState& s = appState();
    const QString data = userData.path() + "/";
    EXPECT_EQ(s.AppPath, appPath());
    EXPECT_EQ(s.DataPath, data + "Data/");
    EXPECT_EQ(s.SysCfgPath, data + "SysCfg/");
    EXPECT_EQ(s.SysParamIniFile, data + "SysCfg/SysParam.ini");
    EXPECT_EQ(s.HistoryPath, data + "History/");
    EXPECT_EQ(s.DataFileName, data + "Data/FinanceData.FDB");
    EXPECT_EQ(storage::containerDataSet()->path(), s.DataFileName);
    // The start-up copy (.Bak) is made in the user data folder, next to the data file it copies.
    EXPECT_TRUE(QFileInfo::exists(data + "Data/FinanceData.Bak"));
    EXPECT_TRUE(QFileInfo(s.SysCfgPath).isDir());
    // The program folder must end with only the file placed there, which proves nothing was
    // created or moved beside the program.
    EXPECT_EQ(filesBelow(programDir.path()),
              (std::map<QString, QByteArray>{{"Data/photos.txt", "not ours"}}));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// The program's QTemporaryDir lies under the temp path, so the first pass keeps both folders on
// one disk and the second crosses to another. Both passes must give the same result.
TEST_F(StartupTest, FoldersOfEarlierStartsBesideTheProgramAreMovedOnceWithEverythingInThem) {
    // On the same disk the folders are renamed; onto another disk (/dev/shm is a memory disk)
    // they are copied and the old ones removed.
    for (const QString& dataBase : {QDir::tempPath(), QStringLiteral("/dev/shm")}) {
        SCOPED_TRACE(dataBase.toStdString());
        // The prompter's record carries over between passes, so it is emptied for each pass to
        // count that pass's messages alone.
        seams.prompter.asked.clear();
        QTemporaryDir program;
        const QString old = program.path() + "/";
        ASSERT_TRUE(QDir().mkpath(old + "Data/Temp"));
        ASSERT_TRUE(QDir().mkpath(old + "SysCfg"));
        ASSERT_TRUE(QDir().mkpath(old + "History"));
        {
            ASSERT_TRUE(storage::DataFile::create(old + "Data/FinanceData.FDB"));
            std::unique_ptr<storage::DataFile> file;
            ASSERT_TRUE(storage::DataFile::open(old + "Data/FinanceData.FDB", file));
            engine::Dataset ds;
            ds.setFieldDefs({{"Name", engine::FieldType::String, 20, false}});
            ASSERT_TRUE(file->createTable(ds, "Diary", "用户的表", "2.07"));
        }
        writeBytes(old + "Data/Temp/restored.txt", "left by a restore");
        writeBytes(old + "Data/Quorvex20240101.BBK", "an automatic backup");
        writeBytes(old + "SysCfg/AccountCfg.Ini", "[layout]");
        writeBytes(old + "History/Quorvex20231231.HBK", "last year");
        platform::WriteIniString(old + "SysCfg/SysParam.ini", "Public", "AutoBackPath",
                                 old + "Data/");
        platform::WriteIniString(old + "SysCfg/SysParam.ini", "User:1", "DefaultAccount", "3");
        // SysParam.ini is left out of the byte comparison because the move rewrites its
        // AutoBackPath to the new Data folder, as checked at the end.
        std::map<QString, QByteArray> before = filesBelow(old);
        before.erase("SysCfg/SysParam.ini");

        QTemporaryDir userData(dataBase + "/pelmora-XXXXXX");
        ASSERT_TRUE(userData.isValid());
        const QString data = userData.path() + "/";
        // The second start must find nothing left to move. So a single message over both starts
        // shows the move happened only once.
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start);
            RecordingHooks hooks;
            Startup startup(hooks, program.path(), userData.path());
            ASSERT_TRUE(startup.run());
            EXPECT_EQ(storage::containerDataSet()->path(), data + "Data/FinanceData.FDB");
            EXPECT_TRUE(storage::containerDataSet()->hasTable("Diary"));
            // formClose releases the data file, so the next start and the folder cleanup find it
            // closed.
            startup.formClose();
        }

        ASSERT_EQ(seams.prompter.asked.size(), 1u) << "told once, at the move";
        EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Information);
        EXPECT_TRUE(
            seams.prompter.asked[0].text.contains(QDir::toNativeSeparators(userData.path())));
        for (const char* folder : {"Data", "SysCfg", "History"})
            EXPECT_FALSE(QFileInfo::exists(old + folder)) << folder;
        const std::map<QString, QByteArray> after = filesBelow(data);
        for (const auto& [path, bytes] : before) {
            // The data file's bytes change once it has been opened, so only its table is checked,
            // through hasTable.
            if (path == "Data/FinanceData.FDB") continue;  // opened since
            // A file missing after the move compares as "<missing>", which fails with its path
            // instead of throwing from at().
            EXPECT_EQ(after.count(path) ? after.at(path) : QByteArray("<missing>"), bytes)
                << path.toStdString();
        }
        const QString ini = data + "SysCfg/SysParam.ini";
        EXPECT_EQ(platform::ReadIniString(ini, "Public", "AutoBackPath"), data + "Data/");
        EXPECT_EQ(platform::ReadIniString(ini, "User:1", "DefaultAccount"), "3");
    }
}

// The user data folder already holds a Data folder with a data file. The old Data folder therefore
// goes beside it as Data.old, and the existing data file is the one opened.
TEST_F(StartupTest, AnOldFolderMeetingOneThatHoldsDataArrivesBesideItUnderAnotherName) {
    QTemporaryDir userData;
    const QString data = userData.path() + "/";
    ASSERT_TRUE(QDir().mkpath(data + "Data"));
    ASSERT_TRUE(storage::DataFile::create(data + "Data/FinanceData.FDB"));
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    writeBytes(dataPath("FinanceData.FDB"), "the old build's data file");

    RecordingHooks hooks;
    Startup startup(hooks, programDir.path(), userData.path());
    ASSERT_TRUE(startup.run());

    EXPECT_EQ(storage::containerDataSet()->path(), data + "Data/FinanceData.FDB");
    EXPECT_EQ(bytesOf(data + "Data.old/FinanceData.FDB"), "the old build's data file");
    EXPECT_FALSE(QFileInfo::exists(dataPath({})));
    // Exactly one message is shown, and it names Data.old so the user can find the moved files.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(QDir::toNativeSeparators(data + "Data.old")));
}

// A file sits where the user data folder should be, so no folder can be made there. This run keeps
// using the folders beside the program, leaves both the program's files and the blocking file as
// they were, and gives one warning.
TEST_F(StartupTest, FoldersThatCannotBeMovedStayAsTheyAreAndThisRunUsesThem) {
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    ASSERT_TRUE(storage::DataFile::create(dataPath("FinanceData.FDB")));
    ASSERT_TRUE(QDir().mkpath(appPath() + "SysCfg"));
    writeBytes(appPath() + "SysCfg/AccountCfg.Ini", "[layout]");
    // The data folder cannot be made: a file is in its way.
    QTemporaryDir elsewhere;
    const QString blocked = elsewhere.filePath("Finance");
    writeBytes(blocked, "not a folder");

    RecordingHooks hooks;
    Startup startup(hooks, programDir.path(), blocked);
    ASSERT_TRUE(startup.run());

    EXPECT_EQ(appState().DataPath, appPath() + "Data/");
    EXPECT_EQ(storage::containerDataSet()->path(), dataPath("FinanceData.FDB"));
    EXPECT_EQ(bytesOf(appPath() + "SysCfg/AccountCfg.Ini"), "[layout]");
    EXPECT_EQ(bytesOf(blocked), "not a folder");
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
}

// Three cases: the current data file exists, only a legacy .dat file exists, or there is no file.
// In every case the start must end with FinanceData.FDB open and a .Bak copy that opens as a data
// file.
TEST_F(StartupTest, FindsCopiesOrCreatesTheDataFileAndBacksItUp) {
    enum class Present { DataFile, LegacyOnly, Nothing };
    const struct {
        const char* name;
        Present present;
        bool dataFileSettingWritten;
    } cases[] = {
        {"data file present", Present::DataFile, false},
        {"legacy file only", Present::LegacyOnly, false},
        {"no file", Present::Nothing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // This points user-scope native settings at a file in the case's own temporary folder, so
        // each case starts with no stored DataFile setting.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("reg"));
        const QString data = dir.filePath("Data/FinanceData.FDB");
        const QString legacy = dir.filePath("Data/FinanceData.dat");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("Data")));
        if (c.present == Present::DataFile) {
            ASSERT_TRUE(storage::DataFile::create(data));
        }
        if (c.present == Present::LegacyOnly) {
            ASSERT_TRUE(storage::DataFile::create(legacy));
        }
        // The legacy bytes are read before the start. They are compared only in the legacy case,
        // where the start must leave the .dat file as it was and copy it as the new data file.
        const QByteArray legacyBytes = bytesOf(legacy);

        // The block ends the Startup's lifetime, and the check after it shows that destroying the
        // Startup releases the container data set.
        RecordingHooks hooks;
        {
            Startup startup(hooks, dir.path());
            ASSERT_TRUE(startup.run());
            ASSERT_NE(storage::containerDataSet(), nullptr);
            EXPECT_EQ(storage::containerDataSet()->path(), data);
        }
        EXPECT_EQ(storage::containerDataSet(), nullptr) << "released with the start-up";

        // The DataFile setting is written only when a new empty data file had to be created.
        EXPECT_EQ(ReadRegSetting("DataFile"), c.dataFileSettingWritten ? data : QString());
        if (c.present == Present::LegacyOnly) {
            EXPECT_EQ(bytesOf(legacy), legacyBytes) << "the old file stays";
            EXPECT_EQ(bytesOf(data), legacyBytes);
        }
        EXPECT_EQ(bytesOf(dir.filePath("Data/FinanceData.Bak")), bytesOf(data));
        std::unique_ptr<storage::DataFile> bak;
        EXPECT_TRUE(storage::DataFile::open(dir.filePath("Data/FinanceData.Bak"), bak));
    }
}

// Without the data file but with a backup archive of it, start-up makes no new file: it says the
// data file is missing, names the newest archive and offers it; No ends the program with the
// archive as it was, Yes restores it and the start goes on with its data.
TEST_F(StartupTest, AMissingDataFileWithABackupArchiveIsOfferedTheArchiveNotAnEmptyFile) {
    // A first start on a filled data file lets AutoBackup make a dated archive. The data file and
    // its start-up copy are then removed, so only the archive holds the data.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    const QString data = dataPath("FinanceData.FDB");
    ASSERT_NO_FATAL_FAILURE(createFilledDataFile(data));
    QString archive;
    {
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        archive = storage::AutoBackup(QDate(2024, 3, 14)).path;
        ASSERT_FALSE(archive.isEmpty());
        startup.formClose();
    }
    ASSERT_TRUE(QFile::remove(data));
    ASSERT_TRUE(QFile::remove(dataPath("FinanceData.Bak")));
    const QByteArray archiveBytes = bytesOf(archive);
    seams.prompter.asked.clear();

    // No runs before Yes, so the archive is still untouched when the Yes pass restores it. run()
    // returns true only when the user accepts.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        seams.prompter.answers = {answer};
        RecordingHooks hooks;
        // The restore hook restores from the archive, and its result decides whether the start
        // goes on.
        hooks.restoreDamaged = [&] { return storage::RestoreDataFile(archive).ok(); };
        Startup startup(hooks, programDir.path());
        EXPECT_EQ(startup.run(), answer == Answer::Yes);

        ASSERT_GE(seams.prompter.asked.size(), 1u);
        const auto& asked = seams.prompter.asked[0];
        EXPECT_EQ(asked.kind, MessageKind::Error);
        EXPECT_EQ(asked.buttons, Buttons::YesNo);
        EXPECT_TRUE(asked.text.startsWith("找不到数据文件：\n" + QDir::toNativeSeparators(data) +
                                          "\n原因：数据文件不存在"))
            << asked.text.toStdString();
        EXPECT_TRUE(
            asked.text.contains("最近的备份文件是：\n" + QDir::toNativeSeparators(archive)));
        // The file is missing rather than damaged, so the message must not call it damaged.
        EXPECT_FALSE(asked.text.contains("损坏"));
        EXPECT_EQ(bytesOf(archive), archiveBytes);
        // With No, nothing may be created in place of the data file: no data file, no start-up
        // copy and no DataFile setting.
        if (answer == Answer::No) {
            EXPECT_FALSE(QFileInfo::exists(data)) << "no empty file takes its place";
            EXPECT_FALSE(QFileInfo::exists(dataPath("FinanceData.Bak")));
            EXPECT_EQ(ReadRegSetting("DataFile"), QString());
        } else {
            engine::Dataset ds;
            // After Yes, the restored file's table must load with the 3000 rows the archive held.
            EXPECT_TRUE(ui::LoadTable(ds, "Quorvex", {}));
            EXPECT_EQ(ds.recordCount(), 3000);
        }
        startup.formClose();
        seams.prompter.asked.clear();
    }
}

// A data file without tables (made by a start whose login was cancelled) is not copied over a
// start-up copy that holds tables; a copy that holds none is replaced as at every start.
TEST_F(StartupTest, ADataFileWithoutTablesNeverReplacesAStartupCopyWithTables) {
    // The start-up copy holds tables while the data file has none. The first start must leave the
    // copy byte for byte as it was.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    const QString data = dataPath("FinanceData.FDB");
    const QString copy = dataPath("FinanceData.Bak");
    ASSERT_NO_FATAL_FAILURE(createFilledDataFile(copy));
    ASSERT_TRUE(storage::DataFile::create(data));
    const QByteArray withTables = bytesOf(copy);
    {
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        startup.formClose();
    }
    EXPECT_EQ(bytesOf(copy), withTables);

    // A copy without tables is then put in place. The next start overwrites it with the data file,
    // as it does at any start.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(storage::DataFile::create(copy));
    {
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        startup.formClose();
    }
    EXPECT_EQ(bytesOf(copy), bytesOf(data));
}

// A .dat file that is not a data file: two starts each create and use a new FinanceData.FDB and
// record it in the DataFile setting. The .dat file stays unchanged, and the warning naming it
// appears at the first start only.
TEST_F(StartupTest, AnUnreadableLegacyFileStaysAsItIsAndANewDataFileIsStartedAfterOneMessage) {
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    const QByteArray legacyBytes = "a data file of another program";
    writeBytes(dataPath("FinanceData.dat"), legacyBytes);

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        ASSERT_NE(storage::containerDataSet(), nullptr);
        EXPECT_EQ(storage::containerDataSet()->path(), dataPath("FinanceData.FDB"));
        EXPECT_EQ(bytesOf(dataPath("FinanceData.dat")), legacyBytes);
        EXPECT_EQ(ReadRegSetting("DataFile"), dataPath("FinanceData.FDB"));
        startup.formClose();
    }
    ASSERT_EQ(seams.prompter.asked.size(), 1u) << "said once, at the first start";
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(QStringLiteral("无法读取")));
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(
        QDir::toNativeSeparators(dataPath("FinanceData.dat"))));
}

// A legacy file that opens but fails the opening check is not adopted either: it would be
// refused as damaged at every later start.
TEST_F(StartupTest, ADamagedLegacyFileIsNotAdopted) {
    // Deleting one CDS_Segment row leaves a file that opens but fails verify(). Its bytes are put
    // in place as the legacy file, and the scratch file is removed so it cannot be picked up.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    // A file SQLite still opens, with one table's rows missing.
    const QString scratch = dataPath("scratch.FDB");
    ASSERT_NO_FATAL_FAILURE(createFilledDataFile(scratch));
    {
        std::unique_ptr<storage::DataFile> file;
        ASSERT_TRUE(storage::DataFile::open(scratch, file));
        ASSERT_TRUE(file->execSql("DELETE FROM CDS_Segment WHERE SegmentID IN "
                                  "(SELECT SegmentID FROM CDS_Segment LIMIT 1)"));
    }
    const QByteArray legacyBytes = bytesOf(scratch);
    QFile::remove(scratch);
    writeBytes(dataPath("FinanceData.dat"), legacyBytes);

    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());
    // The start still succeeds, and the data file it opens is a fresh one that passes verify(),
    // not a copy of the legacy file.
    ASSERT_TRUE(startup.run());
    ASSERT_NE(storage::containerDataSet(), nullptr);
    EXPECT_TRUE(storage::containerDataSet()->verify());
    EXPECT_EQ(bytesOf(dataPath("FinanceData.dat")), legacyBytes);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(QStringLiteral("无法读取")));
    startup.formClose();
}

// Before each start the .Bak file holds other bytes. After the start it must equal the data file.
TEST_F(StartupTest, OverwritesTheBakCopyAtEveryStart) {
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    ASSERT_TRUE(storage::DataFile::create(dataPath("FinanceData.FDB")));
    for (int start = 0; start < 2; ++start) {
        writeBytes(dataPath("FinanceData.Bak"), "an old copy");
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        EXPECT_EQ(bytesOf(dataPath("FinanceData.Bak")), bytesOf(dataPath("FinanceData.FDB")));
    }
}

// A data file with bytes that are not a data file: run() returns false and an Error offers a
// restore with Yes and No buttons. The hook calls stop after the first four steps, no data set is
// open, no start-up copy is made and nobody is logged in.
TEST_F(StartupTest, UnopenableDataFileEndsTheProgramBeforeTheLogin) {
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    writeBytes(dataPath("FinanceData.FDB"), "this is not a data file");
    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());

    EXPECT_FALSE(startup.run());

    // The message names the file and why, and offers a restore (No ends the program).
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith(
        "数据文件无法打开！\n" + QDir::toNativeSeparators(dataPath("FinanceData.FDB")) +
        "\n原因：文件的格式不对，不是本程序的数据文件"));
    EXPECT_TRUE(seams.prompter.asked[0].text.contains("是否从备份文件恢复数据文件？"));
    EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::YesNo);
    // The periodic backup comes after the opening: a file that does not open is not backed up.
    const std::vector<std::string> upToTheFailure(kStartupOrder.begin(), kStartupOrder.begin() + 4);
    EXPECT_EQ(hooks.calls, upToTheFailure);
    EXPECT_EQ(storage::containerDataSet(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(dataPath("FinanceData.Bak")));
    EXPECT_FALSE(appState().LoggedIn);
}

// A data file cut short by a few kilobytes is damaged: the program says so, names the start-up
// copy of the last good start, ends, and writes neither file.
TEST_F(StartupTest, ADamagedDataFileIsNeitherWrittenNorCopiedOverTheLastGoodCopy) {
    // A good first start makes the start-up copy equal to the data file. Cutting the last 8192
    // bytes off the data file then damages it for the next start.
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    const QString data = dataPath("FinanceData.FDB");
    ASSERT_NO_FATAL_FAILURE(createFilledDataFile(data));
    {
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
    }
    const QString copy = dataPath("FinanceData.Bak");
    const QByteArray good = bytesOf(copy);
    ASSERT_EQ(good, bytesOf(data));
    writeBytes(data, good.left(good.size() - 8192));
    const QByteArray damaged = bytesOf(data);

    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());
    EXPECT_FALSE(startup.run());

    // Cancel to the offer to restore ends the program.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    // Unlike the unreadable file, a damaged one is offered Yes, No and Cancel.
    EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::YesNoCancel);
    const QString text = seams.prompter.asked[0].text;
    EXPECT_TRUE(text.startsWith("数据文件已损坏，程序不能使用它：\n" + QDir::toNativeSeparators(data) +
                                "\n原因："));
    EXPECT_TRUE(text.contains("\n最近一次完好的副本是上次启动时保存的：\n" +
                              QDir::toNativeSeparators(copy)));
    const std::vector<std::string> upToTheFailure(kStartupOrder.begin(), kStartupOrder.begin() + 4);
    EXPECT_EQ(hooks.calls, upToTheFailure);
    EXPECT_EQ(storage::containerDataSet(), nullptr);
    EXPECT_EQ(bytesOf(copy), good);
    EXPECT_EQ(bytesOf(data), damaged);
    // No -journal file next to the data file means the damaged file was never written to.
    EXPECT_FALSE(QFileInfo::exists(data + "-journal"));
}

// The login hook fails. The recorded calls end with login, the later hooks never run, nobody is
// logged in, the data set is released and the data file's bytes are unchanged.
TEST_F(StartupTest, CancelledLoginEndsTheProgramWithTheDataFileUntouched) {
    ASSERT_TRUE(QDir().mkpath(dataPath({})));
    ASSERT_TRUE(storage::DataFile::create(dataPath("FinanceData.FDB")));
    const QByteArray before = bytesOf(dataPath("FinanceData.FDB"));
    RecordingHooks hooks;
    hooks.loginSucceeds = false;
    {
        Startup startup(hooks, programDir.path());
        EXPECT_FALSE(startup.run());
    }

    EXPECT_EQ(hooks.calls.back(), "login");
    EXPECT_FALSE(hooks.called("createDataModule"));
    EXPECT_FALSE(hooks.called("showMainWindow"));
    EXPECT_FALSE(appState().LoggedIn);
    EXPECT_EQ(storage::containerDataSet(), nullptr);
    EXPECT_EQ(bytesOf(dataPath("FinanceData.FDB")), before);
}

// Each stored value, whether missing, unusable or valid, is checked against what the start made of
// it. SkinIndex falls back to 5 and is written back as 5, while -1 is kept. MainFormMax falls back
// to maximized. A blank HotKey falls back to CTRL+ALT+F.
TEST_F(StartupTest, RegistrySettingsThatAreMissingOrUnusableFallBackToTheirDefaults) {
    // What the start made of a setting: the program state and what the hooks were given.
    using Taken = std::function<QString(const Startup&, const RecordingHooks&)>;
    const Taken skin = [](const Startup&, const RecordingHooks& hooks) {
        return QStringLiteral("skin %1, applied %2")
            .arg(appState().CurrentSkinIndex)
            .arg(hooks.appliedSkin);
    };
    const Taken maximized = [](const Startup& startup, const RecordingHooks& hooks) {
        return QStringLiteral("maximized %1, shown maximized %2")
            .arg(startup.mainFormMaximized())
            .arg(hooks.shownMaximized);
    };
    const Taken hotKey = [](const Startup&, const RecordingHooks&) {
        return appState().HotKeyText;
    };
    const struct {
        const char* key;
        const char* stored;  // null: no value
        // A reference to one of the three lambdas above, which outlive the cases array.
        const Taken& taken;
        QString expected;        // what `taken` gives
        const char* afterwards;  // the stored value after the start; null: not checked
    } cases[] = {
        {"SkinIndex", nullptr, skin, "skin 5, applied 5", "5"},
        {"SkinIndex", "abc", skin, "skin 5, applied 5", "5"},
        {"SkinIndex", "", skin, "skin 5, applied 5", "5"},
        {"SkinIndex", "3", skin, "skin 3, applied 3", "3"},
        {"SkinIndex", "-1", skin, "skin -1, applied -1", "-1"},
        {"MainFormMax", nullptr, maximized, "maximized 1, shown maximized 1", nullptr},
        {"MainFormMax", "0", maximized, "maximized 0, shown maximized 0", nullptr},
        {"MainFormMax", "1", maximized, "maximized 1, shown maximized 1", nullptr},
        {"MainFormMax", "", maximized, "maximized 1, shown maximized 1", nullptr},
        {"HotKey", nullptr, hotKey, "CTRL+ALT+F", nullptr},
        {"HotKey", "   ", hotKey, "CTRL+ALT+F", nullptr},
        {"HotKey", "CTRL+SHIFT+Q", hotKey, "CTRL+SHIFT+Q", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.stored ? c.stored : "(missing)"));
        // The program's stored settings are cleared, so a case that stores nothing really finds
        // the key missing.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance").clear();
        if (c.stored) WriteRegSetting(c.key, QString::fromUtf8(c.stored));
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        EXPECT_EQ(c.taken(startup, hooks), c.expected);
        if (c.afterwards) { EXPECT_EQ(ReadRegSetting(c.key), QString::fromUtf8(c.afterwards)); }
    }
}

// Only the first formShow returns true and sets MainFormShown. Two timer calls together give
// runDuePlans and checkRecentAlerts exactly once each, so the second call adds nothing.
TEST_F(StartupTest, FirstShowStartsTheTimerWhichRunsDuePlansThenAlertsOnce) {
    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());
    ASSERT_TRUE(startup.run());
    hooks.calls.clear();

    EXPECT_TRUE(startup.formShow());
    EXPECT_TRUE(appState().MainFormShown);
    EXPECT_FALSE(startup.formShow()) << "only the first show starts the timer";
    startup.onStartTimer();
    startup.onStartTimer();

    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"runDuePlans", "checkRecentAlerts"}));
}

// closeQuery is called without run(). The module windows are asked first, and a refusal ends the
// close before any question. The exit question comes only with exitTip. closeModuleWindows must
// succeed before the exit log is written, and autoBackup runs last, only when exitBackUp is on.
TEST_F(StartupTest, CloseQueryAsksWhenTheExitQuestionIsOnThenLogsAndBacksUp) {
    const std::string query = "moduleWindowsMayClose";
    const std::string close = "closeModuleWindows";
    const struct {
        const char* name;
        bool modulesMayClose;
        bool modulesClose;
        bool exitTip;
        std::optional<Answer> answer;
        bool exitBackUp;
        bool closes;
        std::vector<std::string> calls;
    } cases[] = {
        {"no question", true, true, false, std::nullopt, false, true,
         {query, close, "writeExitLog"}},
        // The module windows are only asked; they stay open when the user stays.
        {"answered No", true, true, true, Answer::No, false, false, {query}},
        {"answered Yes", true, true, true, Answer::Yes, false, true,
         {query, close, "writeExitLog"}},
        {"exit backup on", true, true, false, std::nullopt, true, true,
         {query, close, "writeExitLog", "autoBackup"}},
        {"a module window refuses", false, true, true, std::nullopt, true, false, {query}},
        {"a module window refuses when closed", true, false, true, Answer::Yes, true, false,
         {query, close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seams.prompter.asked.clear();
        // An answer is queued only for the cases where the exit question is expected to be shown.
        if (c.answer) seams.prompter.answers.push_back(*c.answer);
        RecordingHooks hooks;
        hooks.modulesMayClose = c.modulesMayClose;
        hooks.modulesClose = c.modulesClose;
        hooks.exitTip = c.exitTip;
        hooks.exitBackUp = c.exitBackUp;
        Startup startup(hooks, programDir.path());

        EXPECT_EQ(startup.closeQuery(), c.closes);

        EXPECT_EQ(hooks.calls, c.calls);
        if (c.answer) {
            ASSERT_EQ(seams.prompter.asked.size(), 1u);
            EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Confirmation);
            EXPECT_EQ(seams.prompter.asked[0].text, QStringLiteral("您确信要退出当前系统吗？"));
            EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::YesNo);
        } else {
            EXPECT_TRUE(seams.prompter.asked.empty());
        }
    }
}

// After an accepted closeQuery, formClose calls only unregisterHotKey and releases the data set.
TEST_F(StartupTest, ClosingUnregistersTheHotKeyAndReleasesTheDataFile) {
    RecordingHooks hooks;
    Startup startup(hooks, programDir.path());
    ASSERT_TRUE(startup.run());
    ASSERT_TRUE(startup.closeQuery());
    hooks.calls.clear();

    startup.formClose();

    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"unregisterHotKey"}));
    EXPECT_EQ(storage::containerDataSet(), nullptr);
}

// runOnlineUpdate first checks for TarnUpdate.exe in the program folder and then asks whether to
// end the program for the update. The updater is started with /LIVEUPDATE only after the exit
// question is also answered Yes.
TEST_F(StartupTest, OnlineUpdateStartsTheUpdaterAfterTheCloseQuestion) {
    const QString missing =
        QStringLiteral("请确认安装目录中存在TarnUpdate.exe程序，然后手动运行！");
    const QString question =
        QStringLiteral("在线升级程序需要单独运行！请确认现在是否退出本系统、运行在线升级程序？");
    const QString exitQuestion = QStringLiteral("您确信要退出当前系统吗？");
    const struct {
        const char* name;
        bool updaterPresent;
        std::vector<Answer> answers;
        bool ends;
        QStringList boxes;
    } cases[] = {
        {"updater missing", false, {}, false, {missing}},
        {"declined", true, {Answer::No}, false, {question}},
        {"close question refused",
         true,
         {Answer::Yes, Answer::No},
         false,
         {question, exitQuestion}},
        {"accepted", true, {Answer::Yes, Answer::Yes}, true, {question, exitQuestion}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // Each case stores its settings in its own temporary folder, so the cases do not share
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("reg"));
        if (c.updaterPresent) writeBytes(dir.filePath("TarnUpdate.exe"), "updater");
        seams.prompter.asked.clear();
        seams.launcher.programs.clear();
        seams.prompter.answers.assign(c.answers.begin(), c.answers.end());
        RecordingHooks hooks;
        hooks.exitTip = true;
        Startup startup(hooks, dir.path());
        ASSERT_TRUE(startup.run());
        // The calls made during run() are cleared, so only those made by the update and the later
        // close are checked.
        hooks.calls.clear();

        EXPECT_EQ(startup.runOnlineUpdate(), c.ends);

        EXPECT_EQ(seams.prompter.texts(), c.boxes);
        if (c.ends) {
            ASSERT_EQ(seams.launcher.programs.size(), 1u);
            EXPECT_EQ(seams.launcher.programs[0].first, dir.filePath("TarnUpdate.exe"));
            EXPECT_EQ(seams.launcher.programs[0].second, QStringList{"/LIVEUPDATE"});
            // Ending the program afterwards asks nothing and logs nothing again.
            EXPECT_TRUE(startup.closeQuery());
            EXPECT_EQ(seams.prompter.texts(), c.boxes);
            EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "writeExitLog"), 1);
        } else {
            EXPECT_TRUE(seams.launcher.programs.empty());
            EXPECT_FALSE(hooks.called("writeExitLog"));
        }
    }
}

}  // namespace
}  // namespace pelmora::shell::test
