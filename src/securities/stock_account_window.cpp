/*
 * Builds the securities account list window around a StockAccountBook: a toolbar, a grid bound
 * through a DataSource to the book's dataset, and a popup menu whose items call the same handlers
 * as the toolbar. Add and edit put the book's row into insert or edit state and then run the modal
 * editor. After an add, edit or delete, StockAccountsChanged has the other securities windows
 * refill their account selectors. The free functions reach the open window through FM_StockAcount
 * and do nothing when none is open.
 */
#include "securities/stock_account_window.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "securities/fund_window.h"
#include "securities/stock_account_edit_dialog.h"
#include "securities/stock_accounts.h"
#include "securities/stock_history_window.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_transfer_dialog.h"
#include "storage/app_state.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {

TFM_StockAcount* FM_StockAcount() { return TFM_StockAcount::current(); }

void RecalcStockAccountBalances() {
    if (TFM_StockAcount* window = FM_StockAcount()) window->RecalcStockAccountBalances();
}

void StockAccountsChanged() {
    RefreshStockHistoryAccounts();
    RefreshHoldAccountList();
    RefreshFundAccounts();
}

// The book is made for the user current at construction and keeps that user for the window's whole
// life.
TFM_StockAcount::TFM_StockAcount(QWidget* parent)
    : QWidget(parent),
      book_(std::make_unique<StockAccountBook>(appState().CurrentUserNum)),
      accountsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_StockAcount"));
    setWindowTitle(QStringLiteral("证券帐户管理"));
    setFont(ui::FormFont());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        return ui::AddNamedToolButton(toolBar, name, text, this, slot);
    };
    tool("TB_Add", QStringLiteral(" 添加(&A) "), &TFM_StockAcount::onAddClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFM_StockAcount::onDeleteClicked);
    tool("TB_Edit", QStringLiteral("修改(&E)"), &TFM_StockAcount::onEditClicked);
    tool("TB_Transfer", QStringLiteral("资金转帐(&T)"), &TFM_StockAcount::onTransferClicked);
    tool("TB_TransferHistory", QStringLiteral("转帐历史"),
         &TFM_StockAcount::onTransferHistoryClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] { ui::CloseModuleWindow(this); });

    // The book is loaded before the data source gets its dataset and before the grid exists, so
    // the grid first binds to balances already recomputed.
    book_->load();
    accountsSource_->setDataSet(&book_->dataSet());
    accountsGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    accountsGrid_->setDataSource(accountsSource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return accountsGrid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    ui::GridColumn* number = col("RecID", QStringLiteral("序号"), 40);
    // The row-number column's footer shows a Count summary of the rows.
    number->setFooter({ui::SummaryKind::Count, {}, {}, {}});
    col("AcountName", QStringLiteral("帐户别名"), 110);
    col("UserName", QStringLiteral("开户人姓名"), 70);
    col("AcountDate", QStringLiteral("开户日期"), 80);
    col("BankAcountName", QStringLiteral("银行帐户"), 100);
    col("StockOwnerCode1", QStringLiteral("股东代码一"), 90);
    col("StockOwnerCode2", QStringLiteral("股东代码二"), 90);
    col("MoneyAcountCode", QStringLiteral("资金帐号"), 100);
    // Thousands separators and two decimals, with a leading minus for negatives: 12345.6 shows as
    // 12,345.60 and -12345.6 as -12,345.60.
    col("Balance", QStringLiteral("资金余额"), 90)
        ->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    col("OpenAccountDept", QStringLiteral("开户机构"), 110);
    col("Remark", QStringLiteral("备注"), 150);
    // These fields get columns that stay hidden and are kept out of the user's column
    // customization; Money still gets the same money format as Balance.
    const struct {
        const char* field;
        const char16_t* caption;
    } hidden[] = {{"MoneyType", u"币种"},
                  {"Money", u"金额"},
                  {"StockType", u"证券类别"},
                  {"TotalMoney", u"资产总额"}};
    for (const auto& h : hidden) {
        ui::GridColumn* c = col(h.field, QString::fromUtf16(h.caption), 80);
        c->setVisible(false);
        c->setCustomizable(false);
    }
    accountsGrid_->columnByField(QStringLiteral("Money"))
        ->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    connect(accountsGrid_, &ui::TdxDBGrid::rowDoubleClicked, this, &TFM_StockAcount::onEditClicked);

    accountsMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    auto item = [this](const char* name, const QString& text, auto slot) {
        ui::AddNamedMenuItem(accountsMenu_, name, text, this, slot);
    };
    item("N_Add", QStringLiteral("添加"), &TFM_StockAcount::onAddClicked);
    item("N_Edit", QStringLiteral("修改"), &TFM_StockAcount::onEditClicked);
    item("N_Delete", QStringLiteral("删除"), &TFM_StockAcount::onDeleteClicked);
    item("N_Transfer", QStringLiteral("资金转帐"), &TFM_StockAcount::onTransferClicked);
    accountsGrid_->setUserPopupMenu(accountsMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(accountsGrid_, 1);
}

TFM_StockAcount::~TFM_StockAcount() {
    // book_ is destroyed right after this body, while the grid and source, as child widgets, live
    // on until the QWidget base deletes them, so both let go of the dataset first.
    accountsGrid_->setDataSource(nullptr);
    accountsSource_->setDataSet(nullptr);
}

void TFM_StockAcount::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Grid colors and the footer are set on the first show only.
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::ApplyGridColors(accountsGrid_);
    accountsGrid_->setFooterVisible(true);
}

void TFM_StockAcount::RecalcStockAccountBalances() { book_->recalc(); }

void TFM_StockAcount::runEditor() {
    {
        // The editor lives in this inner scope so it is destroyed, and its done has run, before
        // the other windows refresh; they refresh after every close, OK or cancel.
        TFM_StockAcountEdit editor(*book_, accountsSource_, this);
        editor.exec();
    }
    StockAccountsChanged();
}

void TFM_StockAcount::onAddClicked() {
    // Nothing happens while the account list is not loaded.
    if (!book_->dataSet().active()) return;
    book_->append();
    runEditor();
}

void TFM_StockAcount::onEditClicked() {
    if (!book_->edit()) return;
    runEditor();
}

void TFM_StockAcount::onDeleteClicked() {
    if (book_->remove()) StockAccountsChanged();
}

void TFM_StockAcount::onTransferClicked() {
    // Only a current account is required here; the transfer dialog is opened without its id.
    if (book_->currentId() == 0) return;
    ShowStockTransferAdd(this);
}

void TFM_StockAcount::onTransferHistoryClicked() {
    if (book_->currentId() == 0) return;
    ShowStockTransferDetail(book_->currentId(), this);
}

}  // namespace pelmora::securities
