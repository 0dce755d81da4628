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

TFm_PassManage* openVault = nullptr;

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    return ui::AddNamedMenuItem(menu, name, caption);
}

QToolBar* toolBar(QWidget* parent, const char* name) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    return bar;
}

}  // namespace

TFm_PassManage* Fm_PassManage() { return openVault; }

TFm_PassManage::TFm_PassManage(QWidget* parent)
    : QWidget(parent),
      vault_(appState().CurrentUserNum),
      DS_PassGroup(new ui::DataSource(this)),
      DS_PassManage(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_PassManage"));
    setWindowTitle(QStringLiteral("密码管理"));
    setFont(ui::FormFont());
    resize(760, 460);
    openVault = this;

    vault_.open();
    DS_PassGroup->setDataSet(&vault_.groups());
    DS_PassManage->setDataSet(&vault_.entries());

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
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 580});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(top);
    layout->addWidget(splitter);
}

TFm_PassManage::~TFm_PassManage() {
    if (openVault == this) openVault = nullptr;
    dxDBGrid1->setDataSource(nullptr);
    dxDBTreeView1->setDataSource(nullptr);
    DS_PassManage->setDataSet(nullptr);
    DS_PassGroup->setDataSet(nullptr);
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

    dxDBTreeView1 =
        new ui::DBTreeView(DS_PassGroup, "RecordID", "ParentGroupID", "GroupName", side);
    dxDBTreeView1->setObjectName(QStringLiteral("dxDBTreeView1"));
    dxDBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    dxDBTreeView1->expandAll();
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* menuAddChild = menuItem(PopupMenu2, "N_AddChild", QStringLiteral("添加子节点"));
    QAction* menuAddSibling = menuItem(PopupMenu2, "N_AddSibling", QStringLiteral("添加同级节点"));
    QAction* menuRename = menuItem(PopupMenu2, "N_Rename", QStringLiteral("重命名"));
    QAction* menuRemove = menuItem(PopupMenu2, "N_DeleteNode", QStringLiteral("删除节点"));

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bars);
    layout->addWidget(dxDBTreeView1);

    for (auto [button, item, slot] :
         {std::tuple{addChild, menuAddChild, &TFm_PassManage::onAddChildGroupClicked},
          std::tuple{addSibling, menuAddSibling, &TFm_PassManage::onAddSiblingGroupClicked},
          std::tuple{rename, menuRename, &TFm_PassManage::onRenameGroupClicked},
          std::tuple{remove, menuRemove, &TFm_PassManage::onDeleteGroupClicked}}) {
        connect(button, &QToolButton::clicked, this, slot);
        connect(item, &QAction::triggered, this, slot);
    }
    connect(dxDBTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu2->popup(dxDBTreeView1->viewport()->mapToGlobal(at));
    });
    connect(dxDBTreeView1, &ui::DBTreeView::currentKeyChanged, this,
            &TFm_PassManage::onGroupChosen);
    connect(dxDBTreeView1, &ui::DBTreeView::rowPosted, this, [this] { vault_.saveGroups(); });
}

void TFm_PassManage::buildEntrySide(QWidget* side) {
    QToolBar* bar = toolBar(side, "ToolBar3");
    QToolButton* add = ui::AddNamedToolButton(bar, "TB_Add", QStringLiteral(" 添加(&A)"));
    QToolButton* remove = ui::AddNamedToolButton(bar, "TB_Delete", QStringLiteral("删除(&D)"));
    QToolButton* edit = ui::AddNamedToolButton(bar, "TB_Edit", QStringLiteral("修改(&E)"));

    dxDBGrid1 = new ui::TdxDBGrid(side);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(DS_PassManage);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    dxDBGrid1->addColumn(QStringLiteral("Title"), QStringLiteral("标题"), 120);
    dxDBGrid1->addColumn(QStringLiteral("UserName"), QStringLiteral("帐户"), 100);
    dxDBGrid1->addColumn(QStringLiteral("PageAddress"), QStringLiteral("网址"), 140);
    dxDBGrid1->addColumn(QStringLiteral("Email"), QStringLiteral("邮箱"), 110);
    dxDBGrid1->addColumn(QStringLiteral("AddDate"), QStringLiteral("添加时间"), 130);
    dxDBGrid1->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    for (const char* hidden :
         {"RecordID", "GroupID", "PassWord", "PassQuestion", "QuestionAnswer", "SortNum"})
        dxDBGrid1->hideColumn(dxDBGrid1->addColumn(QString::fromLatin1(hidden)));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(menuItem(PopupMenu1, "N_Add", QStringLiteral("添加")), &QAction::triggered, this,
            &TFm_PassManage::onAddClicked);
    connect(menuItem(PopupMenu1, "N_Edit", QStringLiteral("修改")), &QAction::triggered, this,
            &TFm_PassManage::onEditClicked);
    connect(menuItem(PopupMenu1, "N_Delete", QStringLiteral("删除")), &QAction::triggered, this,
            &TFm_PassManage::onDeleteClicked);
    connect(menuItem(PopupMenu1, "N_OpenSite", QStringLiteral("打开网站")), &QAction::triggered,
            this, &TFm_PassManage::onOpenSiteClicked);
    dxDBGrid1->setUserPopupMenu(PopupMenu1);

    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(dxDBGrid1);

    connect(add, &QToolButton::clicked, this, &TFm_PassManage::onAddClicked);
    connect(remove, &QToolButton::clicked, this, &TFm_PassManage::onDeleteClicked);
    connect(edit, &QToolButton::clicked, this, &TFm_PassManage::onEditClicked);
    connect(dxDBGrid1, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_PassManage::onEditClicked);
}

void TFm_PassManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) ui::ApplyGridColors(dxDBGrid1);
}

void TFm_PassManage::closeEvent(QCloseEvent* event) {
    ClearClipboards();
    QWidget::closeEvent(event);
}

void TFm_PassManage::onGroupChosen() {
    if (vault_.hasGroups()) vault_.listEntries();
}

void TFm_PassManage::onAddChildGroupClicked() { vault_.addChildGroup(); }

void TFm_PassManage::onAddSiblingGroupClicked() { vault_.addSiblingGroup(); }

void TFm_PassManage::onRenameGroupClicked() { dxDBTreeView1->startRename(); }

void TFm_PassManage::onDeleteGroupClicked() {
    const QString key = dxDBTreeView1->currentKey();
    if (!key.isEmpty()) vault_.deleteGroup(key.toInt());
}

void TFm_PassManage::onAddClicked() {
    if (!vault_.beginAdd()) return;
    TFm_PassInfoEdit editor(vault_, DS_PassManage, QString(), appState().CurrentUserNum, this);
    editor.exec();
}

void TFm_PassManage::onEditClicked() {
    QString password;
    if (!vault_.beginEdit(password)) return;
    TFm_PassInfoEdit editor(vault_, DS_PassManage, password, appState().CurrentUserNum, this);
    editor.exec();
}

void TFm_PassManage::onDeleteClicked() { vault_.deleteEntry(); }

void TFm_PassManage::onOpenSiteClicked() { vault_.openSite(); }

void TFm_PassManage::onSearchClicked() {
    TFm_PassSearch dialog(this);
    if (dialog.exec() == QDialog::Accepted) vault_.search(dialog.texts());
}

void TFm_PassManage::onGeneratorClicked() { ShowPassGenerator(this); }

void TFm_PassManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::tools
