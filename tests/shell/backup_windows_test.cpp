// Backups, restore, year-end carry-over and the history view as the program runs them: the
// start-up and exit hooks of the real windows, the main menu's entries and their dialogs.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include "platform/registry.h"
#include "shell/backup_dialog.h"
#include "shell/shell_fixture.h"
#include "shell/shell_window.h"
#include "shell/year_end.h"
#include "shell/year_end_dialog.h"
#include "storage/backup.h"
#include "storage/data_file.h"
#include "storage/settings.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "users/login_dialog.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

using pelmora::test::Answer;
using pelmora::test::Buttons;
using pelmora::test::MessageKind;

// Runs `act` on the next modal window of class W once it is up (looking again on later turns of
// the event loop until then); fails the test when none comes.
template <class W>
void onNextModal(std::function<void(W*)> act, int turnsLeft = 50) {
    // A zero-delay timer runs the check on a later turn of the event loop, so the caller can go on
    // to open the modal, and the modal's own loop delivers the check.
    QTimer::singleShot(0, [act, turnsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* w = qobject_cast<W*>(modal)) return act(w);
        // When no modal is up yet, the check is scheduled again with one turn fewer. A modal of
        // another class, or running out of turns, fails the test.
        if (!modal && turnsLeft > 0) return onNextModal<W>(act, turnsLeft - 1);
        ADD_FAILURE() << "expected a modal " << W::staticMetaObject.className();
        // A wrong modal is closed so that its loop returns and the test does not hang.
        if (modal) modal->close();
    });
}

// Buttons are found by object name, not by caption.
void click(QWidget* window, const char* button) {
    window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// The administrator of a new data file logs in with an empty password.
void logInWhenAsked() {
    // Must be called before the step that opens the login, because it only schedules the click.
    onNextModal<users::TFm_Login>([](users::TFm_Login* login) { click(login, "BitBtn1"); });
}

QStringList archivesIn(const QString& folder) {
    // Only files matching *.BBK, sorted by name, so archives made on the same day list in order.
    return QDir(folder).entryList({"*.BBK"}, QDir::Files, QDir::Name);
}

class BackupWindowsTest : public ShellTest {
protected:
    // Ends in a slash, so archive names can be appended directly.
    QString data() const { return programDir.path() + "/Data/"; }
};

// On a fresh data file the real start-up makes the first weekly backup from the opened file,
// and the exit backup is made when the options ask for it.
TEST_F(BackupWindowsTest, TheProgramBacksUpAtItsFirstStartAndAtExitWhenAsked) {
    ShellWindows shell(programDir.path());
    logInWhenAsked();
    // The real start-up runs, and the login it opens is answered by the click scheduled just
    // above.
    ASSERT_TRUE(shell.start());

    // The archive name and LastBackDate follow the date 2024-03-15, the date the fixture's clock
    // gives, and the archive must pass the archive check.
    EXPECT_EQ(archivesIn(data()), QStringList{"Quorvex20240315.BBK"});
    EXPECT_EQ(platform::ReadRegSetting("LastBackDate"), "2024-03-15");
    EXPECT_TRUE(storage::CheckBackupArchive(data() + "Quorvex20240315.BBK"));
    EXPECT_TRUE(seams.prompter.asked.empty());

    storage::WritePublicSetting("ExitAutoBackUp", "1");
    // Queued answer for the question the main window raises on closing.
    seams.prompter.answers = {Answer::Yes};
    EXPECT_TRUE(shell.mainForm()->close());

    // A second archive made on the same day gets a "1" appended to the date.
    EXPECT_EQ(archivesIn(data()), (QStringList{"Quorvex20240315.BBK", "Quorvex202403151.BBK"}));
    EXPECT_TRUE(storage::CheckBackupArchive(data() + "Quorvex202403151.BBK"));
    // After exit, no data file is left open.
    EXPECT_EQ(storage::containerDataSet(), nullptr);
}

TEST_F(BackupWindowsTest, NoExitBackupUnlessTheOptionIsOn) {
    ShellWindows shell(programDir.path());
    logInWhenAsked();
    ASSERT_TRUE(shell.start());
    storage::WritePublicSetting("ExitAutoBackUp", "0");
    seams.prompter.answers = {Answer::Yes};
    EXPECT_TRUE(shell.mainForm()->close());
    // Only the archive from start-up exists.
    EXPECT_EQ(archivesIn(data()).size(), 1);
}

// The main window is shown without the start-up, and user 2 is current. While BackRight is not
// "1", all three entries open their dialogs without a message.
TEST_F(BackupWindowsTest, MenuEntriesOpenTheirDialogsBehindTheirGuards) {
    setAppFolders(programDir.path());
    ShownMainWindow shown(appPath());
    TFm_Main& main = shown.main;
    appState().CurrentUserNum = 2;
    expectEntriesOpenModals(main, {{"N_Backup", "pelmora::shell::TFm_DataBackup"},
                                   {"N_Restore", "pelmora::shell::TFm_DataRestore"},
                                   {"N_YearEnd", "pelmora::shell::TFm_YearEndCarryOver"}});
    EXPECT_TRUE(seams.prompter.asked.empty());

    // Only the administrator backs up and restores when BackRight is "1".
    platform::WriteRegSetting("BackRight", "1");
    // With BackRight "1", a user other than 1 gets a message and no dialog.
    EXPECT_EQ(modalOpenedBy(entryOf(main, "N_Backup")), QString());
    EXPECT_EQ(modalOpenedBy(entryOf(main, "N_Restore")), QString());
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"只有管理员才能备份数据", "只有管理员才能恢复数据"}));
    appState().CurrentUserNum = 1;
    EXPECT_EQ(modalOpenedBy(entryOf(main, "N_Backup")), "pelmora::shell::TFm_DataBackup");

    // Restore, carry-over and history view wait until the module windows are closed.
    seams.prompter.asked.clear();
    // One open module window is enough to block restore, year-end and the history view, each with
    // its own message and without any file dialog.
    main.mdiArea()->addSubWindow(new QWidget)->show();
    for (const char* entry : {"N_Restore", "N_YearEnd", "N_History"})
        EXPECT_EQ(modalOpenedBy(entryOf(main, entry)), QString()) << entry;
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"请先关闭其他窗口后，再进行数据恢复！",
                                                   "请先关闭其他窗口后，再进行结转！",
                                                   "请先关闭其他窗口后，再查看历史数据！"}));
    EXPECT_TRUE(seams.files.calls.empty());
}

