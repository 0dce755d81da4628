// In-place editing through the grid's views, as a user does it: the cell editor opened by a
// click, a double click, F2 or typing; a row being added shown and typed into before it is
// posted; number cells edited without their display format and bad texts refused; text cells
// kept to their field's size and to the characters the data file holds.

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyleHints>

#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/field_link.h"
#include "ui/grid_test_support.h"

namespace pelmora::ui::test {
namespace {

class GridEditing : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid->setEditable(true);
        col("RecordID")->setReadOnly(true);
        QApplication::setActiveWindow(grid.get());
        grid->view()->setFocus();
    }
    QModelIndex cell(int row, const char* field) {
        return grid->model()->indexOfViewRow(row, col(field)->index());
    }
    QLineEdit* editorAt(const QModelIndex& index) {
        return qobject_cast<QLineEdit*>(grid->view()->indexWidget(index));
    }
    void click(const QModelIndex& index, bool twice = false) {
        const QPoint at = grid->view()->visualRect(index).center();
        // A double click is a click followed by the double-click event and its release.
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, at);
    }
    // Types into the open editor and commits it with the key; the grid posts afterwards.
    void typeAndPress(QLineEdit* editor, const QString& text, Qt::Key key = Qt::Key_Return) {
        pelmora::test::typeText(editor, text);
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
    }
    QString stored(int row, const char* field) {
        return cellText(ds.valueAt(row, ds.fieldIndex(field)));
    }

    pelmora::test::ScopedSeams seams;
};

TEST_F(GridEditing, ACellOpensItsEditorByClickDoubleClickF2OrTyping) {
    // Short double clicks, so that waiting one out costs little.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(60);
    const auto restore = qScopeGuard(
        [interval] { QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval); });
    enum class Open { SecondClick, DoubleClick, F2 };
    const struct {
        Open how;
        QString typed;
    } cases[] = {{Open::SecondClick, QStringLiteral("夜宵")},
                 {Open::DoubleClick, QStringLiteral("加班餐")},
                 {Open::F2, QStringLiteral("早茶")}};
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.how));
        const QModelIndex remark = cell(++row, "Remark");
        switch (c.how) {
            case Open::SecondClick:
                click(remark);
                QTest::qWait(QApplication::doubleClickInterval() + 50);
                click(remark);
                // The view opens the editor once no double click can follow.
                QTest::qWait(QApplication::doubleClickInterval() + 50);
                break;
            case Open::DoubleClick:
                click(remark, true);
                break;
            case Open::F2:
                grid->view()->setCurrentIndex(remark);
                QTest::keyClick(grid->view(), Qt::Key_F2);
                break;
        }
        QLineEdit* editor = editorAt(remark);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), stored(row, "Remark"));
        editor->selectAll();
        typeAndPress(editor, c.typed);
        EXPECT_EQ(ds.state(), engine::Dataset::State::Browse) << "the committed value is posted";
        EXPECT_EQ(stored(row, "Remark"), c.typed);
    }
    // Typing on the current cell starts its editor with the typed text.
    const QModelIndex member = cell(4, "FamilyMemberName");
    grid->view()->setCurrentIndex(member);
    pelmora::test::typeText(grid->view(), QStringLiteral("赵"));
    QLineEdit* editor = editorAt(member);
    ASSERT_NE(editor, nullptr);
    typeAndPress(editor, QStringLiteral("六"));
    EXPECT_EQ(stored(4, "FamilyMemberName"), QStringLiteral("赵六"));
    // A read-only column opens nothing.
    click(cell(4, "RecordID"), true);
    EXPECT_EQ(editorAt(cell(4, "RecordID")), nullptr);
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('|').toStdString();
}

TEST_F(GridEditing, ARowBeingAddedIsShownTypedIntoAndPostedOrDropped) {
    ds.append();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(grid->currentRow(), 6);
    const QModelIndex remark = cell(6, "Remark");
    EXPECT_EQ(remark.data().toString(), QString());
    click(remark, true);
    QLineEdit* editor = editorAt(remark);
    ASSERT_NE(editor, nullptr);
    // Tab commits and moves on to the next cell of the same row, whose editor stays open while
    // the new row is posted.
    typeAndPress(editor, QStringLiteral("新加的"), Qt::Key_Tab);
    EXPECT_EQ(ds.state(), engine::Dataset::State::Browse);
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(stored(6, "Remark"), QStringLiteral("新加的"));
    QLineEdit* income = editorAt(cell(6, "Income"));
    ASSERT_NE(income, nullptr);
    income->selectAll();
    typeAndPress(income, QStringLiteral("12.5"));
    EXPECT_EQ(ds.valueAt(6, ds.fieldIndex("Income")).floatValue(), 12.5);

    // A row added and left untouched is dropped when the user goes to another row.
    ds.append();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->rowCount(), 8);
    click(cell(2, "Source"));
    EXPECT_EQ(ds.state(), engine::Dataset::State::Browse);
    EXPECT_EQ(grid->rowCount(), 7);
    EXPECT_EQ(ds.recordCount(), 7);
    EXPECT_EQ(ds.recNo(), 3) << "the clicked row is current";
}

