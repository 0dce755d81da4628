#pragma once
// The kinds of movement in a securities account's journal (StockHistory.HistoryType) and the
// tables the securities windows share. Every writer of a journal row names its kind through
// this header, so the texts stored in data files are written in one place.
//
// A journal row's Money is its signed cash effect on the securities account: positive when money
// enters the account, negative when it leaves, 0 when no cash moves. The account's cash balance
// is the sum of the Money of its rows (see stock_accounts.h).

#include <QString>
#include <optional>
#include <string_view>

namespace pelmora::securities {

// Table names. DO NOT CHANGE: stored in data files.
inline constexpr char kStockAccountTable[] = "StockAccount";
inline constexpr char kStockHistoryTable[] = "StockHistory";
inline constexpr char kStockTransferTable[] = "StockTransfer";
inline constexpr char kStockHoldTable[] = "StockHold";
inline constexpr char kStockHoldDetailTable[] = "StockHoldDetail";
inline constexpr char kFundHoldTable[] = "FundHold";

enum class JournalKind {
    Buy,            // "证券买入": stock purchase, price × count plus fees, negative
    Sell,           // "证券卖出": stock sale, price × count less fees, positive
    Dividend,       // "分红": cash dividend, positive
    BonusShares,    // "送股": bonus shares, 0
    RightsShares,   // "配股": rights shares bought, negative
    TransferIn,     // "资金转入": money moved in from the bank account, positive
    TransferOut,    // "资金转出": money moved out to the bank account, negative
    FundSubscribe,  // "基金申购": fund subscription, negative
    FundRedeem,     // "基金赎回": fund redemption, positive
    FundSplit,      // "基金拆分": fund split, 0
    FundDividend,   // "基金分红": fund cash dividend, positive
};

inline constexpr JournalKind kAllJournalKinds[] = {
    JournalKind::Buy,         JournalKind::Sell,          JournalKind::Dividend,
    JournalKind::BonusShares, JournalKind::RightsShares,  JournalKind::TransferIn,
    JournalKind::TransferOut, JournalKind::FundSubscribe, JournalKind::FundRedeem,
    JournalKind::FundSplit,   JournalKind::FundDividend,
};

// The stored HistoryType text of a kind. DO NOT CHANGE: stored in data files.
QString HistoryTypeOf(JournalKind kind);
// The kind a stored HistoryType names exactly; none for any other text (empty included).
std::optional<JournalKind> JournalKindOf(const QString& historyType);

// The sign a kind's Money carries: +1 (money enters), −1 (money leaves) or 0 (no cash moves).
int MoneySignOf(JournalKind kind);
// A journal Money of the kind for a positive amount: amount, −amount or 0 by MoneySignOf.
double SignedMoneyOf(JournalKind kind, double amount);

// Fund rows tie themselves to their fund holding through StockType, which holds the holding's
// RecordID as text.
bool IsFundKind(JournalKind kind);
// The StockType of a fund row of the holding: its RecordID as a plain decimal number ("17").
// DO NOT CHANGE: stored in data files.
QString FundStockTypeOf(int holdingId);
// The holding a fund row's StockType names: the RecordID when the text is exactly
// FundStockTypeOf of it; 0 for any other text (blank, with blanks around it, a sign, leading
// zeros, anything but digits), which names no holding. The rows of a holding are the fund rows
// of its account and its code (exact text) that name it; every reader of fund rows goes by this.
int FundHoldingIdOf(std::string_view stockType);  // the stored bytes
int FundHoldingIdOf(const QString& stockType);

}  // namespace pelmora::securities
