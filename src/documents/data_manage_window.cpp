/*
 * The document manager: a tree of nodes on the left, each node with one rich-text document and its
 * attachments, and an editor with attachment and search-result panels and a status bar on the
 * right. Edits go through book_, which works on the documents_ and attachments_ datasets; the
 * tree's source is documents_, so the tree's current row is the node book_ reports as current.
 * shownNode_ records which node's content the editor holds. saveIfModified writes that content
 * back before the current node changes, before a search and before a close. A timer driven by two
 * registry settings saves the same way Ctrl+S does.
 */
#include "documents/data_manage_window.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPrinter>
#include <QSaveFile>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "documents/widgets/node_tree_menu.h"
#include "documents/widgets/rich_editor.h"
#include "platform/file_dialogs.h"
#include "platform/keyboard_state.h"
#include "platform/registry.h"
#include "platform/seams.h"
#include "reports/printer_check.h"
#include "reports/printers.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "ui/controls/db_tree.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/input_query.h"
#include "ui/named_widgets.h"
#include "ui/tool_bar_rows.h"

namespace pelmora::tools {

namespace {

const QString kUntitled = QStringLiteral("无标题");

// Each pair holds a caption and a pattern, separated by "|".
const QString kFileFilter =
    QStringLiteral("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint) {
    auto* b = ui::NamedToolButton(parent, name, hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A panel's header: the caption and a close button.
QWidget* panelHeader(QWidget* panel, const char* closeName, const QString& caption,
                     const QString& closeHint) {
    auto* header = new QWidget(panel);
    auto* label = new QLabel(caption, header);
    auto* close = new QToolButton(header);
    close->setObjectName(QString::fromLatin1(closeName));
    close->setText(QStringLiteral("×"));
    close->setToolTip(closeHint);
    close->setAutoRaise(true);
    // The close button only hides the panel; double-clicking its status-bar pane shows it again.
    QObject::connect(close, &QToolButton::clicked, panel, &QWidget::hide);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 0, 0);
    row->addWidget(label);
    row->addStretch();
    row->addWidget(close);
    return header;
}

}  // namespace

TFm_DataManage* Fm_DataManage() { return TFm_DataManage::current(); }

TFm_DataManage::TFm_DataManage(QWidget* parent)
    : QWidget(parent),
      book_(documents_, attachments_, appState().CurrentUserNum),
      documentsSource_(new ui::DataSource(this)),
      resultsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_DataManage"));
    setWindowTitle(QStringLiteral("资料管理"));
    setFont(ui::FormFont());
    documentFileName_ = kUntitled;

    // The table is prepared before book_ opens it, and the source is bound to documents_ before
    // buildLeft builds the tree on it.
    PrepareDataManageTable();
    book_.open();
    documentsSource_->setDataSet(&documents_);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // buildRight also creates autoSaveBox_ and saveMinuteEdit_, which the auto-save setup below
    // needs.
    splitter->addWidget(buildLeft());
    splitter->addWidget(buildRight());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});
    buildStatusBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusBar_);

    // Auto-save: on unless AutoSave reads "0"; every SaveMinute minutes (5 when empty).
    autoSaveTimer_ = new QTimer(this);
    autoSaveTimer_->setObjectName(QStringLiteral("Timer1"));
    connect(autoSaveTimer_, &QTimer::timeout, this, &TFm_DataManage::onAutoSave);
    // With no setting, "5" is written back and the interval becomes 5 × 60000 = 300000 ms; text
    // that is not a number gives an interval of 0.
    QString minutes = platform::ReadRegSetting(QStringLiteral("SaveMinute"));
    if (minutes.isEmpty()) {
        minutes = QStringLiteral("5");
        platform::WriteRegSetting(QStringLiteral("SaveMinute"), minutes);
    }
    saveMinuteEdit_->setText(minutes);
    autoSaveTimer_->setInterval(minutes.toInt() * 60000);
    // Any value except "0", a missing one included, turns auto-save on.
    const bool autoSave = platform::ReadRegSetting(QStringLiteral("AutoSave")) != QLatin1String("0");
    autoSaveBox_->setChecked(autoSave);
    // Called directly because toggled is not yet connected at this point; the call also writes
    // AutoSave back and keeps the timer stopped when the interval is 0.
    onAutoSaveToggled(autoSave);
    connect(autoSaveBox_, &QCheckBox::toggled, this, &TFm_DataManage::onAutoSaveToggled);
    connect(saveMinuteEdit_, &QLineEdit::textEdited, this, &TFm_DataManage::onSaveMinuteEdited);

    // With no current node (0), the editor stays empty and disabled.
    showCurrentDocument();
}

