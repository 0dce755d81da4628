/*
 * Tests the options dialog through its widgets and the stores it writes. Each test redirects
 * XDG_CONFIG_HOME to a temporary folder, creates a fresh container data file holding three users,
 * and logs in as user 2 before any dialog exists. The dialog is built over a RecordingTarget, so
 * what it would apply to the main window is kept as calls and counts. Tests reach a widget by
 * first clicking the tab of its page, then type, tick or click. They check native settings, public
 * and user settings, the stored UserLogin rows and the prompter's texts.
 */
#include "shell/option_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "platform/registry.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "storage/catalogue.h"
#include "storage/data_file.h"
#include "storage/settings.h"
#include "support/typing.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using engine::Dataset;
using pelmora::test::ScriptedFileChooser;
using platform::ReadRegSetting;
using platform::WriteRegSetting;

// The one prompter text after a confirm that saved; success cases compare the prompter's whole
// list against exactly this text.
const QString kSaved = QStringLiteral("系统配置信息已修改，部分设置将在系统下次启动时生效！");

// Records what the dialog applies to the main window.
class RecordingTarget final : public OptionTarget {
public:
    // One entry per applyViewOptions call, so tests check both how often the options were applied
    // and with what values.
    std::vector<ViewOptions> views;
    std::vector<int> skins;
    // Counts applyGridColors calls; a skin Set raises it by one.
    int gridColorRuns = 0;
    // Counts applyBackground calls; confirming with no picture leaves it at zero, while confirming
    // a picture and deleting one each add one.
    int backgroundRuns = 0;

    void applyViewOptions(const ViewOptions& view) override { views.push_back(view); }
    void applySkin(int skinIndex) override { skins.push_back(skinIndex); }
    void applyGridColors() override { ++gridColorRuns; }
    void applyBackground() override { ++backgroundRuns; }
};

// One UserLogin row for storeUsers; `deleted` goes into BackField1. User 3 holds "1" there, and
// the login-name test accepts that user's "li" for user 2.
struct User {
    int id;
    QString userName;
    QString loginName;
    QString deleted;  // BackField1
};

