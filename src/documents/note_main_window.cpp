/*
 * Builds the notes window around two datasets it owns: categories_, bound to the tree, and notes_,
 * bound to the grid. book_ holds the rules, and access_ decides which protected categories may
 * open. Every change of category, and every add, edit or delete that succeeds, leads back to
 * showNotes. showNotes reloads or closes notes_ for the tree's current category, then refreshes
 * the read-only note view. access_ starts in first-showing mode and showEvent ends that mode on
 * the first show. The destructor unbinds the views before the datasets they read are destroyed.
 */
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

bool askCategoryPassword(QString& typed) {
    return ui::InputQueryEx(QStringLiteral("该类别已设置密码保护"), QStringLiteral("请输入访问密码"), typed, true);
}

}  // namespace

TFm_NoteMain* Fm_NoteMain() { return TFm_NoteMain::current(); }

TFm_NoteMain::TFm_NoteMain(QWidget* parent)
    : QWidget(parent),
      book_(categories_, notes_, appState().CurrentUserNum),
      access_(&askCategoryPassword),
      categoriesSource_(new ui::DataSource(this)),
      notesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_NoteMain"));
    setWindowTitle(QStringLiteral("家庭记事"));
    setFont(ui::FormFont());
    // While this mode lasts, showNotes keeps a protected, unlocked-less category closed without
    // asking for its password.
    access_.setFirstShowing(true);
    // Categories are loaded before the tree is bound, so the tree's first view already has them.
    book_.openCategories();
    categoriesSource_->setDataSet(&categories_);

    // Left: the category tree with its buttons and menu.
    auto* left = new QWidget;
    auto* addSibling = ui::NamedToolButton(left, "TB_AddSibling", QStringLiteral("添加同级节点"));
    auto* addChild = ui::NamedToolButton(left, "TB_AddChild", QStringLiteral("添加子节点"));
    auto* deleteNode = ui::NamedToolButton(left, "TB_DeleteNode", QStringLiteral("删除当前节点"));
    connect(addSibling, &QToolButton::clicked, this, &TFm_NoteMain::onAddSiblingClicked);
    connect(addChild, &QToolButton::clicked, this, &TFm_NoteMain::onAddChildClicked);
    connect(deleteNode, &QToolButton::clicked, this, &TFm_NoteMain::onDeleteCategoryClicked);
    tree_ = new ui::DBTreeView(categoriesSource_, "RecordID", "ParentNodeID", "TypeName", left);
    tree_->setObjectName(QStringLiteral("DBTreeView1"));
    // The tree asks access_ before it selects or expands a node. The key arrives as text and is
    // checked as an integer.
    tree_->setSelectionGuard([this](const QString& key) { return access_.check(key.toInt()); });
    tree_->setExpandGuard([this](const QString& key) { return access_.check(key.toInt()); });
    connect(tree_, &ui::DBTreeView::currentKeyChanged, this, [this](const QString&) { showNotes(); });
    // A click on the current category that hides its notes asks for its password.
    connect(tree_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const QString key = tree_->treeModel()->keyOf(index);
        if (key.isEmpty() || key != tree_->currentKey() || notes_.active()) return;
        if (access_.check(key.toInt())) showNotes();
    });
    // A rename or move that the tree posts is written to the table at once.
    connect(tree_, &ui::DBTreeView::rowPosted, this, [this](const QString&) { book_.saveCategories(); });
    const NodeTreeMenu nodeMenu = MakeNodeTreeMenu(this, tree_);
    QAction* menuPassword =
        ui::NamedAction(nodeMenu.menu, "N_SetPassword", QStringLiteral("设置访问密码"));
    nodeMenu.menu->addAction(menuPassword);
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
    leftLayout->addWidget(tree_, 1);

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
    // When the window is embedded, its hosting parent is closed; otherwise the window closes
    // itself.
    connect(exitWindow, &QAction::triggered, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });
    // The list numbers the notes by their position.
    notes_.addCalculatedField("RecID", engine::FieldType::Integer);
    notes_.setOnCalcFields([](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    notesSource_->setDataSet(&notes_);
    noteList_ = new ui::TdxDBGrid(right);
    noteList_->setObjectName(QStringLiteral("dxDBGrid1"));
    noteList_->setDataSource(notesSource_);
    noteList_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    noteList_->addColumn(QStringLiteral("Subject"), QStringLiteral("主题"), 300);
    noteList_->addColumn(QStringLiteral("NodeDate"), QStringLiteral("发生日期"), 90);
    noteList_->addColumn(QStringLiteral("Property"), QStringLiteral("性质"), 80);
    connect(noteList_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_NoteMain::onEditNoteClicked);
    // Moving in the grid refreshes the read-only view with the note under the cursor.
    connect(noteList_, &ui::TdxDBGrid::currentRowChanged, this, &TFm_NoteMain::showSelectedNote);
    noteMenu_ = new QMenu(this);
    noteMenu_->setObjectName(QStringLiteral("PM_Note"));
    QAction* menuAddNote = ui::NamedAction(noteMenu_, "N_AddNote", QStringLiteral("添加"));
    QAction* menuDeleteNote = ui::NamedAction(noteMenu_, "N_DeleteNote", QStringLiteral("删除"));
    QAction* menuEditNote = ui::NamedAction(noteMenu_, "N_EditNote", QStringLiteral("修改"));
    noteMenu_->addActions({menuAddNote, menuDeleteNote, menuEditNote});
    connect(menuAddNote, &QAction::triggered, this, &TFm_NoteMain::onAddNoteClicked);
    connect(menuDeleteNote, &QAction::triggered, this, &TFm_NoteMain::onDeleteNoteClicked);
    connect(menuEditNote, &QAction::triggered, this, &TFm_NoteMain::onEditNoteClicked);
    noteList_->setUserPopupMenu(noteMenu_);
    noteView_ = new TRichEditor(right);
    noteView_->setObjectName(QStringLiteral("NoteView"));
    noteView_->setReadOnly(true);
    auto* notesSplitter = new QSplitter(Qt::Vertical, right);
    notesSplitter->addWidget(noteList_);
    notesSplitter->addWidget(noteView_);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(bar);
    rightLayout->addWidget(notesSplitter, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Only the notes side grows with the window; the tree keeps its starting width.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 600});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    // Fills the list for the category that is current after openCategories.
    showNotes();
}

