// Work killed half way (a backup, a year-end carry-over) leaves its result whole or not at all,
// and the next start removes every scratch file that killed work leaves, in the data folder and
// in a backup folder outside it, and nothing else.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>

#include "ledger/account_balance.h"
#include "shell/shell_fixture.h"
#include "shell/year_end.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "storage/leftovers.h"
#include "support/killed_child.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::killedAtFileOperation;
using pelmora::test::kMostFileOperations;

constexpr int kMovements = 3;

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class KilledWorkTest : public ShellTest {
protected:
    // A program folder whose data file holds an account with kMovements ledger rows; the data
    // file is left open.
    static void prepare(const QString& folder) {
        setAppFolders(folder);
        appState().DataFileName = appState().DataPath + "FinanceData.FDB";
        appState().CurrentUserNum = 1;
        ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(appState().DataFileName));
        for (const char* t : {"AccountManage", "Quorvex", "TransferInfo", "TransferDetail"})
            pelmora::test::createCatalogueTable(t);
        engine::Dataset accounts;
        ASSERT_TRUE(ui::LoadTable(accounts, ledger::kAccountTable, QString()));
        accounts.append();
        accounts.field("UserNum").setAsInteger(1);
        accounts.field("AccountAlias").setAsString(QStringLiteral("现金"));
        accounts.field("Money").setAsCurrency(100);
        accounts.post();
        const int account = accounts.field("RecordID").asInteger();
        ASSERT_TRUE(ui::SaveTable(accounts, ledger::kAccountTable));
        engine::Dataset ledger;
        ASSERT_TRUE(ui::LoadTable(ledger, ledger::kQuorvexTable, QString()));
        for (int i = 0; i < kMovements; ++i) {
            ledger.append();
            ledger.field("UserNum").setAsInteger(1);
            ledger.field("Account").setAsString(QString::number(account));
            ledger.field("Type").setAsString(ledger::kPayout);
            ledger.field("Money").setAsCurrency(10 + i);
            ledger.field("RecordDate").setAsDate(QDate(2024, 3, 1 + i));
            ledger.post();
        }
        ASSERT_TRUE(ui::SaveTable(ledger, ledger::kQuorvexTable));
    }

    // Work after the data file was copied: the first ledger row deleted.
    static void deleteFirstMovement() {
        engine::Dataset ledger;
        ASSERT_TRUE(ui::LoadTable(ledger, ledger::kQuorvexTable, QString()));
        ledger.first();
        ASSERT_FALSE(ledger.eof());
        ASSERT_TRUE(ui::DeleteCurrentAndSave(ledger, ledger::kQuorvexTable, false));
    }

    // The child's side: the data file opened as the program's, as after a login.
    static void openDataFileInChild() {
        std::unique_ptr<storage::DataFile> file;
        if (!storage::DataFile::open(appState().DataFileName, file)) _exit(2);
        storage::setContainerDataSet(std::move(file));
    }

    // The rows of a table in the open data file, or in the data file at `path`.
    static int rowsOf(const char* table, const QString& path = {}) {
        std::unique_ptr<storage::DataFile> other;
        if (!path.isEmpty() && !storage::DataFile::open(path, other)) return -1;
        storage::DataFile* file = path.isEmpty() ? storage::containerDataSet() : other.get();
        engine::Dataset ds;
        return file->load(ds, table, true) ? ds.recordCount() : -1;
    }

    // What the data folder holds after a start that found nothing to keep.
    static QStringList startedDataFolder() { return {"FinanceData.Bak", "FinanceData.FDB"}; }
};

TEST_F(KilledWorkTest, ABackupKilledAtAnyMomentLeavesTheEarlierArchiveOrTheNewOneAndNothingElse) {
    for (int n = 1; n < kMostFileOperations; ++n) {
        SCOPED_TRACE(n);
        QTemporaryDir folder, backups;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        // An earlier backup in a folder of the user's, outside the data folder; then more work.
        const QString archive = storage::ManualBackup(backups.path()).path;
        ASSERT_FALSE(archive.isEmpty());
        const QByteArray earlier = bytesOf(archive);
        ASSERT_NO_FATAL_FAILURE(deleteFirstMovement());
        storage::releaseContainerDataSet();

        const bool killed = killedAtFileOperation(n, [&backups] {
            openDataFileInChild();
            (void)storage::ManualBackup(backups.path());
        });

        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        ASSERT_TRUE(startup.run());
        EXPECT_EQ(filesIn(backups.path()), QStringList{"FinanceData.FBK"});
        EXPECT_EQ(filesIn(appState().DataPath), startedDataFolder());
        const bool replaced = bytesOf(archive) != earlier;
        if (replaced) {
            EXPECT_TRUE(storage::CheckBackupArchive(archive));
        }
        startup.formClose();
        if (!killed) {
            EXPECT_TRUE(replaced) << "the backup that ran to its end replaced the earlier one";
            return;
        }
    }
    FAIL() << "the backup never ended";
}

TEST_F(KilledWorkTest, ACarryOverKilledAtAnyMomentHasAHistoryCopyExactlyWhenItCommitted) {
    for (int n = 1; n < kMostFileOperations; ++n) {
        SCOPED_TRACE(n);
        QTemporaryDir folder;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        storage::releaseContainerDataSet();

        const bool killed = killedAtFileOperation(n, [] {
            openDataFileInChild();
            YearEndCarryOver();
        });

        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        ASSERT_TRUE(startup.run());
        const int rows = rowsOf(ledger::kQuorvexTable);
        const bool committed = rows == 0;
        EXPECT_TRUE(committed || rows == kMovements) << rows;
        const QString history = appState().HistoryPath;
        EXPECT_EQ(filesIn(history), committed ? QStringList{"Quorvex20240315.HBK"} : QStringList());
        if (committed) {
            EXPECT_EQ(rowsOf(ledger::kQuorvexTable, history + "Quorvex20240315.HBK"), kMovements)
                << "the history copy holds the year that was carried over";
        }
        EXPECT_EQ(filesIn(appState().DataPath), startedDataFolder());
        startup.formClose();
        if (!killed) {
            EXPECT_TRUE(committed);
            return;
        }
    }
    FAIL() << "the carry-over never ended";
}

