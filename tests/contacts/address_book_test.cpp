/*
 * Drives the address book for user 1 against a data file set up by the contacts fixture, which
 * supplies addGroup, addContact, stored and shown. SetUp builds three groups, one of them nested
 * under another. Each test adds contacts, some for user 2 to show they are left alone, and then
 * calls open. The tests cover listing by group, letter tab and quick search, and the editor flow:
 * beginAdd or beginEdit, typing into the current row, then confirm, step, save-and-add or cancel.
 * They also cover bulk moves and deletes, changes to the group tree and per-user captions for the
 * custom fields, with failed saves injected to show that nothing half-saved is left behind.
 */
#include "contacts/address_book.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "contacts_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;
using platform::Answer;

class AddressBookTest : public test::ContactsTest {
protected:
    void SetUp() override {
        // Two groups are top level and the third sits under friends, so the tests can check that
        // listing a group leaves out its sub-groups and can find a sibling's parent.
        ContactsTest::SetUp();
        family = addGroup(QStringLiteral("家人"));
        friends = addGroup(QStringLiteral("朋友"));
        school = addGroup(QStringLiteral("同学"), friends);
    }

    // Types a name into the row being edited, as the editor's box does.
    void typeName(const QString& name) { book.contacts().field("UserName").setAsString(name); }

    // The book works for user 1; rows stored with another user number must never be shown or
    // changed.
    AddressBook book{1};
    int family = 0, friends = 0, school = 0;
};

TEST_F(AddressBookTest, OpeningMovesOldAddressesOfTheUserOnly) {
    const QString old120 = QString(60, QChar(0x8DEF));  // 120 bytes, 20 more than CorpAddress holds
    addContact(QStringLiteral("王明"), family, 1, [&](Dataset& ds) {
        ds.field("HomeAddress").setAsString(old120);
        ds.field("Remark").setAsString(QStringLiteral("老同学"));
    });
    addContact(QStringLiteral("李丽"), family, 1, [](Dataset& ds) {
        ds.field("HomeAddress").setAsString(QStringLiteral("旧"));
        ds.field("CorpAddress").setAsString(QStringLiteral("新"));
    });
    addContact(QStringLiteral("别人"), family, 2,
               [](Dataset& ds) { ds.field("HomeAddress").setAsString(QStringLiteral("旧")); });

    ASSERT_TRUE(book.open());
    // The 120-byte home address is moved into CorpAddress, cut at 50 characters (100 bytes), and
    // HomeAddress is emptied. The remaining 10 characters go into Remark after a CR LF and
    // kAddressRestNote. A row that already has a CorpAddress keeps both of its addresses as they
    // are.
    EXPECT_EQ(stored({"CorpAddress", "HomeAddress", "Remark"}),
              (QStringList{QString(50, QChar(0x8DEF)) + QStringLiteral("||老同学\r\n") +
                               kAddressRestNote + QString(10, QChar(0x8DEF)),
                           QStringLiteral("新|旧|")}));
    EXPECT_EQ(stored({"CorpAddress", "HomeAddress"}, 2), QStringList{"|旧"});
    // The move is saved during open, so no changes are left pending.
    EXPECT_FALSE(book.contacts().hasChanges());
}

TEST_F(AddressBookTest, AGroupListsItsOwnContactsOnly) {
    addContact(QStringLiteral("王明"), friends);
    addContact(QStringLiteral("李丽"), school);
    addContact(QStringLiteral("张强"), family);
    addContact(QStringLiteral("别人"), friends, 2);
    ASSERT_TRUE(book.open());
    // Listing the parent group brings in neither its sub-group's contact nor user 2's contact.
    ASSERT_TRUE(book.showGroup(friends));
    EXPECT_EQ(shown(book.contacts()), QStringList{"王明"});
    ASSERT_TRUE(book.showGroup(school));
    EXPECT_EQ(shown(book.contacts()), QStringList{"李丽"});
    ASSERT_TRUE(book.showAll());
    // showAll lists every contact of user 1, across all groups.
    EXPECT_EQ(shown(book.contacts()), (QStringList{"王明", "李丽", "张强"}));
    EXPECT_EQ(book.contacts().field("SexName").asString(), QString());
}

