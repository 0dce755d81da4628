#include "shell/single_instance.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Buttons;
using pelmora::test::MessageKind;

using SingleInstanceTest = ShellTest;

TEST_F(SingleInstanceTest, LockIsTakenInTheUsersRuntimeFolder) {
    // The user's runtime folder is private to the user (mode 0700), as a QTemporaryDir is.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString lockPath = SingleInstance::defaultLockPath();
    if (saved.isNull()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        qputenv("XDG_RUNTIME_DIR", saved);
    }
    EXPECT_EQ(lockPath, runtime.path() + "/ZELKFINANCE.lock");

    const QString path = programDir.filePath("ZELKFINANCE.lock");
    SingleInstance first(path);

    EXPECT_TRUE(CheckSingleInstance(first));
    EXPECT_TRUE(first.acquire()) << "holding it already";
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(SingleInstanceTest, SecondInstanceIsRefusedWithAMessage) {
    const QString path = programDir.filePath("ZELKFINANCE.lock");
    SingleInstance first(path);
    ASSERT_TRUE(first.acquire());

    SingleInstance second(path);
    EXPECT_FALSE(CheckSingleInstance(second));

    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Information);
    EXPECT_EQ(seams.prompter.asked[0].text, QStringLiteral("Pelmora个人理财系统已在本机运行。"));
    EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::Ok);
    EXPECT_TRUE(first.acquire()) << "the first instance is left alone";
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
