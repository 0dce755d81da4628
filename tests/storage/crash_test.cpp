// A process killed in the middle of a long run of saves leaves a data file that opens and holds
// every row whose save had returned: in a new data file, and in one of the old layout that the
// killed process was converting or had converted.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <thread>

#include "independent_reader.h"
#include "storage/data_file.h"

namespace pelmora::storage {
namespace {

using engine::FieldType;

void defineLedger(Dataset& ds) {
    ds.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                     {"Money", FieldType::Currency, 0},
                     {"Remark", FieldType::String, 100}});
}

// Runs in the child: appends and saves one row at a time, reporting each returned save.
[[noreturn]] void saveForever(const QString& path, int reportFd) {
    std::unique_ptr<DataFile> file;
    if (!DataFile::open(path, file)) _exit(2);
    Dataset ds;
    if (!file->load(ds, "Quorvex", true)) _exit(3);
    for (int n = 1;; ++n) {
        ds.append();
        ds.field("Money").setAsFloat(n);
        ds.field("Remark").setAsString(QString("第%1笔").arg(n).repeated(3));
        ds.post();
        if (!file->save(ds, "Quorvex", true)) _exit(4);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(5);
    }
}

TEST(CrashSafety, KilledDuringSavesTheFileHoldsEveryReturnedSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("FinanceData.FDB");
    ASSERT_TRUE(DataFile::create(path));
    {
        std::unique_ptr<DataFile> file;
        ASSERT_TRUE(DataFile::open(path, file));
        Dataset ds;
        defineLedger(ds);
        ASSERT_TRUE(file->createTable(ds, "Quorvex", "个人收支管理", "2.07"));
    }

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        saveForever(path, fds[1]);
    }
    close(fds[1]);
    int reported = 0, n;
    while (reported < 300 && read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;
    ASSERT_GE(reported, 300);

    std::unique_ptr<DataFile> file;
    ASSERT_TRUE(DataFile::open(path, file));
    Dataset ds;
    ASSERT_TRUE(file->load(ds, "Quorvex", true));
    ASSERT_TRUE(ds.setIndexFieldNames("RecordID"));
    // Every returned save is there; at most the one in flight may have landed too.
    EXPECT_GE(ds.recordCount(), reported);
    EXPECT_LE(ds.recordCount(), reported + 1);
    int expected = 1;
    for (ds.first(); !ds.eof(); ds.next(), ++expected) {
        ASSERT_EQ(ds.field("RecordID").asInteger(), expected);
        ASSERT_EQ(ds.field("Money").asFloat(), expected);
    }
}

// Runs in the child: each step is one unit of work over three tables (one of them stored
// uncompressed) that appends a ledger row with Money = step, rewrites a row somewhere in the
// ledger, sets the first account's Balance to the step and appends a note titled with it.
[[noreturn]] void saveUnitsForever(const QString& path, int reportFd, unsigned seed) {
    std::unique_ptr<DataFile> file;
    if (!DataFile::open(path, file)) _exit(2);
    Dataset ledger, accounts, notes;
    if (!file->load(ledger, "Quorvex", true) || !file->load(accounts, "AccountManage", true) ||
        !file->load(notes, "NoteMainNew", false))
        _exit(3);
    std::mt19937 rng(seed);
    for (int n = 1;; ++n) {
        UnitOfWork unit(*file);
        ledger.append();
        ledger.field("Money").setAsFloat(n);
        ledger.field("Source").setAsString("crash");
        ledger.post();
        ledger.setRecNo(1 + int(rng() % uint32_t(ledger.recordCount())));
        ledger.edit();
        ledger.field("Remark").setAsString(QString::number(n).repeated(20));
        ledger.post();
        accounts.first();
        accounts.edit();
        accounts.field("Balance").setAsFloat(n);
        accounts.post();
        notes.append();
        notes.field("Title").setAsString(QString::number(n));
        notes.post();
        if (!file->save(ledger, "Quorvex", true) || !file->save(accounts, "AccountManage", true) ||
            !file->save(notes, "NoteMainNew", false) || !unit.commit())
            _exit(4);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(5);
    }
}

