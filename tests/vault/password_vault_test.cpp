/*
 * Tests PasswordVault, which keeps each user's password groups in the PassGroup table and entries
 * in the PassManage table of the data file; it also tests the password generator and the secret
 * clipboard. The fixture creates both tables, and storeGroups and storeEntries write rows straight
 * into them, bypassing the vault. A PasswordVault is built for a user number and must be opened
 * before groups(), entries() and the edit calls are used. Results are read back as strings through
 * titles, storedEntries and storedGroups, while ScopedSeams records every prompt and launched URL
 * and supplies the scripted answers.
 */
#include "vault/password_vault.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <set>

#include "support/data_file_fixture.h"
#include "support/scripted_seams.h"
#include "vault/password_generator.h"
#include "vault/secret_clipboard.h"
#include "vault/vault_cipher.h"
#include "ui/table_reports.h"

namespace pelmora::tools {
namespace {

using engine::Dataset;
using platform::Answer;

// user is the owning UserNum; parent 0 puts a group at the top level.
struct GroupRow {
    int id, parent, user;
    QString name;
};
// group is the RecordID of a GroupRow that the entry belongs to.
struct EntryRow {
    int group;
    QString title, userName, address;
};

class PasswordVaultTest : public test::DataFileTest {
protected:
    // Both tables exist but are empty, so LoadTable succeeds before any rows are stored.
    void SetUp() override {
        DataFileTest::SetUp();
        test::createCatalogueTable(kPassGroupTable);
        test::createCatalogueTable(kPassManageTable);
    }

    // RecordID is set explicitly so that ParentGroupID and the entries' GroupID can refer to known
    // numbers.
    static void storeGroups(const std::vector<GroupRow>& rows) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kPassGroupTable, QString()));
        for (const GroupRow& r : rows) {
            ds.append();
            ds.field("RecordID").setAsInteger(r.id);
            ds.field("ParentGroupID").setAsInteger(r.parent);
            ds.field("UserNum").setAsInteger(r.user);
            ds.field("GroupName").setAsString(r.name);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, kPassGroupTable));
    }
    static void storeEntries(const std::vector<EntryRow>& rows) {
        Dataset ds;
        ASSERT_TRUE(ui::LoadTable(ds, kPassManageTable, QString()));
        for (const EntryRow& r : rows) {
            ds.append();
            ds.field("GroupID").setAsInteger(r.group);
            ds.field("Title").setAsString(r.title);
            ds.field("UserName").setAsString(r.userName);
            ds.field("PageAddress").setAsString(r.address);
            ds.post();
        }
        ASSERT_TRUE(ui::SaveTable(ds, kPassManageTable));
    }
    // "group title" of every stored row, or of the rows shown.
    static QStringList titles(Dataset& ds) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("GroupID").asString() + u' ' + ds.field("Title").asString();
        return out;
    }
    static QStringList storedEntries() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kPassManageTable, QString()));
        return titles(ds);
    }
    // Each line reads "UserNum ParentGroupID GroupName", in stored order.
    static QStringList storedGroups() {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kPassGroupTable, QString()));
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field("UserNum").asString() + u' ' + ds.field("ParentGroupID").asString() +
                       u' ' + ds.field("GroupName").asString();
        return out;
    }
    // Returns false when no group has that id; otherwise it makes that group current and lists its
    // entries.
    bool selectGroup(PasswordVault& vault, int id) {
        return vault.groups().locate("RecordID", engine::Value(id)) && vault.listEntries();
    }

    // Kept for the whole test, so every prompt shown during it is recorded here.
    test::ScopedSeams seams;
};

