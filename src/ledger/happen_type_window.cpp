/*
 * Maintains the user's income and expense categories in a modal window. The left side is a tree
 * built from book_.tree(). The right side shows either an outline grid of a root's categories or
 * editor controls bound to book_'s dataset through categoriesSource_. Selecting a node moves that
 * dataset to the category with goTo, and leaving a category first saves its pending edit through
 * book_.save. Each structural command (add, add child, delete, move, import) saves the current
 * category, asks book_ to change the data, then rebuilds with buildTree, which keeps expanded
 * nodes and selects the given id.
 */
#include "ledger/happen_type_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ledger/import_family_member_dialog.h"
#include "ledger/import_happen_type_dialog.h"
#include "ledger/widgets/category_tree_items.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/app_state.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {
namespace {

// Text-only tool buttons, so the captions show instead of icons.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption) {
    auto* button = ui::AddNamedToolButton(bar, name, caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Gathers the ids of expanded categories below item, recursively. Roots (level 0) are skipped
// because their shared id 0 would not tell them apart.
void collectExpanded(QTreeWidgetItem* item, QList<int>& ids) {
    if (item->isExpanded() && CategoryLevelOf(item) > 0) ids << CategoryIdOf(item);
    for (int i = 0; i < item->childCount(); ++i) collectExpanded(item->child(i), ids);
}

}  // namespace

TFm_HappenType::TFm_HappenType(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      book_(appState().CurrentUserNum),
      categoriesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_HappenType"));
    setWindowTitle(QStringLiteral("收支分类维护"));
    setFont(ui::FormFont());
    resize(720, 480);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    addButton_ = toolButton(toolBar, "TB_Add", QStringLiteral("添加(&A)"));
    addChildButton_ = toolButton(toolBar, "TB_AddChild", QStringLiteral("添加子类(&S)"));
    deleteButton_ = toolButton(toolBar, "TB_Delete", QStringLiteral("删除(&D)"));
    toolBar->addSeparator();
    moveUpButton_ = toolButton(toolBar, "TB_Up", QStringLiteral("上移"));
    moveDownButton_ = toolButton(toolBar, "TB_Down", QStringLiteral("下移"));
    toolBar->addSeparator();
    saveButton_ = toolButton(toolBar, "TB_Save", QStringLiteral("保存(&S)"));
    cancelButton_ = toolButton(toolBar, "TB_Cancel", QStringLiteral("取消(&C)"));
    toolBar->addSeparator();
    exportButton_ = toolButton(toolBar, "TB_Export", QStringLiteral("导出(&E)"));
    importButton_ = toolButton(toolBar, "TB_Import", QStringLiteral("导入(&I)"));

    categoryTree_ = new QTreeWidget(this);
    categoryTree_->setObjectName(QStringLiteral("TreeView1"));
    categoryTree_->setHeaderHidden(true);
    categoryTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    addItem_ = menuItem(popupMenu_, "N_Add", QStringLiteral("添加分类"));
    addChildItem_ = menuItem(popupMenu_, "N_AddChild", QStringLiteral("添加子类"));
    popupMenu_->addSeparator();
    moveUpItem_ = menuItem(popupMenu_, "N_Up", QStringLiteral("节点上移"));
    moveDownItem_ = menuItem(popupMenu_, "N_Down", QStringLiteral("节点下移"));
    popupMenu_->addSeparator();
    deleteItem_ = menuItem(popupMenu_, "N_Delete", QStringLiteral("删除"));

    // The outline of a root.
    outlineGrid_ = new ui::TdxDBGrid(this);
    outlineGrid_->setObjectName(QStringLiteral("dxGrid1"));
    // In-memory dataset shown by the outline grid; showOutline refills it, so four string fields
    // are all it needs.
    outline_.setFieldDefs({{"Number", engine::FieldType::String, 20},
                           {"TypeName", engine::FieldType::String, 100},
                           {"Type", engine::FieldType::String, 10},
                           {"Remark", engine::FieldType::String, 200}});
    outline_.createDataSet();
    outlineSource_ = new ui::DataSource(this);
    outlineSource_->setDataSet(&outline_);
    outlineGrid_->setDataSource(outlineSource_);
    outlineGrid_->addColumn(QStringLiteral("Number"), QStringLiteral("序号"), 70);
    outlineGrid_->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类类目名称"), 160);
    outlineGrid_->addColumn(QStringLiteral("Type"), QStringLiteral("类型"), 60);
    outlineGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("说明"), 200);
    ui::ApplyGridColors(outlineGrid_);

