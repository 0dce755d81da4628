/*
 * Builds the securities journal window: a toolbar, an account selector bar and a grid that reads
 * the journal dataset of a StockJournal created for the current user, through historySource_.
 * Choosing an account in the selector calls StockJournal::showAccount. The toolbar and the popup
 * menu both call the same delete and date-edit slots, and each goes through the journal before
 * updating other windows: a delete recalculates account balances, and an accepted date edit
 * refreshes fund holdings. The free functions forward to the open window through current() and do
 * nothing when it returns null.
 */
#include "securities/stock_history_window.h"

#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "securities/fund_window.h"
#include "securities/stock_account_window.h"
#include "securities/stock_accounts.h"
#include "securities/stock_date_edit_dialog.h"
#include "securities/widgets/stock_account_selector.h"
#include "storage/app_state.h"
#include "ui/combo_fill.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {
namespace {

// Used by every money column for cell display, and by the Money column for its footer sum.
const QString kMoneyFormat = QStringLiteral("0.00;-0.00");

}  // namespace

TFM_StockHistory* FM_StockHistory() { return TFM_StockHistory::current(); }

void RefreshStockHistory() {
    if (TFM_StockHistory* window = FM_StockHistory()) window->RefreshStockHistory();
}

void RefreshStockHistoryAccounts() {
    if (TFM_StockHistory* window = FM_StockHistory()) window->refreshAccounts();
}

// journal_ is declared before historySource_, so both exist by the time the body binds them
// together.
TFM_StockHistory::TFM_StockHistory(QWidget* parent)
    : QWidget(parent),
      journal_(std::make_unique<StockJournal>(appState().CurrentUserNum)),
      historySource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("FM_StockHistory"));
    setWindowTitle(QStringLiteral("证券流水"));
    setFont(ui::FormFont());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        return ui::AddNamedToolButton(toolBar, name, text, this, slot);
    };
    tool("TB_DateEdit", QStringLiteral("调整交易日期"), &TFM_StockHistory::onDateEditClicked);
    tool("TB_Delete", QStringLiteral("删除(&D)"), &TFM_StockHistory::onDeleteClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] { ui::CloseModuleWindow(this); });

    QWidget* top = NewAccountSelectorBar(this, QStringLiteral("股票帐户"), accountCombo_);

    historyGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    historyGrid_->setDataSource(historySource_);
    auto col = [this](const char* field, const QString& caption, int width) {
        return historyGrid_->addColumn(QString::fromLatin1(field), caption, width);
    };
    col("RecID", QStringLiteral("序号"), 40);
    col("StockDate", QStringLiteral("交易日期"), 80);
    col("HistoryType", QStringLiteral("活动名称"), 70);
    ui::GridColumn* money = col("Money", QStringLiteral("资金发生额"), 90);
    money->setDisplayFormat(kMoneyFormat);
    money->setFooterSum(kMoneyFormat);
    col("StockType", QStringLiteral("市场类别"), 70);
    col("MoneyAcountCode", QStringLiteral("资金帐号"), 100);
    col("StockCode", QStringLiteral("股票代码"), 60);
    col("StockName", QStringLiteral("股票名称"), 80);
    col("StockPrice", QStringLiteral("股票价格"), 70)->setDisplayFormat(kMoneyFormat);
    col("StockCount", QStringLiteral("股票数量"), 70);
    col("Commision", QStringLiteral("佣金"), 60)->setDisplayFormat(kMoneyFormat);
    col("Charge", QStringLiteral("费用合计"), 70)->setDisplayFormat(kMoneyFormat);
    // These fields are added as grid columns but hidden, so the grid holds them without showing
    // them.
    for (const char* field : {"StockDirect", "UserNum", "StockAcountID"})
        col(field, QString(), 60)->setVisible(false);

    historyMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    ui::AddNamedMenuItem(historyMenu_, "N_Delete", QStringLiteral("删除"), this,
                         &TFM_StockHistory::onDeleteClicked);
    ui::AddNamedMenuItem(historyMenu_, "N_DateEdit", QStringLiteral("调整交易日期"), this,
                         &TFM_StockHistory::onDateEditClicked);
    // The popup menu offers the same two commands as the toolbar and calls the same slots.
    historyGrid_->setUserPopupMenu(historyMenu_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(top);
    layout->addWidget(historyGrid_, 1);

    // The selector is filled and the journal opened on an account before the dataset is attached
    // to the source.
    refreshAccounts();
    historySource_->setDataSet(&journal_->journal());
    // activated is emitted only on a user's choice, so refilling the selector in refreshAccounts
    // does not call this slot.
    connect(accountCombo_, &QComboBox::activated, this, &TFM_StockHistory::onAccountChosen);
}

// Member destructors run after this body, so journal_ and its dataset are freed before ~QWidget
// deletes the child grid and source. Unbinding them first keeps those children from holding a
// pointer to a freed dataset.
TFM_StockHistory::~TFM_StockHistory() {
    historyGrid_->setDataSource(nullptr);
    historySource_->setDataSet(nullptr);
}

// shownOnce_ limits the colours and the footer to the first show, so later shows do not apply them
// again.
void TFM_StockHistory::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    ui::ApplyGridColors(historyGrid_);
    historyGrid_->setFooterVisible(true);
}

void TFM_StockHistory::refreshAccounts() {
    const int chosen = journal_->accountShown();
    const int shown = FillStockAccountSelector(accountCombo_, journal_->accounts(), chosen);
    // showAccount runs when the selector lands on a different account than the one shown, or when
    // the journal dataset is not open yet. Otherwise the loaded rows and the current row are left
    // as they are.
    if (shown != chosen || !journal_->journal().active()) journal_->showAccount(shown);
}

// Uses the id stored with the selected combo item, not its index.
void TFM_StockHistory::onAccountChosen() {
    journal_->showAccount(ui::ChosenComboId(accountCombo_));
}

void TFM_StockHistory::RefreshStockHistory() { journal_->refresh(); }

void TFM_StockHistory::onDeleteClicked() {
    // When removeCurrent reports nothing removed, the balances are not recalculated.
    if (!journal_->removeCurrent()) return;
    // The account's cash balance follows its journal.
    RecalcStockAccountBalances();
}

void TFM_StockHistory::onDateEditClicked() {
    // The dialog works on the same journal and source, so its edits show up in this grid. Fund
    // holdings are refreshed only when the dialog is accepted.
    if (!journal_->beginDateEdit()) return;
    TFm_StockDateEdit dialog(*journal_, historySource_, this);
    if (dialog.exec() == QDialog::Accepted) RefreshFundHoldings();
}

}  // namespace pelmora::securities
