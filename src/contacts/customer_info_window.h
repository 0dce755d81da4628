#pragma once
// The address book TFm_CustomerInfo "通讯录管理", a modal window opened by ShowCustomerInfo from
// the main window's menu, tool bar and navigator. On the left " 通讯录分组" over the group tree
// (dxDBTreeView1; nodes renamed in place, dragged onto other groups, the Delete key asking as
// "删除组" does); on the right the search line (Edt_Search, "快速检索" Btn_Search), the contact
// list (dxDBGrid1, every second row in #EEEEEE, contacts dragged from it onto a group) and the
// 27 letter tabs (TabSet1: "全", "A" … "Z"). The tool bar (ToolBar1) holds "添加组" twice (hints
// "添加同级" and "添加下级"), "删除组", "添加(&A)", "删除(&D)", "修改(&E) ", "导入(&I)" with its
// drop-down "导入Wab文件(*.Wab)" and "导入Excel文件(*.Xls)", "导出(&O)", the hidden "查询(&F)",
// "设置(&S)", "显示全部", "打印(&P)" and "退出(&X)". The list's menu (PopupMenu1) and the tree's
// (PopupMenu2) offer the commands the description of address_book.h gives. The list's column
// layout is kept in "AddressBook.Ini" of the settings folder.

#include <QDialog>
#include <vector>

#include "contacts/address_book.h"

class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;

namespace pelmora::ui {
class DataSource;
class DBTreeView;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::contacts {

inline constexpr char kAddressBookLayoutFile[] = "AddressBook.Ini";

// Shown when a .wab file was chosen: no reader of those files exists on this system.
inline const QString kWabNotReadable = QStringLiteral(
    "本系统无法读取Wab地址本文件(*.wab)。\n请在原来的程序中把联系人导出为Excel或CSV文件，"
    "再用“导入Excel文件”导入。");

class TFm_CustomerInfo final : public QDialog {
    Q_OBJECT
public:
    // Opens the logged-in user's address book.
    explicit TFm_CustomerInfo(QWidget* parent = nullptr);
    ~TFm_CustomerInfo() override;

    AddressBook& book() { return book_; }
    ui::DBTreeView* groupTree() const { return groupTree_; }
    ui::TdxDBGrid* contactGrid() const { return contactGrid_; }
    // The RecordIDs of the selected contacts, in the order they were selected.
    std::vector<int> selectedContacts();

protected:
    // The first showing lists the current group and applies the colours and the stored layout.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildGroupSide(QWidget* side);
    void buildContactSide(QWidget* side);
    void refreshOwnFieldCaptions();
    void onGroupChosen(const QString& key);
    void onLetterClicked(int index);
    void onSearchClicked();
    void onSearchPromptClicked();
    void onShowAllClicked();
    void onAddGroupClicked();
    void onAddSubGroupClicked();
    void addGroup(AddressBook::GroupLevel level);
    void onRenameGroupClicked();
    void onDeleteGroupClicked();
    void onMoveToRootClicked();
    bool onContactsDropped(const std::vector<int>& recordIds, const QString& groupKey);
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void openEditor();
    void onImportWabClicked();
    void onImportExcelClicked();
    void onExportClicked();
    void onFieldNamesClicked();
    void onPrintClicked();

    AddressBook book_;
    ui::DataSource* contactsSource_;
    ui::DataSource* groupsSource_;
    ui::DBTreeView* groupTree_ = nullptr;
    ui::TdxDBGrid* contactGrid_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTabBar* letterTabs_ = nullptr;
    QMenu* contactMenu_ = nullptr;
    QMenu* groupMenu_ = nullptr;
    QMenu* importMenu_ = nullptr;
    bool dragging_ = false;  // contacts are being dragged: choosing groups lists nothing
    bool shown_ = false;
};

// Creates the address book, shows it modally and frees it; the list's layout is stored when it
// closes.
void ShowCustomerInfo(QWidget* parent = nullptr);

}  // namespace pelmora::contacts
