#include "vault/vault_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/gbk.h"

namespace pelmora::tools {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The SHA-1 examples of FIPS 180 (one block, two blocks, a million 'a') and the empty message.
TEST(VaultCipherTest, Sha1GivesThePublishedDigests) {
    const struct {
        QByteArray message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {QByteArray(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha1(c.message).toHex(), c.digest) << c.message.left(10).data();
}

// The worked example of IDEA's authors (key 0001 0002 … 0008, plain text 0000 0001 0002 0003)
// and the first vector of the NESSIE set 1 (key 8000 0000 …, plain text zero).
TEST(VaultCipherTest, IdeaBlockGivesThePublishedVectorsBothWays) {
    const struct {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"00010002000300040005000600070008", "0000000100020003", "11fbed2b01986de5"},
        {"80000000000000000000000000000000", "0000000000000000", "b1f5f7f87901370f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IdeaEncryptBlock(hex(c.key), hex(c.plain)).toHex(), c.cipher);
        EXPECT_EQ(IdeaDecryptBlock(hex(c.key), hex(c.cipher)).toHex(), c.plain);
    }
    EXPECT_TRUE(IdeaEncryptBlock(hex("0001"), hex("0000000100020003")).isEmpty()) << "short key";
    EXPECT_TRUE(IdeaEncryptBlock(hex(cases[0].key), hex("00")).isEmpty()) << "short block";
}

// Stored vaults must stay readable: these values pin the construction of docs/vault-cipher.md.
TEST(VaultCipherTest, TheConstructionIsPinned) {
    const QString key = QStringLiteral("KeyText0123456");
    EXPECT_EQ(VaultKeyOf(key), Sha1("KeyText0123456").left(16));
    // No whole block: the bytes are XORed with E(E(FF…FF)).
    const QByteArray iv = IdeaEncryptBlock(VaultKeyOf(key), QByteArray(8, char(0xFF)));
    const QByteArray stream = IdeaEncryptBlock(VaultKeyOf(key), iv);
    QByteArray expected("abc");
    for (int i = 0; i < 3; ++i) expected[i] = char(expected[i] ^ stream[i]);
    EXPECT_EQ(EncipherBytes("abc", key), expected);
    // One whole block: E(P xor IV).
    QByteArray block("12345678");
    for (int i = 0; i < 8; ++i) block[i] = char(block[i] ^ iv[i]);
    EXPECT_EQ(EncipherBytes("12345678", key), IdeaEncryptBlock(VaultKeyOf(key), block));
    EXPECT_EQ(EncryptStoredText(QStringLiteral("密码pw2024"), key),
              EncryptStoredText(QStringLiteral("密码pw2024"), key));
    EXPECT_EQ(EncryptStoredText(QStringLiteral("密码pw2024"), GetVaultKey()),
              QStringLiteral("3CCD3A2E73EC6750C88A"))
        << "the vault's stored form of one password";
}

TEST(VaultCipherTest, StoredTextsKeepTheirLengthAndComeBack) {
    const QString key = GetVaultKey();
    const QString texts[] = {
        QStringLiteral("a"),
        QStringLiteral("汉"),
        QStringLiteral("1234567"),
        QStringLiteral("12345678"),
        QStringLiteral("123456789"),
        QStringLiteral("十二个汉字的密码正好二十四"),
        QStringLiteral("十二个汉字的密码正好二十四x"),
        QStringLiteral("x"
                       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString stored = EncryptStoredText(text, key);
        EXPECT_EQ(stored.size(), 2 * gbk::byteLength(text));
        EXPECT_EQ(stored, stored.toUpper());
        EXPECT_NE(QByteArray::fromHex(stored.toLatin1()),
                  QByteArray(gbk::fromUnicode(text).c_str()));
        bool ok = false;
        EXPECT_EQ(DecryptStoredText(stored, key, &ok), text);
        EXPECT_TRUE(ok);
        EXPECT_NE(DecryptStoredText(stored, QStringLiteral("another key"), &ok), text);
    }
    EXPECT_EQ(EncryptStoredText(QString(), key), QString());
    EXPECT_EQ(DecryptStoredText(QString(), key), QString());
}

TEST(VaultCipherTest, TextsThatAreNotHexadecimalDecipherToNothing) {
    for (const char* bad : {"ABC", "ZZ", "12 4", "１２"}) {
        bool ok = true;
        EXPECT_EQ(DecryptStoredText(QString::fromUtf8(bad), GetVaultKey(), &ok), QString()) << bad;
        EXPECT_FALSE(ok) << bad;
    }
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

}  // namespace
}  // namespace pelmora::tools
