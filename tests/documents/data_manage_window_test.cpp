/*
 * Tests for the document manager window, driven through its tool buttons, actions, keys and mouse,
 * with the outcome read back from the data file through ui::LoadTable. The fixture points
 * QSettings at a temporary folder and the application folders at the test folder, sets the current
 * user to 1 and creates the attachments table before each window is built. Scripted seams stand in
 * for the question boxes, the file dialogs and the input box: each test queues their answers
 * beforehand and afterwards checks the questions asked and the dialogs opened. TearDown resets the
 * global application state so that no test inherits another's user or settings.
 */
#include "documents/data_manage_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "base/gbk.h"
#include "documents/widgets/rich_editor.h"
#include "platform/registry.h"
#include "platform/rtf.h"
#include "reports/scripted_printers.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/input_answers.h"
#include "support/pdf_text.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/db_tree.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;

using pelmora::test::answerInput;

class DataManageWindowTest : public test::DataFileTest {
protected:
    // The base SetUp runs first because it creates `dir`, which the folders below are built on.
    // The settings path is redirected before any window exists, so settings read and written in
    // user scope stay inside the temporary folder.
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        // The folder is passed with a trailing "/".
        setAppFolders(dir.path() + QStringLiteral("/"));
        appState().CurrentUserNum = 1;
        test::createCatalogueTable(kAccessoriesTable);
    }
    void TearDown() override {
        // The global state is reset before the base TearDown removes the data file, so the next
        // test starts from a default AppState.
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    // The text of the stored document with the title.
    QString storedText(const QString& title) {
        // The whole table is loaded without a filter, so rows of every user are searched. When
        // several rows share the title, locate stops at the first one.
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kDataManageTable, QString()));
        if (!ds.locate("Title", title)) return QStringLiteral("<none>");
        // Content is stored as RTF bytes; only its plain text is compared.
        return rtf::plainText(QByteArray::fromStdString(ds.field("Content").asBytes()));
    }

    // Writes a file of the test folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        // The file is closed when `f` goes out of scope. The path is returned even if opening
        // failed; the EXPECT has already recorded that failure.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Clicks the tool button `name`, or the button its tool bar shows for the action `name`; a
    // command of a context menu is chosen from it.
    static void press(TFm_DataManage& w, const char* name) {
        // A tool button with the name is clicked first. Otherwise the named action is looked up
        // and clicked through the button a tool bar shows for it, as a user would. Only an action
        // with no button, such as a command of a context menu, is triggered directly.
        const QString n = QString::fromLatin1(name);
        if (auto* button = w.findChild<QToolButton*>(n)) return button->click();
        auto* action = w.findChild<QAction*>(n);
        // ASSERT in a void helper only leaves the helper; callers that must stop wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(action, nullptr) << name;
        for (QToolBar* bar : w.findChildren<QToolBar*>())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                return button->click();
        action->trigger();
    }
    void type(TFm_DataManage& w, const QString& text) {
        // Focus is given to the editor first, so it receives the keystrokes as it would for a user
        // typing.
        w.richEditor()->editor()->setFocus();
        test::typeText(w.richEditor()->editor(), text);
    }

    // Kept as a member so the folder outlives the redirected QSettings path for the whole test.
    QTemporaryDir settingsDir;
    // Holds the scripted prompter, file chooser, clock and launcher. Queued answers are used in
    // order, and every call is recorded for the checks.
    test::ScopedSeams seams;
};

// Unsaved text reaches the data file when another node is chosen and when the window closes.
TEST_F(DataManageWindowTest, EditsAreSavedOnMovingAndOnClosing) {
    // Created on the heap so that close() can be checked on its own, before the delete.
    auto* window = new TFm_DataManage;
    window->show();
    // A fresh table gets a single node when the window opens.
    EXPECT_EQ(window->tree()->treeModel()->nodeCount(), 1);
    type(*window, QStringLiteral("第一篇"));
    EXPECT_TRUE(window->richEditor()->isModified());
    // Adding a child moves the selection to the new node, and that move must store the first
    // node's unsaved text. The new node starts with an empty editor.
    press(*window, "TB_AddChild");  // moves to the new node
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("第一篇"));
    EXPECT_EQ(window->richEditor()->plainText(), QString());
    type(*window, QStringLiteral("第二篇"));
    // close() returning true means the window agreed to close; by then the second text must be
    // stored.
    EXPECT_TRUE(window->close());
    delete window;
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kDataManageTable, QString()));
    QStringList texts;
    // The rows are read in stored order, so the expected list also checks that the first node's
    // row comes first.
    for (ds.first(); !ds.eof(); ds.next())
        texts << rtf::plainText(QByteArray::fromStdString(ds.field("Content").asBytes()));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("第一篇"), QStringLiteral("第二篇")}));
}