    // The editor of a category.
    editorPanel_ = new QWidget(this);
    editorPanel_->setObjectName(QStringLiteral("Pnl_Editor"));
    nameEdit_ = new ui::DBEdit(categoriesSource_, "TypeName", editorPanel_);
    nameEdit_->setObjectName(QStringLiteral("Edt_TypeName"));
    typeCombo_ = new ui::DBComboBox(categoriesSource_, "Type", editorPanel_);
    typeCombo_->setObjectName(QStringLiteral("Cmb_Type"));
    // The type cannot be changed here. It follows the root the category sits under, and
    // onAddChildClicked passes that type to the book.
    typeCombo_->setEditable(false);
    typeCombo_->addItems({kIncomeType, kExpenseType});
    typeCombo_->setEnabled(false);
    remarkEdit_ = new ui::DBEdit(categoriesSource_, "Remark", editorPanel_);
    remarkEdit_->setObjectName(QStringLiteral("Edt_Remark"));
    codeEdit_ = new ui::DBEdit(categoriesSource_, "BackField1", editorPanel_);
    codeEdit_->setObjectName(QStringLiteral("Edt_Code"));
    statusLabel_ = new QLabel(editorPanel_);
    statusLabel_->setObjectName(QStringLiteral("Lbl_Status"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("分类类目名称"), nameEdit_);
    form->addRow(QStringLiteral("分类类型"), typeCombo_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    form->addRow(QStringLiteral("分类类目编码"), codeEdit_);
    auto* editorLayout = new QVBoxLayout(editorPanel_);
    editorLayout->addLayout(form);
    editorLayout->addStretch();
    editorLayout->addWidget(statusLabel_);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Pages"));
    pages_->addWidget(outlineGrid_);
    pages_->addWidget(editorPanel_);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(categoryTree_);
    splitter->addWidget(pages_);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);

    connect(addButton_, &QToolButton::clicked, this, &TFm_HappenType::onAddClicked);
    connect(addChildButton_, &QToolButton::clicked, this, &TFm_HappenType::onAddChildClicked);
    connect(deleteButton_, &QToolButton::clicked, this, &TFm_HappenType::onDeleteClicked);
    connect(moveUpButton_, &QToolButton::clicked, this, &TFm_HappenType::onMoveUpClicked);
    connect(moveDownButton_, &QToolButton::clicked, this, &TFm_HappenType::onMoveDownClicked);
    connect(saveButton_, &QToolButton::clicked, this, &TFm_HappenType::onSaveClicked);
    connect(cancelButton_, &QToolButton::clicked, this, &TFm_HappenType::onCancelClicked);
    connect(exportButton_, &QToolButton::clicked, this, &TFm_HappenType::onExportClicked);
    connect(importButton_, &QToolButton::clicked, this, &TFm_HappenType::onImportClicked);
    connect(addItem_, &QAction::triggered, this, &TFm_HappenType::onAddClicked);
    connect(addChildItem_, &QAction::triggered, this, &TFm_HappenType::onAddChildClicked);
    connect(moveUpItem_, &QAction::triggered, this, &TFm_HappenType::onMoveUpClicked);
    connect(moveDownItem_, &QAction::triggered, this, &TFm_HappenType::onMoveDownClicked);
    connect(deleteItem_, &QAction::triggered, this, &TFm_HappenType::onDeleteClicked);
    connect(categoryTree_, &QTreeWidget::currentItemChanged, this,
            &TFm_HappenType::onCurrentNodeChanged);
    // Right-clicking makes the clicked item current first, so the menu commands and their enabled
    // state apply to it. A click on empty space shows no menu.
    connect(categoryTree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = categoryTree_->itemAt(at);
        if (!item) return;
        categoryTree_->setCurrentItem(item);
        popupMenu_->popup(categoryTree_->viewport()->mapToGlobal(at));
    });
    connect(categoriesSource_, &ui::DataSource::stateChanged, this,
            &TFm_HappenType::onStateChanged);
    // Finishing either edit refreshes the tree caption from the name edit without rebuilding the
    // tree.
    connect(nameEdit_, &QLineEdit::editingFinished, this, &TFm_HappenType::copyNameToNode);
    connect(codeEdit_, &QLineEdit::editingFinished, this, &TFm_HappenType::copyNameToNode);

    // The book is opened and bound to the editor controls before buildTree, because its first
    // selection calls goTo on that dataset. Starting with id 0 and kIncomeType asks for the income
    // root.
    book_.open();
    categoriesSource_->setDataSet(&book_.dataSet());
    buildTree(0, kIncomeType);
}

TFm_HappenType::~TFm_HappenType() {
    // Unbinds the grid and sources from outline_ and book_'s dataset. These members are destroyed
    // before the QDialog base deletes its child widgets and sources.
    outlineGrid_->setDataSource(nullptr);
    outlineSource_->setDataSet(nullptr);
    categoriesSource_->setDataSet(nullptr);
}

