#pragma once
// The trade dialogs of the holdings window: TFm_BuyStock ("买入股票") and TFm_SaleStock
// ("卖出股票"), modal, for the account chosen in the holdings window. The code comes from the
// watch list, the stock picker or the keyboard; the latest price is asked for as soon as a code
// is settled and the price is still blank (a failed quote is shown beside the price, which the
// user then types); the fees follow the fee rules whenever the count or the price is left, and
// stay editable. The user's fee rules and the stock list's names are read once, when the dialog
// is made (a user without fee rows gets the default ones stored then), so that typing and leaving
// a field read no table and tell no failure. OK writes the trade through stock_trades.h: nothing
// of it is written before, and a failure keeps the dialog open with what was typed.

#include <QDialog>
#include <QHash>
#include <QString>

#include "securities/stock_charges.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pelmora::ui {
class DateEdit;
}  // namespace pelmora::ui

namespace pelmora::securities {

class StockTradeDialog : public QDialog {
    Q_OBJECT
public:
    // The account shown is the holdings window's chosen one (0: the blank entry).
    StockTradeDialog(TradeSide side, int stockAccountId, QWidget* owner);
    ~StockTradeDialog() override;

    // The code of the trade written by OK; empty until then.
    QString tradedCode() const { return traded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillWatchList();
    void onWatchListPicked(int index);
    void onPickClicked();
    void onCodeEdited(const QString& text);
    // The code is settled (left, picked): its quote when the price is still blank or 0.
    void onCodeSettled();
    // Leaving the count or the price: the fees, the amount and the total by the fee rules.
    void computeFees();
    // Leaving a fee: the amount and the total with the fees as they stand.
    void computeTotal();
    void onOkClicked();

    TradeSide side_;
    UserFeeRules feeRules_;
    QHash<QString, QString> stockNames_;  // the stock list's names by code
    QString traded_;
    QString quotedCode_;
    // What the fee edits were last computed for: code, count and price texts.
    QString feesFor_;

    ui::DateEdit* dateEdit_;
    QLineEdit* codeEdit_;
    QComboBox* watchList_;
    QPushButton* pickButton_;
    QLineEdit* nameEdit_;
    QLineEdit* countEdit_;
    QLineEdit* priceEdit_;
    QLabel* quoteLabel_;
    QLineEdit* commissionEdit_;
    QLineEdit* stampEdit_;
    QLineEdit* otherEdit_;
    QLineEdit* moneyEdit_;
    QLineEdit* totalEdit_;
    QLineEdit* memoEdit_;
    QComboBox* accountCombo_;
};

class TFm_BuyStock final : public StockTradeDialog {
    Q_OBJECT
public:
    TFm_BuyStock(int stockAccountId, QWidget* owner = nullptr);
};

class TFm_SaleStock final : public StockTradeDialog {
    Q_OBJECT
public:
    TFm_SaleStock(int stockAccountId, QWidget* owner = nullptr);
};

// "买入(&A) " and "卖出(&D)" of the holdings window: the dialog for the window's chosen account,
// modal; after a trade the open securities windows follow (HoldingsWritten). Nothing when the
// holdings window is not open.
void ShowBuyStock(QWidget* owner = nullptr);
void ShowSaleStock(QWidget* owner = nullptr);

// The texts of the quote line beside the price.
inline const QString kQuoteShown = QStringLiteral("最新股价：");
inline const QString kNoQuote = QStringLiteral("没有取得该股票的最新股价,请手工输入价格。");
inline const QString kQuoteFailedTypePrice = QStringLiteral(",请手工输入价格。");

}  // namespace pelmora::securities
