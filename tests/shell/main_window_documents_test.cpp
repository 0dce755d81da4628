#include <QAction>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QMdiSubWindow>

#include "documents/data_manage_window.h"
#include "documents/documents.h"
#include "documents/note_dialogs.h"
#include "documents/note_main_window.h"
#include "documents/notes.h"
#include "documents/widgets/rich_editor.h"
#include "platform/rtf.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "ui/controls/db_tree.h"

namespace pelmora::shell::test {
namespace {

// The menu entry, the tool button and the navigator link "资料管理" open the one documents
// window, maximised, and bring it forward once it is open.
TEST_F(ShellTest, DocumentEntriesOpenOneDocumentsWindow) {
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({tools::kAccessoriesTable}));
    appState().CurrentUserNum = 1;

    ShownMainWindow shown(appPath());
    TFm_Main& main = shown.main;

    QAction* menuEntry = main.findChild<QAction*>(QStringLiteral("N_DataManage"));
    auto* toolButton = main.findChild<ActionLink*>(QStringLiteral("TB_DataManage"));
    auto* navigatorLink = main.findChild<ActionLink*>(QStringLiteral("NL_DataManage"));
    ASSERT_NE(menuEntry, nullptr);
    ASSERT_NE(toolButton, nullptr);
    ASSERT_NE(navigatorLink, nullptr);
    EXPECT_EQ(menuEntry->text(), "资料管理");

    menuEntry->trigger();
    tools::TFm_DataManage* documents = tools::Fm_DataManage();
    ASSERT_NE(documents, nullptr);
    QMdiSubWindow* frame = main.mdiArea()->activeSubWindow();
    EXPECT_EQ(frame->widget(), documents);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(documents->windowTitle(), "资料管理");

    for (ActionLink* link : {toolButton, navigatorLink}) {
        main.mdiArea()->addSubWindow(new QWidget)->show();
        link->click();
        EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), documents);
    }
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3) << "one documents window";

    main.EnableFunctions(false);
    EXPECT_FALSE(menuEntry->isEnabled());
    EXPECT_TRUE(main.closeModuleWindows());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tools::Fm_DataManage(), nullptr);
}

// The menu entry and the navigator link "家庭记事" open the one notes window.
TEST_F(ShellTest, NoteEntriesOpenOneNotesWindow) {
    ASSERT_NO_FATAL_FAILURE(openNewDataFile({tools::kNoteTypeTable, tools::kNotePassTable}));
    appState().CurrentUserNum = 1;

    ShownMainWindow shown(appPath());
    TFm_Main& main = shown.main;

    QAction* menuEntry = main.findChild<QAction*>(QStringLiteral("N_NoteMain"));
    auto* navigatorLink = main.findChild<ActionLink*>(QStringLiteral("NL_NoteMain"));
    ASSERT_NE(menuEntry, nullptr);
    ASSERT_NE(navigatorLink, nullptr);
    EXPECT_EQ(menuEntry->text(), "家庭记事");
    menuEntry->trigger();
    tools::TFm_NoteMain* notes = tools::Fm_NoteMain();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), notes);
    EXPECT_EQ(notes->windowTitle(), "家庭记事");
    EXPECT_EQ(notes->tree()->treeModel()->nodeCount(), 1) << "a first category for the user";
    main.mdiArea()->addSubWindow(new QWidget)->show();
    navigatorLink->click();
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), notes);
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(main.closeModuleWindows());
}

