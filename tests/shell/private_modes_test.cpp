// The household's money is its user's alone: nothing the program makes in the user's data folder
// may be read by anyone else, whatever it did there.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "engine/dataset.h"
#include "shell/shell_fixture.h"
#include "shell/year_end.h"
#include "storage/backup.h"
#include "storage/catalogue.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using PrivateModesTest = ShellTest;

// Every group and others bit, with owner and user bits left out. Any match therefore means someone
// besides the owner may read, write or enter.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

// Every folder and file below `folder` (and the folder itself) that others may read, write or
// enter.
QStringList openToOthers(const QString& folder) {
    QStringList open;
    // The folder itself is listed by its full path, and entries below it by paths relative to it.
    if (QFile::permissions(folder) & kOthers) open << folder;
    // Subfolders are walked and hidden and system entries are included, so dot-files and deeply
    // nested files are checked too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFile::permissions(path) & kOthers) open << QDir(folder).relativeFilePath(path);
    }
    return open;
}

TEST_F(PrivateModesTest, NoFolderOrFileTheProgramMadeIsReadableByOthers) {
    QTemporaryDir userData;
    const QString data = userData.path() + QLatin1Char('/');
    // Folders an earlier version left readable by everyone.
    for (const char* folder : {"Data", "SysCfg", "History"}) {
        ASSERT_TRUE(QDir().mkpath(data + QLatin1String(folder)));
        // In Qt's flag layout, 0x7755 gives owner and user read, write and execute, and gives
        // group and others read and execute. Start-up must tighten modes it did not set itself.
        ASSERT_TRUE(QFile::setPermissions(data + QLatin1String(folder),
                                          QFileDevice::Permissions(0x7755)));
    }
    // The user's data folder itself starts open as well.
    ASSERT_TRUE(QFile::setPermissions(userData.path(), QFileDevice::Permissions(0x7755)));

    RecordingHooks hooks;
    Startup startup(hooks, programDir.path(), userData.path());
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(openToOthers(userData.path()), QStringList()) << "after the first start";

    for (const char* table : {"AccountManage", "Quorvex", "TransferInfo", "TransferDetail"})
        pelmora::test::createCatalogueTable(table);
    engine::Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, "AccountManage", QString()));
    accounts.append();
    accounts.field("UserNum").setAsInteger(1);
    accounts.field("AccountAlias").setAsString(QStringLiteral("现金"));
    accounts.post();
    ASSERT_TRUE(ui::SaveTable(accounts, "AccountManage"));
    EXPECT_EQ(openToOthers(userData.path()), QStringList()) << "after a save";

    // A backup makes an archive and a restore replaces files in the folder. Every file they leave
    // must be private too.
    const QString archive = storage::ManualBackup(userData.path()).path;
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_TRUE(storage::RestoreDataFile(archive).ok());
    EXPECT_EQ(openToOthers(userData.path()), QStringList()) << "after a backup and a restore";

    // The carry-over must return a non-empty result and create the history folder. Files created
    // inside it fall under the check that follows.
    ASSERT_FALSE(YearEndCarryOver().isEmpty());
    EXPECT_TRUE(QFileInfo(appState().HistoryPath).isDir());
    EXPECT_EQ(openToOthers(userData.path()), QStringList()) << "after a year-end carry-over";
}

}  // namespace
}  // namespace pelmora::shell::test
