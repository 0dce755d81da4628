#pragma once
// Common ground of the shell tests: a fresh program folder, a private settings store standing in
// for the program's registry key, scripted seams and a clean process-wide state.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "storage/app_state.h"
#include "shell/startup.h"
#include "storage/table_access.h"
#include "support/data_file_fixture.h"
#include "support/file_bytes.h"
#include "support/program_fixture.h"
#include "support/scripted_seams.h"

namespace pelmora::shell::test {

class ShellTest : public pelmora::test::ProgramTest {
protected:
    QString appPath() const { return programDir.path() + QLatin1Char('/'); }
    QString dataPath(const QString& name) const {
        return programDir.path() + QStringLiteral("/Data/") + name;
    }

    static QByteArray bytesOf(const QString& path) { return pelmora::test::bytesOf(path); }
    static void writeBytes(const QString& path, const QByteArray& bytes) {
        pelmora::test::writeBytes(path, bytes);
    }

    // A new data file "FinanceData.FDB" in the program folder, opened as the program's data file,
    // with the catalogue's `tables`, empty.
    void openNewDataFile(std::initializer_list<const char*> tables) {
        const QString file = programDir.filePath(QStringLiteral("FinanceData.FDB"));
        ASSERT_TRUE(storage::CreateContainerFile(file));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(file));
        for (const char* t : tables) pelmora::test::createCatalogueTable(t);
    }
};

// The class of the modal window that `open` shows over the main window, closed once seen;
// empty when none came up.
inline QString modalOpenedBy(const std::function<void()>& open) {
    QString seen;
    QObject scope;  // drops the check when nothing came up
    QTimer::singleShot(0, &scope, [&seen] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    open();
    return seen;
}

// What runs the main window's menu entry (a QAction) or navigator link (an ActionLink) of that
// object name; empty when it has neither.
inline std::function<void()> entryOf(QWidget& main, const QString& name) {
    if (auto* action = main.findChild<QAction*>(name)) return [action] { action->trigger(); };
    if (auto* link = main.findChild<ActionLink*>(name)) return [link] { link->click(); };
    return {};
}

// A data file of ours with three tables of 3000 rows each: large enough that cutting a few
// kilobytes off its end damages table contents.
inline void createFilledDataFile(const QString& data) {
    ASSERT_TRUE(storage::DataFile::create(data));
    std::unique_ptr<storage::DataFile> file;
    ASSERT_TRUE(storage::DataFile::open(data, file));
    for (const char* table : {"Quorvex", "AccountManage", "HappenType"}) {
        engine::Dataset ds;
        ds.setFieldDefs({{"RecordID", engine::FieldType::AutoInc, 0},
                         {"Remark", engine::FieldType::String, 500}});
        ASSERT_TRUE(file->createTable(ds, table, "表", "2.07"));
        for (int i = 0; i < 3000; ++i) {
            ds.append();
            ds.field("Remark").setAsString(QString::number(i * 7919).repeated(9));
            ds.post();
        }
        ASSERT_TRUE(file->save(ds, table, true));
    }
}

// Records every hook by name, in the order called, and answers as configured.
class RecordingHooks final : public StartupHooks {
public:
    std::vector<std::string> calls;
    bool loginSucceeds = true;
    bool modulesMayClose = true;
    bool modulesClose = true;
    bool exitTip = false;
    bool exitBackUp = false;
    int appliedSkin = -100;
    bool shownMaximized = false;

    void showSplash() override { calls.push_back("showSplash"); }
    void hideSplash() override { calls.push_back("hideSplash"); }
    void createMainWindow() override { calls.push_back("createMainWindow"); }
    void applySkin(int skinIndex) override {
        appliedSkin = skinIndex;
        calls.push_back("applySkin");
    }
    void setDateTimeFormats() override { calls.push_back("setDateTimeFormats"); }
    void checkPeriodicBackup() override { calls.push_back("checkPeriodicBackup"); }
    // What the restore offered for a damaged data file does; none ends the program.
    std::function<bool()> restoreDamaged;
    bool restoreDamagedDataFile() override { return restoreDamaged && restoreDamaged(); }
    void registerHotKey() override { calls.push_back("registerHotKey"); }
    void writeUpdateIni() override { calls.push_back("writeUpdateIni"); }
    void showWeekday() override { calls.push_back("showWeekday"); }
    bool login() override {
        calls.push_back("login");
        return loginSucceeds && StartupHooks::login();
    }
    void createDataModule() override { calls.push_back("createDataModule"); }
    void showMainWindow(bool maximized) override {
        shownMaximized = maximized;
        calls.push_back("showMainWindow");
    }
    void runDuePlans() override { calls.push_back("runDuePlans"); }
    void checkRecentAlerts() override { calls.push_back("checkRecentAlerts"); }
    bool moduleWindowsMayClose() override {
        calls.push_back("moduleWindowsMayClose");
        return modulesMayClose;
    }
    bool closeModuleWindows() override {
        calls.push_back("closeModuleWindows");
        return modulesClose;
    }
    bool exitTipEnabled() override { return exitTip; }
    void writeExitLog() override { calls.push_back("writeExitLog"); }
    bool exitAutoBackUpEnabled() override { return exitBackUp; }
    void autoBackup() override { calls.push_back("autoBackup"); }
    void unregisterHotKey() override { calls.push_back("unregisterHotKey"); }

    bool called(const std::string& name) const {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
};

// The main window on a recording start-up, 1200×900, shown, with its functions enabled.
struct ShownMainWindow {
    explicit ShownMainWindow(const QString& appPath) : startup(hooks, appPath), main(startup) {
        main.resize(1200, 900);
        main.show();
        main.EnableFunctions(true);
    }
    RecordingHooks hooks;
    Startup startup;
    TFm_Main main;
};

// A menu entry or navigator link of the main window and the class of the modal window it opens.
struct EntryAndWindow {
    const char* entry;
    const char* window;
};

// Each entry of `main` opens the modal window of its class, and none leaves a window in the MDI
// area.
inline void expectEntriesOpenModals(TFm_Main& main, std::initializer_list<EntryAndWindow> entries) {
    for (const EntryAndWindow& e : entries) {
        SCOPED_TRACE(e.entry);
        const std::function<void()> open = entryOf(main, QString::fromLatin1(e.entry));
        if (!open) {
            ADD_FAILURE() << "no entry " << e.entry;
            continue;
        }
        EXPECT_EQ(modalOpenedBy(open), QString::fromLatin1(e.window));
    }
    EXPECT_TRUE(main.mdiArea()->subWindowList().isEmpty()) << "the entries open modal dialogs";
}

}  // namespace pelmora::shell::test