// An edited path to a missing folder makes the button do nothing: the dialog stays open and
// nothing is shown.
TEST_F(BackupWindowsTest, BackupDialogDoesNothingForAFolderThatDoesNotExist) {
    setAppFolders(programDir.path());
    appState().DataFileName = appState().DataPath + "FinanceData.FDB";
    ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(appState().DataFileName));
    TFm_DataBackup dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "数据备份");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "请选择数据备份目录");
    auto* folder = dialog.findChild<QLineEdit*>("Edt_Path");
    ASSERT_NE(folder, nullptr);

    folder->setText(programDir.filePath("missing"));
    click(&dialog, "BitBtn1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(seams.prompter.asked.empty());

    // The file dialog seam returns the program folder. The backup then closes the dialog and
    // reports an archive named after the data file inside that folder.
    seams.files.paths = {programDir.path() + "/"};
    click(&dialog, "Btn_Path");
    EXPECT_EQ(seams.files.calls.at(0).caption, "请选择备份目录");
    click(&dialog, "BitBtn1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{"数据备份完成，备份文件为" + programDir.path() + "/FinanceData.FBK"});
}

// The chooser starts in the data folder, and the chosen path lands in Edt_File.
TEST_F(BackupWindowsTest, RestoreDialogLooksInTheBackupFolderAndDoesNothingWithoutAFile) {
    setAppFolders(programDir.path());
    TFm_DataRestore dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "数据恢复");
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), "请选择数据备份文件");
    seams.files.paths = {programDir.filePath("missing.FBK")};
    click(&dialog, "Btn_File");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].dir, appState().DataPath);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Edt_File")->text(), programDir.filePath("missing.FBK"));
    click(&dialog, "BitBtn1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(seams.prompter.asked.empty()) << "no question for a file that does not exist";

    // No to the question: nothing happens.
    writeBytes(programDir.filePath("missing.FBK"), "x");
    click(&dialog, "BitBtn1");
    EXPECT_EQ(seams.prompter.texts(), QStringList{TFm_DataRestore::kConfirmRestore});
    EXPECT_TRUE(dialog.isVisible());
}

