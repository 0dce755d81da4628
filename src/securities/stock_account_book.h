#pragma once
// The securities account list's rules without its window: the user's StockAccount rows with the
// calculated 序号 (RecID) and 银行帐户 (BankAcountName, the alias of the linked bank account),
// their balances from the journal, and the commands add, change (through the editor) and delete.
// The window TFM_StockAcount shows the dataset and calls these.

#include <QStringList>

#include "engine/dataset.h"

namespace pelmora::securities {

// The brokers the editor offers, in order. Most stored texts end with one blank (and one begins
// with one): a broker picked from the list is stored with its blanks, as earlier versions did.
extern const QStringList kBrokers;

inline const QString kAccountNameRequired = QStringLiteral("帐户名称不能为空，请输入！");

class StockAccountBook {
public:
    explicit StockAccountBook(int userNum);

    engine::Dataset& dataSet() { return accounts_; }
    int userNum() const { return userNum_; }

    // Loads the user's accounts ("UserNum=" + user) and his bank accounts for BankAcountName,
    // recomputes the balances and goes to the first row.
    bool load();
    // RecalcStockAccountBalances: loads the accounts afresh (another writer may have changed a
    // stored row), recomputes every balance from the journal, saves, and goes back to the
    // account that was current (the first when it is gone). A pending editor's row is left
    // alone: nothing is reloaded or recomputed while one is open.
    bool recalc();

    // 添加: appends a row with UserNum and Balance 0, in insert state for the editor.
    void append();
    // 修改: the current row in edit state; false when the list is empty.
    bool edit();
    // The editor's OK: a trimmed-empty account name is refused ("帐户名称不能为空，请输入！", the
    // row stays pending); otherwise the row is posted and the table saved. False when refused or
    // when the save failed (SaveTable told the user; the list is as stored and the row pending
    // again with what was typed, for a retry).
    bool acceptEditor();
    // The editor's cancel or close: drops a pending insert or edit, and after a failed save loads
    // the stored rows again, so nothing unsaved is left behind.
    void cancelEditor();
    // 删除: an account that anything names is refused ("该股票帐户正在使用中,不能被删除!");
    // otherwise it is deleted after "您确信要删除当前记录吗？" and the table saved. True when
    // deleted.
    bool remove();

    // The current row's RecordID; 0 when the list is empty.
    int currentId();

private:
    bool reload();

    int userNum_;
    engine::Dataset banks_;
    engine::Dataset accounts_;
};

}  // namespace pelmora::securities
