#include "documents/note_main_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "documents/note_dialogs.h"
#include "documents/widgets/node_tree_menu.h"
#include "documents/widgets/rich_editor.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "ui/controls/db_tree.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/input_query.h"
#include "ui/named_widgets.h"

namespace pelmora::tools {

namespace {

TFm_NoteMain* openWindow = nullptr;

bool askCategoryPassword(QString& typed) {
    return ui::InputQueryEx(QStringLiteral("该类别已设置密码保护"), QStringLiteral("请输入访问密码"), typed, true);
}

}  // namespace

TFm_NoteMain* Fm_NoteMain() { return openWindow; }

TFm_NoteMain::TFm_NoteMain(QWidget* parent)
    : QWidget(parent),
      book_(CDS_NoteType, CDS_NoteMain, appState().CurrentUserNum),
      access_(&askCategoryPassword),
      DS_NoteType(new ui::DataSource(this)),
      DS_NoteMain(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_NoteMain"));
    setWindowTitle(QStringLiteral("家庭记事"));
    setFont(ui::FormFont());
    openWindow = this;
    access_.setFirstShowing(true);
    book_.openCategories();
    DS_NoteType->setDataSet(&CDS_NoteType);

    // Left: the category tree with its buttons and menu.
    auto* left = new QWidget;
    auto* addSibling = ui::NamedToolButton(left, "TB_AddSibling", QStringLiteral("添加同级节点"));
    auto* addChild = ui::NamedToolButton(left, "TB_AddChild", QStringLiteral("添加子节点"));
    auto* deleteNode = ui::NamedToolButton(left, "TB_DeleteNode", QStringLiteral("删除当前节点"));
    connect(addSibling, &QToolButton::clicked, this, &TFm_NoteMain::onAddSiblingClicked);
    connect(addChild, &QToolButton::clicked, this, &TFm_NoteMain::onAddChildClicked);
    connect(deleteNode, &QToolButton::clicked, this, &TFm_NoteMain::onDeleteCategoryClicked);
    DBTreeView1 = new ui::DBTreeView(DS_NoteType, "RecordID", "ParentNodeID", "TypeName", left);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->setSelectionGuard([this](const QString& key) { return access_.check(key.toInt()); });
    DBTreeView1->setExpandGuard([this](const QString& key) { return access_.check(key.toInt()); });
    connect(DBTreeView1, &ui::DBTreeView::currentKeyChanged, this, [this](const QString&) { showNotes(); });
    // A click on the current category that hides its notes asks for its password.
    connect(DBTreeView1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const QString key = DBTreeView1->treeModel()->keyOf(index);
        if (key.isEmpty() || key != DBTreeView1->currentKey() || CDS_NoteMain.active()) return;
        if (access_.check(key.toInt())) showNotes();
    });
    connect(DBTreeView1, &ui::DBTreeView::rowPosted, this, [this](const QString&) { book_.saveCategories(); });
    const NodeTreeMenu nodeMenu = MakeNodeTreeMenu(this, DBTreeView1);
    treeMenu = nodeMenu.menu;
    QAction* menuPassword = ui::NamedAction(treeMenu, "N_SetPassword", QStringLiteral("设置访问密码"));
    treeMenu->addAction(menuPassword);
    connect(nodeMenu.addChild, &QAction::triggered, this, &TFm_NoteMain::onAddChildClicked);
    connect(nodeMenu.addSibling, &QAction::triggered, this, &TFm_NoteMain::onAddSiblingClicked);
    connect(nodeMenu.deleteNode, &QAction::triggered, this, &TFm_NoteMain::onDeleteCategoryClicked);
    connect(menuPassword, &QAction::triggered, this, &TFm_NoteMain::onSetPasswordClicked);
    auto* leftButtons = new QHBoxLayout;
    leftButtons->addWidget(addSibling);
    leftButtons->addWidget(addChild);
    leftButtons->addWidget(deleteNode);
    leftButtons->addStretch();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addLayout(leftButtons);
    leftLayout->addWidget(DBTreeView1, 1);