// A backup or a restore that fails is told by its dialog in storage's words as it returns: the
// backup dialog stays open for another folder, the restore dialog closes.
TEST_F(BackupWindowsTest, FailedBackupAndRestoreAreToldByTheirDialogs) {
    setAppFolders(programDir.path());
    appState().DataFileName = appState().DataPath + "FinanceData.FDB";
    ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(appState().DataFileName));
    // The copy cannot be written where the archive is built.
    ASSERT_TRUE(QDir().mkpath(programDir.filePath("FinanceData.FBK.copy")));
    TFm_DataBackup backup;
    backup.show();
    pelmora::test::typeText(backup.findChild<QLineEdit*>("Edt_Path"), programDir.path());
    click(&backup, "BitBtn1");
    // Exactly one error box, starting with the failure line, while the dialog stays open with its
    // button enabled for another try.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Error);
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据备份失败！\n"));
    EXPECT_TRUE(backup.isVisible());
    EXPECT_TRUE(backup.findChild<QPushButton*>("BitBtn1")->isEnabled());

    seams.prompter.asked.clear();
    const QString archive = programDir.filePath("damaged.FBK");
    writeBytes(archive, "not an archive");
    TFm_DataRestore restore;
    restore.show();
    pelmora::test::typeText(restore.findChild<QLineEdit*>("Edt_File"), archive);
    seams.prompter.answers = {Answer::Yes};
    click(&restore, "BitBtn1");
    // The sequence is the question, storage's unpacking warning, then the restore failure. The
    // dialog then closes as rejected.
    ASSERT_EQ(seams.prompter.asked.size(), 3u);
    EXPECT_EQ(seams.prompter.asked[0].text, TFm_DataRestore::kConfirmRestore);
    EXPECT_EQ(seams.prompter.asked[1].kind, MessageKind::Warning);
    EXPECT_TRUE(seams.prompter.asked[1].text.startsWith("解压错误\n"));
    EXPECT_EQ(seams.prompter.asked[2].kind, MessageKind::Error);
    EXPECT_EQ(seams.prompter.asked[2].text, storage::kRestoreFailed);
    EXPECT_FALSE(restore.isVisible());
    EXPECT_EQ(restore.result(), QDialog::Rejected);
}

// The restore through the menu: the question, the restored file, the login again.
TEST_F(BackupWindowsTest, RestoreFromTheMenuReplacesTheDataAndAsksForTheLoginAgain) {
    ShellWindows shell(programDir.path());
    logInWhenAsked();
    ASSERT_TRUE(shell.start());
    // A manual backup made right after start-up, before the user and the card below are added.
    const QString archive = storage::ManualBackup(programDir.path()).path;
    ASSERT_FALSE(archive.isEmpty());
    engine::Dataset users;
    ASSERT_TRUE(ui::LoadTable(users, "UserLogin", QString()));
    const int usersAtBackup = users.recordCount();
    // A user added after the backup is gone after the restore.
    users.append();
    users.field("UserName").setAsString("后来的用户");
    users.post();
    ASSERT_TRUE(ui::SaveTable(users, "UserLogin"));
    // So is the alert of a card added after it.
    pelmora::test::appendRow("AccountManage", [](engine::Dataset& ds) {
        ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
        ds.field("AccountAlias").setAsString("招行卡");
        ds.field("AccountType").setAsString("信用卡");
        ds.field("OverDraftIsAlert").setAsInteger(1);
        // Checkout day 15 is today on the fixture's date, so the card raises an alert.
        ds.field("CheckOutDay").setAsInteger(15);  // today
    });
    shell.checkRecentAlerts();
    ASSERT_EQ(shell.recentAlerts().size(), 1u);
    seams.prompter.asked.clear();

    // Runs inside the restore dialog's loop. The login helper is scheduled before the click,
    // because the restore brings up the login again while the click is still running.
    onNextModal<TFm_DataRestore>([archive](TFm_DataRestore* dialog) {
        dialog->findChild<QLineEdit*>("Edt_File")->setText(archive);
        logInWhenAsked();
        click(dialog, "BitBtn1");
    });
    seams.prompter.answers = {Answer::Yes};
    shell.mainForm()->findChild<QAction*>("N_Restore")->trigger();

    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{TFm_DataRestore::kConfirmRestore, storage::kRestoreDone}));
    EXPECT_TRUE(appState().LoggedIn);
    ASSERT_NE(storage::containerDataSet(), nullptr);
    engine::Dataset restored;
    ASSERT_TRUE(ui::LoadTable(restored, "UserLogin", QString()));
    EXPECT_EQ(restored.recordCount(), usersAtBackup);
    EXPECT_TRUE(shell.recentAlerts().empty());
    // The file replaced by the restore is kept under the date of the restore.
    EXPECT_TRUE(QFileInfo::exists(data() + "FinanceData2024-03-15.Bak"));
    seams.prompter.answers = {Answer::Yes};
    shell.mainForm()->close();
}