TEST_F(AddressBookTest, LetterTabsListByPinyinAcrossGroups) {
    ASSERT_TRUE(book.open());
    // Saved through the editor's buttons, so every one carries its keys.
    for (const char* name : {"王明", "闫芳", "anna", "Wang Hao", "李丽"}) {
        // Going through beginAdd, typing and confirmContact computes PY and PYHeader from the
        // name, and the letter tabs filter on these keys.
        ASSERT_TRUE(book.beginAdd());
        typeName(QString::fromUtf8(name));
        ASSERT_TRUE(book.confirmContact());
    }
    // This header is written directly in lower case, bypassing the editor.
    addContact(QStringLiteral("zhou"), school, 1,
               [](Dataset& ds) { ds.field("PYHeader").setAsString(QStringLiteral("z")); });
    const struct {
        const char* tab;
        QStringList names;
    } cases[] = {
        {"W", {"王明", "Wang Hao"}},
        {"Y", {"闫芳"}},
        {"A", {"anna"}},
        {"Z", {}},  // a lower-case key stored by an older version is under no tab
        {"L", {"李丽"}},
        {"全", {"王明", "闫芳", "anna", "Wang Hao", "李丽", "zhou"}},
    };
    // Each tab rebuilds the listing: a letter tab matches only the stored upper-case header, while
    // the first tab lists all of the user's contacts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(book.showLetter(QString::fromUtf8(c.tab)));
        EXPECT_EQ(shown(book.contacts()), c.names);
    }
    // One all-contacts tab followed by the letters A to Z makes 27.
    EXPECT_EQ(LetterTabs().size(), 27);
    EXPECT_EQ(LetterTabs().front(), "全");
    EXPECT_EQ(LetterTabs().back(), "Z");
}

TEST_F(AddressBookTest, QuickSearchFindsInEveryGroupUntilTheNextListing) {
    addContact(QStringLiteral("王明"), friends, 1,
               [](Dataset& ds) { ds.field("CorpPhone2").setAsString(QStringLiteral("62345678")); });
    addContact(QStringLiteral("李丽"), school, 1,
               [](Dataset& ds) { ds.field("Remark").setAsString(QStringLiteral("住6234号")); });
    addContact(QStringLiteral("张强"), family);
    addContact(QStringLiteral("别人"), family, 2,
               [](Dataset& ds) { ds.field("Remark").setAsString(QStringLiteral("6234")); });
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(family));
    // The search ignores the group on show and matches the phone and remark fields in every one of
    // the user's groups, but not user 2's row.
    ASSERT_TRUE(book.quickSearch(QStringLiteral("6234")));
    EXPECT_EQ(shown(book.contacts()), (QStringList{"王明", "李丽"}));
    // The matches stay while the list is worked on: a sort rebuilds the same view.
    ASSERT_TRUE(book.contacts().setIndexFieldNames("UserName"));
    EXPECT_EQ(book.contacts().recordCount(), 2);
    ASSERT_TRUE(book.showGroup(family));
    EXPECT_EQ(shown(book.contacts()), QStringList{"张强"});
    // An empty search replaces the group listing with all three of user 1's contacts.
    ASSERT_TRUE(book.quickSearch(QString()));
    EXPECT_EQ(book.contacts().recordCount(), 3);
}

TEST_F(AddressBookTest, AddingNeedsAGroupAndANameAndFilesTheContactUnderItsLetter) {
    AddressBook empty(5);
    ASSERT_TRUE(empty.open());
    // User 5 has no groups, so adding is refused with a prompt.
    EXPECT_FALSE(empty.beginAdd());
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请先添加分组！"});

    ASSERT_TRUE(book.open());
    // New contacts are filed under the current group; the stored rows show that this is family.
    ASSERT_TRUE(book.showCurrentGroup());
    ASSERT_TRUE(book.beginAdd());
    typeName(QStringLiteral("  "));
    // A name made of spaces fails the check and leaves the row in Insert state so it can be
    // corrected.
    EXPECT_FALSE(book.confirmContact());
    EXPECT_EQ(seams.prompter.texts().last(), "姓名不能为空，请输入！");
    EXPECT_EQ(book.contacts().state(), Dataset::State::Insert);

    typeName(QStringLiteral("王明"));
    // saveAndAdd stores the row and starts a new insert straight away.
    ASSERT_TRUE(book.saveAndAdd());
    EXPECT_EQ(book.contacts().state(), Dataset::State::Insert);
    typeName(QStringLiteral("li li"));
    ASSERT_TRUE(book.confirmContact());
    // A Chinese name gets its pinyin initials as PY and their first letter as PYHeader; a Latin
    // name keeps itself as PY, with its first letter upper-cased as the header.
    EXPECT_EQ(stored({"UserName", "GroupID", "PY", "PYHeader"}),
              (QStringList{QStringLiteral("王明|%1|WM|W").arg(family),
                           QStringLiteral("li li|%1|li li|L").arg(family)}));
}