    // Right: the buttons, the notes and the selected note.
    auto* right = new QWidget;
    auto* bar = new QToolBar(right);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* addNote = ui::NamedAction(bar, "TB_AddNote", QStringLiteral(" 添加(&A)"));
    QAction* editNote = ui::NamedAction(bar, "TB_EditNote", QStringLiteral("修改(&E)"));
    QAction* deleteNote = ui::NamedAction(bar, "TB_DeleteNote", QStringLiteral("删除(&D)"));
    QAction* exitWindow = ui::NamedAction(bar, "TB_Exit", QStringLiteral("退出(&X)"));
    bar->addActions({addNote, editNote, deleteNote, exitWindow});
    connect(addNote, &QAction::triggered, this, &TFm_NoteMain::onAddNoteClicked);
    connect(editNote, &QAction::triggered, this, &TFm_NoteMain::onEditNoteClicked);
    connect(deleteNote, &QAction::triggered, this, &TFm_NoteMain::onDeleteNoteClicked);
    connect(exitWindow, &QAction::triggered, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });
    // The list numbers the notes by their position.
    CDS_NoteMain.addCalculatedField("RecID", engine::FieldType::Integer);
    CDS_NoteMain.setOnCalcFields([](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    DS_NoteMain->setDataSet(&CDS_NoteMain);
    dxDBGrid1 = new ui::TdxDBGrid(right);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setDataSource(DS_NoteMain);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    dxDBGrid1->addColumn(QStringLiteral("Subject"), QStringLiteral("主题"), 300);
    dxDBGrid1->addColumn(QStringLiteral("NodeDate"), QStringLiteral("发生日期"), 90);
    dxDBGrid1->addColumn(QStringLiteral("Property"), QStringLiteral("性质"), 80);
    connect(dxDBGrid1, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_NoteMain::onEditNoteClicked);
    connect(dxDBGrid1, &ui::TdxDBGrid::currentRowChanged, this, &TFm_NoteMain::showSelectedNote);
    noteMenu = new QMenu(this);
    noteMenu->setObjectName(QStringLiteral("PM_Note"));
    QAction* menuAddNote = ui::NamedAction(noteMenu, "N_AddNote", QStringLiteral("添加"));
    QAction* menuDeleteNote = ui::NamedAction(noteMenu, "N_DeleteNote", QStringLiteral("删除"));
    QAction* menuEditNote = ui::NamedAction(noteMenu, "N_EditNote", QStringLiteral("修改"));
    noteMenu->addActions({menuAddNote, menuDeleteNote, menuEditNote});
    connect(menuAddNote, &QAction::triggered, this, &TFm_NoteMain::onAddNoteClicked);
    connect(menuDeleteNote, &QAction::triggered, this, &TFm_NoteMain::onDeleteNoteClicked);
    connect(menuEditNote, &QAction::triggered, this, &TFm_NoteMain::onEditNoteClicked);
    dxDBGrid1->setUserPopupMenu(noteMenu);
    NoteView = new TRichEditor(right);
    NoteView->setObjectName(QStringLiteral("NoteView"));
    NoteView->setReadOnly(true);
    auto* notesSplitter = new QSplitter(Qt::Vertical, right);
    notesSplitter->addWidget(dxDBGrid1);
    notesSplitter->addWidget(NoteView);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(bar);
    rightLayout->addWidget(notesSplitter, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    showNotes();
}

TFm_NoteMain::~TFm_NoteMain() {
    if (openWindow == this) openWindow = nullptr;
    DBTreeView1->setDataSource(nullptr);
    DS_NoteType->setDataSet(nullptr);
    dxDBGrid1->setDataSource(nullptr);
    DS_NoteMain->setDataSet(nullptr);
}

void TFm_NoteMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    ui::ApplyGridColors(dxDBGrid1);
    access_.reset();
    access_.setFirstShowing(false);
}

void TFm_NoteMain::showNotes() {
    const int category = book_.currentCategory();
    // A protected category chosen while the window is first shown keeps its notes hidden.
    if (category == 0 || (!access_.isUnlocked(category) && access_.isProtected(category)))
        book_.closeNotes();
    else if (book_.loadNotes(category))
        CDS_NoteMain.first();
    showSelectedNote();
}

int TFm_NoteMain::selectedNote() {
    return CDS_NoteMain.active() && !CDS_NoteMain.eof() && CDS_NoteMain.recordCount() > 0
               ? CDS_NoteMain.field("RecordID").asInteger()
               : 0;
}

void TFm_NoteMain::showSelectedNote() {
    NoteView->setContent(selectedNote() ? QByteArray::fromStdString(CDS_NoteMain.field("Content").asBytes())
                                        : QByteArray());
}

void TFm_NoteMain::onAddNoteClicked() {
    const int category = book_.currentCategory();
    if (!CDS_NoteMain.active() || category == 0) return;
    if (ShowNoteEditor(book_, 0, category, this)) showNotes();
}

void TFm_NoteMain::onEditNoteClicked() {
    const int id = selectedNote();
    if (!CDS_NoteMain.active() || id == 0) return;
    if (ShowNoteEditor(book_, id, book_.currentCategory(), this)) showNotes();
}

void TFm_NoteMain::onDeleteNoteClicked() {
    const int id = selectedNote();
    if (id && book_.deleteNote(id)) showNotes();
}

void TFm_NoteMain::onAddSiblingClicked() {
    book_.addCategory(false);
    showNotes();
}

void TFm_NoteMain::onAddChildClicked() {
    book_.addCategory(true);
    showNotes();
}

void TFm_NoteMain::onDeleteCategoryClicked() {
    const QString key = DBTreeView1->currentKey();
    if (key.isEmpty()) return;
    if (!platform::prompter().confirm(QStringLiteral("您确定要删除当前节点吗?"))) return;
    const QStringList branch = DBTreeView1->treeModel()->branchKeys(key);
    // A protected category goes only after its password was given.
    for (const QString& id : branch)
        if (!access_.check(id.toInt())) return;
    book_.deleteCategories(branch, [this, &key] { DBTreeView1->deleteNode(key); });
    showNotes();
}

void TFm_NoteMain::onSetPasswordClicked() {
    const int category = book_.currentCategory();
    if (category) ShowNotePasswordDialog(book_, category, this);
}

}  // namespace pelmora::tools
