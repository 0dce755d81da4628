/*
 * Maintains goods categories in a dialog. A tree on the left mirrors the book's category tree, and
 * edits on the right are bound through typesSource_ to the book's types table. Changing the
 * current tree item selects the matching category in the book, and the edits then show that
 * record. The toolbar and popup menu add top-level or child categories and delete leaf categories,
 * updating the tree item by item instead of refilling it. Save and cancel commit or revert the
 * current record. ShowGoodTypeDialog runs the dialog modally and then has the goods window reload
 * its categories.
 */
#include "goods/good_type_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "goods/goods_manage_window.h"
#include "ledger/widgets/category_tree_items.h"
#include "storage/app_state.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/named_widgets.h"

namespace pelmora::goods {

namespace {

// Counts the item itself and each ancestor. A top-level item is 1, its child is 2, and a null item
// is 0, so a new top-level category gets level 0 + 1 = 1.
int levelOf(const QTreeWidgetItem* item) {
    int level = 0;
    for (; item; item = item->parent()) ++level;
    return level;
}

}  // namespace

TFm_GoodType::TFm_GoodType(QWidget* owner)
    : QDialog(owner, ui::kDialogFlags),
      book_(appState().CurrentUserNum),
      typesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_GoodType"));
    setWindowTitle(QStringLiteral("物品分类维护"));
    setFont(ui::FormFont());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    addButton_ = ui::AddNamedToolButton(toolBar, "TB_Add", QStringLiteral("添加(&A)"));
    addChildButton_ =
        ui::AddNamedToolButton(toolBar, "TB_AddChild", QStringLiteral("添加子类(&S)"));
    deleteButton_ = ui::AddNamedToolButton(toolBar, "TB_Delete", QStringLiteral("删除(&D)"));
    QToolButton* exitButton =
        ui::AddNamedToolButton(toolBar, "TB_Exit", QStringLiteral("退出(&X)"));

    typesTree_ = ui::Named(new QTreeWidget(this), "TreeView1");
    typesTree_->setHeaderHidden(true);
    typesTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    typesTree_->setMinimumSize(220, 320);

    auto* fields = ui::Named(new QGroupBox(this), "GroupBox1");
    nameEdit_ = ui::Named(new ui::DBEdit(typesSource_, "GoodTypeName", fields), "Edt_GoodTypeName");
    remarkEdit_ = ui::Named(new ui::DBEdit(typesSource_, "Remark", fields), "Edt_Remark");
    saveButton_ = ui::NamedButton(fields, "Btn_Save", QStringLiteral("保存(&S)"));
    cancelButton_ = ui::NamedButton(fields, "Btn_Cancel", QStringLiteral("取消(&C)"));
    statusLabel_ = ui::Named(new QLabel(fields), "Lbl_Status");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("物品分类名称"), nameEdit_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    buttons->addWidget(cancelButton_);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->addLayout(form);
    fieldsLayout->addLayout(buttons);
    fieldsLayout->addStretch();
    fieldsLayout->addWidget(statusLabel_);

    auto* body = new QHBoxLayout;
    body->addWidget(typesTree_, 1);
    body->addWidget(fields, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(body);
    resize(560, 400);

    popupMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    addTypeItem_ = ui::AddNamedMenuItem(popupMenu_, "N_AddType", QStringLiteral("添加分类"), this,
                                        [this] { addCategory(false); });
    addChildItem_ = ui::AddNamedMenuItem(popupMenu_, "N_AddChild", QStringLiteral("添加子类"), this,
                                         [this] { addCategory(true); });
    deleteItem_ = ui::AddNamedMenuItem(popupMenu_, "N_Delete", QStringLiteral("删除"), this,
                                       &TFm_GoodType::onDeleteClicked);

    connect(addButton_, &QToolButton::clicked, this, [this] { addCategory(false); });
    connect(addChildButton_, &QToolButton::clicked, this, [this] { addCategory(true); });
    connect(deleteButton_, &QToolButton::clicked, this, &TFm_GoodType::onDeleteClicked);
    connect(exitButton, &QToolButton::clicked, this, &QDialog::accept);
    connect(typesTree_, &QTreeWidget::currentItemChanged, this,
            &TFm_GoodType::onCurrentItemChanged);
    connect(typesTree_, &QTreeWidget::customContextMenuRequested, this,
            &TFm_GoodType::onContextMenu);
    connect(nameEdit_, &QLineEdit::editingFinished, this, &TFm_GoodType::onNameEdited);
    connect(saveButton_, &QPushButton::clicked, this, &TFm_GoodType::onSaveClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &TFm_GoodType::onCancelClicked);

    // The signals are connected above, so making the first item current here runs
    // onCurrentItemChanged and selects that category in the book. updateCommands covers the empty
    // tree, where no signal fires.
    book_.load();
    typesSource_->setDataSet(&book_.types());
    fillTree();
    if (typesTree_->topLevelItemCount() > 0)
        typesTree_->setCurrentItem(typesTree_->topLevelItem(0));
    updateCommands();
}

// typesSource_ is a child object deleted by the QObject base only after book_ is destroyed, so it
// is detached from the types table first.
TFm_GoodType::~TFm_GoodType() { typesSource_->setDataSet(nullptr); }

void TFm_GoodType::fillTree() {
    ledger::FillCategoryTree(typesTree_, book_.tree());
    typesTree_->expandAll();
}

// With no current item, as after the last item is deleted, the book is loaded again.
void TFm_GoodType::onCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (current) {
        book_.select(ledger::CategoryIdOf(current));
    } else {
        book_.load();
    }
    // The item being left gets its text back from the stored GoodTypeName, found by RecordID. A
    // name typed into the tree but not stored is therefore undone; a null stored name leaves the
    // text as it is.
    if (previous && previous != current) {
        const engine::Value stored = book_.types().lookup(
            "RecordID", engine::Value(ledger::CategoryIdOf(previous)), "GoodTypeName");
        if (stored.isBytes()) previous->setText(0, gbk::toUnicode(stored.bytes()));
    }
    updateCommands();
}

