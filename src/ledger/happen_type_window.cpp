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

void collectExpanded(QTreeWidgetItem* item, QList<int>& ids) {
    if (item->isExpanded() && CategoryLevelOf(item) > 0) ids << CategoryIdOf(item);
    for (int i = 0; i < item->childCount(); ++i) collectExpanded(item->child(i), ids);
}

}  // namespace

TFm_HappenType::TFm_HappenType(QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      book_(appState().CurrentUserNum),
      DS_HappenType(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_HappenType"));
    setWindowTitle(QStringLiteral("收支分类维护"));
    setFont(ui::FormFont());
    resize(720, 480);

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    TB_Add = toolButton(toolBar, "TB_Add", QStringLiteral("添加(&A)"));
    TB_AddChild = toolButton(toolBar, "TB_AddChild", QStringLiteral("添加子类(&S)"));
    TB_Delete = toolButton(toolBar, "TB_Delete", QStringLiteral("删除(&D)"));
    toolBar->addSeparator();
    TB_Up = toolButton(toolBar, "TB_Up", QStringLiteral("上移"));
    TB_Down = toolButton(toolBar, "TB_Down", QStringLiteral("下移"));
    toolBar->addSeparator();
    TB_Save = toolButton(toolBar, "TB_Save", QStringLiteral("保存(&S)"));
    TB_Cancel = toolButton(toolBar, "TB_Cancel", QStringLiteral("取消(&C)"));
    toolBar->addSeparator();
    TB_Export = toolButton(toolBar, "TB_Export", QStringLiteral("导出(&E)"));
    TB_Import = toolButton(toolBar, "TB_Import", QStringLiteral("导入(&I)"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_Add = menuItem(PopupMenu1, "N_Add", QStringLiteral("添加分类"));
    N_AddChild = menuItem(PopupMenu1, "N_AddChild", QStringLiteral("添加子类"));
    PopupMenu1->addSeparator();
    N_Up = menuItem(PopupMenu1, "N_Up", QStringLiteral("节点上移"));
    N_Down = menuItem(PopupMenu1, "N_Down", QStringLiteral("节点下移"));
    PopupMenu1->addSeparator();
    N_Delete = menuItem(PopupMenu1, "N_Delete", QStringLiteral("删除"));

    // The outline of a root.
    dxGrid1 = new ui::TdxDBGrid(this);
    dxGrid1->setObjectName(QStringLiteral("dxGrid1"));
    outline_.setFieldDefs({{"Number", engine::FieldType::String, 20},
                           {"TypeName", engine::FieldType::String, 100},
                           {"Type", engine::FieldType::String, 10},
                           {"Remark", engine::FieldType::String, 200}});
    outline_.createDataSet();
    DS_Outline = new ui::DataSource(this);
    DS_Outline->setDataSet(&outline_);
    dxGrid1->setDataSource(DS_Outline);
    dxGrid1->addColumn(QStringLiteral("Number"), QStringLiteral("序号"), 70);
    dxGrid1->addColumn(QStringLiteral("TypeName"), QStringLiteral("分类类目名称"), 160);
    dxGrid1->addColumn(QStringLiteral("Type"), QStringLiteral("类型"), 60);
    dxGrid1->addColumn(QStringLiteral("Remark"), QStringLiteral("说明"), 200);
    ui::ApplyGridColors(dxGrid1);

    // The editor of a category.
    Pnl_Editor = new QWidget(this);
    Pnl_Editor->setObjectName(QStringLiteral("Pnl_Editor"));
    Edt_TypeName = new ui::DBEdit(DS_HappenType, "TypeName", Pnl_Editor);
    Edt_TypeName->setObjectName(QStringLiteral("Edt_TypeName"));
    Cmb_Type = new ui::DBComboBox(DS_HappenType, "Type", Pnl_Editor);
    Cmb_Type->setObjectName(QStringLiteral("Cmb_Type"));
    Cmb_Type->setEditable(false);
    Cmb_Type->addItems({kIncomeType, kExpenseType});
    Cmb_Type->setEnabled(false);
    Edt_Remark = new ui::DBEdit(DS_HappenType, "Remark", Pnl_Editor);
    Edt_Remark->setObjectName(QStringLiteral("Edt_Remark"));
    Edt_Code = new ui::DBEdit(DS_HappenType, "BackField1", Pnl_Editor);
    Edt_Code->setObjectName(QStringLiteral("Edt_Code"));
    Lbl_Status = new QLabel(Pnl_Editor);
    Lbl_Status->setObjectName(QStringLiteral("Lbl_Status"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("分类类目名称"), Edt_TypeName);
    form->addRow(QStringLiteral("分类类型"), Cmb_Type);
    form->addRow(QStringLiteral("说明"), Edt_Remark);
    form->addRow(QStringLiteral("分类类目编码"), Edt_Code);
    auto* editorLayout = new QVBoxLayout(Pnl_Editor);
    editorLayout->addLayout(form);
    editorLayout->addStretch();
    editorLayout->addWidget(Lbl_Status);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(dxGrid1);
    Pages->addWidget(Pnl_Editor);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(TreeView1);
    splitter->addWidget(Pages);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);

    connect(TB_Add, &QToolButton::clicked, this, &TFm_HappenType::onAddClicked);
    connect(TB_AddChild, &QToolButton::clicked, this, &TFm_HappenType::onAddChildClicked);
    connect(TB_Delete, &QToolButton::clicked, this, &TFm_HappenType::onDeleteClicked);
    connect(TB_Up, &QToolButton::clicked, this, &TFm_HappenType::onMoveUpClicked);
    connect(TB_Down, &QToolButton::clicked, this, &TFm_HappenType::onMoveDownClicked);
    connect(TB_Save, &QToolButton::clicked, this, &TFm_HappenType::onSaveClicked);
    connect(TB_Cancel, &QToolButton::clicked, this, &TFm_HappenType::onCancelClicked);
    connect(TB_Export, &QToolButton::clicked, this, &TFm_HappenType::onExportClicked);
    connect(TB_Import, &QToolButton::clicked, this, &TFm_HappenType::onImportClicked);
    connect(N_Add, &QAction::triggered, this, &TFm_HappenType::onAddClicked);
    connect(N_AddChild, &QAction::triggered, this, &TFm_HappenType::onAddChildClicked);
    connect(N_Up, &QAction::triggered, this, &TFm_HappenType::onMoveUpClicked);
    connect(N_Down, &QAction::triggered, this, &TFm_HappenType::onMoveDownClicked);
    connect(N_Delete, &QAction::triggered, this, &TFm_HappenType::onDeleteClicked);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            &TFm_HappenType::onCurrentNodeChanged);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = TreeView1->itemAt(at);
        if (!item) return;
        TreeView1->setCurrentItem(item);
        PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at));
    });
    connect(DS_HappenType, &ui::DataSource::stateChanged, this, &TFm_HappenType::onStateChanged);
    connect(Edt_TypeName, &QLineEdit::editingFinished, this, &TFm_HappenType::copyNameToNode);
    connect(Edt_Code, &QLineEdit::editingFinished, this, &TFm_HappenType::copyNameToNode);

    book_.open();
    DS_HappenType->setDataSet(&book_.dataSet());
    buildTree(0, kIncomeType);
}

