/*
 * Tests NoteBook and its windows, TFm_NoteMain, TFm_NoteSetPass and TFm_AddNote, on a data file
 * that holds the note type, note and password tables. The fixture's scripted seams record each
 * prompt and answer from queued answers. Failing writes are forced with FailingFiles, failSavesOf
 * or an SQLite trigger on the container table. Results are checked both through the book's
 * datasets and by reading the stored tables back.
 */
#include "documents/notes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "documents/note_dialogs.h"
#include "documents/note_main_window.h"
#include "documents/widgets/rich_editor.h"
#include "platform/rtf.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/failing_files.h"
#include "support/input_answers.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/db_tree.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;
using Result = NoteBook::PasswordResult;

using pelmora::test::answerInput;

// Each test starts with user 1 current and all three catalogue tables present, and uses a NoteBook
// over the fixture's own types and notes datasets.
class NotesTest : public test::DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // This matches the user number 1 given to the fixture's NoteBook.
        appState().CurrentUserNum = 1;
        for (const char* t : {kNoteTypeTable, kNoteTable, kNotePassTable}) test::createCatalogueTable(t);
        // The notes are stored uncompressed, as the table check leaves them.
        Dataset empty;
        empty.setFieldDefs(storage::tableDef(kNoteTable).fields);
        empty.createDataSet();
        ASSERT_TRUE(ui::SaveTable(empty, kNoteTable));
    }
    void TearDown() override {
        // Resets the global state, so the current user and any other change do not leak into the
        // next test.
        appState() = AppState{};
        DataFileTest::TearDown();
    }

    // Reads the stored table into a fresh dataset, so the count shows what was written rather than
    // what the book holds in memory; an empty filter counts every row.
    int stored(const char* table, const QString& filter) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, filter));
        return ds.recordCount();
    }

    // Only the category and subject vary; the date, kind text and content are the same for every
    // note.
    NoteFields note(int category, const QString& subject) {
        return {subject, QDate(2024, 3, 1), QStringLiteral("一般记事"), category, QByteArray("text")};
    }

    // An id of 0 asks for a new note; saveNote writes the new id back through the reference, and
    // this helper drops it.
    bool saveNew(const NoteFields& fields) {
        int id = 0;
        return book.saveNote(id, fields);
    }

    // Declared before the datasets and the book, so the seams are constructed first and destroyed
    // last.
    test::ScopedSeams seams;
    Dataset types, notes;
    NoteBook book{types, notes, 1};
};

TEST_F(NotesTest, WordCountCountsDoubleByteCharactersOnce) {
    EXPECT_EQ(NoteWordCountText(QStringLiteral("ab 中文")), "已输入字数:3字,去除空格后字数:3.");
    EXPECT_EQ(NoteWordCountText(QStringLiteral("家 庭\r\n记事")), "已输入字数:5字,去除空格后字数:4.");
    EXPECT_EQ(NoteWordCountText(QString()), "已输入字数:0字,去除空格后字数:0.");
}

TEST_F(NotesTest, PasswordsAreSetComparedExactlyAndRemoved) {
    ASSERT_TRUE(book.openCategories());
    // Opening an empty type table creates the first category, and it becomes current.
    const int id = book.currentCategory();
    // New and confirmation differ: nothing is stored, and this raises the first of the two
    // recorded prompts.
    EXPECT_EQ(book.setPassword(id, {}, QStringLiteral("a"), QStringLiteral("b")), Result::Mismatch);
    // No password is stored yet, so the old text is not checked.
    EXPECT_EQ(book.setPassword(id, QStringLiteral("ignored"), QStringLiteral("Secret"), QStringLiteral("Secret")),
              Result::Saved);
    EXPECT_EQ(ReadCategoryPassword(id), "Secret");
    EXPECT_EQ(book.setPassword(id, QStringLiteral("secret"), {}, {}), Result::WrongOld) << "case counts";
    EXPECT_EQ(book.setPassword(id, QStringLiteral("Secret"), {}, {}), Result::Saved);
    EXPECT_EQ(ReadCategoryPassword(id), QString()) << "an empty new password removes the protection";
    // Removal deletes the password row rather than storing an empty one.
    EXPECT_EQ(stored(kNotePassTable, QString()), 0);
    // A Saved result prompts nothing, so only the two refusals are recorded.
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{QStringLiteral("新密码与确认新密码不同,请重新输入!"), QStringLiteral("旧密码输入不正确!")}));
    EXPECT_EQ(seams.prompter.asked[1].kind, platform::MessageKind::Confirmation);
}