TEST_F(AddressBookTest, PriorAndNextSaveTheChangeWithItsKeys) {
    addContact(QStringLiteral("甲"), family);
    addContact(QStringLiteral("乙"), family);
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(family));
    book.contacts().first();
    // step(1) saves the typed name together with its keys and then moves on to the next row.
    ASSERT_TRUE(book.beginEdit(1));
    typeName(QStringLiteral("王明"));
    ASSERT_TRUE(book.step(1));
    EXPECT_EQ(book.contacts().field("UserName").asString(), "乙");
    ASSERT_TRUE(book.beginEdit(1));
    typeName(QString());
    EXPECT_FALSE(book.step(-1));  // a nameless contact is not saved, and the editor stays on it
    // Record 2 stays current after the refused step.
    EXPECT_EQ(book.contacts().recNo(), 2);
    typeName(QStringLiteral("李丽"));
    ASSERT_TRUE(book.step(-1));
    EXPECT_EQ(book.contacts().field("UserName").asString(), "王明");
    EXPECT_EQ(stored({"UserName", "PYHeader"}), (QStringList{"王明|W", "李丽|L"}));
    // Every step ended in a save, so nothing is left pending.
    EXPECT_FALSE(book.contacts().hasChanges());
}

TEST_F(AddressBookTest, AFailedSaveKeepsTheRowForRetryAndCancelLeavesNothingUnsaved) {
    addContact(QStringLiteral("甲"), family);
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(family));
    ASSERT_TRUE(book.beginEdit(1));
    typeName(QStringLiteral("王明"));
    // failSavesOf makes saves of the contact table fail until allowSaves is called.
    pelmora::test::failSavesOf(kCustomerInfoTable);
    EXPECT_FALSE(book.confirmContact());
    // A failed save shows one message and keeps the typed name in the row.
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(book.contacts().field("UserName").asString(), "王明");
    pelmora::test::allowSaves();
    ASSERT_TRUE(book.confirmContact());  // "确定" again
    EXPECT_EQ(stored({"UserName"}), QStringList{"王明"});

    ASSERT_TRUE(book.beginEdit(1));
    typeName(QStringLiteral("李丽"));
    pelmora::test::failSavesOf(kCustomerInfoTable);
    EXPECT_FALSE(book.confirmContact());
    pelmora::test::allowSaves();
    // Cancelling after a failed save brings back the last stored name and drops the pending edit.
    book.cancelContact();
    EXPECT_EQ(book.contacts().field("UserName").asString(), "王明");
    EXPECT_FALSE(book.contacts().hasChanges());
}

TEST_F(AddressBookTest, EditingTakesOneRowAndDeletingAsksFirst) {
    const int a = addContact(QStringLiteral("甲"), family);
    addContact(QStringLiteral("乙"), family);
    const int c = addContact(QStringLiteral("丙"), family);
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(family));
    // Two selected rows cannot be edited together; the prompt asks for a single one.
    EXPECT_FALSE(book.beginEdit(2));
    EXPECT_EQ(seams.prompter.texts(), QStringList{"请选择单条记录进行修改!"});

    seams.prompter.answers = {Answer::No};
    // A No answer deletes nothing.
    EXPECT_FALSE(book.deleteContacts({a, c}));
    EXPECT_EQ(stored({"UserName"}).size(), 3);
    seams.prompter.answers = {Answer::Yes};
    ASSERT_TRUE(book.deleteContacts({a, c}));
    EXPECT_EQ(seams.prompter.texts().last(), "您确信要删除所选记录吗？");
    EXPECT_EQ(stored({"UserName"}), QStringList{"乙"});
    EXPECT_EQ(shown(book.contacts()), QStringList{"乙"});

    pelmora::test::failSavesOf(kCustomerInfoTable);
    seams.prompter.answers = {Answer::Yes};
    // When the save fails, the deleted row comes back and no change is left pending.
    EXPECT_FALSE(book.deleteContacts({book.recordIdAt(0)}));
    EXPECT_EQ(shown(book.contacts()), QStringList{"乙"});
    EXPECT_FALSE(book.contacts().hasChanges());
}