// Views are detached from their sources, and the sources from the datasets, so that none of them
// still points at a dataset while the members are destroyed.
TFm_DataManage::~TFm_DataManage() {
    tree_->setDataSource(nullptr);
    documentsSource_->setDataSet(nullptr);
    resultGrid_->setDataSource(nullptr);
    resultsSource_->setDataSet(nullptr);
}

QWidget* TFm_DataManage::buildLeft() {
    auto* left = new QWidget;
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    auto* addSibling = toolButton(left, "TB_AddSibling", QStringLiteral("添加同级节点"));
    auto* addChild = toolButton(left, "TB_AddChild", QStringLiteral("添加子节点"));
    auto* deleteNode = toolButton(left, "TB_DeleteNode", QStringLiteral("删除当前节点"));
    connect(addSibling, &QToolButton::clicked, this, &TFm_DataManage::onAddSiblingClicked);
    connect(addChild, &QToolButton::clicked, this, &TFm_DataManage::onAddChildClicked);
    connect(deleteNode, &QToolButton::clicked, this, &TFm_DataManage::onDeleteNodeClicked);
    bar->addWidget(addSibling);
    bar->addWidget(addChild);
    bar->addWidget(deleteNode);
    bar->addStretch();

    // The tree over documents_: key NodeID, parent ParentNodeID, caption Title.
    tree_ = new ui::DBTreeView(documentsSource_, "NodeID", "ParentNodeID", "Title", left);
    tree_->setObjectName(QStringLiteral("DBTreeView1"));
    // Lets eventFilter turn the Delete key into the full node delete.
    tree_->installEventFilter(this);
    // The text being edited reaches its document before another one becomes current.
    tree_->setSelectionGuard([this](const QString&) { return saveIfModified(); });
    connect(tree_, &ui::DBTreeView::currentKeyChanged, this,
            [this](const QString&) { showCurrentDocument(); });
    // A posted row, such as a renamed title, is saved at once.
    connect(tree_, &ui::DBTreeView::rowPosted, this, [this](const QString&) { book_.saveDocuments(); });

    const NodeTreeMenu nodeMenu = MakeNodeTreeMenu(this, tree_);
    connect(nodeMenu.addChild, &QAction::triggered, this, &TFm_DataManage::onAddChildClicked);
    connect(nodeMenu.addSibling, &QAction::triggered, this, &TFm_DataManage::onAddSiblingClicked);
    connect(nodeMenu.deleteNode, &QAction::triggered, this, &TFm_DataManage::onDeleteNodeClicked);

    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(tree_, 1);
    return left;
}

