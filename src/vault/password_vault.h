#pragma once
// The password vault of a user: the groups (PassGroup, a tree by ParentGroupID) and the entries
// (PassManage, each in one group; the table has no user number, an entry belongs to the user who
// owns its group). Every password is stored enciphered (vault_cipher.h) with the vault key
// (GetVaultKey); everything else in plain text.
//
// The entry list shows the entries of the current group, narrowed by the search texts while any
// of them is set; a search with a text set lists the entries of all the user's groups.

#include <QString>
#include <QStringList>
#include <set>

#include "engine/dataset.h"

namespace pelmora::tools {

inline constexpr char kPassGroupTable[] = "PassGroup";
inline constexpr char kPassManageTable[] = "PassManage";
// PassManage.PassWord holds 50 characters: the hexadecimal text of at most 25 bytes.
inline constexpr int kMaxPasswordBytes = 25;

// Empty when the password can be stored as typed; otherwise the message that refuses it (too
// many GBK bytes, or characters GBK cannot hold). Passwords are never cut.
QString StoredPasswordProblem(const QString& password);

// The three search texts of the vault window. An entry passes when every non-empty text occurs
// in its field, letter case counting.
struct VaultSearch {
    QString title;    // in Title
    QString account;  // in UserName
    QString address;  // in PageAddress

    bool isEmpty() const { return title.isEmpty() && account.isEmpty() && address.isEmpty(); }
    bool matches(const QString& entryTitle, const QString& userName,
                 const QString& pageAddress) const;
};

class PasswordVault {
public:
    explicit PasswordVault(int userNum);
    PasswordVault(const PasswordVault&) = delete;
    PasswordVault& operator=(const PasswordVault&) = delete;

    engine::Dataset& groups() { return groups_; }
    engine::Dataset& entries() { return entries_; }

    // Loads the user's groups ("UserNum=" + user); a user without groups gets one "新类别",
    // which is saved. Then lists the entries of the first group. False when PassGroup cannot be
    // read (nothing can be added then).
    bool open();
    bool hasGroups() { return groups_.active() && !groups_.isEmpty(); }
    // The RecordID of the current group; 0 when there is none.
    int currentGroupId();

    // ---- groups
    // "添加子节点": a group "新类别" below the current one (at the top without one), saved.
    // "添加同级节点": beside the current one. False when the groups are not open.
    bool addChildGroup();
    bool addSiblingGroup();
    // Saves the groups after the tree posted a rename or a move.
    bool saveGroups();
    // The group and every group below it (parents before their children); empty for an
    // unknown group.
    std::vector<int> groupBranch(int groupId);
    // "删除节点": after "您确定要删除当前节点吗?", deletes the group, every group below it and
    // every entry of those groups (also entries a search hides) in one unit of work; then lists the
    // entries of the group that is current afterwards. False when declined, unknown or not
    // saved (then both tables are read again, as they are stored).
    bool deleteGroup(int groupId);

    // ---- the entry list
    // Lists the entries of the current group (with the search texts), or of all the user's
    // groups while a search text is set. False when PassManage cannot be read.
    bool listEntries();
    // "确定" of the search dialog: keeps the texts and lists the entries again.
    bool search(const VaultSearch& texts);
    const VaultSearch& searchTexts() const { return search_; }

    // ---- entries
    // " 添加(&A)": a new entry in the current group, AddDate now, in insert state. False without
    // an open list or a group.
    bool beginAdd();
    // "修改(&E)": the current entry in edit state; its deciphered password into `password`.
    // False when no entry is shown.
    bool beginEdit(QString& password);
    // "确定(&O)" of the editor: refuses an empty title ("请填写标题！") and a password that cannot
    // be stored (StoredPasswordProblem); otherwise stores the password enciphered, posts the
    // entry and saves PassManage. False when refused or not saved.
    bool saveEntry(const QString& password);
    // Drops a pending insert or edit.
    void cancelEntry();
    // "删除(&D)": the current entry after "您确信要删除当前记录吗？".
    bool deleteEntry();
    // "打开网站": opens the current entry's PageAddress when it has one.
    bool openSite();
    // The current entry's password, deciphered; empty when none is shown.
    QString currentPassword();

private:
    bool saveGroupRow();
    bool appendGroup(int parentId);
    QString entryFilter();
    void reload();

    int userNum_;
    engine::Dataset groups_;
    engine::Dataset entries_;
    VaultSearch search_;
};

}  // namespace pelmora::tools
