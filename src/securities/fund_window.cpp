/*
 * A module window that holds one FundBook for the current user and shows its holdings and moves
 * datasets in two grids through two data sources. The account selector picks which account the
 * book shows, and moving in the holdings grid loads that holding's journal rows. Toolbar
 * operations run a dialog and then reload the book on the holding the dialog returns. Editing or
 * deleting a journal row also refreshes the stock history and the account balances, since they
 * depend on the same journal. The free functions reach the single open window and do nothing when
 * it is not open.
 */
#include "securities/fund_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "securities/fund_dialogs.h"
#include "securities/fund_edit_dialogs.h"
#include "securities/stock_account_window.h"
#include "securities/stock_history_window.h"
#include "securities/widgets/stock_account_selector.h"
#include "storage/app_state.h"
#include "ui/busy_cursor.h"
#include "ui/combo_fill.h"
#include "ui/data_source.h"
#include "ui/form_style.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_colors.h"
#include "ui/input_query.h"
#include "ui/mdi.h"
#include "ui/named_widgets.h"

namespace pelmora::securities {
namespace {

// The text after ';' formats negative values: net values, prices and charges use three decimals,
// and money amounts use two.
const QString kNetValueFormat = QStringLiteral("0.000;-0.000");
const QString kMoneyFormat = QStringLiteral("0.00;-0.00");
const QString kQuoteFailed = QStringLiteral("获取最新净值失败：");

// What a change of the journal touches beyond the fund window.
void refreshJournalWindows() {
    RefreshStockHistory();
    RecalcStockAccountBalances();
}

}  // namespace

TFm_OpenEndedFund* Fm_OpenEndedFund() { return TFm_OpenEndedFund::current(); }

void RefreshFundHoldings() {
    if (TFm_OpenEndedFund* window = Fm_OpenEndedFund()) window->reload();
}

void RefreshFundAccounts() {
    if (TFm_OpenEndedFund* window = Fm_OpenEndedFund()) window->refreshAccounts();
}

namespace {

// Converts the Latin-1 field name and returns the column, so callers can chain its format, footer
// sum or visibility.
ui::GridColumn* col(ui::TdxDBGrid* grid, const char* field, const QString& caption, int width) {
    return grid->addColumn(QString::fromLatin1(field), caption, width);
}

// The columns of the holdings grid.
void addHoldingColumns(ui::TdxDBGrid* grid) {
    col(grid, "RecID", QStringLiteral("序号"), 40);
    col(grid, "StockCode", QStringLiteral("基金代码"), 70);
    col(grid, "StockName", QStringLiteral("基金名称"), 120);
    // An empty format string gives the share count a footer sum with no display format.
    col(grid, "Count", QStringLiteral("基金数量"), 80)->setFooterSum(QString());
    col(grid, "StockHoldCost", QStringLiteral("成交价"), 70)->setDisplayFormat(kNetValueFormat);
    col(grid, "NewPrice", QStringLiteral("最新净值"), 70)->setDisplayFormat(kNetValueFormat);
    for (const auto& [field, caption] : {std::pair{"NewlyValue", QStringLiteral("市值")},
                                         {"Banlance", QStringLiteral("买卖盈亏")}}) {
        ui::GridColumn* c = col(grid, field, caption, 90);
        c->setDisplayFormat(kNetValueFormat);
        c->setFooterSum(kNetValueFormat);
    }
    col(grid, "StockAcountName", QStringLiteral("证券帐户"), 100);
    // Hidden columns keep these fields in the grid without showing them; entries with an empty
    // caption are only ever hidden.
    for (const auto& [field, caption] : {std::pair{"StockType", QStringLiteral("市场类别")},
                                         {"KeepCostPrice", QStringLiteral("保本价")},
                                         {"StockUserNum", QString()},
                                         {"StockAcountID", QString()},
                                         {"StockPY", QString()}})
        col(grid, field, caption, 60)->setVisible(false);
}

// The columns of the grid of the chosen holding's journal rows.
void addHistoryColumns(ui::TdxDBGrid* grid) {
    col(grid, "RecID", QStringLiteral("序号"), 40);
    col(grid, "StockDate", QStringLiteral("交易日期"), 80);
    col(grid, "HistoryType", QStringLiteral("活动名称"), 70);
    ui::GridColumn* money = col(grid, "Money", QStringLiteral("资金发生额"), 90);
    money->setDisplayFormat(kMoneyFormat);
    money->setFooterSum(kMoneyFormat);
    col(grid, "MoneyAcountCode", QStringLiteral("资金帐号"), 100);
    col(grid, "StockCode", QStringLiteral("基金代码"), 70);
    col(grid, "StockName", QStringLiteral("基金名称"), 120);
    ui::GridColumn* netValue = col(grid, "StockPrice", QStringLiteral("净值"), 70);
    netValue->setDisplayFormat(kNetValueFormat);
    netValue->setFooterSum(kNetValueFormat);
    col(grid, "StockCount", QStringLiteral("份数"), 70)->setFooterSum(QString());
    ui::GridColumn* charge = col(grid, "Charge", QStringLiteral("费用合计"), 70);
    charge->setDisplayFormat(kNetValueFormat);
    charge->setFooterSum(kNetValueFormat);
    // The direction, user number and account id of each row are carried in the grid but never
    // shown.
    for (const char* field : {"StockDirect", "UserNum", "StockAcountID"})
        col(grid, field, QString(), 60)->setVisible(false);
}

}  // namespace

// book_ must exist before the sources are bound to its datasets, and the datasets are bound before
// the selector is filled and the first account is shown.
TFm_OpenEndedFund::TFm_OpenEndedFund(QWidget* parent)
    : QWidget(parent),
      book_(std::make_unique<FundBook>(appState().CurrentUserNum)),
      holdingSource_(new ui::DataSource(this)),
      historySource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_OpenEndedFund"));
    setWindowTitle(QStringLiteral("持基情况"));
    setFont(ui::FormFont());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    // Wraps AddNamedToolButton with this toolbar and this window as the receiver; the slot may be
    // a lambda or a member function.
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        return ui::AddNamedToolButton(toolBar, name, text, this, slot);
    };
    tool("TB_ApplyBuy", QStringLiteral("申购(&A) "), [this] { runOperation(ShowFundApplyBuy); });
    tool("TB_Redeem", QStringLiteral("赎回(&D)"), [this] { runOperation(ShowFundRedeem); });
    tool("TB_Split", QStringLiteral("拆分"), [this] { runOperation(ShowFundSplit); });
    tool("TB_Dividend", QStringLiteral("分红"), [this] { runOperation(ShowFundDividends); });
    tool("TB_FetchNetValue", QStringLiteral("获取最新净值"),
         &TFm_OpenEndedFund::onFetchNetValueClicked);
    tool("TB_SetNetValue", QStringLiteral("设置最新净值"),
         &TFm_OpenEndedFund::onSetNetValueClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] { ui::CloseModuleWindow(this); });

    // accountCombo_ is not set anywhere else in this file, so this call is what gives it its value
    // before it is filled below.
    QWidget* top = NewAccountSelectorBar(this, QStringLiteral("基金帐户"), accountCombo_);

    holdingGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    holdingGrid_->setDataSource(holdingSource_);
    addHoldingColumns(holdingGrid_);

    auto* detailBar = ui::Named(new QWidget(this), "Panel2");
    auto* detailLayout = new QHBoxLayout(detailBar);
    detailLayout->setContentsMargins(4, 0, 4, 0);
    detailLayout->addWidget(new QLabel(QStringLiteral(" 明细"), detailBar));
    detailLayout->addStretch();
    // Each entry is name, caption and member slot, connected to this window.
    for (const auto& [name, text, slot] :
         {std::tuple{"SpeedButton1", QStringLiteral("修改"), &TFm_OpenEndedFund::onEditClicked},
          std::tuple{"SpeedButton2", QStringLiteral("删除"),
                     &TFm_OpenEndedFund::onDeleteClicked}}) {
        QToolButton* b = ui::NamedToolButton(detailBar, name, text);
        detailLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, slot);
    }

    historyGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid2");
    historyGrid_->setDataSource(historySource_);
    addHistoryColumns(historyGrid_);

    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(detailBar);
    lowerLayout->addWidget(historyGrid_, 1);
    // The holdings grid sits above, and the detail bar with the history grid below it.
    auto* splitter = ui::Named(new QSplitter(Qt::Vertical, this), "Splitter1");
    splitter->addWidget(holdingGrid_);
    splitter->addWidget(lower);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);

    holdingSource_->setDataSet(&book_->holdings());
    historySource_->setDataSet(&book_->moves());
    const int shown =
        FillStockAccountSelector(accountCombo_, book_->accounts(), DefaultFundAccount());
    book_->showAccount(shown);
    // Both signals are connected only after the first showAccount, so the initial load does not
    // pass through onAccountChosen or onHoldingMoved.
    connect(accountCombo_, &QComboBox::activated, this, &TFm_OpenEndedFund::onAccountChosen);
    connect(holdingSource_, &ui::DataSource::recordChanged, this,
            &TFm_OpenEndedFund::onHoldingMoved);
}