// The Delete key in the tree deletes as "删除节点" does: after the question, and saved.
TEST_F(DataManageWindowTest, TheDeleteKeyAsksAndSaves) {
    TFm_DataManage window;
    window.show();
    press(window, "TB_AddChild");
    ASSERT_EQ(window.tree()->treeModel()->nodeCount(), 2);
    // The first Delete key press is answered No and must leave both nodes; the second is answered
    // Yes.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    QTest::keyClick(window.tree(), Qt::Key_Delete);
    EXPECT_EQ(window.tree()->treeModel()->nodeCount(), 2);
    QTest::keyClick(window.tree(), Qt::Key_Delete);
    // Both presses ask the same question that the "删除节点" command asks.
    EXPECT_EQ(seams.prompter.texts(), QStringList(2, kDeleteNodeQuestion));
    EXPECT_EQ(window.tree()->treeModel()->nodeCount(), 1);
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kDataManageTable, QString()));
    // The deletion reaches the data file, not only the tree model.
    EXPECT_EQ(stored.recordCount(), 1);
}

// A node dropped onto its own descendant stays where it is.
TEST_F(DataManageWindowTest, ANodeCannotBeDroppedOntoItsDescendant) {
    TFm_DataManage window;
    // The window is not shown; the model works without it.
    const QString top = window.tree()->currentKey();
    press(window, "TB_AddChild");
    const QString child = window.tree()->currentKey();
    ui::DBTreeModel* model = window.tree()->treeModel();
    // The top node is packed as if dragged. It is dropped with row and column -1, that is, onto
    // the child item itself.
    std::unique_ptr<QMimeData> data(model->mimeData({model->indexOfKey(top)}));
    // The drop is refused, so the child keeps its parent and the count stays at two.
    EXPECT_FALSE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, model->indexOfKey(child)));
    EXPECT_EQ(model->parentKey(child), top);
    EXPECT_EQ(model->nodeCount(), 2);
}