// The carry-over in the running program: the history copy in the History folder, the emptied
// ledger, the month totals of the empty ledger.
TEST_F(BackupWindowsTest, YearEndFromTheMenuKeepsTheYearInTheHistoryFolder) {
    ShellWindows shell(programDir.path());
    logInWhenAsked();
    ASSERT_TRUE(shell.start());
    engine::Dataset ledger;
    ASSERT_TRUE(ui::LoadTable(ledger, "Quorvex", QString()));
    ledger.append();
    ledger.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ledger.field("Type").setAsString("支出");
    // A 12.50 payout dated today, so it shows in this month's totals.
    ledger.field("Money").setAsCurrency(12.5);
    ledger.field("RecordDate").setAsDate(QDate(2024, 3, 15));
    ledger.post();
    ASSERT_TRUE(ui::SaveTable(ledger, "Quorvex"));
    TFm_Main* main = shell.mainForm();
    main->ShowMonthTotals();
    auto* totals = main->findChild<QLabel*>("RzMarqueeStatus1");
    ASSERT_TRUE(totals->text().contains("12.50"));

    // Confirms the carry-over as soon as its dialog is up, before the menu entry that opens it is
    // triggered.
    onNextModal<TFm_YearEndCarryOver>([](TFm_YearEndCarryOver* dialog) { click(dialog, "BitBtn1"); });
    main->findChild<QAction*>("N_YearEnd")->trigger();

    EXPECT_EQ(seams.prompter.texts(), QStringList{kYearEndDone});
    // The year is kept in the History folder, under a name built from the date.
    EXPECT_TRUE(QFileInfo::exists(programDir.path() + "/History/Quorvex20240315.HBK"));
    engine::Dataset after;
    ASSERT_TRUE(ui::LoadTable(after, "Quorvex", QString()));
    EXPECT_EQ(after.recordCount(), 0);
    // The status line is refreshed from the emptied ledger.
    EXPECT_EQ(totals->text(), "本月累计收入：0.00，本月累计支出：0.00，差额：0.00");
    seams.prompter.answers = {Answer::Yes};
    main->close();
}

