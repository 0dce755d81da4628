/*
 * Builds the holdings window: a toolbar, an account selector, and a vertical splitter with the
 * holdings grid on top and, below it, a caption bar with the undo button over the movements grid.
 * Each grid reads, through its own DataSource, a dataset owned by a StockHoldBook created for the
 * current user. Choosing an account calls showAccount, and each recordChanged of the holdings
 * source makes the book load the movements of the new current holding. Buy, sell and dividend open
 * dialogs, while quote and undo go through the book. The free functions let other code push
 * changes into the open window.
 */
#include "securities/stock_hold_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/seams.h"
#include "securities/stock_account_window.h"
#include "securities/stock_dividend_dialog.h"
#include "securities/stock_history_window.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_trade_dialog.h"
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

// Shared by the holdings and movements money columns, both for display and for footer sums.
const QString kMoneyFormat = QStringLiteral("0.00;-0.00");

}  // namespace

TFm_StockHold* Fm_StockHold() { return TFm_StockHold::current(); }

void RefreshHoldAccountList() {
    if (TFm_StockHold* window = Fm_StockHold()) window->RefreshHoldAccountList();
}

// The journal refresh and the balance recalculation run even when no holdings window is open.
// RefreshStockHistory itself does nothing without an open journal window.
void HoldingsWritten(const QString& code) {
    if (TFm_StockHold* window = Fm_StockHold()) window->book().reload(code);
    RefreshStockHistory();
    RecalcStockAccountBalances();
}

void ManualPricesWritten() {
    // reload() with no code keeps the current holding. Through loadHoldings it also reads the
    // manual prices again, so 市值 and 买卖盈亏 are recalculated.
    if (TFm_StockHold* window = Fm_StockHold()) window->book().reload();
}

namespace {

// Adds a column bound to a dataset field given by a Latin-1 name.
ui::GridColumn* col(ui::TdxDBGrid* grid, const char* field, const QString& caption, int width) {
    return grid->addColumn(QString::fromLatin1(field), caption, width);
}

// The columns of the holdings grid.
void addHoldingColumns(ui::TdxDBGrid* grid) {
    col(grid, "RecID", QStringLiteral("序号"), 40);
    col(grid, "StockCode", QStringLiteral("股票代码"), 60);
    col(grid, "StockName", QStringLiteral("股票名称"), 80);
    col(grid, "Count", QStringLiteral("股票数量"), 70)->setFooterSum(QStringLiteral("0"));
    col(grid, "StockHoldCost", QStringLiteral("成本价"), 70)->setDisplayFormat(kMoneyFormat);
    col(grid, "NewPrice", QStringLiteral("最新价"), 70)->setDisplayFormat(kMoneyFormat);
    // NewlyValue and Banlance are calculated fields of the book's holdings dataset. Both get money
    // display and a summed footer.
    for (const auto& [field, caption] : {std::pair{"NewlyValue", QStringLiteral("市值")},
                                         std::pair{"Banlance", QStringLiteral("买卖盈亏")}}) {
        ui::GridColumn* c = col(grid, field, caption, 90);
        c->setDisplayFormat(kMoneyFormat);
        c->setFooterSum(kMoneyFormat);
    }
    col(grid, "StockType", QStringLiteral("市场类别"), 70);
    col(grid, "StockAcountName", QStringLiteral("股票帐户"), 100);
    // The break-even price column exists but is hidden, the same as the identifier and pinyin
    // fields below.
    col(grid, "KeepCostPrice", QStringLiteral("保本价"), 70)->setVisible(false);
    for (const char* field : {"StockUserNum", "StockAcountID", "StockPY"})
        col(grid, field, QString(), 60)->setVisible(false);
}

// The columns of the grid of the chosen holding's movements.
void addMovementColumns(ui::TdxDBGrid* grid) {
    col(grid, "RecID", QStringLiteral("序号"), 40);
    col(grid, "StockName", QStringLiteral("股票名称"), 80);
    col(grid, "StockCode", QStringLiteral("股票代码"), 60);
    col(grid, "StockDate", QStringLiteral("交易日期"), 80);
    col(grid, "OperTypeName", QStringLiteral("活动名称"), 70);
    // Movement prices show three decimals, unlike the two-decimal format of the holdings grid.
    col(grid, "StockPrice", QStringLiteral("股票价格"), 70)
        ->setDisplayFormat(QStringLiteral("0.000;-0.000"));
    ui::GridColumn* money = col(grid, "Money", QStringLiteral("资金发生额"), 90);
    money->setDisplayFormat(kMoneyFormat);
    money->setFooterSum(kMoneyFormat);
    // Sales carry a negative Amount, so this footer is the net share change over the rows shown.
    col(grid, "Amount", QStringLiteral("股票变化数量"), 90)->setFooterSum(QStringLiteral("0"));
}

}  // namespace

