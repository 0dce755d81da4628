#include "shell/single_instance.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Buttons;
using pelmora::test::MessageKind;

using SingleInstanceTest = ShellTest;

TEST_F(SingleInstanceTest, TheLockLivesInTheDataFolderAndIsTheUsersAlone) {
    const QString dataFolder = programDir.filePath("Zelk/Finance");
    const QString path = SingleInstance::lockPathIn(dataFolder + "/");
    EXPECT_EQ(path, dataFolder + "/ZELKFINANCE.lock");
    EXPECT_EQ(SingleInstance::lockPathIn(dataFolder), path);

    // The data folder does not exist yet before the first start; nothing has made this
    // process's files private yet.
    const mode_t savedMask = ::umask(022);
    SingleInstance first(path);
    EXPECT_TRUE(CheckSingleInstance(first));
    ::umask(savedMask);
    EXPECT_TRUE(first.acquire()) << "holding it already";
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << "readable by its user only";
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedWithAMessageNamingTheDataFolder) {
    const QString path = SingleInstance::lockPathIn(programDir.path());
    SingleInstance first(path);
    ASSERT_TRUE(first.acquire());

    SingleInstance second(path);
    EXPECT_FALSE(CheckSingleInstance(second));

    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Information);
    EXPECT_EQ(seams.prompter.asked[0].text, QStringLiteral("Pelmora个人理财系统已在本机运行。\n"
                                                           "正在使用的数据目录：") +
                                                QDir::toNativeSeparators(programDir.path()));
    EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::Ok);
    EXPECT_TRUE(first.acquire()) << "the first instance is left alone";
}

// What must not run twice is a program on the same data: copies for other data folders run side
// by side, and one folder reached by two paths is still one folder.
TEST_F(SingleInstanceTest, OneCopyPerDataFolderHoweverTheFolderIsNamed) {
    const QString mine = programDir.filePath("mine");
    const QString other = programDir.filePath("other");
    const QString link = programDir.filePath("link-to-mine");
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_TRUE(QFile::link(mine, link));

    SingleInstance first(SingleInstance::lockPathIn(mine));
    ASSERT_TRUE(CheckSingleInstance(first));
    SingleInstance forOther(SingleInstance::lockPathIn(other));
    EXPECT_TRUE(CheckSingleInstance(forOther));
    EXPECT_TRUE(seams.prompter.asked.empty());

    SingleInstance throughLink(SingleInstance::lockPathIn(link));
    EXPECT_FALSE(CheckSingleInstance(throughLink));
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_TRUE(seams.prompter.asked[0].text.endsWith(QDir::toNativeSeparators(link)));
}

// A lock file that cannot be made at all (its folder cannot be) is no sign of another copy: the
// program is not told it runs already.
TEST_F(SingleInstanceTest, ALockThatCannotBeMadeDoesNotClaimAnotherCopy) {
    writeBytes(programDir.filePath("plain-file"), "x");
    SingleInstance instance(SingleInstance::lockPathIn(programDir.filePath("plain-file/data")));
    EXPECT_FALSE(instance.acquire());
    EXPECT_FALSE(instance.heldElsewhere());
    EXPECT_TRUE(CheckSingleInstance(instance));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(SingleInstanceTest, LockLeftByADeadProcessDoesNotBlock) {
    const QString path = programDir.filePath("ZELKFINANCE.lock");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Takes the lock and dies without releasing it.
        QLockFile lock(path);
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(QFileInfo::exists(path)) << "the dead process left its lock behind";

    SingleInstance instance(path);
    EXPECT_TRUE(CheckSingleInstance(instance));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(SingleInstanceTest, AbandonedLocksNeverBlockWhateverTheyHold) {
    const struct {
        const char* name;
        QByteArray content;
        int ageSeconds;
    } cases[] = {
        // The owner died before it had written anything.
        {"empty", "", 3600},
        {"unreadable", "\xff\xfe garbage", 3600},
        // Written under another host name (the machine was renamed since).
        {"another host", "999999\nPelmora\nsome-other-host\n", 3600},
        {"another host, written just now", "999999\nPelmora\nsome-other-host\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = programDir.filePath(QStringLiteral("%1.lock").arg(c.name));
        writeBytes(path, c.content);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-c.ageSeconds),
                                     QFileDevice::FileModificationTime));
        file.close();

        SingleInstance instance(path);
        EXPECT_TRUE(CheckSingleInstance(instance));
        EXPECT_TRUE(seams.prompter.asked.empty());
    }
}

TEST_F(SingleInstanceTest, ALockThatALiveProcessHoldsBlocksUntilItEnds) {
    const QString path = programDir.filePath("ZELKFINANCE.lock");
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Holds the lock until told to end.
        SingleInstance held(path);
        const char taken = held.acquire() ? 'y' : 'n';
        if (write(fromChild[1], &taken, 1) != 1) _exit(2);
        char done = 0;
        if (read(toChild[0], &done, 1) < 0) _exit(3);
        _exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(fromChild[0], &taken, 1), 1);
    ASSERT_EQ(taken, 'y');

    SingleInstance second(path);
    EXPECT_FALSE(second.acquire());
    // What the file says does not matter while its owner lives: not even another host name.
    writeBytes(path, "999999\nPelmora\nsome-other-host\n");
    EXPECT_FALSE(second.acquire());

    const char done = 'x';
    ASSERT_EQ(write(toChild[1], &done, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);

    // The holder has ended without removing its file, as a killed program would: the lock is
    // free again.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(second.acquire());
}

}  // namespace
}  // namespace pelmora::shell::test
