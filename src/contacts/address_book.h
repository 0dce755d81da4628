#pragma once
// A user's address book: his contacts (CustomerInfo), filed in a tree of groups
// (CustomerGroup, by ParentGroupID, 0 at the top), the captions of his own fields
// (CustomerFieldName) and the sexes (SexDic). The list holds one load of contacts at a time: a
// group's own contacts (not those of its sub-groups), the contacts under a letter of their
// pinyin keys, all of them, or the matches of a quick search. Every change is saved at once;
// a save that fails is reported by the table layer and leaves the data file as it was.
//
// The window (customer_info_window.h) binds its tree, list and editors to the datasets here and
// calls these operations; every message box goes through the prompter seam.

#include <QString>
#include <vector>

#include "contacts/contact_rules.h"
#include "engine/dataset.h"

namespace pelmora::contacts {

// The 27 letter tabs: "全", then "A" to "Z".
QStringList LetterTabs();
inline const QString kAllLetters = QStringLiteral("全");

inline const QString kNoGroupText = QStringLiteral("请先添加分组！");

class AddressBook {
public:
    explicit AddressBook(int userNum);
    AddressBook(const AddressBook&) = delete;
    AddressBook& operator=(const AddressBook&) = delete;

    int userNum() const { return userNum_; }
    // The list, with the calculated RecID (its position in the view, from 1) and the looked-up
    // SexName.
    engine::Dataset& contacts() { return contacts_; }
    engine::Dataset& groups() { return groups_; }
    engine::Dataset& fieldNames() { return fieldNames_; }
    engine::Dataset& sexes() { return sexes_; }

    // Loads the sexes, the user's own-field names and contacts, moves legacy addresses
    // (contact_rules.h; saved when any moved), then loads the user's groups. The list holds all
    // the user's contacts until one of the listings below. False when the contacts or the
    // groups cannot be read.
    bool open();

    // ---- groups
    bool hasGroups();
    // The GroupID of the current group; 0 when there is none.
    int currentGroupId();
    enum class GroupLevel { Sibling, Child };
    // The parent a new group gets: the current group's parent (Sibling) or the current group
    // (Child); 0 when the user has no group.
    int newGroupParent(GroupLevel level);
    // Appends the group {UserNum, ParentGroupID, GroupName (an empty name is taken), GroupType
    // 1, CreateDate today}, makes it current and saves. False when not saved (the group is
    // dropped again).
    bool addGroup(GroupLevel level, const QString& name);
    // "删除组": asks "您确定要删除当前节点吗?"; a group that holds contacts
    // ("该分组下有数据，该分组不能被删除！") or sub-groups
    // ("该分组下还有子分组，该分组不能被删除！") is kept; otherwise it is deleted and saved. False
    // when declined, refused or not saved.
    bool deleteGroup(int groupId);
    // "移到根组": the group's ParentGroupID becomes 0, saved.
    bool moveGroupToRoot(int groupId);
    // Saves the groups after the tree posted a rename or a move; when that fails the groups
    // are read again as stored.
    bool saveGroups();

    // ---- listing (each forgets the quick search's key)
    // The current group's own contacts; nothing happens when the user has no group.
    bool showCurrentGroup();
    bool showGroup(int groupId);
    // A letter tab: the contacts whose PYHeader is the letter, or all of them for "全".
    bool showLetter(const QString& tab);
    // "显示全部".
    bool showAll();
    // "快速检索": every contact of the user in which the key occurs (contact_rules.h); an empty
    // key lists them all. The list keeps the matches until the next listing.
    bool quickSearch(const QString& key);
    // Loads the list again with the filter it had.
    bool reloadList();

    // ---- contacts
    // "添加(&A)": without a group "请先添加分组！" and false; otherwise a new row {UserNum,
    // GroupID = the current group} in insert state.
    bool beginAdd();
    // "修改(&E)": false when the list is empty; with `selectedCount` of 2 or more
    // "请选择单条记录进行修改!" (warning) and false; otherwise the current row in edit state.
    bool beginEdit(int selectedCount);
    // "确定(&O)": the name must not be blank ("姓名不能为空，请输入！"); a pending row gets its
    // pinyin keys and is posted; then the list is saved. False when refused or not saved (the
    // row stays in the list, so that the user can try again).
    bool confirmContact();
    // "保存并添加(&A)": confirmContact(), then a new row {UserNum, GroupID = the current
    // group} in insert state.
    bool saveAndAdd();
    // "上一条(&P)" (-1) and "下一条(&N)" (1): a pending row is confirmed first (and the move
    // refused when that fails); then the list moves one row.
    bool step(int direction);
    // "取消(&C)": drops a pending row; changes a failed save left unsaved are dropped by
    // reading the list again, so that nothing unsaved can reach the file with a later save.
    void cancelContact();
    // "删除(&D)": asks "您确信要删除所选记录吗？" and deletes the contacts with these RecordIDs in
    // one save. False when there are none, declined or not saved (then the list is read again).
    bool deleteContacts(const std::vector<int>& recordIds);
    // Contacts dropped on a group: each of them (the user's, by RecordID) gets GroupID = the
    // group and its pinyin keys, in one save; then the list shows that group. False when
    // nothing moved or the save failed.
    bool moveContactsToGroup(const std::vector<int>& recordIds, int groupId);
    // The RecordID of the list's row at a view position.
    int recordIdAt(int viewPos);

    // ---- links of the current contact (the row being edited included)
    bool openHomePage();
    bool sendMail();

    // ---- the own fields
    // The caption of own field n (1 to 4): the user's FieldName n, or the default name when he
    // has none ("自定义字段一" …).
    QString ownFieldCaption(int n);
    // The names dialog: its row (appended with UserNum when the user has none) in edit state.
    bool beginFieldNames();
    // "确定(&O)": posts and saves. False when not saved.
    bool saveFieldNames();
    void cancelFieldNames();

private:
    bool load(const QString& filter);
    void quickSearchOff();
    bool saveContacts();
    void appendContact();
    bool pendingNameMissing();

    int userNum_;
    engine::Dataset contacts_, groups_, fieldNames_, sexes_;
    ContactSearch search_;
    bool searching_ = false;  // the list's record filter is on
    QString listFilter_;
};

}  // namespace pelmora::contacts