// A password that does not fit its 50-byte field would be cut and never match again.
// The password dialog, opened from the category menu: masked edits; "确定(&O)" keeps it open
// after a refusal and closes it once the password is stored or removed; "取消(&C)" stores nothing.
TEST_F(NotesTest, PasswordDialogSetsChangesAndRemovesThePassword) {
    ASSERT_TRUE(book.openCategories());
    const int id = book.currentCategory();
    // Fills the dialog's edits (old, new, confirmation) and clicks one of its buttons.
    auto fill = [](QDialog& dialog, const QStringList& texts, const char* button) {
        // The edits in the order the texts list fills them: old, new, confirmation.
        const char* edits[] = {"Edt_OldPass", "Edt_NewPass", "Edt_Confirm"};
        for (int i = 0; i < 3; ++i) {
            auto* e = dialog.findChild<QLineEdit*>(QString::fromLatin1(edits[i]));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->echoMode(), QLineEdit::Password);
            // Cleared first, so a second fill of the same dialog does not append to the earlier
            // text.
            e->clear();
            QTest::keyClicks(e, texts[i]);
        }
        // Per the cases below, BitBtn1 is the confirming button and BitBtn2 the cancelling one.
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    };

    {
        TFm_NoteMain window;
        window.show();
        bool shown = false;
        // Queued before the trigger, so the timer fires inside the modal dialog's event loop; the
        // action's trigger does not return until the dialog closes.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("Fm_NoteSetPass"));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("设置访问密码"));
            fill(*dialog, {QString(), QStringLiteral("Pw1"), QStringLiteral("Pw2")}, "BitBtn1");
            EXPECT_TRUE(dialog->isVisible()) << "a mismatch keeps the dialog open";
            fill(*dialog, {QString(), QStringLiteral("Pw1"), QStringLiteral("Pw1")}, "BitBtn1");
            // Rejects a dialog still open after a failed check, so that the trigger returns.
            if (dialog->isVisible()) dialog->reject();
        });
        window.findChild<QAction*>(QStringLiteral("N_SetPassword"))->trigger();
        // Shows that the lambda ran, because an ASSERT inside it only leaves the lambda.
        EXPECT_TRUE(shown);
    }
    EXPECT_EQ(ReadCategoryPassword(id), QStringLiteral("Pw1"));

    // Shown rather than executed, so a click sets the result without blocking the test.
    TFm_NoteSetPass change(book, id);
    change.show();
    // Only the case differs from the stored Pw1, which makes this a wrong old password.
    fill(change, {QStringLiteral("pw1"), QString(), QString()}, "BitBtn1");
    EXPECT_TRUE(change.isVisible()) << "a wrong old password keeps the dialog open";
    fill(change, {QStringLiteral("Pw1"), QStringLiteral("N3w pass"), QStringLiteral("N3w pass")}, "BitBtn1");
    EXPECT_EQ(change.result(), QDialog::Accepted);
    EXPECT_EQ(ReadCategoryPassword(id), QStringLiteral("N3w pass"));

    // The right old password is typed but the cancelling button is clicked, so nothing changes.
    TFm_NoteSetPass cancelled(book, id);
    cancelled.show();
    fill(cancelled, {QStringLiteral("N3w pass"), QString(), QString()}, "BitBtn2");
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(ReadCategoryPassword(id), QStringLiteral("N3w pass"));

    TFm_NoteSetPass removal(book, id);
    removal.show();
    // The right old password with empty new and confirmation texts removes the protection.
    fill(removal, {QStringLiteral("N3w pass"), QString(), QString()}, "BitBtn1");
    EXPECT_EQ(removal.result(), QDialog::Accepted);
    EXPECT_EQ(ReadCategoryPassword(id), QString());
    // These are the window dialog's mismatch and the wrong old password at the first change:
    // refusals are told once each, and no success is told.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{QStringLiteral("新密码与确认新密码不同,请重新输入!"),
                                                   QStringLiteral("旧密码输入不正确!")}));
}

