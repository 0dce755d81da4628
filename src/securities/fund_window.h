#pragma once
// The fund holdings TFm_OpenEndedFund ("持基情况"): a module window (at most one, reached through
// Fm_OpenEndedFund()) showing the open-ended funds held in one securities account, chosen in its
// account selector, and below them the journal rows of the current fund; from it the user
// subscribes, redeems, splits and records dividends (fund_dialogs.h), changes or deletes a
// recorded row (fund_edit_dialogs.h) and sets the latest net value, fetched or typed.

#include <QWidget>
#include <memory>

#include "securities/fund_book.h"
#include "ui/single_window.h"

class QComboBox;

namespace pelmora::ui {
class DataSource;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFm_OpenEndedFund final : public QWidget, public ui::SingleWindow<TFm_OpenEndedFund> {
    Q_OBJECT
public:
    // Fills the selector with the user's accounts and shows the account remembered in
    // DefaultFundAccount (the first when it is gone).
    explicit TFm_OpenEndedFund(QWidget* parent = nullptr);
    ~TFm_OpenEndedFund() override;

    FundBook& book() { return *book_; }
    engine::Dataset& holdings() { return book_->holdings(); }
    engine::Dataset& history() { return book_->moves(); }
    QComboBox* accountSelector() const { return accountCombo_; }
    ui::TdxDBGrid* holdingGrid() const { return holdingGrid_; }
    ui::TdxDBGrid* historyGrid() const { return historyGrid_; }

    // The holdings of the account shown again, on the same holding, and its rows.
    void reload();
    // The selector filled again with the user's accounts, keeping the account shown.
    void refreshAccounts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onAccountChosen();
    void onHoldingMoved();
    // After a dialog, whatever its result: the holdings again, on the holding it wrote to, and
    // that holding's rows.
    template <class Show>
    void runOperation(Show show);
    void onFetchNetValueClicked();
    void onSetNetValueClicked();
    void onEditClicked();
    void onDeleteClicked();

    std::unique_ptr<FundBook> book_;
    ui::DataSource* holdingSource_;
    ui::DataSource* historySource_;
    QComboBox* accountCombo_;
    ui::TdxDBGrid* holdingGrid_;
    ui::TdxDBGrid* historyGrid_;
    bool shownOnce_ = false;
};

// The open fund window, or null.
TFm_OpenEndedFund* Fm_OpenEndedFund();
// reload of the open fund window; nothing when it is not open.
void RefreshFundHoldings();
// refreshAccounts of the open fund window; nothing when it is not open.
void RefreshFundAccounts();

}  // namespace pelmora::securities
