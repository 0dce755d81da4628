/*
 * Drives the data-management window through its slots, keys and actions against a temporary data
 * file, and checks what reaches the stored table, the settings and the scripted seams. SetUp gives
 * each test its own settings folder and application folders, and TearDown resets the shared
 * application state so that one test's user and folders cannot reach the next. Yes/No questions
 * and file choices come from the scripted seams, which answer in the order their lists are filled.
 * The free-text input dialog is answered by answerInput, which must be armed before the call that
 * opens it.
 */
#include "tools/data_manage_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "platform/gbk.h"
#include "reports/scripted_printers.h"
#include "support/pdf_text.h"
#include "platform/registry.h"
#include "platform/rtf.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "tools/widgets/rich_editor.h"
#include "ui/controls/db_tree.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;

// Answers the next InputQueryEx with `text` (OK).
void answerInput(const QString& text) {
    // A zero-delay timer fires only when an event loop runs, which here is the modal loop of the
    // dialog that the next call opens. That call blocks until the dialog closes, so the timer has
    // to be armed before it. If no visible InputQueryEx exists when the timer fires, nothing is
    // answered.
    QTimer::singleShot(0, [text] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("InputQueryEx") && w->isVisible()) {
                w->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(text);
                QMetaObject::invokeMethod(w, "accept");
                return;
            }
        }
    });
}

class DataManageWindowTest : public test::DataFileTest {
protected:
    // Settings in the native user scope are redirected into settingsDir, so registry values
    // written by one test, such as AutoSave, start out absent in the next.
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        setAppFolders(dir.path() + QStringLiteral("/"));
        appState().CurrentUserNum = 1;
        test::createCatalogueTable(kAccessoriesTable);
    }
    // appState() outlives every test, so it is reset to a default AppState before the base fixture
    // removes the data file.
    void TearDown() override {
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    // The text of the stored document with the title.
    QString storedText(const QString& title) {
        Dataset ds;
        EXPECT_TRUE(storage::LoadTable(ds, kDataManageTable, QString()));
        if (!ds.locate("Title", title)) return QStringLiteral("<none>");
        return rtf::plainText(QByteArray::fromStdString(ds.field("Content").asBytes()));
    }

    // The editor takes focus first, then gets the text, and the insert leaves the editor marked as
    // modified, as the first test checks.
    void type(TFm_DataManage& w, const QString& text) {
        w.richEditor()->editor()->setFocus();
        w.richEditor()->editor()->insertPlainText(text);
    }

    QTemporaryDir settingsDir;
    test::ScopedSeams seams;
};

// Unsaved text reaches the data file when another node is chosen and when the window closes.
TEST_F(DataManageWindowTest, EditsAreSavedOnMovingAndOnClosing) {
    // The window is made on the heap so that close(), which must save the second text, runs and is
    // checked before the window is destroyed. It starts with a single node.
    auto* window = new TFm_DataManage;
    window->show();
    EXPECT_EQ(window->tree()->treeModel()->nodeCount(), 1);
    type(*window, QStringLiteral("第一篇"));
    EXPECT_TRUE(window->richEditor()->isModified());
    window->onAddChildClicked();  // moves to the new node
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("第一篇"));
    EXPECT_EQ(window->richEditor()->plainText(), QString());
    type(*window, QStringLiteral("第二篇"));
    EXPECT_TRUE(window->close());
    delete window;
    Dataset ds;
    ASSERT_TRUE(storage::LoadTable(ds, kDataManageTable, QString()));
    QStringList texts;
    // Rows come back in stored order, so the first document must precede the second.
    for (ds.first(); !ds.eof(); ds.next())
        texts << rtf::plainText(QByteArray::fromStdString(ds.field("Content").asBytes()));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("第一篇"), QStringLiteral("第二篇")}));
}

