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

TFm_DataManage* openWindow = nullptr;

const QString kUntitled = QStringLiteral("无标题");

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
    QObject::connect(close, &QToolButton::clicked, panel, &QWidget::hide);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(4, 0, 0, 0);
    row->addWidget(label);
    row->addStretch();
    row->addWidget(close);
    return header;
}

}  // namespace

TFm_DataManage* Fm_DataManage() { return openWindow; }

TFm_DataManage::TFm_DataManage(QWidget* parent)
    : QWidget(parent),
      book_(CDS_DataManage, CDS_Accessories, appState().CurrentUserNum),
      DS_DataManage(new ui::DataSource(this)),
      DS_Result(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_DataManage"));
    setWindowTitle(QStringLiteral("资料管理"));
    setFont(ui::FormFont());
    openWindow = this;
    documentFileName_ = kUntitled;

    PrepareDataManageTable();
    book_.open();
    DS_DataManage->setDataSet(&CDS_DataManage);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(buildLeft());
    splitter->addWidget(buildRight());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 700});
    buildStatusBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter, 1);
    layout->addWidget(StatusBar1);

    // Auto-save: on unless AutoSave reads "0"; every SaveMinute minutes (5 when empty).
    AutoSaveTimer = new QTimer(this);
    AutoSaveTimer->setObjectName(QStringLiteral("Timer1"));
    connect(AutoSaveTimer, &QTimer::timeout, this, &TFm_DataManage::onAutoSave);
    QString minutes = platform::ReadRegSetting(QStringLiteral("SaveMinute"));
    if (minutes.isEmpty()) {
        minutes = QStringLiteral("5");
        platform::WriteRegSetting(QStringLiteral("SaveMinute"), minutes);
    }
    saveMinuteEdit->setText(minutes);
    AutoSaveTimer->setInterval(minutes.toInt() * 60000);
    const bool autoSave = platform::ReadRegSetting(QStringLiteral("AutoSave")) != QLatin1String("0");
    autoSaveBox->setChecked(autoSave);
    onAutoSaveToggled(autoSave);
    connect(autoSaveBox, &QCheckBox::toggled, this, &TFm_DataManage::onAutoSaveToggled);
    connect(saveMinuteEdit, &QLineEdit::textEdited, this, &TFm_DataManage::onSaveMinuteEdited);

    showCurrentDocument();
}

TFm_DataManage::~TFm_DataManage() {
    if (openWindow == this) openWindow = nullptr;
    DBTreeView1->setDataSource(nullptr);
    DS_DataManage->setDataSet(nullptr);
    ResultGrid->setDataSource(nullptr);
    DS_Result->setDataSet(nullptr);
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

    DBTreeView1 = new ui::DBTreeView(DS_DataManage, "NodeID", "ParentNodeID", "Title", left);
    DBTreeView1->setObjectName(QStringLiteral("DBTreeView1"));
    DBTreeView1->installEventFilter(this);
    // The text being edited reaches its document before another one becomes current.
    DBTreeView1->setSelectionGuard([this](const QString&) { return saveIfModified(); });
    connect(DBTreeView1, &ui::DBTreeView::currentKeyChanged, this,
            [this](const QString&) { showCurrentDocument(); });
    connect(DBTreeView1, &ui::DBTreeView::rowPosted, this, [this](const QString&) { book_.saveDocuments(); });

    const NodeTreeMenu nodeMenu = MakeNodeTreeMenu(this, DBTreeView1);
    treeMenu = nodeMenu.menu;
    connect(nodeMenu.addChild, &QAction::triggered, this, &TFm_DataManage::onAddChildClicked);
    connect(nodeMenu.addSibling, &QAction::triggered, this, &TFm_DataManage::onAddSiblingClicked);
    connect(nodeMenu.deleteNode, &QAction::triggered, this, &TFm_DataManage::onDeleteNodeClicked);

    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(DBTreeView1, 1);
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
        if (!reports::CheckPrinterInstalled()) return;
        QPrinter& printer = reports::ProgramPrinter();
        if (!reports::printers().setup(printer, this)) return;
        printer.setDocName(documentFileName_);
        RichEditor->editor()->document()->print(&printer);
    });
    connect(exitAction, &QAction::triggered, this, [this] {
        if (parentWidget()) parentWidget()->close(); else close();
    });

    RichEditor = new TRichEditor(right);
    // The auto-save switch and its minutes ("每     分钟") after the formatting bars.
    auto* formatBar = new QToolBar(RichEditor);
    formatBar->setObjectName(QStringLiteral("ToolBar_AutoSave"));
    autoSaveBox = new QCheckBox(QStringLiteral("自动保存"), formatBar);
    autoSaveBox->setObjectName(QStringLiteral("CB_AutoSave"));
    formatBar->addWidget(autoSaveBox);
    formatBar->addWidget(new QLabel(QStringLiteral(" 每 "), formatBar));
    saveMinuteEdit = new QLineEdit(formatBar);
    saveMinuteEdit->setObjectName(QStringLiteral("Edt_SaveMinute"));
    saveMinuteEdit->setValidator(new QIntValidator(0, 9999, saveMinuteEdit));
    saveMinuteEdit->setMaximumWidth(40);
    formatBar->addWidget(saveMinuteEdit);
    formatBar->addWidget(new QLabel(QStringLiteral(" 分钟"), formatBar));
    RichEditor->toolBarRows()->addToolBar(formatBar);

    auto* ctrlS = new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), RichEditor->editor());
    ctrlS->setContext(Qt::WidgetShortcut);
    connect(ctrlS, &QShortcut::activated, this, &TFm_DataManage::onSaveClicked);
    QMenu* editorMenu = RichEditor->contextMenu();
    QAction* showAttachments = ui::NamedAction(editorMenu, "N_ShowAttachments", QStringLiteral("显示附件列表"));
    editorMenu->addAction(showAttachments);
    connect(showAttachments, &QAction::triggered, this, [this] { AttachmentPanel->show(); });
    connect(RichEditor, &TRichEditor::caretMoved, this, &TFm_DataManage::refreshStatus);
    connect(RichEditor, &TRichEditor::modificationChanged, this, &TFm_DataManage::refreshStatus);
    connect(RichEditor->editor(), &TRichEdit::focusGained, this, &TFm_DataManage::refreshStatus);
    RichEditor->editor()->installEventFilter(this);

    buildAttachmentPanel(right);
    buildResultPanel(right);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mainBar);
    layout->addWidget(RichEditor, 1);
    layout->addWidget(AttachmentPanel);
    layout->addWidget(ResultPanel);
    return right;
}

