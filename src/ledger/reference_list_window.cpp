/*
 * Builds the family-member and bank windows on one shared base. ReferenceListWindow owns a
 * ReferenceList, loads it and shows it in a grid through a DataSource, with a RecID column first.
 * Toolbar buttons, popup items and double-clicks all lead to add, edit and delete. Add and edit
 * first put the list's row into insert or edit state and then open the subclass's modal editor.
 * That editor is a ReferenceEditDialog whose DBEdits are bound to the same DataSource, so typed
 * text goes straight into the pending row. The editor posts through the list on OK or save-and-add
 * and cancels the pending row on any other close.
 */
#include "ledger/reference_list_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ledger/category_book.h"
#include "ledger/import_family_member_dialog.h"
#include "platform/file_dialogs.h"
#include "platform/seams.h"
#include "spreadsheets/export_wizard_dialog.h"
#include "storage/app_state.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"

namespace pelmora::ledger {
namespace {

// The same field table supplies the grid columns and the editor rows; the third value is the
// editor's object name.
const std::vector<ListField> kMemberFields = {
    {"NikeName", QStringLiteral("称谓"), "Edt_NikeName"},
    {"MemberName", QStringLiteral("姓名"), "Edt_MemberName"},
    {"Remark", QStringLiteral("备注"), "Edt_Remark"},
};
const std::vector<ListField> kBankFields = {
    {"BankName", QStringLiteral("银行名称"), "Edt_BankName"},
    {"Remark", QStringLiteral("备注"), "Edt_Remark"},
};

}  // namespace

// ---------------------------------------------------------------- editors

ReferenceEditDialog::ReferenceEditDialog(ReferenceList& list, ui::DataSource* source,
                                         const char* name, const QString& caption,
                                         const std::vector<ListField>& fields, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), list_(list) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFont(ui::FormFont());
    auto* form = new QFormLayout;
    // One DBEdit is created per field, bound to the shared source, in table order. edits_ keeps
    // them so save-and-add can return focus to the first one.
    for (const ListField& f : fields) {
        auto* edit = new ui::DBEdit(source, f.field, this);
        edit->setObjectName(QString::fromLatin1(f.editName));
        form->addRow(f.caption, edit);
        edits_.push_back(edit);
    }
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    saveAndAddButton_ = ui::NamedButton(this, "BitBtn3", QStringLiteral("保存并添加(&A)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveAndAddButton_);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(okButton_, &QPushButton::clicked, this, &ReferenceEditDialog::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveAndAddButton_, &QPushButton::clicked, this,
            &ReferenceEditDialog::onSaveAndAddClicked);
}

// The dialog stays open when post fails a required-field check, so the user can fill the blank
// field.
void ReferenceEditDialog::onOkClicked() {
    if (list_.post()) accept();
}

// After a successful save, a new row is already in insert state, so the same dialog goes on to
// edit it.
void ReferenceEditDialog::onSaveAndAddClicked() {
    if (!list_.postAndAppend()) return;
    if (!edits_.empty()) edits_.front()->setFocus();
}

// Any close that is not an accept, including Cancel and the window's close button, cancels the
// pending row. After save-and-add, only the newest unsaved row is dropped; the rows saved earlier
// stay.
void ReferenceEditDialog::done(int result) {
    if (result != QDialog::Accepted) list_.cancel();
    QDialog::done(result);
}

TFm_FamilyMemberEdit::TFm_FamilyMemberEdit(ReferenceList& list, ui::DataSource* source,
                                           QWidget* owner)
    : ReferenceEditDialog(list, source, "Fm_FamilyMemberEdit", QStringLiteral("家庭成员信息编辑"),
                          kMemberFields, owner) {}

TFM_BankInfoEdit::TFM_BankInfoEdit(ReferenceList& list, ui::DataSource* source, QWidget* owner)
    : ReferenceEditDialog(list, source, "FM_BankInfoEdit", QStringLiteral("银行机构"), kBankFields,
                          owner) {}

// ---------------------------------------------------------------- lists

ReferenceListWindow::ReferenceListWindow(std::unique_ptr<ReferenceList> list, const char* name,
                                         const QString& caption,
                                         const std::vector<ListField>& columns, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      listSource_(new ui::DataSource(this)),
      list_(std::move(list)) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFont(ui::FormFont());
    resize(520, 380);

    // The load result is not checked. If loading fails, the dataset stays inactive, so add does
    // nothing and edit returns early.
    list_->load();
    listSource_->setDataSet(&list_->dataSet());

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto tool = [toolBar](const char* objectName, const QString& text) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(objectName));
        b->setText(text);
        toolBar->addWidget(b);
        return b;
    };
    QToolButton* add = tool("TB_Add", QStringLiteral("添加(&A)"));
    QToolButton* remove = tool("TB_Delete", QStringLiteral("删除(&D)"));
    QToolButton* edit = tool("TB_Edit", QStringLiteral("修改(&E) "));
    exitButton_ = tool("TB_Exit", QStringLiteral("退出(&X)"));

    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(listSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 50);
    // Remark columns are 200 wide and the other columns 110.
    for (const ListField& c : columns)
        grid_->addColumn(QString::fromLatin1(c.field), c.caption,
                         c.field == std::string_view("Remark") ? 200 : 110);
    ui::ApplyGridColors(grid_);

    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* objectName, const QString& text) {
        QAction* a = popupMenu_->addAction(text);
        a->setObjectName(QString::fromLatin1(objectName));
        return a;
    };
    connect(item("N_Add", QStringLiteral("添加")), &QAction::triggered, this,
            &ReferenceListWindow::onAddClicked);
    connect(item("N_Edit", QStringLiteral("修改")), &QAction::triggered, this,
            &ReferenceListWindow::onEditClicked);
    connect(item("N_Delete", QStringLiteral("删除")), &QAction::triggered, this,
            &ReferenceListWindow::onDeleteClicked);
    grid_->setUserPopupMenu(popupMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid_);

    connect(add, &QToolButton::clicked, this, &ReferenceListWindow::onAddClicked);
    connect(remove, &QToolButton::clicked, this, &ReferenceListWindow::onDeleteClicked);
    connect(edit, &QToolButton::clicked, this, &ReferenceListWindow::onEditClicked);
    connect(exitButton_, &QToolButton::clicked, this, &QDialog::accept);
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &ReferenceListWindow::onEditClicked);
}

