/*
 * Checks conversion between Qt text and GBK bytes, case by case from tables, with each case traced
 * by name or text. Text and bytes must convert both ways without loss, and each character GBK
 * cannot hold must become one '?' on the way out and be listed once by unstorable. Each bad byte
 * must read back as one U+FFFD. The cutting helpers must keep whole characters within a byte
 * limit, fitOf must say whether storing replaces or cuts, and conversion must also work from a
 * second thread.
 */
#include "base/gbk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace pelmora::gbk {
namespace {

// One case, checked three ways: text to bytes, bytes to text, and the byte length of the text.
struct RoundTrip {
    const char* name;
    QString text;
    std::string bytes;
};

TEST(Gbk, ConvertsBothWaysWithoutLoss) {
    const std::vector<RoundTrip> cases = {
        {"empty", QString(), ""},
        {"ascii", QStringLiteral("Hello, 123 ~!"), "Hello, 123 ~!"},
        {"chinese", QStringLiteral("收支管理"), "\xCA\xD5\xD6\xA7\xB9\xDC\xC0\xED"},
        {"mixed", QStringLiteral("a收b支 1"), "a\xCA\xD5\x62\xD6\xA7 1"},
        {"fullwidth yen", QStringLiteral("￥5"), "\xA3\xA4\x35"},
        {"euro is one byte", QStringLiteral("€"), "\x80"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fromUnicode(c.text), c.bytes);
        EXPECT_EQ(toUnicode(c.bytes), c.text);
        // byteLength counts GBK bytes, not characters: one per ASCII character, two per Chinese
        // character here, and one for the euro sign.
        EXPECT_EQ(byteLength(c.text), static_cast<int>(c.bytes.size()));
    }
}

TEST(Gbk, WritesQuestionMarkPerCharacterGbkCannotHold) {
    const struct {
        QString text;
        std::string bytes;
    } cases[] = {
        {QStringLiteral("a😀b"), "a?b"},
        {QStringLiteral("😀😀"), "??"},
        {QStringLiteral("한收"), "?\xCA\xD5"},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "?x"},  // lone surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(fromUnicode(c.text), c.bytes);
        EXPECT_EQ(byteLength(c.text), static_cast<int>(c.bytes.size()));
    }
}

// Each unstorable character is listed once, in order of first appearance. In the fourth case the
// repeated Hangul character adds nothing and the Chinese one is storable; a typed '?' or the euro
// sign is never listed.
TEST(Gbk, NamesTheCharactersItCannotHoldEachOnce) {
    const struct {
        QString text;
        QString unstorable;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("午饭 35.5 元?€￥"), QString()},
        {QStringLiteral("午饭😀好😀"), QStringLiteral("😀")},
        {QStringLiteral("𠀀收한😀한"), QStringLiteral("𠀀한😀")},
        {QString(QChar(0xD800)) + QStringLiteral("x"), QString(QChar(0xD800))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(unstorable(c.text), c.unstorable);
    }
}

// Every byte that starts no valid character yields one U+FFFD, and reading resumes at the next
// byte, so a following ASCII byte survives. An embedded NUL passes through, since the string's
// length includes it.
TEST(Gbk, ReadsEachBadByteAsOneReplacementCharacter) {
    const QChar bad(0xFFFD);
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"\x81", QString(bad)},
        {"ab\x81", QStringLiteral("ab") + bad},
        {"\xFF\x41", QString(bad) + QStringLiteral("A")},
        {"\x81\x30\xCA\xD5", QString(bad) + QStringLiteral("0收")},
        {"\xFF\xFF\xFF", QString(3, bad)},
        {std::string("a\0b", 3), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(toUnicode(c.bytes), c.text);
    }
}

// The trail byte in aGuan falls in the lead-byte range, so a byte at the limit cannot be judged by
// its value alone; the character is kept whole at 3 and dropped at 2. A lead byte with no trail is
// dropped even within the limit.
TEST(Gbk, CutBytesNeverSplitsACharacter) {
    const std::string shouZhi = "\xCA\xD5\xD6\xA7";  // 收支
    const std::string aGuan = "a\xB9\xDC";           // a管: the trail byte is in lead-byte range
    const struct {
        const char* name;
        std::string bytes;
        size_t maxBytes;
        std::string expected;
    } cases[] = {
        {"ascii", "abcdef", 3, "abc"},
        {"fits whole", shouZhi, 10, shouZhi},
        {"exact fit", shouZhi, 4, shouZhi},
        {"inside second character", shouZhi, 3, "\xCA\xD5"},
        {"one byte of a character", shouZhi, 1, ""},
        {"zero", shouZhi, 0, ""},
        {"trail byte looks like lead", aGuan, 3, aGuan},
        {"after ascii inside character", aGuan, 2, "a"},
        {"lone lead byte at the end", "ab\x81", 10, "ab"},
        {"euro is not a lead byte", "\x80\x80", 1, "\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutBytes(c.bytes, c.maxBytes), c.expected);
    }
}

// The result must stay within the limit, with a negative limit acting as zero. For the first case,
// 5 bytes hold two two-byte characters, and the third would need 6. An emoji counts as its
// one-byte '?', yet its surrogate pair is never split.
TEST(Gbk, CutTextKeepsWholeCharactersWithinByteLimit) {
    const struct {
        QString text;
        int maxBytes;
        QString expected;
    } cases[] = {
        {QStringLiteral("收支管理"), 5, QStringLiteral("收支")},
        {QStringLiteral("收支管理"), 8, QStringLiteral("收支管理")},
        {QStringLiteral("ab收"), 3, QStringLiteral("ab")},
        {QStringLiteral("a收b"), 4, QStringLiteral("a收b")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral("收"), 1, QString()},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
        {QStringLiteral("😀😀"), 1, QStringLiteral("😀")},  // '?' in GBK; the pair stays whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.maxBytes));
        const QString cut = cutText(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected);
        EXPECT_LE(byteLength(cut), std::max(c.maxBytes, 0));
    }
}

// replaced means some character would be stored as '?', and cut means the GBK bytes exceed the
// limit. Both can hold at once, as with the emoji text at limit 8, which needs 1 + 8 = 9 bytes. A
// limit of 0 sets neither flag.
TEST(Gbk, FitSaysWhetherStoringReplacesOrCuts) {
    const struct {
        QString text;
        int maxBytes;
        bool replaced;
        bool cut;
    } cases[] = {
        {QStringLiteral("工资 March"), 20, false, false},
        {QStringLiteral("€5"), 2, false, false},  // the euro sign is one byte of code page 936
        {QStringLiteral("晚饭😀"), 20, true, false},
        {QStringLiteral("?"), 1, false, false},  // a question mark typed is no replacement
        {QStringLiteral("收支管理"), 7, false, true},
        {QStringLiteral("abcdef"), 5, false, true},
        {QStringLiteral("abcdef"), 0, false, false},
        {QStringLiteral("😀收支管理"), 8, true, true},
        {QString(), 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + std::to_string(c.maxBytes));
        const Fit fit = fitOf(c.text, c.maxBytes);
        EXPECT_EQ(fit.replaced, c.replaced);
        EXPECT_EQ(fit.cut, c.cut);
    }
}

TEST(Gbk, ConvertsOnOtherThreadsToo) {
    std::string bytes;
    // join orders the worker's write before the read below.
    std::thread worker([&bytes] { bytes = fromUnicode(toUnicode("\xCA\xD5")); });
    worker.join();
    EXPECT_EQ(bytes, "\xCA\xD5");
}

}  // namespace
}  // namespace pelmora::gbk
