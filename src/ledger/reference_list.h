#pragma once
// The user's family members (FamilyMember) and banks (BankInfo): a list of the user's rows with
// a calculated position RecID (序号), edited one row at a time through an editor that checks its
// required fields, and saved at once.

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::ledger {

inline constexpr char kFamilyMemberTable[] = "FamilyMember";
inline constexpr char kBankInfoTable[] = "BankInfo";

struct RequiredField {
    const char* field;
    QString message;  // shown as information when the trimmed text is empty
};

class ReferenceList {
public:
    ReferenceList(std::string table, std::vector<RequiredField> required, int userNum);

    // The member list: 称谓 and 姓名 required.
    static std::unique_ptr<ReferenceList> familyMembers(int userNum);
    // The bank list: 银行名称 required.
    static std::unique_ptr<ReferenceList> banks(int userNum);

    // Loads the user's rows ("UserNum=" + user). False when the table cannot be read.
    bool load();
    engine::Dataset& dataSet() { return rows_; }
    const std::string& table() const { return table_; }

    // "添加(&A)": a new row carrying the user's number, in insert state.
    void append();
    // "修改(&E) ": puts the current row in edit state; false when the list is empty.
    bool edit();
    // Checks the required fields of the row being edited (the first blank one is reported);
    // then posts it and saves the table. False when a check failed or nothing could be saved.
    bool post();
    // post(), then append() on success.
    bool postAndAppend();
    // Drops a pending insert or edit.
    void cancel();
    // "删除(&D)": asks "您确信要删除当前记录吗？", deletes the current row and saves.
    bool remove();

private:
    std::string table_;
    std::vector<RequiredField> required_;
    int userNum_;
    engine::Dataset rows_;
};

}  // namespace pelmora::ledger
