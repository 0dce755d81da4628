/*
 * Dialogs for account transfers. TransferForm edits one transfer (source and destination account,
 * date, amount, remark); its OK button checks the input with CheckTransferInput, then calls the
 * subclass's save() and closes only when that succeeds. TFm_Transfer adds a new transfer starting
 * on today's date, and TFm_TransEdit changes the transfer with a given id. TFm_TransDetail lists
 * the current user's transfers, with account names looked up from the account table, and can edit,
 * delete or reload them. Each successful save or delete refreshes the account list with
 * RefreshAccountList.
 */
#include "ledger/transfer_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/db_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_parts.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/named_widgets.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {
// ---------------------------------------------------------------- the form

TransferForm::TransferForm(const char* name, const QString& caption, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), userNum_(appState().CurrentUserNum) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFont(ui::FormFont());
    sourceCombo_ = ui::Named(new QComboBox(this), "DBLkCmb_Source");
    destCombo_ = ui::Named(new QComboBox(this), "DBLkCmb_Dest");
    // Both combos list the account table's RecordID values in OrderNum order and show
    // AccountAlias. The source combo is filled from the member accounts_, and the destination
    // combo from destWork, which is local to this constructor.
    ui::FillComboWithIds(sourceCombo_, kAccountTable, "RecordID", "OrderNum", accounts_, "AccountAlias");
    engine::Dataset destWork;
    ui::FillComboWithIds(destCombo_, kAccountTable, "RecordID", "OrderNum", destWork, "AccountAlias");
    dateEdit_ = ui::Named(new ui::DateEdit(this), "DBDate_TransferDate");
    amountEdit_ = ui::Named(new ui::CalcEdit(this), "DBCalc_Money");
    auto* remark = ui::Named(new ui::DBEdit(this), "DBEdit_Remark");
    // The editor's byte limit comes from the Remark column size of the transfer detail table.
    // record() cuts the text again with gbk::cutText to 200.
    remark->setMaxBytes(storage::textFieldSize(kTransferDetailTable, "Remark"));
    remarkEdit_ = remark;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("源帐户"), sourceCombo_);
    form->addRow(QStringLiteral("目标帐户"), destCombo_);
    form->addRow(QStringLiteral("转帐日期"), dateEdit_);
    form->addRow(QStringLiteral("转帐金额"), amountEdit_);
    form->addRow(QStringLiteral("摘要"), remarkEdit_);
    okButton_ = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定(&O)"));
    cancelButton_ = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({okButton_, cancelButton_}));
    connect(okButton_, &QPushButton::clicked, this, &TransferForm::onOkClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// UserNum is not shown in the form; record() takes it from userNum_, which is the user who was
// current when the form was built. Only the date part of TransferDate is used.
void TransferForm::setRecord(const TTransferRecord& r) {
    ui::ChooseComboId(sourceCombo_, r.SourceAccount);
    ui::ChooseComboId(destCombo_, r.DestAccount);
    dateEdit_->setDate(r.TransferDate.date());
    amountEdit_->setValue(r.Money);
    remarkEdit_->setText(r.Remark);
}

// nullopt leaves the amount editor empty rather than showing 0, so the form starts with no amount
// until one is typed.
void TransferForm::clearAmount() { amountEdit_->setValue(std::nullopt); }

TTransferRecord TransferForm::record() const {
    TTransferRecord r;
    r.UserNum = userNum_;
    r.SourceAccount = ui::ChosenComboId(sourceCombo_);
    r.DestAccount = ui::ChosenComboId(destCombo_);
    // The time is set to midnight, so only the chosen day is stored. An empty amount becomes 0 in
    // the record.
    r.TransferDate = QDateTime(dateEdit_->date(), QTime(0, 0));
    r.Money = amountEdit_->value().value_or(0);
    r.Remark = gbk::cutText(remarkEdit_->text(), 200);
    return r;
}

void TransferForm::onOkClicked() {
    // The check reads the combos and the optional amount directly rather than record(), so an
    // empty amount reaches CheckTransferInput as nullopt, not 0. A non-empty message is shown and
    // the form stays open. A failed save() also leaves it open.
    const QString problem = CheckTransferInput(ui::ChosenComboId(sourceCombo_), ui::ChosenComboId(destCombo_),
                                               amountEdit_->value());
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    if (save()) accept();
}

void TransferForm::keyPressEvent(QKeyEvent* event) {
    // Return or Enter moves focus to the next control. When a push button has focus, the key goes
    // to QDialog's own handling instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFm_Transfer::TFm_Transfer(QWidget* owner)
    : TransferForm("Fm_Transfer", QStringLiteral("帐户转帐"), owner) {
    // The new record belongs to the current user and is dated today at midnight. clearAmount then
    // empties whatever Money setRecord put into the amount editor.
    TTransferRecord r;
    r.UserNum = appState().CurrentUserNum;
    r.TransferDate = QDateTime(platform::clock().today(), QTime(0, 0));
    setRecord(r);
    clearAmount();
}

bool TFm_Transfer::save() {
    // A result of 0 from AddTransfer counts as failure, so the account list is not refreshed and
    // the form stays open.
    if (AddTransfer(record()) == 0) return false;
    RefreshAccountList();
    return true;
}

// transferId_ names the stored transfer that save() overwrites; the record only supplies the
// values shown in the form.
TFm_TransEdit::TFm_TransEdit(int transferId, const TTransferRecord& record, QWidget* owner)
    : TransferForm("Fm_TransEdit", QStringLiteral("转帐明细"), owner), transferId_(transferId) {
    setRecord(record);
}

bool TFm_TransEdit::save() {
    if (!ChangeTransfer(transferId_, record())) return false;
    RefreshAccountList();
    return true;
}

// ---------------------------------------------------------------- the list

TFm_TransDetail::TFm_TransDetail(QWidget* owner)
    : QDialog(owner), transferSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_TransDetail"));
    setWindowTitle(QStringLiteral("转帐明细"));
    setFont(ui::FormFont());
    resize(640, 400);
    // The user's accounts are loaded before the lookup fields are added. SourceName and DestName
    // map SourceAccount and DestAccount through accounts_ by RecordID to AccountAlias.
    ui::ShowTable(accounts_, kAccountTable, storage::UserFilter(appState().CurrentUserNum));
    transfers_.addCalculatedField("RecID", engine::FieldType::Integer);
    // RecID is the row's number in the current view (recNo), so the 序号 column counts rows in
    // TransferDate order rather than showing the stored RecordID.
    transfers_.setOnCalcFields([](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    transfers_.addLookupField("SourceName", engine::FieldType::String, 20, "SourceAccount", &accounts_,
                                "RecordID", "AccountAlias");
    transfers_.addLookupField("DestName", engine::FieldType::String, 20, "DestAccount", &accounts_,
                                "RecordID", "AccountAlias");
    reload();
    transferSource_->setDataSet(&transfers_);

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    // Each tool button is created by name and text, and its click is connected to the given member
    // of this dialog.
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        connect(ui::AddNamedToolButton(toolBar, name, text), &QToolButton::clicked, this, slot);
    };
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_TransDetail::onEditClicked);
    tool("TB_Delete", QStringLiteral("删除"), &TFm_TransDetail::onDeleteClicked);
    tool("TB_Refresh", QStringLiteral("刷新(&F)"), &TFm_TransDetail::reload);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &QDialog::accept);

    grid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    grid_->setDataSource(transferSource_);
    grid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    grid_->addColumn(QStringLiteral("SourceName"), QStringLiteral("源帐户名"), 100);
    grid_->addColumn(QStringLiteral("DestName"), QStringLiteral("目标帐户名"), 100);
    grid_->addColumn(QStringLiteral("TransferDate"), QStringLiteral("转帐日期"), 80);
    grid_->addColumn(QStringLiteral("Money"), QStringLiteral("转帐金额"), 90)
        ->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    grid_->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
    ui::ApplyGridColors(grid_);

    popupMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    auto item = [this](const char* name, const QString& text, auto slot) {
        ui::AddNamedMenuItem(popupMenu_, name, text, this, slot);
    };
    item("N_Edit", QStringLiteral("修改"), &TFm_TransDetail::onEditClicked);
    item("N_Delete", QStringLiteral("删除"), &TFm_TransDetail::onDeleteClicked);
    item("N_Refresh", QStringLiteral("刷新"), &TFm_TransDetail::reload);
    grid_->setUserPopupMenu(popupMenu_);
    connect(grid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_TransDetail::onEditClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid_);
}

