#pragma once
// The securities account list TFM_StockAcount ("证券帐户管理"): a module window (at most one,
// reached through FM_StockAcount()) listing the user's securities accounts with their cash
// balances, the editor, and the way to the transfers between each account and its bank account.
//
// Every securities writer calls RecalcStockAccountBalances() and RefreshStockHistory()
// (stock_history_window.h) after it has written; both do nothing while their window is closed.

#include <QWidget>
#include <memory>

#include "securities/stock_account_book.h"
#include "ui/single_window.h"

class QMenu;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFM_StockAcount final : public QWidget, public ui::SingleWindow<TFM_StockAcount> {
    Q_OBJECT
public:
    // Loads the user's accounts, recomputes their balances and shows the first.
    explicit TFM_StockAcount(QWidget* parent = nullptr);
    ~TFM_StockAcount() override;

    StockAccountBook& book() { return *book_; }
    engine::Dataset& accounts() { return book_->dataSet(); }
    ui::TdxDBGrid* grid() const { return accountsGrid_; }
    // Every balance from the journal again, staying on the current account.
    void RecalcStockAccountBalances();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAddClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onTransferClicked();
    void onTransferHistoryClicked();
    void runEditor();

    std::unique_ptr<StockAccountBook> book_;
    ui::DataSource* accountsSource_;
    ui::TdxDBGrid* accountsGrid_;
    QMenu* accountsMenu_;
    bool shownOnce_ = false;
};

// The open account window, or null.
TFM_StockAcount* FM_StockAcount();
// RecalcStockAccountBalances of the open account window; nothing when it is not open.
void RecalcStockAccountBalances();
// After an account was added, changed or deleted: the account selectors of the open securities
// windows are filled again.
void StockAccountsChanged();

}  // namespace pelmora::securities