// The group of user 7 does not count as user 2's, so opening for user 2 creates a group.
TEST_F(PasswordVaultTest, ANewUserStartsWithOneGroupNewCategoryAndNoEntries) {
    storeGroups({{1, 0, 7, "别人的"}});
    storeEntries({{1, "别人的条目", "", ""}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    EXPECT_EQ(vault.groups().recordCount(), 1);
    EXPECT_EQ(vault.groups().field("GroupName").asString(), "新类别");
    EXPECT_TRUE(vault.entries().isEmpty());
    // The new group belongs to user 2, sits at the top level, and is saved after the group already
    // stored.
    EXPECT_EQ(storedGroups(), (QStringList{"7 0 别人的", "2 0 新类别"}));

    PasswordVault again(2);
    ASSERT_TRUE(again.open());
    // A second open finds user 2's group and creates no second one.
    EXPECT_EQ(again.groups().recordCount(), 1) << "the group is made once";
}

// Group 2 has parent 1: a child of 2 gets parent 2, and a sibling of 2 gets parent 1.
TEST_F(PasswordVaultTest, NewGroupsGoBelowOrBesideTheCurrentOne) {
    storeGroups({{1, 0, 2, "网站"}, {2, 1, 2, "邮箱"}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    ASSERT_TRUE(vault.groups().locate("RecordID", engine::Value(2)));
    ASSERT_TRUE(vault.addChildGroup());
    ASSERT_TRUE(vault.groups().locate("RecordID", engine::Value(2)));
    ASSERT_TRUE(vault.addSiblingGroup());
    // The two new groups are stored in the order they were added: the child (parent 2), then the
    // sibling (parent 1).
    EXPECT_EQ(storedGroups(), (QStringList{"2 0 网站", "2 1 邮箱", "2 2 新类别", "2 1 新类别"}));
}

// Passwords of 1, 24 and 25 GBK bytes, Chinese and ASCII, come back from the data file as typed
// and are never stored in plain text; 26 bytes are refused and nothing is saved.
TEST_F(PasswordVaultTest, PasswordsUpToTwentyFiveBytesSurviveTheDataFile) {
    // In GBK each Chinese character takes two bytes, so twelve make 24 bytes and '!' brings the
    // total to 25.
    const QString passwords[] = {
        QStringLiteral("x"),
        QStringLiteral("密码密码密码密码密码密码"),   // 24 bytes
        QStringLiteral("abcdefghijklmnopqrstuvwx"),   // 24
        QStringLiteral("密码密码密码密码密码密码!"),  // 25
        QStringLiteral("abcdefghijklmnopqrstuvwxy"),  // 25
    };
    storeGroups({{1, 0, 2, "网站"}});
    {
        PasswordVault vault(2);
        ASSERT_TRUE(vault.open());
        for (const QString& password : passwords) {
            ASSERT_TRUE(vault.beginAdd());
            vault.entries().field("Title").setAsString(password);
            // The title is set to the password itself, so after reopening each decrypted password
            // can be checked against its row's title.
            ASSERT_TRUE(vault.saveEntry(password)) << password.toStdString();
        }
        for (const QString& tooLong : {QStringLiteral("密码密码密码密码密码密码密"),
                                       QStringLiteral("abcdefghijklmnopqrstuvwxyz")}) {
            ASSERT_TRUE(vault.beginAdd());
            vault.entries().field("Title").setAsString(QStringLiteral("过长"));
            EXPECT_FALSE(vault.saveEntry(tooLong));
            // A refused save keeps the new row in Insert state, so the user can shorten the
            // password; cancelEntry then discards it.
            EXPECT_EQ(vault.entries().state(), Dataset::State::Insert) << "the editor stays open";
            vault.cancelEntry();
        }
        EXPECT_EQ(seams.prompter.texts(),
                  QStringList(2, "密码不能超过25个字节（一个汉字占两个字节），请缩短密码！"));
    }
    // Reopening the file shows that the five saved entries and none of the refused ones reached
    // disk.
    test::openAsDataFile(dataFilePath);

    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kPassManageTable, QString()));
    ASSERT_EQ(stored.recordCount(), 5);
    for (stored.first(); !stored.eof(); stored.next()) {
        const QString title = stored.field("Title").asString();
        const QString hexText = stored.field("PassWord").asString();
        EXPECT_NE(hexText, title);
        // The stored password is hexadecimal text, so a Chinese character or a letter beyond F
        // cannot appear in it.
        EXPECT_FALSE(hexText.contains(title.left(1))) << "no plain character";
        EXPECT_EQ(DecryptStoredText(hexText, GetVaultKey()), title);
    }
    PasswordVault reopened(2);
    ASSERT_TRUE(reopened.open());
    // The last row is the last password added, which is 25 ASCII bytes; beginEdit gives back its
    // decrypted text through the out parameter.
    reopened.entries().last();
    QString password;
    ASSERT_TRUE(reopened.beginEdit(password));
    EXPECT_EQ(password, passwords[4]);
}

// A title made only of blanks counts as empty.
TEST_F(PasswordVaultTest, TheEditorRefusesAnEmptyTitleAndUnstorableCharacters) {
    storeGroups({{1, 0, 2, "网站"}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    ASSERT_TRUE(vault.beginAdd());
    vault.entries().field("Title").setAsString(QStringLiteral("  "));
    EXPECT_FALSE(vault.saveEntry(QStringLiteral("pw")));
    vault.entries().field("Title").setAsString(QStringLiteral("邮箱"));
    // U+1F511 has no GBK encoding, so the password cannot be stored and is refused.
    EXPECT_FALSE(vault.saveEntry(QStringLiteral("pw\U0001F511")));
    EXPECT_EQ(seams.prompter.texts(),
              (QStringList{"请填写标题！", "密码中含有无法保存的字符，请修改密码！"}));
    // Both saves were refused, so nothing was written.
    EXPECT_TRUE(storedEntries().isEmpty());
}

// Group 3 belongs to user 9, so its entry "other b" never shows up for user 2.
TEST_F(PasswordVaultTest, ASearchReplacesTheLastOneAndEmptyTextsShowTheGroupAgain) {
    storeGroups({{1, 0, 2, "网站"}, {2, 1, 2, "邮箱"}, {3, 0, 9, "别人的"}});
    storeEntries({{1, "bank", "a1", "http://b"},
                  {1, "shop b", "zz", ""},
                  {2, "mail", "Ab", ""},
                  {2, "mail b", "ab", ""},
                  {3, "other b", "a", ""}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    EXPECT_EQ(titles(vault.entries()), (QStringList{"1 bank", "1 shop b"}));

    // The first search text matches the title across all of user 2's groups, regardless of the
    // current group.
    ASSERT_TRUE(vault.search({QStringLiteral("b"), {}, {}}));
    EXPECT_EQ(titles(vault.entries()), (QStringList{"1 bank", "1 shop b", "2 mail b"}))
        << "every group of the user";
    // The second search text matches the user name with case counting: "a1" and "ab" contain 'a',
    // but "Ab" and "zz" do not.
    ASSERT_TRUE(vault.search({{}, QStringLiteral("a"), {}}));
    EXPECT_EQ(titles(vault.entries()), (QStringList{"1 bank", "2 mail b"})) << "case counts";
    // Selecting another group leaves the search results shown.
    ASSERT_TRUE(selectGroup(vault, 2));
    EXPECT_EQ(titles(vault.entries()), (QStringList{"1 bank", "2 mail b"})) << "kept in force";

    // An empty search shows the current group again, here group 2.
    ASSERT_TRUE(vault.search({}));
    EXPECT_EQ(titles(vault.entries()), (QStringList{"2 mail", "2 mail b"}));
}

// The group, its sub-group and all their entries go, also entries a search hides; other groups
// and other users' groups stay.
TEST_F(PasswordVaultTest, DeletingAGroupDeletesItsSubGroupsAndAllTheirEntries) {
    // Group 3 is a child of group 2, which is a child of group 1, so deleting group 1 removes
    // three levels.
    storeGroups({{1, 0, 2, "网站"},
                 {2, 1, 2, "邮箱"},
                 {3, 2, 2, "工作"},
                 {4, 0, 2, "银行"},
                 {5, 0, 9, "别人的"}});
    storeEntries({{1, "a", "", ""},
                  {1, "hidden", "", ""},
                  {2, "b", "", ""},
                  {3, "c", "", ""},
                  {4, "bank", "", ""},
                  {5, "other", "", ""}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    // The search for 'a' hides "hidden" and others from view before the deletion.
    ASSERT_TRUE(vault.search({QStringLiteral("a"), {}, {}}));

    seams.prompter.answers = {Answer::No};
    // Answering No to the confirmation deletes nothing and returns false.
    EXPECT_FALSE(vault.deleteGroup(1));
    EXPECT_EQ(storedEntries().size(), 6);

    seams.prompter.answers = {Answer::Yes};
    ASSERT_TRUE(vault.deleteGroup(1));
    // The confirmation is asked once per call, so it appears twice.
    EXPECT_EQ(seams.prompter.texts(), QStringList(2, "您确定要删除当前节点吗?"));
    EXPECT_EQ(storedEntries(), (QStringList{"4 bank", "5 other"}));
    EXPECT_EQ(storedGroups(), (QStringList{"2 0 银行", "9 0 别人的"}));
    EXPECT_EQ(vault.groups().recordCount(), 1);
    // Only group 4 is left for user 2, and its entry is shown.
    EXPECT_EQ(titles(vault.entries()), QStringList{"4 bank"});
}

// A deletion that cannot be written leaves both tables and the vault as they were.
TEST_F(PasswordVaultTest, AGroupDeletionThatCannotBeWrittenChangesNothing) {
    // The trigger aborts every update of CDS_PDAData rows whose FileType is PassGroup, so saving
    // the groups fails.
    storeGroups({{1, 0, 2, "网站"}, {2, 1, 2, "邮箱"}});
    storeEntries({{1, "a", "", ""}, {2, "b", "", ""}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    // The entries are written first; the groups then fail, so the entries roll back.
    ASSERT_TRUE(storage::containerDataSet()->execSql(
        "CREATE TRIGGER fail_saves BEFORE UPDATE ON CDS_PDAData WHEN NEW.FileType='PassGroup' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    seams.prompter.answers = {Answer::Yes};
    EXPECT_FALSE(vault.deleteGroup(1));
    // The vault keeps both groups in memory and still lists group 1's entry.
    EXPECT_EQ(vault.groups().recordCount(), 2);
    EXPECT_EQ(titles(vault.entries()), QStringList{"1 a"});
    test::openAsDataFile(dataFilePath);
    EXPECT_EQ(storedEntries(), (QStringList{"1 a", "2 b"}));
}

// Entries without a PageAddress open nothing.
TEST_F(PasswordVaultTest, OpeningTheSiteOfAnEntryWithAnAddress) {
    storeGroups({{1, 0, 2, "网站"}});
    storeEntries({{1, "无网址", "", ""}, {1, "银行", "", "www.bank.example"}});
    PasswordVault vault(2);
    ASSERT_TRUE(vault.open());
    EXPECT_FALSE(vault.openSite());
    vault.entries().last();
    EXPECT_TRUE(vault.openSite());
    // The address is passed to the launcher exactly as stored, with no scheme added.
    EXPECT_EQ(seams.launcher.urls, QStringList{"www.bank.example"});
}

// The alphabet order is upper case, then lower case, then digits.
TEST(PasswordGeneratorTest, DigitsOnlyGivesEightDigitsAndEveryDigitTurnsUp) {
    EXPECT_EQ(GeneratorAlphabet(true, true, true),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    std::set<QChar> seen;
    for (int draw = 0; draw < 200; ++draw) {
        const QString password = GeneratePasswordFor(false, false, true, 8);
        ASSERT_EQ(password.size(), 8);
        for (const QChar c : password) {
            ASSERT_TRUE(c.isDigit()) << password.toStdString();
            seen.insert(c);
        }
    }
    // 1600 drawn digits should include all ten, including the last character of the alphabet.
    EXPECT_EQ(seen.size(), 10u) << "9 included";
}

// With no kind ticked, the generator returns an empty string and shows the prompt.
TEST(PasswordGeneratorTest, NoKindTickedIsRefused) {
    test::ScopedSeams seams;
    EXPECT_EQ(GeneratePasswordFor(false, false, false, 8), QString());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"大写字母、小写字母、数字三者必须选择一个！"});
    // A length of 0 gives an empty password even when an alphabet is given.
    EXPECT_EQ(GeneratePassword(QStringLiteral("ab"), 0), QString());
}

// The text the user copied earlier lets the test see whether an empty copy leaves the clipboard
// alone.
TEST(SecretClipboardTest, OnlyTextIsCopiedMarkedSecretAndClosingEmptiesTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("用户复制的文字"));
    EXPECT_FALSE(CopySecretText(QString()));
    EXPECT_EQ(clipboard->text(), "用户复制的文字") << "an empty selection copies nothing";

    ASSERT_TRUE(CopySecretText(QStringLiteral("密码pw")));
    EXPECT_EQ(clipboard->text(), "密码pw");
    // Besides the text, the copy carries the hint MIME type with the value "secret".
    EXPECT_EQ(clipboard->mimeData()->data(QString::fromLatin1(kPasswordManagerHintType)), "secret");

    // Clearing removes the copied secret from the clipboard.
    ClearClipboards();
    EXPECT_EQ(clipboard->text(), QString());
}

}  // namespace
}  // namespace pelmora::tools