// The search finds a word across the end of a title, shows the results and opens the first.
TEST_F(DataManageWindowTest, SearchShowsResultsAndOpensTheDocument) {
    TFm_DataManage window;
    window.show();
    // Nodes after these steps: the first empty node, a node titled "保" whose text begins "险单", and
    // an empty third node.
    press(window, "TB_AddSibling");
    type(window, QStringLiteral("险单在抽屉里"));
    press(window, "TB_Save");
    window.tree()->renameNode(window.tree()->currentKey(), QStringLiteral("保"));
    press(window, "TB_AddSibling");
    const QString third = window.tree()->currentKey();
    EXPECT_FALSE(window.resultPanel()->isVisible());

    // The input box is answered with the keyword before the search command asks for it. "保险"
    // appears only across the end of the title "保" and the start of its text "险单…".
    answerInput(QStringLiteral("保险"));
    press(window, "TB_Search");
    // The result panel stays hidden until a search has results.
    EXPECT_TRUE(window.resultPanel()->isVisible());
    ui::TdxDBGrid* grid = window.resultList();
    ASSERT_EQ(grid->rowCount(), 1);
    const QAbstractItemModel* cells = grid->view()->model();
    EXPECT_EQ(cells->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    EXPECT_EQ(cells->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题"));
    EXPECT_EQ(cells->index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(cells->index(0, 1).data().toString(), QStringLiteral("保"));
    // The first result is opened, so the tree's current node is the one titled "保".
    EXPECT_EQ(window.tree()->treeModel()->text(window.tree()->currentKey()), QStringLiteral("保"));

    // Every search numbers its results afresh; a double click opens the clicked result.
    window.tree()->renameNode(third, QStringLiteral("保险箱"));
    answerInput(QStringLiteral("保险"));
    press(window, "TB_Search");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cells->index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(cells->index(1, 1).data().toString(), QStringLiteral("保险箱"));
    const QRect second = grid->view()->visualRect(cells->index(1, 1));
    // A single click first selects the row; the double click then opens that result rather than
    // the first.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window.tree()->treeModel()->text(window.tree()->currentKey()), QStringLiteral("保险箱"));
}

// "自动保存" is kept in the registry, and the timer runs exactly while it is ticked.
TEST_F(DataManageWindowTest, AutoSaveFollowsTheRegistry) {
    {
        TFm_DataManage window;
        window.show();
        // Auto-save is on by default with a five-minute interval: 5 × 60000 = 300000 ms, matching
        // the "5" stored under "SaveMinute".
        EXPECT_TRUE(window.autoSaveTimer()->isActive());
        EXPECT_EQ(window.autoSaveTimer()->interval(), 5 * 60000);
        EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("SaveMinute")), "5");
        // Unticking the box must stop the timer at once.
        ASSERT_NO_FATAL_FAILURE(pelmora::test::tickBox(
            window.findChild<QCheckBox*>(QStringLiteral("CB_AutoSave")), false));
        EXPECT_FALSE(window.autoSaveTimer()->isActive());
    }
    // The inner scope destroys the first window before the setting is read. The test does not pin
    // down whether "0" is written on the tick or on close.
    EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("AutoSave")), "0");
    TFm_DataManage again;
    // A new window reads the stored setting back, so the box starts unticked and the timer never
    // starts.
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("CB_AutoSave"))->isChecked());
    EXPECT_FALSE(again.autoSaveTimer()->isActive());
}