TFm_TransDetail::~TFm_TransDetail() {
    // Members such as transfers_ are destroyed before the QDialog base deletes its child widgets.
    // The grid and the data source are therefore detached first, so that they never point at a
    // destroyed dataset.
    grid_->setDataSource(nullptr);
    transferSource_->setDataSet(nullptr);
}

void TFm_TransDetail::reload() {
    // The current RecordID is remembered so the reload can return to the same transfer. It is 0
    // when nothing is shown, and then the locate below is skipped.
    const int current = transfers_.active() && !transfers_.isEmpty()
                            ? transfers_.field("RecordID").asInteger()
                            : 0;
    ui::ShowTable(transfers_, kTransferInfoTable, storage::UserFilter(appState().CurrentUserNum));
    if (!transfers_.active()) return;
    // After each reload the rows are ordered by TransferDate, which also renumbers RecID.
    transfers_.setIndexFieldNames("TransferDate");
    if (current > 0) transfers_.locate("RecordID", engine::Value(current));
}

void TFm_TransDetail::onEditClicked() {
    if (!transfers_.active() || transfers_.isEmpty()) return;
    TTransferRecord r;
    // The current row is copied into a record for the editor. Its RecordID goes separately to
    // TFm_TransEdit, which saves under that id. The list reloads only when the editor was
    // accepted.
    r.UserNum = transfers_.field("UserNum").asInteger();
    r.SourceAccount = transfers_.field("SourceAccount").asInteger();
    r.DestAccount = transfers_.field("DestAccount").asInteger();
    r.TransferDate = QDateTime(transfers_.field("TransferDate").asDate(), QTime(0, 0));
    r.Money = transfers_.field("Money").asCurrency();
    r.Remark = transfers_.field("Remark").asString();
    TFm_TransEdit editor(transfers_.field("RecordID").asInteger(), r, this);
    if (editor.exec() == QDialog::Accepted) reload();
}

void TFm_TransDetail::onDeleteClicked() {
    if (!transfers_.active() || transfers_.isEmpty()) return;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return;
    // The list reloads and the account list refreshes only when DeleteTransfer succeeds. A failed
    // delete leaves the list as it was.
    if (DeleteTransfer(transfers_.field("RecordID").asInteger())) {
        reload();
        RefreshAccountList();
    }
}

// ---------------------------------------------------------------- openers

void ShowTransferDialog(QWidget* owner) {
    TFm_Transfer dialog(owner);
    dialog.exec();
}

void RunTransferPlanInteractive(const TTransferRecord& record, QWidget* owner) {
    // The plan's record replaces today's date and the empty amount. The transfer is still saved as
    // a new one through TFm_Transfer::save, under its own title.
    TFm_Transfer dialog(owner);
    dialog.setRecord(record);
    dialog.setWindowTitle(QStringLiteral("执行转帐计划"));
    dialog.exec();
}

void ShowTransferList(QWidget* owner) {
    TFm_TransDetail list(owner);
    list.exec();
}

}  // namespace pelmora::ledger
