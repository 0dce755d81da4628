/*
 * Builds the two transfer dialogs of a securities account and their modal openers.
 * TFm_StockTransfer checks the typed amount and date, asks PlanStockTransfer how the amount
 * splits, then writes through PostStockTransfer, either alone or from inside
 * ledger::AddLinkedIncome when part of the amount is offered as a profit income; only a posted
 * result refreshes the other windows and closes the dialog. TFm_StockTransferDetail lists the
 * account's StockTransfer rows with computed in and out columns and deletes the current row
 * through DeleteStockTransfer. After a write, both dialogs use refreshAfterTransfer to bring the
 * other windows up to date.
 */
#include "securities/stock_transfer_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ledger/account_manage_window.h"
#include "ledger/ledger_window.h"
#include "ledger/linked_entry_dialog.h"
#include "ledger/name_lookups.h"
#include "platform/seams.h"
#include "securities/stock_account_window.h"
#include "securities/stock_accounts.h"
#include "securities/stock_history_window.h"
#include "securities/stock_transfer.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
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

namespace pelmora::securities {
namespace {

const QString kDateRequired = QStringLiteral("操作日期不能为空，请输入！");

// What every transfer or delete changes beyond the dialog: the securities windows, the account
// register, and, when a ledger row was written, the ledger window and the month totals.
void refreshAfterTransfer(bool ledgerChanged) {
    RecalcStockAccountBalances();
    RefreshStockHistory();
    ledger::RefreshAccountList();
    // The ledger view and the month totals are reloaded only when a ledger income row was written
    // or deleted; showMonthTotals is an optional hook and is called only when it is set.
    if (!ledgerChanged) return;
    ledger::ReloadLedgerView();
    if (ledger::ledgerHooks().showMonthTotals) ledger::ledgerHooks().showMonthTotals();
}

// Reads the BankAcountID of the current user's securities account with this RecordID. Gives 0 when
// the table cannot be loaded, the dataset is not active or no row matches.
int bankAccountOf(int stockAccountId) {
    engine::Dataset account;
    if (!ui::LoadMatchingRows(account, kStockAccountTable,
                              storage::UserFilter(appState().CurrentUserNum) +
                                  QStringLiteral(" And RecordID=%1").arg(stockAccountId)) ||
        !account.active() || account.isEmpty())
        return 0;
    return account.field("BankAcountID").asInteger();
}

}  // namespace

// ---------------------------------------------------------------- the transfer dialog

TFm_StockTransfer::TFm_StockTransfer(int stockAccountId, QWidget* owner)
    : QDialog(owner, ui::kDialogFlags), stockAccountId_(stockAccountId) {
    setObjectName(QStringLiteral("Fm_StockTransfer"));
    setWindowTitle(QStringLiteral("资金转帐"));
    setFont(ui::FormFont());
    inRadio_ = ui::Named(new QRadioButton(QStringLiteral("资金转入"), this), "RadioButton1");
    outRadio_ = ui::Named(new QRadioButton(QStringLiteral("资金转出"), this), "RadioButton2");
    // A new transfer starts as a transfer in.
    inRadio_->setChecked(true);
    // The linked bank account's alias is read once, when the dialog is built, and is only shown:
    // the plan later takes the bank account from the securities account itself.
    bankEdit_ =
        ui::Named(new QLineEdit(ledger::AccountAliasOf(bankAccountOf(stockAccountId)), this),
                  "Edt_BankAccount");
    bankEdit_->setReadOnly(true);
    dateEdit_ = ui::Named(new ui::DateEdit(this), "DateEdit1");
    dateEdit_->setDate(platform::clock().today());
    amountEdit_ = ui::Named(new ui::CalcEdit(this), "DBCalcEdit1");
    remarkEdit_ = ui::Named(new ui::DBEdit(this), "Edt_Remark");
    // Keeps the remark within the 200 bytes the StockTransfer remark may hold.
    remarkEdit_->setMaxBytes(200);

    auto* directions = new QHBoxLayout;
    directions->addWidget(inRadio_);
    directions->addWidget(outRadio_);
    directions->addStretch();
    auto* form = new QFormLayout;
    form->addRow(directions);
    form->addRow(QStringLiteral("银行帐户"), bankEdit_);
    form->addRow(QStringLiteral("操作日期"), dateEdit_);
    form->addRow(QStringLiteral("操作金额"), amountEdit_);
    form->addRow(QStringLiteral("说明"), remarkEdit_);
    auto* ok = ui::NamedButton(this, "BitBtn1", QStringLiteral("确定"));
    auto* cancel = ui::NamedButton(this, "BitBtn2", QStringLiteral("取消"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ui::ButtonRow({ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &TFm_StockTransfer::onOkClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    ui::EnterMovesFocus(this);
}

void TFm_StockTransfer::onOkClicked() {
    platform::Prompter& prompter = platform::prompter();
    // The amount text is checked first, so a blank, zero or negative amount is refused before the
    // date or the tables are looked at; on every early return nothing is written and the dialog
    // stays open.
    if (const QString problem = CheckTransferAmount(amountEdit_->text()); !problem.isEmpty()) {
        prompter.information(problem);
        return;
    }
    if (!dateEdit_->date().isValid()) {
        prompter.information(kDateRequired);
        return;
    }
    StockTransferRequest request;
    request.stockAccountId = stockAccountId_;
    request.direction = outRadio_->isChecked() ? TransferDirection::Out : TransferDirection::In;
    request.date = dateEdit_->date();
    // CheckTransferAmount has already accepted the text as a number above 0; the 0 fallback
    // applies only when the edit yields no value.
    request.amount = amountEdit_->value().value_or(0);
    request.remark = remarkEdit_->text();
    StockTransferPlan plan;
    const int user = appState().CurrentUserNum;
    // Fills bankAccountId, the account name and the split from the stored transfers. For example,
    // a transfer out of 1500 with a remaining principal of 1000 gives bankPart 1000 and profit
    // 500, and the 500 is offered as income below.
    if (const QString problem = PlanStockTransfer(user, request, plan); !problem.isEmpty()) {
        prompter.information(problem);
        return;
    }
    std::optional<PostedStockTransfer> posted;
    const ledger::LinkedSaves write = [&](int incomeId) {
        posted = PostStockTransfer(plan, incomeId);
        return posted.has_value();
    };
    // The profit's income and the transfer are written together by the linked-entry dialog, which
    // stays open with the entry when that fails; without an income the transfer is written alone.
    if (plan.split.profit <= 0 ||
        ledger::AddLinkedIncome(-1, plan.bankAccountId, -1, ledger::kLinkedStock, plan.split.profit,
                                request.date, this, write) <= 0)
        write(0);
    if (!posted) return;  // the user was told; what he typed stays for a retry
    // financeId is above 0 only when an income row was written, so only then are the ledger view
    // and the month totals reloaded.
    refreshAfterTransfer(posted->financeId > 0);
    // Tells the user only after the windows are refreshed, and before the dialog closes.
    if (posted->incomeDeclined) prompter.information(kIncomeDeclined);
    accept();
}

// ---------------------------------------------------------------- the transfer history

TFm_StockTransferDetail::TFm_StockTransferDetail(int stockAccountId, QWidget* owner)
    : QDialog(owner, ui::kSizableDialogFlags),
      stockAccountId_(stockAccountId),
      transfersSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_StockTransferDetail"));
    setWindowTitle(QStringLiteral("转帐明细"));
    setFont(ui::FormFont());
    resize(620, 400);
    // These are calculated fields: RecID shows the row's position, and Money goes to Income or to
    // Payout depending on TransferType. Both are compared with the stored TransferTypeOf strings,
    // so a row of any other type leaves both columns empty.
    transfers_.addCalculatedField("RecID", engine::FieldType::Integer);
    transfers_.addCalculatedField("Income", engine::FieldType::Float);
    transfers_.addCalculatedField("Payout", engine::FieldType::Float);
    transfers_.setOnCalcFields([](engine::Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        const QString type = ds.field("TransferType").asString();
        if (type == TransferTypeOf(TransferDirection::In))
            ds.field("Income").setAsFloat(ds.field("Money").asCurrency());
        else if (type == TransferTypeOf(TransferDirection::Out))
            ds.field("Payout").setAsFloat(ds.field("Money").asCurrency());
    });
    // Loads the rows before the data set is handed to the source and the grid.
    reload();
    transfersSource_->setDataSet(&transfers_);

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    connect(ui::AddNamedToolButton(toolBar, "TB_Delete", QStringLiteral("删除")),
            &QToolButton::clicked, this, &TFm_StockTransferDetail::onDeleteClicked);
    connect(ui::AddNamedToolButton(toolBar, "TB_Exit", QStringLiteral("退出(&X)")),
            &QToolButton::clicked, this, &QDialog::accept);

    transfersGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    transfersGrid_->setDataSource(transfersSource_);
    const QString cellFormat = QStringLiteral("0.00;-0.00");
    const QString sumFormat = QStringLiteral("￥,0.00;-￥,0.00");
    transfersGrid_->addColumn(QStringLiteral("RecID"), QStringLiteral("序号"), 40);
    transfersGrid_->addColumn(QStringLiteral("TransferDate"), QStringLiteral("发生日期"), 80);
    transfersGrid_->addColumn(QStringLiteral("TransferType"), QStringLiteral("转帐类型"), 60);
    ui::GridColumn* income =
        transfersGrid_->addColumn(QStringLiteral("Income"), QStringLiteral("转入"), 100);
    ui::GridColumn* payout =
        transfersGrid_->addColumn(QStringLiteral("Payout"), QStringLiteral("转出"), 100);
    transfersGrid_->addColumn(QStringLiteral("Remark"), QStringLiteral("说明"), 200);
    // Both money columns share the cell format and a footer sum.
    for (ui::GridColumn* c : {income, payout}) {
        c->setDisplayFormat(cellFormat);
        c->setFooterSum(sumFormat);
    }
    // Group summaries total the in and out columns separately.
    transfersGrid_->setGroupSummaries(
        {{income, {ui::SummaryKind::Sum, {}, QStringLiteral("   收入合计：￥,0.00;-￥,0.00"), {}}},
         {payout,
          {ui::SummaryKind::Sum, {}, QStringLiteral("   支出合计：￥,0.00;-￥,0.00"), {}}}});
    ui::ApplyGridColors(transfersGrid_);
    transfersGrid_->setFooterVisible(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(transfersGrid_);
}

// The grid and the source are child objects, freed by QDialog after transfers_ is already
// destroyed. Detaching them here keeps them from pointing at a dataset that no longer exists.
TFm_StockTransferDetail::~TFm_StockTransferDetail() {
    transfersGrid_->setDataSource(nullptr);
    transfersSource_->setDataSet(nullptr);
}

void TFm_StockTransferDetail::reload() {
    // Filters on StockAccountID alone; the account id handed to the dialog decides which rows
    // appear.
    ui::ShowTable(transfers_, kStockTransferTable,
                             QStringLiteral("StockAccountID=%1").arg(stockAccountId_));
}

void TFm_StockTransferDetail::onDeleteClicked() {
    if (transfers_.active() && !transfers_.isEmpty() &&
        platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) {
        // FinanceID and the row position are read before the delete, because the reload replaces
        // the rows.
        const bool income = transfers_.field("FinanceID").asInteger() > 0;
        const int at = transfers_.recNo();
        if (DeleteStockTransfer(appState().CurrentUserNum, transfers_.field("RecordID").asInteger(),
                                platform::clock().today())) {
            reload();
            // Keeps the cursor near the deleted row, limited to the new record count. For example,
            // deleting row 5 of 5 leaves 4 rows and puts the cursor on 4.
            if (transfers_.active() && !transfers_.isEmpty())
                transfers_.setRecNo(std::min(at, transfers_.recordCount()));
            refreshAfterTransfer(income);
            return;
        }
    }
    // Reached when there is no row, the user declines, or the delete fails; the balances are
    // recomputed in each of these cases.
    RecalcStockAccountBalances();
}

// ---------------------------------------------------------------- openers

void ShowStockTransferAdd(QWidget* owner) {
    TFM_StockAcount* accounts = FM_StockAcount();
    // Nothing opens when the account list window is absent or has no current account (id 0).
    if (!accounts || accounts->book().currentId() == 0) return;
    TFm_StockTransfer dialog(accounts->book().currentId(), owner);
    dialog.exec();
}

void ShowStockTransferDetail(int stockAccountId, QWidget* owner) {
    TFm_StockTransferDetail dialog(stockAccountId, owner);
    dialog.exec();
}

}  // namespace pelmora::securities