// Adding, listing and deleting an attachment through the panel's commands.
TEST_F(DataManageWindowTest, AttachmentPanelListsTheDocumentsFiles) {
    TFm_DataManage window;
    window.show();
    // The attachment panel stays hidden until the document has an attachment.
    EXPECT_FALSE(window.attachmentPanel()->isVisible());
    const QString path = dir.filePath(QStringLiteral("收据.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'p'));
    f.close();
    // The scripted open dialog returns this path when the add command asks for a file.
    seams.files.paths = {path};
    press(window, "N_AddAttachment");
    ASSERT_EQ(window.attachmentList()->topLevelItemCount(), 1);
    EXPECT_TRUE(window.attachmentPanel()->isVisible());
    QTreeWidgetItem* item = window.attachmentList()->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("收据.pdf"));
    // 2048 bytes are shown as 2048 / 1024 = "2.00K" in the size column.
    EXPECT_EQ(item->text(1), QStringLiteral("2.00K"));

    press(window, "TB_AddChild");
    // A new node has no attachments, so reloading the list on the move empties it.
    EXPECT_EQ(window.attachmentList()->topLevelItemCount(), 0) << "the list follows the node";
}

// "保存", "修改备注" and "删除" of the attachment menu work on the selected attachment and do
// nothing without one.
TEST_F(DataManageWindowTest, AttachmentMenuSavesRemarksAndDeletes) {
    TFm_DataManage window;
    window.show();
    // The copy written later is compared with these bytes, so the attachment must come back byte
    // for byte.
    const QByteArray bytes = QByteArray("%PDF-") + QByteArray(3000, '\x9c');
    seams.files.paths = {writeFile(QStringLiteral("保单.pdf"), bytes)};
    press(window, "N_AddAttachment");
    QTreeWidget* list = window.attachmentList();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The menu's actions are triggered directly because they have no tool button.
    auto run = [&window](const char* name) {
        window.findChild<QAction*>(QString::fromLatin1(name))->trigger();
    };
    // The stored attachments' remarks.
    auto storedRemarks = [] {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kAccessoriesTable, QString()));
        QStringList remarks;
        for (ds.first(); !ds.eof(); ds.next()) remarks << ds.field("Remark").asString();
        return remarks;
    };

    // With no attachment selected, none of the three commands may open a dialog or ask a question.
    seams.files.calls.clear();
    for (const char* name : {"N_SaveAttachment", "N_AttachmentRemark", "N_DeleteAttachment"}) run(name);
    EXPECT_TRUE(seams.files.calls.empty());
    EXPECT_TRUE(seams.prompter.asked.empty()) << "nothing selected, nothing done";

    // The selection is set again before each command that follows.
    list->setCurrentItem(list->topLevelItem(0));
    const QString target = dir.filePath(QStringLiteral("副本.pdf"));
    seams.files.paths = {target};
    run("N_SaveAttachment");
    ASSERT_EQ(seams.files.calls.size(), 1u);
    // The save dialog is offered the attachment's own name as its starting file.
    EXPECT_TRUE(seams.files.calls[0].dir.endsWith(QStringLiteral("/保单.pdf")));
    // The prompter records the message that confirms where the copy went.
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("文件已保存到") + target});
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    // The remark is shown in column 2 and written to the stored row.
    answerInput(QStringLiteral("车险 2024"));
    run("N_AttachmentRemark");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("车险 2024"));
    EXPECT_EQ(storedRemarks(), QStringList{QStringLiteral("车险 2024")});
    list->setCurrentItem(list->topLevelItem(0));
    // Confirming an emptied box stores a null remark instead of keeping the old one.
    answerInput(QStringLiteral(""));  // OK with the box emptied
    run("N_AttachmentRemark");
    EXPECT_EQ(storedRemarks(), QStringList{QString()}) << "an empty remark clears it";

    seams.prompter.asked.clear();
    // The first delete is answered No and must keep the attachment in the list and in storage; the
    // second is answered Yes.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    list->setCurrentItem(list->topLevelItem(0));
    run("N_DeleteAttachment");
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(storedRemarks().size(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    run("N_DeleteAttachment");
    EXPECT_EQ(seams.prompter.texts(), QStringList(2, QStringLiteral("您确信要删除当前记录吗？")));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(storedRemarks().isEmpty());
}

// "列表", "大图标" and "小图标" show the attachments in a list view with the same items and
// selection; "详细信息" brings back the columns.
TEST_F(DataManageWindowTest, AttachmentViewStylesShowTheSameItems) {
    TFm_DataManage window;
    window.show();
    for (const char* name : {"a.txt", "b.jpg"}) {
        // Each file's content is its own name, so a saved copy shows which attachment was written.
        seams.files.paths = {writeFile(QString::fromLatin1(name), name)};
        press(window, "N_AddAttachment");
    }
    QListView* icons = window.attachmentIconView();
    // Each row pairs a view action with the mode, flow and square icon size, in pixels, that the
    // icon view must take.
    const struct {
        const char* action;
        QListView::ViewMode mode;
        QListView::Flow flow;
        int iconSize;
    } styles[] = {{"N_ViewLargeIcon", QListView::IconMode, QListView::LeftToRight, 32},
                  {"N_ViewSmallIcon", QListView::ListMode, QListView::LeftToRight, 16},
                  {"N_ViewList", QListView::ListMode, QListView::TopToBottom, 16}};
    for (const auto& s : styles) {
        // Every style hides the detail tree and shows the same two items in the icon view.
        window.findChild<QAction*>(QString::fromLatin1(s.action))->trigger();
        EXPECT_TRUE(icons->isVisible()) << s.action;
        EXPECT_FALSE(window.attachmentList()->isVisible()) << s.action;
        EXPECT_EQ(icons->viewMode(), s.mode) << s.action;
        EXPECT_EQ(icons->flow(), s.flow) << s.action;
        EXPECT_EQ(icons->iconSize(), QSize(s.iconSize, s.iconSize)) << s.action;
        EXPECT_EQ(icons->model()->rowCount(), 2);
    }

    // An attachment selected in the icon view is the one the commands work on.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::clickItem(icons, icons->model()->index(1, 0)));
    const QString target = dir.filePath(QStringLiteral("out.jpg"));
    seams.files.paths = {target};
    window.findChild<QAction*>(QStringLiteral("N_SaveAttachment"))->trigger();
    QFile out(target);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The saved bytes show that the command worked on the attachment selected in the icon view.
    EXPECT_EQ(out.readAll(), "b.jpg");

    // Going back to the detail view keeps the selection made in the icon view.
    window.findChild<QAction*>(QStringLiteral("N_ViewReport"))->trigger();
    EXPECT_TRUE(window.attachmentList()->isVisible());
    EXPECT_FALSE(icons->isVisible());
    EXPECT_EQ(window.attachmentList()->currentItem()->text(0), QStringLiteral("b.jpg"));
}

// The keyboard pane shows the insert mode, which the Insert key switches.
TEST_F(DataManageWindowTest, KeyboardPaneFollowsTheInsertKey) {
    TFm_DataManage window;
    window.show();
    auto* pane = window.findChild<QLabel*>(QStringLiteral("Pane_Keyboard"));
    ASSERT_NE(pane, nullptr);
    // The pane starts in insert mode.
    EXPECT_EQ(pane->text(), QStringLiteral("INS"));
    QTextEdit* editor = window.richEditor()->editor();
    QTest::keyClicks(editor, QStringLiteral("abc"));
    QTest::keyClick(editor, Qt::Key_Home);
    // Home puts the cursor before "a", so in overwrite mode "x" replaces "a" and gives "xbc".
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(pane->text(), QStringLiteral("OVR"));
    QTest::keyClicks(editor, QStringLiteral("x"));
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("xbc"));
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(pane->text(), QStringLiteral("INS"));
}