TEST_F(NotesTest, PasswordsLongerThanTheirFieldAreRefused) {
    ASSERT_TRUE(book.openCategories());
    const int id = book.currentCategory();
    // 25 copies of one double-byte character fill the field exactly; the added ASCII letter makes
    // 51 bytes.
    const QString fits = QString(25, QChar(0x4E2D));       // 50 bytes
    const QString tooLong = fits + QLatin1Char('x');       // 51 bytes
    EXPECT_EQ(book.setPassword(id, {}, tooLong, tooLong), Result::TooLong);
    EXPECT_EQ(ReadCategoryPassword(id), QString());
    EXPECT_EQ(book.setPassword(id, {}, fits, fits), Result::Saved);
    EXPECT_EQ(ReadCategoryPassword(id), fits);
}

// Deleting a category takes its sub-categories, all their notes and their passwords with it.
TEST_F(NotesTest, DeletingCategoriesRemovesTheirNotesAndPasswords) {
    ASSERT_TRUE(book.openCategories());
    const int top = book.currentCategory();
    // The category added here is the one kept as sub.
    ASSERT_TRUE(book.addCategory(true));
    const int sub = book.currentCategory();
    // This category is never captured and gets no note or password.
    ASSERT_TRUE(book.addCategory(false));
    types.locate("RecordID", engine::Value(top));
    // Added with top current again, so it lies outside the deleted branch.
    ASSERT_TRUE(book.addCategory(false));
    const int other = book.currentCategory();
    for (int c : {top, sub, other}) {
        // Each category's notes are loaded before saving into it, as every test here does.
        ASSERT_TRUE(book.loadNotes(c));
        ASSERT_TRUE(saveNew(note(c, QStringLiteral("记事"))));
        ASSERT_EQ(book.setPassword(c, {}, QStringLiteral("p"), QStringLiteral("p")), Result::Saved);
    }
    const QStringList branch{QString::number(top), QString::number(sub)};
    // The ids to delete are passed as text; removing their rows from the type dataset is left to
    // the callback.
    ASSERT_TRUE(book.deleteCategories(branch, [&] {
        for (const QString& id : branch)
            if (types.locate("RecordID", engine::Value(id.toInt()))) types.del();
    }));
    // Only the note and password of other remain.
    EXPECT_EQ(stored(kNoteTable, QString()), 1);
    EXPECT_EQ(stored(kNoteTable, QStringLiteral("NoteType=%1").arg(other)), 1);
    EXPECT_EQ(stored(kNotePassTable, QString()), 1);
    EXPECT_EQ(ReadCategoryPassword(other), "p");
}

