/*
 * Tests the contact rules that need no window: pinyin keys of names, cutting over-long legacy
 * addresses at GBK character boundaries, moving old home addresses into CorpAddress, matching GBK
 * bytes on whole characters only, searching a fixed list of fields, and turning home pages and
 * mail addresses into links. The last test swaps in scripted seams, so no program is launched and
 * no dialog appears. The launcher and the prompter record each URL and each message instead, for
 * the test to check.
 */
#include "contacts/contact_rules.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "storage/catalogue.h"
#include "support/scripted_seams.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;

// ContactPinyin turns each Chinese character into its capital initial, keeps other text as it
// stands and trims the name; header is the capitalised first character of the result.
TEST(ContactPinyin, EveryNameFilesUnderItsCapitalLetter) {
    const struct {
        const char* name;
        const char* py;
        const char* header;
    } cases[] = {
        {"张三", "ZS", "Z"},
        {"闫芳", "YF", "Y"},  // 闫 is not a first-level character, yet counts as Y
        {"Anna Schmidt", "Anna Schmidt", "A"},
        {"anna schmidt", "anna schmidt", "A"},  // lower-case initials file under the capital
        {"  王明  ", "WM", "W"},
        {"《李》", "L", "L"},      // full-width punctuation is dropped
        {"1号客户", "1HKH", "1"},  // no tab shows a digit
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PinyinKeys keys = ContactPinyin(QString::fromUtf8(c.name));
        EXPECT_EQ(keys.py, QString::fromUtf8(c.py));
        EXPECT_EQ(keys.header, QString::fromUtf8(c.header));
    }
}

TEST(MoveLegacyAddress, WhatDoesNotFitGoesToTheRemarkCutOnACharacterBoundary) {
    // 51 Chinese characters: 102 bytes, one character more than the 100 bytes CorpAddress holds.
    const QString fiftyOne = QString(51, QChar(0x8DEF));  // 路
    // 51 characters take 102 bytes. 50 of them (100 bytes) fit, and the one left over goes to the
    // remark after kAddressRestNote.
    const MovedAddress longOne = MoveLegacyAddress(fiftyOne, QString());
    EXPECT_EQ(longOne.corpAddress, QString(50, QChar(0x8DEF)));
    EXPECT_EQ(longOne.remark, kAddressRestNote + QString(QChar(0x8DEF)));

    // "a" + 50 characters: the cut falls inside the 50th character, which goes to the remark.
    const QString odd = QStringLiteral("a") + QString(50, QChar(0x8DEF));
    // Here 1 + 50 × 2 = 101 bytes. Byte 100 falls inside the 50th character, so only 1 + 49 × 2 =
    // 99 bytes stay in CorpAddress. The existing remark is kept ahead of "\r\n" and the note.
    const MovedAddress oddOne = MoveLegacyAddress(odd, QStringLiteral("老同学"));
    EXPECT_EQ(gbk::byteLength(oddOne.corpAddress), 99);
    // Joining the kept part with the text after the note gives back the whole address, so nothing
    // is lost or doubled.
    EXPECT_EQ(oddOne.corpAddress + oddOne.remark.section(kAddressRestNote, 1), odd);
    EXPECT_EQ(oddOne.remark,
              QStringLiteral("老同学\r\n") + kAddressRestNote + QString(QChar(0x8DEF)));

    const MovedAddress shortOne =
        MoveLegacyAddress(QStringLiteral("海淀区1号"), QStringLiteral("备"));
    EXPECT_EQ(shortOne.corpAddress, QStringLiteral("海淀区1号"));
    EXPECT_EQ(shortOne.remark, QStringLiteral("备"));
}

TEST(MigrateLegacyAddresses, OnlyContactsWithAnOldAddressAndNoNewOneChange) {
    Dataset ds;
    ds.setFieldDefs(storage::tableDef("CustomerInfo").fields);
    ds.createDataSet();
    const struct {
        const char* home;
        const char* corp;
    } rows[] = {{"旧地址", ""}, {"旧地址", "新地址"}, {"", ""}, {"", "新地址"}};
    for (const auto& r : rows) {
        ds.append();
        ds.field("HomeAddress").setAsString(QString::fromUtf8(r.home));
        ds.field("CorpAddress").setAsString(QString::fromUtf8(r.corp));
        ds.post();
    }
    // Only the first row, with an old address and no new one, changes: its home address moves to
    // CorpAddress. The return value counts the changed rows.
    EXPECT_EQ(MigrateLegacyAddresses(ds), 1);
    QStringList after;
    for (ds.first(); !ds.eof(); ds.next())
        after << ds.field("HomeAddress").asString() + u'|' + ds.field("CorpAddress").asString();
    EXPECT_EQ(after, (QStringList{"|旧地址", "旧地址|新地址", "|", "|新地址"}));
}

TEST(ContainsGbk, MatchesOnlyWholeCharacters) {
    const std::string text = gbk::fromUnicode(QStringLiteral("发展"));  // B7 A2 D5 B9
    // "⒄" is A2 D5 in GBK: the middle two bytes, which are no character of the text.
    const std::string middle = gbk::fromUnicode(QStringLiteral("⒄"));
    ASSERT_NE(text.find(middle), std::string::npos);
    // The bytes do occur, but they start halfway through 发, so a whole-character match must refuse
    // them.
    EXPECT_FALSE(ContainsGbk(text, middle));
    EXPECT_TRUE(ContainsGbk(text, gbk::fromUnicode(QStringLiteral("展"))));
    // An empty needle matches any text.
    EXPECT_TRUE(ContainsGbk(text, ""));
    // A later true match counts after a false one.
    const std::string twice = gbk::fromUnicode(QStringLiteral("发展⒄"));
    // The bytes are B7 A2 D5 B9 A2 D5. The false hit at offset 1 must not end the search, and the
    // real ⒄ at offset 4 is found.
    EXPECT_TRUE(ContainsGbk(twice, middle));
}