int TFm_HappenType::currentId() const { return CategoryIdOf(categoryTree_->currentItem()); }

void TFm_HappenType::setStatus(const QString& text) { statusLabel_->setText(text); }

void TFm_HappenType::buildTree(int selectId, const QString& rootType) {
    // Expanded ids are taken before FillCategoryTree replaces every item, then reapplied to the
    // new items by id.
    QList<int> expanded;
    for (int i = 0; i < categoryTree_->topLevelItemCount(); ++i)
        collectExpanded(categoryTree_->topLevelItem(i), expanded);
    // The dataset may have been replaced by a reload.
    if (categoriesSource_->dataSet() != &book_.dataSet())
        categoriesSource_->setDataSet(&book_.dataSet());
    FillCategoryTree(categoryTree_, book_.tree());
    for (int id : expanded)
        if (QTreeWidgetItem* item = FindCategoryItem(categoryTree_, id)) item->setExpanded(true);
    QTreeWidgetItem* select = FindCategoryItem(categoryTree_, selectId, rootType);
    // When no item matches, the first top-level item is selected.
    if (!select) select = categoryTree_->topLevelItem(0);
    // Resetting shownId_ makes onCurrentNodeChanged reload the page even when the same id is
    // selected again. The direct call passes no previous item, so nothing is saved twice, and it
    // refreshes the page and commands whether or not setCurrentItem emitted a change.
    shownId_ = -1;
    categoryTree_->setCurrentItem(select);
    onCurrentNodeChanged(select, nullptr);
}

// Saves only when a category is given (id above 0) and the dataset holds an unposted edit or
// insert; roots and untouched rows write nothing.
void TFm_HappenType::saveLeftCategory(int id) {
    const auto state = book_.dataSet().state();
    if (id > 0 &&
        (state == engine::Dataset::State::Edit || state == engine::Dataset::State::Insert))
        book_.save(id);
}

void TFm_HappenType::onCurrentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The category being left is saved before goTo moves the dataset away from its row.
    if (previous && previous != current) saveLeftCategory(CategoryIdOf(previous));
    if (!current) return;
    const int id = CategoryIdOf(current);
    // Reselecting the shown category does nothing, while a root (id 0) always refills its outline.
    if (id == shownId_ && id > 0) return;
    shownId_ = id;
    if (id == 0) {
        showOutline(current);
        pages_->setCurrentWidget(outlineGrid_);
    } else {
        book_.goTo(id);
        pages_->setCurrentWidget(editorPanel_);
        setStatus(QString());
    }
    updateCommands();
}

void TFm_HappenType::showOutline(QTreeWidgetItem* root) {
    const auto roots = book_.tree();
    // Controls stay detached while the dataset is closed, recreated empty and refilled, then are
    // pointed at the first line.
    outline_.disableControls();
    outline_.close();
    outline_.createDataSet();
    for (const CategoryNode& node : roots) {
        // Only the root whose type matches the selected root's type is listed.
        if (node.type != CategoryTypeOf(root)) continue;
        for (const OutlineLine& line : OutlineOf(node)) {
            outline_.append();
            outline_.field("Number").setAsString(line.number);
            outline_.field("TypeName").setAsString(line.node->text);
            outline_.field("Type").setAsString(line.node->type);
            outline_.field("Remark").setAsString(line.node->remark);
            outline_.post();
        }
    }
    outline_.first();
    outline_.enableControls();
}

void TFm_HappenType::updateCommands() {
    const int id = currentId();
    const bool category = id > 0;
    // On a root, adding a child is allowed without asking the book. The toolbar's 添加子类 still needs
    // a category, while the menu's follows addChild alone, so a root offers it only from the menu.
    const bool addChild = !category || book_.canAddChild(id);
    const bool remove = category && book_.canDelete(id);
    for (QWidget* w : {static_cast<QWidget*>(addButton_), static_cast<QWidget*>(moveUpButton_),
                       static_cast<QWidget*>(moveDownButton_)})
        w->setEnabled(category);
    addChildButton_->setEnabled(category && addChild);
    deleteButton_->setEnabled(remove);
    addItem_->setEnabled(category);
    addChildItem_->setEnabled(addChild);
    moveUpItem_->setEnabled(category);
    moveDownItem_->setEnabled(category);
    deleteItem_->setEnabled(remove);
}

void TFm_HappenType::onStateChanged() {
    // The status note appears when editing begins on a category, not on inserts or on roots.
    if (book_.dataSet().state() == engine::Dataset::State::Edit && currentId() > 0)
        setStatus(QStringLiteral("正在编辑..."));
}