// A deletion the data file cannot take is told once, naming the data file and the reason, and
// leaves every table of the file as it was.
TEST_F(NotesTest, ADeletionThatCannotBeWrittenIsToldAndChangesNothing) {
    ASSERT_TRUE(book.openCategories());
    const int top = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(top));
    ASSERT_TRUE(saveNew(note(top, QStringLiteral("记事"))));
    ASSERT_EQ(book.setPassword(top, {}, QStringLiteral("p"), QStringLiteral("p")), Result::Saved);
    // A snapshot of all three stored tables, compared after the failed deletion.
    const std::string before = test::storedTables({kNoteTypeTable, kNoteTable, kNotePassTable});
    {
        // While this object is in scope, file writes fail with a disk-full error.
        test::FailingFiles full(test::DiskFull());
        EXPECT_FALSE(book.deleteCategories({QString::number(top)}, [&] { types.del(); }));
    }
    // On failure, every recorded prompt is printed, joined by bars.
    ASSERT_EQ(seams.prompter.asked.size(), 1u) << seams.prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    const QString told = seams.prompter.asked[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("数据文件写入失败，本次修改没有保存！")));
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(dataFilePath))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("磁盘已满"))) << told.toStdString();
    // Byte-for-byte the same tables: no part of the deletion was written.
    EXPECT_EQ(test::storedTables({kNoteTypeTable, kNoteTable, kNotePassTable}), before);
}

// A first category that cannot be stored is reported and not shown; the next opening makes it.
TEST_F(NotesTest, AFirstCategoryThatCannotBeStoredIsNotShown) {
    // Only saves of the type table fail, so creating the first category cannot be stored.
    ASSERT_NO_FATAL_FAILURE(test::failSavesOf(kNoteTypeTable));
    ASSERT_TRUE(book.openCategories());
    // The unstored category is dropped from the dataset, and no category is current.
    EXPECT_EQ(types.recordCount(), 0);
    EXPECT_EQ(book.currentCategory(), 0);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    ASSERT_NO_FATAL_FAILURE(test::allowSaves());
    EXPECT_EQ(stored(kNoteTypeTable, QString()), 0);
    EXPECT_TRUE(book.saveCategories()) << "no unsaved category is left to write";
    EXPECT_EQ(stored(kNoteTypeTable, QString()), 0);

    // A fresh book on fresh datasets, with saves allowed again, creates the default category and
    // stores it.
    Dataset again, againNotes;
    NoteBook reopened(again, againNotes, 1);
    ASSERT_TRUE(reopened.openCategories());
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.field("TypeName").asString(), kNewCategoryName);
    EXPECT_EQ(again.field("UserNum").asInteger(), 1);
    EXPECT_EQ(stored(kNoteTypeTable, QString()), 1);
}

TEST_F(NotesTest, NotesAreStoredUncompressedAndNeedASubject) {
    ASSERT_TRUE(book.openCategories());
    const int c = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(c));
    // A subject of spaces only counts as empty and is refused with one prompt.
    EXPECT_FALSE(saveNew(note(c, QStringLiteral("  "))));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("标题不能为空，请输入！")});
    ASSERT_TRUE(saveNew(note(c, QStringLiteral("交电费"))));
    EXPECT_EQ(stored(kNoteTable, QStringLiteral("NoteType=%1").arg(c)), 1);
}