class OptionDialogTest : public ShellTest {
protected:
    // Redirects XDG_CONFIG_HOME before anything is written, so native settings and the autostart
    // entry land in the temporary folder and every test starts from an empty store; the earlier
    // value is saved for TearDown.
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(configHome.isValid());
        hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());

        setAppFolders(appPath());
        AppState& s = appState();
        // The defaults test expects Edt_DataFile to show this path, and it expects RB_Skin5 to be
        // ticked because of the skin index set next.
        s.DataFileName = s.DataPath + "FinanceData.FDB";
        s.CurrentSkinIndex = 5;
        // The data file is created, opened and handed to storage in that order, because storeUsers
        // writes through containerDataSet.
        ASSERT_TRUE(storage::CreateContainerFile(s.DataFileName));
        std::unique_ptr<storage::DataFile> file;
        ASSERT_TRUE(storage::DataFile::open(s.DataFileName, file));
        storage::setContainerDataSet(std::move(file));
        storeUsers({{1, QStringLiteral("系统管理员"), "Admin", ""},
                    {2, QStringLiteral("张三"), "zhang", ""},
                    {3, QStringLiteral("李四"), "li", "1"}});
        // Tests run as the ordinary user 2 unless they log in again; only user 1 can change the
        // backup right.
        logIn(2);
    }
    void TearDown() override {
        // Destroys the dialog before the environment variable is restored and the base fixture
        // tears down.
        dialog.reset();
        if (hadConfigHome) {
            qputenv("XDG_CONFIG_HOME", oldConfigHome);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
        ShellTest::TearDown();
    }

    // Sets only the current user and the logged-in flag; a dialog opened afterwards reads its
    // names for that user.
    static void logIn(int user) {
        appState().CurrentUserNum = user;
        appState().LoggedIn = true;
    }

    // Creates UserLogin from the catalogue's field definitions and saves every row in one
    // SaveTable call.
    static void storeUsers(const std::vector<User>& users) {
        Dataset ds;
        ds.setFieldDefs(storage::tableDef("UserLogin").fields);
        ASSERT_TRUE(storage::containerDataSet()->createTable(ds, "UserLogin", "用户登录信息表",
                                                             storage::GetAppVersion()));
        for (const User& u : users) {
            ds.append();
            ds.field("RecordID").setAsInteger(u.id);
            ds.field("UserName").setAsString(u.userName);
            ds.field("LoginName").setAsString(u.loginName);
            ds.field("BackField1").setAsString(u.deleted);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, "UserLogin"));
    }

    // UserName and LoginName of a user as stored.
    static QStringList storedNames(int id) {
        Dataset ds;
        // A failed load is reported without stopping; locate then finds no row and the result is
        // an empty list.
        EXPECT_TRUE(ui::LoadTable(ds, "UserLogin", QString()));
        if (!ds.locate("RecordID", engine::Value(id))) return {};
        return {ds.field("UserName").asString(), ds.field("LoginName").asString()};
    }

    // Replacing the pointer destroys any earlier dialog, so each call reads the stores afresh;
    // showing it makes isVisible and key events meaningful.
    TFm_Option& open() {
        dialog = std::make_unique<TFm_Option>(target);
        dialog->show();
        return *dialog;
    }
    template <typename T>
    T* find(const char* name) {
        // A missing child is reported under its name, but the null pointer is still returned.
        T* found = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox* box(const char* name) { return find<QCheckBox>(name); }
    // Shows the page that holds `widget` with a click on its tab, as a user must before using it.
    void showPageOf(QWidget* widget) {
        auto* pages = find<QTabWidget>("PageControl1");
        // Clicks the tab of every page that contains the widget; a widget on no page gets no
        // click.
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(widget)) {
                ASSERT_NO_FATAL_FAILURE(pelmora::test::clickTab(pages, i));
            }
        }
    }
    // Ticks or clears the box `name` on its page with the space bar.
    void tick(const char* name, bool ticked) {
        QCheckBox* b = box(name);
        ASSERT_NO_FATAL_FAILURE(showPageOf(b));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(b, ticked));
    }
    // Chooses how the background picture is placed with the arrow keys.
    void chooseBackgroundMode(int index) {
        auto* mode = find<QComboBox>("CMB_BackGroundMode");
        ASSERT_NO_FATAL_FAILURE(showPageOf(mode));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::chooseByKeys(mode, index));
    }
    QLineEdit* edit(const char* name) { return find<QLineEdit>(name); }
    // Types `text` into the edit `name` on its page, replacing what it held.
    void type(const char* name, const QString& text) {
        ASSERT_NO_FATAL_FAILURE(showPageOf(edit(name)));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(dialog.get(), name, text));
    }
    // QPushButton::click fires without a page change; in these tests BitBtn1 confirms (Accepted)
    // and BitBtn2 cancels (Rejected).
    void click(const char* name) { find<QPushButton>(name)->click(); }

    // Removed with the fixture, so settings and autostart entries from one test never reach
    // another.
    QTemporaryDir configHome;
    bool hadConfigHome = false;
    QByteArray oldConfigHome;
    RecordingTarget target;
    std::unique_ptr<TFm_Option> dialog;
};

