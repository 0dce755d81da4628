// "资料管理" with a document opened from an RTF file of another program and its attachment list,
// "家庭记事" with a category's notes, and the note editor: documents.png, notes.png,
// note-editor.png.

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QTextCursor>
#include <QTextDocument>

#include "documents/data_manage_window.h"
#include "documents/documents.h"
#include "documents/note_dialogs.h"
#include "documents/note_main_window.h"
#include "documents/notes.h"
#include "platform/rtf.h"
#include "pictured_main_window.h"
#include "shell/shell_fixture.h"
#include "shots.h"
#include "ui/controls/db_tree.h"
#include "ui/table_reports.h"

namespace pelmora::shell::test {
namespace {

class DocumentsAndNotes : public ShellTest {};

TEST_F(DocumentsAndNotes, TheirWindowsAndTheNoteEditor) {
    // Starts a new data file holding the four document and note tables.
    ASSERT_NO_FATAL_FAILURE(openNewDataFile(
        {tools::kAccessoriesTable, tools::kNoteTypeTable, tools::kNotePassTable, tools::kNoteTable}));
    {
        engine::Dataset empty;
        empty.setFieldDefs(storage::tableDef(tools::kNoteTable).fields);
        empty.createDataSet();
        ASSERT_TRUE(ui::SaveTable(empty, tools::kNoteTable));
    }
    setAppFolders(appPath());
    appState().CurrentUserNum = 1;

    PicturedMainWindow shown(appPath(), QSize(1100, 760));
    TFm_Main& main = shown.main;

    main.findChild<QAction*>(QStringLiteral("N_DataManage"))->trigger();
    tools::TFm_DataManage* documents = tools::Fm_DataManage();
    ASSERT_NE(documents, nullptr);
    ui::DBTreeView* tree = documents->tree();
    // The renames use currentKey, which relies on the tree's current node being the one just
    // created or the first one.
    ASSERT_TRUE(tree->renameNode(tree->currentKey(), QStringLiteral("家庭保险")));
    QFile rtfFile(QStringLiteral(PELMORA_FIXTURES_DIR "/rtf/pandoc-unicode.rtf"));
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    // The RTF bytes become the content of the node renamed just above.
    ASSERT_TRUE(documents->book().saveContent(rtfFile.readAll()));
    ASSERT_TRUE(documents->book().addNode(true));
    ASSERT_TRUE(tree->renameNode(tree->currentKey(), QStringLiteral("车险保单")));
    ASSERT_TRUE(documents->book().addNode(false));
    ASSERT_TRUE(tree->renameNode(tree->currentKey(), QStringLiteral("房屋保险")));
    ASSERT_TRUE(tree->selectKey(QStringLiteral("1")));
    const QString receipt = programDir.filePath(QStringLiteral("保单扫描件.pdf"));
    // Writes a 53000-byte file into the program folder to serve as the attachment.
    writeBytes(receipt, QByteArray(53000, 'p'));
    // Node 1's attachments are loaded before one is added to it.
    ASSERT_TRUE(documents->book().loadAttachments(1));
    ASSERT_TRUE(documents->book().addAttachment(1, receipt));
    // Selects node 2 and then node 1 again, so node 1 is shown through a fresh selection change
    // after its content and attachment were added.
    ASSERT_TRUE(tree->selectKey(QStringLiteral("2")));
    ASSERT_TRUE(tree->selectKey(QStringLiteral("1")));
    tree->expandAll();
    shots::Shoot(main, QStringLiteral("documents.png"));
    // Closes the document window's MDI sub-window, so the notes window opened next is the active
    // one.
    documents->parentWidget()->close();

    main.findChild<QAction*>(QStringLiteral("N_NoteMain"))->trigger();
    tools::TFm_NoteMain* notes = tools::Fm_NoteMain();
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(notes->tree()->renameNode(notes->tree()->currentKey(), QStringLiteral("日常记事")));
    ASSERT_TRUE(notes->book().addCategory(false));
    ASSERT_TRUE(
        notes->tree()->renameNode(notes->tree()->currentKey(), QStringLiteral("银行与保险")));
    ASSERT_TRUE(notes->tree()->selectKey(QStringLiteral("1")));
    // One rich-text body, with a bold run, is shared by all three notes and written as RTF for
    // each.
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
        // The id starts at 0 and is passed by reference to saveNote.
        int id = 0;
        ASSERT_TRUE(
            notes->book().saveNote(id, {QString::fromUtf8(r.subject), r.date,
                                        QString::fromUtf8(r.property), 1, rtf::write(doc)}));
    }
    // The same switch to key 2 and back to key 1 shows category 1 with its saved notes.
    ASSERT_TRUE(notes->tree()->selectKey(QStringLiteral("2")));
    ASSERT_TRUE(notes->tree()->selectKey(QStringLiteral("1")));
    main.mdiArea()->activeSubWindow()->showMaximized();
    shots::Shoot(main, QStringLiteral("notes.png"));

    notes->notes().first();
    // The editor is built for the first note's RecordID, so it opens that existing note.
    tools::TFm_AddNote editor(notes->book(), notes->notes().field("RecordID").asInteger(), 1);
    editor.show();
    shots::Shoot(editor, QStringLiteral("note-editor.png"));
    // closeModuleWindows must report success for all the module windows opened here.
    EXPECT_TRUE(main.closeModuleWindows());
}

}  // namespace
}  // namespace pelmora::shell::test
