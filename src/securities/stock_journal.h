#pragma once
// The securities journal's rules without its window (TFM_StockHistory, "证券流水"): the user's
// securities accounts for the account selector, the journal rows of the chosen account in
// StockDate order with the calculated 序号 (RecID) and 资金帐号 (MoneyAcountCode), deleting a row
// and changing its date.

#include <QDate>

#include "engine/dataset.h"

namespace pelmora::securities {

inline const QString kTradeDateRequired = QStringLiteral("交易日期不能为空，请输入！");
inline const QString kTradeDateSaveFailed =
    QStringLiteral("交易日期没有保存：数据文件写入失败，流水和转帐没有改变。");

class StockJournal {
public:
    explicit StockJournal(int userNum);

    // The user's StockAccount rows, as the window's account selector loaded them
    // (FillComboWithIds): the lookup of 资金帐号 reads them.
    engine::Dataset& accounts() { return accounts_; }
    // The rows of the account shown; closed while no account is shown.
    engine::Dataset& journal() { return journal_; }
    int userNum() const { return userNum_; }

    // Shows the journal of the account: "UserNum=" + user + " And StockAcountID=" + id, ordered
    // by StockDate; an id of 0 or less closes the journal (nothing is loaded).
    void showAccount(int stockAccountId);
    int accountShown() const { return accountId_; }
    // RefreshStockHistory: loads the rows of the account shown again, back on the row that was
    // current (the first when it is gone). Nothing while a date is being changed.
    void refresh();

    // 删除: a row that a transfer, a trade or a fund holding owns is refused with the message
    // that says where it is deleted; otherwise it is deleted after "您确信要删除当前记录吗？" and
    // the journal saved. True when deleted; nothing happens on an empty or closed journal.
    bool removeCurrent();

    // 调整交易日期: the current row in edit state for the date dialog; false when there is none.
    bool beginDateEdit();
    // The dialog's OK: a blank date is refused (the row stays in edit state), and so is a date
    // of a fund row that would have its holding redeem units it did not hold then; otherwise the
    // row is posted and, in one unit of work, the journal saved, a fund row's holding rebuilt and
    // a transfer's row with its bank side's booking moved to the same date (a holding movement
    // keeps its date). False when refused or not saved (the user was told; the date typed stays
    // for a retry).
    bool acceptDateEdit();
    // The dialog's cancel or close: drops the edit, and after a failed save loads the stored rows
    // again.
    void cancelDateEdit();

    // The current row's RecordID; 0 when there is none.
    int currentId();

private:
    int userNum_;
    int accountId_ = 0;
    engine::Dataset accounts_;
    engine::Dataset journal_;
};

}  // namespace pelmora::securities