// The history copy of a carry-over killed between its commit and the copy's rename takes its
// name at the next start; one whose carry-over never committed is removed.
TEST_F(KilledWorkTest, AWaitingHistoryCopyIsKeptOnlyWhenTheDataFileMovedOnFromIt) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed" : "never committed");
        QTemporaryDir folder;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        const QString history = appState().HistoryPath;
        ASSERT_TRUE(QDir().mkpath(history));
        // A history copy taken earlier today keeps its name.
        writeBytes(history + "Quorvex20240315.HBK", "an earlier copy");
        ASSERT_TRUE(
            storage::containerDataSet()->snapshotTo(history + "Quorvex202403151.HBK.pending"));
        if (committed) { ASSERT_NO_FATAL_FAILURE(deleteFirstMovement()); }
        storage::releaseContainerDataSet();

        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        ASSERT_TRUE(startup.run());
        EXPECT_EQ(filesIn(history),
                  committed ? (QStringList{"Quorvex20240315.HBK", "Quorvex202403151.HBK"})
                            : QStringList{"Quorvex20240315.HBK"});
        startup.formClose();
    }
}

TEST_F(KilledWorkTest, TheNextStartRemovesEveryKindOfLeftoverAndNothingElse) {
    QTemporaryDir folder, backups;
    ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
    storage::releaseContainerDataSet();
    const QString data = appState().DataPath;
    const QString temp = data + "Temp/";
    const QString history = appState().HistoryPath;
    const QString outside = backups.path() + "/";
    ASSERT_TRUE(QDir().mkpath(temp));
    ASSERT_TRUE(QDir().mkpath(history));
    // A backup into the user's folder was under way when the program was killed.
    ASSERT_FALSE(killedAtFileOperation(INT_MAX, [&outside] {
        new storage::detail::UnfinishedWork(storage::detail::Work::Backup,
                                            outside + "FinanceData.FBK");
    }));

    const struct {
        QString path;
        bool leftover;
    } files[] = {
        // A killed restore: the restored file beside the data file, the extracted one.
        {data + "FinanceData.FDB.restore-a1B2c3", true},
        {data + "FinanceData.FDB.restore-a1B2c3-journal", true},
        {temp + "FinanceData-Zz9Yy8", true},
        {temp + "FinanceData-Zz9Yy8-journal", true},
        {data + "FinanceData2024-03-14.Bak.part", true},
        {data + "FinanceData2024-03-14.Bak.part-journal", true},
        // A killed start-up copy.
        {data + "FinanceData.Bak.part", true},
        {data + "qt_temp.Xy12Ab", true},
        // Killed automatic backups into the data folder.
        {data + "Quorvex20240311.BBK.copy", true},
        {data + "Quorvex20240311.BBK.copy.part-journal", true},
        {data + "Quorvex202403111.BBK.part.k3j9x0", true},
        {data + "Quorvex202403111.BBK.part.check-Ab12Cd", true},
        {data + ".check-Ab12Cd-journal", true},
        // A killed carry-over.
        {history + "Quorvex20231231.HBK.part", true},
        {history + "Quorvex20231231.HBK.part-journal", true},
        {history + "Quorvex20231231.HBK.pending.part", true},
        // The killed backup into the user's folder.
        {outside + "FinanceData.FBK.copy", true},
        {outside + "FinanceData.FBK.copy.part", true},
        {outside + "FinanceData.FBK.copy.part-journal", true},
        {outside + "FinanceData.FBK.part", true},
        {outside + "FinanceData.FBK.part.nid11a", true},
        {outside + "FinanceData.FBK.part.check-Qw3Er5", true},
        {outside + "FinanceData.FBK.part.check-Qw3Er5-journal", true},
        // The program's results and the user's files, whatever their names look like.
        {data + "FinanceData2024-03-14.Bak", false},
        {data + "Quorvex20240311.BBK", false},
        {data + "FinanceData.FDB.restore-toolong", false},
        {data + "qt_temp.Xy12Ab.txt", false},
        {data + "notes.part", false},
        {temp + "账单.xls", false},
        {history + "Quorvex20231231.HBK", false},
        {history + "Quorvex20231231.HBK.old", false},
        {outside + "FinanceData.FBK", false},
        {outside + "FinanceData.FBK.copy.txt", false},
        {outside + "Other.FBK.part", false},
        {outside + "FinanceData.FBK.part.toolong7", false},
        {outside + "Quorvex20240311.BBK.copy", false},
    };
    for (const auto& f : files) writeBytes(f.path, "x");

    RecordingHooks hooks;
    Startup startup(hooks, folder.path());
    ASSERT_TRUE(startup.run());
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(f.path), !f.leftover) << f.path.toStdString();
    EXPECT_FALSE(QFileInfo::exists(data + ".unfinished")) << "the note goes with what it noted";
    EXPECT_EQ(rowsOf(ledger::kQuorvexTable), kMovements);
}

}  // namespace
}  // namespace pelmora::shell::test