// book_ is destroyed after this body and before ~QWidget deletes the child grids and sources;
// unbinding first keeps them from referring to its datasets.
TFm_OpenEndedFund::~TFm_OpenEndedFund() {
    holdingGrid_->setDataSource(nullptr);
    historyGrid_->setDataSource(nullptr);
    holdingSource_->setDataSet(nullptr);
    historySource_->setDataSet(nullptr);
}

void TFm_OpenEndedFund::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Grid colours and footers are applied once, on the first show only; later shows skip this.
    if (shownOnce_) return;
    shownOnce_ = true;
    for (ui::TdxDBGrid* grid : {holdingGrid_, historyGrid_}) {
        ui::ApplyGridColors(grid);
        grid->setFooterVisible(true);
    }
}

void TFm_OpenEndedFund::reload() { book_->reload(); }

void TFm_OpenEndedFund::refreshAccounts() {
    const int chosen = book_->accountShown();
    const int shown = FillStockAccountSelector(accountCombo_, book_->accounts(), chosen);
    // If the chosen account has vanished, the filler returns another id, which is shown fresh.
    // Otherwise a reload keeps the current holding, unless holdings were never opened. Example:
    // chosen 5 is deleted, the filler returns 3, so showAccount(3).
    if (shown != chosen || !book_->holdings().active())
        book_->showAccount(shown);
    else
        book_->reload();
}