QWidget* TFm_DataManage::buildRight() {
    auto* right = new QWidget;
    auto* mainBar = new QToolBar(right);
    mainBar->setObjectName(QStringLiteral("ToolBar1"));
    mainBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* openAction = ui::NamedAction(mainBar, "TB_Open", QStringLiteral("打开(&O) "));
    QAction* saveAction = ui::NamedAction(mainBar, "TB_Save", QStringLiteral("保存(&S)"));
    QAction* searchAction = ui::NamedAction(mainBar, "TB_Search", QStringLiteral("查询(&F)"));
    QAction* printAction = ui::NamedAction(mainBar, "TB_Print", QStringLiteral("打印(&P)"));
    QAction* exitAction = ui::NamedAction(mainBar, "TB_Exit", QStringLiteral("退出(&X)"));
    mainBar->addActions({openAction, saveAction, searchAction, printAction, exitAction});
    connect(openAction, &QAction::triggered, this, &TFm_DataManage::onOpenClicked);
    connect(saveAction, &QAction::triggered, this, &TFm_DataManage::onSaveClicked);
    connect(searchAction, &QAction::triggered, this, &TFm_DataManage::onSearchClicked);
    connect(printAction, &QAction::triggered, this, [this] {
        // Printing stops when no printer is installed or the setup dialog is cancelled; the job is
        // named after the file name, or "无标题".
        if (!reports::CheckPrinterInstalled()) return;
        QPrinter& printer = reports::ProgramPrinter();
        if (!reports::printers().setup(printer, this)) return;
        printer.setDocName(documentFileName_);
        richEditor_->editor()->document()->print(&printer);
    });
    connect(exitAction, &QAction::triggered, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });

    richEditor_ = new TRichEditor(right);
    // The auto-save switch and its minutes ("每     分钟") after the formatting bars.
    auto* formatBar = new QToolBar(richEditor_);
    formatBar->setObjectName(QStringLiteral("ToolBar_AutoSave"));
    autoSaveBox_ = new QCheckBox(QStringLiteral("自动保存"), formatBar);
    autoSaveBox_->setObjectName(QStringLiteral("CB_AutoSave"));
    formatBar->addWidget(autoSaveBox_);
    formatBar->addWidget(new QLabel(QStringLiteral(" 每 "), formatBar));
    saveMinuteEdit_ = new QLineEdit(formatBar);
    saveMinuteEdit_->setObjectName(QStringLiteral("Edt_SaveMinute"));
    // The validator allows 0 to 9999 and also empty text; onSaveMinuteEdited handles both empty
    // text and 0.
    saveMinuteEdit_->setValidator(new QIntValidator(0, 9999, saveMinuteEdit_));
    saveMinuteEdit_->setMaximumWidth(40);
    formatBar->addWidget(saveMinuteEdit_);
    formatBar->addWidget(new QLabel(QStringLiteral(" 分钟"), formatBar));
    richEditor_->toolBarRows()->addToolBar(formatBar);

    auto* ctrlS = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), richEditor_->editor());
    // The shortcut works only while the editor has focus.
    ctrlS->setContext(Qt::WidgetShortcut);
    connect(ctrlS, &QShortcut::activated, this, &TFm_DataManage::onSaveClicked);
    QMenu* editorMenu = richEditor_->contextMenu();
    QAction* showAttachments = ui::NamedAction(editorMenu, "N_ShowAttachments", QStringLiteral("显示附件列表"));
    editorMenu->addAction(showAttachments);
    connect(showAttachments, &QAction::triggered, this, [this] { attachmentPanel_->show(); });
    connect(richEditor_, &TRichEditor::caretMoved, this, &TFm_DataManage::refreshStatus);
    connect(richEditor_, &TRichEditor::modificationChanged, this, &TFm_DataManage::refreshStatus);
    connect(richEditor_->editor(), &TRichEdit::focusGained, this, &TFm_DataManage::refreshStatus);
    // Lets eventFilter handle Insert and refresh the lock-key pane on key releases.
    richEditor_->editor()->installEventFilter(this);

    buildAttachmentPanel(right);
    buildResultPanel(right);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mainBar);
    layout->addWidget(richEditor_, 1);
    layout->addWidget(attachmentPanel_);
    layout->addWidget(resultPanel_);
    return right;
}

