/*
 * Implements the per-user list of rows edited one at a time. load fills the dataset with the
 * user's rows; append or edit puts one row into insert or edit state; post checks the required
 * fields and saves; cancel drops the pending change. The calculated RecID is taken from the
 * dataset's record number each time fields are calculated.
 */
#include "ledger/reference_list.h"

#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;

ReferenceList::ReferenceList(std::string table, std::vector<RequiredField> required, int userNum)
    : table_(std::move(table)), required_(std::move(required)), userNum_(userNum) {
    rows_.addCalculatedField("RecID", engine::FieldType::Integer);
    // RecID follows the row's position, so it changes when rows before it are removed.
    rows_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

std::unique_ptr<ReferenceList> ReferenceList::familyMembers(int userNum) {
    return std::make_unique<ReferenceList>(
        kFamilyMemberTable,
        std::vector<RequiredField>{{"NikeName", QStringLiteral("称谓不能为空，请输入！")},
                                   {"MemberName", QStringLiteral("姓名不能为空，请输入！")}},
        userNum);
}

std::unique_ptr<ReferenceList> ReferenceList::banks(int userNum) {
    return std::make_unique<ReferenceList>(
        kBankInfoTable,
        std::vector<RequiredField>{{"BankName", QStringLiteral("银行名称不能为空，请输入！")}},
        userNum);
}

bool ReferenceList::load() {
    return ui::LoadTable(rows_, table_, storage::UserFilter(userNum_)) &&
           rows_.active();
}

void ReferenceList::append() {
    if (!rows_.active()) return;
    // Any pending row is posted or dropped first, so at most one row is in insert state. The new
    // row carries the user's number so it matches the load filter next time.
    rows_.postOrDrop();
    rows_.append();
    rows_.field("UserNum").setAsInteger(userNum_);
}

bool ReferenceList::edit() {
    if (!rows_.active() || rows_.isEmpty()) return false;
    // A row already in edit or insert state is left as it is, and the call still returns true.
    if (rows_.state() == Dataset::State::Browse) rows_.edit();
    return true;
}

bool ReferenceList::post() {
    if (!rows_.active()) return false;
    const bool pending =
        rows_.state() == Dataset::State::Edit || rows_.state() == Dataset::State::Insert;
    // Only a pending row is checked and posted; the table is saved even when nothing was pending.
    // The first blank field in required_ order is reported, and the row stays pending so the user
    // can correct it.
    if (pending) {
        for (const RequiredField& r : required_) {
            if (rows_.field(r.field).asString().trimmed().isEmpty()) {
                platform::prompter().information(r.message);
                return false;
            }
        }
        rows_.post();
    }
    return ui::SaveTable(rows_, table_);
}

bool ReferenceList::postAndAppend() {
    if (!post()) return false;
    append();
    return true;
}

void ReferenceList::cancel() {
    if (rows_.state() == Dataset::State::Edit || rows_.state() == Dataset::State::Insert)
        rows_.cancel();
}

bool ReferenceList::remove() { return ui::DeleteCurrentAndSave(rows_, table_, true); }

}  // namespace pelmora::ledger
