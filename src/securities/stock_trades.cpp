#include "securities/stock_trades.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/format.h"
#include "platform/seams.h"
#include "securities/stock_accounts.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::Value;

namespace {

constexpr int64_t kMostShares = std::numeric_limits<int32_t>::max();

// A fee edit: blank is 0; otherwise a number of 0 or more.
std::optional<double> feeOf(const QString& text) {
    if (text.trimmed().isEmpty()) return 0.0;
    const std::optional<double> v = TypedNumber(text);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> TypedNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString ReadTradeForm(const TradeForm& form, TradeSide side, TradeRequest& out) {
    TradeRequest r;
    r.side = side;
    r.code = form.code.trimmed();
    if (r.code.isEmpty()) return kCodeRequired;
    bool countOk = false;
    const qlonglong count = form.count.trimmed().toLongLong(&countOk);
    if (!countOk || count <= 0 || count > kMostShares) return kCountRequired;
    r.count = int(count);
    const std::optional<double> price = TypedNumber(form.price);
    if (!price || *price < kLowestPrice) return kPriceRequired;
    r.price = *price;
    if (form.stockAccountId <= 0) return kAccountRequired;
    r.stockAccountId = form.stockAccountId;
    if (!form.date.isValid()) return kTradeDateRequired;
    r.date = form.date;
    const std::optional<double> commission = feeOf(form.commission);
    const std::optional<double> stamp = feeOf(form.stamp);
    const std::optional<double> other = feeOf(form.other);
    if (!commission || !stamp || !other) return kFeesInvalid;
    r.commission = *commission;
    r.stamp = *stamp;
    r.other = *other;
    r.name = form.name.trimmed();
    r.remark = form.remark;
    if (MoneyOfTrade(r).outOfRange) return kTradeMoneyTooLarge;
    out = r;
    return {};
}

TradeMoney MoneyOfTrade(const TradeRequest& r) {
    MoneySum amount, fees;
    amount.addMoney(double(r.count) * r.price);
    fees.addMoney(r.commission).addMoney(r.stamp).addMoney(r.other);
    MoneySum total;
    total.add(amount.units());
    if (r.side == TradeSide::Buy)
        total.add(fees.units());
    else
        total.subtract(fees.units());
    TradeMoney m;
    m.amount = MoneyOfUnits(amount.units());
    m.fees = MoneyOfUnits(fees.units());
    m.total = MoneyOfUnits(total.units());
    m.outOfRange = amount.overflowed() || fees.overflowed() || total.overflowed();
    return m;
}

QString MovementFilter(int stockAccountId, const QString& code) {
    return QStringLiteral("StockAcountID=%1 And StockCode=").arg(stockAccountId) +
           storage::QuotedFilterText(code);
}

QString HoldingFilter(int userNum, int stockAccountId, const QString& code) {
    return QStringLiteral("UserNum=%1 And ").arg(userNum) + MovementFilter(stockAccountId, code);
}

bool HasTradeTables() {
    const storage::DataFile* file = storage::containerDataSet();
    for (const char* table :
         {kStockAccountTable, kStockHistoryTable, kStockHoldTable, kStockHoldDetailTable})
        if (!file || !file->hasTable(table)) return false;
    return true;
}

bool LoadMovementsForAppend(Dataset& details) {
    return LoadTableForAppend(details, kStockHoldDetailTable, "DetailID");
}

int AppendMovementRow(Dataset& details, const MovementRow& row) {
    details.append();
    details.field("HoldID").setAsInteger(0);
    if (row.date.isValid()) details.field("StockDate").setAsDate(row.date);
    details.field("StockCode").setAsString(row.code);
    details.field("StockName").setAsString(row.name);
    details.field("OperTypeID").setAsInteger(row.kind);
    details.field("OperTypeName").setAsString(MovementNameOf(row.kind));
    details.field("Amount").setAsInteger(row.amount);
    details.field("StockPrice").setAsCurrency(row.price);
    details.field("Money").setAsCurrency(row.money);
    details.field("StockAcountID").setAsInteger(row.stockAccountId);
    details.field("HistoryID").setAsInteger(row.historyId);
    details.post();
    return details.field("DetailID").asInteger();
}

std::optional<PostedTrade> PostTrade(int userNum, const TradeRequest& r) {
    platform::Prompter& prompter = platform::prompter();
    if (!HasTradeTables()) {
        prompter.information(kNoTradeTables);
        return std::nullopt;
    }
    const bool buy = r.side == TradeSide::Buy;
    Dataset holding;
    if (!ui::LoadMatchingRows(holding, kStockHoldTable,
                                   HoldingFilter(userNum, r.stockAccountId, r.code)) ||
        !holding.active() || !holding.setFiltered(false))
        return std::nullopt;
    const bool held = !holding.isEmpty();
    const int64_t m = held ? holding.field("Count").asInt64() : 0;
    const double c = held ? holding.field("StockHoldCost").asCurrency() : 0.0;
    if (!buy && !held) {
        prompter.information(kNotHeld);
        return std::nullopt;
    }
    if (!buy && r.count > m) {
        prompter.warning(kSellingTooMany);
        return std::nullopt;
    }
    if (buy && m + r.count > kMostShares) {
        prompter.information(kHoldingTooLarge);
        return std::nullopt;
    }

    const TradeMoney money = MoneyOfTrade(r);
    const JournalKind kind = buy ? JournalKind::Buy : JournalKind::Sell;
    const QString market = StockTypeOf(r.code);
    PostedTrade posted;
    const bool saved = ui::SaveInOneUnit(
        [&] {
            Dataset journal;
            if (!LoadJournalForAppend(journal)) return false;
            JournalEntry e;
            e.stockAccountId = r.stockAccountId;
            e.kind = kind;
            e.date = r.date;
            e.amount = money.total;
            e.accountText = QString::number(r.stockAccountId);
            e.stockType = market;
            e.stockCode = r.code;
            e.stockName = r.name;
            e.price = r.price;
            e.count = r.count;
            e.commission = r.commission;
            e.charge = money.fees;
            e.remark = r.remark;
            posted.historyId = AppendJournalRow(journal, userNum, e);
            if (!ui::SaveTable(journal, kStockHistoryTable)) return false;

            Dataset details;
            if (!LoadMovementsForAppend(details)) return false;
            MovementRow row;
            row.kind = buy ? kPurchaseMovement : kSaleMovement;
            row.date = r.date;
            row.code = r.code;
            row.name = r.name;
            row.amount = buy ? r.count : -r.count;
            row.price = r.price;
            row.money = SignedMoneyOf(kind, money.total);
            row.stockAccountId = r.stockAccountId;
            row.historyId = posted.historyId;
            posted.detailId = AppendMovementRow(details, row);
            if (!ui::SaveTable(details, kStockHoldDetailTable)) return false;

            if (buy && held) {
                holding.edit();
                holding.field("Count").setAsInteger(m + r.count);
                holding.field("StockHoldCost")
                    .setAsCurrency(CostAfterAdding(m, c, r.count, r.price));
                holding.post();
            } else if (buy) {
                holding.append();
                holding.field("StockCode").setAsString(r.code);
                holding.field("StockName").setAsString(r.name);
                holding.field("UserNum").setAsInteger(userNum);
                holding.field("Count").setAsInteger(r.count);
                holding.field("StockHoldCost").setAsCurrency(r.price);
                holding.field("StockType").setAsString(market);
                holding.field("StockAcountID").setAsInteger(r.stockAccountId);
                holding.post();
            } else if (r.count == m) {
                holding.del();
            } else {
                holding.edit();
                holding.field("Count").setAsInteger(m - r.count);
                holding.post();
            }
            const bool soldOut = !buy && r.count == m;
            posted.holdingId = soldOut ? 0 : holding.field("RecordID").asInteger();
            posted.countAfter = soldOut ? 0 : holding.field("Count").asInteger();
            posted.costAfter = soldOut ? 0.0 : holding.field("StockHoldCost").asCurrency();
            return ui::SaveTable(holding, kStockHoldTable) &&
                   StoreStockAccountBalance(userNum, r.stockAccountId);
        },
        kTradeSaveFailed);
    if (!saved) return std::nullopt;
    return posted;
}

UndoOutcome UndoLastHoldingMovement(int userNum, int stockAccountId, const QString& code) {
    if (!HasTradeTables()) {
        platform::prompter().information(kNoTradeTables);
        return UndoOutcome::Failed;
    }
    Dataset details;
    if (!ui::LoadMatchingRows(details, kStockHoldDetailTable,
                                   MovementFilter(stockAccountId, code)) ||
        !details.active() || !details.setIndexFieldNames("DetailID"))
        return UndoOutcome::Failed;
    if (details.isEmpty()) return UndoOutcome::Nothing;
    std::vector<Movement> movements;
    movements.reserve(size_t(details.recordCount()));
    for (details.first(); !details.eof(); details.next())
        movements.push_back({details.field("OperTypeID").asInteger(),
                             details.field("Amount").asInt64(),
                             details.field("StockPrice").asCurrency()});
    details.last();
    if (movements.back().kind == kOpeningMovement) return UndoOutcome::Nothing;
    const int historyId = details.field("HistoryID").asInteger();

    Dataset holding;
    if (!ui::LoadMatchingRows(holding, kStockHoldTable,
                                   HoldingFilter(userNum, stockAccountId, code)) ||
        !holding.active())
        return UndoOutcome::Failed;
    if (holding.isEmpty()) return UndoOutcome::Nothing;
    const HoldingState now{holding.field("Count").asInt64(),
                           holding.field("StockHoldCost").asCurrency()};
    const HoldingState after = UndoLastMovement(now, movements);

    const bool saved = ui::SaveInOneUnit(
        [&] {
            if (historyId > 0) {
                Dataset journal;
                if (!ui::LoadMatchingRows(
                        journal, kStockHistoryTable,
                        QStringLiteral("UserNum=%1 And RecordID=%2").arg(userNum).arg(historyId)) ||
                    !journal.active())
                    return false;
                if (!journal.isEmpty()) {
                    journal.del();
                    if (!ui::SaveTable(journal, kStockHistoryTable)) return false;
                }
            }
            if (after.count <= 0) {
                holding.del();
            } else if (!(after == now)) {
                holding.edit();
                holding.field("Count").setAsInteger(after.count);
                holding.field("StockHoldCost").setAsCurrency(after.cost);
                holding.post();
            }
            if (!ui::SaveTable(holding, kStockHoldTable)) return false;
            details.del();
            return ui::SaveTable(details, kStockHoldDetailTable) &&
                   StoreStockAccountBalance(userNum, stockAccountId);
        },
        kUndoSaveFailed);
    return saved ? UndoOutcome::Undone : UndoOutcome::Failed;
}

}  // namespace pelmora::securities
