/*
 * Runs the vault's main window: a group tree and an entry grid over one PasswordVault opened for
 * the logged-in user. Both views read the vault's datasets through data sources owned by the
 * window. Choosing a group lists its entries when groups exist, and every row the tree posts is
 * followed by a save of the groups. Entry commands go to the vault; add and edit first start the
 * pending row through beginAdd or beginEdit and only then run TFm_PassInfoEdit on it. The
 * destructor unhooks views and sources from the vault's datasets, and each close event clears the
 * clipboards.
 */
#include "vault/pass_manage_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "storage/app_state.h"
#include "ui/controls/db_tree.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"
#include "ui/tool_bar_rows.h"
#include "vault/pass_generate_dialog.h"
#include "vault/pass_info_edit_dialog.h"
#include "vault/pass_search_dialog.h"
#include "vault/secret_clipboard.h"

namespace pelmora::tools {
namespace {

// Thin wrappers so that each menu item and tool bar gets its object name in one call.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    return ui::AddNamedMenuItem(menu, name, caption);
}

QToolBar* toolBar(QWidget* parent, const char* name) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    return bar;
}

}  // namespace

TFm_PassManage* Fm_PassManage() { return TFm_PassManage::current(); }

TFm_PassManage::TFm_PassManage(QWidget* parent)
    : QWidget(parent),
      vault_(appState().CurrentUserNum),
      groupsSource_(new ui::DataSource(this)),
      entriesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_PassManage"));
    setWindowTitle(QStringLiteral("密码管理"));
    setFont(ui::FormFont());
    resize(760, 460);

    // The vault is opened before the data sources and the views below are attached to its
    // datasets.
    vault_.open();
    groupsSource_->setDataSet(&vault_.groups());
    entriesSource_->setDataSet(&vault_.entries());

    QToolBar* top = toolBar(this, "ToolBar1");
    connect(ui::AddNamedToolButton(top, "TB_Search", QStringLiteral("查找(&P)")),
            &QToolButton::clicked, this, &TFm_PassManage::onSearchClicked);
    connect(ui::AddNamedToolButton(top, "TB_Generator", QStringLiteral("密码生成器")),
            &QToolButton::clicked, this, &TFm_PassManage::onGeneratorClicked);
    connect(ui::AddNamedToolButton(top, "TB_Exit", QStringLiteral("退出(&X)")),
            &QToolButton::clicked, this, &TFm_PassManage::closeWindow);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    auto* groupSide = new QWidget(splitter);
    auto* entrySide = new QWidget(splitter);
    buildGroupSide(groupSide);
    buildEntrySide(entrySide);
    // Only the entry side takes extra width when the window widens; the group side starts at 180
    // of the 760 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 580});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(splitter);
}

// Views first, then sources: the grid and the tree stop reading the sources before the sources let
// go of the vault's datasets. The vault, a member, is destroyed after this body, while the child
// widgets live until the QWidget base destructor.
TFm_PassManage::~TFm_PassManage() {
    entryGrid_->setDataSource(nullptr);
    groupTree_->setDataSource(nullptr);
    entriesSource_->setDataSet(nullptr);
    groupsSource_->setDataSet(nullptr);
}

void TFm_PassManage::buildGroupSide(QWidget* side) {
    // The group commands in two bars, which the narrow group side puts in two rows when the
    // four buttons do not fit in one.
    auto* bars = new ui::ToolBarRows(side);
    QToolBar* bar = toolBar(bars, "ToolBar2");
    QToolBar* more = toolBar(bars, "ToolBar4");
    QToolButton* addChild = ui::AddNamedToolButton(bar, "TB_AddChild", QStringLiteral("添加子节点"));
    QToolButton* addSibling = ui::AddNamedToolButton(bar, "TB_AddSibling", QStringLiteral("添加同级节点"));
    QToolButton* rename = ui::AddNamedToolButton(more, "TB_Rename", QStringLiteral("重命名"));
    QToolButton* remove =
        ui::AddNamedToolButton(more, "TB_DeleteNode", QStringLiteral("删除当前节点"));
    bars->addToolBar(bar);
    bars->addToolBar(more);

    groupTree_ = new ui::DBTreeView(groupsSource_, "RecordID", "ParentGroupID", "GroupName", side);
    groupTree_->setObjectName(QStringLiteral("dxDBTreeView1"));
    groupTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Expands only the nodes the tree holds at this point.
    groupTree_->expandAll();
    groupMenu_ = new QMenu(this);
    groupMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* menuAddChild = menuItem(groupMenu_, "N_AddChild", QStringLiteral("添加子节点"));
    QAction* menuAddSibling = menuItem(groupMenu_, "N_AddSibling", QStringLiteral("添加同级节点"));
    QAction* menuRename = menuItem(groupMenu_, "N_Rename", QStringLiteral("重命名"));
    QAction* menuRemove = menuItem(groupMenu_, "N_DeleteNode", QStringLiteral("删除节点"));

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bars);
    layout->addWidget(groupTree_);

    // Each group command has a tool button and a menu item wired to the same slot, so both behave
    // the same.
    for (auto [button, item, slot] :
         {std::tuple{addChild, menuAddChild, &TFm_PassManage::onAddChildGroupClicked},
          std::tuple{addSibling, menuAddSibling, &TFm_PassManage::onAddSiblingGroupClicked},
          std::tuple{rename, menuRename, &TFm_PassManage::onRenameGroupClicked},
          std::tuple{remove, menuRemove, &TFm_PassManage::onDeleteGroupClicked}}) {
        connect(button, &QToolButton::clicked, this, slot);
        connect(item, &QAction::triggered, this, slot);
    }
    // The request position is in viewport coordinates, hence the viewport's mapping to the screen.
    connect(groupTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        groupMenu_->popup(groupTree_->viewport()->mapToGlobal(at));
    });
    connect(groupTree_, &ui::DBTreeView::currentKeyChanged, this, &TFm_PassManage::onGroupChosen);
    // Every row the tree posts is followed at once by saveGroups.
    connect(groupTree_, &ui::DBTreeView::rowPosted, this, [this] { vault_.saveGroups(); });
}