// A failed save is reported and the editor keeps everything typed.
TEST_F(NotesTest, AFailedSaveIsReportedAndTheEditorStaysOpen) {
    ASSERT_TRUE(book.openCategories());
    const int c = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(c));
    // The trigger aborts any update to the container row whose FileType is NoteMainNew, so the
    // note table's save fails and the failure reaches the editor.
    ASSERT_TRUE(storage::containerDataSet()->execSql(
        "CREATE TRIGGER fail_saves BEFORE UPDATE ON CDS_PDAData WHEN NEW.FileType='NoteMainNew' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    // Note id 0 makes this an editor for a new note in category c.
    TFm_AddNote editor(book, 0, c);
    editor.show();
    ASSERT_NO_FATAL_FAILURE(pelmora::test::typeInto(&editor, "Edt_Subject", QStringLiteral("保险到期")));
    editor.richEditor()->editor()->setFocus();
    pelmora::test::typeText(editor.richEditor()->editor(), QStringLiteral("下月续保"));
    auto* ok = editor.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    // Any result other than Accepted means the editor stayed open.
    EXPECT_NE(editor.result(), QDialog::Accepted);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    EXPECT_EQ(editor.subjectEdit()->text(), QStringLiteral("保险到期"));
    EXPECT_EQ(editor.richEditor()->plainText(), QStringLiteral("下月续保"));
    ASSERT_TRUE(storage::containerDataSet()->execSql("DROP TRIGGER fail_saves;"));
    // The same editor saves once the trigger is dropped, with nothing retyped.
    ok->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(stored(kNoteTable, QString()), 1);
    // The four characters typed count as four, and none are spaces.
    EXPECT_EQ(editor.countLabel()->text(), "已输入字数:4字,去除空格后字数:4.");
}

// A delete whose save fails shows the notes as stored again, read back from the uncompressed
// table: the note stays listed and stored.
TEST_F(NotesTest, ANoteWhoseDeleteFailsStaysListedAndStored) {
    ASSERT_TRUE(book.openCategories());
    const int c = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(c));
    int id = 0;
    ASSERT_TRUE(book.saveNote(id, note(c, QStringLiteral("交电费"))));
    ASSERT_TRUE(storage::containerDataSet()->execSql(
        "CREATE TRIGGER fail_saves BEFORE UPDATE ON CDS_PDAData WHEN NEW.FileType='NoteMainNew' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    // Answers the confirmation to delete.
    seams.prompter.answers = {Answer::Yes};
    EXPECT_FALSE(book.deleteNote(id));
    // The notes dataset is open again and on the stored note, rather than empty.
    ASSERT_TRUE(notes.active());
    ASSERT_EQ(notes.recordCount(), 1);
    EXPECT_EQ(notes.field("RecordID").asInteger(), id);
    EXPECT_EQ(notes.field("Subject").asString(), QStringLiteral("交电费"));
    ASSERT_TRUE(storage::containerDataSet()->execSql("DROP TRIGGER fail_saves;"));
    EXPECT_EQ(stored(kNoteTable, QString()), 1);
}

// The notes window: a protected category selected at opening shows nothing and asks nothing;
// a click asks once; after the right password it is never asked again while the window is open.
TEST_F(NotesTest, AProtectedCategoryIsAskedForOncePerOpening) {
    ASSERT_TRUE(book.openCategories());
    const int secret = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(secret));
    ASSERT_TRUE(saveNew(note(secret, QStringLiteral("存折密码"))));
    ASSERT_EQ(book.setPassword(secret, {}, QStringLiteral("Pw"), QStringLiteral("Pw")), Result::Saved);
    // A second, unprotected category; its key is used as the place to leave to.
    ASSERT_TRUE(book.addCategory(false));
    const QString open = QString::number(book.currentCategory());

    TFm_NoteMain window;
    window.resize(800, 500);
    window.show();
    // The protected category is the first, so it is selected when the window opens; the empty list
    // shows that no note was shown.
    ASSERT_EQ(window.tree()->currentKey(), QString::number(secret));
    EXPECT_EQ(window.noteList()->rowCount(), 0);
    int asked = 0;

    // A click on it asks; a wrong text is refused.
    const QRect secretRect = window.tree()->visualRect(window.tree()->treeModel()->indexOfKey(QString::number(secret)));
    // Sets the text the next input prompt returns, and counts each time an input prompt is asked.
    answerInput(QStringLiteral("pw"), &asked);
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, secretRect.center());
    EXPECT_EQ(asked, 1);
    // The wrong text is told once, and the notes stay hidden.
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("密码不正确!")});
    EXPECT_EQ(window.noteList()->rowCount(), 0);
    answerInput(QStringLiteral("Pw"), &asked);
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, secretRect.center());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window.noteList()->rowCount(), 1);

    // Leaving and coming back, and activating the window again, ask nothing more.
    const QRect openRect = window.tree()->visualRect(window.tree()->treeModel()->indexOfKey(open));
    // Clicking the unprotected category moves the selection there, so the next click on secret
    // enters it again.
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, openRect.center());
    EXPECT_EQ(window.tree()->currentKey(), open);
    QTest::mouseClick(window.tree()->viewport(), Qt::LeftButton, {}, secretRect.center());
    // Activating the window and processing its events must not ask either.
    window.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window.tree()->currentKey(), QString::number(secret));
    EXPECT_EQ(window.noteList()->rowCount(), 1);
}