void TFm_OpenEndedFund::onAccountChosen() {
    const int id = ui::ChosenComboId(accountCombo_);
    book_->showAccount(id);
    // Every chosen id is shown, but only a positive id is remembered as the default account.
    if (id > 0) SetDefaultFundAccount(id);
}

void TFm_OpenEndedFund::onHoldingMoved() {
    engine::Dataset& holdings = book_->holdings();
    // Record moves are ignored while the holdings are inactive, empty, or being edited or
    // inserted, so the moves grid follows only settled rows.
    if (!holdings.active() || holdings.isEmpty() ||
        holdings.state() != engine::Dataset::State::Browse)
        return;
    book_->showMovesOfCurrent();
}

template <class Show>
void TFm_OpenEndedFund::runOperation(Show show) {
    // On the holding the dialog wrote to, if any.
    book_->reload(show(book_->accountShown(), this));
}

void TFm_OpenEndedFund::onFetchNetValueClicked() {
    std::optional<QuoteResult> quote;
    {
        // The busy cursor lives only for the fetch, so it is gone before any message box appears.
        ui::BusyCursor busy;
        quote = book_->fetchNetValue();
    }
    if (!quote) return;
    if (quote->failed)
        platform::prompter().warning(kQuoteFailed + quote->error);
    else if (!(quote->price > 0))
        platform::prompter().information(kNoFundNetValue);
}

void TFm_OpenEndedFund::onSetNetValueClicked() {
    // An id of 0 means there is no current holding to set a value on.
    if (book_->currentHoldingId() == 0) return;
    QString text;
    // Until a number above 0 is given or the question is cancelled; asked again, the box holds
    // what was typed, with the focus on it.
    const QString caption = QStringLiteral("设置最新净值");
    while (ui::InputQueryEx(caption, QStringLiteral("最新净值"), text, false)) {
        if (const std::optional<double> value = TypedNetValue(text)) {
            book_->setNetValue(*value);
            return;
        }
        platform::prompter().information(kNetValueNotPositive);
    }
}

void TFm_OpenEndedFund::onEditClicked() {
    const std::optional<JournalKind> kind = book_->currentMoveKind();
    // Nothing opens unless the current row has a known kind and the book agrees to begin the edit.
    if (!kind || !book_->beginMoveEdit()) return;
    ShowFundMoveEditor(*kind, *book_, historySource_, this);
    // Whatever the editor did, the holding is its rows' replay again.
    book_->rebuildCurrent();
    refreshJournalWindows();
}

void TFm_OpenEndedFund::onDeleteClicked() {
    // An id of 0 means there is no current journal row.
    if (book_->currentMoveId() == 0) return;
    book_->removeCurrentMove();
    refreshJournalWindows();
}

}  // namespace pelmora::securities
