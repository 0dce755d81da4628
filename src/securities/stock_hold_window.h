#pragma once
// The holdings window TFm_StockHold ("持股情况"): a module window (at most one, reached through
// Fm_StockHold()) showing the holdings of one securities account at a time, chosen in its
// account selector, with their value at the latest price, and below them the movements of the
// current holding with 撤销上一步. From it the user buys (TFm_BuyStock), sells (TFm_SaleStock),
// records a distribution (TFm_CutAMelon) and fetches the quote of the current holding.

#include <QWidget>
#include <memory>

#include "securities/stock_holding_book.h"
#include "ui/single_window.h"

class QComboBox;
class QMenu;
class QPushButton;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFm_StockHold final : public QWidget, public ui::SingleWindow<TFm_StockHold> {
    Q_OBJECT
public:
    // Fills the selector with the user's accounts and shows the first one's holdings (nothing
    // when he has none).
    explicit TFm_StockHold(QWidget* parent = nullptr);
    ~TFm_StockHold() override;

    StockHoldBook& book() { return *book_; }
    QComboBox* accountSelector() const { return accountCombo_; }
    ui::TdxDBGrid* holdingsGrid() const { return holdingsGrid_; }
    ui::TdxDBGrid* movementsGrid() const { return movementsGrid_; }
    // The id of the account chosen in the selector; 0 when none is.
    int currentAccountId() const;

    // The selector filled again with the user's accounts, choosing again the account that was
    // chosen; when it is gone no account is chosen. The holdings are not loaded again.
    void RefreshHoldAccountList();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAccountChosen();
    void onBuyClicked();
    void onSaleClicked();
    void onDividendClicked();
    void onQuoteClicked();
    void onUndoClicked();

    std::unique_ptr<StockHoldBook> book_;
    ui::DataSource* holdingsSource_;
    ui::DataSource* movementsSource_;
    QComboBox* accountCombo_;
    ui::TdxDBGrid* holdingsGrid_;
    ui::TdxDBGrid* movementsGrid_;
    QPushButton* undoButton_;
    QMenu* holdingsMenu_;
    bool shownOnce_ = false;
};

// The open holdings window, or null.
TFm_StockHold* Fm_StockHold();
// RefreshHoldAccountList of the open holdings window; nothing when it is not open.
void RefreshHoldAccountList();
// After a trade, a distribution or an undo in the user's securities account: the open holdings
// window shows its account's holdings again (on the holding of `code` when there is one), and
// the open journal and account windows follow (RefreshStockHistory, RecalcStockAccountBalances).
void HoldingsWritten(const QString& code);
// After the user's manual prices changed: the open holdings window shows its holdings again,
// valued at the new prices.
void ManualPricesWritten();

}  // namespace pelmora::securities
