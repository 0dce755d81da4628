/*
 * Checks the entries of the documents window and the notes window. Each entry opens one sub-window
 * of its kind in the main window's MDI area. Reaching the same window again, after another window
 * was put in front, must reactivate it rather than create a second one. Each test starts from a
 * new data file that holds only the tables its window needs, with user 1 current.
 */
#include <QAction>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QMdiSubWindow>

#include "documents/data_manage_window.h"
#include "documents/documents.h"
#include "documents/note_main_window.h"
#include "documents/notes.h"
#include "documents/widgets/rich_editor.h"
#include "shell/group_bar.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "ui/controls/db_tree.h"

namespace pelmora::shell::test {
namespace {

// The menu entry, the tool button and the navigator link "资料管理" open the one documents
// window, maximised, and bring it forward once it is open.
TEST_F(ShellTest, DocumentEntriesOpenOneDocumentsWindow) {
    // The new data file holds only the accessories table, and user 1 is made current before the
    // main window is built.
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
    // Of the windows in this file, only the documents window is expected to open maximised.
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(documents->windowTitle(), "资料管理");

    // Each link is clicked with a fresh plain window in front, so the active sub-window is the
    // documents window only if the link brought it forward.
    for (ActionLink* link : {toolButton, navigatorLink}) {
        main.mdiArea()->addSubWindow(new QWidget)->show();
        link->click();
        EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), documents);
    }
    // The documents window plus the two plain windows means neither link opened a second documents
    // window.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3) << "one documents window";

    main.EnableFunctions(false);
    EXPECT_FALSE(menuEntry->isEnabled());
    EXPECT_TRUE(main.closeModuleWindows());
    // Deferred deletes are flushed so that the window closed by closeModuleWindows is destroyed
    // before Fm_DataManage() is expected to report null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tools::Fm_DataManage(), nullptr);
}

// The menu entry and the navigator link "家庭记事" open the one notes window.
TEST_F(ShellTest, NoteEntriesOpenOneNotesWindow) {
    // The notes window is opened against a data file that holds both the note type table and the
    // note pass table.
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
    // The data file starts with no categories, yet after opening the tree must hold exactly one
    // node for user 1.
    EXPECT_EQ(notes->tree()->treeModel()->nodeCount(), 1) << "a first category for the user";
    main.mdiArea()->addSubWindow(new QWidget)->show();
    navigatorLink->click();
    EXPECT_EQ(main.mdiArea()->activeSubWindow()->widget(), notes);
    // The notes window plus one plain window: the link reused the open notes window.
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
