// The password vault's windows inside the real program: the administrator of a new data file
// opens the vault from the main window after giving his (empty) login password.

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QSpinBox>
#include <QToolButton>

#include "platform/text.h"
#include "support/program_windows.h"
#include "support/typing.h"
#include "ui/controls/db_tree.h"
#include "ui/grid/db_grid.h"
#include "users/input_pass_dialog.h"
#include "vault/pass_generate_dialog.h"
#include "vault/pass_info_edit_dialog.h"
#include "vault/pass_manage_window.h"
#include "vault/pass_search_dialog.h"
#include "vault/secret_clipboard.h"
#include "vault/vault_cipher.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::Answer;

// Fixture for driving the vault's windows from the main window that ProgramWindowTest provides.
// Every dialog is answered by a handler registered with whenModal before the click that opens it,
// because the click does not return until the dialog closes.
class VaultWindowsTest : public pelmora::test::ProgramWindowTest {
protected:
    // Opens the vault through the menu, giving the login password.
    TFm_PassManage* openVault() {
        // The login prompt gets its handler before the menu action fires, and the handler confirms
        // without typing anything.
        whenModal<users::TFm_InputPass>(
            [](users::TFm_InputPass* prompt) { child(prompt, "BitBtn1")->click(); });
        main->findChild<QAction*>(QStringLiteral("N_PassManage"))->trigger();
        // Fm_PassManage() yields the open vault window, and the tests treat null as a failed
        // opening.
        return Fm_PassManage();
    }
    // Fills the editor's title and password and confirms.
    static void fillEditor(TFm_PassInfoEdit* editor, const QString& title,
                           const QString& password) {
        auto* titleEdit = child<QLineEdit>(editor, "Edt_Title");
        // Selecting the prefilled title first makes the typed text replace it rather than append
        // to it.
        titleEdit->selectAll();
        pelmora::test::typeText(titleEdit, title);
        child<QLineEdit>(editor, "Edt_PassWord")->setText(password);
        child(editor, "BitBtn1")->click();
    }
    void addEntry(TFm_PassManage* vault, const QString& title, const QString& password) {
        // This only sets up the reply; the editor itself opens when TB_Add is clicked below.
        whenModal<TFm_PassInfoEdit>(
            [&](TFm_PassInfoEdit* editor) { fillEditor(editor, title, password); });
        child(vault, "TB_Add")->click();
    }
    // Reads the vault table back from storage, not from the window, so each "Title PassWord"
    // string shows the password exactly as it was written to disk.
    static QStringList storedEntries() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kPassManageTable, QString()));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("Title").asString() + u' ' + ds.field("PassWord").asString();
        return out;
    }
    // Unlike storedEntries, this reads the window's own dataset, so it lists only the entries the
    // window currently holds, such as one group's entries or a search result.
    static QStringList shownTitles(TFm_PassManage* vault) {
        Dataset& ds = vault->vault().entries();
        QStringList out;
        for (int pos = 0; pos < ds.recordCount(); ++pos)
            out << ds.valueAt(pos, ds.fieldIndex("Title")).bytes().c_str();
        return out;
    }
};

TEST_F(VaultWindowsTest, ANewUsersVaultShowsOneGroupAndKeepsPasswordsEnciphered) {
    TFm_PassManage* vault = openVault();
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->windowTitle(), "密码管理");
    ui::DBTreeModel* tree = vault->groupTree()->treeModel();
    ASSERT_EQ(tree->nodeCount(), 1);
    // childKeys(QString()) lists the top-level keys, so value(0) is the single group's key.
    EXPECT_EQ(tree->text(tree->childKeys(QString()).value(0)), "新类别");
    QStringList captions;
    for (ui::GridColumn* column : vault->entryGrid()->headerColumns())
        captions << column->caption();
    EXPECT_EQ(captions, (QStringList{"序号", "标题", "帐户", "网址", "邮箱", "添加时间", "备注"}));
    EXPECT_EQ(vault->vault().entries().recordCount(), 0);

    addEntry(vault, QStringLiteral("网上银行"), QStringLiteral("秘密pw"));
    // The expected value comes from the same cipher and key, so the check shows the stored
    // password is the enciphered form and not "秘密pw", without fixing any cipher bytes in the test.
    EXPECT_EQ(storedEntries(), QStringList{"网上银行 " + EncryptStoredText(QStringLiteral("秘密pw"),
                                                                           GetVaultKey())});

    // "修改(&E)" shows the deciphered password; cancelling keeps the entry.
    QString shown;
    whenModal<TFm_PassInfoEdit>([&shown](TFm_PassInfoEdit* editor) {
        EXPECT_EQ(editor->windowTitle(), "密码信息维护");
        EXPECT_TRUE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
        shown = child<QLineEdit>(editor, "Edt_PassWord")->text();
        // BitBtn2 cancels the editor, so the entry must stay unchanged.
        child(editor, "BitBtn2")->click();
    });
    child(vault, "TB_Edit")->click();
    EXPECT_EQ(shown, "秘密pw");
    // Browse means cancelling left the dataset in neither edit nor insert state.
    EXPECT_EQ(vault->vault().entries().state(), Dataset::State::Browse);
}

