#pragma once
// The holdings window's rules without its window (TFm_StockHold, "持股情况"): the holdings of
// the securities account chosen, with the calculated 序号 (RecID), 股票帐户 (StockAcountName),
// 市值 (NewlyValue) and 买卖盈亏 (Banlance); the movements of the current holding; the quote
// of the current holding; the undo of its last movement.

#include <QHash>
#include <QString>

#include "engine/dataset.h"
#include "securities/quotes.h"
#include "securities/stock_trades.h"

namespace pelmora::securities {

inline const QString kQuoteFailed = QStringLiteral("获取最新股价失败：");

class StockHoldBook {
public:
    explicit StockHoldBook(int userNum);

    int userNum() const { return userNum_; }
    // The user's StockAccount rows as the window's account selector loaded them; the lookup of
    // 股票帐户 reads them.
    engine::Dataset& accounts() { return accounts_; }
    // The holdings of the account shown; closed while none is shown.
    engine::Dataset& holdings() { return holdings_; }
    // The movements of the current holding in DetailID order; closed while there is none.
    engine::Dataset& movements() { return movements_; }

    // Loads the holdings of the account ("UserNum=" + user + " And StockAcountID=" + id) and the
    // user's manual prices (LatestStockPrices; 市值 takes one for a holding without a fetched
    // price), and shows the movements of the first holding. An id of 0 or less
    // closes both lists.
    void showAccount(int stockAccountId);
    int accountShown() const { return accountId_; }
    // Loads the holdings of the account shown again, on the holding of `code` when it is still
    // there, else on the holding that was current (the first when it is gone), and its movements.
    void reload(const QString& code = {});
    // Loads the movements of the current holding ("StockAcountID=" + account + " And StockCode="
    // + code) unless they are shown already and nothing was loaded again since. Nothing while
    // the holding is being edited.
    void showMovementsOfCurrent();

    // The current holding's code and RecordID; empty and 0 when there is none.
    QString currentCode();
    int currentHoldingId();

    // 获取最新股价: asks the quote of the current holding's code; a price above 0 is stored as its
    // NewPrice (a failed save was reported and the stored rows are shown again). The result as
    // the quote function gave it; no request without a current holding.
    QuoteResult fetchQuoteOfCurrent();
    // 撤销上一步 on the current holding; Nothing while its movement list is empty. After an undo
    // the lists are loaded again.
    UndoOutcome undoLast();

private:
    // Loads the holdings of the account (showAccount) and marks the movements shown as stale.
    void loadHoldings(int stockAccountId);

    int userNum_;
    int accountId_ = 0;
    QString movementsCode_;
    int movementsAccount_ = 0;
    QHash<QString, double> manualPrices_;
    engine::Dataset accounts_;
    engine::Dataset holdings_;
    engine::Dataset movements_;
};

}  // namespace pelmora::securities
