/*
 * Builds the address-book window: a tool bar above a splitter, with the group tree on the left
 * and, on the right, the contact grid with its search line and letter tabs. The constructor opens
 * the AddressBook for the current user and binds two DataSources to its contact and group sets.
 * The tree, the grid and the editor dialog all read and write through these sources, and the
 * destructor unbinds views first, then sources. Most actions forward to AddressBook, which decides
 * what the list shows (a group, a letter, a search, or everything). The window itself keeps only
 * the shown_ and dragging_ flags. The grid's saved layout is loaded on the first show and written
 * back only if that show happened.
 */
#include "contacts/customer_info_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "contacts/contact_exchange_dialogs.h"
#include "contacts/contact_report.h"
#include "contacts/customer_field_name_dialog.h"
#include "contacts/customer_info_edit_dialog.h"
#include "contacts/widgets/contact_drag.h"
#include "ledger/import_family_member_dialog.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/busy_cursor.h"
#include "ui/controls/db_tree.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/input_query.h"
#include "ui/named_widgets.h"

namespace pelmora::contacts {

namespace {

// Shading for odd-numbered rows; see the cell style hook.
const QColor kSecondRowColor(0xEE, 0xEE, 0xEE);
constexpr int kGroupSideWidth = 170;
constexpr int kTabBarSlack = 8;  // the style's margins beside the tabs
// Written as caption, a bar, then the pattern, for ChooseFileToOpen.
const QString kWabFilter = QStringLiteral("Outlook地址本文件(*.wab)|*.wab");

// The list's columns: field, caption, width.
struct ListColumn {
    const char* field;
    const char* caption;
    int width;
};
// The order here is the grid's column order. The four custom fields and the hidden columns are
// appended after these.
constexpr ListColumn kListColumns[] = {
    {"RecID", "序号", 40},
    {"UserName", "姓名", 70},
    {"SexName", "性别", 36},
    {"PersonBirth", "生日", 80},
    {"PersonMobilePhone", "手机", 95},
    {"CorpName", "单位名称", 120},
    {"CorpAddress", "地址", 150},
    {"HomeZipCode", "邮编", 55},
    {"CorpPhone1", "单位电话", 95},
    {"CorpPhone2", "单位电话2", 95},
    {"HomePhone1", "家庭电话", 95},
    {"HomePhone2", "家庭电话2", 95},
    {"CorpFax", "传真", 95},
    {"EMail", "EMail", 130},
    {"CorpHomePage", "主页", 130},
    {"PersonOICQ", "OICQ", 80},
    {"PersonMSN", "MSN", 110},
    {"Remark", "备注", 150},
};
// These fields are added as grid columns and then hidden, so the grid has them without showing
// them.
constexpr const char* kHiddenColumns[] = {
    "RecordID",    "GroupID", "PersonSex",   "PersonICQ", "HomeState", "HomeCity", "HomeFax",
    "HomeAddress", "CorpJob", "CorpZipCode", "UserNum",   "PY",        "PYHeader"};

// An empty hint leaves the tooltip unset. The two "添加组" buttons share a caption and differ only in
// their hints.
QToolButton* tool(QToolBar* bar, const char* name, const QString& caption,
                  const QString& hint = {}) {
    QToolButton* b = ui::AddNamedToolButton(bar, name, caption);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace

// The book is built for appState().CurrentUserNum, so the window shows the current user's contacts
// and groups.
TFm_CustomerInfo::TFm_CustomerInfo(QWidget* parent)
    : QDialog(parent, ui::kSizableDialogFlags | Qt::WindowMaximizeButtonHint),
      book_(appState().CurrentUserNum),
      contactsSource_(new ui::DataSource(this)),
      groupsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_CustomerInfo"));
    setWindowTitle(QStringLiteral("通讯录管理"));
    setFont(ui::FormFont());

    // The book is opened before its sets are bound and before the tree and grid are built on them.
    book_.open();
    contactsSource_->setDataSet(&book_.contacts());
    groupsSource_->setDataSet(&book_.groups());

    auto* splitter = ui::Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    auto* groupSide = new QWidget(splitter);
    auto* contactSide = new QWidget(splitter);
    // The contact side must be built before the widths are computed, because that is where
    // letterTabs_ is created.
    buildGroupSide(groupSide);
    buildContactSide(contactSide);
    splitter->setStretchFactor(1, 1);
    // Wide enough for every letter tab, so that none hides behind the tab bar's arrows.
    const int listWidth = std::max(690, letterTabs_->sizeHint().width() + kTabBarSlack);
    splitter->setSizes({kGroupSideWidth, listWidth});
    // The window width is the group side plus the handle plus the list, so the splitter sizes just
    // set fit exactly; the height is 560.
    resize(kGroupSideWidth + splitter->handleWidth() + listWidth, 560);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tool bar must exist before findChild looks it up by name on the next line.
    buildToolBar();
    layout->addWidget(findChild<QToolBar*>(QStringLiteral("ToolBar1")));
    layout->addWidget(splitter);
}

TFm_CustomerInfo::~TFm_CustomerInfo() {
    // Only a shown window has loaded the saved layout, so only then is it written back.
    if (shown_) contactGrid_->saveSysCfgLayout(QString::fromLatin1(kAddressBookLayoutFile));
    // Views are detached before their sources, and sources before the book's sets, which the book
    // still owns.
    contactGrid_->setDataSource(nullptr);
    groupTree_->setDataSource(nullptr);
    contactsSource_->setDataSet(nullptr);
    groupsSource_->setDataSet(nullptr);
}

void TFm_CustomerInfo::buildToolBar() {
    auto* bar = ui::Named(new QToolBar(this), "ToolBar1");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(tool(bar, "TB_AddGroup", QStringLiteral("添加组"), QStringLiteral("添加同级")),
            &QToolButton::clicked, this, &TFm_CustomerInfo::onAddGroupClicked);
    connect(tool(bar, "TB_AddSubGroup", QStringLiteral("添加组"), QStringLiteral("添加下级")),
            &QToolButton::clicked, this, &TFm_CustomerInfo::onAddSubGroupClicked);
    connect(tool(bar, "TB_DeleteGroup", QStringLiteral("删除组")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onDeleteGroupClicked);
    bar->addSeparator();
    connect(tool(bar, "TB_Add", QStringLiteral("添加(&A)")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onAddClicked);
    connect(tool(bar, "TB_Delete", QStringLiteral("删除(&D)")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onDeleteClicked);
    connect(tool(bar, "TB_Edit", QStringLiteral("修改(&E) ")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onEditClicked);
    bar->addSeparator();
    QToolButton* import = tool(bar, "TB_Import", QStringLiteral("导入(&I)"));
    importMenu_ = ui::Named(new QMenu(this), "PopupMenu3");
    ui::AddNamedMenuItem(importMenu_, "N_ImportWab", QStringLiteral("导入Wab文件(*.Wab)"), this,
                         &TFm_CustomerInfo::onImportWabClicked);
    ui::AddNamedMenuItem(importMenu_, "N_ImportExcel", QStringLiteral("导入Excel文件(*.Xls)"), this,
                         &TFm_CustomerInfo::onImportExcelClicked);
    import->setMenu(importMenu_);
    import->setPopupMode(QToolButton::MenuButtonPopup);
    // Clicking the button's main part imports a Wab file; its arrow opens the menu with both
    // choices.
    connect(import, &QToolButton::clicked, this, &TFm_CustomerInfo::onImportWabClicked);
    connect(tool(bar, "TB_Export", QStringLiteral("导出(&O)")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onExportClicked);
    // Hidden from view; the same prompt is also in the list's menu as "查询(&C)".
    connect(ui::AddHiddenToolButton(bar, "TB_Search", QStringLiteral("查询(&F)")),
            &QToolButton::clicked, this, &TFm_CustomerInfo::onSearchPromptClicked);
    connect(tool(bar, "TB_Setup", QStringLiteral("设置(&S)")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onFieldNamesClicked);
    connect(tool(bar, "TB_ShowAll", QStringLiteral("显示全部")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onShowAllClicked);
    connect(tool(bar, "TB_Print", QStringLiteral("打印(&P)")), &QToolButton::clicked, this,
            &TFm_CustomerInfo::onPrintClicked);
    bar->addSeparator();
    connect(tool(bar, "TB_Exit", QStringLiteral("退出(&X)")), &QToolButton::clicked, this,
            &QDialog::reject);
}

void TFm_CustomerInfo::buildGroupSide(QWidget* side) {
    auto* header = ui::Named(new QLabel(QStringLiteral(" 通讯录分组"), side), "Label1");
    // Each node is keyed by GroupID, hangs under ParentGroupID and shows GroupName from the groups
    // source.
    groupTree_ =
        ui::Named(new ui::DBTreeView(groupsSource_, "GroupID", "ParentGroupID", "GroupName", side),
                  "dxDBTreeView1");
    groupTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter turn the Delete key in the tree into a group delete.
    groupTree_->installEventFilter(this);
    groupTree_->expandAll();
    // Called both while hovering (dropping false) and on the drop. It accepts only data that
    // carries contact ids.
    groupTree_->setForeignDropHandler(
        [this](const QMimeData* data, const QString& key, bool dropping) {
            const std::vector<int> ids = ContactsFromMime(data);
            if (ids.empty()) return false;
            // While hovering, any non-empty id list is accepted; on the drop, the move's own
            // result decides.
            return !dropping || onContactsDropped(ids, key);
        });

    groupMenu_ = ui::Named(new QMenu(this), "PopupMenu2");
    ui::AddNamedMenuItem(groupMenu_, "N_AddSibling", QStringLiteral("添加同级分组"), this,
                         &TFm_CustomerInfo::onAddGroupClicked);
    ui::AddNamedMenuItem(groupMenu_, "N_AddChild", QStringLiteral("添加下级分组"), this,
                         &TFm_CustomerInfo::onAddSubGroupClicked);
    ui::AddNamedMenuItem(groupMenu_, "N_Rename", QStringLiteral("重命名"), this,
                         &TFm_CustomerInfo::onRenameGroupClicked);
    ui::AddNamedMenuItem(groupMenu_, "N_DeleteGroup", QStringLiteral("删除组"), this,
                         &TFm_CustomerInfo::onDeleteGroupClicked);
    ui::AddNamedMenuItem(groupMenu_, "N_MoveToRoot", QStringLiteral("移到根组"), this,
                         &TFm_CustomerInfo::onMoveToRootClicked);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(groupTree_);

    // The signal gives a point in viewport coordinates, so it is mapped from the viewport, not
    // from the tree.
    connect(groupTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        groupMenu_->popup(groupTree_->viewport()->mapToGlobal(at));
    });
    connect(groupTree_, &ui::DBTreeView::currentKeyChanged, this, &TFm_CustomerInfo::onGroupChosen);
    // A posted row, such as the result of an in-place rename, is saved to the book at once.
    connect(groupTree_, &ui::DBTreeView::rowPosted, this, [this] { book_.saveGroups(); });
}

void TFm_CustomerInfo::buildContactSide(QWidget* side) {
    searchEdit_ = ui::Named(new QLineEdit(side), "Edt_Search");
    searchButton_ = ui::NamedButton(side, "Btn_Search", QStringLiteral("快速检索"));
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(searchEdit_, 1);
    searchLine->addWidget(searchButton_);

    contactGrid_ = ui::Named(new ui::TdxDBGrid(side), "dxDBGrid1");
    contactGrid_->setDataSource(contactsSource_);
    for (const ListColumn& c : kListColumns)
        contactGrid_->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption),
                                c.width);
    for (int n = 1; n <= 4; ++n)
        contactGrid_->addColumn(QStringLiteral("CustomField%1").arg(n), {}, 100);
    for (const char* hidden : kHiddenColumns)
        contactGrid_->hideColumn(contactGrid_->addColumn(QString::fromLatin1(hidden)));
    // Row 0 keeps the default background and row 1 turns grey, alternating down the list.
    contactGrid_->setCellStyleHook([](int row, int, ui::CellStyle& style) {
        if (row % 2 == 1) style.background = kSecondRowColor;
    });
    // Keys reach the grid's view rather than the grid, so the filter is installed there.
    contactGrid_->view()->installEventFilter(this);
    // dragging_ stays true while a drag runs, so tree selections during the drag do not reload the
    // list.
    new ContactDragSource(
        contactGrid_, [this] { return selectedContacts(); }, [this](bool on) { dragging_ = on; });

    contactMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    ui::AddNamedMenuItem(contactMenu_, "N_Add", QStringLiteral("添加(&A)"), this,
                         &TFm_CustomerInfo::onAddClicked);
    ui::AddNamedMenuItem(contactMenu_, "N_Delete", QStringLiteral("删除(&D)"), this,
                         &TFm_CustomerInfo::onDeleteClicked);
    ui::AddNamedMenuItem(contactMenu_, "N_Edit", QStringLiteral("修改(&E)"), this,
                         &TFm_CustomerInfo::onEditClicked);
    contactMenu_->addSeparator();
    ui::AddNamedMenuItem(contactMenu_, "N_OpenSite", QStringLiteral("打开网站"), this,
                         [this] { book_.openHomePage(); });
    ui::AddNamedMenuItem(contactMenu_, "N_SendMail", QStringLiteral("发送邮件"), this,
                         [this] { book_.sendMail(); });
    contactMenu_->addSeparator();
    ui::AddNamedMenuItem(contactMenu_, "N_Search", QStringLiteral("查询(&C)"), this,
                         &TFm_CustomerInfo::onSearchPromptClicked);
    ui::AddNamedMenuItem(contactMenu_, "N_Print", QStringLiteral("打印(&P)"), this,
                         &TFm_CustomerInfo::onPrintClicked);
    contactGrid_->setUserPopupMenu(contactMenu_);

    letterTabs_ = ui::Named(new QTabBar(side), "TabSet1");
    letterTabs_->setShape(QTabBar::TriangularSouth);
    letterTabs_->setExpanding(false);
    letterTabs_->setUsesScrollButtons(true);
    // One tab per entry of LetterTabs(); a click lists the contacts under that letter.
    for (const QString& tab : LetterTabs()) letterTabs_->addTab(tab);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(searchLine);
    layout->addWidget(contactGrid_, 1);
    layout->addWidget(letterTabs_);

    connect(searchButton_, &QPushButton::clicked, this, &TFm_CustomerInfo::onSearchClicked);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &TFm_CustomerInfo::onSearchClicked);
    connect(contactGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_CustomerInfo::onEditClicked);
    // tabBarClicked passes -1 for a click outside any tab; onLetterClicked ignores it.
    connect(letterTabs_, &QTabBar::tabBarClicked, this, &TFm_CustomerInfo::onLetterClicked);
}

void TFm_CustomerInfo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Setup runs once, on the first non-spontaneous show (the one exec() causes). Later shows,
    // such as restoring from minimized, skip it.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    ui::ApplyGridColors(contactGrid_);
    searchEdit_->clear();
    contactGrid_->loadSysCfgLayout(QString::fromLatin1(kAddressBookLayoutFile));
    // The list is filled for the current group after the layout has loaded, and the custom
    // captions are set last.
    book_.showCurrentGroup();
    refreshOwnFieldCaptions();
}

bool TFm_CustomerInfo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The Delete key in the tree deletes as "删除组" does, with its question and checks.
        if (watched == groupTree_ && key == Qt::Key_Delete) {
            onDeleteGroupClicked();
            return true;
        }
        // Insert in the list adds a contact and Delete removes the selection; returning true keeps
        // the key from the view.
        if (watched == contactGrid_->view() && key == Qt::Key_Insert) {
            onAddClicked();
            return true;
        }
        if (watched == contactGrid_->view() && key == Qt::Key_Delete) {
            onDeleteClicked();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::vector<int> TFm_CustomerInfo::selectedContacts() {
    std::vector<int> ids;
    for (int row : contactGrid_->selectedRows())
        if (const int id = book_.recordIdAt(row)) ids.push_back(id);
    return ids;
}

void TFm_CustomerInfo::refreshOwnFieldCaptions() {
    for (int n = 1; n <= 4; ++n)
        if (ui::GridColumn* column =
                contactGrid_->columnByField(QStringLiteral("CustomField%1").arg(n)))
            column->setCaption(book_.ownFieldCaption(n));
}

// ---------------------------------------------------------------- listing

void TFm_CustomerInfo::onGroupChosen(const QString& key) {
    // Ignored during a drag, for an empty key, or when the book has no groups.
    if (dragging_ || key.isEmpty() || !book_.hasGroups()) return;
    book_.showGroup(key.toInt());
}

void TFm_CustomerInfo::onLetterClicked(int index) {
    if (index < 0) return;
    // Makes the clicked tab current first, then lists the letter behind a busy cursor that lasts
    // until the function returns.
    letterTabs_->setCurrentIndex(index);
    ui::BusyCursor busy;
    book_.showLetter(letterTabs_->tabText(index));
}

void TFm_CustomerInfo::onSearchClicked() { book_.quickSearch(searchEdit_->text()); }

void TFm_CustomerInfo::onSearchPromptClicked() {
    QString key;
    // A cancelled prompt runs no search.
    if (ui::InputQueryEx(QStringLiteral("通讯录查询"), QStringLiteral("请输入关键字"), key, false))
        book_.quickSearch(key);
}

void TFm_CustomerInfo::onShowAllClicked() { book_.showAll(); }

// ---------------------------------------------------------------- groups

void TFm_CustomerInfo::addGroup(AddressBook::GroupLevel level) {
    QString name;
    // The name's length is capped at the size of the GroupName column in the group table.
    if (!ui::InputQueryEx(QStringLiteral("添加新组"), QStringLiteral("请输入新组名"), name, false,
                          storage::textFieldSize(kCustomerGroupTable, "GroupName")))
        return;
    // On success the tree selects the new group's node, using the id the book now holds as
    // current.
    if (book_.addGroup(level, name)) groupTree_->selectKey(QString::number(book_.currentGroupId()));
}

void TFm_CustomerInfo::onAddGroupClicked() { addGroup(AddressBook::GroupLevel::Sibling); }

void TFm_CustomerInfo::onAddSubGroupClicked() { addGroup(AddressBook::GroupLevel::Child); }

// Renames in the tree; the posted row then triggers saveGroups.
void TFm_CustomerInfo::onRenameGroupClicked() { groupTree_->startRename(); }

void TFm_CustomerInfo::onDeleteGroupClicked() {
    const QString key = groupTree_->currentKey();
    if (key.isEmpty()) return;
    // After a delete, the list is refilled for whichever group the book now has as current.
    if (book_.deleteGroup(key.toInt())) book_.showCurrentGroup();
}

void TFm_CustomerInfo::onMoveToRootClicked() {
    const QString key = groupTree_->currentKey();
    if (!key.isEmpty()) book_.moveGroupToRoot(key.toInt());
}

bool TFm_CustomerInfo::onContactsDropped(const std::vector<int>& recordIds,
                                         const QString& groupKey) {
    // A failed move returns false, so the drop is refused.
    if (!book_.moveContactsToGroup(recordIds, groupKey.toInt())) return false;
    // The list shows the group dropped on; choosing its node must not load it again.
    dragging_ = true;
    // Selecting the node fires currentKeyChanged, which onGroupChosen ignores while dragging_ is
    // set.
    groupTree_->selectKey(groupKey);
    dragging_ = false;
    return true;
}

// ---------------------------------------------------------------- contacts

void TFm_CustomerInfo::openEditor() {
    // The editor is modal and shares this window's sources, so it edits the row the grid shows.
    TFm_CustomerInfoEdit editor(book_, contactsSource_, groupsSource_, this);
    editor.exec();
}

void TFm_CustomerInfo::onAddClicked() {
    if (book_.beginAdd()) openEditor();
}

void TFm_CustomerInfo::onEditClicked() {
    // The selection count is passed to beginEdit, which decides whether editing can start.
    if (book_.beginEdit(contactGrid_->selectedCount())) openEditor();
}

// Only ids of selected rows with a non-zero record id reach deleteContacts.
void TFm_CustomerInfo::onDeleteClicked() { book_.deleteContacts(selectedContacts()); }

// ---------------------------------------------------------------- import, export, names, print

void TFm_CustomerInfo::onImportWabClicked() {
    // Both imports refuse to start when the book has no group.
    if (!book_.hasGroups()) {
        platform::prompter().information(kNoGroupText);
        return;
    }
    if (platform::ChooseFileToOpen(QStringLiteral("打开"), kWabFilter).isEmpty())
        return;
    platform::prompter().information(kWabNotReadable);
}

void TFm_CustomerInfo::onImportExcelClicked() {
    if (!book_.hasGroups()) {
        platform::prompter().information(kNoGroupText);
        return;
    }
    const QString path = platform::ChooseFileToOpen(QStringLiteral("打开"), ledger::kSheetFileFilter);
    // A cancelled file choice returns an empty path, and nothing is imported.
    if (!path.isEmpty()) ShowContactImport(path, book_, this);
}

void TFm_CustomerInfo::onExportClicked() {
    // The export wizard works on the book's whole contact set.
    TFm_ExportAddress wizard(book_.contacts(), this);
    wizard.exec();
}

void TFm_CustomerInfo::onFieldNamesClicked() {
    // Captions are refreshed however the dialog ended; an unsaved change leaves them as they were.
    ShowCustomerFieldNames(book_, this);
    refreshOwnFieldCaptions();
}

void TFm_CustomerInfo::onPrintClicked() {
    // Finishes any pending edit of the contact set before the report reads it.
    book_.contacts().postOrDrop();
    reports::PreviewReport(ContactListReport(book_.contacts()), this);
}

void ShowCustomerInfo(QWidget* parent) {
    // Modal; when exec() returns, the window is destroyed, and if it was shown its grid layout is
    // saved.
    TFm_CustomerInfo window(parent);
    window.exec();
}

}  // namespace pelmora::contacts