// Empty selections never reach the clipboard; copied passwords carry the secret mark; closing
// the vault empties the clipboard.
TEST_F(VaultWindowsTest, ThePasswordBoxCopiesOnlyTextAndClosingTheVaultEmptiesTheClipboard) {
    TFm_PassManage* vault = openVault();
    ASSERT_NE(vault, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Seeds the clipboard with the user's own text so that any write by the password box becomes
    // visible.
    clipboard->setText(QStringLiteral("用户复制的文字"));
    whenModal<TFm_PassInfoEdit>([clipboard](TFm_PassInfoEdit* editor) {
        auto* box = child<QLineEdit>(editor, "Edt_PassWord");
        // The mouse enters and focus arrives while the box is still empty, and the clipboard must
        // keep the seeded text.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(box, &enter);
        box->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(box, &in);
        EXPECT_EQ(clipboard->text(), "用户复制的文字") << "an empty box copies nothing";

        box->setText(QStringLiteral("pw1"));
        QFocusEvent out(QEvent::FocusOut);
        // Leaving the box once it holds text is what copies it.
        QCoreApplication::sendEvent(box, &out);
        EXPECT_EQ(clipboard->text(), "pw1");
        EXPECT_EQ(clipboard->mimeData()->data(QString::fromLatin1(kPasswordManagerHintType)),
                  "secret");
        child(editor, "BitBtn2")->click();
    });
    child(vault, "TB_Add")->click();
    child(vault, "TB_Exit")->click();
    // Closing deletes the window later, so pending deferred deletes are run before checking that
    // it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_PassManage(), nullptr);
    EXPECT_EQ(clipboard->text(), QString());
}

TEST_F(VaultWindowsTest, TheGeneratorFillsAnEmptyBoxAndReplacesAPasswordOnlyWhenAllowed) {
    TFm_PassManage* vault = openVault();
    ASSERT_NE(vault, nullptr);
    // Checks the generator's defaults (CheckBox1 unticked, length 8), unticks CheckBox2, clicks
    // BitBtn3 and then accepts with BitBtn1. The assertions after the run show the result is 8
    // digits.
    auto generate = [](TFm_PassGenerate* generator) {
        EXPECT_EQ(generator->windowTitle(), "密码生成器");
        EXPECT_FALSE(child<QCheckBox>(generator, "CheckBox1")->isChecked());
        EXPECT_EQ(child<QSpinBox>(generator, "SpinEdit1")->value(), 8);
        ASSERT_NO_FATAL_FAILURE(
            pelmora::test::tickBox(child<QCheckBox>(generator, "CheckBox2"), false));
        child(generator, "BitBtn3")->click();
        child(generator, "BitBtn1")->click();
    };
    QString first, kept;
    whenModal<TFm_PassInfoEdit>([&](TFm_PassInfoEdit* editor) {
        auto* box = child<QLineEdit>(editor, "Edt_PassWord");
        // The first generation fills an empty box, and no prompt is expected for it.
        whenModal<TFm_PassGenerate>(generate);
        child(editor, "Btn_Generate")->click();
        first = box->text();
        // Queues a "No" for the replace prompt, so the second generation must leave the first
        // password in place.
        seams.prompter.answers = {Answer::No};
        whenModal<TFm_PassGenerate>(generate);
        child(editor, "Btn_Generate")->click();
        kept = box->text();
        child(editor, "BitBtn2")->click();
    });
    child(vault, "TB_Add")->click();
    EXPECT_EQ(first.size(), 8);
    EXPECT_TRUE(IsDigits(first)) << first.toStdString();
    EXPECT_EQ(kept, first);
    // A single prompt text proves that only the replacement asked, and the first fill did not.
    EXPECT_EQ(seams.prompter.texts(), QStringList{"是否用新密码替换旧密码?"});

    // The plain tool has no "确定(&O)".
    bool okShown = true;
    // Opened from TB_Generator rather than from the editor, the generator hides BitBtn1 and is
    // closed with BitBtn2.
    whenModal<TFm_PassGenerate>([&okShown](TFm_PassGenerate* generator) {
        okShown = child(generator, "BitBtn1")->isVisible();
        child(generator, "BitBtn2")->click();
    });
    child(vault, "TB_Generator")->click();
    EXPECT_FALSE(okShown);
}

TEST_F(VaultWindowsTest, SearchingAndDeletingAGroupWithItsSubGroup) {
    TFm_PassManage* vault = openVault();
    ASSERT_NE(vault, nullptr);
    addEntry(vault, QStringLiteral("bank"), QStringLiteral("1"));
    // The new sub-group becomes the selection, so the next entry lands there and the window shows
    // only "mail b".
    child(vault, "TB_AddChild")->click();
    addEntry(vault, QStringLiteral("mail b"), QStringLiteral("2"));
    ASSERT_EQ(vault->groupTree()->treeModel()->nodeCount(), 2);
    EXPECT_EQ(shownTitles(vault), QStringList{"mail b"});

    whenModal<TFm_PassSearch>([](TFm_PassSearch* search) {
        EXPECT_EQ(search->windowTitle(), "密码查询");
        // "b" matches both titles, and the result spans both groups.
        child<QLineEdit>(search, "Edt_Title")->setText(QStringLiteral("b"));
        child(search, "BitBtn1")->click();
    });
    child(vault, "TB_Search")->click();
    EXPECT_EQ(shownTitles(vault), (QStringList{"bank", "mail b"}));

    // Selects the top-level group, which also holds the sub-group.
    vault->groupTree()->selectKey(vault->groupTree()->treeModel()->childKeys(QString()).value(0));
    // The delete confirmation is answered Yes in advance.
    seams.prompter.answers = {Answer::Yes};
    child(vault, "TB_DeleteNode")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{"您确定要删除当前节点吗?"});
    // Both groups' entries are gone from storage, not just the top group's.
    EXPECT_EQ(storedEntries(), QStringList());
    EXPECT_EQ(vault->groupTree()->treeModel()->nodeCount(), 0);
}

}  // namespace
}  // namespace pelmora::tools