// The notes list numbers the category's notes by position; the selected note is shown below,
// and a double click opens it in the note editor.
TEST_F(NotesTest, NotesListShowsTheCategorysNotesAndOpensTheClickedOne) {
    ASSERT_TRUE(book.openCategories());
    const int c = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(c));
    NoteFields second = note(c, QStringLiteral("车辆年检"));
    second.content = QByteArray("inspection in May");
    // Saved in this order, so the second note is row 2.
    ASSERT_TRUE(saveNew(note(c, QStringLiteral("保险到期"))));
    ASSERT_TRUE(saveNew(second));

    TFm_NoteMain window;
    window.resize(800, 500);
    window.show();
    ui::TdxDBGrid* grid = window.noteList();
    ASSERT_EQ(grid->rowCount(), 2);
    const QAbstractItemModel* cells = grid->view()->model();
    QStringList headers;
    // Only the first four column headers are checked.
    for (int col = 0; col < 4; ++col) headers << cells->headerData(col, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("序号"), QStringLiteral("主题"), QStringLiteral("发生日期"),
                                    QStringLiteral("性质")}));
    // Column 0 holds the row's position, not its RecordID.
    EXPECT_EQ(cells->index(1, 0).data().toString(), QStringLiteral("2"));
    EXPECT_EQ(cells->index(1, 1).data().toString(), QStringLiteral("车辆年检"));

    const QRect row2 = grid->view()->visualRect(cells->index(1, 1));
    // A single click on row 2 shows that note's content in the view below the list.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(window.noteView()->plainText(), QStringLiteral("inspection in May"));
    QString edited;
    // The double click opens a modal editor; the timer reads its subject and rejects it, so the
    // double click returns.
    QTimer::singleShot(0, [&edited] {
        if (auto* editor = qobject_cast<TFm_AddNote*>(QApplication::activeModalWidget())) {
            edited = editor->subjectEdit()->text();
            editor->reject();
        }
    });
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(edited, QStringLiteral("车辆年检"));
}

// Deleting a protected category asks its password first; Cancel keeps it and its notes.
TEST_F(NotesTest, AProtectedCategoryIsDeletedOnlyWithItsPassword) {
    ASSERT_TRUE(book.openCategories());
    const int secret = book.currentCategory();
    ASSERT_TRUE(book.loadNotes(secret));
    ASSERT_TRUE(saveNew(note(secret, QStringLiteral("存折密码"))));
    ASSERT_EQ(book.setPassword(secret, {}, QStringLiteral("Pw"), QStringLiteral("Pw")), Result::Saved);
    TFm_NoteMain window;
    window.show();
    // Both Yes answers are queued for the delete confirmations.
    seams.prompter.answers = {Answer::Yes, Answer::Yes};
    // The first password prompt returns an empty text, and the category and its note stay.
    answerInput(QString());
    window.findChild<QToolButton*>(QStringLiteral("TB_DeleteNode"))->click();
    EXPECT_EQ(stored(kNoteTypeTable, QString()), 1);
    EXPECT_EQ(stored(kNoteTable, QString()), 1);
    // With the right password the deletion goes through, taking the note and the password row.
    answerInput(QStringLiteral("Pw"));
    window.findChild<QToolButton*>(QStringLiteral("TB_DeleteNode"))->click();
    EXPECT_EQ(stored(kNoteTable, QString()), 0);
    EXPECT_EQ(stored(kNotePassTable, QString()), 0);
}

}  // namespace
}  // namespace pelmora::tools
