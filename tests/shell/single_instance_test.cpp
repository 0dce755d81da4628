#include "shell/single_instance.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Buttons;
using pelmora::test::MessageKind;

using SingleInstanceTest = ShellTest;

TEST_F(SingleInstanceTest, LockIsTakenInTheTemporaryFolder) {
    EXPECT_EQ(SingleInstance::defaultLockPath(), QDir::tempPath() + "/ZELKFINANCE.lock");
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

}  // namespace
}  // namespace pelmora::shell::test