void TFm_DataManage::buildAttachmentPanel(QWidget* parent) {
    AttachmentPanel = new QWidget(parent);
    AttachmentPanel->setObjectName(QStringLiteral("Pnl_Attachment"));
    ListView1 = new QTreeWidget(AttachmentPanel);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("原始尺寸"),
                                QStringLiteral("备注"), QStringLiteral("创建时间")});
    for (int c = 0; c < 4; ++c) ListView1->setColumnWidth(c, c == 1 ? 100 : 150);
    ListView1->setRootIsDecorated(false);
    ListView1->setToolTip(QStringLiteral("由于数据文件过大，会影响软件运行速度，请不要添加过多的附件"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFm_DataManage::onViewAttachmentClicked);

    attachmentMenu = new QMenu(this);
    attachmentMenu->setObjectName(QStringLiteral("PM_Attachment"));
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
        QAction* a = ui::NamedAction(attachmentMenu, item.name, item.caption);
        connect(a, &QAction::triggered, this, item.slot);
        attachmentMenu->addAction(a);
    }
    attachmentMenu->addSeparator();
    // The view styles: list, large icons, small icons, details.
    const struct {
        const char* name;
        QString caption;
        AttachmentView style;
    } styles[] = {{"N_ViewList", QStringLiteral("列表"), AttachmentView::List},
                  {"N_ViewLargeIcon", QStringLiteral("大图标"), AttachmentView::LargeIcons},
                  {"N_ViewSmallIcon", QStringLiteral("小图标"), AttachmentView::SmallIcons},
                  {"N_ViewReport", QStringLiteral("详细信息"), AttachmentView::Details}};
    auto* styleGroup = new QActionGroup(attachmentMenu);
    for (const auto& s : styles) {
        QAction* a = ui::NamedAction(attachmentMenu, s.name, s.caption);
        a->setCheckable(true);
        a->setChecked(s.style == AttachmentView::Details);
        styleGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, style = s.style] { setAttachmentView(style); });
        attachmentMenu->addAction(a);
    }
    attachmentMenu->addSeparator();
    const Item more[] = {
        {"N_AttachmentRemark", QStringLiteral("修改备注"), &TFm_DataManage::onAttachmentRemarkClicked},
        {"N_SaveAttachment", QStringLiteral("保存"), &TFm_DataManage::onSaveAttachmentClicked},
        {"N_ViewAttachment", QStringLiteral("查看"), &TFm_DataManage::onViewAttachmentClicked},
    };
    for (const Item& item : more) {
        QAction* a = ui::NamedAction(attachmentMenu, item.name, item.caption);
        connect(a, &QAction::triggered, this, item.slot);
        attachmentMenu->addAction(a);
    }
    // The list and icon styles show the same items, and share the selection, in a list view.
    attachmentIcons = new QListView(AttachmentPanel);
    attachmentIcons->setObjectName(QStringLiteral("ListView1Icons"));
    attachmentIcons->setModel(ListView1->model());
    attachmentIcons->setSelectionModel(ListView1->selectionModel());
    attachmentIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    attachmentIcons->setToolTip(ListView1->toolTip());
    attachmentIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    attachmentIcons->setResizeMode(QListView::Adjust);
    attachmentIcons->setMovement(QListView::Static);
    attachmentIcons->setWrapping(true);
    connect(attachmentIcons, &QListView::doubleClicked, this, &TFm_DataManage::onViewAttachmentClicked);
    attachmentViews = new QStackedWidget(AttachmentPanel);
    attachmentViews->setMaximumHeight(160);
    attachmentViews->addWidget(ListView1);
    attachmentViews->addWidget(attachmentIcons);
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1),
                                    static_cast<QAbstractItemView*>(attachmentIcons)}) {
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
            attachmentMenu->popup(view->viewport()->mapToGlobal(pos));
        });
    }

    auto* layout = new QVBoxLayout(AttachmentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelHeader(AttachmentPanel, "Btn_CloseAttachment", QStringLiteral("<附件列表>"),
                                  QStringLiteral("关闭附件列表")));
    layout->addWidget(attachmentViews);
    AttachmentPanel->hide();
}

