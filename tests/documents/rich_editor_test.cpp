#include "documents/widgets/rich_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolBar>

#include "documents/rich_text_shape.h"
#include "platform/rtf.h"
#include "support/scripted_seams.h"

namespace pelmora::tools {
namespace {

using platform::Answer;

QAction* act(TRichEditor& e, const char* name) {
    QAction* a = e.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

void select(TRichEditor& e, int from, int to) {
    QTextCursor c = e.editor()->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    e.editor()->setTextCursor(c);
}

// The tool bar works on the selection and follows the formats at the caret without applying
// anything; what it sets survives the stored form.
TEST(RichEditor, ToolBarFormatsTheSelectionAndFollowsTheCaret) {
    test::ScopedSeams seams;
    TRichEditor e;
    e.setContent(QByteArray("plain bold"));
    EXPECT_FALSE(e.isModified());
    EXPECT_EQ(e.findChild<QSpinBox*>(QStringLiteral("FontSize"))->value(), 9);
    select(e, 6, 10);
    act(e, "TB_Bold")->trigger();
    e.setHighlight(QColor(255, 255, 0));
    act(e, "TB_AlignCenter")->trigger();
    act(e, "TB_Bullets")->trigger();
    EXPECT_TRUE(e.isModified());

    select(e, 1, 1);
    EXPECT_FALSE(act(e, "TB_Bold")->isChecked()) << "the caret in plain text";
    EXPECT_FALSE(e.currentHighlight().isValid());
    select(e, 8, 8);
    EXPECT_TRUE(act(e, "TB_Bold")->isChecked());
    EXPECT_EQ(e.currentHighlight(), QColor(255, 255, 0));
    EXPECT_TRUE(act(e, "TB_AlignCenter")->isChecked());
    EXPECT_TRUE(act(e, "TB_Bullets")->isChecked());
    EXPECT_EQ(e.caretLine(), 1);
    EXPECT_EQ(e.caretColumn(), 9);

    TRichEditor reopened;
    reopened.setContent(e.content());
    EXPECT_EQ(reopened.plainText(), "plain bold");
    select(reopened, 8, 8);
    EXPECT_TRUE(act(reopened, "TB_Bold")->isChecked());
    EXPECT_EQ(reopened.currentHighlight(), QColor(255, 255, 0));
    EXPECT_TRUE(reopened.editor()->textCursor().currentList());

    // "Automatic" takes the highlight away again.
    select(reopened, 6, 10);
    reopened.setHighlight(QColor());
    select(reopened, 8, 8);
    EXPECT_FALSE(reopened.currentHighlight().isValid());
    act(reopened, "TB_Bullets")->trigger();
    EXPECT_FALSE(reopened.editor()->textCursor().currentList());
}

TEST(RichEditor, HighlightMenuHasSeventeenColoursAndChecksTheCurrentOne) {
    TRichEditor e;
    auto* menu = e.findChild<QMenu*>(QStringLiteral("PM_Highlight"));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 17);
    EXPECT_EQ(menu->actions().back()->text(), "Automatic");
    e.setContent(QByteArray("x"));
    select(e, 0, 1);
    menu->actions()[9]->trigger();  // Red
    select(e, 1, 1);
    QMetaObject::invokeMethod(menu, "aboutToShow");
    EXPECT_TRUE(menu->actions()[9]->isChecked());
    EXPECT_FALSE(menu->actions().back()->isChecked());
}

TEST(RichEditor, LinksOpenWithTheDesktopAndPicturesAreInserted) {
    test::ScopedSeams seams;
    TRichEditor e;
    e.resize(400, 300);
    e.show();
    e.setContent("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"https://example.com\"}{\\fldrslt LINKTEXT}}}");
    const QRect r = e.editor()->cursorRect(QTextCursor(e.editor()->document()->findBlockByNumber(0)));
    QTest::mouseClick(e.editor()->viewport(), Qt::LeftButton, {}, r.center() + QPoint(8, 0));
    EXPECT_EQ(seams.launcher.urls, QStringList{QStringLiteral("https://example.com")});

    QTemporaryDir dir;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(path));
    seams.files.paths = {path, dir.filePath(QStringLiteral("missing.png"))};
    act(e, "TB_InsertPicture")->trigger();
    EXPECT_TRUE(e.content().contains("\\pngblip"));
    act(e, "TB_InsertPicture")->trigger();
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("无法读取图片文件！")});
}