TEST_F(BackupWindowsTest, HistoryViewOpensACopyUntilTheEndOrReportsAFileThatDoesNotOpen) {
    setAppFolders(programDir.path());
    ShownMainWindow shown(appPath());
    appState().DataFileName = appState().DataPath + "FinanceData.FDB";
    ASSERT_TRUE(storage::CreateContainerFile(appState().DataFileName));
    ASSERT_NO_FATAL_FAILURE(pelmora::test::openAsDataFile(appState().DataFileName));
    ASSERT_TRUE(QDir().mkpath(appState().HistoryPath));
    // A damaged file and a valid snapshot of the open data file, both in the History folder.
    const QString broken = appState().HistoryPath + "Quorvex20231231.HBK";
    writeBytes(broken, "damaged");
    const QString history = appState().HistoryPath + "Quorvex202312311.HBK";
    ASSERT_TRUE(storage::containerDataSet()->snapshotTo(history));

    seams.files.paths = {broken};
    entryOf(shown.main, "N_History")();
    // The damaged file is reported, and the open data file stays the current one.
    EXPECT_EQ(seams.prompter.texts(), QStringList{"数据文件无法打开！"});
    EXPECT_EQ(seams.files.calls.at(0).dir, appState().HistoryPath);
    EXPECT_EQ(storage::containerDataSet()->path(), appState().DataPath + "FinanceData.FDB");

    seams.prompter.asked.clear();
    seams.files.paths = {history};
    entryOf(shown.main, "N_History")();
    // The valid copy becomes both the current data file name and the open container.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kHistoryOpened});
    EXPECT_EQ(appState().DataFileName, history);
    EXPECT_EQ(storage::containerDataSet()->path(), history);
}

// A data file found damaged at start-up: the message offers the start-up copy or an archive;
// the damaged file is kept under another name and the program goes on with the restored one.
TEST_F(BackupWindowsTest, ADamagedDataFileAtStartUpIsRestoredFromTheCopyOrAnArchive) {
    const QString file = data() + "FinanceData.FDB";
    ASSERT_TRUE(QDir().mkpath(data()));
    // A fresh data file, then one full start-up that makes its start-up copy.
    ASSERT_TRUE(storage::DataFile::create(file));
    QString archive;
    {
        RecordingHooks hooks;
        Startup startup(hooks, programDir.path());
        ASSERT_TRUE(startup.run());
        engine::Dataset ds;
        ds.setFieldDefs({{"Text", engine::FieldType::String, 20}});
        // The Diary table is added after the start-up copy, and the dated archive made next
        // includes it. This lets the checks below tell which source was restored.
        ui::EnsureTable(ds, "Diary", "标记");
        archive = storage::AutoBackup(QDate(2024, 3, 14)).path;
        ASSERT_FALSE(archive.isEmpty());
        startup.formClose();
    }
    const QByteArray good = bytesOf(file);
    const struct {
        Answer answer;
        bool fromArchive;
    } cases[] = {{Answer::Yes, false}, {Answer::No, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromArchive);
        // The file is cut to its first half, so it no longer verifies.
        writeBytes(file, good.left(good.size() / 2));
        seams.prompter.asked.clear();
        seams.prompter.answers = {c.answer};
        // The minute differs between cases, so each kept damaged file gets its own timestamped
        // name.
        seams.clock.set(QDateTime(QDate(2024, 3, 15), QTime(9, c.fromArchive ? 1 : 0)));
        RecordingHooks hooks;
        bool askedForArchive = false;
        hooks.restoreDamaged = [&] {
            askedForArchive = true;
            return storage::RestoreDataFile(archive).ok();
        };
        Startup startup(hooks, programDir.path());

        ASSERT_TRUE(startup.run());

        EXPECT_EQ(askedForArchive, c.fromArchive);
        ASSERT_GE(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked[0].buttons, Buttons::YesNoCancel);
        EXPECT_TRUE(seams.prompter.asked[0].text.startsWith("数据文件已损坏，程序不能使用它："));
        const QString kept = data() + (c.fromArchive ? "FinanceData-损坏-20240315-090100.FDB"
                                                     : "FinanceData-损坏-20240315-090000.FDB");
        // The kept file holds exactly the damaged bytes.
        EXPECT_TRUE(bytesOf(kept) == good.left(good.size() / 2)) << kept.toStdString();
        ASSERT_NE(storage::containerDataSet(), nullptr);
        EXPECT_TRUE(storage::containerDataSet()->verify());
        // Only the archive holds Diary, so its presence shows which source was restored.
        EXPECT_EQ(storage::containerDataSet()->hasTable("Diary"), c.fromArchive);
        EXPECT_TRUE(hooks.called("login"));
        startup.formClose();
    }
}

}  // namespace
}  // namespace pelmora::shell::test