TFm_HappenType::~TFm_HappenType() {
    dxGrid1->setDataSource(nullptr);
    DS_Outline->setDataSet(nullptr);
    DS_HappenType->setDataSet(nullptr);
}

int TFm_HappenType::currentId() const { return CategoryIdOf(TreeView1->currentItem()); }

void TFm_HappenType::setStatus(const QString& text) { Lbl_Status->setText(text); }

void TFm_HappenType::buildTree(int selectId, const QString& rootType) {
    QList<int> expanded;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        collectExpanded(TreeView1->topLevelItem(i), expanded);
    // The dataset may have been replaced by a reload.
    if (DS_HappenType->dataSet() != &book_.dataSet()) DS_HappenType->setDataSet(&book_.dataSet());
    FillCategoryTree(TreeView1, book_.tree());
    for (int id : expanded)
        if (QTreeWidgetItem* item = FindCategoryItem(TreeView1, id)) item->setExpanded(true);
    QTreeWidgetItem* select = FindCategoryItem(TreeView1, selectId, rootType);
    if (!select) select = TreeView1->topLevelItem(0);
    shownId_ = -1;
    TreeView1->setCurrentItem(select);
    onCurrentNodeChanged(select, nullptr);
}

void TFm_HappenType::saveLeftCategory(int id) {
    const auto state = book_.dataSet().state();
    if (id > 0 &&
        (state == engine::Dataset::State::Edit || state == engine::Dataset::State::Insert))
        book_.save(id);
}

