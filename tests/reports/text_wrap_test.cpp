/*
 * Tests WrapText and ShrinkToFit against a measurer whose widths follow the GBK byte length of the
 * text, so every expected break can be worked out by hand. The parameterized cases fix where lines
 * break, whether CharWrap is on or off. Further tests sweep column widths to confirm that no line
 * splits a double-byte or surrogate-pair character, and that a box of limited height takes only
 * the lines that fit. A final test uses DeviceTextMeasurer on a PDF writer to confirm real Chinese
 * lines are filled up to the column width.
 */
#include "reports/engine/text_wrap.h"

#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QBuffer>
#include <cmath>
#include <ostream>

#include "base/gbk.h"
#include "reports/engine/render.h"

namespace pelmora::reports {
namespace {

// Widths by the GBK form of the text: a single-byte character is half the font's height wide,
// a double-byte one the full height; lines are 1.25 heights apart. With the height −10 a
// Chinese character is 10 wide, a Latin letter 5, a line 12.5 high.
class GbkMeasurer final : public TextMeasurer {
public:
    // Two bytes for 中 at height −10 give 2 × 10 / 2 = 10, and one byte for 'a' gives 5.
    double width(QStringView text, int fontHeight) const override {
        return gbk::byteLength(text.toString()) * std::abs(fontHeight) / 2.0;
    }
    double lineHeight(int fontHeight) const override { return std::abs(fontHeight) * 1.25; }
};

struct WrapCase {
    const char* behaviour;
    const char* text;
    double width;
    bool charWrap;
    QStringList lines;
};

// Lets gtest print the behaviour text instead of raw bytes when a parameterized case fails.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.behaviour; }

class WrapRule : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapRule, BreaksAsTheRuleSays) {
    const WrapCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // kGrowingBox as the height lets the box take every line, so all the text is placed.
    const WrapResult r = WrapText(text, c.width, kGrowingBox, -10, c.charWrap, GbkMeasurer());
    EXPECT_EQ(r.lines, c.lines) << c.behaviour;
    EXPECT_EQ(r.placed, text.size()) << "a growing box takes all of the text";
    double widest = 0;
    // widestLine must equal the widest line measured independently, not just bound it.
    for (const QString& line : r.lines) widest = std::max(widest, GbkMeasurer().width(line, -10));
    EXPECT_DOUBLE_EQ(r.widestLine, widest);
}

// The worked widths for these cases: at width 35 three Chinese characters (30) fit and a fourth
// (40) does not; 'ab中' is 5 + 5 + 10 = 20 ≤ 25; 'hello wo' is 8 × 5 = 40; 'abcd' is 20 ≤ 22. A
// width of 3 is narrower than any character, so each line takes a single character.
const WrapCase kWrapCases[] = {
    {"Chinese text fills every line to the width (a fourth character would not fit)",
     "今天在超市买了很多东西", 35, true, {"今天在", "超市买", "了很多", "东西"}},
    {"Chinese text is broken by characters also with CharWrap off", "今天在超市买了很多东西", 35,
     false, {"今天在", "超市买", "了很多", "东西"}},
    {"mixed Latin and Chinese breaks between whole characters", "ab中文cd字", 25, true,
     {"ab中", "文cd", "字"}},
    {"CharWrap off: a word that fits the next line moves there whole", "hello world", 40, false,
     {"hello", "world"}},
    {"CharWrap on: the word is broken to fill the line", "hello world", 40, true,
     {"hello wo", "rld"}},
    {"CharWrap off: a word wider than the column is broken by characters", "abcdefghij", 22,
     false, {"abcd", "efgh", "ij"}},
    {"CharWrap off: a too-wide word after a shorter one fills the current line first",
     "xy abcdefghij", 22, false, {"xy a", "bcde", "fghi", "j"}},
    {"a column narrower than one character takes one character per line", "中文ab", 3, true,
     {"中", "文", "a", "b"}},
    {"a column narrower than one character, CharWrap off", "中 ab", 3, false,
     {"中", "a", "b"}},
    {"blanks at the start of a line are dropped, line breaks end lines", "一二 三\n\n  四五",
     25, false, {"一二", "三", "", "四五"}},
    {"words that fit share a line", "a bb ccc", 40, false, {"a bb ccc"}},
    {"empty text gives no lines", "", 10, true, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WrapRule, ::testing::ValuesIn(kWrapCases));

TEST(WrapRule, NeverEndsALineOnHalfADoubleByteCharacter) {
    const QString text = QString::fromUtf8("Pelmora理财2024年ABC账户余额x中y文z");
    // Sweeping every width from 1 to 80 reaches the points where a break would fall inside a
    // double-byte character.
    for (int width = 1; width <= 80; ++width) {
        const WrapResult r = WrapText(text, width, kGrowingBox, -10, true, GbkMeasurer());
        EXPECT_EQ(r.lines.join(QString()), text) << "width " << width;
        for (const QString& line : r.lines) {
            EXPECT_FALSE(line.isEmpty()) << "width " << width;
            // Cutting the line's GBK bytes at their end never leaves a lead byte behind.
            const std::string bytes = gbk::fromUnicode(line);
            EXPECT_EQ(gbk::cutBytes(bytes, bytes.size()).size(), bytes.size()) << "width " << width;
            // Converting the bytes back must reproduce the line, which fails if a character was
            // split.
            EXPECT_EQ(gbk::toUnicode(bytes), line) << "width " << width;
            EXPECT_TRUE(GbkMeasurer().width(line, -10) <= width || line.size() == 1)
                << "only a lone character may be wider than the column, width " << width;
        }
    }
}

TEST(WrapRule, KeepsSurrogatePairsTogether) {
    // Both characters lie outside the BMP, so each is a surrogate pair of two UTF-16 units. Width
    // 1 forces a break after every character, so a split pair would show up here.
    const QString text = QString::fromUtf8("a\U00020000\U00020001b");
    const WrapResult r = WrapText(text, 1, kGrowingBox, -10, true, GbkMeasurer());
    EXPECT_EQ(r.lines, QStringList({"a", QString::fromUtf8("\U00020000"),
                                    QString::fromUtf8("\U00020001"), "b"}));
}

TEST(WrapRule, ABoxOfLimitedHeightTakesTheLinesThatFitAndCountsWhatTheyHold) {
    // Two lines of 12.5 fit into 30; the text needs four.
    const QString text = QString::fromUtf8("今天在超市买了很多东西");
    const WrapResult r = WrapText(text, 35, 30, -10, true, GbkMeasurer());
    EXPECT_EQ(r.lines, QStringList({"今天在", "超市买"}));
    // placed counts characters taken, here the six on the two lines that fit; the caller can
    // continue from that index.
    EXPECT_EQ(r.placed, 6);
}

struct ShrinkCase {
    const char* behaviour;
    const char* text;
    double width, height;
    int fontHeight;
    int expectedHeight;
    QStringList lines;
};

void PrintTo(const ShrinkCase& c, std::ostream* os) { *os << c.behaviour; }

class ShrinkRule : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(ShrinkRule, ShrinksUntilTheTextFits) {
    const ShrinkCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // The font height changes by one per step until the wrapped lines fit the box, never past a
    // height of 1 in either sign.
    const WrapResult r = ShrinkToFit(text, c.width, c.height, c.fontHeight, true, GbkMeasurer());
    EXPECT_EQ(r.fontHeight, c.expectedHeight) << c.behaviour;
    EXPECT_EQ(r.lines, c.lines) << c.behaviour;
}

// At −6 a character is 6 wide, so six fit in 40, and lines are 7.5 high, so two lines take 15 ≤
// 25. At −7 a line holds five characters and three lines need 26.25 > 25.
const ShrinkCase kShrinkCases[] = {
    {"a text that fits at the designed size keeps that size", "中文备注", 40, 12.5, -10, -10,
     {"中文备注"}},
    // −10: 4 a line, 3 lines needed, 2 fit; −9 … −7: two lines of 4 or 5; −6: 6 a line.
    {"a long remark in a box for two lines shrinks until it fits", "一二三四五六七八九十甲乙",
     40, 25, -10, -6, {"一二三四五六", "七八九十甲乙"}},
    {"positive heights shrink towards 1 as well", "一二三四五六七八九十甲乙", 40, 25, 10, 6,
     {"一二三四五六", "七八九十甲乙"}},
    {"the font never shrinks below a height of 1", "放不下的文字", 40, 0.5, -10, -1, {}},
    {"a font of height 1 is not shrunk further", "放不下", 40, 0.5, 1, 1, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShrinkRule, ::testing::ValuesIn(kShrinkCases));

TEST(DeviceMeasurer, ChineseLinesWithTheRealFontAreFilledToTheColumnWidth) {
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter device(&sink);
    // At 1200 dpi, device rounding stays far below the widths compared here.
    device.setResolution(1200);
    const DeviceTextMeasurer measure(Font{}, &device);
    const int height = fontHeightOfPoints(9);
    EXPECT_EQ(height, -12);
    // The bounds hold a real 9 pt character to a width between 2.5 and 4, in the same units as the
    // 30-wide column.
    EXPECT_GT(measure.width(QStringLiteral("中"), height), 2.5) << "9 pt is about 3.2 mm";
    EXPECT_LT(measure.width(QStringLiteral("中"), height), 4.0);

    const QString text = QString::fromUtf8("本月在超市购买日用品和食品共计若干元，另付水电燃气费用及物业管理费");
    const double column = 30;
    const WrapResult r = WrapText(text, column, kGrowingBox, height, true, measure);
    ASSERT_GE(r.lines.size(), 3);
    EXPECT_EQ(r.lines.join(QString()), text);
    qsizetype at = 0;
    // For each line but the last, the line fits and adding the next text character would overflow
    // it. `at` tracks the index of that next character.
    for (qsizetype i = 0; i + 1 < r.lines.size(); ++i) {
        const QString& line = r.lines.at(i);
        at += line.size();
        EXPECT_LE(measure.width(line, height), column);
        EXPECT_GT(measure.width(line + text.at(at), height), column) << "line " << i << " could take more";
    }
}

}  // namespace
}  // namespace pelmora::reports