void TFm_DataManage::setAttachmentView(AttachmentView style) {
    attachmentView_ = style;
    if (style == AttachmentView::Details) {
        attachmentViews->setCurrentWidget(ListView1);
        return;
    }
    // List: small icons in columns running downwards; small icons: in rows running across;
    // large icons: big icons with their names below, in rows.
    const bool large = style == AttachmentView::LargeIcons;
    attachmentIcons->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    attachmentIcons->setFlow(style == AttachmentView::List ? QListView::TopToBottom
                                                           : QListView::LeftToRight);
    attachmentIcons->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    attachmentIcons->setGridSize(large ? QSize(96, 64) : QSize());
    attachmentIcons->setWrapping(true);
    attachmentIcons->setMovement(QListView::Static);
    attachmentViews->setCurrentWidget(attachmentIcons);
}

void TFm_DataManage::buildResultPanel(QWidget* parent) {
    ResultPanel = new QWidget(parent);
    ResultPanel->setObjectName(QStringLiteral("Pnl_Result"));
    FillSearchResults(CDS_Result, {}, QString());
    DS_Result->setDataSet(&CDS_Result);
    ResultGrid = new ui::TdxDBGrid(ResultPanel);
    ResultGrid->setObjectName(QStringLiteral("dxDBGrid1"));
    ResultGrid->setDataSource(DS_Result);
    ResultGrid->addColumn(QStringLiteral("ID"), QStringLiteral("序号"), 50);
    ResultGrid->addColumn(QStringLiteral("Title"), QStringLiteral("标题"), 300);
    ResultGrid->setMaximumHeight(160);
    connect(ResultGrid, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_DataManage::openCurrentResult);
    auto* layout = new QVBoxLayout(ResultPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panelHeader(ResultPanel, "Btn_CloseResult", QStringLiteral("<查询结果>"),
                                  QStringLiteral("关闭查询结果")));
    layout->addWidget(ResultGrid);
    ResultPanel->hide();
}

void TFm_DataManage::buildStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    caretPane = new QLabel(StatusBar1);
    caretPane->setObjectName(QStringLiteral("Pane_Caret"));
    auto* hint = new QLabel(QStringLiteral("按Ctrl+S键保存数据"), StatusBar1);
    keyboardPane = new QLabel(StatusBar1);
    keyboardPane->setObjectName(QStringLiteral("Pane_Keyboard"));
    modifiedPane = new QLabel(StatusBar1);
    modifiedPane->setObjectName(QStringLiteral("Pane_Modified"));
    modifiedPane->setMinimumWidth(40);
    resultPane = new QLabel(QStringLiteral("查询结果"), StatusBar1);
    resultPane->setObjectName(QStringLiteral("Pane_Result"));
    attachmentPane = new QLabel(QStringLiteral("附件"), StatusBar1);
    attachmentPane->setObjectName(QStringLiteral("Pane_Attachment"));
    for (QLabel* pane : {caretPane, hint, keyboardPane, modifiedPane, resultPane, attachmentPane}) {
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        StatusBar1->addWidget(pane);
    }
    resultPane->installEventFilter(this);
    attachmentPane->installEventFilter(this);
}