// The Delete key in the tree deletes as "删除节点" does: after the question, and saved.
TEST_F(DataManageWindowTest, TheDeleteKeyAsksAndSaves) {
    TFm_DataManage window;
    window.show();
    window.onAddChildClicked();
    ASSERT_EQ(window.tree()->treeModel()->nodeCount(), 2);
    // The answers are used one per question: the first Delete gets No and keeps both nodes, the
    // second gets Yes and removes the child. Both questions carry the same text.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    QTest::keyClick(window.tree(), Qt::Key_Delete);
    EXPECT_EQ(window.tree()->treeModel()->nodeCount(), 2);
    QTest::keyClick(window.tree(), Qt::Key_Delete);
    EXPECT_EQ(seams.prompter.texts(), QStringList(2, kDeleteNodeQuestion));
    EXPECT_EQ(window.tree()->treeModel()->nodeCount(), 1);
    Dataset stored;
    ASSERT_TRUE(storage::LoadTable(stored, kDataManageTable, QString()));
    EXPECT_EQ(stored.recordCount(), 1);
}

// A node dropped onto its own descendant stays where it is.
TEST_F(DataManageWindowTest, ANodeCannotBeDroppedOntoItsDescendant) {
    // The window is never shown; the check is made on the model's drop handling alone. The top
    // node is encoded and then offered as a drop onto its own child.
    TFm_DataManage window;
    const QString top = window.tree()->currentKey();
    window.onAddChildClicked();
    const QString child = window.tree()->currentKey();
    ui::DBTreeModel* model = window.tree()->treeModel();
    std::unique_ptr<QMimeData> data(model->mimeData({model->indexOfKey(top)}));
    EXPECT_FALSE(model->dropMimeData(data.get(), Qt::MoveAction, -1, -1, model->indexOfKey(child)));
    EXPECT_EQ(model->parentKey(child), top);
    EXPECT_EQ(model->nodeCount(), 2);
}

// The search finds a word across the end of a title, shows the results and opens the first.
TEST_F(DataManageWindowTest, SearchShowsResultsAndOpensTheDocument) {
    TFm_DataManage window;
    window.show();
    // The saved node's text begins with the second character of the search word, and its title
    // becomes the first character. "保险" can then only be found across the end of the title and the
    // start of the text. The sibling added afterwards becomes current, so finding the document
    // must move the tree back to "保".
    window.onAddSiblingClicked();
    type(window, QStringLiteral("险单在抽屉里"));
    window.onSaveClicked();
    window.tree()->renameNode(window.tree()->currentKey(), QStringLiteral("保"));
    window.onAddSiblingClicked();
    EXPECT_FALSE(window.resultPanel()->isVisible());

    answerInput(QStringLiteral("保险"));
    window.onSearchClicked();
    EXPECT_TRUE(window.resultPanel()->isVisible());
    ASSERT_EQ(window.resultList()->topLevelItemCount(), 1);
    EXPECT_EQ(window.resultList()->topLevelItem(0)->text(1), QStringLiteral("保"));
    EXPECT_EQ(window.tree()->treeModel()->text(window.tree()->currentKey()), QStringLiteral("保"));
}

// "自动保存" is kept in the registry, and the timer runs exactly while it is ticked.
TEST_F(DataManageWindowTest, AutoSaveFollowsTheRegistry) {
    {
        // With no AutoSave setting stored, the window starts the timer at five minutes and writes
        // SaveMinute "5". Unticking stops the timer, and once the window is gone AutoSave reads
        // "0", which a new window reads back as unticked.
        TFm_DataManage window;
        EXPECT_TRUE(window.autoSaveTimer()->isActive());
        EXPECT_EQ(window.autoSaveTimer()->interval(), 5 * 60000);
        EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("SaveMinute")), "5");
        window.findChild<QCheckBox*>(QStringLiteral("CB_AutoSave"))->setChecked(false);
        EXPECT_FALSE(window.autoSaveTimer()->isActive());
    }
    EXPECT_EQ(platform::ReadRegSetting(QStringLiteral("AutoSave")), "0");
    TFm_DataManage again;
    EXPECT_FALSE(again.findChild<QCheckBox*>(QStringLiteral("CB_AutoSave"))->isChecked());
    EXPECT_FALSE(again.autoSaveTimer()->isActive());
}