void TFm_PassManage::buildEntrySide(QWidget* side) {
    QToolBar* bar = toolBar(side, "ToolBar3");
    QToolButton* add = ui::AddNamedToolButton(bar, "TB_Add", QStringLiteral(" 添加(&A)"));
    QToolButton* remove = ui::AddNamedToolButton(bar, "TB_Delete", QStringLiteral("删除(&D)"));
    QToolButton* edit = ui::AddNamedToolButton(bar, "TB_Edit", QStringLiteral("修改(&E)"));

    entryGrid_ = new ui::TdxDBGrid(side);
    entryGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
    entryGrid_->setDataSource(entriesSource_);
    entryGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    entryGrid_->addColumn(QStringLiteral("Title"), QStringLiteral("标题"), 120);
    entryGrid_->addColumn(QStringLiteral("UserName"), QStringLiteral("帐户"), 100);
    entryGrid_->addColumn(QStringLiteral("PageAddress"), QStringLiteral("网址"), 140);
    entryGrid_->addColumn(QStringLiteral("Email"), QStringLiteral("邮箱"), 110);
    entryGrid_->addColumn(QStringLiteral("AddDate"), QStringLiteral("添加时间"), 130);
    entryGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    // These fields get grid columns that are hidden immediately after being added, so they are
    // part of the grid without being shown.
    for (const char* hidden :
         {"RecordID", "GroupID", "PassWord", "PassQuestion", "QuestionAnswer", "SortNum"})
        entryGrid_->hideColumn(entryGrid_->addColumn(QString::fromLatin1(hidden)));

    entryMenu_ = new QMenu(this);
    entryMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(entryMenu_, "N_Add", QStringLiteral("添加")), &QAction::triggered, this,
            &TFm_PassManage::onAddClicked);
    connect(menuItem(entryMenu_, "N_Edit", QStringLiteral("修改")), &QAction::triggered, this,
            &TFm_PassManage::onEditClicked);
    connect(menuItem(entryMenu_, "N_Delete", QStringLiteral("删除")), &QAction::triggered, this,
            &TFm_PassManage::onDeleteClicked);
    connect(menuItem(entryMenu_, "N_OpenSite", QStringLiteral("打开网站")), &QAction::triggered,
            this, &TFm_PassManage::onOpenSiteClicked);
    entryGrid_->setUserPopupMenu(entryMenu_);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(entryGrid_);

    connect(add, &QToolButton::clicked, this, &TFm_PassManage::onAddClicked);
    connect(remove, &QToolButton::clicked, this, &TFm_PassManage::onDeleteClicked);
    connect(edit, &QToolButton::clicked, this, &TFm_PassManage::onEditClicked);
    // A double-click on a row opens the same editor as "修改(&E)".
    connect(entryGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_PassManage::onEditClicked);
}

void TFm_PassManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; grid
    // colors are applied only on shows the program requests.
    if (!event->spontaneous()) ui::ApplyGridColors(entryGrid_);
}

void TFm_PassManage::closeEvent(QCloseEvent* event) {
    // ClearClipboards runs on every close event of this window, before the base class handles the
    // close.
    ClearClipboards();
    QWidget::closeEvent(event);
}

void TFm_PassManage::onGroupChosen() {
    // With no group there is nothing to list, and the entries are left as they are.
    if (vault_.hasGroups()) vault_.listEntries();
}

void TFm_PassManage::onAddChildGroupClicked() { vault_.addChildGroup(); }

void TFm_PassManage::onAddSiblingGroupClicked() { vault_.addSiblingGroup(); }

void TFm_PassManage::onRenameGroupClicked() { groupTree_->startRename(); }

void TFm_PassManage::onDeleteGroupClicked() {
    // An empty key means no current node. Otherwise the key is the group's RecordID as text, and a
    // key that is not a number would turn into 0 through toInt.
    const QString key = groupTree_->currentKey();
    if (!key.isEmpty()) vault_.deleteGroup(key.toInt());
}

void TFm_PassManage::onAddClicked() {
    // beginAdd must open the pending row before the editor binds to it; when it refuses, no dialog
    // opens.
    if (!vault_.beginAdd()) return;
    // A new entry starts with an empty password box.
    TFm_PassInfoEdit editor(vault_, entriesSource_, QString(), appState().CurrentUserNum, this);
    editor.exec();
}

void TFm_PassManage::onEditClicked() {
    QString password;
    // beginEdit fills `password` with the deciphered password of the current entry.
    if (!vault_.beginEdit(password)) return;
    TFm_PassInfoEdit editor(vault_, entriesSource_, password, appState().CurrentUserNum, this);
    editor.exec();
}

void TFm_PassManage::onDeleteClicked() { vault_.deleteEntry(); }

void TFm_PassManage::onOpenSiteClicked() { vault_.openSite(); }

void TFm_PassManage::onSearchClicked() {
    TFm_PassSearch dialog(this);
    // The search runs only when the search dialog is accepted, and it uses the texts that dialog
    // gathered.
    if (dialog.exec() == QDialog::Accepted) vault_.search(dialog.texts());
}

void TFm_PassManage::onGeneratorClicked() { ShowPassGenerator(this); }

void TFm_PassManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::tools