// book_ is declared before both sources, so it exists when the sources are created and bound.
TFm_StockHold::TFm_StockHold(QWidget* parent)
    : QWidget(parent),
      book_(std::make_unique<StockHoldBook>(appState().CurrentUserNum)),
      holdingsSource_(new ui::DataSource(this)),
      movementsSource_(new ui::DataSource(this)) {
    setObjectName(QStringLiteral("Fm_StockHold"));
    setWindowTitle(QStringLiteral("持股情况"));
    setFont(ui::FormFont());

    auto* toolBar = ui::Named(new QToolBar(this), "ToolBar1");
    auto tool = [this, toolBar](const char* name, const QString& text, auto slot) {
        return ui::AddNamedToolButton(toolBar, name, text, this, slot);
    };
    tool("TB_Buy", QStringLiteral("买入(&A) "), &TFm_StockHold::onBuyClicked);
    tool("TB_Sale", QStringLiteral("卖出(&D)"), &TFm_StockHold::onSaleClicked);
    tool("TB_Dividend", QStringLiteral("分红(&M)"), &TFm_StockHold::onDividendClicked);
    tool("TB_Quote", QStringLiteral("获取最新股价"), &TFm_StockHold::onQuoteClicked);
    tool("TB_Exit", QStringLiteral("退出(&X)"), [this] { ui::CloseModuleWindow(this); });

    QWidget* top = NewAccountSelectorBar(this, QStringLiteral("股票帐户"), accountCombo_);

    holdingsGrid_ = ui::Named(new ui::TdxDBGrid(this), "dxDBGrid1");
    holdingsGrid_->setDataSource(holdingsSource_);
    addHoldingColumns(holdingsGrid_);

    holdingsMenu_ = ui::Named(new QMenu(this), "PopupMenu1");
    ui::AddNamedMenuItem(holdingsMenu_, "N_Buy", QStringLiteral("买入"), this,
                         &TFm_StockHold::onBuyClicked);
    ui::AddNamedMenuItem(holdingsMenu_, "N_Sale", QStringLiteral("卖出"), this,
                         &TFm_StockHold::onSaleClicked);
    ui::AddNamedMenuItem(holdingsMenu_, "N_Dividend", QStringLiteral("分红"), this,
                         &TFm_StockHold::onDividendClicked);
    holdingsGrid_->setUserPopupMenu(holdingsMenu_);

    auto* lower = ui::Named(new QWidget(this), "Panel2");
    auto* captionBar = ui::Named(new QWidget(lower), "Panel3");
    auto* captionLayout = new QHBoxLayout(captionBar);
    captionLayout->setContentsMargins(2, 2, 2, 2);
    captionLayout->addWidget(new QLabel(QStringLiteral(" 明细"), captionBar));
    // The undo button sits flat in the caption bar above the movements grid. Its click goes to
    // onUndoClicked.
    undoButton_ = ui::NamedButton(captionBar, "Btn_Undo", QStringLiteral("撤销上一步"));
    undoButton_->setFlat(true);
    captionLayout->addWidget(undoButton_);
    captionLayout->addStretch();
    movementsGrid_ = ui::Named(new ui::TdxDBGrid(lower), "dxDBGrid2");
    movementsGrid_->setDataSource(movementsSource_);
    addMovementColumns(movementsGrid_);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->setSpacing(0);
    lowerLayout->addWidget(captionBar);
    lowerLayout->addWidget(movementsGrid_, 1);

    auto* splitter = ui::Named(new QSplitter(Qt::Vertical, this), "Splitter1");
    splitter->addWidget(holdingsGrid_);
    splitter->addWidget(lower);
    // Holdings and movements share the height about 3 to 2.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(top);
    layout->addWidget(splitter, 1);

    // The selector is filled asking for account 0, and the book shows whatever id the fill
    // returns. Loading happens before the sources get their datasets.
    book_->showAccount(FillStockAccountSelector(accountCombo_, book_->accounts(), 0));
    holdingsSource_->setDataSet(&book_->holdings());
    movementsSource_->setDataSet(&book_->movements());

    // activated fires only on a user's choice, so the programmatic refill in
    // RefreshHoldAccountList does not reload the book.
    connect(accountCombo_, &QComboBox::activated, this, &TFm_StockHold::onAccountChosen);
    // showMovementsOfCurrent returns early while a holding is being edited or inserted, and when
    // the same account and code are already loaded. Repeated recordChanged signals therefore do
    // not load again.
    connect(holdingsSource_, &ui::DataSource::recordChanged, this,
            [this] { book_->showMovementsOfCurrent(); });
    connect(undoButton_, &QPushButton::clicked, this, &TFm_StockHold::onUndoClicked);
}