void TFm_GoodType::updateCommands() {
    QTreeWidgetItem* item = typesTree_->currentItem();
    const bool empty = typesTree_->topLevelItemCount() == 0;
    // Adding needs a current item, except in an empty tree, where it creates the first category.
    addButton_->setEnabled(item != nullptr || empty);
    // A child is allowed only while the parent's level is below kGoodTypeToolLevels, so toolbar
    // additions never go deeper than that level.
    addChildButton_->setEnabled(item != nullptr && levelOf(item) < kGoodTypeToolLevels);
    // Only leaf categories can be deleted; a category with children keeps the button off.
    deleteButton_->setEnabled(item != nullptr && item->childCount() == 0);
    const bool editing = item != nullptr;
    for (QWidget* w : {static_cast<QWidget*>(nameEdit_), static_cast<QWidget*>(remarkEdit_),
                       static_cast<QWidget*>(saveButton_), static_cast<QWidget*>(cancelButton_)})
        w->setEnabled(editing);
}

void TFm_GoodType::onContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = typesTree_->itemAt(pos);
    // Right-clicking an item makes it current first, so the menu actions work on it. On empty
    // space all three actions are disabled.
    if (item) typesTree_->setCurrentItem(item);
    addTypeItem_->setEnabled(item != nullptr);
    addChildItem_->setEnabled(item != nullptr);
    deleteItem_->setEnabled(item != nullptr && item->childCount() == 0);
    popupMenu_->popup(typesTree_->viewport()->mapToGlobal(pos));
}

void TFm_GoodType::addCategory(bool child) {
    QTreeWidgetItem* selected = typesTree_->currentItem();
    // Without a selection, only a top-level category in an empty tree gets through.
    if (!selected && (child || typesTree_->topLevelItemCount() > 0)) return;
    // A sibling goes under the selected item's parent, or to the top level when the selected item
    // is itself top-level.
    QTreeWidgetItem* parentItem = child ? selected : selected ? selected->parent() : nullptr;
    const int id = book_.addCategory(parentItem ? ledger::CategoryIdOf(parentItem) : 0);
    // An id of 0 means the book added no category, so the tree is left unchanged.
    if (id == 0) return;
    auto* item = new QTreeWidgetItem(QStringList{kNewGoodTypeName});
    item->setData(0, ledger::kCategoryIdRole, id);
    item->setData(0, ledger::kCategoryLevelRole, levelOf(parentItem) + 1);
    if (parentItem) {
        // The new item copies the icon of its first sibling, or the parent's icon when it has no
        // siblings.
        item->setIcon(
            0, parentItem->childCount() > 0 ? parentItem->child(0)->icon(0) : parentItem->icon(0));
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        typesTree_->addTopLevelItem(item);
    }
    // Making the new item current selects the new record in the book and enables its edits.
    typesTree_->setCurrentItem(item);
}

void TFm_GoodType::onDeleteClicked() {
    QTreeWidgetItem* item = typesTree_->currentItem();
    if (!item) return;
    // When the book refuses the deletion, the category is selected again so that the book's
    // position matches the tree.
    if (!book_.remove(ledger::CategoryIdOf(item))) {
        book_.select(ledger::CategoryIdOf(item));
        return;
    }
    {
        // Signals are blocked so that removing the current item fires no currentItemChanged while
        // the item is half removed.
        const QSignalBlocker quiet(typesTree_);
        if (QTreeWidgetItem* parent = item->parent())
            parent->removeChild(item);
        else
            typesTree_->takeTopLevelItem(typesTree_->indexOfTopLevelItem(item));
        delete item;
    }
    // Called by hand with no previous item, so no lookup is made for the deleted item.
    onCurrentItemChanged(typesTree_->currentItem(), nullptr);
}

void TFm_GoodType::onNameEdited() {
    // The tree text follows the name edit as soon as editing finishes, before anything is saved.
    if (QTreeWidgetItem* item = typesTree_->currentItem()) item->setText(0, nameEdit_->text());
}

void TFm_GoodType::onSaveClicked() {
    if (!typesTree_->currentItem()) return;
    // The status text changes only when the book reports a successful save.
    if (book_.save()) statusLabel_->setText(QStringLiteral("已保存..."));
}

void TFm_GoodType::onCancelClicked() {
    QTreeWidgetItem* item = typesTree_->currentItem();
    if (!item) return;
    book_.cancel();
    // After the book reverts the record, the tree text is reset from the name field.
    item->setText(0, book_.types().field("GoodTypeName").asString());
    statusLabel_->setText(QStringLiteral("已取消..."));
}

void ShowGoodTypeDialog(QWidget* owner) {
    {
        TFm_GoodType dialog(owner);
        dialog.exec();
    }
    if (TFm_GoodsManage* goods = Fm_GoodsManage()) goods->refreshCategories();
}

}  // namespace pelmora::goods