void TFm_HappenType::onCurrentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    if (previous && previous != current) saveLeftCategory(CategoryIdOf(previous));
    if (!current) return;
    const int id = CategoryIdOf(current);
    if (id == shownId_ && id > 0) return;
    shownId_ = id;
    if (id == 0) {
        showOutline(current);
        Pages->setCurrentWidget(dxGrid1);
    } else {
        book_.goTo(id);
        Pages->setCurrentWidget(Pnl_Editor);
        setStatus(QString());
    }
    updateCommands();
}

void TFm_HappenType::showOutline(QTreeWidgetItem* root) {
    const auto roots = book_.tree();
    outline_.disableControls();
    outline_.close();
    outline_.createDataSet();
    for (const CategoryNode& node : roots) {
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
    const bool addChild = !category || book_.canAddChild(id);
    const bool remove = category && book_.canDelete(id);
    for (QWidget* w : {static_cast<QWidget*>(TB_Add), static_cast<QWidget*>(TB_Up),
                       static_cast<QWidget*>(TB_Down)})
        w->setEnabled(category);
    TB_AddChild->setEnabled(category && addChild);
    TB_Delete->setEnabled(remove);
    N_Add->setEnabled(category);
    N_AddChild->setEnabled(addChild);
    N_Up->setEnabled(category);
    N_Down->setEnabled(category);
    N_Delete->setEnabled(remove);
}

void TFm_HappenType::onStateChanged() {
    if (book_.dataSet().state() == engine::Dataset::State::Edit && currentId() > 0)
        setStatus(QStringLiteral("正在编辑..."));
}

void TFm_HappenType::copyNameToNode() {
    if (QTreeWidgetItem* item = TreeView1->currentItem(); item && CategoryIdOf(item) > 0)
        item->setText(0, Edt_TypeName->text());
}

void TFm_HappenType::onAddClicked() {
    const int id = currentId();
    if (id <= 0) return;
    saveLeftCategory(id);
    if (const int added = book_.addSibling(id)) buildTree(added);
}

void TFm_HappenType::onAddChildClicked() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    const int id = CategoryIdOf(item);
    saveLeftCategory(id);
    if (const int added = book_.addChild(id, CategoryTypeOf(item))) buildTree(added);
}

void TFm_HappenType::onDeleteClicked() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const int id = CategoryIdOf(item);
    if (id <= 0 || !book_.canDelete(id)) return;
    book_.dataSet().postOrDrop();
    const int parentId = CategoryIdOf(item->parent());
    const QString type = CategoryTypeOf(item);
    if (book_.remove(id) == CategoryBook::DeleteResult::Deleted) buildTree(parentId, type);
}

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
    if (ds.state() == engine::Dataset::State::Edit) {
        ds.cancel();
        if (QTreeWidgetItem* item = TreeView1->currentItem(); item && CategoryIdOf(item) > 0)
            item->setText(0, ds.field("TypeName").asString());
    }
    setStatus(QStringLiteral("已取消..."));
}

void TFm_HappenType::onExportClicked() {
    saveLeftCategory(currentId());
    std::unique_ptr<engine::Dataset> list = book_.exportList();
    spreadsheets::ShowExportToExcelWizard({"TypeName", "SortName", "UpTypeName", "Remark"},
                                      {"分类名称", "类别", "上级分类", "说明"}, *list,
                                      QStringLiteral("收支分类"));
}

void TFm_HappenType::onImportClicked() {
    saveLeftCategory(currentId());
    const QString path = platform::ChooseFileToOpen(QString(), kSheetFileFilter);
    if (path.isEmpty()) return;
    TFm_ImportHappenTypeFromExcel dialog(path, book_, this);
    dialog.exec();
    if (dialog.imported()) buildTree(0, kIncomeType);
}

void TFm_HappenType::keyPressEvent(QKeyEvent* event) {
    if (Pages->currentWidget() == dxGrid1 && dxGrid1->isAncestorOf(focusWidget())) {
        if (event->key() == Qt::Key_Delete && TB_Delete->isEnabled()) return onDeleteClicked();
        if (event->key() == Qt::Key_Insert && TB_Add->isEnabled()) return onAddClicked();
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_HappenType::done(int result) {
    saveLeftCategory(currentId());
    QDialog::done(result);
}

void ShowCategoryTree(QWidget* owner) {
    TFm_HappenType window(owner);
    window.exec();
}

}  // namespace pelmora::ledger
