/*
 * Maps each JournalKind to its stored HistoryType text and back, gives the sign of each kind's
 * Money, and writes and reads the StockType text that ties a fund row to its holding.
 * JournalKindOf searches kAllJournalKinds through HistoryTypeOf, so a kind left out of that array
 * could never be read back.
 */
#include "securities/stock_journal_kinds.h"

#include <charconv>

namespace pelmora::securities {

QString HistoryTypeOf(JournalKind kind) {
    switch (kind) {
        case JournalKind::Buy:
            return QStringLiteral("证券买入");
        case JournalKind::Sell:
            return QStringLiteral("证券卖出");
        case JournalKind::Dividend:
            return QStringLiteral("分红");
        case JournalKind::BonusShares:
            return QStringLiteral("送股");
        case JournalKind::RightsShares:
            return QStringLiteral("配股");
        case JournalKind::TransferIn:
            return QStringLiteral("资金转入");
        case JournalKind::TransferOut:
            return QStringLiteral("资金转出");
        case JournalKind::FundSubscribe:
            return QStringLiteral("基金申购");
        case JournalKind::FundRedeem:
            return QStringLiteral("基金赎回");
        case JournalKind::FundSplit:
            return QStringLiteral("基金拆分");
        case JournalKind::FundDividend:
            return QStringLiteral("基金分红");
    }
    // Reached only for a value outside the enum; the empty text it returns matches no kind in
    // JournalKindOf.
    return {};
}

std::optional<JournalKind> JournalKindOf(const QString& historyType) {
    // A linear, exact-match search over the eleven kinds; case and surrounding blanks must match
    // too.
    for (JournalKind kind : kAllJournalKinds)
        if (HistoryTypeOf(kind) == historyType) return kind;
    return std::nullopt;
}

int MoneySignOf(JournalKind kind) {
    switch (kind) {
        case JournalKind::Sell:
        case JournalKind::Dividend:
        case JournalKind::TransferIn:
        case JournalKind::FundRedeem:
        case JournalKind::FundDividend:
            return 1;
        case JournalKind::Buy:
        case JournalKind::RightsShares:
        case JournalKind::TransferOut:
        case JournalKind::FundSubscribe:
            return -1;
        case JournalKind::BonusShares:
        case JournalKind::FundSplit:
            return 0;
    }
    return 0;
}

double SignedMoneyOf(JournalKind kind, double amount) {
    const int sign = MoneySignOf(kind);
    // Example: Buy with 1000 gives −1000. Zero-sign kinds return 0.0 directly instead of
    // multiplying by the amount.
    return sign == 0 ? 0.0 : sign * amount;
}

bool IsFundKind(JournalKind kind) {
    return kind == JournalKind::FundSubscribe || kind == JournalKind::FundRedeem ||
           kind == JournalKind::FundSplit || kind == JournalKind::FundDividend;
}

QString FundStockTypeOf(int holdingId) { return QString::number(holdingId); }

int FundHoldingIdOf(std::string_view text) {
    // A leading '0' is refused here, so "0" and "017" both give 0.
    if (text.empty() || text.front() == '0') return 0;
    int id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be consumed and positive: "17a" stops early, "-5" gives a negative id
    // and overflow sets an error, so each of these gives 0.
    return error == std::errc() && end == text.data() + text.size() && id > 0 ? id : 0;
}

int FundHoldingIdOf(const QString& stockType) {
    // toLatin1 turns characters outside Latin-1 into '?', which then fails the parse and gives 0.
    return FundHoldingIdOf(std::string_view(stockType.toLatin1()));
}

}  // namespace pelmora::securities
