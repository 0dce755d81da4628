/*
 * Turns one .wab entry into a contact record and writes that record into the contacts dataset.
 * WabRecord copies the row's three texts, then passes each property to a rule looked up by its
 * name in a table that is built once. Most rules cut the text to its field's GBK byte size and
 * store it. WriteWabContact takes such a record and fills the row being inserted: it converts the
 * birth text to a date and the MAPI sex code to the contact's own code, then stamps the pinyin
 * keys.
 */
#include "contacts/wab_mapping.h"

#include <QHash>
#include <functional>

#include "base/gbk.h"
#include "contacts/contact_rules.h"
#include "platform/convert_error.h"
#include "platform/dates.h"

namespace pelmora::contacts {

namespace {

// Field sizes of a record in GBK bytes.
constexpr int kNameBytes = 30, kEmailBytes = 80, kBirthChars = 10, kLongBytes = 100,
              kPhoneBytes = 20, kZipBytes = 6, kRemarkBytes = 200;

// gbk::cutText keeps at most maxBytes GBK bytes of the text, so each stored field fits its column.
void put(QString& field, const QString& text, int maxBytes) {
    field = gbk::cutText(text, maxBytes);
}

using Rule = std::function<void(TAddListItem&, const QString&)>;

// As a function-local static, the table is built once, on the first call, and every later call
// shares it.
const QHash<QString, Rule>& rules() {
    static const QHash<QString, Rule> byName = [] {
        // Builds the common kind of rule from a member pointer and a size; for example,
        // into(&TAddListItem::CorpFax, 20) stores at most 20 GBK bytes in CorpFax.
        auto into = [](QString TAddListItem::*field, int maxBytes) {
            return Rule([field, maxBytes](TAddListItem& r, const QString& t) {
                put(r.*field, t, maxBytes);
            });
        };
        QHash<QString, Rule> m;
        m[QStringLiteral("MOBILE_TELEPHONE_NUMBER")] =
            into(&TAddListItem::PersonMobilePhone, kPhoneBytes);
        m[QStringLiteral("COMPANY_NAME")] = into(&TAddListItem::CorpName, kLongBytes);
        // This field is cut by characters, not bytes; the text is parsed only later, in
        // WriteWabContact.
        m[QStringLiteral("BIRTHDAY")] = [](TAddListItem& r, const QString& t) {
            r.BirthDate = t.left(kBirthChars);
        };
        m[QStringLiteral("HOME_ADDRESS_STREET")] = into(&TAddListItem::CorpAddress, kLongBytes);
        m[QStringLiteral("BUSINESS_TELEPHONE_NUMBER")] =
            into(&TAddListItem::CorpPhone1, kPhoneBytes);
        // Both this name and BUSINESS_TELEPHONE_NUMBER write CorpPhone1, so whichever comes later
        // in the property list wins.
        m[QStringLiteral("[800A]")] = into(&TAddListItem::CorpPhone1, kPhoneBytes);
        m[QStringLiteral("BUSINESS_FAX_NUMBER")] = into(&TAddListItem::CorpFax, kPhoneBytes);
        m[QStringLiteral("POSTAL_CODE")] = into(&TAddListItem::HomeZipCode, kZipBytes);
        m[QStringLiteral("HOME_TELEPHONE_NUMBER")] = into(&TAddListItem::HomePhone1, kPhoneBytes);
        m[QStringLiteral("HOME_FAX_NUMBER")] = into(&TAddListItem::HomePhone2, kPhoneBytes);
        // Empty text leaves Sex as it was; text that is not a number gives toInt 0, which is
        // kWabGenderUnspecified.
        m[QStringLiteral("GENDER")] = [](TAddListItem& r, const QString& t) {
            if (!t.isEmpty()) r.Sex = t.trimmed().toInt();
        };
        // The result depends on order: with the mobile phone already set, pager "123" on an empty
        // Remark gives "传呼机:123". Remark is cut to 200 bytes again on each append, so notes past
        // that are lost.
        m[QStringLiteral("PAGER_TELEPHONE_NUMBER")] = [](TAddListItem& r, const QString& t) {
            if (r.PersonMobilePhone.isEmpty())
                put(r.PersonMobilePhone, t, kPhoneBytes);
            else
                put(r.Remark, r.Remark + kPagerNote + t, kRemarkBytes);
        };
        // Fills the first empty one of CorpPhone1 and CorpPhone2; a later
        // BUSINESS_TELEPHONE_NUMBER still overwrites CorpPhone1.
        m[QStringLiteral("OFFICE_LOCATION")] = [](TAddListItem& r, const QString& t) {
            if (r.CorpPhone1.isEmpty())
                put(r.CorpPhone1, t, kPhoneBytes);
            else if (r.CorpPhone2.isEmpty())
                put(r.CorpPhone2, t, kPhoneBytes);
        };
        return m;
    }();
    return byName;
}

// Blank text and text that TextToDate rejects both give an invalid QDate, so a bad birthday leaves
// PersonBirth unset and does not stop the import.
QDate birthDateOf(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    try {
        return TextToDate(text);
    } catch (const ConvertError&) {
        return {};
    }
}

}  // namespace

bool IsWabContact(int objectType) {
    return objectType == kWabMailUser || objectType == kWabDistList;
}

TAddListItem WabRecord(const WabRow& row, const std::vector<WabProperty>& properties) {
    TAddListItem r;
    put(r.UserName, row.displayName, kNameBytes);
    put(r.Email, row.email, kEmailBytes);
    put(r.CorpHomePage, row.homePage, kLongBytes);
    // Names with no rule are skipped, and rules run in the given order, which matters for the
    // pager and office-location rules.
    const auto& byName = rules();
    for (const auto& [name, text] : properties)
        if (const auto rule = byName.constFind(name); rule != byName.cend()) rule.value()(r, text);
    return r;
}

void WriteWabContact(engine::Dataset& contacts, const TAddListItem& record, int userNum,
                     int groupId) {
    contacts.field("UserNum").setAsInteger(userNum);
    contacts.field("GroupID").setAsInteger(groupId);
    const std::pair<const char*, const QString*> texts[] = {
        {"UserName", &record.UserName},
        {"EMail", &record.Email},
        {"CorpHomePage", &record.CorpHomePage},
        {"PersonMobilePhone", &record.PersonMobilePhone},
        {"CorpName", &record.CorpName},
        {"CorpAddress", &record.CorpAddress},
        {"CorpPhone1", &record.CorpPhone1},
        {"CorpPhone2", &record.CorpPhone2},
        {"CorpFax", &record.CorpFax},
        {"HomeZipCode", &record.HomeZipCode},
        {"HomePhone1", &record.HomePhone1},
        {"HomePhone2", &record.HomePhone2},
        {"Remark", &record.Remark}};
    // All thirteen texts are written, so a text the entry did not supply goes in as an empty
    // string.
    for (const auto& [field, text] : texts) contacts.field(field).setAsString(*text);
    if (const QDate birth = birthDateOf(record.BirthDate); birth.isValid())
        contacts.field("PersonBirth").setAsDate(birth);
    // Sex 0, or any other code, leaves PersonSex untouched; for example, a record Sex of 2 is
    // written as kMale.
    if (record.Sex == kWabGenderMale)
        contacts.field("PersonSex").setAsInteger(kMale);
    else if (record.Sex == kWabGenderFemale)
        contacts.field("PersonSex").setAsInteger(kFemale);
    // Runs last, once every text column of the row has been filled.
    StampPinyin(contacts);
}

}  // namespace pelmora::contacts
