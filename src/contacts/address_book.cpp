/*
 * Manages one user's address book over four datasets: the sex dictionary, the user's own field
 * captions, the contacts and the contact groups. open() must run first: it loads all four, runs
 * the legacy address migration and records the user filter as the current listing. The contact
 * listings reload the table by a filter text, which is kept for reloadList(). A quick search
 * instead installs a record filter, and any other listing removes it first. Group changes and
 * contact posts are saved to their tables at once; a failed save reloads the table and drops the
 * unsaved changes.
 */
#include "contacts/address_book.h"

#include <QStringList>
#include <unordered_set>

#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::contacts {

using engine::Dataset;

namespace {

// Both Edit and Insert count as a pending row that still needs a post or a cancel.
bool isEditing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// A value that is not an integer, such as a null ID, reads as 0, which is the same as root or "no
// group".
int intOf(const engine::Value& v) { return v.isInt() ? int(v.intValue()) : 0; }

const QString kDefaultFieldNames[] = {
    QStringLiteral("自定义字段一"), QStringLiteral("自定义字段二"), QStringLiteral("自定义字段三"),
    QStringLiteral("自定义字段四")};

}  // namespace

// Gives 27 tabs: kAllLetters first, then one tab for each letter from A to Z.
QStringList LetterTabs() {
    QStringList tabs{kAllLetters};
    for (char c = 'A'; c <= 'Z'; ++c) tabs << QString(QLatin1Char(c));
    return tabs;
}

