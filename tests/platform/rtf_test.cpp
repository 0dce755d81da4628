/*
 * Tests the RTF reader and writer that move text between RTF bytes and a QTextDocument. A sample
 * built in memory must survive a write and a read with its text, character and paragraph formats,
 * bullets, link and picture, and a second write must give the same bytes. Fixture files from other
 * programs must open with their text and formats, and bytes that are not RTF must come through as
 * plain text. Damaged, truncated, deeply nested and mutated input must pass through read,
 * plainText and write without a crash. The helpers find text by its content, so no check depends
 * on block positions.
 */
#include "platform/rtf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include "base/gbk.h"
#include "support/fuzz.h"

namespace pelmora::rtf {
namespace {

// Loads a file from the RTF fixture directory. A file that cannot be opened gives an empty array,
// which the damage test rejects with its non-empty assertion and other tests read as empty input.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(PELMORA_FIXTURES_DIR "/rtf/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The format of the first character of `text` in the document.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text) {
    // find selects the first match. charFormat reports the format of the character before the
    // cursor, so the cursor goes one past the selection start to read the match's own first
    // character rather than the text before it. With no match a default format comes back, and the
    // check then fails on the property instead of crashing.
    const QTextCursor found = doc.find(text);
    if (found.isNull()) return {};
    // QTextCursor takes a non-const document; this cursor only reads.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// Returns the first block whose text contains `text`, or an invalid block when none does. An
// invalid block has no list and a default format, so a failed lookup fails the expectation rather
// than crashing.
QTextBlock blockWith(const QTextDocument& doc, const QString& text) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().contains(text)) return b;
    return {};
}

// Counts paragraphs that belong to any list, not the number of lists.
int bulletCount(const QTextDocument& doc) {
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList()) ++n;
    return n;
}

// A document with every format the editor offers, Chinese text, a picture and a link.
void buildSample(QTextDocument& doc) {
    QTextCursor c(&doc);
    QTextCharFormat plain;
    // Every run is inserted with its own format, so no attribute carries over from one run to the
    // next.
    c.insertText(QStringLiteral("家庭资料 plain "), plain);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("粗体"), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("斜体"), italic);
    QTextCharFormat under;
    under.setFontUnderline(true);
    c.insertText(QStringLiteral("下划线"), under);
    QTextCharFormat strike;
    strike.setFontStrikeOut(true);
    c.insertText(QStringLiteral("删除线"), strike);
    QTextCharFormat sized;
    sized.setFontFamilies(QStringList{QStringLiteral("宋体")});
    sized.setFontPointSize(14);
    c.insertText(QStringLiteral("十四磅"), sized);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(255, 0, 0));
    coloured.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral("红字黄底"), coloured);
    // A tab, braces, a backslash, a line separator inside the paragraph and a character outside
    // the Basic Multilingual Plane, which is stored as a surrogate pair: all must be escaped to
    // survive.
    c.insertText(QStringLiteral("\t{braces} \\ back\u2028second line 𝄞"), plain);

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("居中"), plain);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("靠右"), plain);

    // A default block format starts a plain paragraph, so createList turns this new paragraph into
    // the first bullet and leaves the right-aligned one alone.
    c.insertBlock(QTextBlockFormat());
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    c.insertText(QStringLiteral("第一项"), plain);
    // insertBlock with no argument keeps the current block format, so the second item joins the
    // same list.
    c.insertBlock();
    c.insertText(QStringLiteral("第二项"), plain);

    // A default block format carries no list, so this paragraph and the ones after it are not
    // bullets.
    c.insertBlock(QTextBlockFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://www.example.com/a?b=1"));
    link.setFontUnderline(true);
    c.insertText(QStringLiteral("链接"), link);
    c.insertText(QStringLiteral(" 图片："), plain);
    // The image is 12 by 8 pixels but is shown at 24 by 16, so the test can tell whether pixel
    // size and shown size are each kept.
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture1")), image);
    QTextImageFormat pic;
    pic.setName(QStringLiteral("picture1"));
    pic.setWidth(24);
    pic.setHeight(16);
    c.insertImage(pic);
    // The empty trailing paragraph counts toward blockCount, which the reload must match.
    c.insertBlock(QTextBlockFormat());  // an empty last paragraph
}