// The auto-save timer saves the editor's text when it fires.
TEST_F(DataManageWindowTest, AutoSaveTimerSavesTheText) {
    TFm_DataManage window;
    window.show();
    ASSERT_TRUE(window.autoSaveTimer()->isActive());
    type(window, QStringLiteral("自动保存的文字"));
    // Restarting the running timer with a 1 ms interval makes it fire at once, instead of after
    // five minutes.
    window.autoSaveTimer()->start(1);
    // Waits up to 2000 ms for the save to clear the editor's modified flag.
    QTRY_VERIFY_WITH_TIMEOUT(!window.richEditor()->isModified(), 2000);
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("自动保存的文字"));
}

// "打开(&O) " asks before it replaces unsaved changes; the file's text becomes the document's
// unsaved content, and "保存(&S)" stores it.
TEST_F(DataManageWindowTest, OpeningAFileReplacesTheDocumentAfterTheQuestion) {
    TFm_DataManage window;
    window.show();
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written in GBK, which the open command must decode.
    f.write(QByteArray::fromStdString(gbk::fromUnicode(QStringLiteral("旧文件的内容"))));
    f.close();

    type(window, QStringLiteral("正在写"));
    // The typed text makes the document modified, so opening first asks whether to discard it.
    // Cancel ends the command before any dialog.
    seams.prompter.answers = {Answer::Cancel};
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    EXPECT_TRUE(seams.files.calls.empty()) << "Cancel opens nothing";
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("正在写"));

    seams.prompter.answers = {Answer::Yes};
    seams.files.paths = {path};
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    ASSERT_EQ(seams.files.calls.size(), 1u);
    // The filter uses the "description|pattern" pairs format.
    EXPECT_EQ(seams.files.calls[0].filter, "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("旧文件的内容"));
    // The loaded text counts as an unsaved change, so the data file still has the old content
    // until "保存(&S)".
    EXPECT_TRUE(window.richEditor()->isModified());
    EXPECT_EQ(storedText(kNewNodeTitle), QString()) << "not saved yet";
    press(window, "TB_Save");
    EXPECT_FALSE(window.richEditor()->isModified());
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("旧文件的内容"));
}

// A file larger than a document can hold is refused before it is read; the document stays.
TEST_F(DataManageWindowTest, AFileTooLargeForADocumentIsRefused) {
    TFm_DataManage window;
    window.show();
    const QString path = dir.filePath(QStringLiteral("huge.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file by one byte past the limit without writing data; the size check
        // must come before any read.
        ASSERT_TRUE(f.resize(kMaxOpenedDocumentBytes + 1));  // sparse: nothing is written
    }
    type(window, QStringLiteral("原来的文字"));
    seams.prompter.answers = {Answer::Yes};
    seams.files.paths = {path};
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    // The discard question is answered Yes. Then the size is refused with a message that names the
    // file in native separators.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{QStringLiteral("放弃当前所做修改吗？"),
                           QStringLiteral("文件“%1”有32.1MB，超过了本程序能读取的32MB。")
                               .arg(QDir::toNativeSeparators(path))}));
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("原来的文字"));
    // The file name stays "无标题", so the refused file never becomes the document's file.
    EXPECT_EQ(window.documentFileName(), QStringLiteral("无标题"));
}