void TFm_DataManage::buildAttachmentPanel(QWidget* parent) {
    attachmentPanel_ = new QWidget(parent);
    attachmentPanel_->setObjectName(QStringLiteral("Pnl_Attachment"));
    attachmentList_ = new QTreeWidget(attachmentPanel_);
    attachmentList_->setObjectName(QStringLiteral("ListView1"));
    attachmentList_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("原始尺寸"),
                                QStringLiteral("备注"), QStringLiteral("创建时间")});
    // The size column is 100 px wide and the other three are 150 px.
    for (int c = 0; c < 4; ++c) attachmentList_->setColumnWidth(c, c == 1 ? 100 : 150);
    attachmentList_->setRootIsDecorated(false);
    attachmentList_->setToolTip(QStringLiteral("由于数据文件过大，会影响软件运行速度，请不要添加过多的附件"));
    attachmentList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(attachmentList_, &QTreeWidget::itemDoubleClicked, this, &TFm_DataManage::onViewAttachmentClicked);

    attachmentMenu_ = new QMenu(this);
    attachmentMenu_->setObjectName(QStringLiteral("PM_Attachment"));
    struct Item {
        const char* name;
        QString caption;
        void (TFm_DataManage::*slot)();
    };
    const Item items[] = {
        {"N_AddAttachment", QStringLiteral("添加"), &TFm_DataManage::onAddAttachmentClicked},
        {"N_DeleteAttachment", QStringLiteral("删除"), &TFm_DataManage::onDeleteAttachmentClicked},
    };
    for (const Item& item : items) {
        QAction* a = ui::NamedAction(attachmentMenu_, item.name, item.caption);
        connect(a, &QAction::triggered, this, item.slot);
        attachmentMenu_->addAction(a);
    }
    attachmentMenu_->addSeparator();
    // The view styles: list, large icons, small icons, details.
    const struct {
        const char* name;
        QString caption;
        AttachmentView style;
    } styles[] = {{"N_ViewList", QStringLiteral("列表"), AttachmentView::List},
                  {"N_ViewLargeIcon", QStringLiteral("大图标"), AttachmentView::LargeIcons},
                  {"N_ViewSmallIcon", QStringLiteral("小图标"), AttachmentView::SmallIcons},
                  {"N_ViewReport", QStringLiteral("详细信息"), AttachmentView::Details}};
    auto* styleGroup = new QActionGroup(attachmentMenu_);
    for (const auto& s : styles) {
        QAction* a = ui::NamedAction(attachmentMenu_, s.name, s.caption);
        a->setCheckable(true);
        // Details starts checked, matching the stacked widget, whose first page is the details
        // list.
        a->setChecked(s.style == AttachmentView::Details);
        styleGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, style = s.style] { setAttachmentView(style); });
        attachmentMenu_->addAction(a);
    }
    attachmentMenu_->addSeparator();
    const Item more[] = {
        {"N_AttachmentRemark", QStringLiteral("修改备注"), &TFm_DataManage::onAttachmentRemarkClicked},
        {"N_SaveAttachment", QStringLiteral("保存"), &TFm_DataManage::onSaveAttachmentClicked},
        {"N_ViewAttachment", QStringLiteral("查看"), &TFm_DataManage::onViewAttachmentClicked},
    };
    for (const Item& item : more) {
        QAction* a = ui::NamedAction(attachmentMenu_, item.name, item.caption);
        connect(a, &QAction::triggered, this, item.slot);
        attachmentMenu_->addAction(a);
    }
    // The list and icon styles show the same items, and share the selection, in a list view.
    attachmentIcons_ = new QListView(attachmentPanel_);
    attachmentIcons_->setObjectName(QStringLiteral("ListView1Icons"));
    // With the model and the selection shared, selectedAttachment, which reads attachmentList_,
    // works whichever view is showing.
    attachmentIcons_->setModel(attachmentList_->model());
    attachmentIcons_->setSelectionModel(attachmentList_->selectionModel());
    attachmentIcons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    attachmentIcons_->setToolTip(attachmentList_->toolTip());
    attachmentIcons_->setContextMenuPolicy(Qt::CustomContextMenu);
    attachmentIcons_->setResizeMode(QListView::Adjust);
    attachmentIcons_->setMovement(QListView::Static);
    attachmentIcons_->setWrapping(true);
    connect(attachmentIcons_, &QListView::doubleClicked, this, &TFm_DataManage::onViewAttachmentClicked);
    attachmentViews_ = new QStackedWidget(attachmentPanel_);
    attachmentViews_->setMaximumHeight(160);
    attachmentViews_->addWidget(attachmentList_);
    attachmentViews_->addWidget(attachmentIcons_);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(attachmentList_),
                                    static_cast<QAbstractItemView*>(attachmentIcons_)}) {
        // Both views open the same menu, at the click point mapped from their own viewport.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            attachmentMenu_->popup(view->viewport()->mapToGlobal(pos));
        });
    }

    auto* layout = new QVBoxLayout(attachmentPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelHeader(attachmentPanel_, "Btn_CloseAttachment", QStringLiteral("<附件列表>"),
                                  QStringLiteral("关闭附件列表")));
    layout->addWidget(attachmentViews_);
    // Hidden until a node with attachments is shown, or until the user opens it.
    attachmentPanel_->hide();
}

