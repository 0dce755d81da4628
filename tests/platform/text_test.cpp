#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>


namespace pelmora {
namespace {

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
    EXPECT_EQ(PinyinInitials(QStringLiteral("张瑻")), QStringLiteral("Z瑻"));
}

TEST(ScramblePassword, XorsEachByteWithItsPositionPlusThree) {
    EXPECT_EQ(ScramblePassword("abc"), "ege");
    EXPECT_EQ(ScramblePassword(""), "");
    // '\x04' ^ 4 is NUL; 0x81 ^ 5 = 0x84 followed by a byte that makes no GBK pair.
    EXPECT_EQ(ScramblePassword(std::string_view("\x04\x81\x06", 3)), std::string("\0\x84\0", 3));
}

TEST(ScramblePassword, IsItsOwnInverseForAnyBytes) {
    std::string all;
    for (int i = 0; i < 300; ++i) all += static_cast<char>(i * 7);
    const std::string inputs[] = {"abc", "Password123", std::string("\0\x05\xff\xa0", 4),
                                  "\xd5\xc5\xc8\xfd", all};
    for (const std::string& in : inputs) {
        const std::string once = ScramblePassword(in);
        EXPECT_EQ(once.size(), in.size());
        EXPECT_EQ(ScramblePassword(once), in);
    }
    // Byte 253 is XORed with 256, that is with 0; bytes after the 255th stay as they are.
    const std::string once = ScramblePassword(all);
    EXPECT_EQ(once[252], all[252]);
    EXPECT_EQ(once[253], static_cast<char>(all[253] ^ 1));
    EXPECT_EQ(once.substr(255), all.substr(255));
}

TEST(GetVaultKey, IsTheSameFourteenLettersAndDigitsOnEveryCall) {
    const QString key = GetVaultKey();
    EXPECT_EQ(key.size(), 14);
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    }));
    EXPECT_EQ(GetVaultKey(), key);
}

// Every stored vault entry is enciphered with this key: a different key would leave them all
// unreadable. The value is the seed "NBSm9AlCZo9iTC" with byte i (from 1) XORed with i + 3,
// worked out by hand: 'N'^4 = 'J', 'B'^5 = 'G', 'S'^6 = 'U', 'm'^7 = 'j', '9'^8 = '1',
// 'A'^9 = 'H', 'l'^10 = 'f', 'C'^11 = 'H', 'Z'^12 = 'V', 'o'^13 = 'b', '9'^14 = '7',
// 'i'^15 = 'f', 'T'^16 = 'D', 'C'^17 = 'R'.
TEST(GetVaultKey, IsTheKeyEveryStoredVaultWasWrittenWith) {
    EXPECT_EQ(GetVaultKey(), QStringLiteral("JGUj1HfHVb7fDR"));
}

TEST(StockTypeOf, NamesTheMarketByTheFirstDigit) {
    const struct {
        QString code;
        QString market;
    } cases[] = {
        {QStringLiteral("000001"), QStringLiteral("深市股票")},
        {QStringLiteral("150001"), QStringLiteral("深市基金")},
        {QStringLiteral("200002"), QStringLiteral("深市B股")},
        {QStringLiteral("300001"), QStringLiteral("创业板")},
        {QStringLiteral("400001"), QString()},
        {QStringLiteral("500001"), QStringLiteral("深市基金")},
        {QStringLiteral("600000"), QStringLiteral("沪市股票")},
        {QStringLiteral("700001"), QString()},
        {QStringLiteral("800001"), QString()},
        {QStringLiteral("900901"), QStringLiteral("沪市B股")},
        {QStringLiteral("6000"), QStringLiteral("沪市股票")},
        {QStringLiteral("600"), QString()},
        {QStringLiteral("A"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(StockTypeOf(c.code), c.market);
    }
}

TEST(StockTypeOf, GivesNoMarketWhenALongCodeDoesNotStartWithADigit) {
    for (const QString& code :
         {QStringLiteral("A00001"), QStringLiteral(" 60000"), QStringLiteral("６00000")}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(StockTypeOf(code), QString());
    }
}

}  // namespace
}  // namespace pelmora
