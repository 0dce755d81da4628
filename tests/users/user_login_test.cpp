/*
 * Tests the login helpers for users: ScramblePassword XORs each byte of a password with its
 * position, TextEqualsExact and TrimBlanks support the password checks, and the scrambled bytes
 * must survive a round trip through the UserLogin table of the data file. The UsersTest fixture
 * gives each test a new data file and the helpers addUser, findUser and logInAs. The fixture tests
 * also cover rebuilding an older UserLogin layout, where the rows are renumbered and the next
 * RecordID continues from the highest number ever stored. The last test covers the unlock check,
 * IsLoginPassword, which compares the typed text exactly as it was typed.
 */
#include "users/users_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::users::test {
namespace {

using UserLoginTest = UsersTest;

TEST(ScramblePasswordTest, AbcBecomesEgeAndEveryByteAtEveryPositionComesBack) {
    EXPECT_EQ(ScramblePassword("abc"), "ege");
    // Every byte value is repeated over 255 positions, so every pairing of value and position up
    // to 255 is checked, including the wrap of the mask.
    for (int b = 0; b < 256; ++b) {
        const std::string plain(255, char(b));
        const std::string scrambled = ScramblePassword(plain);
        ASSERT_EQ(scrambled.size(), plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_EQ(uint8_t(scrambled[i]), uint8_t(b ^ ((i + 4) & 0xFF))) << "byte " << b << " at " << i + 1;
        // XOR with the same mask undoes itself, so scrambling twice gives back the plain bytes.
        ASSERT_EQ(ScramblePassword(scrambled), plain) << "byte " << b;
    }
}

TEST(ScramblePasswordTest, XorsEachByteWithItsPositionPlusThree) {
    EXPECT_EQ(ScramblePassword("abc"), "ege");
    EXPECT_EQ(ScramblePassword(""), "");
    // '\x04' ^ 4 is NUL; 0x81 ^ 5 = 0x84 followed by a byte that makes no GBK pair.
    EXPECT_EQ(ScramblePassword(std::string_view("\x04\x81\x06", 3)), std::string("\0\x84\0", 3));
}

// 300 bytes run past the 255 positions that get scrambled, so the part that passes through
// unchanged is covered too.
TEST(ScramblePasswordTest, IsItsOwnInverseForAnyBytes) {
    std::string all;
    // i * 7 wraps around in char, so the bytes cover many values, including high ones.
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
    // Index 252 is position 253, whose mask 253 + 3 = 256 truncates to 0.
    EXPECT_EQ(once[252], all[252]);
    EXPECT_EQ(once[253], static_cast<char>(all[253] ^ 1));
    // Everything from index 255 onward, the 256th byte and later, comes out unchanged.
    EXPECT_EQ(once.substr(255), all.substr(255));
}

// Comparison is byte for byte: case, a trailing blank, an embedded NUL and length all count.
TEST(TextEqualsExactTest, NeedsTheSameLengthAndTheSameBytes) {
    const struct {
        std::string a, b;
        bool equal;
    } cases[] = {
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"abc", "abc ", false},
        {std::string("a\0b", 3), std::string("a\0c", 3), false},
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
        {std::string("a\0b", 3), "a", false},
        {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TextEqualsExact(c.a, c.b), c.equal) << c.a << "|" << c.b;
    // The QString overload compares characters exactly, so a traditional form of the same word
    // does not match.
    EXPECT_TRUE(TextEqualsExact(QStringLiteral("密码"), QStringLiteral("密码")));
    EXPECT_FALSE(TextEqualsExact(QStringLiteral("密码"), QStringLiteral("密碼")));
}

TEST(TrimBlanksTest, DropsBlanksAndControlCharactersAtBothEndsOnly) {
    EXPECT_EQ(TrimBlanks(QStringLiteral(" \t a b\r\n")), QStringLiteral("a b"));
    // A string made only of a control character trims to an empty QString.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\x01")), QString());
    EXPECT_EQ(TrimBlanks(QStringLiteral("　密码　")), QStringLiteral("　密码　"))
        << "the ideographic space is a character of the password";
}

TEST_F(UserLoginTest, AChinesePasswordKeepsItsScrambledBytesThroughTheDataFile) {
    // 40 bytes of Chinese and 4 letters, then '0' at byte 45, which 45 + 3 = 48 turns into NUL.
    const QString password = QStringLiteral("中文密码口令安全测试一二三四五六七八九十abcd0");
    // The password is scrambled as GBK bytes, so the Chinese characters take two bytes each.
    const std::string scrambled = ScramblePassword(gbk::fromUnicode(password));
    ASSERT_EQ(scrambled.size(), 45u);
    ASSERT_EQ(scrambled[44], '\0');
    // Because decoding and re-encoding changes these bytes, the password must be stored and read
    // as raw bytes, not as text.
    ASSERT_NE(gbk::fromUnicode(gbk::toUnicode(scrambled)), scrambled)
        << "the scrambled bytes are no GBK text";
    const int user = addUser(QStringLiteral("张三"), QStringLiteral("zhang"), password);

    // Reopening from disk shows that the bytes were written, not only held in memory.
    reopenDataFile();

    Dataset users;
    ASSERT_TRUE(findUser(users, QStringLiteral("zhang")));
    EXPECT_EQ(users.field("PassWord").asBytes(), scrambled);
    EXPECT_TRUE(PasswordMatches(users, password));
    // Dropping the final '0' gives a different password, which must not match.
    EXPECT_FALSE(PasswordMatches(users, password.chopped(1)));
    logInAs(user, QStringLiteral("张三"));
    EXPECT_TRUE(IsLoginPassword(password));

    Dataset list;
    FillLoginList(list);
    // LogIn accepts the password with a leading blank, whereas the unlock check below compares as
    // typed.
    EXPECT_TRUE(LogIn(list, QStringLiteral("zhang"), QStringLiteral(" ") + password));
    EXPECT_EQ(appState().CurrentUserNum, user);
}

// The table is written without the fields Question, QuestionAnswer and BackField1 and with the
// gapped RecordIDs 1, 5 and 9; only row 5 has a password.
TEST_F(UserLoginTest, AnOldLayoutIsRebuiltWithItsRowsNumberedAndPasswordsKept) {
    std::vector<engine::FieldDef> old;
    for (const engine::FieldDef& f : storage::tableDef(kUserLoginTable).fields)
        if (f.name != "Question" && f.name != "QuestionAnswer" && f.name != "BackField1") old.push_back(f);
    const std::string secret = ScramblePassword(gbk::fromUnicode(QStringLiteral("老密码")));
    {
        Dataset ds;
        ds.setFieldDefs(old);
        ASSERT_TRUE(storage::containerDataSet()->createTable(ds, kUserLoginTable, "legacy", "1.00"));
        const struct {
            int id;
            const char* name;
            const char* login;
        } rows[] = {{1, "系统管理员", "Admin"}, {5, "老王", "laowang"}, {9, "小李", "xiaoli"}};
        for (const auto& r : rows) {
            ds.append();
            ds.field("RecordID").setAsInteger(r.id);
            ds.field("UserName").setAsString(QString::fromUtf8(r.name));
            ds.field("LoginName").setAsString(QString::fromUtf8(r.login));
            // Only laowang gets a password, so the test can check that these exact bytes reach the
            // renumbered row 2.
            if (r.id == 5) ds.field("PassWord").setAsBytes(secret);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, kUserLoginTable));
    }

    // The rebuild happens silently: no prompt or message reaches the scripted prompter.
    PrepareUserLoginTable();
    EXPECT_TRUE(messages().isEmpty());

    Dataset users;
    ASSERT_TRUE(LoadUsers(users, QString()));
    // After the rebuild, the layout is field for field the current table definition.
    EXPECT_EQ(users.schema()->fields(), storage::tableDef(kUserLoginTable).fields);
    QStringList seen;
    for (users.first(); !users.eof(); users.next())
        seen << users.field("RecordID").asString() + ":" + users.field("LoginName").asString();
    // The rows keep their stored order and are numbered 1, 2, 3; the old IDs 5 and 9 become 2 and
    // 3.
    EXPECT_EQ(seen, (QStringList{"1:Admin", "2:laowang", "3:xiaoli"}));
    ASSERT_TRUE(users.locate("LoginName", QStringLiteral("laowang")));
    EXPECT_EQ(users.field("PassWord").asBytes(), secret);
    // User numbers are never given twice: a new user comes after the highest one ever stored.
    users.append();
    users.field("LoginName").setAsString(QStringLiteral("new"));
    users.post();
    // The highest ID ever stored was 9, so the new row gets 10, not 4.
    EXPECT_EQ(users.field("RecordID").asInteger(), 10);
}

// addUser creates the administrator row first when the table is empty, so user 1 exists and has no
// password.
TEST_F(UserLoginTest, TheUnlockCheckComparesAsTypedAndRefusesAMissingUser) {
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("jia"), QStringLiteral("pass"));
    const struct {
        int currentUser;
        QString typed;
        bool right;
    } cases[] = {
        {user, QStringLiteral("pass"), true},
        {user, QStringLiteral(" pass "), false},
        {user, QStringLiteral("Pass"), false},
        {user, QString(), false},
        // The administrator's password is empty, but an unknown user is not the administrator.
        {99, QString(), false},
        {1, QString(), true},
    };
    // Each case sets the current user before the check, because IsLoginPassword compares against
    // that user's stored password.
    for (const auto& c : cases) {
        appState().CurrentUserNum = c.currentUser;
        EXPECT_EQ(IsLoginPassword(c.typed), c.right)
            << c.currentUser << " '" << c.typed.toStdString() << "'";
    }
}

}  // namespace
}  // namespace pelmora::users::test