// For example, LargeIcons gives IconMode flowing left to right, with 32×32 icons on a 96×64 grid;
// List gives 16×16 icons flowing top to bottom and wrapping into columns.
void TFm_DataManage::setAttachmentView(AttachmentView style) {
    attachmentView_ = style;
    if (style == AttachmentView::Details) {
        attachmentViews_->setCurrentWidget(attachmentList_);
        return;
    }
    // List: small icons in columns running downwards; small icons: in rows running across;
    // large icons: big icons with their names below, in rows.
    const bool large = style == AttachmentView::LargeIcons;
    attachmentIcons_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    attachmentIcons_->setFlow(style == AttachmentView::List ? QListView::TopToBottom
                                                           : QListView::LeftToRight);
    attachmentIcons_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    attachmentIcons_->setGridSize(large ? QSize(96, 64) : QSize());
    attachmentIcons_->setWrapping(true);
    attachmentIcons_->setMovement(QListView::Static);
    attachmentViews_->setCurrentWidget(attachmentIcons_);
}

void TFm_DataManage::buildResultPanel(QWidget* parent) {
    resultPanel_ = new QWidget(parent);
    resultPanel_->setObjectName(QStringLiteral("Pnl_Result"));
    // Filled empty, so the grid has an active dataset and its columns before any search.
    FillSearchResults(results_, {}, QString());
    resultsSource_->setDataSet(&results_);
    resultGrid_ = new ui::TdxDBGrid(resultPanel_);
    resultGrid_->setObjectName(QStringLiteral("dxDBGrid1"));
    resultGrid_->setDataSource(resultsSource_);
    resultGrid_->addColumn(QStringLiteral("ID"), QStringLiteral("序号"), 50);
    resultGrid_->addColumn(QStringLiteral("Title"), QStringLiteral("标题"), 300);
    resultGrid_->setMaximumHeight(160);
    connect(resultGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_DataManage::openCurrentResult);
    auto* layout = new QVBoxLayout(resultPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelHeader(resultPanel_, "Btn_CloseResult", QStringLiteral("<查询结果>"),
                                  QStringLiteral("关闭查询结果")));
    layout->addWidget(resultGrid_);
    resultPanel_->hide();
}

void TFm_DataManage::buildStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    statusBar_->setSizeGripEnabled(false);
    caretPane_ = new QLabel(statusBar_);
    caretPane_->setObjectName(QStringLiteral("Pane_Caret"));
    auto* hint = new QLabel(QStringLiteral("按Ctrl+S键保存数据"), statusBar_);
    keyboardPane_ = new QLabel(statusBar_);
    keyboardPane_->setObjectName(QStringLiteral("Pane_Keyboard"));
    modifiedPane_ = new QLabel(statusBar_);
    modifiedPane_->setObjectName(QStringLiteral("Pane_Modified"));
    modifiedPane_->setMinimumWidth(40);
    resultPane_ = new QLabel(QStringLiteral("查询结果"), statusBar_);
    resultPane_->setObjectName(QStringLiteral("Pane_Result"));
    attachmentPane_ = new QLabel(QStringLiteral("附件"), statusBar_);
    attachmentPane_->setObjectName(QStringLiteral("Pane_Attachment"));
    for (QLabel* pane : {caretPane_, hint, keyboardPane_, modifiedPane_, resultPane_, attachmentPane_}) {
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        statusBar_->addWidget(pane);
    }
    // The two panes are watched so that a double-click toggles their panels.
    resultPane_->installEventFilter(this);
    attachmentPane_->installEventFilter(this);
}

bool TFm_DataManage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == resultPane_) {
            // Toggles visibility: a hidden panel is shown, and a shown one is hidden.
            resultPanel_->setVisible(resultPanel_->isHidden());
            return true;
        }
        if (watched == attachmentPane_) {
            attachmentPanel_->setVisible(attachmentPanel_->isHidden());
            return true;
        }
    }
    // The Insert key switches the editor between inserting and overwriting; any key may have
    // changed a lock key's light.
    // (Compared without richEditor_->editor(), which would show a document kept for later.)
    if (auto* edit = qobject_cast<TRichEdit*>(watched)) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            // Consumed, so the editor does not also handle the Insert key.
            edit->setOverwriteMode(!edit->overwriteMode());
            refreshStatus();
            return true;
        }
        // A release may have changed Caps Lock or Num Lock, so the keyboard pane is read again.
        if (event->type() == QEvent::KeyRelease) refreshStatus();
    }
    // The Delete key in the tree deletes as "删除节点" does: after its question, with the
    // attachments, and saved.
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        onDeleteNodeClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFm_DataManage::refreshStatus() {
    caretPane_->setText(QString::asprintf("行: %3d   列: %3d", richEditor_->caretLine(),
                                         richEditor_->caretColumn()));
    modifiedPane_->setText(richEditor_->isModified() ? QStringLiteral("修改") : QString());
    keyboardPane_->setText(platform::KeyboardStateText(platform::ReadKeyboardLocks(),
                                                      richEditor_->overwriteMode()));
}

