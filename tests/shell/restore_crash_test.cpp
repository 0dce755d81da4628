// A restore killed at any of its steps, or at any of its file operations (kill -9 of the process
// doing it), leaves either the data file it was replacing or the whole restored one; the next
// start-up opens what is there and removes what the restore left on the way.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>

#include "shell/shell_fixture.h"
#include "shell/startup.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "support/killed_child.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using storage::containerDataSet;

constexpr int kRowsAtBackup = 5;
constexpr int kRowsLater = 15;

class RestoreCrashTest : public ShellTest {
protected:
    // A program folder whose data file holds kRowsLater rows, and an archive of it taken when it
    // held kRowsAtBackup.
    void prepare(const QString& folder) {
        setAppFolders(folder);
        appState().DataFileName = appState().DataPath + "FinanceData.FDB";
        ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(appState().DataFileName));
        engine::Dataset ds;
        ds.setFieldDefs({{"RecordID", engine::FieldType::AutoInc, 0},
                         {"Text", engine::FieldType::String, 50}});
        ui::EnsureTable(ds, "Budget", QStringLiteral("表"));
        ASSERT_TRUE(ui::LoadTable(ds, "Budget", {}));
        for (int i = 0; i < kRowsLater; ++i) {
            if (i == kRowsAtBackup) {
                ASSERT_TRUE(ui::SaveTable(ds, "Budget"));
                archive = folder + "/good.FBK";
                ASSERT_TRUE(storage::BackupOpenDataFile(archive));
            }
            ds.append();
            ds.field("Text").setAsString(QString::number(i));
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "Budget"));
        storage::releaseContainerDataSet();
    }

    // Runs the restore in a child process, which kills itself when it reaches `step` (runs to the
    // end when none). With `openFirst` the child has the data file open, as after a login;
    // without, it restores over a file that did not open (at start-up).
    void restoreInChild(const char* step, bool openFirst) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (openFirst) {
                std::unique_ptr<storage::DataFile> file;
                if (!storage::DataFile::open(appState().DataFileName, file)) _exit(2);
                storage::setContainerDataSet(std::move(file));
            }
            storage::SetRestoreStepHook([step](const char* reached) {
                if (step && std::strcmp(step, reached) == 0) raise(SIGKILL);
            });
            _exit(storage::RestoreDataFile(archive).ok() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (step) {
            ASSERT_TRUE(WIFSIGNALED(status)) << step << " was never reached: " << status;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
    }

    // The rows of the table in the data file that a start-up opened.
    static int rowsAfterStartUp() {
        engine::Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, "Budget", {}));
        return ds.active() ? ds.recordCount() : -1;
    }

    // What a restore left in the data folder and its Temp/ folder beyond the data file, the
    // start-up copy and the copy of the replaced file.
    static QStringList leftovers() {
        const QString data = appState().DataPath;
        QStringList left = QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const char* ours : {"FinanceData.FDB", "FinanceData.Bak", "FinanceData2024-03-15.Bak"})
            left.removeAll(QLatin1String(ours));
        for (const QString& name :
             QDir(data + "Temp")
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            left << "Temp/" + name;
        return left;
    }

    QString archive;
};

const char* const kSteps[] = {"extracted", "checked", "kept", "released", "placed", nullptr};

// Whether the step comes after the restored file took the data file's name.
bool placed(const char* step) { return !step || std::strcmp(step, "placed") == 0; }

TEST_F(RestoreCrashTest, KilledAtAnyStepTheDataFileIsTheOldOrTheRestoredOneAndTheNextStartOpensIt) {
    for (const char* step : kSteps) {
        SCOPED_TRACE(step ? step : "to the end");
        QTemporaryDir folder;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        ASSERT_NO_FATAL_FAILURE(restoreInChild(step, true));

        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        ASSERT_TRUE(startup.run());
        EXPECT_TRUE(containerDataSet()->verify());
        EXPECT_EQ(rowsAfterStartUp(), placed(step) ? kRowsAtBackup : kRowsLater);
        EXPECT_EQ(leftovers(), QStringList());
        startup.formClose();
    }
}

TEST_F(RestoreCrashTest,
       KilledAtAnyFileOperationTheNextStartOpensTheOldOrTheRestoredFileAndNoLeftovers) {
    for (int n = 1; n < pelmora::test::kMostFileOperations; ++n) {
        SCOPED_TRACE(n);
        QTemporaryDir folder;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        const bool killed = pelmora::test::killedAtFileOperation(n, [this] {
            std::unique_ptr<storage::DataFile> file;
            if (!storage::DataFile::open(appState().DataFileName, file)) _exit(2);
            storage::setContainerDataSet(std::move(file));
            (void)storage::RestoreDataFile(archive);
        });

        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        ASSERT_TRUE(startup.run());
        EXPECT_TRUE(containerDataSet()->verify());
        const int rows = rowsAfterStartUp();
        EXPECT_TRUE(rows == kRowsAtBackup || rows == kRowsLater) << rows;
        EXPECT_EQ(leftovers(), QStringList());
        startup.formClose();
        if (!killed) {
            EXPECT_EQ(rows, kRowsAtBackup) << "the restore that ran to its end";
            return;
        }
    }
    FAIL() << "the restore never ended";
}

TEST_F(RestoreCrashTest, KilledWhileReplacingADamagedFileTheNextStartFindsItOrTheRestoredOne) {
    for (const char* step : kSteps) {
        SCOPED_TRACE(step ? step : "to the end");
        QTemporaryDir folder;
        ASSERT_NO_FATAL_FAILURE(prepare(folder.path()));
        const QString data = appState().DataFileName;
        QByteArray damaged = bytesOf(data);
        damaged.truncate(damaged.size() - 4096);
        writeBytes(data, damaged);
        ASSERT_NO_FATAL_FAILURE(restoreInChild(step, false));

        seams.prompter.asked.clear();
        RecordingHooks hooks;
        Startup startup(hooks, folder.path());
        if (placed(step)) {
            ASSERT_TRUE(startup.run());
            EXPECT_EQ(rowsAfterStartUp(), kRowsAtBackup);
            startup.formClose();
        } else {
            // The damaged file is still there, as it was: the start-up says so and offers the
            // restore again (cancelled here).
            EXPECT_FALSE(startup.run());
            EXPECT_TRUE(bytesOf(data) == damaged);
            ASSERT_FALSE(seams.prompter.asked.empty());
            EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据文件已损坏"));
        }
        // Beside the data file only the damaged file kept aside may remain.
        EXPECT_EQ(leftovers().filter("restore-") + leftovers().filter("Temp/"), QStringList());
    }
}

}  // namespace
}  // namespace pelmora::shell::test
