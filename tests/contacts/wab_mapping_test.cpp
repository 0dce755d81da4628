/*
 * Tests the conversion of a WAB row and its property list into a TAddListItem, and the writing of
 * such an item into a CustomerInfo dataset. record() wraps WabRecord with a row that holds only a
 * name, so each expected item is a default item with UserName and the one field under test set.
 * Several cases depend on property order: phone properties take whichever field is still empty, or
 * the next free one. Length cuts are counted in GBK bytes, two per Chinese character.
 */
#include "contacts/wab_mapping.h"

#include <gtest/gtest.h>

#include "base/gbk.h"
#include "contacts/contact_rules.h"
#include "storage/catalogue.h"

namespace pelmora::contacts {
namespace {

using engine::Dataset;

// The default row gives only the display name. Its other members, mail, home page and object type,
// keep their defaults.
TAddListItem record(std::initializer_list<WabProperty> properties,
                    const WabRow& row = {QStringLiteral("王明")}) {
    return WabRecord(row, std::vector<WabProperty>(properties));
}

// Each property fills just one field with its value. [800A] also goes to CorpPhone1, like the
// business number.
TEST(WabRecord, EachPropertyFillsItsField) {
    const struct {
        const char* property;
        QString TAddListItem::*field;
    } cases[] = {
        {"MOBILE_TELEPHONE_NUMBER", &TAddListItem::PersonMobilePhone},
        {"COMPANY_NAME", &TAddListItem::CorpName},
        {"HOME_ADDRESS_STREET", &TAddListItem::CorpAddress},
        {"BUSINESS_TELEPHONE_NUMBER", &TAddListItem::CorpPhone1},
        {"[800A]", &TAddListItem::CorpPhone1},
        {"BUSINESS_FAX_NUMBER", &TAddListItem::CorpFax},
        {"POSTAL_CODE", &TAddListItem::HomeZipCode},
        {"HOME_TELEPHONE_NUMBER", &TAddListItem::HomePhone1},
        {"HOME_FAX_NUMBER", &TAddListItem::HomePhone2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        TAddListItem expected;
        expected.UserName = QStringLiteral("王明");
        // The pointer to member sets only the field the case expects, so any other field that gets
        // filled breaks the equality.
        expected.*c.field = QStringLiteral("100080");
        EXPECT_EQ(record({{QString::fromLatin1(c.property), QStringLiteral("100080")}}), expected);
    }
    // Properties the address book does not keep change nothing.
    TAddListItem plain;
    plain.UserName = QStringLiteral("王明");
    EXPECT_EQ(record({{QStringLiteral("SURNAME"), QStringLiteral("王")},
                      {QStringLiteral("[8010]"), QStringLiteral("x")}}),
              plain);
}

TEST(WabRecord, TheRowGivesNameMailAndHomePage) {
    // The row's members in order are display name, mail, home page and object type.
    const TAddListItem r = record({}, {QStringLiteral("李丽"), QStringLiteral("li@example.com"),
                                       QStringLiteral("http://li.example.com"), kWabMailUser});
    EXPECT_EQ(r.UserName, QStringLiteral("李丽"));
    EXPECT_EQ(r.Email, QStringLiteral("li@example.com"));
    EXPECT_EQ(r.CorpHomePage, QStringLiteral("http://li.example.com"));
}

// A pager fills the mobile field while it is empty. After that, each pager is added to Remark as
// "传呼机:" and the number, with no separator between entries.
TEST(WabRecord, MobilePhoneAndPager) {
    const struct {
        const char* name;
        std::vector<WabProperty> properties;
        const char* mobile;
        const char* remark;
    } cases[] = {
        {"pager alone", {{"PAGER_TELEPHONE_NUMBER", "12345"}}, "12345", ""},
        {"mobile, then pager",
         {{"MOBILE_TELEPHONE_NUMBER", "13800138000"}, {"PAGER_TELEPHONE_NUMBER", "12345"}},
         "13800138000",
         "传呼机:12345"},
        // The pager came first and took the empty field; the mobile phone overwrites it.
        {"pager, then mobile",
         {{"PAGER_TELEPHONE_NUMBER", "12345"}, {"MOBILE_TELEPHONE_NUMBER", "13800138000"}},
         "13800138000",
         ""},
        {"two pagers",
         {{"PAGER_TELEPHONE_NUMBER", "111"},
          {"PAGER_TELEPHONE_NUMBER", "222"},
          {"PAGER_TELEPHONE_NUMBER", "333"}},
         "111",
         "传呼机:222传呼机:333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAddListItem r = WabRecord({QStringLiteral("王明")}, c.properties);
        EXPECT_EQ(r.PersonMobilePhone, QString::fromUtf8(c.mobile));
        EXPECT_EQ(r.Remark, QString::fromUtf8(c.remark));
    }
}

// OFFICE_LOCATION goes to CorpPhone1 if it is empty, otherwise to CorpPhone2 if that is empty, and
// otherwise it is dropped.
TEST(WabRecord, OfficeLocationTakesTheFirstFreeWorkPhone) {
    const WabProperty office{QStringLiteral("OFFICE_LOCATION"), QStringLiteral("3楼")};
    const WabProperty work{QStringLiteral("BUSINESS_TELEPHONE_NUMBER"), QStringLiteral("88886666")};
    const WabProperty second{QStringLiteral("[800A]"), QStringLiteral("55557777")};
    const struct {
        const char* name;
        std::vector<WabProperty> properties;
        const char* phone1;
        const char* phone2;
    } cases[] = {
        {"no work phone taken", {office}, "3楼", ""},
        {"one taken", {work, office}, "88886666", "3楼"},
        // Both work phones come from CorpPhone1's properties; the second fills CorpPhone2 only
        // through the office location.
        {"two taken", {work, office, office}, "88886666", "3楼"},
        {"both taken, dropped",
         {work, {QStringLiteral("OFFICE_LOCATION"), QStringLiteral("甲")}, office},
         "88886666",
         "甲"},
        // A later work phone overwrites the office location that took the empty field.
        {"office first", {office, second}, "55557777", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAddListItem r = WabRecord({QStringLiteral("王明")}, c.properties);
        EXPECT_EQ(r.CorpPhone1, QString::fromUtf8(c.phone1));
        EXPECT_EQ(r.CorpPhone2, QString::fromUtf8(c.phone2));
    }
}

// GENDER "2" gives male and "1" gives female; any other non-empty text gives unspecified. BIRTHDAY
// keeps only the date part of a date-time.
TEST(WabRecord, GenderAndBirthday) {
    const struct {
        std::vector<WabProperty> properties;
        int sex;
        const char* birth;
    } cases[] = {
        {{{"GENDER", "2"}}, kWabGenderMale, ""},
        {{{"GENDER", "1"}}, kWabGenderFemale, ""},
        {{{"GENDER", "2"}, {"GENDER", ""}}, kWabGenderMale, ""},  // an empty text keeps the code
        {{{"GENDER", "x"}}, kWabGenderUnspecified, ""},
        {{{"BIRTHDAY", "1985-03-07 08:00:00"}}, kWabGenderUnspecified, "1985-03-07"},
        {{{"BIRTHDAY", "1980-02-29"}}, kWabGenderUnspecified, "1980-02-29"},
    };
    for (const auto& c : cases) {
        const TAddListItem r = WabRecord({QStringLiteral("王明")}, c.properties);
        EXPECT_EQ(r.Sex, c.sex);
        EXPECT_EQ(r.BirthDate, QString::fromUtf8(c.birth));
    }
}

TEST(WabRecord, TextsAreCutToTheirSizesOnCharacterBoundaries) {
    // 16 Chinese characters are 32 bytes: the name keeps 15 (30 bytes).
    const QString longName(16, QChar(0x738B));                                   // 王
    // Mobile limit 20 bytes: "1" plus 10 characters is 21 bytes, cut to "1" plus 9 characters,
    // which is 19 bytes.
    const QString longPhone = QStringLiteral("1") + QString(10, QChar(0x53F7));  // 21 bytes
    const TAddListItem r =
        WabRecord({QStringLiteral("a") + longName},
                  {{QStringLiteral("MOBILE_TELEPHONE_NUMBER"), longPhone},
                   {QStringLiteral("POSTAL_CODE"), QStringLiteral("1000801")},
                   {QStringLiteral("PAGER_TELEPHONE_NUMBER"), QString(120, u'9')}});
    EXPECT_EQ(r.UserName, QStringLiteral("a") + QString(14, QChar(0x738B)));
    EXPECT_EQ(r.PersonMobilePhone, QStringLiteral("1") + QString(9, QChar(0x53F7)));
    // The postal code keeps its first 6 characters.
    EXPECT_EQ(r.HomeZipCode, QStringLiteral("100080"));
    EXPECT_EQ(gbk::byteLength(r.Remark), 127);  // "传呼机:" and 120 digits: under the 200 bytes
    // The mobile field is taken, so both pagers go to Remark: 127 + 127 = 254 bytes, cut to 200.
    // The cut keeps the start, and it ends inside the second pager's 9s.
    const TAddListItem more = WabRecord(
        {QStringLiteral("x")}, {{QStringLiteral("MOBILE_TELEPHONE_NUMBER"), QStringLiteral("1")},
                                {QStringLiteral("PAGER_TELEPHONE_NUMBER"), QString(120, u'8')},
                                {QStringLiteral("PAGER_TELEPHONE_NUMBER"), QString(120, u'9')}});
    EXPECT_EQ(gbk::byteLength(more.Remark), 200);
    EXPECT_TRUE(more.Remark.endsWith(u'9'));
}

TEST(WabRecord, OnlyPersonsAndDistributionListsAreContacts) {
    EXPECT_TRUE(IsWabContact(kWabMailUser));
    EXPECT_TRUE(IsWabContact(kWabDistList));
    // Only the mail-user and distribution-list types count. The other type values tried are
    // rejected.
    for (int other : {0, 1, 3, 5, 7}) EXPECT_FALSE(IsWabContact(other));
    // A distribution list has a display name and no properties of a person.
    const TAddListItem list = WabRecord({QStringLiteral("同学们"), {}, {}, kWabDistList}, {});
    TAddListItem expected;
    expected.UserName = QStringLiteral("同学们");
    EXPECT_EQ(list, expected);
}

TEST(WriteWabContact, TheRecordBecomesAContactOfTheGroup) {
    Dataset ds;
    // The dataset is built from the catalogue's CustomerInfo definition with no table behind it.
    // The one dataset is reused, with a row appended for each case.
    ds.setFieldDefs(storage::tableDef("CustomerInfo").fields);
    ds.createDataSet();
    const struct {
        int sex;
        const char* birth;
        const char* storedSex;
        const char* storedBirth;
    } cases[] = {
        {kWabGenderMale, "1985-03-07", "0", "1985-03-07"},
        {kWabGenderFemale, "1980-02-29", "1", "1980-02-29"},
        {kWabGenderUnspecified, "1981-02-29", "", ""},  // no such day: no birthday
        {7, "", "", ""},
    };
    for (const auto& c : cases) {
        // The office location fills CorpPhone1 and the pager fills the mobile field, as in
        // WabRecord. The name "zhang san" gives PYHeader Z.
        TAddListItem r =
            WabRecord({QStringLiteral("zhang san"), QStringLiteral("z@s.cn")},
                      {{QStringLiteral("OFFICE_LOCATION"), QStringLiteral("8楼")},
                       {QStringLiteral("PAGER_TELEPHONE_NUMBER"), QStringLiteral("5")}});
        r.Sex = c.sex;
        r.BirthDate = QString::fromUtf8(c.birth);
        ds.append();
        // 3 is stored as UserNum and 7 as GroupID.
        WriteWabContact(ds, r, 3, 7);
        ds.post();
        // Male is stored as 0 and female as 1. Unspecified and the unknown code 7 leave PersonSex
        // empty. A date that does not exist, like 1981-02-29, leaves PersonBirth empty.
        EXPECT_EQ(ds.field("PersonSex").asString(), QString::fromUtf8(c.storedSex));
        EXPECT_EQ(ds.field("PersonBirth").asString(), QString::fromUtf8(c.storedBirth));
        EXPECT_EQ(ds.field("UserNum").asInteger(), 3);
        EXPECT_EQ(ds.field("GroupID").asInteger(), 7);
        EXPECT_EQ(ds.field("EMail").asString(), QStringLiteral("z@s.cn"));
        EXPECT_EQ(ds.field("CorpPhone1").asString(), QStringLiteral("8楼"));
        EXPECT_EQ(ds.field("PersonMobilePhone").asString(), QStringLiteral("5"));
        EXPECT_EQ(ds.field("PYHeader").asString(), QStringLiteral("Z"));
    }
}

}  // namespace
}  // namespace pelmora::contacts
