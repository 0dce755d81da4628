#pragma once
// The rules of one contact (a CustomerInfo row) that every writer and reader of contacts
// follows: its pinyin keys, the move of a legacy address, the quick search over sixteen fields
// and the links a contact's home page and e-mail address open. Plain functions over datasets;
// nothing here shows a window.

#include <QString>
#include <array>
#include <string>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::contacts {

inline constexpr char kCustomerInfoTable[] = "CustomerInfo";
inline constexpr char kCustomerGroupTable[] = "CustomerGroup";
inline constexpr char kCustomerFieldNameTable[] = "CustomerFieldName";
inline constexpr char kSexDicTable[] = "SexDic";

// PersonSex codes (SexDic.SexNum). DO NOT CHANGE: stored in data files.
inline constexpr int kMale = 0;
inline constexpr int kFemale = 1;

// ---- pinyin keys
// PY is PinyinInitials of the name; PYHeader is PY's first character, a Latin letter always in
// upper case, so that "zhang san" files under "Z" as "Zhang San" does. Both empty for a name
// without initials.
struct PinyinKeys {
    QString py;
    QString header;
};
PinyinKeys ContactPinyin(const QString& name);

// Writes PY and PYHeader of the row being inserted or edited from its UserName. Every save of a
// contact calls it (the editor, an import, a move to another group), so every contact is listed
// under its letter.
void StampPinyin(engine::Dataset& contacts);

// ---- the legacy address
// Older versions kept the address in HomeAddress (120 bytes); the window shows CorpAddress (100
// bytes). A contact whose CorpAddress is empty and whose HomeAddress is not gets the address
// moved: CorpAddress takes as much as fits, cut on a character boundary, and what does not fit
// is added to the remark on a line of its own after kAddressRestNote; HomeAddress is emptied.
inline const QString kAddressRestNote = QStringLiteral("地址（续）：");
struct MovedAddress {
    QString corpAddress;
    QString remark;
};
// What the two fields become; `remark` is the contact's remark as it is.
MovedAddress MoveLegacyAddress(const QString& homeAddress, const QString& remark);
// Moves the address of every contact in the dataset's view that needs it (each posted);
// returns how many were changed. The dataset must be in browse state; its cursor moves.
int MigrateLegacyAddresses(engine::Dataset& contacts);

// ---- quick search
// The fields the quick search looks in, in order.
inline constexpr std::array<const char*, 16> kSearchFields = {
    "UserName",   "PersonMobilePhone", "EMail",   "CorpName",   "CorpAddress", "HomeZipCode",
    "CorpPhone1", "CorpPhone2",        "CorpFax", "HomePhone1", "HomePhone2",  "CorpHomePage",
    "PersonOICQ", "PersonMSN",         "Remark",  "PY"};

// A contact matches when the key occurs, letter case counting, in any of kSearchFields. An
// empty key matches every contact; a key with characters that no stored text can hold (outside
// GBK) matches none.
class ContactSearch {
public:
    explicit ContactSearch(const QString& key = {});
    bool empty() const { return key_.empty() && !impossible_; }
    // The dataset's current row (or the row a record filter is asked about).
    bool matches(engine::Dataset& contacts) const;

private:
    std::string key_;  // GBK
    bool impossible_ = false;
    // The positions of kSearchFields in the schema last asked about.
    mutable const void* fieldsOf_ = nullptr;
    mutable std::array<int, kSearchFields.size()> fields_{};
};

// True when the GBK text holds `key` starting on a character boundary.
bool ContainsGbk(std::string_view text, std::string_view key);

// ---- links
// What a contact's home page or e-mail address opens: only web addresses (http, https; an
// address without a scheme such as "www.example.com" is taken as http) and "mailto:" plus an
// e-mail address, never a file or a program.
struct ContactLink {
    QString url;      // the address to open; empty when nothing is opened
    QString problem;  // why the text is refused (a message for the user); empty when it is not
};
ContactLink HomePageLink(const QString& homePage);
ContactLink MailLink(const QString& email);
// Opens the link through the launcher seam: an empty text does nothing (false), a refused one
// and one the desktop cannot open are told as a warning.
bool OpenContactLink(const ContactLink& link, const QString& text);

}  // namespace pelmora::contacts
