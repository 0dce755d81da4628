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

#include "ledger/account_balance.h"
#include "ledger/account_manage_window.h"
#include "platform/gbk.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"

namespace pelmora::ledger {
namespace {

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

int chosenAccount(const QComboBox* box) {
    const QString id = ui::comboId(box, box->currentIndex());
    return id == ui::kNoComboId ? 0 : id.toInt();
}

void chooseAccount(QComboBox* box, int id) {
    for (int i = 0; i < box->count(); ++i) {
        if (ui::comboId(box, i) == QString::number(id)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(0);
}

}  // namespace

// ---------------------------------------------------------------- the form

TransferForm::TransferForm(const char* name, const QString& caption, QWidget* owner)
    : QDialog(owner), userNum_(appState().CurrentUserNum) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFont(ui::FormFont());
    DBLkCmb_Source = named(new QComboBox(this), "DBLkCmb_Source");
    DBLkCmb_Dest = named(new QComboBox(this), "DBLkCmb_Dest");
    ui::FillComboWithIds(DBLkCmb_Source, kAccountTable, "RecordID", "OrderNum", CDS_Account, "AccountAlias");
    engine::Dataset destWork;
    ui::FillComboWithIds(DBLkCmb_Dest, kAccountTable, "RecordID", "OrderNum", destWork, "AccountAlias");
    DBDate_TransferDate = named(new ui::DateEdit(this), "DBDate_TransferDate");
    DBCalc_Money = named(new ui::CalcEdit(this), "DBCalc_Money");
    DBEdit_Remark = named(new QLineEdit(this), "DBEdit_Remark");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("源帐户"), DBLkCmb_Source);
    form->addRow(QStringLiteral("目标帐户"), DBLkCmb_Dest);
    form->addRow(QStringLiteral("转帐日期"), DBDate_TransferDate);
    form->addRow(QStringLiteral("转帐金额"), DBCalc_Money);
    form->addRow(QStringLiteral("摘要"), DBEdit_Remark);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("确定(&O)"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("取消(&C)"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TransferForm::onOkClicked);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TransferForm::setRecord(const TTransferRecord& r) {
    chooseAccount(DBLkCmb_Source, r.SourceAccount);
    chooseAccount(DBLkCmb_Dest, r.DestAccount);
    DBDate_TransferDate->setDate(r.TransferDate.date());
    DBCalc_Money->setValue(r.Money);
    DBEdit_Remark->setText(r.Remark);
}

void TransferForm::clearAmount() { DBCalc_Money->setValue(std::nullopt); }

TTransferRecord TransferForm::record() const {
    TTransferRecord r;
    r.UserNum = userNum_;
    r.SourceAccount = chosenAccount(DBLkCmb_Source);
    r.DestAccount = chosenAccount(DBLkCmb_Dest);
    r.TransferDate = QDateTime(DBDate_TransferDate->date(), QTime(0, 0));
    r.Money = DBCalc_Money->value().value_or(0);
    r.Remark = gbk::cutText(DBEdit_Remark->text(), 200);
    return r;
}

void TransferForm::onOkClicked() {
    const QString problem = CheckTransferInput(chosenAccount(DBLkCmb_Source), chosenAccount(DBLkCmb_Dest),
                                               DBCalc_Money->value());
    if (!problem.isEmpty()) {
        platform::prompter().information(problem);
        return;
    }
    if (save()) accept();
}

void TransferForm::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFm_Transfer::TFm_Transfer(QWidget* owner)
    : TransferForm("Fm_Transfer", QStringLiteral("帐户转帐"), owner) {
    TTransferRecord r;
    r.UserNum = appState().CurrentUserNum;
    r.TransferDate = QDateTime(platform::clock().today(), QTime(0, 0));
    setRecord(r);
    clearAmount();
}

bool TFm_Transfer::save() {
    if (AddTransfer(record()) == 0) return false;
    RefreshAccountList();
    return true;
}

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
    : QDialog(owner), DS_Transfer(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_TransDetail"));
    setWindowTitle(QStringLiteral("转帐明细"));
    setFont(ui::FormFont());
    resize(640, 400);
    storage::LoadTable(CDS_Account, kAccountTable, QStringLiteral("UserNum=%1").arg(appState().CurrentUserNum));
    CDS_Transfer.addCalculatedField("RecID", engine::FieldType::Integer);
    CDS_Transfer.setOnCalcFields([](engine::Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    CDS_Transfer.addLookupField("SourceName", engine::FieldType::String, 20, "SourceAccount", &CDS_Account,
                                "RecordID", "AccountAlias");
    CDS_Transfer.addLookupField("DestName", engine::FieldType::String, 20, "DestAccount", &CDS_Account,
                                "RecordID", "AccountAlias");
    reload();
    DS_Transfer->setDataSet(&CDS_Transfer);

    auto* toolBar = named(new QToolBar(this), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        auto* b = named(new QToolButton(toolBar), name);
        b->setText(text);
        toolBar->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    };
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFm_TransDetail::onEditClicked);
    tool("TB_Delete", QStringLiteral("删除"), &TFm_TransDetail::onDeleteClicked);
    tool("TB_Refresh", QStringLiteral("刷新(&F)"), &TFm_TransDetail::reload);
    tool("TB_Exit", QStringLiteral("退出(&X)"), &QDialog::accept);

    dxDBGrid1 = named(new ui::TdxDBGrid(this), "dxDBGrid1");
    dxDBGrid1->setDataSource(DS_Transfer);
    dxDBGrid1->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    dxDBGrid1->addColumn(QStringLiteral("SourceName"), QStringLiteral("源帐户名"), 100);
    dxDBGrid1->addColumn(QStringLiteral("DestName"), QStringLiteral("目标帐户名"), 100);
    dxDBGrid1->addColumn(QStringLiteral("TransferDate"), QStringLiteral("转帐日期"), 80);
    dxDBGrid1->addColumn(QStringLiteral("Money"), QStringLiteral("转帐金额"), 90)
        ->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    dxDBGrid1->addColumn(QStringLiteral("Remark"), QStringLiteral("备注"), 200);
    ui::ApplyGridColors(dxDBGrid1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    auto item = [this](const char* name, const QString& text, auto slot) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
    };
    item("N_Edit", QStringLiteral("修改"), &TFm_TransDetail::onEditClicked);
    item("N_Delete", QStringLiteral("删除"), &TFm_TransDetail::onDeleteClicked);
    item("N_Refresh", QStringLiteral("刷新"), &TFm_TransDetail::reload);
    dxDBGrid1->setUserPopupMenu(PopupMenu1);
    connect(dxDBGrid1, &ui::TdxDBGrid::rowDoubleClicked, this, &TFm_TransDetail::onEditClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(dxDBGrid1);
}

TFm_TransDetail::~TFm_TransDetail() {
    dxDBGrid1->setDataSource(nullptr);
    DS_Transfer->setDataSet(nullptr);
}

void TFm_TransDetail::reload() {
    const int current = CDS_Transfer.active() && !CDS_Transfer.isEmpty()
                            ? CDS_Transfer.field("RecordID").asInteger()
                            : 0;
    storage::LoadTable(CDS_Transfer, kTransferInfoTable, QStringLiteral("UserNum=%1").arg(appState().CurrentUserNum));
    if (!CDS_Transfer.active()) return;
    CDS_Transfer.setIndexFieldNames("TransferDate");
    if (current > 0) CDS_Transfer.locate("RecordID", engine::Value(current));
}

void TFm_TransDetail::onEditClicked() {
    if (!CDS_Transfer.active() || CDS_Transfer.isEmpty()) return;
    TTransferRecord r;
    r.UserNum = CDS_Transfer.field("UserNum").asInteger();
    r.SourceAccount = CDS_Transfer.field("SourceAccount").asInteger();
    r.DestAccount = CDS_Transfer.field("DestAccount").asInteger();
    r.TransferDate = QDateTime(CDS_Transfer.field("TransferDate").asDate(), QTime(0, 0));
    r.Money = CDS_Transfer.field("Money").asCurrency();
    r.Remark = CDS_Transfer.field("Remark").asString();
    TFm_TransEdit editor(CDS_Transfer.field("RecordID").asInteger(), r, this);
    if (editor.exec() == QDialog::Accepted) reload();
}

void TFm_TransDetail::onDeleteClicked() {
    if (!CDS_Transfer.active() || CDS_Transfer.isEmpty()) return;
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return;
    if (DeleteTransfer(CDS_Transfer.field("RecordID").asInteger())) {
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