// Writes the screenshots of the documents and notes windows for the README into the folder
// named by PELMORA_SCREENSHOT_DIR; skipped when it is not set.
TEST_F(ShellTest, DocumentAndNoteScreenshots) {
    const QString folder = qEnvironmentVariable("PELMORA_SCREENSHOT_DIR");
    if (folder.isEmpty()) GTEST_SKIP() << "set PELMORA_SCREENSHOT_DIR to write the screenshots";
    ASSERT_NO_FATAL_FAILURE(openNewDataFile(
        {tools::kAccessoriesTable, tools::kNoteTypeTable, tools::kNotePassTable, tools::kNoteTable}));
    {
        engine::Dataset empty;
        empty.setFieldDefs(storage::tableDef(tools::kNoteTable).fields);
        empty.createDataSet();
        ASSERT_TRUE(storage::SaveTable(empty, tools::kNoteTable));
    }
    setAppFolders(appPath());
    appState().CurrentUserNum = 1;

    RecordingHooks hooks;
    Startup startup(hooks, appPath());
    TFm_Main main(startup);
    main.applySkin(5);
    main.EnableFunctions(true);
    main.findChild<QLabel*>(QStringLiteral("RzStatusPane1"))->setText(QStringLiteral("当前登录用户：系统管理员"));
    main.resize(1100, 760);
    main.show();

    main.findChild<QAction*>(QStringLiteral("N_DataManage"))->trigger();
    tools::TFm_DataManage* documents = tools::Fm_DataManage();
    ASSERT_NE(documents, nullptr);
    ui::DBTreeView* tree = documents->tree();
    tree->renameNode(tree->currentKey(), QStringLiteral("家庭保险"));
    QFile rtfFile(QStringLiteral(PELMORA_FIXTURES_DIR "/rtf/pandoc-unicode.rtf"));
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    documents->book().saveContent(rtfFile.readAll());
    documents->book().addNode(true);
    tree->renameNode(tree->currentKey(), QStringLiteral("车险保单"));
    documents->book().addNode(false);
    tree->renameNode(tree->currentKey(), QStringLiteral("房屋保险"));
    tree->selectKey(QStringLiteral("1"));
    const QString receipt = programDir.filePath(QStringLiteral("保单扫描件.pdf"));
    writeBytes(receipt, QByteArray(53000, 'p'));
    documents->book().loadAttachments(1);
    documents->book().addAttachment(1, receipt);
    tree->selectKey(QStringLiteral("2"));
    tree->selectKey(QStringLiteral("1"));
    tree->expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("/documents.png")));
    documents->parentWidget()->close();

    main.findChild<QAction*>(QStringLiteral("N_NoteMain"))->trigger();
    tools::TFm_NoteMain* notes = tools::Fm_NoteMain();
    ASSERT_NE(notes, nullptr);
    notes->tree()->renameNode(notes->tree()->currentKey(), QStringLiteral("日常记事"));
    notes->book().addCategory(false);
    notes->tree()->renameNode(notes->tree()->currentKey(), QStringLiteral("银行与保险"));
    notes->tree()->selectKey(QStringLiteral("1"));
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("本月要交："));
    c.insertText(QStringLiteral("电费 128.50 元"), bold);
    c.insertText(QStringLiteral("，水费 46.00 元，物业费 320.00 元。"));
    const struct {
        const char* subject;
        QDate date;
        const char* property;
    } rows[] = {{"交水电费", QDate(2024, 3, 5), "一般记事"},
                {"孩子学费", QDate(2024, 2, 26), "重要记事"},
                {"体检预约", QDate(2024, 3, 12), "一般记事"}};
    for (const auto& r : rows) {
        int id = 0;
        notes->book().saveNote(id, {QString::fromUtf8(r.subject), r.date, QString::fromUtf8(r.property), 1,
                                    rtf::write(doc)});
    }
    notes->tree()->selectKey(QStringLiteral("2"));
    notes->tree()->selectKey(QStringLiteral("1"));
    main.mdiArea()->activeSubWindow()->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.grab().save(folder + QStringLiteral("/notes.png")));

    notes->CDS_NoteMain.first();
    tools::TFm_AddNote editor(notes->book(), notes->CDS_NoteMain.field("RecordID").asInteger(), 1);
    editor.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(folder + QStringLiteral("/note-editor.png")));
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
