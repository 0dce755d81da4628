#pragma once
// The securities journal TFM_StockHistory ("证券流水"): a module window (at most one, reached
// through FM_StockHistory()) showing the journal of one securities account at a time, chosen in
// its account selector, with the commands 调整交易日期 (TFm_StockDateEdit) and 删除.

#include <QWidget>
#include <memory>

#include "securities/stock_journal.h"
#include "ui/single_window.h"

class QComboBox;
class QMenu;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFM_StockHistory final : public QWidget, public ui::SingleWindow<TFM_StockHistory> {
    Q_OBJECT
public:
    // Fills the selector with the user's accounts and shows the first one's journal (nothing
    // when he has none).
    explicit TFM_StockHistory(QWidget* parent = nullptr);
    ~TFM_StockHistory() override;

    StockJournal& journal() { return *journal_; }
    engine::Dataset& history() { return journal_->journal(); }
    QComboBox* accountSelector() const { return accountCombo_; }
    ui::TdxDBGrid* grid() const { return historyGrid_; }

    // The journal of the selected account again, staying on the current row.
    void RefreshStockHistory();
    // The selector filled again with the user's accounts, keeping the account chosen (the first
    // when it is gone).
    void refreshAccounts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAccountChosen();
    void onDateEditClicked();
    void onDeleteClicked();

    std::unique_ptr<StockJournal> journal_;
    ui::DataSource* historySource_;
    QComboBox* accountCombo_;
    ui::TdxDBGrid* historyGrid_;
    QMenu* historyMenu_;
    bool shownOnce_ = false;
};

// The open journal window, or null.
TFM_StockHistory* FM_StockHistory();
// RefreshStockHistory of the open journal window; nothing when it is not open.
void RefreshStockHistory();
// refreshAccounts of the open journal window; nothing when it is not open.
void RefreshStockHistoryAccounts();

}  // namespace pelmora::securities
