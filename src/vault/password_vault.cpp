/*
 * Keeps one user's password groups and entries as two datasets and carries out the vault actions.
 * Groups load on open. The entry list is reloaded with a text condition built from the current
 * group, or from every group while a search text is set, and the dataset's record filter then
 * applies the search texts row by row. Group changes and entry saves write their table at once,
 * and a group delete writes both tables inside one unit of work.
 */
#include "vault/password_vault.h"

#include <map>

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "vault/vault_cipher.h"

namespace pelmora::tools {

using engine::Dataset;

namespace {

const QString kNewGroupName = QStringLiteral("新类别");

bool editing(const Dataset& ds) {
    return ds.state() == Dataset::State::Edit || ds.state() == Dataset::State::Insert;
}

// Integer key fields; null reads 0.
int intOf(const engine::Value& v) { return v.isInt() ? int(v.intValue()) : 0; }

}  // namespace

QString StoredPasswordProblem(const QString& password) {
    // A character GBK cannot hold does not survive the round trip, so a changed text means the
    // password would be stored altered.
    const std::string bytes = gbk::fromUnicode(password);
    if (gbk::toUnicode(bytes) != password)
        return QStringLiteral("密码中含有无法保存的字符，请修改密码！");
    // Counts GBK bytes, not characters: 12 Chinese characters and one letter make 25 bytes and
    // pass; 13 Chinese characters make 26 and are refused.
    if (int(bytes.size()) > kMaxPasswordBytes)
        return QStringLiteral("密码不能超过%1个字节（一个汉字占两个字节），请缩短密码！")
            .arg(kMaxPasswordBytes);
    return {};
}

bool VaultSearch::matches(const QString& entryTitle, const QString& userName,
                          const QString& pageAddress) const {
    // An empty text is contained in every string, so an unset field lets every row through; "mail"
    // matches "Gmail" but not "MAIL".
    return entryTitle.contains(title, Qt::CaseSensitive) &&
           userName.contains(account, Qt::CaseSensitive) &&
           pageAddress.contains(address, Qt::CaseSensitive);
}

PasswordVault::PasswordVault(int userNum) : userNum_(userNum) {
    entries_.addCalculatedField("RecID", engine::FieldType::Integer);
    // RecID is the row's position in the list, recomputed whenever the fields are calculated.
    entries_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    // The filter reads search_ each time a row is filtered, so search() sets it before the list is
    // loaded again.
    entries_.setOnFilterRecord([this](Dataset& ds) {
        return search_.matches(ds.field("Title").asString(), ds.field("UserName").asString(),
                               ds.field("PageAddress").asString());
    });
}

bool PasswordVault::open() {
    if (!ui::LoadTable(groups_, kPassGroupTable, storage::UserFilter(userNum_)) ||
        !groups_.active())
        return false;
    // The new group is saved at once, so the entry list has a group to work with.
    if (groups_.isEmpty()) appendGroup(0);
    groups_.first();
    listEntries();
    return true;
}

int PasswordVault::currentGroupId() {
    // A group row still being inserted does not count as the current group.
    if (!hasGroups() || groups_.state() == Dataset::State::Insert) return 0;
    return groups_.field("RecordID").asInteger();
}

bool PasswordVault::appendGroup(int parentId) {
    if (!groups_.active()) return false;
    groups_.postOrDrop();
    groups_.append();
    groups_.field("UserNum").setAsInteger(userNum_);
    groups_.field("ParentGroupID").setAsInteger(parentId);
    groups_.field("GroupName").setAsString(kNewGroupName);
    groups_.post();
    return saveGroups();
}

bool PasswordVault::addChildGroup() { return appendGroup(currentGroupId()); }

bool PasswordVault::addSiblingGroup() {
    // The sibling shares the current group's parent; with no groups it goes to the top level
    // (parent 0).
    const int parent = hasGroups() ? groups_.field("ParentGroupID").asInteger() : 0;
    return appendGroup(parent);
}

bool PasswordVault::saveGroups() { return ui::SaveTable(groups_, kPassGroupTable); }

std::vector<int> PasswordVault::groupBranch(int groupId) {
    if (!groups_.active()) return {};
    const int idField = groups_.fieldIndex("RecordID");
    const int parentField = groups_.fieldIndex("ParentGroupID");
    // Maps each parent id to its children, read by position from every loaded row.
    std::multimap<int, int> children;
    bool known = false;
    for (int pos = 0; pos < groups_.recordCount(); ++pos) {
        const int id = intOf(groups_.valueAt(pos, idField));
        children.emplace(intOf(groups_.valueAt(pos, parentField)), id);
        known = known || id == groupId;
    }
    if (!known) return {};
    std::vector<int> branch{groupId};
    std::set<int> seen{groupId};
    // Breadth first: branch grows while it is walked, and seen keeps each group listed once even
    // if parent links loop. For groups 1 (parent 0), 2 (parent 1) and 3 (parent 2), groupBranch(1)
    // gives 1, 2, 3.
    for (size_t at = 0; at < branch.size(); ++at) {
        const auto [from, to] = children.equal_range(branch[at]);
        for (auto it = from; it != to; ++it)
            if (seen.insert(it->second).second) branch.push_back(it->second);
    }
    return branch;
}

bool PasswordVault::deleteGroup(int groupId) {
    const std::vector<int> branch = groupBranch(groupId);
    storage::DataFile* file = storage::containerDataSet();
    // Nothing is asked or deleted unless the group is known and both the data file and the entry
    // list are open.
    if (branch.empty() || !file || !entries_.active()) return false;
    if (!platform::prompter().confirm(QStringLiteral("您确定要删除当前节点吗?"))) return false;
    const std::set<int> doomed(branch.begin(), branch.end());

    // Any pending edit is finished or dropped first, then the rows whose key is in the branch are
    // removed.
    auto deleteRows = [&doomed](Dataset& ds, const char* field) {
        ds.postOrDrop();
        ds.deleteRowsWhere([&](Dataset& row) { return doomed.count(row.field(field).asInteger()) > 0; });
    };
    // Every entry of the branch, including the ones the list does not show.
    entries_.setFiltered(false);
    deleteRows(entries_, "GroupID");
    // Entries are removed before their groups.
    deleteRows(groups_, "RecordID");

    bool saved = false;
    {
        storage::UnitOfWork unit(*file);
        // Both tables are saved inside the unit and committed together; a failed save or commit
        // leaves saved false.
        if (ui::SaveTable(entries_, kPassManageTable) &&
            ui::SaveTable(groups_, kPassGroupTable)) {
            saved = unit.commit().isOk();
            if (!saved)
                platform::prompter().error(QStringLiteral("数据保存失败，删除没有写入数据文件。"));
        }
    }
    if (!saved) {
        // Reads the tables back from storage, so the window shows what was actually written.
        reload();
        return false;
    }
    groups_.first();
    listEntries();
    return true;
}

void PasswordVault::reload() {
    ui::ShowTable(groups_, kPassGroupTable, storage::UserFilter(userNum_));
    listEntries();
}

QString PasswordVault::entryFilter() {
    if (search_.isEmpty()) {
        const int group = currentGroupId();
        // With no current group, the condition " 1>2 " holds for no row, so the list is empty.
        return group ? QStringLiteral(" GroupID=%1").arg(group) : QStringLiteral(" 1>2 ");
    }
    QStringList ids;
    if (groups_.active()) {
        const int idField = groups_.fieldIndex("RecordID");
        for (int pos = 0; pos < groups_.recordCount(); ++pos)
            ids << QStringLiteral("GroupID=%1").arg(intOf(groups_.valueAt(pos, idField)));
    }
    // For groups 4 and 7 this gives " (GroupID=4 Or GroupID=7) ".
    return ids.isEmpty() ? QStringLiteral(" 1>2 ")
                         : QStringLiteral(" (%1) ").arg(ids.join(QStringLiteral(" Or ")));
}

bool PasswordVault::listEntries() {
    return ui::LoadTable(entries_, kPassManageTable, entryFilter()) && entries_.active();
}

bool PasswordVault::search(const VaultSearch& texts) {
    search_ = texts;
    return listEntries();
}

bool PasswordVault::beginAdd() {
    if (!entries_.active() || !hasGroups()) return false;
    // The group id is taken before the entry row is appended.
    const int group = currentGroupId();
    entries_.postOrDrop();
    entries_.append();
    entries_.field("GroupID").setAsInteger(group);
    entries_.field("AddDate").setAsQDateTime(platform::clock().now());
    return true;
}

QString PasswordVault::currentPassword() {
    if (!entries_.active() || entries_.isEmpty()) return {};
    return DecryptStoredText(entries_.field("PassWord").asString(), GetVaultKey());
}

bool PasswordVault::beginEdit(QString& password) {
    if (!entries_.active() || entries_.isEmpty()) return false;
    password = currentPassword();
    // Only a browsing entry is put into edit, so a pending insert or edit is kept as it is.
    if (entries_.state() == Dataset::State::Browse) entries_.edit();
    return true;
}

bool PasswordVault::saveEntry(const QString& password) {
    if (!editing(entries_)) return false;
    // The title is trimmed first, so a title of spaces only is refused like an empty one.
    if (entries_.field("Title").asString().trimmed().isEmpty()) {
        platform::prompter().information(QStringLiteral("请填写标题！"));
        return false;
    }
    if (const QString problem = StoredPasswordProblem(password); !problem.isEmpty()) {
        platform::prompter().information(problem);
        return false;
    }
    // Only the enciphered text reaches the field, and only after both checks have passed.
    entries_.field("PassWord").setAsString(EncryptStoredText(password, GetVaultKey()));
    entries_.post();
    return ui::SaveTable(entries_, kPassManageTable);
}

void PasswordVault::cancelEntry() {
    if (editing(entries_)) entries_.cancel();
}

bool PasswordVault::deleteEntry() {
    if (!entries_.active()) return false;
    return ui::DeleteCurrentAndSave(entries_, kPassManageTable, true);
}

bool PasswordVault::openSite() {
    if (!entries_.active() || entries_.isEmpty()) return false;
    const QString address = entries_.field("PageAddress").asString().trimmed();
    // False for an empty address or when the launcher cannot open it.
    return !address.isEmpty() && platform::launcher().openUrl(address);
}

}  // namespace pelmora::tools