TEST(ContactSearch, LooksInSixteenFieldsLetterCaseCounting) {
    Dataset ds;
    ds.setFieldDefs(storage::tableDef("CustomerInfo").fields);
    ds.createDataSet();
    // One field is set at a time, and cancel() drops the row, so each field of kSearchFields is
    // tested alone. The matching counts letter case, so "k" misses "Key".
    for (const char* field : kSearchFields) {
        SCOPED_TRACE(field);
        ds.append();
        ds.field(field).setAsString(QStringLiteral("x钥匙Key"));
        EXPECT_TRUE(ContactSearch(QStringLiteral("钥匙K")).matches(ds));
        EXPECT_FALSE(ContactSearch(QStringLiteral("钥匙k")).matches(ds));
        ds.cancel();
    }
    ds.append();
    // Fields outside kSearchFields are not searched, even when they hold the key.
    for (const char* other : {"CorpJob", "HomeAddress", "PersonICQ", "CustomField1", "PYHeader"})
        ds.field(other).setAsString(QStringLiteral("钥匙"));
    EXPECT_FALSE(ContactSearch(QStringLiteral("钥匙")).matches(ds));
    // An empty key matches every contact and reports itself as empty.
    EXPECT_TRUE(ContactSearch(QString()).matches(ds));
    EXPECT_TRUE(ContactSearch(QString()).empty());
    // A key no stored text can hold finds nothing, not the "?" it would be stored as.
    ds.field("UserName").setAsString(QStringLiteral("?"));
    EXPECT_FALSE(ContactSearch(QStringLiteral("\U0001F600")).matches(ds));
}

TEST(ContactLinks, OnlyWebAddressesAndMailOpen) {
    const struct {
        const char* homePage;
        const char* url;  // "" and refused: a message
        bool refused;
    } pages[] = {
        {"http://example.com/a b", "http://example.com/a%20b", false},
        {"HTTPS://example.com", "https://example.com", false},
        {"www.example.com", "http://www.example.com", false},
        {"www.example.com:8080/x", "http://www.example.com:8080/x", false},
        {"  ", "", false},
        {"file:///etc/passwd", "", true},
        {"/usr/bin/xterm", "", true},
        {"C:\\Windows\\notepad.exe", "", true},
        {"javascript:alert(1)", "", true},
        {"ftp://example.com", "", true},
        {"smb://server/share", "", true},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.homePage);
        const ContactLink link = HomePageLink(QString::fromUtf8(p.homePage));
        EXPECT_EQ(link.url, QString::fromUtf8(p.url));
        EXPECT_EQ(!link.problem.isEmpty(), p.refused);
    }
    const struct {
        const char* email;
        const char* url;
        bool refused;
    } mails[] = {
        {"wangming@example.com", "mailto:wangming@example.com", false},
        {"mailto:li.li@example.com", "mailto:li.li@example.com", false},
        {"", "", false},
        {"a@b.com?attach=/etc/passwd", "", true},
        {"not an address", "", true},
        {"a@b.com&cc=x@y.com", "", true},
    };
    // MailLink puts mailto: before a bare address. Text that is no address, or that carries extra
    // parts after "?" or "&", is refused.
    for (const auto& m : mails) {
        SCOPED_TRACE(m.email);
        const ContactLink link = MailLink(QString::fromUtf8(m.email));
        EXPECT_EQ(link.url, QString::fromUtf8(m.url));
        EXPECT_EQ(!link.problem.isEmpty(), m.refused);
    }
}

TEST(ContactLinks, OpeningGoesThroughTheLauncherAndSaysWhatFailed) {
    // Swaps in the scripted launcher and prompter for this scope; they record the URLs and
    // messages checked below.
    test::ScopedSeams seams;
    EXPECT_TRUE(OpenContactLink(MailLink(QStringLiteral("a@b.cn")), QStringLiteral("a@b.cn")));
    EXPECT_FALSE(
        OpenContactLink(HomePageLink(QStringLiteral("file:///x")), QStringLiteral("file:///x")));
    // An empty link returns false without launching anything or prompting, which is why the
    // launcher records only two URLs and the prompter only two messages.
    EXPECT_FALSE(OpenContactLink(HomePageLink(QString()), QString()));
    seams.launcher.succeeds = false;
    // The launcher is set to fail, so opening x.cn prompts with a message saying it could not be
    // opened.
    EXPECT_FALSE(OpenContactLink(HomePageLink(QStringLiteral("x.cn")), QStringLiteral("x.cn")));
    EXPECT_EQ(seams.launcher.urls, (QStringList{"mailto:a@b.cn", "http://x.cn"}));
    ASSERT_EQ(seams.prompter.asked.size(), 2u);
    EXPECT_TRUE(seams.prompter.asked[0].text.contains(QStringLiteral("http://")));
    EXPECT_TRUE(seams.prompter.asked[1].text.contains(QStringLiteral("无法打开")));
}

}  // namespace
}  // namespace pelmora::contacts