TEST(Rtf, EveryFormatSurvivesSaveAndReload) {
    QTextDocument original;
    buildSample(original);
    const QByteArray saved = write(original);
    ASSERT_TRUE(isRtf(saved));
    // Every byte must be below 0x80, so every non-ASCII character has to leave the writer as an
    // escape.
    for (char ch : saved) ASSERT_LT(uchar(ch), 0x80) << "the writer writes ASCII only";

    QTextDocument reloaded;
    read(saved, reloaded);
    EXPECT_EQ(reloaded.toPlainText(), original.toPlainText());
    EXPECT_EQ(reloaded.blockCount(), original.blockCount());
    // Equal bytes on a second save show the writer's output is stable and the reader loses nothing
    // that the writer writes.
    EXPECT_EQ(write(reloaded), saved) << "a second save writes the same bytes";

    EXPECT_EQ(formatAt(reloaded, QStringLiteral("粗体")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(reloaded, QStringLiteral("斜体")).fontItalic());
    EXPECT_TRUE(formatAt(reloaded, QStringLiteral("下划线")).fontUnderline());
    EXPECT_TRUE(formatAt(reloaded, QStringLiteral("删除线")).fontStrikeOut());
    // A negative check: a reader that spread italic onto neighbouring runs would fail here.
    EXPECT_FALSE(formatAt(reloaded, QStringLiteral("plain")).fontItalic());
    const QTextCharFormat sized = formatAt(reloaded, QStringLiteral("十四磅"));
    EXPECT_EQ(sized.fontPointSize(), 14);
    EXPECT_EQ(sized.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    const QTextCharFormat coloured = formatAt(reloaded, QStringLiteral("红字黄底"));
    EXPECT_EQ(coloured.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(coloured.background().color(), QColor(255, 255, 0));
    // The mask drops any vertical alignment flags, so only the horizontal part is compared.
    EXPECT_EQ(blockWith(reloaded, QStringLiteral("居中")).blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(blockWith(reloaded, QStringLiteral("靠右")).blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(bulletCount(reloaded), 2);
    // Both items must point at one QTextList object, not at two lists that look the same.
    EXPECT_EQ(blockWith(reloaded, QStringLiteral("第一项")).textList(),
              blockWith(reloaded, QStringLiteral("第二项")).textList())
        << "consecutive bullets form one list";
    const QTextCharFormat link = formatAt(reloaded, QStringLiteral("链接"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://www.example.com/a?b=1");

    // The picture: same pixels, same shown size.
    const QTextBlock pictureBlock = blockWith(reloaded, QStringLiteral("图片"));
    QTextImageFormat pic;
    // Walks the fragments of the picture's paragraph; the image fragment is the only one with an
    // image format.
    for (auto it = pictureBlock.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) pic = it.fragment().charFormat().toImageFormat();
    // An empty name means no image fragment was found, and the resource lookup below would be
    // meaningless.
    ASSERT_FALSE(pic.name().isEmpty());
    EXPECT_EQ(pic.width(), 24);
    EXPECT_EQ(pic.height(), 16);
    const QImage image =
        reloaded.resource(QTextDocument::ImageResource, QUrl(pic.name())).value<QImage>();
    // 12 by 8 is the pixel size of the stored image, not the 24 by 16 shown size; pixel (3,3)
    // checks that the fill colour was kept.
    ASSERT_EQ(image.size(), QSize(12, 8));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(10, 120, 200));
}

TEST(Rtf, FilesOfOtherProgramsOpenWithTextAndFormats) {
    // Windows' rich-edit control: GBK bytes.
    {
        QTextDocument doc;
        // The fixture is in GBK bytes, so the Chinese text only comes out right if the reader
        // decodes that code page.
        read(fixture("richedit-gbk.rtf"), doc);
        EXPECT_EQ(doc.toPlainText(), QStringLiteral("家庭记事：重要 今天交了电费 128.50元。\n"
                                                    "居中斜体\nPlain ASCII line."));
        EXPECT_EQ(formatAt(doc, QStringLiteral("重要")).fontWeight(), QFont::Bold);
        // Text after the bold run must not be bold, so the bold attribute has to end where its
        // group closes.
        EXPECT_NE(formatAt(doc, QStringLiteral("今天")).fontWeight(), QFont::Bold);
        EXPECT_EQ(formatAt(doc, QStringLiteral("电费")).foreground().color(), QColor(255, 0, 0));
        const QTextBlock centred = blockWith(doc, QStringLiteral("居中斜体"));
        EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_TRUE(formatAt(doc, QStringLiteral("居中斜体")).fontItalic());
        EXPECT_EQ(formatAt(doc, QStringLiteral("居中斜体")).foreground().color(), QColor(0, 0, 255));
        EXPECT_EQ(formatAt(doc, QStringLiteral("家庭")).fontFamilies().toStringList(),
                  QStringList{QStringLiteral("宋体")});
        EXPECT_EQ(formatAt(doc, QStringLiteral("家庭")).fontPointSize(), 9);
        EXPECT_EQ(formatAt(doc, QStringLiteral("Plain")).fontFamilies().toStringList(),
                  QStringList{QStringLiteral("Tahoma")});
        // plainText on the raw bytes must give the same text as a full read followed by
        // toPlainText.
        EXPECT_EQ(plainText(fixture("richedit-gbk.rtf")), doc.toPlainText());
    }
    // pandoc: \uN? escapes, inline bullets, a link field, strike-through.
    for (const char* name : {"pandoc-unicode.rtf", "libreoffice-lists-links.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument doc;
        read(fixture(name), doc);
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("家庭资料\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("这是一份重要的资料，记录了家庭的保险和证件信息。")));
        EXPECT_TRUE(text.contains(QStringLiteral("第一项：身份证号 110101199001011234")));
        // Comparing the whole block text checks that the bullet marker written in the file is not
        // left in the paragraph text.
        EXPECT_EQ(blockWith(doc, QStringLiteral("第一项")).text(),
                  QStringLiteral("第一项：身份证号 110101199001011234"));
        EXPECT_EQ(bulletCount(doc), 2);
        EXPECT_EQ(formatAt(doc, QStringLiteral("重要")).fontWeight(), QFont::Bold);
        EXPECT_TRUE(formatAt(doc, QStringLiteral("家庭的")).fontItalic());
        EXPECT_TRUE(formatAt(doc, QStringLiteral("strike")).fontStrikeOut());
        EXPECT_FALSE(formatAt(doc, QStringLiteral("normal")).fontStrikeOut());
        EXPECT_TRUE(formatAt(doc, QStringLiteral("example")).anchorHref().startsWith("https://www.example.com"));
        EXPECT_TRUE(text.contains(QStringLiteral("金额 1,234.50 元。")));
    }
    // LibreOffice from HTML: \uN\'3f escapes, red text, a list.
    {
        QTextDocument doc;
        read(fixture("libreoffice-chinese.rtf"), doc);
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("记事：今天去银行办理了定期存款，金额 5,000.00 元，期限一年。")))
            << text.toStdString();
        EXPECT_EQ(formatAt(doc, QStringLiteral("记事")).fontWeight(), QFont::Bold);
        EXPECT_EQ(formatAt(doc, QStringLiteral("定期存款")).foreground().color(), QColor(255, 0, 0));
        EXPECT_TRUE(formatAt(doc, QStringLiteral("居中的一行")).fontItalic());
        EXPECT_EQ(bulletCount(doc), 2);
        // The list item's text must be exactly its words, with no marker characters left in front.
        EXPECT_EQ(blockWith(doc, QStringLiteral("要点一")).text(), QStringLiteral("要点一"));
    }
}

// Bytes that are not RTF must be shown as text: CRLF lines, UTF-8, GBK, empty input, and text that
// starts like RTF but is not.
TEST(Rtf, PlainTextIsShownAsText) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("plain\r\nlines"), QStringLiteral("plain\r\nlines").replace(u'\r', QString())},
        {QStringLiteral("中文 UTF-8").toUtf8(), QStringLiteral("中文 UTF-8")},
        {QByteArray::fromStdString(gbk::fromUnicode(QStringLiteral("中文 GBK"))), QStringLiteral("中文 GBK")},
        {QByteArray(), QString()},
        {QByteArray("  {\\rt not rtf"), QStringLiteral("  {\\rt not rtf")},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        read(c.bytes, doc);
        EXPECT_EQ(doc.toPlainText(), c.text);
        // plainText may keep carriage returns, so they are removed before comparing; the document
        // path must drop them by itself.
        EXPECT_EQ(plainText(c.bytes).remove(u'\r'), c.text);
    }
}

// Reads, as a document and as plain text, and writes `runs` mutations of `bytes`.
void readMutations(const QByteArray& bytes, test::Mutator& mutator, int runs) {
    for (int run = 0; run < runs; ++run) {
        const QByteArray mutated = mutator.mutate(bytes);
        QTextDocument doc;
        read(mutated, doc);
        plainText(mutated);
        write(doc);
    }
}

TEST(Rtf, DamagedRtfOpensAsTextWithoutACrash) {
    // 200000 groups opened and never closed; the test expects only the inner text to come out, so
    // this depth must neither crash the reader nor lose the text.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "text";
    // Each case breaks one rule: unbalanced braces, escapes cut short, numbers too large or
    // negative, table indices out of range, bad picture hex, a field with no URL, and a \bin count
    // longer than the data.
    const QByteArray cases[] = {
        "{\\rtf1 unbalanced } } } } more",
        "{\\rtf1 \\'",
        "{\\rtf1 \\'4",
        "{\\rtf1 \\u",
        "{\\rtf1 \\u-99999999999999999999? x",
        "{\\rtf1 \\uc99999999 \\u20013 abc",
        "{\\rtf1 \\fs-5 \\fs99999999999 size",
        "{\\rtf1 {\\colortbl;\\red999\\green-1;}\\cf1\\cf-1\\cf99999 colour",
        "{\\rtf1 {\\fonttbl{\\f-1\\fcharset134 x;}{\\fcharset134 y;}}\\f-1\\f5 font",
        "{\\rtf1 {\\pict\\pngblip 89504e47zz}{\\pict\\jpegblip\\picwgoal-5 ffd8} pictures",
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK}{\\fldrslt no url}}",
        "{\\rtf1 \\bin99999 \x01\x02\x03",
        deep,
    };
    // Each case goes through read, plainText and write; only the absence of a crash is checked
    // here.
    for (const QByteArray& bytes : cases) {
        QTextDocument doc;
        read(bytes, doc);
        plainText(bytes);
        write(doc);
    }
    // Beyond not crashing, text before the extra closing braces must still be read.
    QTextDocument unbalanced;
    read(cases[0], unbalanced);
    EXPECT_TRUE(unbalanced.toPlainText().contains(QStringLiteral("unbalanced")));
    QTextDocument nested;
    read(deep, nested);
    EXPECT_EQ(nested.toPlainText(), "text");

    // Truncations and seeded mutations of every fixture.
    test::Mutator mutator(test::fuzzSeed(),
                          {"{", "}", "\\", "\\'", "\\u", "\\*", "\\pict", "\\fonttbl", "\\par",
                           "\\field", "\\fldrslt", "\\bin", "\\uc2", "\\f", "\\cf"});
    for (const char* name : {"pandoc-unicode.rtf", "libreoffice-chinese.rtf",
                             "libreoffice-lists-links.rtf", "richedit-gbk.rtf"}) {
        const QByteArray bytes = fixture(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // Reads prefixes at steps of 97 bytes, starting with the empty prefix, so input ends
        // mid-escape, mid-group or mid-table at many points.
        for (qsizetype cut = 0; cut < bytes.size(); cut += 97) {
            QTextDocument doc;
            read(bytes.left(cut), doc);
            plainText(bytes.left(cut));
        }
        readMutations(bytes, mutator, test::fuzzRuns(60));
    }
}

// The hostile files of the fuzz corpus, as they are and mutated, read and write without harm.
TEST(Rtf, TheFuzzCorpusReadsWithoutHarm) {
    const QStringList corpus = test::fuzzCorpus("rtf");
    // An empty corpus would let the loop pass without reading anything, so it fails here.
    ASSERT_FALSE(corpus.isEmpty());
    test::Mutator mutator(test::fuzzSeed(), {"{", "}", "\\pict", "\\pngblip", "\\f1", "\\fonttbl",
                                             "\\pard", "{\\*\\pn\\pnlvlblt}", "89504e47"});
    for (const QString& path : corpus) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QTextDocument doc;
        read(bytes, doc);
        write(doc);
        readMutations(bytes, mutator, test::fuzzRuns(40));
    }
}

// A font table may give one entry number again: the entry given last is the font, and the
// names are not run together.
TEST(Rtf, AFontEntryGivenAgainReplacesTheEarlierOne) {
    QFile file(QStringLiteral(PELMORA_FIXTURES_DIR "/fuzz/rtf/font-table-repeating-one-entry.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    read(file.readAll(), doc);
    // The last entry given for the repeated number must win alone, with no earlier name joined to
    // it.
    EXPECT_EQ(formatAt(doc, QStringLiteral("font entry")).fontFamilies().toStringList(),
              QStringList{QStringLiteral("Tahoma")});
}

// Bullets in long runs are held in several lists that show the same: every paragraph keeps its
// bullet and its text, and a save writes each as a bullet again.
TEST(Rtf, ALongRunOfBulletsKeepsEveryBullet) {
    QByteArray rtf = "{\\rtf1\\ansi ";
    // Each of the 1000 paragraphs carries its own bullet group, as rich-edit output does, rather
    // than one list definition shared by all.
    for (int i = 0; i < 1000; ++i)
        rtf +=
            "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}\\fi-"
            "360\\li360 item " +
            QByteArray::number(i) + "\\par\n";
    rtf += "\\pard after\\par}";
    QTextDocument doc;
    read(rtf, doc);
    // Every paragraph must stay a bullet even though the reader may split the run over several
    // lists.
    EXPECT_EQ(bulletCount(doc), 1000);
    EXPECT_EQ(blockWith(doc, QStringLiteral("item 999")).text(), QStringLiteral("item 999"));
    EXPECT_EQ(blockWith(doc, QStringLiteral("after")).textList(), nullptr);
    // Neighbouring items must still share one list.
    EXPECT_EQ(blockWith(doc, QStringLiteral("item 0")).textList(),
              blockWith(doc, QStringLiteral("item 1")).textList());
    const QByteArray saved = write(doc);
    // One bullet-level control word per paragraph shows each bullet is written again.
    EXPECT_EQ(saved.count("\\pnlvlblt"), 1000);
    QTextDocument again;
    read(saved, again);
    // Reading and writing the saved file again must give the same bytes, so the split into lists
    // does not change between saves.
    EXPECT_EQ(write(again), saved);
}

TEST(Rtf, WindowsFontsMapToTheProgramsFont) {
    // Several names, including one differing only in letter case, all map to the one family; a
    // name not in the map comes back unchanged.
    for (const char* name : {"宋体", "SimSun", "新宋体", "MS Sans Serif", "ms sans serif"})
        EXPECT_EQ(displayFamily(QString::fromUtf8(name)), QStringLiteral("宋体")) << name;
    EXPECT_EQ(displayFamily(QStringLiteral("Tahoma")), QStringLiteral("Tahoma"));
}

}  // namespace
}  // namespace pelmora::rtf
