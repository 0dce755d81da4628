/*
 * Table-driven checks of three text helpers: which strings count as digits, how splitting keeps
 * empty pieces, and which characters PinyinInitials turns into initials, copies or drops. Each
 * loop labels its case with SCOPED_TRACE so a failure shows the input text.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

// Full-width digits, signs and spaces all fail, and so does the empty string; leading zeros are
// accepted.
TEST(IsDigits, NeedsAtLeastOneCharacterAndOnlyAsciiDigits) {
    const struct {
        QString text;
        bool digits;
    } cases[] = {
        {QString(), false},
        {QStringLiteral("12a"), false},
        {QStringLiteral("0012"), true},
        {QStringLiteral(" 12"), false},
        {QStringLiteral("-12"), false},
        {QStringLiteral("１２"), false},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsDigits(c.text), c.digits);
    }
}

TEST(SplitString, KeepsEveryPieceIncludingEmptyOnes) {
    const struct {
        QString text;
        QStringList pieces;
    } cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a,b,"), {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {QStringLiteral(",7,9,8,"),
         {QString(), QStringLiteral("7"), QStringLiteral("9"), QStringLiteral("8"), QString()}},
        {QStringLiteral("收入"), {QStringLiteral("收入")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SplitString(c.text, u','), c.pieces);
    }
}

// The cases show the rules: ASCII letters and digits are kept, whitespace at either end disappears
// while the inner space of 招商 600036 stays, full-width punctuation and second-level characters are
// dropped, and an empty input gives an empty result.
TEST(PinyinInitials, GivesTheInitialOfEachFirstLevelCharacter) {
    const struct {
        QString text;
        QString initials;
    } cases[] = {
        {QStringLiteral("工商银行ABC"), QStringLiteral("GSYXABC")},
        {QStringLiteral(" 张三 "), QStringLiteral("ZS")},
        {QStringLiteral("闫"), QStringLiteral("Y")},
        {QStringLiteral("闫红"), QStringLiteral("YH")},
        {QStringLiteral("啊"), QStringLiteral("A")},  // 0xB0A1, zone code 1601: first in A
        {QStringLiteral("座"), QStringLiteral("Z")},  // 0xD7F9, zone code 5589: last in Z
        {QStringLiteral("中国，银行。"), QStringLiteral("ZGYX")},
        {QStringLiteral("亍"), QString()},  // 0xD8A1, zone 56: second level
        {QStringLiteral("a亍b"), QStringLiteral("ab")},
        {QStringLiteral("招商 600036"), QStringLiteral("ZS 600036")},
        {QStringLiteral("\t平安\n"), QStringLiteral("PA")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PinyinInitials(c.text), c.initials);
    }
}

TEST(PinyinInitials, CopiesGbkCharactersOutsideGb2312) {
    // 0x8140 (丂) has a lead byte below 0xA0 and 0xAD40 (瑻) a trail byte below 0xA0: both bytes
    // of each pass through unchanged.
    EXPECT_EQ(PinyinInitials(QStringLiteral("丂张")), QStringLiteral("丂Z"));
    // The character outside GB2312 is kept whether it comes first or last.
    EXPECT_EQ(PinyinInitials(QStringLiteral("张瑻")), QStringLiteral("Z瑻"));
}

}  // namespace
}  // namespace pelmora
