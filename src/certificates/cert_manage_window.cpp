/*
 * Builds the certificate module window and its modal editor. The constructor loads the user's
 * CertBook and puts its dataset behind one DataSource, which the grid uses and which is also
 * handed to each editor. Add and edit put the list's current row into insert or edit state and
 * then open a TFm_CertEdit on that row. The dialog either posts through OK or, on any other close,
 * cancels the pending row. Grid colours and the stored column layout are applied on the first
 * non-spontaneous show, and the layout is written back on every close.
 */
#include "certificates/cert_manage_window.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "reports/print_preview_window.h"
#include "storage/app_state.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_combo.h"
#include "ui/controls/db_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::tools {

// ---------------------------------------------------------------- editor

TFm_CertEdit::TFm_CertEdit(CertBook& book, ui::DataSource* certificates, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), book_(book) {
    setObjectName(QStringLiteral("Fm_CertEdit"));
    setWindowTitle(QStringLiteral("证书信息编辑"));
    setFont(ui::FormFont());

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* form = new QFormLayout(page);
    // Each helper creates a data-aware control that is bound to the shared certificate source and
    // one field, parented to the form page and named for lookup by name.
    auto edit = [certificates, page](const char* name, const char* field) {
        auto* e = new ui::DBEdit(certificates, field, page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto dateEdit = [certificates, page](const char* name, const char* field) {
        auto* e = new ui::DateEdit(certificates, field, page);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    form->addRow(QStringLiteral("证件编号"), edit("Edt_CertNum", "CertNum"));
    form->addRow(QStringLiteral("证件名称"), edit("Edt_CertName", "CertName"));
    // The combo writes the FamilyMember field and lists members by RecordID with MemberName shown,
    // the same key pair that the OwnerName lookup in CertBook uses, so the grid and the editor
    // name the same owner.
    auto* ownerCombo = new ui::DBLookupComboBox(certificates, "FamilyMember", page);
    ownerCombo->setObjectName(QStringLiteral("Cmb_FamilyMember"));
    ownerCombo->setListSource(&book_.members(), "RecordID", "MemberName");
    form->addRow(QStringLiteral("证件所有者"), ownerCombo);
    form->addRow(QStringLiteral("发证部门"), edit("Edt_CertDepart", "CertDepart"));
    form->addRow(QStringLiteral("发证日期"), dateEdit("Edt_CertDate", "CertDate"));
    form->addRow(QStringLiteral("有效期止"), dateEdit("Edt_ValidityDate", "ValidityDate"));
    form->addRow(QStringLiteral("放置位置"), edit("Edt_Position", "Position"));
    auto* remark = new ui::DBMemo(certificates, "Remark", page);
    remark->setObjectName(QStringLiteral("Memo_Remark"));
    form->addRow(QStringLiteral("备注"), remark);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    tabs->addTab(page, QStringLiteral("证件信息"));
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // OK does not accept directly: onOkClicked accepts only after a successful post, so a rejected
    // post leaves the dialog open with the row still pending.
    connect(okButton_, &QPushButton::clicked, this, &TFm_CertEdit::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

TFm_CertEdit::~TFm_CertEdit() = default;

void TFm_CertEdit::onOkClicked() {
    if (book_.list().post()) accept();
}

void TFm_CertEdit::done(int result) {
    // Cancel, Esc and the window's close button all reach done() with a result other than
    // Accepted, so any pending insert or edit is cancelled there. An accepted result has already
    // been posted by onOkClicked.
    if (result != QDialog::Accepted) book_.list().cancel();
    QDialog::done(result);
}

// ---------------------------------------------------------------- list

TFm_CertManage* Fm_CertManage() { return TFm_CertManage::current(); }

TFm_CertManage::TFm_CertManage(QWidget* parent)
    : QWidget(parent),
      book_(appState().CurrentUserNum),
      certificatesSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_CertManage"));
    setWindowTitle(QStringLiteral("证件管理"));
    setFont(ui::FormFont());
    resize(760, 420);

    // The load result is ignored. If the certificates cannot be read, their dataset stays inactive
    // and onAddClicked then does nothing.
    book_.load();
    certificatesSource_->setDataSet(&book_.certificates());

    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    auto tool = [toolBar](const char* name, const QString& caption) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        toolBar->addWidget(b);
        return b;
    };
    connect(tool("TB_Add", QStringLiteral(" 添加(&A) ")), &QToolButton::clicked, this,
            &TFm_CertManage::onAddClicked);
    connect(tool("TB_Edit", QStringLiteral("修改(&E)")), &QToolButton::clicked, this,
            &TFm_CertManage::onEditClicked);
    connect(tool("TB_Delete", QStringLiteral("删除(&D)")), &QToolButton::clicked, this,
            &TFm_CertManage::onDeleteClicked);
    connect(tool("TB_Print", QStringLiteral("打印(&P)")), &QToolButton::clicked, this,
            &TFm_CertManage::onPrintClicked);
    connect(tool("TB_Exit", QStringLiteral("退出(&X)")), &QToolButton::clicked, this,
            &TFm_CertManage::closeWindow);

    grid_ = new ui::TdxDBGrid(this);
    grid_->setObjectName(QStringLiteral("dxDBGrid1"));
    grid_->setDataSource(certificatesSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("CertName"), QStringLiteral("证件名称"), 120);
    grid_->addColumn(QStringLiteral("CertDepart"), QStringLiteral("发证部门"), 110);
    grid_->addColumn(QStringLiteral("OwnerName"), QStringLiteral("证件所有者"), 80);
    grid_->addColumn(QStringLiteral("CertDate"), QStringLiteral("发证日期"), 80);
    grid_->addColumn(QStringLiteral("ValidityDate"), QStringLiteral("有效期止"), 80);
    grid_->addColumn(QStringLiteral("Position"), QStringLiteral("放置位置"), 110);
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 160);
    // CertNum is added as a column and hidden at once; the editor still shows and edits it.
    grid_->hideColumn(grid_->addColumn(QStringLiteral("CertNum"), QStringLiteral("证件编号"), 100));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(grid_);

    // A double-click on a row does the same as 修改(&E).
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_CertManage::onEditClicked);
}

TFm_CertManage::~TFm_CertManage() {
    // book_ is destroyed before ~QWidget deletes the child grid and source, so both are detached
    // here and do not refer to a dataset that no longer exists.
    grid_->setDataSource(nullptr);
    certificatesSource_->setDataSet(nullptr);
}

void TFm_CertManage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events from the window system are skipped, and layoutLoaded_ makes the
    // colours and stored layout apply only once.
    if (event->spontaneous() || layoutLoaded_) return;
    layoutLoaded_ = true;
    ui::ApplyGridColors(grid_);
    grid_->loadSysCfgLayout(QString::fromLatin1(kCertGridLayoutFile));
}

void TFm_CertManage::closeEvent(QCloseEvent* event) {
    grid_->saveSysCfgLayout(QString::fromLatin1(kCertGridLayoutFile));
    QWidget::closeEvent(event);
}

void TFm_CertManage::openEditor() {
    // The editor is a stack object run modally; exec() returns only after done(), so the row has
    // already been posted or cancelled when this method returns.
    TFm_CertEdit editor(book_, certificatesSource_, this);
    editor.exec();
}

void TFm_CertManage::onAddClicked() {
    // No row is appended to an inactive dataset, so a failed load blocks adding.
    if (!book_.certificates().active()) return;
    book_.list().append();
    openEditor();
}

void TFm_CertManage::onEditClicked() {
    // When edit() refuses, for example because there is no row, no editor opens.
    if (book_.list().edit()) openEditor();
}

void TFm_CertManage::onDeleteClicked() { book_.list().remove(); }

void TFm_CertManage::onPrintClicked() {
    // A pending row is posted or dropped first, so the preview reads only settled rows.
    book_.certificates().postOrDrop();
    reports::PreviewReport(CertificateReport(book_.certificates()), this);
}

void TFm_CertManage::closeWindow() { ui::CloseModuleWindow(this); }

}  // namespace pelmora::tools