AddressBook::AddressBook(int userNum) : userNum_(userNum) {
    contacts_.addCalculatedField("RecID", engine::FieldType::Integer);
    contacts_.addLookupField("SexName", engine::FieldType::String, 4, "PersonSex", &sexes_,
                             "SexNum", "SexName");
    // RecID is the row's position in the current view, not a stored key, so it is renumbered
    // whenever the listing changes.
    contacts_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

bool AddressBook::open() {
    const QString mine = storage::UserFilter(userNum_);
    // The sex dictionary is loaded unfiltered; the other tables are limited to this user.
    ui::ShowTable(sexes_, kSexDicTable, QString());
    ui::ShowTable(fieldNames_, kCustomerFieldNameTable, mine);
    // If the contacts cannot be loaded, open() returns before the groups are loaded, and
    // listFilter_ is left as it was.
    if (!ui::LoadTable(contacts_, kCustomerInfoTable, mine) || !contacts_.active())
        return false;
    listFilter_ = mine;
    // The contacts are saved only when the migration changed at least one row.
    if (MigrateLegacyAddresses(contacts_) > 0) saveContacts();
    return ui::LoadTable(groups_, kCustomerGroupTable, mine) && groups_.active();
}

// ---------------------------------------------------------------- groups

bool AddressBook::hasGroups() { return groups_.active() && !groups_.isEmpty(); }

int AddressBook::currentGroupId() {
    // A group row still being inserted has no saved GroupID, so it counts as 0, the same as having
    // no groups.
    if (!hasGroups() || groups_.state() == Dataset::State::Insert) return 0;
    return groups_.field("GroupID").asInteger();
}

int AddressBook::newGroupParent(GroupLevel level) {
    if (!hasGroups()) return 0;
    // Example: for a current group 5 whose parent is 2, Child gives 5 and any other level gives 2,
    // so the new group becomes a sibling of group 5.
    return level == GroupLevel::Child ? currentGroupId()
                                      : groups_.field("ParentGroupID").asInteger();
}

bool AddressBook::addGroup(GroupLevel level, const QString& name) {
    if (!groups_.active()) return false;
    // The parent is read before postOrDrop and append, because the append moves the cursor away
    // from the current group.
    const int parent = newGroupParent(level);
    groups_.postOrDrop();
    groups_.append();
    groups_.field("UserNum").setAsInteger(userNum_);
    groups_.field("ParentGroupID").setAsInteger(parent);
    groups_.field("GroupName").setAsString(name);
    groups_.field("GroupType").setAsInteger(1);
    groups_.field("CreateDate").setAsDate(platform::clock().today());
    groups_.post();
    return saveGroups();
}

bool AddressBook::deleteGroup(int groupId) {
    if (!hasGroups() || !groups_.locate("GroupID", engine::Value(groupId))) return false;
    if (!platform::prompter().confirm(QStringLiteral("您确定要删除当前节点吗?"))) return false;
    Dataset members;
    // Membership is checked against the stored table rather than the current listing, so contacts
    // that the current filter hides still block the deletion.
    if (!ui::LoadMatchingRows(
            members, kCustomerInfoTable,
            storage::UserFilter(userNum_) + QStringLiteral(" And GroupID=%1").arg(groupId)) ||
        !members.active())
        return false;
    if (!members.isEmpty()) {
        platform::prompter().information(QStringLiteral("该分组下有数据，该分组不能被删除！"));
        return false;
    }
    const int parentField = groups_.fieldIndex("ParentGroupID");
    // Any group whose ParentGroupID equals groupId is a child, and one child is enough to refuse
    // the deletion.
    for (int pos = 0; pos < groups_.recordCount(); ++pos) {
        if (intOf(groups_.valueAt(pos, parentField)) == groupId) {
            platform::prompter().information(
                QStringLiteral("该分组下还有子分组，该分组不能被删除！"));
            return false;
        }
    }
    if (!groups_.locate("GroupID", engine::Value(groupId))) return false;
    groups_.del();
    return saveGroups();
}

bool AddressBook::moveGroupToRoot(int groupId) {
    if (!hasGroups() || !groups_.locate("GroupID", engine::Value(groupId))) return false;
    // A group that is already at the root returns true without any edit or save.
    if (groups_.field("ParentGroupID").asInteger() == 0) return true;
    groups_.edit();
    groups_.field("ParentGroupID").setAsInteger(0);
    groups_.post();
    return saveGroups();
}

bool AddressBook::saveGroups() {
    if (!groups_.active()) return false;
    groups_.postOrDrop();
    // When the save fails, the groups are reloaded from the table for this user, which discards
    // the unsaved edits.
    if (ui::SaveTable(groups_, kCustomerGroupTable)) return true;
    ui::ShowTable(groups_, kCustomerGroupTable, storage::UserFilter(userNum_));
    return false;
}

// ---------------------------------------------------------------- listing

bool AddressBook::load(const QString& filter) {
    // listFilter_ is stored even when the load fails, so reloadList() retries the same filter.
    listFilter_ = filter;
    return ui::LoadTable(contacts_, kCustomerInfoTable, filter) && contacts_.active();
}

bool AddressBook::reloadList() { return load(listFilter_); }

bool AddressBook::showCurrentGroup() {
    const int group = currentGroupId();
    // With group 0 (no groups, or a group being inserted) the listing is left as it is and the
    // result is true.
    return group == 0 || showGroup(group);
}

bool AddressBook::showGroup(int groupId) {
    if (searching_) quickSearchOff();
    return load(storage::UserFilter(userNum_) + QStringLiteral(" And GroupID=%1").arg(groupId));
}

bool AddressBook::showLetter(const QString& tab) {
    if (searching_) quickSearchOff();
    if (tab == kAllLetters) return load(storage::UserFilter(userNum_));
    return load(storage::UserFilter(userNum_) + QStringLiteral(" And PYHeader=") +
                storage::QuotedFilterText(tab));
}

bool AddressBook::showAll() {
    if (searching_) quickSearchOff();
    return load(storage::UserFilter(userNum_));
}

bool AddressBook::quickSearch(const QString& key) {
    // The table is loaded by the user filter alone, and the record filter then decides which rows
    // are shown. searching_ makes the next listing call remove this filter.
    search_ = ContactSearch(key);
    searching_ = true;
    contacts_.setOnFilterRecord([this](Dataset& ds) { return search_.matches(ds); });
    return load(storage::UserFilter(userNum_));
}

// The record filter is taken off again, so that the other listings load by their filter texts
// alone (which lets a reload reuse what the table's chunks remember of them).
void AddressBook::quickSearchOff() {
    searching_ = false;
    search_ = ContactSearch();
    contacts_.setOnFilterRecord({});
}

// ---------------------------------------------------------------- contacts

int AddressBook::recordIdAt(int viewPos) {
    // A position outside the view, or an inactive dataset, gives 0.
    if (!contacts_.active() || viewPos < 0 || viewPos >= contacts_.recordCount()) return 0;
    return intOf(contacts_.valueAt(viewPos, contacts_.fieldIndex("RecordID")));
}

void AddressBook::appendContact() {
    const int group = currentGroupId();
    contacts_.append();
    contacts_.field("UserNum").setAsInteger(userNum_);
    // With group 0 the new contact's GroupID is left unset.
    if (group) contacts_.field("GroupID").setAsInteger(group);
}

bool AddressBook::beginAdd() {
    if (!contacts_.active()) return false;
    if (!hasGroups()) {
        platform::prompter().information(kNoGroupText);
        return false;
    }
    // Any pending row is posted or dropped before the new row is appended.
    contacts_.postOrDrop();
    appendContact();
    return true;
}

bool AddressBook::beginEdit(int selectedCount) {
    if (!contacts_.active() || contacts_.isEmpty()) return false;
    // Two or more selected rows are refused; 0 or 1 edits the current row.
    if (selectedCount >= 2) {
        platform::prompter().warning(QStringLiteral("请选择单条记录进行修改!"));
        return false;
    }
    if (contacts_.state() == Dataset::State::Browse) contacts_.edit();
    return true;
}

bool AddressBook::pendingNameMissing() {
    // The name is checked only while a row is pending, and a name made only of whitespace counts
    // as empty.
    if (!isEditing(contacts_) || !contacts_.field("UserName").asString().trimmed().isEmpty())
        return false;
    platform::prompter().information(QStringLiteral("姓名不能为空，请输入！"));
    return true;
}

bool AddressBook::saveContacts() { return ui::SaveTable(contacts_, kCustomerInfoTable); }

bool AddressBook::confirmContact() {
    if (!contacts_.active() || pendingNameMissing()) return false;
    if (isEditing(contacts_)) {
        // The pinyin is stamped before the post, so the saved row carries it.
        StampPinyin(contacts_);
        contacts_.post();
    }
    // The table is saved even when no row was pending.
    return saveContacts();
}

bool AddressBook::saveAndAdd() {
    if (!confirmContact()) return false;
    appendContact();
    return true;
}

bool AddressBook::step(int direction) {
    if (!contacts_.active()) return false;
    // Moving away from a pending row first confirms it; if the confirm fails, the cursor stays on
    // that row.
    if (isEditing(contacts_) && !confirmContact()) return false;
    if (direction < 0)
        contacts_.prior();
    else
        contacts_.next();
    return true;
}

void AddressBook::cancelContact() {
    if (!contacts_.active()) return;
    if (isEditing(contacts_)) contacts_.cancel();
    // If unsaved changes remain after the cancel, the current listing is reloaded to drop them.
    if (contacts_.hasChanges()) reloadList();
}

bool AddressBook::deleteContacts(const std::vector<int>& recordIds) {
    if (!contacts_.active() || recordIds.empty()) return false;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除所选记录吗？"))) return false;
    contacts_.postOrDrop();
    // Duplicate IDs collapse in the set, and each row is tested against it once.
    const std::unordered_set<int> doomed(recordIds.begin(), recordIds.end());
    contacts_.deleteRowsWhere(
        [&](Dataset& row) { return doomed.count(row.field("RecordID").asInteger()) > 0; });
    if (saveContacts()) return true;
    // On a failed save the listing is reloaded, so the deleted rows appear again.
    reloadList();
    return false;
}

bool AddressBook::moveContactsToGroup(const std::vector<int>& recordIds, int groupId) {
    if (recordIds.empty() || groupId == 0) return false;
    // All of the user's rows are loaded separately, so IDs outside the current listing are still
    // found. valueAt is 0-based while setRecNo is 1-based, hence pos + 1.
    Dataset moved;
    if (!ui::LoadMatchingRows(moved, kCustomerInfoTable,
                                   storage::UserFilter(userNum_)) ||
        !moved.active())
        return false;
    const std::unordered_set<int> wanted(recordIds.begin(), recordIds.end());
    const int idField = moved.fieldIndex("RecordID");
    int count = 0;
    for (int pos = 0; pos < moved.recordCount(); ++pos) {
        if (!wanted.count(intOf(moved.valueAt(pos, idField)))) continue;
        moved.setRecNo(pos + 1);
        moved.edit();
        moved.field("GroupID").setAsInteger(groupId);
        StampPinyin(moved);
        moved.post();
        ++count;
    }
    // When no ID matched, nothing is saved and the result is false; on success the target group is
    // shown.
    if (count == 0 || !ui::SaveTable(moved, kCustomerInfoTable)) return false;
    return showGroup(groupId);
}

bool AddressBook::openHomePage() {
    // An empty dataset in browse state has no current row; a row being inserted still counts.
    if (!contacts_.active() || (!isEditing(contacts_) && contacts_.isEmpty())) return false;
    const QString text = contacts_.field("CorpHomePage").asString();
    return OpenContactLink(HomePageLink(text), text);
}

bool AddressBook::sendMail() {
    if (!contacts_.active() || (!isEditing(contacts_) && contacts_.isEmpty())) return false;
    const QString text = contacts_.field("EMail").asString();
    return OpenContactLink(MailLink(text), text);
}

// ---------------------------------------------------------------- own fields

QString AddressBook::ownFieldCaption(int n) {
    // Only 1 to 4 are valid. An empty table or a blank stored name falls back to the default, for
    // example n = 2 gives "自定义字段二".
    if (n < 1 || n > 4) return {};
    if (fieldNames_.active() && !fieldNames_.isEmpty()) {
        const QString name = fieldNames_.field("FieldName" + std::to_string(n)).asString();
        if (!name.isEmpty()) return name;
    }
    return kDefaultFieldNames[n - 1];
}

bool AddressBook::beginFieldNames() {
    if (!fieldNames_.active()) return false;
    // An empty table gets a new row stamped with the user's number; otherwise the first row is
    // edited.
    if (fieldNames_.isEmpty()) {
        fieldNames_.append();
        fieldNames_.field("UserNum").setAsInteger(userNum_);
        return true;
    }
    fieldNames_.first();
    if (fieldNames_.state() == Dataset::State::Browse) fieldNames_.edit();
    return true;
}

bool AddressBook::saveFieldNames() {
    if (!fieldNames_.active()) return false;
    if (isEditing(fieldNames_)) fieldNames_.post();
    return ui::SaveTable(fieldNames_, kCustomerFieldNameTable);
}

void AddressBook::cancelFieldNames() {
    if (!fieldNames_.active()) return;
    if (isEditing(fieldNames_)) fieldNames_.cancel();
    // If unsaved changes remain after the cancel, the table is reloaded for this user.
    if (fieldNames_.hasChanges())
        ui::ShowTable(fieldNames_, kCustomerFieldNameTable, storage::UserFilter(userNum_));
}

}  // namespace pelmora::contacts
