#pragma once
// The contacts of an address-book (.wab) file as the import takes them: one record TAddListItem
// per person or distribution list, filled from the entry's properties, each named as MAPI names
// it (without the "PR_" prefix, or "[" + the hexadecimal id + "]" for an id without a name, as
// "[800A]") and given as text. No .wab reader exists on this system (the address book tells the
// user so); what is fixed here is how such a record is made and how it becomes a contact, so
// that any reader of those files plugs in.

#include <QString>
#include <utility>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::contacts {

// MAPI object types of a contents-table row; only these two become records.
inline constexpr int kWabMailUser = 6;
inline constexpr int kWabDistList = 8;

// The sex codes of a record (MAPI's gender values).
inline constexpr int kWabGenderUnspecified = 0;
inline constexpr int kWabGenderFemale = 1;
inline constexpr int kWabGenderMale = 2;

// The text put before each pager number that found the mobile phone taken.
inline const QString kPagerNote = QStringLiteral("传呼机:");

// One record. Every text is at most its field's size in GBK bytes (longer values are cut on a
// character boundary) and empty unless the entry supplies it.
struct TAddListItem {
    QString UserName;  // 30
    QString Email;     // 80
    int Sex = kWabGenderUnspecified;
    QString BirthDate;          // 10
    QString CorpHomePage;       // 100
    QString CorpName;           // 100
    QString CorpPhone1;         // 20
    QString CorpPhone2;         // 20
    QString CorpAddress;        // 100
    QString PersonMobilePhone;  // 20
    QString CorpFax;            // 20
    QString HomeZipCode;        // 6
    QString HomePhone1;         // 20
    QString HomePhone2;         // 20
    QString Remark;             // 200

    bool operator==(const TAddListItem&) const = default;
};
using TAddList = std::vector<TAddListItem>;

// The three columns read from the contents table before the entry's own properties.
struct WabRow {
    QString displayName;
    QString email;
    QString homePage;
    int objectType = kWabMailUser;
};
// One property of the entry: its name and its value as text.
using WabProperty = std::pair<QString, QString>;

// True for the object types that become records (mail users and distribution lists).
bool IsWabContact(int objectType);

// The record of one entry: UserName, Email and CorpHomePage from the row, then each property in
// the order given, a later one overwriting an earlier one:
//   MOBILE_TELEPHONE_NUMBER → PersonMobilePhone; COMPANY_NAME → CorpName; BIRTHDAY → BirthDate
//   (its first 10 characters); HOME_ADDRESS_STREET → CorpAddress; BUSINESS_TELEPHONE_NUMBER and
//   [800A] → CorpPhone1; BUSINESS_FAX_NUMBER → CorpFax; POSTAL_CODE → HomeZipCode;
//   HOME_TELEPHONE_NUMBER → HomePhone1; HOME_FAX_NUMBER → HomePhone2; GENDER → Sex when its
//   text is not empty (a text that is no number reads as unspecified);
//   PAGER_TELEPHONE_NUMBER → PersonMobilePhone while that is empty, else kPagerNote + the
//   number appended to Remark; OFFICE_LOCATION → CorpPhone1 while that is empty, else
//   CorpPhone2 while that is empty, else dropped. Other properties are ignored.
TAddListItem WabRecord(const WabRow& row, const std::vector<WabProperty>& properties);

// Fills the contact row being inserted from a record: UserNum, GroupID, the texts, PersonBirth
// when BirthDate reads as a date (left empty otherwise), PersonSex 0 for male and 1 for female
// (empty otherwise), and the pinyin keys.
void WriteWabContact(engine::Dataset& contacts, const TAddListItem& record, int userNum,
                     int groupId);

}  // namespace pelmora::contacts
