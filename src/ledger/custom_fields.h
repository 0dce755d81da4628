#pragma once
// The user's five custom fields of the ledger (table CustomSet, at most one row per user): each
// with a caption, whether it is shown and whether it holds text or numbers. The values live in
// the entries' CustomField1 ... CustomField5 as text whatever the type; a number field only
// makes the ledger's footer and the summaries add its values up.

#include <QString>
#include <array>

namespace pelmora::ledger {

inline constexpr int kCustomFieldCount = 5;
// Type codes stored in CustomSet.Type1 ... Type5. DO NOT CHANGE: stored in data files.
inline constexpr int kCustomFieldText = 1;
inline constexpr int kCustomFieldNumber = 2;

struct CustomFieldSetting {
    QString name;
    bool visible = false;  // Visible = 1; 0 and empty are hidden
    int type = kCustomFieldText;  // empty counts as text
};

struct CustomFieldSettings {
    bool exists = false;  // the user has a CustomSet row
    std::array<CustomFieldSetting, kCustomFieldCount> fields{};
    int shownCount() const;
};

// The user's row; `exists` false (every field hidden) when he has none or the table cannot be read.
CustomFieldSettings LoadCustomFieldSettings(int userNum);
// Writes the user's row, creating it when he has none. False when the table could not be
// written (the user has been told).
bool SaveCustomFieldSettings(int userNum, const CustomFieldSettings& settings);

}  // namespace pelmora::ledger
