/*
 * Checks ReadRegSetting and WriteRegSetting against the native QSettings store in user scope. A
 * missing name gives the caller's default or an empty string, a stored empty value wins over the
 * default, and values land under the program's organisation and application key. A second test
 * gives each case its own settings folder. It checks that reading or writing leaves the settings
 * file readable and writable by its owner only and the folder owner-only, even when both start out
 * readable by group and others.
 */
#include "platform/registry.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>

#include "shell/shell_fixture.h"

namespace pelmora::shell::test {
namespace {

using platform::ReadRegSetting;
using platform::WriteRegSetting;

using RegistryTest = ShellTest;

TEST_F(RegistryTest, ValuesLiveUnderZelkFinanceAndMissingOnesGiveTheDefault) {
    EXPECT_EQ(ReadRegSetting("HotKey"), QString());
    EXPECT_EQ(ReadRegSetting("HotKey", "CTRL+ALT+F"), QStringLiteral("CTRL+ALT+F"));

    WriteRegSetting("DataFile", "/opt/pelmora/Data/财务.FDB");
    WriteRegSetting("HotKey", "");

    EXPECT_EQ(ReadRegSetting("DataFile"), QStringLiteral("/opt/pelmora/Data/财务.FDB"));
    EXPECT_EQ(ReadRegSetting("HotKey", "CTRL+ALT+F"), QString()) << "an empty value is a value";
    // Reads through QSettings directly, to show the value is stored under that key and not only
    // returned by the helper.
    const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
    EXPECT_EQ(key.value("DataFile").toString(), QStringLiteral("/opt/pelmora/Data/财务.FDB"));
}

// The settings hold the login name and the data file's path: readable by their user only, also
// when an earlier version left them readable by others.
TEST_F(RegistryTest, TheSettingsFileAndItsFolderAreTheUsersAlone) {
    constexpr QFileDevice::Permissions kPrivateFile =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    constexpr QFileDevice::Permissions kPrivateFolder = kPrivateFile | QFileDevice::ExeOwner;
    const auto modesOf = [](const QString& file) {
        const QFileInfo info(file);
        // The mask drops Qt's separate user bits (0x700), so the pair compares only owner, group
        // and others.
        const QFileDevice::Permissions modeBits(0x7077);  // owner, group, others
        return std::pair(QFile::permissions(info.absolutePath()) & modeBits,
                         QFile::permissions(file) & modeBits);
    };
    // Nothing has made this process's files private yet.
    const mode_t savedMask = ::umask(022);
    const struct {
        const char* name;
        bool earlierFile;  // an earlier version wrote the file, readable by everyone
        bool write;        // a value is written (else only read)
    } cases[] = {
        {"the first value written", false, true},
        {"an earlier version's file, read", true, false},
        {"an earlier version's file, written", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir config;
        // Each case gets a fresh settings folder, so one case's file cannot carry its modes into
        // the next.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        const QString file =
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance").fileName();
        if (c.earlierFile) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
            writeBytes(file, "[General]\nUserName=张三\n");
            ASSERT_TRUE(QFile::setPermissions(QFileInfo(file).absolutePath(),
                                              QFileDevice::Permissions(0x7755)));
            // 0x6644 gives owner and user read and write, and gives group and others read.
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6644)));
        }
        if (c.write)
            ASSERT_TRUE(WriteRegSetting("DataFile", "/home/张三/FinanceData.FDB"));
        else
            EXPECT_EQ(ReadRegSetting("UserName"), QStringLiteral("张三"));
        // The read-only path has to tighten the modes just as the write paths do.
        EXPECT_EQ(modesOf(file), std::pair(kPrivateFolder, kPrivateFile));
    }
    ::umask(savedMask);
}

}  // namespace
}  // namespace pelmora::shell::test