// Answering No to "放弃当前所做修改吗？" keeps the changes: they are written to a file chosen in
// the save dialog (an existing one only after "覆盖 %s" is answered Yes), and later to that file
// without asking; the open dialog follows either way.
TEST_F(DataManageWindowTest, KeptChangesAreWrittenToTheDocumentsFileBeforeOpening) {
    TFm_DataManage window;
    window.show();
    const QString rtfPath = writeFile(QStringLiteral("家务.rtf"), "old");
    const QString txtPath = writeFile(QStringLiteral("账目.txt"), "old");
    // An unreadable file yields empty bytes, which fail the comparison.
    auto fileBytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    using Dialog = test::ScriptedFileChooser::Dialog;

    type(window, QStringLiteral("水电费"));
    // No to the discard question keeps the changes and leads to a save dialog. No to "覆盖" leaves
    // the existing file alone.
    seams.prompter.answers = {Answer::No, Answer::No};  // keep the changes; do not overwrite
    // The save dialog returns rtfPath. The empty path makes the open dialog that follows cancel.
    seams.files.paths = {rtfPath, QString()};
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    ASSERT_EQ(seams.files.calls.size(), 2u);
    EXPECT_EQ(seams.files.calls[0].dialog, Dialog::Save);
    EXPECT_EQ(seams.files.calls[0].filter, "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    EXPECT_EQ(seams.files.calls[1].dialog, Dialog::Open);
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{QStringLiteral("放弃当前所做修改吗？"), QStringLiteral("覆盖 ") + rtfPath}));
    EXPECT_EQ(fileBytes(rtfPath), "old") << "only Yes overwrites";
    EXPECT_EQ(window.documentFileName(), QStringLiteral("无标题"));
    // The document's text still reaches the data file even though no file was written.
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("水电费")) << "the document keeps the text";

    type(window, QStringLiteral("，燃气费"));
    // This time the overwrite is accepted, so the .txt file receives the whole text as GBK plain
    // text and becomes the document's file.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    seams.files.paths = {txtPath, QString()};
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    EXPECT_EQ(gbk::toUnicode(fileBytes(txtPath).toStdString()), QStringLiteral("水电费，燃气费"));
    EXPECT_EQ(window.documentFileName(), txtPath);
    EXPECT_FALSE(window.richEditor()->isModified());

    // With a file name known, the text goes to it without a dialog or a question.
    seams.files.calls.clear();
    seams.prompter.asked.clear();
    // The editor is emptied first, so the file receives only "Rent".
    window.richEditor()->setContent(QByteArray());
    type(window, QStringLiteral("Rent"));
    seams.prompter.answers = {Answer::No};
    // With the file name known, the kept changes go straight to it: the only dialog is the open
    // dialog, and the only question is the discard question.
    window.findChild<QAction*>(QStringLiteral("TB_Open"))->trigger();
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].dialog, Dialog::Open);
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("放弃当前所做修改吗？")});
    EXPECT_EQ(fileBytes(txtPath), "Rent");
}

// "打印(&P)" prints the document after the printer dialog, named after the document's file.
TEST_F(DataManageWindowTest, PrintingPrintsTheDocument) {
    // Printing is redirected to PDF files in the test folder.
    reports::test::ScopedPrinters printers(dir.path());
    TFm_DataManage window;
    type(window, QStringLiteral("PolicyHolder"));
    window.findChild<QAction*>(QStringLiteral("TB_Print"))->trigger();
    // The printer setup dialog is shown exactly once.
    EXPECT_EQ(printers.printers.setups, 1);
    const QString pdf = dir.filePath(QStringLiteral("书房打印机.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    // The PDF's existence is checked before the skip, so it is tested even without pdftotext.
    if (!test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext is not installed";
    // All pages are joined, so the text is found wherever the page breaks fall.
    const QString text = test::PdfPages(pdf).join(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("PolicyHolder"))) << text.toStdString();
}

}  // namespace
}  // namespace pelmora::tools