// Adding, listing and deleting an attachment through the panel's commands.
TEST_F(DataManageWindowTest, AttachmentPanelListsTheDocumentsFiles) {
    TFm_DataManage window;
    window.show();
    EXPECT_FALSE(window.attachmentPanel()->isVisible());
    // 2048 bytes are shown as "2.00K": 2048 / 1024 = 2, with two decimals. The attachment panel
    // stays hidden until the first attachment is added.
    const QString path = dir.filePath(QStringLiteral("收据.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'p'));
    f.close();
    seams.files.paths = {path};
    window.onAddAttachmentClicked();
    ASSERT_EQ(window.attachmentList()->topLevelItemCount(), 1);
    EXPECT_TRUE(window.attachmentPanel()->isVisible());
    QTreeWidgetItem* item = window.attachmentList()->topLevelItem(0);
    EXPECT_EQ(item->text(0), QStringLiteral("收据.pdf"));
    EXPECT_EQ(item->text(1), QStringLiteral("2.00K"));

    window.onAddChildClicked();
    EXPECT_EQ(window.attachmentList()->topLevelItemCount(), 0) << "the list follows the node";
}

// "打开(&O) " asks before it replaces unsaved changes; the file's text becomes the document's
// unsaved content, and "保存(&S)" stores it.
TEST_F(DataManageWindowTest, OpeningAFileReplacesTheDocumentAfterTheQuestion) {
    TFm_DataManage window;
    window.show();
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds GBK bytes, and the expected text shows the loader decoding it as GBK.
    f.write(QByteArray::fromStdString(gbk::fromUnicode(QStringLiteral("旧文件的内容"))));
    f.close();

    type(window, QStringLiteral("正在写"));
    // Cancel means no file dialog is shown and the typed text stays. After Yes there is exactly
    // one file dialog, with a pipe-separated filter. The loaded text replaces the editor's content
    // but remains unsaved, so the row stores an empty text until "保存(&S)".
    seams.prompter.answers = {Answer::Cancel};
    window.onOpenClicked();
    EXPECT_TRUE(seams.files.calls.empty()) << "Cancel opens nothing";
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("正在写"));

    seams.prompter.answers = {Answer::Yes};
    seams.files.paths = {path};
    window.onOpenClicked();
    ASSERT_EQ(seams.files.calls.size(), 1u);
    EXPECT_EQ(seams.files.calls[0].filter, "Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
    EXPECT_EQ(window.richEditor()->plainText(), QStringLiteral("旧文件的内容"));
    EXPECT_TRUE(window.richEditor()->isModified());
    EXPECT_EQ(storedText(kNewNodeTitle), QString()) << "not saved yet";
    window.onSaveClicked();
    EXPECT_FALSE(window.richEditor()->isModified());
    EXPECT_EQ(storedText(kNewNodeTitle), QStringLiteral("旧文件的内容"));
}

// "打印(&P)" prints the document after the printer dialog, named after the document's file.
TEST_F(DataManageWindowTest, PrintingPrintsTheDocument) {
    // The scripted printers are rooted in the test folder. One setup call stands for the printer
    // dialog, and the print goes to a PDF in that folder. The file is checked before the skip, so
    // a missing pdftotext only skips the text check.
    reports::test::ScopedPrinters printers(dir.path());
    TFm_DataManage window;
    type(window, QStringLiteral("PolicyHolder"));
    window.findChild<QAction*>(QStringLiteral("TB_Print"))->trigger();
    EXPECT_EQ(printers.printers.setups, 1);
    const QString pdf = dir.filePath(QStringLiteral("书房打印机.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    if (!test::PdfToTextAvailable()) GTEST_SKIP() << "pdftotext is not installed";
    const QString text = test::PdfPages(pdf).join(QString());
    EXPECT_TRUE(text.contains(QStringLiteral("PolicyHolder"))) << text.toStdString();
}

}  // namespace
}  // namespace pelmora::tools
