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

#include "platform/rtf.h"
#include "support/scripted_seams.h"

namespace pelmora::tools {
namespace {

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
    e.setContent(file.readAll());
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Information);
    EXPECT_TRUE(
        seams.prompter.asked[0].text.contains(QStringLiteral("其中2张图片以灰色方框代替显示")));
    EXPECT_EQ(e.content().count("\\picw30000\\pich30000\\picwgoal450000\\pichgoal450000"), 2);
    e.setContent(QByteArray("plain"));
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
}

}  // namespace
}  // namespace pelmora::tools