// The grids and sources are Qt children that outlive book_, which is freed right after this body.
// Unbinding them keeps them from reaching the freed datasets.
TFm_StockHold::~TFm_StockHold() {
    holdingsGrid_->setDataSource(nullptr);
    movementsGrid_->setDataSource(nullptr);
    holdingsSource_->setDataSet(nullptr);
    movementsSource_->setDataSet(nullptr);
}

// Colours and footers are applied to both grids on the first show only.
void TFm_StockHold::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    for (ui::TdxDBGrid* grid : {holdingsGrid_, movementsGrid_}) {
        ui::ApplyGridColors(grid);
        grid->setFooterVisible(true);
    }
}

int TFm_StockHold::currentAccountId() const { return ui::ChosenComboId(accountCombo_); }

void TFm_StockHold::RefreshHoldAccountList() {
    // The id returned by the fill is ignored, so accountShown() in the book stays the same even
    // when the selection changes.
    FillStockAccountSelector(accountCombo_, book_->accounts(), currentAccountId(),
                             WhenAccountGone::ChooseNone);
}

void TFm_StockHold::onAccountChosen() { book_->showAccount(currentAccountId()); }

void TFm_StockHold::onBuyClicked() { ShowBuyStock(this); }

void TFm_StockHold::onSaleClicked() { ShowSaleStock(this); }

void TFm_StockHold::onDividendClicked() { ShowCutAMelon(this); }

void TFm_StockHold::onQuoteClicked() {
    const QuoteResult quote = book_->fetchQuoteOfCurrent();
    // Only a failure is reported, as kQuoteFailed followed by the error text. A usable price was
    // already stored by the book.
    if (quote.failed) platform::prompter().error(kQuoteFailed + quote.error);
}

void TFm_StockHold::onUndoClicked() {
    // undoLast already reloaded the book's lists. Here only an actual undo also refreshes the
    // journal window and the account balances.
    if (book_->undoLast() != UndoOutcome::Undone) return;
    RefreshStockHistory();
    RecalcStockAccountBalances();
}

}  // namespace pelmora::securities