// A document whose pictures pass the limit says so once when it is shown; its pictures are
// still there when it is stored again.
TEST(RichEditor, PicturesLeftOutAreToldOnceAndKept) {
    test::ScopedSeams seams;
    QFile file(
        QStringLiteral(PELMORA_FIXTURES_DIR "/fuzz/rtf/pictures-declaring-30000-pixels.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TRichEditor e;
    e.show();
    e.setContent(file.readAll());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Information);
    EXPECT_TRUE(
        seams.prompter.asked[0].text.contains(QStringLiteral("其中2张图片以灰色方框代替显示")));
    EXPECT_EQ(e.content().count("\\picw30000\\pich30000\\picwgoal450000\\pichgoal450000"), 2);
    e.setContent(QByteArray("plain"));
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
}

// `count` runs, alternately bold and italic, each the text `run`; a paragraph ends after every
// `perParagraph` runs.
QByteArray runsOf(int count, const QByteArray& run, int perParagraph) {
    QByteArray out = "{\\rtf1\\ansi ";
    for (int i = 0; i < count; ++i) {
        out += (i % 2 ? "{\\b " : "{\\i ") + run + "}";
        if (i % perParagraph == perParagraph - 1) out += "\\par\n";
    }
    return out + "}";
}

TEST(RichTextShape, CountsRunsAndTheLongestStretchWithoutALineBreak) {
    const struct {
        QByteArray content;
        qint64 runs;
        qsizetype longest;
    } cases[] = {
        {"plain words here", 1, 6},  // "plain " and "words " end where a line may break
        {"{\\rtf1 {\\b 12}{\\i 34}{\\b 56}}", 3, 6},
        {QStringLiteral("中文的字").toUtf8(), 1, 1},  // a line may break between any two
        {runsOf(3000, "7", 3000), 3000, 3000},
        {runsOf(40, "ab ", 10), 40, 3},  // four paragraphs of ten runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content.left(40).toStdString());
        QTextDocument doc;
        rtf::read(c.content, doc);
        const RichTextShape shape = MeasureRichText(doc);
        EXPECT_EQ(shape.runs, c.runs);
        EXPECT_EQ(shape.longestUnbroken, c.longest);
    }
}

// A hidden editor only keeps what it is given, so that a window never waits for its document
// before it shows; once shown, the document is read and laid out, with its modified mark. A
// document holding a stretch longer than any line wraps anywhere (at word boundaries, Qt would
// scan the rest of the stretch again for every line); ordinary text wraps at word boundaries.
TEST(RichEditor, ContentIsReadWhenShownAndStretchesLongerThanALineWrapAnywhere) {
    test::ScopedSeams seams;
    TRichEditor e;
    auto* edit = e.findChild<TRichEdit*>(QStringLiteral("RichEdit1"));
    const QByteArray digits = runsOf(3000, "7", 3000);
    e.setContent(digits);
    e.setModified(true);
    EXPECT_TRUE(edit->document()->isEmpty()) << "read while hidden";
    EXPECT_EQ(e.content(), digits);
    EXPECT_EQ(e.plainText(), QString(3000, QLatin1Char('7')));
    EXPECT_TRUE(e.isModified());

    e.resize(400, 300);
    e.show();
    QTRY_COMPARE(edit->toPlainText(), QString(3000, QLatin1Char('7')));
    EXPECT_TRUE(e.isModified());
    EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_GT(edit->document()->size().height(), 10 * edit->fontMetrics().height())
        << "wrapped over many lines";

    e.setContent("ordinary words");  // shown at once while the editor is on screen
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ordinary words"));
    EXPECT_FALSE(e.isModified());
    EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A document of more runs than can be laid out quickly is offered as plain text: shown so, it
// cannot be edited and is stored as it was, formats and all. Declining shows it formatted.
TEST(RichEditor, ADocumentOfTooManyRunsIsOfferedAsPlainTextAndKeptWhole) {
    test::ScopedSeams seams;
    const int runs = int(kMaxRunsShownQuickly) + 1;
    const QByteArray heavy = runsOf(runs, "a ", 500);
    TRichEditor e;
    auto* edit = e.findChild<TRichEdit*>(QStringLiteral("RichEdit1"));
    e.resize(400, 300);
    e.show();
    seams.prompter.answers = {Answer::Yes};
    e.setContent(heavy);
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Confirmation);
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(QStringLiteral("此资料有%1处格式变化").arg(runs)));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->document()->toPlainText().startsWith(QStringLiteral("a a a ")));
    QTest::keyClicks(edit, QStringLiteral("x"));
    EXPECT_FALSE(e.isModified());
    EXPECT_EQ(e.content(), heavy);

    // The next document is formatted and editable again; one under the limit is not asked about.
    e.setContent(runsOf(10, "b ", 5));
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(e.content().contains("\\b"));
}

}  // namespace
}  // namespace pelmora::tools