void TFm_DataManage::showCurrentDocument() {
    const int node = book_.currentNodeId();
    // Reloading the node already shown would replace unsaved edits with the stored text; node 0
    // always passes, so it can clear the editor.
    if (node == shownNode_ && node != 0) return;
    shownNode_ = node;
    // Reads the content of the current documents_ row; the editor is disabled while no node is
    // shown.
    richEditor_->setContent(node ? QByteArray::fromStdString(documents_.field("Content").asBytes())
                                : QByteArray());
    richEditor_->setEnabled(node != 0);
    rebuildAttachmentList();
    refreshStatus();
}

void TFm_DataManage::rebuildAttachmentList() {
    attachmentList_->clear();
    // With no node, or when loadAttachments fails, the list stays empty; the panel's visibility is
    // not changed here.
    if (shownNode_ == 0 || !book_.loadAttachments(shownNode_)) return;
    QFileIconProvider icons;
    engine::Dataset& files = attachments_;
    for (files.first(); !files.eof(); files.next()) {
        const QString name = files.field("FileName").asString();
        auto* item = new QTreeWidgetItem(attachmentList_);
        item->setText(0, name);
        item->setText(1, files.field("FileSize").asString());
        item->setText(2, files.field("Remark").asString());
        item->setText(3, files.field("CreateDate").asQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The RecordID is kept on the item for selectedAttachment.
        item->setData(0, Qt::UserRole, files.field("RecordID").asInteger());
        // The icon comes from the file type of the name, after SafeAttachmentName has been applied
        // to it.
        item->setIcon(0, icons.icon(QFileInfo(SafeAttachmentName(name))));
    }
    if (attachmentList_->topLevelItemCount() > 0) attachmentPanel_->show();
}

int TFm_DataManage::selectedAttachment() const {
    const QTreeWidgetItem* item = attachmentList_->currentItem();
    // Returns 0 when there is no current item or it is not selected; every caller treats 0 as
    // "none".
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool TFm_DataManage::saveIfModified() {
    if (!richEditor_->isModified() || shownNode_ == 0) return true;
    // When the dataset has moved to another node, the shown node's row is located first; if that
    // row is gone, the edits are dropped and true is returned.
    if (book_.currentNodeId() != shownNode_ &&
        !documents_.locate("NodeID", engine::Value(shownNode_)))
        return true;
    // On a failed save the text stays modified and false tells the caller to stop.
    if (!book_.saveContent(richEditor_->content())) return false;
    richEditor_->setModified(false);
    return true;
}

void TFm_DataManage::saveEditor() {
    if (shownNode_ == 0) return;
    const int caret = richEditor_->editor()->textCursor().position();
    // Unlike saveIfModified, this saves even unchanged text, and it keeps the modified flag when
    // the save fails.
    if (book_.saveContent(richEditor_->content())) richEditor_->setModified(false);
    QTextCursor c = richEditor_->editor()->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is count −
    // 1; a caret at 50 in a 41-character document goes to 40.
    c.setPosition(std::min(caret, richEditor_->editor()->document()->characterCount() - 1));
    richEditor_->editor()->setTextCursor(c);
    refreshStatus();
}

void TFm_DataManage::onSaveClicked() { saveEditor(); }

// The timer uses the same save as Ctrl+S.
void TFm_DataManage::onAutoSave() { saveEditor(); }

void TFm_DataManage::onAutoSaveToggled(bool on) {
    platform::WriteRegSetting(QStringLiteral("AutoSave"), on ? QStringLiteral("1") : QStringLiteral("0"));
    // With an interval of 0 the timer stays stopped even while the box is checked.
    if (on && autoSaveTimer_->interval() > 0)
        autoSaveTimer_->start();
    else
        autoSaveTimer_->stop();
}

void TFm_DataManage::onSaveMinuteEdited(const QString& text) {
    // The text is stored even when empty; empty text then changes nothing else, so the old
    // interval stays. "10" gives 600000 ms and restarts the timer if the box is checked, and "0"
    // stops it.
    platform::WriteRegSetting(QStringLiteral("SaveMinute"), text);
    if (text.isEmpty()) return;
    const int minutes = text.toInt();
    autoSaveTimer_->setInterval(minutes * 60000);
    if (minutes <= 0)
        autoSaveTimer_->stop();
    else if (autoSaveBox_->isChecked())
        autoSaveTimer_->start();
}

void TFm_DataManage::onOpenClicked() {
    if (richEditor_->isModified()) {
        const platform::Answer answer = platform::prompter().ask(
            platform::MessageKind::Confirmation, QStringLiteral("放弃当前所做修改吗？"),
            platform::Buttons::YesNoCancel);
        if (answer == platform::Answer::Cancel) return;
        // No keeps the changes: they are saved to the document and written to its file before
        // the opened file replaces them.
        if (answer == platform::Answer::No) {
            saveEditor();
            saveTextToFile();
        }
    }
    const QString path =
        platform::ChooseFileToOpen(QStringLiteral("打开"), kFileFilter);
    // Nothing is opened while no node is shown.
    if (path.isEmpty() || shownNode_ == 0) return;
    QByteArray bytes;
    // A failed read leaves the editor unchanged.
    if (!ReadDocumentFile(path, bytes)) return;
    richEditor_->setContent(bytes);
    // The opened text is the document's unsaved content until the next save.
    richEditor_->setModified(true);
    // Later saves to file write to this path without asking for one.
    documentFileName_ = path;
    richEditor_->editor()->setFocus();
    refreshStatus();
}

void TFm_DataManage::saveTextToFile() {
    QString path = documentFileName_;
    // Only an untitled document asks for a path; for an existing file, any answer other than Yes
    // cancels.
    if (path == kUntitled) {
        path = platform::ChooseFileToSave(QStringLiteral("保存"), QString(), kFileFilter);
        if (path.isEmpty()) return;
        if (QFileInfo::exists(path) &&
            platform::prompter().ask(platform::MessageKind::Confirmation,
                                     QStringLiteral("覆盖 %1").arg(path),
                                     platform::Buttons::YesNoCancel) != platform::Answer::Yes)
            return;
    }
    QByteArray bytes;
    // Case-insensitive, so ".TXT" also writes plain text; every other extension gets the editor's
    // content bytes.
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        // Plain text in GBK, or in UTF-8 when the text holds characters GBK cannot.
        const QString text = richEditor_->plainText();
        const std::string gbkText = gbk::fromUnicode(text);
        // Round-trip test: if the text turns back into something different after GBK encoding,
        // some character was lost, so UTF-8 is written instead.
        bytes = gbk::toUnicode(gbkText) == text ? QByteArray::fromStdString(gbkText) : text.toUtf8();
    } else {
        bytes = richEditor_->content();
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.error() == QFileDevice::OpenError
                                ? QStringLiteral("文件无法创建，文件夹可能不存在或没有写入权限。")
                                : QStringLiteral("磁盘已满或文件无法写入。");
        platform::prompter().information(QStringLiteral("无法写入文件 %1：%2").arg(path, why));
        return;
    }
    richEditor_->setModified(false);
    // A successful write makes this path the document's file name.
    documentFileName_ = path;
    refreshStatus();
}

void TFm_DataManage::onSearchClicked() {
    QString keyword;
    if (ui::InputQueryEx(QStringLiteral("数据查询"), QStringLiteral("请输入关键字(标题,内容)"), keyword,
                         false)) {
        // Saved first, so the text being edited is in its document when the search runs.
        saveIfModified();
        FillSearchResults(results_, book_.search(keyword), keyword);
        resultPanel_->show();
        searched_ = true;
    }
    // Once any search has run, even a cancelled dialog jumps again to the current result row.
    if (searched_) openCurrentResult();
}

void TFm_DataManage::openCurrentResult() {
    // Does nothing when the results are inactive or empty.
    if (!results_.active() || results_.recordCount() == 0) return;
    const int node = results_.field("DataID").asInteger();
    const QString key = results_.field("Key").asString();
    if (!saveIfModified()) return;
    // Selecting the key runs the tree's selection guard and then currentKeyChanged, which shows
    // the document.
    tree_->selectKey(QString::number(node));
    richEditor_->editor()->setFocus();
    if (!key.isEmpty()) {
        QTextCursor c = richEditor_->editor()->textCursor();
        // The caret moves to the start so that find lands on the first occurrence.
        c.movePosition(QTextCursor::Start);
        richEditor_->editor()->setTextCursor(c);
        richEditor_->find(key);
    }
}

void TFm_DataManage::onAddSiblingClicked() {
    if (!saveIfModified()) return;
    // false adds a sibling of the current node; onAddChildClicked passes true for a child. A
    // failed save adds nothing.
    book_.addNode(false);
    showCurrentDocument();
}

void TFm_DataManage::onAddChildClicked() {
    if (!saveIfModified()) return;
    book_.addNode(true);
    showCurrentDocument();
}

void TFm_DataManage::onDeleteNodeClicked() {
    const QString key = tree_->currentKey();
    if (key.isEmpty()) return;
    if (!platform::prompter().confirm(kDeleteNodeQuestion)) return;
    // The keys of the node and its descendants are collected while the node is still in the tree.
    const QStringList branch = tree_->treeModel()->branchKeys(key);
    richEditor_->setModified(false);  // the document goes with its node
    // The callback removes the node from the tree; key is captured by reference and lives until
    // this call returns.
    book_.deleteBranch(branch, [this, &key] { tree_->deleteNode(key); });
    // -1 matches no node, so showCurrentDocument always reloads afterwards.
    shownNode_ = -1;
    showCurrentDocument();
}

void TFm_DataManage::onAddAttachmentClicked() {
    if (shownNode_ == 0) return;
    const QString path = platform::ChooseFileToOpen(QStringLiteral("添加附件"),
                                                    QStringLiteral("所有文件 (*.*)|*.*"));
    if (path.isEmpty()) return;
    book_.addAttachment(shownNode_, path);
    // The list is rebuilt so that the new file appears.
    rebuildAttachmentList();
}

void TFm_DataManage::onViewAttachmentClicked() {
    const int id = selectedAttachment();
    if (id) book_.viewAttachment(id);
}

void TFm_DataManage::onSaveAttachmentClicked() {
    const int id = selectedAttachment();
    if (!id) return;
    // Safe to read: a nonzero id means a current, selected item exists.
    const QString name = attachmentList_->currentItem()->text(0);
    const QString path = platform::ChooseFileToSave(
        QStringLiteral("保存附件"), SafeAttachmentName(name), QStringLiteral("所有文件 (*.*)|*.*"));
    if (path.isEmpty()) return;
    if (book_.writeAttachment(id, path))
        platform::prompter().information(QStringLiteral("文件已保存到") + path);
    else
        platform::prompter().information(kAttachmentWriteFailed);
}

void TFm_DataManage::onDeleteAttachmentClicked() {
    const int id = selectedAttachment();
    if (!id) return;
    book_.deleteAttachment(id);
    rebuildAttachmentList();
}

void TFm_DataManage::onAttachmentRemarkClicked() {
    const int id = selectedAttachment();
    if (!id) return;
    QString remark;
    // Input is limited to the Remark column's size; the list is rebuilt whether or not the dialog
    // was confirmed.
    if (ui::InputQueryEx(QStringLiteral("请输入"), QStringLiteral("附件备注"), remark, false,
                         storage::textFieldSize(kAccessoriesTable, "Remark")))
        book_.setAttachmentRemark(id, remark);
    rebuildAttachmentList();
}

void TFm_DataManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing applies the grid colours and maximises an MDI frame.
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::ApplyGridColors(resultGrid_);
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->showMaximized();
}

bool TFm_DataManage::FormCloseQuery() { return saveIfModified(); }

void TFm_DataManage::closeEvent(QCloseEvent* event) {
    // Edits not yet saved are saved as the automatic save would.
    if (!saveIfModified()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace pelmora::tools
