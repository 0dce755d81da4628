// A process killed in the middle of a long run of saves leaves a data file that opens and holds
// every row whose save had returned.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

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

}  // namespace
}  // namespace pelmora::storage