// Members are destroyed before the QDialog base deletes its children. That means list_, and the
// dataset it owns, go away while the grid and source still exist, so both are detached here first.
ReferenceListWindow::~ReferenceListWindow() {
    grid_->setDataSource(nullptr);
    listSource_->setDataSet(nullptr);
}

// The button is inserted before the toolbar's last action, the exit button, so subclass buttons
// sit between 修改 and 退出. It must be called after the base constructor has built ToolBar1.
QToolButton* ReferenceListWindow::addToolButton(const char* name, const QString& caption) {
    auto* toolBar = findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto* b = new QToolButton(toolBar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    toolBar->insertWidget(toolBar->actions().last(), b);
    return b;
}

// This check is needed because append returns silently on an inactive set; without it, the editor
// would open with no row in insert state.
void ReferenceListWindow::onAddClicked() {
    if (!list_->dataSet().active()) return;
    list_->append();
    openEditor();
}

void ReferenceListWindow::onEditClicked() {
    if (!list_->edit()) return;
    openEditor();
}

// ReferenceList::remove does the confirmation, the deletion and the save.
void ReferenceListWindow::onDeleteClicked() { list_->remove(); }

TFM_FamilyMember::TFM_FamilyMember(QWidget* owner)
    : ReferenceListWindow(ReferenceList::familyMembers(appState().CurrentUserNum),
                          "FM_FamilyMember", QStringLiteral("家庭成员"), kMemberFields, owner) {
    connect(addToolButton("TB_Import", QStringLiteral("导入(&I)")), &QToolButton::clicked, this,
            &TFM_FamilyMember::onImportClicked);
    connect(addToolButton("TB_Export", QStringLiteral("导出(&O)")), &QToolButton::clicked, this,
            &TFM_FamilyMember::onExportClicked);
}

// The editor shares listSource_, so it edits the same row the grid shows.
void TFM_FamilyMember::openEditor() {
    TFm_FamilyMemberEdit editor(list(), listSource_, this);
    editor.exec();
}

// Nothing opens when the file choice is cancelled. The import dialog gets the same list, so
// imported rows go into this window's dataset.
void TFM_FamilyMember::onImportClicked() {
    const QString path = platform::ChooseFileToOpen(QString(), kSheetFileFilter);
    if (path.isEmpty()) return;
    TFm_ImportFamilyMember dialog(list(), appState().CurrentUserNum, this);
    dialog.openFile(path);
    dialog.exec();
}

void TFM_FamilyMember::onExportClicked() {
    // A pending row is posted or dropped before export, so the wizard reads settled rows.
    list().dataSet().postOrDrop();
    spreadsheets::ShowExportToExcelWizard({"RecId", "NikeName", "MemberName", "Remark"},
                                      {"序号", "称谓", "姓名", "备注"}, list().dataSet(),
                                      QStringLiteral("家庭成员"));
}

TFm_BankInfo::TFm_BankInfo(QWidget* owner)
    : ReferenceListWindow(ReferenceList::banks(appState().CurrentUserNum), "Fm_BankInfo",
                          QStringLiteral("银行机构"), kBankFields, owner) {}

void TFm_BankInfo::openEditor() {
    TFM_BankInfoEdit editor(list(), listSource_, this);
    editor.exec();
}

// The window sits in its own block, so it and its list are destroyed before the reload hook runs.
// The hook runs only when it is set.
void ShowFamilyMembers(QWidget* owner) {
    {
        TFM_FamilyMember window(owner);
        window.exec();
    }
    if (ledgerViewHooks().reloadFamilyMembers) ledgerViewHooks().reloadFamilyMembers();
}

void ShowBankList(QWidget* owner) {
    TFm_BankInfo window(owner);
    window.exec();
}

}  // namespace pelmora::ledger