bool TFm_DataManage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == resultPane) {
            ResultPanel->setVisible(ResultPanel->isHidden());
            return true;
        }
        if (watched == attachmentPane) {
            AttachmentPanel->setVisible(AttachmentPanel->isHidden());
            return true;
        }
    }
    // The Insert key switches the editor between inserting and overwriting; any key may have
    // changed a lock key's light.
    // (Compared without RichEditor->editor(), which would show a document kept for later.)
    if (auto* edit = qobject_cast<TRichEdit*>(watched)) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            edit->setOverwriteMode(!edit->overwriteMode());
            refreshStatus();
            return true;
        }
        if (event->type() == QEvent::KeyRelease) refreshStatus();
    }
    // The Delete key in the tree deletes as "删除节点" does: after its question, with the
    // attachments, and saved.
    if (watched == DBTreeView1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        onDeleteNodeClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFm_DataManage::refreshStatus() {
    caretPane->setText(QString::asprintf("行: %3d   列: %3d", RichEditor->caretLine(),
                                         RichEditor->caretColumn()));
    modifiedPane->setText(RichEditor->isModified() ? QStringLiteral("修改") : QString());
    keyboardPane->setText(platform::KeyboardStateText(platform::ReadKeyboardLocks(),
                                                      RichEditor->overwriteMode()));
}

void TFm_DataManage::showCurrentDocument() {
    const int node = book_.currentNodeId();
    if (node == shownNode_ && node != 0) return;
    shownNode_ = node;
    RichEditor->setContent(node ? QByteArray::fromStdString(CDS_DataManage.field("Content").asBytes())
                                : QByteArray());
    RichEditor->setEnabled(node != 0);
    rebuildAttachmentList();
    refreshStatus();
}

void TFm_DataManage::rebuildAttachmentList() {
    ListView1->clear();
    if (shownNode_ == 0 || !book_.loadAttachments(shownNode_)) return;
    QFileIconProvider icons;
    engine::Dataset& files = CDS_Accessories;
    for (files.first(); !files.eof(); files.next()) {
        const QString name = files.field("FileName").asString();
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, name);
        item->setText(1, files.field("FileSize").asString());
        item->setText(2, files.field("Remark").asString());
        item->setText(3, files.field("CreateDate").asQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        item->setData(0, Qt::UserRole, files.field("RecordID").asInteger());
        item->setIcon(0, icons.icon(QFileInfo(SafeAttachmentName(name))));
    }
    if (ListView1->topLevelItemCount() > 0) AttachmentPanel->show();
}

int TFm_DataManage::selectedAttachment() const {
    const QTreeWidgetItem* item = ListView1->currentItem();
    return item && item->isSelected() ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool TFm_DataManage::saveIfModified() {
    if (!RichEditor->isModified() || shownNode_ == 0) return true;
    if (book_.currentNodeId() != shownNode_ &&
        !CDS_DataManage.locate("NodeID", engine::Value(shownNode_)))
        return true;
    if (!book_.saveContent(RichEditor->content())) return false;
    RichEditor->setModified(false);
    return true;
}

void TFm_DataManage::saveEditor() {
    if (shownNode_ == 0) return;
    const int caret = RichEditor->editor()->textCursor().position();
    if (book_.saveContent(RichEditor->content())) RichEditor->setModified(false);
    QTextCursor c = RichEditor->editor()->textCursor();
    c.setPosition(std::min(caret, RichEditor->editor()->document()->characterCount() - 1));
    RichEditor->editor()->setTextCursor(c);
    refreshStatus();
}

void TFm_DataManage::onSaveClicked() { saveEditor(); }

void TFm_DataManage::onAutoSave() { saveEditor(); }

void TFm_DataManage::onAutoSaveToggled(bool on) {
    platform::WriteRegSetting(QStringLiteral("AutoSave"), on ? QStringLiteral("1") : QStringLiteral("0"));
    if (on && AutoSaveTimer->interval() > 0)
        AutoSaveTimer->start();
    else
        AutoSaveTimer->stop();
}

void TFm_DataManage::onSaveMinuteEdited(const QString& text) {
    platform::WriteRegSetting(QStringLiteral("SaveMinute"), text);
    if (text.isEmpty()) return;
    const int minutes = text.toInt();
    AutoSaveTimer->setInterval(minutes * 60000);
    if (minutes <= 0)
        AutoSaveTimer->stop();
    else if (autoSaveBox->isChecked())
        AutoSaveTimer->start();
}

void TFm_DataManage::onOpenClicked() {
    if (RichEditor->isModified()) {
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
    if (path.isEmpty() || shownNode_ == 0) return;
    QByteArray bytes;
    if (!ReadDocumentFile(path, bytes)) return;
    RichEditor->setContent(bytes);
    // The opened text is the document's unsaved content until the next save.
    RichEditor->setModified(true);
    documentFileName_ = path;
    RichEditor->editor()->setFocus();
    refreshStatus();
}

void TFm_DataManage::saveTextToFile() {
    QString path = documentFileName_;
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
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        // Plain text in GBK, or in UTF-8 when the text holds characters GBK cannot.
        const QString text = RichEditor->plainText();
        const std::string gbkText = gbk::fromUnicode(text);
        bytes = gbk::toUnicode(gbkText) == text ? QByteArray::fromStdString(gbkText) : text.toUtf8();
    } else {
        bytes = RichEditor->content();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString why = file.error() == QFileDevice::OpenError
                                ? QStringLiteral("文件无法创建，文件夹可能不存在或没有写入权限。")
                                : QStringLiteral("磁盘已满或文件无法写入。");
        platform::prompter().information(QStringLiteral("无法写入文件 %1：%2").arg(path, why));
        return;
    }
    RichEditor->setModified(false);
    documentFileName_ = path;
    refreshStatus();
}

void TFm_DataManage::onSearchClicked() {
    QString keyword;
    if (ui::InputQueryEx(QStringLiteral("数据查询"), QStringLiteral("请输入关键字(标题,内容)"), keyword,
                         false)) {
        saveIfModified();
        FillSearchResults(CDS_Result, book_.search(keyword), keyword);
        ResultPanel->show();
        searched_ = true;
    }
    if (searched_) openCurrentResult();
}

void TFm_DataManage::openCurrentResult() {
    if (!CDS_Result.active() || CDS_Result.recordCount() == 0) return;
    const int node = CDS_Result.field("DataID").asInteger();
    const QString key = CDS_Result.field("Key").asString();
    if (!saveIfModified()) return;
    DBTreeView1->selectKey(QString::number(node));
    RichEditor->editor()->setFocus();
    if (!key.isEmpty()) {
        QTextCursor c = RichEditor->editor()->textCursor();
        c.movePosition(QTextCursor::Start);
        RichEditor->editor()->setTextCursor(c);
        RichEditor->find(key);
    }
}

void TFm_DataManage::onAddSiblingClicked() {
    if (!saveIfModified()) return;
    book_.addNode(false);
    showCurrentDocument();
}

void TFm_DataManage::onAddChildClicked() {
    if (!saveIfModified()) return;
    book_.addNode(true);
    showCurrentDocument();
}

void TFm_DataManage::onDeleteNodeClicked() {
    const QString key = DBTreeView1->currentKey();
    if (key.isEmpty()) return;
    if (!platform::prompter().confirm(kDeleteNodeQuestion)) return;
    const QStringList branch = DBTreeView1->treeModel()->branchKeys(key);
    RichEditor->setModified(false);  // the document goes with its node
    book_.deleteBranch(branch, [this, &key] { DBTreeView1->deleteNode(key); });
    shownNode_ = -1;
    showCurrentDocument();
}

void TFm_DataManage::onAddAttachmentClicked() {
    if (shownNode_ == 0) return;
    const QString path = platform::ChooseFileToOpen(QStringLiteral("添加附件"),
                                                    QStringLiteral("所有文件 (*.*)|*.*"));
    if (path.isEmpty()) return;
    book_.addAttachment(shownNode_, path);
    rebuildAttachmentList();
}

void TFm_DataManage::onViewAttachmentClicked() {
    const int id = selectedAttachment();
    if (id) book_.viewAttachment(id);
}

void TFm_DataManage::onSaveAttachmentClicked() {
    const int id = selectedAttachment();
    if (!id) return;
    const QString name = ListView1->currentItem()->text(0);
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
    if (ui::InputQueryEx(QStringLiteral("请输入"), QStringLiteral("附件备注"), remark, false,
                         storage::textFieldSize(kAccessoriesTable, "Remark")))
        book_.setAttachmentRemark(id, remark);
    rebuildAttachmentList();
}

void TFm_DataManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::ApplyGridColors(ResultGrid);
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