// With an empty settings store, the defaults come from the dialog itself; the skin and the data
// path come from the app state set in SetUp.
TEST_F(OptionDialogTest, AFreshMachineShowsTheDefaults) {
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选项"));
    auto* pages = find<QTabWidget>("PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(
        QStringList({pages->tabText(0), pages->tabText(1), pages->tabText(2), pages->tabText(3)}),
        QStringList({"系统", "用户信息", "界面皮肤", "背景图片"}));

    const std::pair<const char*, bool> ticks[] = {
        {"CB_AutoStart", false},   {"CB_ExitTip", true},     {"CB_MainFormMax", true},
        {"CB_ShowStock", true},    {"CB_FormMin", false},    {"CB_BackRight", false},
        {"CB_ShowBase", true},     {"CB_ShowBaseBar", true}, {"CB_ShowTools", true},
        {"CB_ShowToolsBar", true}, {"CB_TrayOn", false},     {"CB_ExitAutoBackUp", false},
    };
    for (const auto& [name, ticked] : ticks) EXPECT_EQ(box(name)->isChecked(), ticked) << name;
    EXPECT_EQ(edit("Edt_LockMinute")->text(), "5");
    // Empty because nothing is stored; it is read-only, so it only changes through key presses, as
    // the hot key test shows.
    EXPECT_EQ(edit("Edt_HotKey")->text(), QString()) << "the hot key as stored";
    EXPECT_TRUE(edit("Edt_HotKey")->isReadOnly());
    EXPECT_EQ(edit("Edt_UserName")->text(), QStringLiteral("张三"));
    EXPECT_EQ(edit("Edt_LoginName")->text(), "zhang");
    EXPECT_EQ(edit("Edt_DataFile")->text(), appState().DataFileName);
    EXPECT_TRUE(edit("Edt_DataFile")->isReadOnly());
    EXPECT_EQ(edit("Edt_AutoBackPath")->text(), appState().DataPath);
    EXPECT_TRUE(find<QRadioButton>("RB_Skin5")->isChecked());
    EXPECT_FALSE(find<QLabel>("Img_Skin")->pixmap().isNull());
    EXPECT_EQ(edit("Edt_BackGround")->text(), QString());
    // -1 means no entry is selected, since no background mode is stored yet.
    EXPECT_EQ(find<QComboBox>("CMB_BackGroundMode")->currentIndex(), -1);

    // Opening the dialog writes ExitTip as the single byte 1, but it writes no other switch.
    const QSettings key(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance");
    EXPECT_EQ(key.value("ExitTip").toByteArray(), QByteArray(1, '\x01'));
    EXPECT_FALSE(key.contains("ShowTools")) << "opening writes nothing else";
}

TEST_F(OptionDialogTest, StoredValuesAreShownByTheirRules) {
    // Two rules show here: MainFormMax, ShowStock, ShowBase, ShowBaseBar and ShowTools are cleared
    // only by "0", so "x" and "" tick them; TrayOn, FormMin and BackRight are ticked only by "1",
    // so "yes" leaves FormMin clear.
    const std::pair<const char*, const char*> registry[] = {
        {"MainFormMax", "0"}, {"ShowStock", "x"},         {"ShowBase", "0"},
        {"ShowBaseBar", ""},  {"ShowTools", "0"},         {"ShowToolsBar", "1"},
        {"TrayOn", "1"},      {"FormMin", "yes"},         {"BackRight", "1"},
        {"LockMinute", "0"},  {"HotKey", "CTRL+SHIFT+P"},
    };
    for (const auto& [name, value] : registry) WriteRegSetting(name, value);
    platform::SetExitTip(false);
    storage::WritePublicSetting("ExitAutoBackUp", "1");
    storage::WritePublicSetting("AutoBackPath", "/srv/backup/");
    // The spaces are tolerated: " 2 " selects entry 2.
    storage::WriteUserSetting("BackGroundMode", " 2 ");
    // -1 ticks RB_SkinNone instead of a numbered skin.
    appState().CurrentSkinIndex = -1;

    open();
    const std::pair<const char*, bool> ticks[] = {
        {"CB_ExitTip", false},     {"CB_MainFormMax", false},   {"CB_ShowStock", true},
        {"CB_ShowBase", false},    {"CB_ShowBaseBar", true},    {"CB_ShowTools", false},
        {"CB_ShowToolsBar", true}, {"CB_TrayOn", true},         {"CB_FormMin", false},
        {"CB_BackRight", true},    {"CB_ExitAutoBackUp", true},
    };
    for (const auto& [name, ticked] : ticks) EXPECT_EQ(box(name)->isChecked(), ticked) << name;
    EXPECT_EQ(edit("Edt_LockMinute")->text(), "0");
    EXPECT_EQ(edit("Edt_HotKey")->text(), "CTRL+SHIFT+P");
    EXPECT_EQ(edit("Edt_AutoBackPath")->text(), "/srv/backup/");
    EXPECT_TRUE(find<QRadioButton>("RB_SkinNone")->isChecked());
    EXPECT_EQ(find<QComboBox>("CMB_BackGroundMode")->currentIndex(), 2);
}

// Whole numbers 0 to 3 map to the same entry and a leading space is allowed; "4", negatives,
// non-numbers and the empty string give -1, matching the combo's four entries.
TEST_F(OptionDialogTest, BackgroundModesThatAreNotAnEntryLeaveThePositionUnselected) {
    const struct {
        const char* stored;
        int index;
    } cases[] = {{"0", 0}, {"3", 3}, {" 1", 1}, {"4", -1}, {"-1", -1}, {"x", -1}, {"", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(BackgroundModeIndex(QString::fromLatin1(c.stored)), c.index) << c.stored;
    }
}

TEST_F(OptionDialogTest, TheHotKeyEditTakesModifiersAndALetter) {
    open();
    QLineEdit* hotKey = edit("Edt_HotKey");
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Modifiers print in the order CTRL, SHIFT, ALT whatever is held; only letters are taken,
        // so a bare modifier, a digit, a symbol or a function key empties the field.
        const char* text;
    } cases[] = {
        {"Ctrl+Alt+F", Qt::Key_F, Qt::ControlModifier | Qt::AltModifier, "CTRL+ALT+F"},
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, ""},
        {"Shift+3", Qt::Key_NumberSign, Qt::ShiftModifier, ""},
        {"Shift+3 as a digit key", Qt::Key_3, Qt::ShiftModifier, ""},
        {"all three, in their fixed order", Qt::Key_K,
         Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, "CTRL+SHIFT+ALT+K"},
        {"a letter alone", Qt::Key_G, Qt::NoModifier, "G"},
        {"a function key", Qt::Key_F5, Qt::ControlModifier, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "CTRL+ALT+X", so an empty result proves the press cleared the
        // field rather than left it alone.
        QTest::keyClick(hotKey, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_EQ(hotKey->text(), "CTRL+ALT+X");
        QTest::keyClick(hotKey, c.key, c.modifiers);
        EXPECT_EQ(hotKey->text(), QString::fromLatin1(c.text));
    }

    // The last valid press is what confirm stores under HotKey.
    QTest::keyClick(hotKey, Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    click("BitBtn1");
    EXPECT_EQ(ReadRegSetting("HotKey"), "CTRL+ALT+F");
}

// One confirm writes "0", applies the view options once with only showTools changed, and
// ReadViewOptions returns the same value for the next start.
TEST_F(OptionDialogTest, ClearingTheToolsMenuBoxStoresZeroAndHidesTheMenuForGood) {
    open();
    ASSERT_NO_FATAL_FAILURE(tick("CB_ShowTools", false));
    click("BitBtn1");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(seams.prompter.texts(), QStringList({kSaved}));
    EXPECT_EQ(ReadRegSetting("ShowTools"), "0");
    ViewOptions expected;
    expected.showTools = false;
    ASSERT_EQ(target.views.size(), 1u);
    EXPECT_EQ(target.views[0], expected);
    EXPECT_EQ(ReadViewOptions(), expected) << "the next start reads it hidden";

    RecordingHooks hooks;
    // A real main window built from a recorded Startup shows the stored options hide the Tools
    // menu's action, and that true shows it again.
    Startup startup(hooks, appPath());
    TFm_Main mainWindow(startup);
    QMenu* tools = mainWindow.findChild<QMenu*>("M_Tools");
    ASSERT_NE(tools, nullptr);
    mainWindow.applyViewOptions(ReadViewOptions());
    EXPECT_FALSE(tools->menuAction()->isVisible());
    expected.showTools = true;
    mainWindow.applyViewOptions(expected);
    EXPECT_TRUE(tools->menuAction()->isVisible());
}

TEST_F(OptionDialogTest, ConfirmWritesEverySwitchAsOneOrZero) {
    // User 1 is needed so that ticking CB_BackRight takes effect.
    logIn(1);  // only the administrator may tick the backup right
    open();
    const char* const flags[] = {"MainFormMax", "ShowStock", "ShowBase",
                                 "ShowBaseBar", "ShowTools", "ShowToolsBar",
                                 "TrayOn",      "FormMin",   "BackRight"};
    for (const char* name : flags)
        ASSERT_NO_FATAL_FAILURE(tick((std::string("CB_") + name).c_str(), true));
    ASSERT_NO_FATAL_FAILURE(tick("CB_ExitTip", false));
    ASSERT_NO_FATAL_FAILURE(tick("CB_ExitAutoBackUp", true));
    ASSERT_NO_FATAL_FAILURE(type("Edt_LockMinute", "12"));
    ASSERT_NO_FATAL_FAILURE(chooseBackgroundMode(1));
    click("BitBtn1");

    // Every ticked switch is stored as "1"; ExitTip goes through the platform call, not this list.
    for (const char* name : flags) EXPECT_EQ(ReadRegSetting(name), "1") << name;
    EXPECT_FALSE(platform::ExitTipEnabled());
    EXPECT_EQ(ReadRegSetting("LockMinute"), "12");
    EXPECT_EQ(storage::ReadPublicSetting("ExitAutoBackUp"), "1");
    // The untouched backup folder field held DataPath, and confirm writes it.
    EXPECT_EQ(storage::ReadPublicSetting("AutoBackPath"), appState().DataPath);
    // With no picture the file stays empty and applyBackground is not called, while the chosen
    // mode is still stored.
    EXPECT_EQ(storage::ReadUserSetting("BackGroundFile"), QString());
    EXPECT_EQ(storage::ReadUserSetting("BackGroundMode"), "1");
    EXPECT_EQ(target.backgroundRuns, 0) << "no picture to apply";
    // Confirm rewrites the admin's names unchanged.
    EXPECT_EQ(storedNames(1), QStringList({QStringLiteral("系统管理员"), "Admin"}));
}

TEST_F(OptionDialogTest, OnlyTheAdministratorMayChangeTheBackupRight) {
    // For user 2 the box is disabled and shows the stored value; confirm writes "1" only when "1"
    // was stored, and "0" otherwise, including when nothing was stored.
    const struct {
        int user;
        const char* stored;  // nullptr: no value
        bool enabled;
        bool ticked;
        const char* written;
    } cases[] = {
        {2, "1", false, true, "1"},
        {2, "0", false, false, "0"},
        {2, nullptr, false, false, "0"},
        {1, "1", true, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "user " << c.user << " stored " << (c.stored ? c.stored : "none"));
        // Removing the key first makes each case start from its own stored value rather than the
        // previous case's write.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance")
            .remove("BackRight");
        if (c.stored) WriteRegSetting("BackRight", c.stored);
        logIn(c.user);

        open();
        EXPECT_EQ(box("CB_BackRight")->isEnabled(), c.enabled);
        EXPECT_EQ(box("CB_BackRight")->isChecked(), c.ticked);
        click("BitBtn1");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(ReadRegSetting("BackRight"), c.written);
    }
}

TEST_F(OptionDialogTest, AMissingBackupFolderKeepsTheDialogOpenAfterTheEarlierSteps) {
    open();
    const QString missing = programDir.filePath("nowhere/");
    ASSERT_NO_FATAL_FAILURE(type("Edt_AutoBackPath", missing));
    ASSERT_NO_FATAL_FAILURE(type("Edt_UserName", QStringLiteral("  张小三 ")));
    ASSERT_NO_FATAL_FAILURE(type("Edt_LoginName", " zhang3 "));
    ASSERT_NO_FATAL_FAILURE(tick("CB_ShowStock", false));
    ASSERT_NO_FATAL_FAILURE(tick("CB_ExitAutoBackUp", true));
    QTest::keyClick(edit("Edt_HotKey"), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_NO_FATAL_FAILURE(chooseBackgroundMode(3));

    // The folder check stops confirm partway: view options (applied once), hot key, trimmed names
    // ("  张小三 " becomes "张小三") and background mode are already written, while AutoBackPath and
    // ExitAutoBackUp are not.
    click("BitBtn1");

    EXPECT_TRUE(dialog->isVisible());
    // The message quotes the missing path in double quotes before its text.
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({"\"" + missing + "\"" +
                           QStringLiteral("目录不存在,请设置一个机器上存在的目录!")}));
    EXPECT_EQ(ReadRegSetting("ShowStock"), "0");
    EXPECT_EQ(target.views.size(), 1u);
    EXPECT_EQ(ReadRegSetting("HotKey"), "CTRL+Q");
    EXPECT_EQ(storedNames(2), QStringList({QStringLiteral("张小三"), "zhang3"}));
    EXPECT_EQ(storage::ReadUserSetting("BackGroundMode"), "3");
    EXPECT_EQ(storage::ReadPublicSetting("AutoBackPath"), QString());
    EXPECT_EQ(storage::ReadPublicSetting("ExitAutoBackUp"), QString())
        << "steps after the folder wait";

    // Once the folder exists the same confirm closes the dialog and writes the two waiting values.
    ASSERT_TRUE(QDir().mkpath(missing));
    click("BitBtn1");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(storage::ReadPublicSetting("AutoBackPath"), missing);
    EXPECT_EQ(storage::ReadPublicSetting("ExitAutoBackUp"), "1");

    open();
    // An empty folder field makes confirm keep the stored folder instead of clearing it.
    ASSERT_NO_FATAL_FAILURE(type("Edt_AutoBackPath", QString()));
    click("BitBtn1");
    EXPECT_EQ(storage::ReadPublicSetting("AutoBackPath"), missing)
        << "an empty field keeps the folder";
}

TEST_F(OptionDialogTest, TheLoginNameMustBeGivenAndNotBeAnotherUsersName) {
    // Rejections come first while user 2 still has "zhang", which is why they can check it is
    // unchanged. The duplicate check is case-sensitive ("admin" passes), it accepts user 3's "li",
    // and it accepts the user's own name.
    const struct {
        const char* loginName;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {"   ", "登录名不能为空，请输入！"},
        {"Admin", "该登录名与其他用户登录名重，请重新设置！"},
        {"admin", nullptr},
        {"li", nullptr},
        {"zhang", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loginName);
        // Cleared so each case sees only its own prompt.
        seams.prompter.asked.clear();
        open();
        ASSERT_NO_FATAL_FAILURE(type("Edt_LoginName", QString::fromLatin1(c.loginName)));
        ASSERT_NO_FATAL_FAILURE(tick("CB_TrayOn", true));
        click("BitBtn1");
        if (c.message) {
            EXPECT_EQ(seams.prompter.texts(), QStringList({QString::fromUtf8(c.message)}));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(ReadRegSetting("TrayOn"), QString()) << "nothing is written";
            EXPECT_EQ(storedNames(2)[1], "zhang");
        } else {
            EXPECT_EQ(seams.prompter.texts(), QStringList({kSaved}));
            EXPECT_EQ(storedNames(2)[1], QString::fromLatin1(c.loginName));
            // Removed so the next rejected case can show that confirm wrote nothing.
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "Zelk", "Finance")
                .remove("TrayOn");
        }
    }
}

TEST_F(OptionDialogTest, TheAutostartBoxCreatesAndRemovesTheDesktopEntry) {
    // The entry goes under the redirected config home, and its Exec line starts with the quoted
    // path of the running program.
    const QString entry = configHome.path() + "/autostart/pelmora-finance.desktop";
    open();
    EXPECT_FALSE(box("CB_AutoStart")->isChecked());
    ASSERT_NO_FATAL_FAILURE(tick("CB_AutoStart", true));
    click("BitBtn1");
    ASSERT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(
        bytesOf(entry).contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8()));

    open();
    // On reopening, the box is ticked because the entry exists; clearing it and confirming deletes
    // the file.
    EXPECT_TRUE(box("CB_AutoStart")->isChecked());
    ASSERT_NO_FATAL_FAILURE(tick("CB_AutoStart", false));
    click("BitBtn1");
    EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(OptionDialogTest, SetAppliesTheChosenSkinAtOnceAndCancelKeepsIt) {
    open();
    const QImage before = find<QLabel>("Img_Skin")->pixmap().toImage();
    // Picking a radio button changes only the preview; nothing is applied until Set.
    find<QRadioButton>("RB_Skin3")->click();
    EXPECT_NE(find<QLabel>("Img_Skin")->pixmap().toImage(), before) << "the preview follows";
    EXPECT_TRUE(target.skins.empty()) << "choosing alone applies nothing";

    // Set applies the skin, reruns the grid colours, and stores the index in both app state and
    // settings at once.
    click("Btn_SetSkin");
    EXPECT_EQ(target.skins, std::vector<int>({3}));
    EXPECT_EQ(target.gridColorRuns, 1);
    EXPECT_EQ(appState().CurrentSkinIndex, 3);
    EXPECT_EQ(ReadRegSetting("SkinIndex"), "3");

    // No skin is stored and applied as -1.
    find<QRadioButton>("RB_SkinNone")->click();
    click("Btn_SetSkin");
    EXPECT_EQ(target.skins, std::vector<int>({3, -1}));
    EXPECT_EQ(ReadRegSetting("SkinIndex"), "-1");

    ASSERT_NO_FATAL_FAILURE(tick("CB_ShowTools", false));
    // Cancel leaves the skin that Set already stored, writes no switch, and shows no prompt.
    click("BitBtn2");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(ReadRegSetting("SkinIndex"), "-1");
    EXPECT_EQ(ReadRegSetting("ShowTools"), QString()) << "cancel writes nothing";
    EXPECT_TRUE(seams.prompter.asked.empty());
}

TEST_F(OptionDialogTest, APictureIsChosenPreviewedAppliedAndDeleted) {
    const QString picture = programDir.filePath(QStringLiteral("背景.bmp"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture, "BMP"));

    open();
    // The scripted chooser answers the two clicks in order: a file that does not exist is ignored,
    // and the real picture is taken.
    seams.files.paths = {programDir.filePath("gone.jpg"), picture};
    click("Btn_BackGround");
    EXPECT_EQ(edit("Edt_BackGround")->text(), QString()) << "a file that does not exist is ignored";
    click("Btn_BackGround");
    ASSERT_EQ(seams.files.calls.size(), 2u);
    EXPECT_EQ(seams.files.calls[0].dialog, ScriptedFileChooser::Dialog::Open);
    // The filter is label and pattern pairs joined by "|", with an All entry first.
    EXPECT_EQ(seams.files.calls[0].filter,
              "All (*.jpg;*.jpeg;*.bmp;*.png;*.gif)|*.jpg;*.jpeg;*.bmp;*.png;*.gif|"
              "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
              "PNG Image File (*.png)|*.png|GIF Image File (*.gif)|*.gif");
    EXPECT_EQ(edit("Edt_BackGround")->text(), picture);
    EXPECT_FALSE(find<QLabel>("Img_BackGround")->pixmap().isNull());
    auto* mode = find<QComboBox>("CMB_BackGroundMode");
    EXPECT_EQ(mode->count(), 4);
    EXPECT_EQ(mode->itemText(3), QStringLiteral("左端对齐"));
    ASSERT_NO_FATAL_FAILURE(chooseBackgroundMode(2));

    click("BitBtn1");
    EXPECT_EQ(storage::ReadUserSetting("BackGroundFile"), picture);
    EXPECT_EQ(storage::ReadUserSetting("BackGroundMode"), "2");
    EXPECT_EQ(target.backgroundRuns, 1);

    open();
    EXPECT_EQ(edit("Edt_BackGround")->text(), picture);
    EXPECT_FALSE(find<QLabel>("Img_BackGround")->pixmap().isNull());
    mode = find<QComboBox>("CMB_BackGroundMode");
    EXPECT_EQ(mode->currentIndex(), 2);
    // Delete clears the field, the preview and the mode, stores both values at once and applies
    // the background a second time.
    click("Btn_DeleteBackGround");
    EXPECT_EQ(edit("Edt_BackGround")->text(), QString());
    EXPECT_TRUE(find<QLabel>("Img_BackGround")->pixmap().isNull());
    EXPECT_EQ(mode->currentIndex(), -1);
    EXPECT_EQ(storage::ReadUserSetting("BackGroundFile"), QString());
    EXPECT_EQ(storage::ReadUserSetting("BackGroundMode"), "-1");
    EXPECT_EQ(target.backgroundRuns, 2);
    click("BitBtn2");
    // Cancel does not undo what Delete already stored.
    EXPECT_EQ(storage::ReadUserSetting("BackGroundMode"), "-1") << "cancel keeps the removal";
}

TEST_F(OptionDialogTest, TheBackupFolderButtonAsksForAFolderAndACancelEmptiesTheField) {
    open();
    const QString chosen = programDir.filePath("backups");
    // The first click returns a folder and the second returns an empty path, the way a cancelled
    // chooser does.
    seams.files.paths = {chosen, QString()};
    click("Btn_AutoBackPath");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].dialog, ScriptedFileChooser::Dialog::Folder);
    EXPECT_EQ(seams.files.calls[0].caption, QStringLiteral("请选择文件自动备份目录"));
    // A "/" is appended to the chosen folder.
    EXPECT_EQ(edit("Edt_AutoBackPath")->text(), chosen + "/");
    click("Btn_AutoBackPath");
    // An empty answer empties the field instead of keeping the last folder.
    EXPECT_EQ(edit("Edt_AutoBackPath")->text(), QString());
}

TEST_F(OptionDialogTest, WithoutAUserTableTheNamesAreEmptyAndTheLoginNameIsAsked) {
    // Without UserLogin both name fields open empty, so confirm is first stopped by the blank
    // login name.
    ASSERT_TRUE(storage::containerDataSet()->deleteTable("UserLogin"));
    open();
    EXPECT_EQ(edit("Edt_UserName")->text(), QString());
    EXPECT_EQ(edit("Edt_LoginName")->text(), QString());
    click("BitBtn1");
    EXPECT_EQ(seams.prompter.texts(), QStringList({QStringLiteral("登录名不能为空，请输入！")}));
    ASSERT_NO_FATAL_FAILURE(type("Edt_LoginName", "someone"));
    click("BitBtn1");
    EXPECT_FALSE(dialog->isVisible());
    // Confirming with a typed login name closes the dialog without creating the table.
    EXPECT_FALSE(storage::containerDataSet()->hasTable("UserLogin"));
}

}  // namespace
}  // namespace pelmora::shell::test
