#pragma once
// The transfer windows of a securities account, opened from the account list for its current
// account: the transfer dialog TFm_StockTransfer ("资金转帐") and the transfer history
// TFm_StockTransferDetail ("转帐明细"). They write through stock_transfer.h: nothing is written
// before OK, a failed write keeps the dialog open with what the user typed, and after a write
// the open securities windows, the account register and the ledger are brought up to date.

#include <QDialog>

#include "engine/dataset.h"

class QLineEdit;
class QRadioButton;

namespace pelmora::ui {
class CalcEdit;
class DBEdit;
class DataSource;
class DateEdit;
class TdxDBGrid;
}  // namespace pelmora::ui

namespace pelmora::securities {

class TFm_StockTransfer final : public QDialog {
    Q_OBJECT
public:
    // A new transfer of the securities account dated today, into the account.
    explicit TFm_StockTransfer(int stockAccountId, QWidget* owner = nullptr);

private:
    void onOkClicked();

    int stockAccountId_;
    QRadioButton* inRadio_;
    QRadioButton* outRadio_;
    QLineEdit* bankEdit_;
    ui::DateEdit* dateEdit_;
    ui::CalcEdit* amountEdit_;
    ui::DBEdit* remarkEdit_;
};

class TFm_StockTransferDetail final : public QDialog {
    Q_OBJECT
public:
    explicit TFm_StockTransferDetail(int stockAccountId, QWidget* owner = nullptr);
    ~TFm_StockTransferDetail() override;

    engine::Dataset& transfers() { return transfers_; }
    ui::TdxDBGrid* grid() const { return transfersGrid_; }

private:
    void reload();
    void onDeleteClicked();

    int stockAccountId_;
    engine::Dataset transfers_;
    ui::DataSource* transfersSource_;
    ui::TdxDBGrid* transfersGrid_;
};

// "资金转帐(&T)" of the account list: TFm_StockTransfer for its current account, modal.
void ShowStockTransferAdd(QWidget* owner = nullptr);
// "转帐历史": TFm_StockTransferDetail of the securities account, modal.
void ShowStockTransferDetail(int stockAccountId, QWidget* owner = nullptr);

}  // namespace pelmora::securities