TEST_F(GridEditing, NumbersAreEditedWithoutTheirFormatAndBadTextIsRefusedWithTheEditorOpen) {
    col("PayOut")->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    ds.setRecNo(5);
    ds.edit();
    ds.field("PayOut").setAsFloat(1234.5);
    ds.post();
    const QModelIndex payout = cell(4, "PayOut");
    EXPECT_EQ(payout.data().toString(), QStringLiteral("1,234.50"));
    click(payout, true);
    QLineEdit* editor = editorAt(payout);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("1234.5"));
    editor->selectAll();
    typeAndPress(editor, QStringLiteral("1e5x"));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("“1e5x”不是有效的数值。")});
    ASSERT_EQ(editorAt(payout), editor) << "the editor stays open with what was typed";
    EXPECT_EQ(editor->text(), QStringLiteral("1e5x"));
    editor->selectAll();
    typeAndPress(editor, QStringLiteral("88.8"));
    EXPECT_EQ(ds.valueAt(4, ds.fieldIndex("PayOut")).floatValue(), 88.8);

    const QModelIndex day = cell(4, "RecordDate");
    click(day, true);
    editor = editorAt(day);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    typeAndPress(editor, QStringLiteral("2026-02-31"));
    EXPECT_EQ(seams.prompter.texts().last(), QStringLiteral("“2026-02-31”不是有效的日期。"));
    EXPECT_EQ(day.data().toString(), QStringLiteral("2024-03-09"));
}

TEST_F(GridEditing, TextCellsKeepToTheFieldSizeAndTheCharactersTheFileHolds) {
    const QModelIndex member = cell(0, "FamilyMemberName");  // 50 bytes
    click(member, true);
    QLineEdit* editor = editorAt(member);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // Typed one by one, the input stops at 25 Chinese characters, and the user is told once in
    // the edit, after the key.
    const QString limit = QStringLiteral("此处最多可存50个字节（25个汉字），超出的部分已截去。");
    pelmora::test::typeText(editor, QString(30, QChar(0x5F20)));
    EXPECT_EQ(editor->text(), QString(25, QChar(0x5F20)));
    EXPECT_TRUE(seams.prompter.asked.empty()) << "not from inside the editor's handling";
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.texts(), QStringList{limit});
    pelmora::test::typeText(editor, QStringLiteral("张张"));
    QCoreApplication::processEvents();
    EXPECT_EQ(seams.prompter.asked.size(), 1u) << "once per edit";
    // A paste beyond the limit is cut, and the user is told.
    editor->clear();
    editor->insert(QString(40, QChar(0x674E)));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text(), QString(25, QChar(0x674E)));
    EXPECT_EQ(seams.prompter.texts(), (QStringList{limit, limit}));
    // Characters the data file cannot hold are left out and named.
    editor->clear();
    pelmora::test::typeText(editor, QStringLiteral("王😀五"));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text(), QStringLiteral("王五"));
    EXPECT_EQ(seams.prompter.texts().last(),
              QStringLiteral("数据文件存不下这些字符，已将它们略去：😀"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(0, "FamilyMemberName"), QStringLiteral("王五"));
}

// The box about a character left out comes after the key, as a real box that takes the focus,
// and the cell editor stays open under it with what was typed; Enter then stores the row
// without the character. (A box opened from inside the editor's own handling closed the editor
// and destroyed it under the box.)
TEST_F(GridEditing, ABoxAboutTheTypingLeavesTheCellEditorOpen) {
    seams.prompter.showsBoxes = true;
    const struct {
        const char* field;
        QString typed;
        QString kept;
        QString told;
    } cases[] = {
        {"Remark", QStringLiteral("午饭😀"), QStringLiteral("午饭"),
         QStringLiteral("数据文件存不下这些字符，已将它们略去：😀")},
        {"FamilyMemberName", QString(30, QChar(0x5F20)), QString(25, QChar(0x5F20)),
         QStringLiteral("此处最多可存50个字节（25个汉字），超出的部分已截去。")},
        {"PayOut", QStringLiteral("4😀2"), QStringLiteral("42"),
         QStringLiteral("数据文件存不下这些字符，已将它们略去：😀")},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        seams.prompter.asked.clear();
        const QModelIndex index = cell(++row, c.field);
        click(index, true);
        QLineEdit* editor = editorAt(index);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        pelmora::test::typeText(editor, c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(seams.prompter.texts(), QStringList{c.told});
        ASSERT_EQ(editorAt(index), editor) << "the editor stays open";
        EXPECT_EQ(editor->text(), c.kept);
        EXPECT_EQ(ds.state(), engine::Dataset::State::Browse) << "nothing committed meanwhile";
        typeAndPress(editor, QString());
        EXPECT_EQ(stored(row, c.field), c.kept);
    }
}

// Number cells take the rule of every typed number: a text that is none is refused when the
// edit ends, with the editor left open; full-width digits and minus signs are numbers.
TEST_F(GridEditing, NumberCellsKeepToTheRuleOfTypedNumbers) {
    const QModelIndex income = cell(2, "Income");
    const struct {
        QString typed;
        QString told;  // empty when stored
        double stored;
    } cases[] = {
        {QStringLiteral("1e5"), QStringLiteral("“1e5”不是有效的数值。"), 0},
        {QStringLiteral("abc12.5x"), QStringLiteral("“abc12.5x”不是有效的数值。"), 0},
        {QStringLiteral("−5"), QString(), -5},
        {QStringLiteral("１２．５"), QString(), 12.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        seams.prompter.asked.clear();
        if (!editorAt(income)) click(income, true);
        QLineEdit* editor = editorAt(income);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        typeAndPress(editor, c.typed);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(seams.prompter.asked.empty());
            EXPECT_EQ(ds.valueAt(2, ds.fieldIndex("Income")).floatValue(), c.stored);
        } else {
            EXPECT_EQ(seams.prompter.texts(), QStringList{c.told});
            EXPECT_EQ(editorAt(income), editor) << "left open with what was typed";
            EXPECT_EQ(editor->text(), c.typed);
        }
    }
}

}  // namespace
}  // namespace pelmora::ui::test