TEST_F(AddressBookTest, ContactsMovedToAGroupGetTheirKeysInOneSave) {
    const int a = addContact(QStringLiteral("王明"), family);
    const int b = addContact(QStringLiteral("anna"), family);
    addContact(QStringLiteral("张强"), family);
    const int other = addContact(QStringLiteral("别人"), family, 2);
    ASSERT_TRUE(book.open());
    // User 2's contact in the list is skipped; the other two get their GroupID and keys in one
    // save, while the contact that was not moved keeps its empty header.
    ASSERT_TRUE(book.moveContactsToGroup({a, b, other}, school));
    EXPECT_EQ(stored({"UserName", "GroupID", "PYHeader"}),
              (QStringList{QStringLiteral("王明|%1|W").arg(school),
                           QStringLiteral("anna|%1|A").arg(school),
                           QStringLiteral("张强|%1|").arg(family)}));
    EXPECT_EQ(stored({"GroupID"}, 2), QStringList{QString::number(family)});
    // The listing then shows the contacts that were moved.
    EXPECT_EQ(shown(book.contacts()), (QStringList{"王明", "anna"}));

    pelmora::test::failSavesOf(kCustomerInfoTable);
    // A failed save leaves the stored group unchanged.
    EXPECT_FALSE(book.moveContactsToGroup({a}, family));
    EXPECT_EQ(stored({"GroupID"}).first(), QString::number(school));
}

TEST_F(AddressBookTest, NewGroupsGoBesideOrBelowTheCurrentOne) {
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.groups().locate("GroupID", engine::Value(school)));
    // Sibling gives the current group's parent, and Child gives the current group itself.
    EXPECT_EQ(book.newGroupParent(AddressBook::GroupLevel::Sibling), friends);
    EXPECT_EQ(book.newGroupParent(AddressBook::GroupLevel::Child), school);
    ASSERT_TRUE(book.addGroup(AddressBook::GroupLevel::Child, QStringLiteral("大学")));
    // addGroup makes the new group the current one.
    const int university = book.currentGroupId();
    // The new current group's sibling goes under that group's parent, school.
    ASSERT_TRUE(
        book.addGroup(AddressBook::GroupLevel::Sibling, QString()));  // an empty name is taken

    Dataset groups;
    ASSERT_TRUE(ui::LoadTable(groups, kCustomerGroupTable, QString()));
    ASSERT_TRUE(groups.locate("GroupID", engine::Value(university)));
    EXPECT_EQ(groups.field("ParentGroupID").asInteger(), school);
    EXPECT_EQ(groups.field("GroupType").asInteger(), 1);
    EXPECT_EQ(groups.field("UserNum").asInteger(), 1);
    // New groups carry GroupType 1, the user's number and the clock's date.
    EXPECT_EQ(groups.field("CreateDate").asDate(), seams.clock.today());
    groups.last();
    EXPECT_EQ(groups.field("ParentGroupID").asInteger(), school);
    // The empty name is stored as null.
    EXPECT_TRUE(groups.field("GroupName").isNull());

    // Moving a group to the root sets its ParentGroupID to 0.
    ASSERT_TRUE(book.moveGroupToRoot(university));
    ASSERT_TRUE(ui::LoadTable(groups, kCustomerGroupTable, QString()));
    ASSERT_TRUE(groups.locate("GroupID", engine::Value(university)));
    EXPECT_EQ(groups.field("ParentGroupID").asInteger(), 0);

    AddressBook empty(5);
    ASSERT_TRUE(empty.open());
    // With no groups at all, a new child group goes to the root, parent 0.
    EXPECT_EQ(empty.newGroupParent(AddressBook::GroupLevel::Child), 0);
}