void TFm_HappenType::copyNameToNode() {
    if (QTreeWidgetItem* item = categoryTree_->currentItem(); item && CategoryIdOf(item) > 0)
        item->setText(0, nameEdit_->text());
}

void TFm_HappenType::onAddClicked() {
    const int id = currentId();
    // Roots get no siblings: the command needs a category.
    if (id <= 0) return;
    saveLeftCategory(id);
    // A result of 0 means nothing was added, and the tree stays as it is.
    if (const int added = book_.addSibling(id)) buildTree(added);
}

void TFm_HappenType::onAddChildClicked() {
    QTreeWidgetItem* item = categoryTree_->currentItem();
    if (!item) return;
    const int id = CategoryIdOf(item);
    saveLeftCategory(id);
    // Passes the node's type along with its id, which is 0 for a root.
    if (const int added = book_.addChild(id, CategoryTypeOf(item))) buildTree(added);
}

void TFm_HappenType::onDeleteClicked() {
    QTreeWidgetItem* item = categoryTree_->currentItem();
    const int id = CategoryIdOf(item);
    if (id <= 0 || !book_.canDelete(id)) return;
    // Settles any pending edit before the row is removed. The parent id and type are read now
    // because buildTree will replace item.
    book_.dataSet().postOrDrop();
    const int parentId = CategoryIdOf(item->parent());
    const QString type = CategoryTypeOf(item);
    // Only a completed delete rebuilds the tree, selecting the deleted category's parent by id and
    // type.
    if (book_.remove(id) == CategoryBook::DeleteResult::Deleted) buildTree(parentId, type);
}

// step is -1 for up and +1 for down; after a move the tree is rebuilt with the moved category
// still selected.
void TFm_HappenType::moveSelected(int step) {
    const int id = currentId();
    if (id <= 0) return;
    saveLeftCategory(id);
    if (book_.move(id, step)) buildTree(id);
}

void TFm_HappenType::onMoveUpClicked() { moveSelected(-1); }

void TFm_HappenType::onMoveDownClicked() { moveSelected(+1); }

void TFm_HappenType::onSaveClicked() {
    const int id = currentId();
    if (id <= 0) return;
    if (book_.save(id)) {
        copyNameToNode();
        setStatus(QStringLiteral("已保存..."));
    }
}

void TFm_HappenType::onCancelClicked() {
    engine::Dataset& ds = book_.dataSet();
    // Only an edit is cancelled, not an insert; the caption goes back to the stored name read
    // after the cancel.
    if (ds.state() == engine::Dataset::State::Edit) {
        ds.cancel();
        if (QTreeWidgetItem* item = categoryTree_->currentItem(); item && CategoryIdOf(item) > 0)
            item->setText(0, ds.field("TypeName").asString());
    }
    setStatus(QStringLiteral("已取消..."));
}

void TFm_HappenType::onExportClicked() {
    // Saves first, so a pending edit is stored before the list is built.
    saveLeftCategory(currentId());
    std::unique_ptr<engine::Dataset> list = book_.exportList();
    // Field names and captions pair up by position.
    spreadsheets::ShowExportToExcelWizard({"TypeName", "SortName", "UpTypeName", "Remark"},
                                      {"分类名称", "类别", "上级分类", "说明"}, *list,
                                      QStringLiteral("收支分类"));
}

void TFm_HappenType::onImportClicked() {
    saveLeftCategory(currentId());
    const QString path = platform::ChooseFileToOpen(QString(), kSheetFileFilter);
    // An empty path means no file was chosen.
    if (path.isEmpty()) return;
    TFm_ImportHappenTypeFromExcel dialog(path, book_, this);
    dialog.exec();
    // Only an import that took place rebuilds the tree, going back to the income root.
    if (dialog.imported()) buildTree(0, kIncomeType);
}

void TFm_HappenType::keyPressEvent(QKeyEvent* event) {
    // Delete and Insert act only while the outline grid is the page in focus, and only through
    // commands that are currently enabled.
    if (pages_->currentWidget() == outlineGrid_ && outlineGrid_->isAncestorOf(focusWidget())) {
        if (event->key() == Qt::Key_Delete && deleteButton_->isEnabled()) return onDeleteClicked();
        if (event->key() == Qt::Key_Insert && addButton_->isEnabled()) return onAddClicked();
    }
    // Escape closes the window in place of QDialog's own handling of the key.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_HappenType::done(int result) {
    // Every close that goes through done first saves the category left in edit.
    saveLeftCategory(currentId());
    QDialog::done(result);
}

void ShowCategoryTree(QWidget* owner) {
    // The window lives on the stack for the duration of exec.
    TFm_HappenType window(owner);
    window.exec();
}

}  // namespace pelmora::ledger