// The tables of the old-layout fixture, made anew in the current layout.
void createTables(const QString& path) {
    ASSERT_TRUE(DataFile::create(path));
    std::unique_ptr<DataFile> file;
    ASSERT_TRUE(DataFile::open(path, file));
    Dataset ledger, accounts, notes;
    ledger.setFieldDefs({{"RecordID", FieldType::AutoInc, 0},
                         {"Money", FieldType::Currency, 0},
                         {"Source", FieldType::String, 100},
                         {"Remark", FieldType::String, 500}});
    accounts.setFieldDefs({{"RecordID", FieldType::AutoInc, 0}, {"Balance", FieldType::Currency, 0}});
    notes.setFieldDefs({{"ID", FieldType::AutoInc, 0}, {"Title", FieldType::String, 100}});
    ASSERT_TRUE(file->createTable(ledger, "Quorvex", "个人收支管理", "2.07"));
    ASSERT_TRUE(file->createTable(accounts, "AccountManage", "帐户管理", "2.07"));
    ASSERT_TRUE(file->createTable(notes, "NoteMainNew", "家庭记事", "2.07"));
    for (int i = 0; i < 1500; ++i) {
        ledger.append();
        ledger.field("Money").setAsFloat(-i);
        ledger.post();
    }
    accounts.append();
    accounts.post();
    ASSERT_TRUE(file->save(ledger, "Quorvex", true));
    ASSERT_TRUE(file->save(accounts, "AccountManage", true));
    ASSERT_TRUE(file->save(notes, "NoteMainNew", false));
}

// The steps that reached the file: each table shows the same number of them, 1 to that number.
int committedSteps(DataFile& file) {
    Dataset ledger, accounts, notes;
    EXPECT_TRUE(file.load(ledger, "Quorvex", true, "Source='crash'"));
    EXPECT_TRUE(file.load(accounts, "AccountManage", true));
    EXPECT_TRUE(file.load(notes, "NoteMainNew", false));
    const int steps = ledger.recordCount();
    EXPECT_TRUE(ledger.setIndexFieldNames("RecordID"));
    int expected = 1;
    for (ledger.first(); !ledger.eof(); ledger.next(), ++expected)
        EXPECT_EQ(ledger.field("Money").asFloat(), expected);
    accounts.first();
    if (steps > 0) {
        EXPECT_EQ(accounts.field("Balance").asFloat(), steps);
    }
    int numbered = 0;
    for (notes.first(); !notes.eof(); notes.next()) {
        bool isNumber = false;
        notes.field("Title").asString().toInt(&isNumber);
        numbered += isNumber;
    }
    EXPECT_EQ(numbered, steps);
    return steps;
}

TEST(CrashSafety, KilledAtRandomPointsOfUnitsOverSeveralTablesTheFileIsAtACommittedState) {
    std::mt19937 rng(20261212);
    for (int round = 0; round < 8; ++round) {
        // Even rounds start from a file of the old layout, which the child converts first.
        const bool oldLayout = round % 2 == 0;
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString path = dir.filePath("FinanceData.FDB");
        if (oldLayout) {
            ASSERT_TRUE(QFile::copy(PELMORA_FIXTURES_DIR "/data-files/layout1.FDB", path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        } else {
            ASSERT_NO_FATAL_FAILURE(createTables(path));
        }
        // Killed after a random number of returned steps and a random delay; in the first round
        // of the old layout before any step, most likely in the middle of the conversion.
        const int steps = round == 0 ? 0 : 1 + int(rng() % 40);
        const auto delay = std::chrono::microseconds(rng() % 4000);

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveUnitsForever(path, fds[1], unsigned(round));
        }
        close(fds[1]);
        int reported = 0, n;
        while (reported < steps && read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        std::this_thread::sleep_for(delay);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        while (read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself: " << status;

        std::unique_ptr<DataFile> file;
        ASSERT_TRUE(DataFile::open(path, file));
        EXPECT_TRUE(file->verify());
        const int committed = committedSteps(*file);
        EXPECT_GE(committed, reported);
        EXPECT_LE(committed, reported + 1);
        file.reset();
        std::vector<test::independent::Table> tables;
        EXPECT_TRUE(test::independent::readDataFile(path.toStdString(), tables));
    }
}

}  // namespace
}  // namespace pelmora::storage