TFm_NoteMain::~TFm_NoteMain() {
    // Member datasets are destroyed before child widgets, so the views and sources are unbound
    // first; this keeps them from touching a dead dataset.
    tree_->setDataSource(nullptr);
    categoriesSource_->setDataSet(nullptr);
    noteList_->setDataSource(nullptr);
    notesSource_->setDataSet(nullptr);
}

void TFm_NoteMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Runs once; later shows after a hide leave the access state alone.
    if (shown_) return;
    shown_ = true;
    ui::ApplyGridColors(noteList_);
    access_.reset();
    // From now on a protected category asks for its password rather than staying closed.
    access_.setFirstShowing(false);
}

void TFm_NoteMain::showNotes() {
    const int category = book_.currentCategory();
    // A protected category chosen while the window is first shown keeps its notes hidden.
    if (category == 0 || (!access_.isUnlocked(category) && access_.isProtected(category)))
        book_.closeNotes();
    else if (book_.loadNotes(category))
        notes_.first();
    showSelectedNote();
}

int TFm_NoteMain::selectedNote() {
    // An inactive list, an end-of-file cursor and an empty list all give 0, which the handlers
    // read as "no note".
    return notes_.active() && !notes_.eof() && notes_.recordCount() > 0
               ? notes_.field("RecordID").asInteger()
               : 0;
}

void TFm_NoteMain::showSelectedNote() {
    noteView_->setContent(selectedNote() ? QByteArray::fromStdString(notes_.field("Content").asBytes())
                                        : QByteArray());
}

void TFm_NoteMain::onAddNoteClicked() {
    const int category = book_.currentCategory();
    // Adding needs an open notes list, so it does nothing for a closed protected category or when
    // no category exists. The new note is filed under the current category.
    if (!notes_.active() || category == 0) return;
    if (ShowNoteEditor(book_, 0, category, this)) showNotes();
}

void TFm_NoteMain::onEditNoteClicked() {
    const int id = selectedNote();
    if (!notes_.active() || id == 0) return;
    // The current category only fills the editor's category argument; for an existing note, the
    // editor uses the note's stored category.
    if (ShowNoteEditor(book_, id, book_.currentCategory(), this)) showNotes();
}

void TFm_NoteMain::onDeleteNoteClicked() {
    const int id = selectedNote();
    // The list reloads only when the book reports that the delete happened.
    if (id && book_.deleteNote(id)) showNotes();
}

void TFm_NoteMain::onAddSiblingClicked() {
    // showNotes runs whatever the add returned, and it follows whichever node is current
    // afterwards.
    book_.addCategory(false);
    showNotes();
}

void TFm_NoteMain::onAddChildClicked() {
    book_.addCategory(true);
    showNotes();
}

void TFm_NoteMain::onDeleteCategoryClicked() {
    const QString key = tree_->currentKey();
    if (key.isEmpty()) return;
    if (!platform::prompter().confirm(QStringLiteral("您确定要删除当前节点吗?"))) return;
    // Every key in the branch must pass access_ before anything is deleted, so a single refused
    // password cancels the whole delete.
    const QStringList branch = tree_->treeModel()->branchKeys(key);
    // A protected category goes only after its password was given.
    for (const QString& id : branch)
        if (!access_.check(id.toInt())) return;
    // The tree's own deleteNode is handed to the book as the step that removes the rows; the
    // lambda holds key by reference and is used within this call.
    book_.deleteCategories(branch, [this, &key] { tree_->deleteNode(key); });
    showNotes();
}

void TFm_NoteMain::onSetPasswordClicked() {
    const int category = book_.currentCategory();
    // With no current category, no dialog is shown.
    if (category) ShowNotePasswordDialog(book_, category, this);
}

}  // namespace pelmora::tools