TEST_F(AddressBookTest, AGroupWithContactsOrSubGroupsIsKept) {
    addContact(QStringLiteral("王明"), family);
    const int empty = addGroup(QStringLiteral("空"), school);
    ASSERT_TRUE(book.open());
    // Counts the groups in the file after each step.
    const auto groupCount = [] {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kCustomerGroupTable, QString()));
        return ds.recordCount();
    };
    const struct {
        int group;
        Answer answer;
        const char* message;  // after the question
        bool deleted;
    } steps[] = {
        {family, Answer::Yes, "该分组下有数据，该分组不能被删除！", false},
        {school, Answer::No, nullptr, false},
        {school, Answer::Yes, "该分组下还有子分组，该分组不能被删除！",
         false},  // its sub-group is empty
        {empty, Answer::Yes, nullptr, true},
        {school, Answer::Yes, nullptr, true},
    };
    int count = groupCount();
    // The question is asked before any check, so every step starts with it. A refusal adds a
    // second message, and a No answer stops there.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.group);
        seams.prompter.asked.clear();
        seams.prompter.answers = {s.answer};
        EXPECT_EQ(book.deleteGroup(s.group), s.deleted);
        QStringList expected{"您确定要删除当前节点吗?"};
        if (s.message) expected << QString::fromUtf8(s.message);
        EXPECT_EQ(seams.prompter.texts(), expected);
        if (s.deleted) --count;
        EXPECT_EQ(groupCount(), count);
    }
}

TEST_F(AddressBookTest, OwnFieldNamesHaveDefaultsAndAreSavedForTheUser) {
    ASSERT_TRUE(book.open());
    // With no stored row for the user, the custom captions fall back to their defaults.
    EXPECT_EQ(book.ownFieldCaption(3), "自定义字段三");
    EXPECT_EQ(book.ownFieldCaption(4), "自定义字段四");
    ASSERT_TRUE(book.beginFieldNames());
    book.fieldNames().field("FieldName3").setAsString(QStringLiteral("生肖"));
    // Cancelling discards the edit, so the default caption remains.
    book.cancelFieldNames();
    EXPECT_EQ(book.ownFieldCaption(3), "自定义字段三");
    ASSERT_TRUE(book.beginFieldNames());
    book.fieldNames().field("FieldName3").setAsString(QStringLiteral("生肖"));
    ASSERT_TRUE(book.saveFieldNames());
    EXPECT_EQ(book.ownFieldCaption(3), "生肖");
    Dataset names;
    ASSERT_TRUE(ui::LoadTable(names, kCustomerFieldNameTable, QString()));
    // Saving writes a single row, tied to the user's number.
    ASSERT_EQ(names.recordCount(), 1);
    EXPECT_EQ(names.field("UserNum").asInteger(), 1);
    EXPECT_EQ(names.field("FieldName3").asString(), "生肖");
}

TEST_F(AddressBookTest, LinksOfTheCurrentContactGoThroughTheLauncher) {
    addContact(QStringLiteral("王明"), family, 1, [](Dataset& ds) {
        ds.field("CorpHomePage").setAsString(QStringLiteral("www.example.com"));
        ds.field("EMail").setAsString(QStringLiteral("wangming@example.com"));
    });
    addContact(QStringLiteral("坏"), family, 1, [](Dataset& ds) {
        ds.field("CorpHomePage").setAsString(QStringLiteral("/bin/sh"));
    });
    ASSERT_TRUE(book.open());
    ASSERT_TRUE(book.showGroup(family));
    // A bare host name is launched with an http scheme added, and the e-mail field is launched as
    // a mailto URL.
    EXPECT_TRUE(book.openHomePage());
    EXPECT_TRUE(book.sendMail());
    book.contacts().next();
    // A home page that is a file path is refused, and nothing is launched.
    EXPECT_FALSE(book.openHomePage());
    EXPECT_FALSE(book.sendMail());  // no address: nothing
    EXPECT_EQ(seams.launcher.urls,
              (QStringList{"http://www.example.com", "mailto:wangming@example.com"}));
    // There is one message across all four calls; the empty address adds none.
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
}

}  // namespace
}  // namespace pelmora::contacts
