#pragma once
// The fund window's rules without its window (TFm_OpenEndedFund, "持基情况"): the user's
// securities accounts for the account selector and the account remembered in DefaultFundAccount,
// the fund holdings of the account shown with their calculated columns, the journal rows of the
// current holding, the latest net value fetched or typed, and the commands on a recorded row.

#include <QString>
#include <optional>
#include <unordered_map>

#include "engine/dataset.h"
#include "platform/format.h"
#include "securities/quotes.h"
#include "securities/stock_journal_kinds.h"

namespace pelmora::securities {

// 设置最新净值's answer to a text that is not a number above 0; the question is asked again.
inline const QString kNetValueNotPositive = QStringLiteral("最新净值必须是大于0的数字,请重新输入!");
// The net value typed into 设置最新净值 (blanks around it ignored); none unless it is a number
// above 0.
std::optional<double> TypedNetValue(const QString& text);

// The per-user setting holding the account the fund window showed last.
inline const QString kDefaultFundAccountSetting = QStringLiteral("DefaultFundAccount");
// The account the window shows first: the id stored in DefaultFundAccount; 0 when none.
int DefaultFundAccount();
void SetDefaultFundAccount(int stockAccountId);

class FundBook {
public:
    explicit FundBook(int userNum);

    // The user's StockAccount rows, as the account selector loaded them (FillComboWithIds):
    // 证券帐户 and 资金帐号 are looked up in them.
    engine::Dataset& accounts() { return accounts_; }
    // FundHold of the account shown ("UserNum=" + user + " And StockAcountID=" + account), with
    // the calculated RecID (序号), StockAcountName (证券帐户), NewlyValue (市值) and Banlance
    // (买卖盈亏); closed while no account is shown.
    engine::Dataset& holdings() { return holdings_; }
    // The journal rows of the current holding in StockDate order, with the calculated RecID and
    // MoneyAcountCode; closed while there is no holding.
    engine::Dataset& moves() { return moves_; }
    int userNum() const { return userNum_; }

    // Shows the holdings of the account (an id of 0 or less closes both lists), on the first
    // holding, and its rows.
    void showAccount(int stockAccountId);
    int accountShown() const { return accountId_; }
    // After a dialog or a write elsewhere: the holdings of the account shown again, on the
    // holding `holdingId` when it is given and there, else back on the holding that was current
    // (the first when it is gone), and its rows.
    void reload(int holdingId = 0);
    // The rows of the current holding, back on the row that was current. Nothing while a row
    // is being edited.
    void showMovesOfCurrent();

    // The current holding's RecordID and code; 0 and empty when there is none.
    int currentHoldingId();
    QString currentCode();
    // The current journal row's RecordID; 0 when there is none.
    int currentMoveId();

    // 设置最新净值: a net value above 0 becomes the current holding's NewPrice, saved. False when
    // there is no holding, the value is not above 0, or the save failed (reported; the stored
    // value is shown again).
    bool setNetValue(double netValue);
    // 获取最新净值: FetchQuoteAnyMarket of the current holding's code; a price above 0 is stored
    // as by setNetValue. None when there is no holding.
    std::optional<QuoteResult> fetchNetValue();

    // 删除: the current journal row, after "您确信要删除当前记录吗？", with its holding rebuilt and
    // the account's balance, in one unit of work (DeleteFundMove). Nothing without a current row.
    // The lists are shown again. True when deleted.
    bool removeCurrentMove();
    // RebuildFundHolding for the current holding, then the lists shown again.
    bool rebuildCurrent();

    // The kind of the current journal row; none when there is none.
    std::optional<JournalKind> currentMoveKind();
    // 修改: the current row in edit state for its editor; false when there is none.
    bool beginMoveEdit();
    // The editor's OK: the row's StockPrice, Money, StockCount and Charge as edited are checked
    // and saved with the holding and the balance (ChangeFundMove). True when saved (the lists are
    // shown again); false when refused or not saved (the row stays in edit state as typed).
    bool acceptMoveEdit();
    // The editor's cancel or close: drops the edit.
    void cancelMoveEdit();

private:
    void loadHoldings();
    void sumMoney();

    int userNum_;
    int accountId_ = 0;
    int movesHolding_ = 0;  // the holding whose rows moves_ shows
    engine::Dataset accounts_;
    engine::Dataset holdings_;
    engine::Dataset moves_;
    // Σ Money of each holding's rows, in ten-thousandths, for 买卖盈亏.
    std::unordered_map<int, MoneySum> moneyOfHolding_;
};

}  // namespace pelmora::securities
