/*
 * Tests the storage settings helpers over a per-test program folder: registry values in QSettings,
 * the one-byte ExitTip flag, binary values, the autostart desktop entry, hot-key modifier bits,
 * the updater INI rewrite, file-size text, and the GBK-encoded parameter INI with its per-user and
 * public sections. SetUp points the app folders at appPath() and makes user 2 current, so user
 * settings go to [User:2]. ScopedConfigHome redirects XDG_CONFIG_HOME for the autostart tests.
 * When destroyed, it puts back the earlier value, or its absence.
 */
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "base/gbk.h"
#include "platform/registry.h"
#include "shell/shell_fixture.h"
#include "shell/shell_window.h"

namespace pelmora::shell::test {
namespace {

using namespace platform;
using namespace storage;

// Encodes text as GBK bytes, the form the INI files must hold on disk.
QByteArray gbkBytes(const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Points XDG_CONFIG_HOME at a folder of its own for its lifetime.
class ScopedConfigHome {
public:
    ScopedConfigHome()
        : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        // dir_ is declared first and so constructed before the body runs, which means its path is
        // ready here.
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    ~ScopedConfigHome() {
        if (had_) {
            qputenv("XDG_CONFIG_HOME", old_);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

class SettingsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        setAppFolders(appPath());
        // User 2 is current, so user settings land in [User:2]. One test switches to 1 to read
        // that user's section.
        appState().CurrentUserNum = 2;
    }
    QString iniFile() const { return appState().SysParamIniFile; }
    QVariant stored(const QString& name) const {
        const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
        return key.value(name);
    }
};

TEST_F(SettingsTest, AFreshMachineStoresTheFirstValueUnderTheProgramsKey) {
    // The settings folder starts empty, so any file that appears later was made by the calls
    // below.
    ASSERT_TRUE(QDir(settingsDir.path()).isEmpty());
    EXPECT_EQ(ReadRegSetting("LoginName"), QString());
    EXPECT_TRUE(QDir(settingsDir.path()).isEmpty()) << "reading does not create the key";

    EXPECT_TRUE(WriteRegSetting("LoginName", QStringLiteral("张三")));

    EXPECT_TRUE(QFileInfo::exists(settingsDir.filePath("Zelk/Finance.conf")));
    EXPECT_EQ(stored("LoginName").toString(), QStringLiteral("张三"));
    EXPECT_EQ(ReadRegSetting("LoginName"), QStringLiteral("张三"));
    // A name never written reads as empty, even after the file exists.
    EXPECT_EQ(ReadRegSetting("LastBackDate"), QString());
}

TEST_F(SettingsTest, ExitTipIsOneByteAndAnUnreadableOneBecomesOn) {
    // Each case stores before, or nothing, then checks both what ExitTipEnabled answers and what
    // it leaves stored. A missing, empty or text value is replaced by the single byte 1 and reads
    // as on. The zero byte reads as off. Any other byte array reads as on and stays unchanged, the
    // two-byte one included.
    const struct {
        const char* name;
        QVariant before;  // invalid: no value
        bool enabled;
        QByteArray after;
    } cases[] = {
        {"fresh machine", QVariant(), true, QByteArray(1, '\x01')},
        {"stored off", QByteArray(1, '\x00'), false, QByteArray(1, '\x00')},
        {"stored on", QByteArray(1, '\x01'), true, QByteArray(1, '\x01')},
        {"any other byte", QByteArray("\x07\x00", 2), true, QByteArray("\x07\x00", 2)},
        {"empty", QByteArray(), true, QByteArray(1, '\x01')},
        {"text instead of bytes", QStringLiteral("0"), true, QByteArray(1, '\x01')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The key object is scoped so that it writes its changes out before ExitTipEnabled
            // opens its own.
            QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
            key.remove("ExitTip");
            if (c.before.isValid()) key.setValue("ExitTip", c.before);
        }
        EXPECT_EQ(ExitTipEnabled(), c.enabled);
        // The stored value must remain a byte array and never become a string.
        EXPECT_EQ(stored("ExitTip").typeId(), QMetaType::QByteArray);
        EXPECT_EQ(stored("ExitTip").toByteArray(), c.after);
    }

    SetExitTip(false);
    EXPECT_EQ(stored("ExitTip").toByteArray(), QByteArray(1, '\x00'));
    EXPECT_FALSE(ExitTipEnabled());
}

TEST_F(SettingsTest, BinaryValuesReadBackUpToTheAskedCount) {
    ASSERT_TRUE(WriteRegBinary("Blob", QByteArray("\x01\x02\x03", 3)));
    // The buffer starts non-empty to show that each read replaces its content rather than
    // appending to it.
    QByteArray buffer("stale");
    // Asking for 2 of the 3 stored bytes gives the first two. Asking for 10 gives all 3.
    EXPECT_TRUE(ReadRegBinary("Blob", buffer, 2));
    EXPECT_EQ(buffer, QByteArray("\x01\x02", 2));
    EXPECT_TRUE(ReadRegBinary("Blob", buffer, 10));
    EXPECT_EQ(buffer, QByteArray("\x01\x02\x03", 3));

    WriteRegSetting("Text", "abc");
    // A text value is not a binary one: the read fails and leaves the buffer empty.
    EXPECT_FALSE(ReadRegBinary("Text", buffer, 3));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_FALSE(ReadRegBinary("Missing", buffer, 3));
}

TEST_F(SettingsTest, TheStartUpEntryIsADesktopFileInTheAutostartFolder) {
    ScopedConfigHome home;
    const QString entry = home.path() + "/autostart/pelmora-finance.desktop";
    // The entry path follows XDG_CONFIG_HOME, so it lies inside the scoped folder.
    EXPECT_EQ(AutoStartEntryPath(), entry);
    EXPECT_FALSE(IsAutoStartOn());

    // A path containing a space is wrapped in double quotes in Exec.
    ASSERT_TRUE(SetAutoStart(true, "/opt/Pel mora/Pelmora"));
    EXPECT_TRUE(IsAutoStartOn());
    EXPECT_EQ(QString::fromUtf8(bytesOf(entry)),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=个人理财系统\n"
                             "Exec=\"/opt/Pel mora/Pelmora\"\nTerminal=false\n"));

    // Without a path, Exec gets the running program's own file path.
    ASSERT_TRUE(SetAutoStart(true));
    EXPECT_TRUE(bytesOf(entry).contains("Exec=\"" +
                                        QCoreApplication::applicationFilePath().toUtf8() + "\"\n"))
        << "without a path the running program starts";

    ASSERT_TRUE(SetAutoStart(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(IsAutoStartOn());
    EXPECT_TRUE(SetAutoStart(false)) << "removing a missing entry is no failure";

    // An entry with Hidden=true counts as off even though the file exists.
    writeBytes(entry, "[Desktop Entry]\nType=Application\nExec=/bin/true\nHidden=true\n");
    EXPECT_FALSE(IsAutoStartOn()) << "a hidden entry does not start";
}

TEST_F(SettingsTest, ExecQuotesTheCharactersTheDesktopFileReserves) {
    ScopedConfigHome home;
    ASSERT_TRUE(SetAutoStart(true, "/opt/a\"b$c`d\\e%f"));
    // Double quote, dollar, backtick and backslash each get a backslash, and every backslash is
    // then doubled again by the desktop file's string escaping. Percent becomes %%. In the C++
    // literal each backslash is written twice once more.
    EXPECT_TRUE(
        bytesOf(AutoStartEntryPath()).contains("Exec=\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n"));
}

TEST_F(SettingsTest, HotKeyModifiersSumTheWordsOfTheText) {
    // CTRL counts 2, ALT 1 and SHIFT 4, and only upper-case words count. CTRL+SHIFT+ALT+Z is
    // 2+4+1=7, while ctrl+alt+f gives 0.
    const struct {
        const char* text;
        int bits;
    } cases[] = {
        {"CTRL+ALT+F", 3},       {"SHIFT+K", 4}, {"", 0},           {"F", 0},
        {"CTRL+SHIFT+ALT+Z", 7}, {"CTRL+F", 2},  {"ctrl+alt+f", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HotKeyModifiers(QString::fromLatin1(c.text)), c.bits) << c.text;
    }
    // Without an argument the text comes from HotKeyText: ALT 1 plus SHIFT 4 gives 5.
    appState().HotKeyText = "ALT+SHIFT+Q";
    EXPECT_EQ(HotKeyModifiers(), 5);
}

TEST_F(SettingsTest, TheUpdaterFileIsRewrittenOnlyWhenItNamesTheObsoleteServer) {
    // The expected rewrite: nine CRLF lines in GBK, produced whenever the update section names the
    // marker.
    const QByteArray nineLines =
        gbkBytes(QStringLiteral("[vorn]\r\n;子系统编号\r\nSubSys=Finance\r\n"
                                ";判断是否要进行升级(0需要,1不需要，永不升级)\r\nno_update=0\r\n"
                                ";升级完启动程序\r\nexe=Quorvex.exe\r\n[update]\r\n"
                                "升级服务器1=http://update.pelmora.example/download/\r\n"));
    const QByteArray marker = kObsoleteUpdateServerMarker.toLatin1();
    // The rewrite happens only when the marker appears inside the update section. The section name
    // and the marker match in any letter case, and a marker in a key counts as much as one in a
    // value. A missing file is not created.
    const struct {
        const char* name;
        QByteArray before;  // empty: no file
        bool rewritten;
    } cases[] = {
        {"missing file", QByteArray(), false},
        {"current server",
         "[vorn]\r\nSubSys=Finance\r\n[update]\r\nserver=http://mirror.example/\r\n", false},
        {"marker outside the update section",
         "[vorn]\r\nold=http://" + marker + "/\r\n[update]\r\nserver=http://mirror.example/\r\n",
         false},
        {"marker in the update section",
         "[vorn]\r\nSubSys=Finance\r\n[update]\r\n" + gbkBytes(QStringLiteral("升级服务器1")) +
             "=http://" + marker + "/download/\r\n",
         true},
        {"marker in another letter case", "[Update]\nserver2 = HTTP://" + marker.toUpper() + "/x\n",
         true},
        {"marker in the key", "[update]\n" + marker + "=1\n", true},
    };
    const QString file = UpdateIniFileName();
    // The updater file is vorn.ini in the program folder.
    EXPECT_EQ(file, appPath() + "vorn.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (!c.before.isEmpty()) writeBytes(file, c.before);

        WriteUpdateIni();

        if (c.before.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_EQ(bytesOf(file), c.rewritten ? nineLines : c.before);
        }
    }
    // Running the rewrite over its own output changes nothing.
    WriteUpdateIni();
    EXPECT_EQ(bytesOf(file), nineLines) << "the rewritten file no longer names the old server";
}

TEST_F(SettingsTest, FileSizeTextInMegaKiloOrPlainBytes) {
    // Sizes of 1048576 bytes or more are shown in M, and sizes of 1024 or more in K, both with two
    // decimals. Smaller sizes are a byte count followed by B. For example, 1536 is 1.5 K and shows
    // as 1.50K. With true, the exact byte count is given instead, and a missing file gives 0
    // either way.
    const struct {
        qint64 size;  // -1: no such file
        const char* text;
        const char* bytes;
    } cases[] = {
        {1048576, "1.00M", "1048576"},
        {3 * 1048576, "3.00M", "3145728"},
        {1023, "1023B", "1023"},
        {512, "512B", "512"},
        {0, "0B", "0"},
        {1536, "1.50K", "1536"},
        {2048, "2.00K", "2048"},
        {-1, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const QString name = programDir.filePath(QString::number(c.size) + ".bin");
        if (c.size >= 0) writeBytes(name, QByteArray(c.size, 'x'));
        EXPECT_EQ(FileSizeText(name, false), QString::fromLatin1(c.text));
        EXPECT_EQ(FileSizeText(name, true), QString::fromLatin1(c.bytes));
    }
    // An empty name and a folder both give 0 with no unit.
    EXPECT_EQ(FileSizeText(QString(), false), "0");
    EXPECT_EQ(FileSizeText(programDir.path(), false), "0") << "a folder is no file";
}

TEST_F(SettingsTest, UserAndPublicSettingsKeepGbkAndTheRestOfTheFile) {
    // A GBK file with a comment, a blank line, a [SysInfo] section and two user sections. One key
    // is written with spaces around the equals sign.
    const QByteArray before = gbkBytes(QStringLiteral(
        "; 系统参数\r\n[SysInfo]\r\nVersion=2.07\r\n\r\n[User:1]\r\n收入Source0=3\r\n"
        "[User:2]\r\nShowLeftBar = 0\r\n"));
    writeBytes(iniFile(), before);

    // 收入Source0 exists only in [User:1], so for user 2 it is appended, together with
    // BackGroundFile, at the end of [User:2]. [Public] does not exist yet and is added at the end
    // of the file.
    WriteUserSetting(QStringLiteral("收入Source0"), "12");
    WriteUserSetting("BackGroundFile", QStringLiteral("/图片/背景.jpg"));
    WritePublicSetting("AutoBackPath", QStringLiteral("/备份/"));

    EXPECT_EQ(ReadUserSetting(QStringLiteral("收入Source0")), "12");
    EXPECT_EQ(ReadUserSetting("BackGroundFile"), QStringLiteral("/图片/背景.jpg"));
    // Names match in any letter case, and the spaces around the equals sign are trimmed.
    EXPECT_EQ(ReadUserSetting("showleftbar"), "0");
    EXPECT_EQ(ReadPublicSetting("AutoBackPath"), QStringLiteral("/备份/"));
    EXPECT_EQ(ReadUserSetting("Missing"), QString());
    EXPECT_EQ(ReadUserSettingDef("Missing", "1"), "1");
    EXPECT_EQ(ReadPublicSetting("Missing"), QString());
    appState().CurrentUserNum = 1;
    EXPECT_EQ(ReadUserSetting(QStringLiteral("收入Source0")), "3") << "each user has his section";

    const QString expected = QStringLiteral(
        "; 系统参数\r\n[SysInfo]\r\nVersion=2.07\r\n\r\n[User:1]\r\n收入Source0=3\r\n"
        "[User:2]\r\nShowLeftBar = 0\r\n收入Source0=12\r\nBackGroundFile=/图片/背景.jpg\r\n"
        "[Public]\r\nAutoBackPath=/备份/\r\n");
    // Everything else in the file, including the comment, the blank line and the spacing, is kept
    // byte for byte.
    EXPECT_EQ(bytesOf(iniFile()), gbkBytes(expected));

    // iconv independently confirms that the file is valid GBK and decodes to the expected text.
    QProcess iconv;
    iconv.start("iconv", {"-f", "GBK", "-t", "UTF-8", iniFile()});
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), expected);
}

TEST_F(SettingsTest, WritesToAnUnwritableFileAreDroppedSilently) {
    // The folder does not exist, so the file cannot be written. The writes are dropped without any
    // prompt and reads find nothing.
    appState().SysParamIniFile = programDir.filePath("missing/SysParam.ini");
    WriteUserSetting("BackGroundMode", "1");
    WritePublicSetting("ExitAutoBackUp", "1");
    EXPECT_EQ(ReadUserSetting("BackGroundMode"), QString());
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(SettingsTest, TheProgramsHooksReadTheExitSettingsAndRewriteTheUpdaterFile) {
    // The window's hooks read the same settings. ExitTip defaults to on and is stored as byte 1 on
    // the first read, and ExitAutoBackUp stays off until the public setting holds 1.
    ShellWindows windows(appPath());
    EXPECT_TRUE(windows.exitTipEnabled());
    EXPECT_EQ(stored("ExitTip").toByteArray(), QByteArray(1, '\x01'));
    SetExitTip(false);
    EXPECT_FALSE(windows.exitTipEnabled());

    EXPECT_FALSE(windows.exitAutoBackUpEnabled());
    WritePublicSetting("ExitAutoBackUp", "1");
    EXPECT_TRUE(windows.exitAutoBackUpEnabled());
    WritePublicSetting("ExitAutoBackUp", "0");
    EXPECT_FALSE(windows.exitAutoBackUpEnabled());

    // A marker in the update section makes the window's hook rewrite the file, which then ends
    // with the current server line.
    writeBytes(UpdateIniFileName(),
               "[update]\r\nurl=http://" + kObsoleteUpdateServerMarker.toLatin1() + "\r\n");
    windows.writeUpdateIni();
    EXPECT_TRUE(
        bytesOf(UpdateIniFileName()).endsWith("http://update.pelmora.example/download/\r\n"));
}

}  // namespace
}  // namespace pelmora::shell::test
