/*
 * Turns a trade dialog's texts into a checked TradeRequest, books the trade, and takes back a
 * holding's last movement. PostTrade reads the holding from the data file and lets refusalOf turn
 * down an impossible sale or an oversized purchase. planTrade then works out the journal entry,
 * the movement and the new holding state, and writeTrade writes them inside one unit of work.
 * WriteHoldingBookings saves all journal rows before any movement so that each movement can carry
 * its row's id as HistoryID. UndoLastHoldingMovement reverses the same set of rows for the
 * movement with the highest DetailID, getting the holding state from UndoLastMovement.
 */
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

// The largest share count kept, so a count always fits in int; holdings are summed in int64_t and
// compared with it, so a purchase cannot push the holding past it.
constexpr int64_t kMostShares = std::numeric_limits<int32_t>::max();

// A fee edit: blank is 0; otherwise a number of 0 or more.
std::optional<double> feeOf(const QString& text) {
    // Whitespace alone, such as "  ", counts as blank and gives 0.
    if (text.trimmed().isEmpty()) return 0.0;
    const std::optional<double> v = TypedNumber(text);
    // "-1" gives none here, "abc" is already none from TypedNumber, and "0" passes.
    if (!v || *v < 0) return std::nullopt;
    return v;
}

}  // namespace

std::optional<double> TypedNumber(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text that parses to infinity or NaN is rejected, so every value returned is finite.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString ReadTradeForm(const TradeForm& form, TradeSide side, TradeRequest& out) {
    // Built in a local and copied into `out` only at the end, so `out` keeps its old value
    // whenever a message is returned.
    TradeRequest r;
    r.side = side;
    r.code = form.code.trimmed();
    // Each check returns at its first failure, so the user sees one message at a time, in the
    // form's order.
    if (r.code.isEmpty()) return kCodeRequired;
    bool countOk = false;
    // toLongLong takes whole numbers only, so "12.5" fails here with kCountRequired and is not
    // truncated.
    const qlonglong count = form.count.trimmed().toLongLong(&countOk);
    if (!countOk || count <= 0 || count > kMostShares) return kCountRequired;
    // The range check above keeps the value within int: 2147483647 is accepted and 2147483648
    // refused.
    r.count = int(count);
    const std::optional<double> price = TypedNumber(form.price);
    // A price of exactly kLowestPrice passes; "0.09" or a blank price fails.
    if (!price || *price < kLowestPrice) return kPriceRequired;
    r.price = *price;
    if (form.stockAccountId <= 0) return kAccountRequired;
    r.stockAccountId = form.stockAccountId;
    if (!form.date.isValid()) return kTradeDateRequired;
    r.date = form.date;
    const std::optional<double> commission = feeOf(form.commission);
    const std::optional<double> stamp = feeOf(form.stamp);
    const std::optional<double> other = feeOf(form.other);
    // All three fees are read before this check, and one message covers a bad value in any of
    // them.
    if (!commission || !stamp || !other) return kFeesInvalid;
    r.commission = *commission;
    r.stamp = *stamp;
    r.other = *other;
    // A blank name is allowed, and the remark is kept untrimmed.
    r.name = form.name.trimmed();
    r.remark = form.remark;
    // Checked last, once every number is known, so a trade whose amount, fees or total leaves the
    // money range is refused before anything is written.
    if (MoneyOfTrade(r).outOfRange) return kTradeMoneyTooLarge;
    out = r;
    return {};
}

TradeMoney MoneyOfTrade(const TradeRequest& r) {
    // Amount and fees are kept as whole money units, so the fees add without floating-point drift;
    // count × price is converted once.
    MoneySum amount, fees;
    amount.addMoney(double(r.count) * r.price);
    fees.addMoney(r.commission).addMoney(r.stamp).addMoney(r.other);
    MoneySum total;
    total.add(amount.units());
    // Example: 100 shares at 10.5 with commission 5 and other 1 give amount 1050 and fees 6, so a
    // purchase totals 1056 and a sale 1044.
    if (r.side == TradeSide::Buy)
        total.add(fees.units());
    else
        total.subtract(fees.units());
    TradeMoney m;
    m.amount = MoneyOfUnits(amount.units());
    m.fees = MoneyOfUnits(fees.units());
    m.total = MoneyOfUnits(total.units());
    // An overflow in any one of the three sums marks the whole trade as out of range.
    m.outOfRange = amount.overflowed() || fees.overflowed() || total.overflowed();
    return m;
}

QString MovementFilter(int stockAccountId, const QString& code) {
    // For account 7 this gives "StockAcountID=7 And StockCode=" followed by the quoted code; the
    // column name is spelt as the table spells it.
    return QStringLiteral("StockAcountID=%1 And StockCode=").arg(stockAccountId) +
           storage::QuotedFilterText(code);
}

QString HoldingFilter(int userNum, int stockAccountId, const QString& code) {
    // The user's filter comes first, so a holding is matched on user, account and code together.
    return storage::UserFilter(userNum) + QStringLiteral(" And ") +
           MovementFilter(stockAccountId, code);
}

bool HasTradeTables() {
    // With a null data file the first pass of the loop returns false, so no table is looked up
    // through it.
    const storage::DataFile* file = storage::containerDataSet();
    for (const char* table :
         {kStockAccountTable, kStockHistoryTable, kStockHoldTable, kStockHoldDetailTable})
        if (!file || !file->hasTable(table)) return false;
    return true;
}

namespace {

// Appends the booking's movement, naming its journal row `historyId`, posts it and returns its
// DetailID.
int appendMovement(Dataset& details, const HoldingBooking& b, int historyId) {
    const JournalEntry& e = b.entry;
    details.append();
    // HoldID is always 0 on the movements written here.
    details.field("HoldID").setAsInteger(0);
    // StockDate is set only for a valid date; otherwise the field is left as append() made it.
    if (e.date.isValid()) details.field("StockDate").setAsDate(e.date);
    details.field("StockCode").setAsString(e.stockCode);
    details.field("StockName").setAsString(e.stockName);
    details.field("OperTypeID").setAsInteger(b.movementKind);
    details.field("OperTypeName").setAsString(MovementNameOf(b.movementKind));
    details.field("Amount").setAsInteger(b.shares);
    // An entry without a price is booked at 0.
    details.field("StockPrice").setAsCurrency(e.price.value_or(0));
    // Money gets the sign SignedMoneyOf gives for the journal kind, matching the journal row.
    details.field("Money").setAsCurrency(SignedMoneyOf(e.kind, e.amount));
    details.field("StockAcountID").setAsInteger(e.stockAccountId);
    details.field("HistoryID").setAsInteger(historyId);
    details.post();
    // Read after post(), so this is the DetailID the posted row holds.
    return details.field("DetailID").asInteger();
}

// The holding of a code in an account as it stands before a trade.
struct HeldShares {
    bool held = false;
    int64_t count = 0;
    double cost = 0;
};

HeldShares heldShares(Dataset& holding) {
    // No row means no holding: held is false and count and cost are 0.
    if (holding.isEmpty()) return {};
    return {true, holding.field("Count").asInt64(), holding.field("StockHoldCost").asCurrency()};
}

// A trade refused before anything is written, and the box it is told in.
struct TradeRefusal {
    QString text;
    platform::MessageKind kind = platform::MessageKind::Information;
};

// A sale of a code not held or of more shares than are held; a purchase past kMostShares.
std::optional<TradeRefusal> refusalOf(const TradeRequest& r, const HeldShares& held) {
    // Sales are checked against the holding; purchases are checked only against the share ceiling.
    if (r.side == TradeSide::Sell) {
        if (!held.held) return TradeRefusal{kNotHeld};
        // Selling exactly the held count passes here, and holdingAfter then deletes the holding.
        if (r.count > held.count)
            return TradeRefusal{kSellingTooMany, platform::MessageKind::Warning};
    } else if (held.count + r.count > kMostShares) {
        return TradeRefusal{kHoldingTooLarge};
    }
    return std::nullopt;
}

// What a trade does to the holding of its code.
struct HoldingChange {
    enum class Kind { Create, Update, Delete } kind = Kind::Update;
    int64_t count = 0;
    std::optional<double> cost;  // written when given: a sale keeps the cost
};

// A trade worked out before anything is written.
struct TradePlan {
    HoldingBooking booking;
    HoldingChange holding;
};

// A purchase adds to the holding at CostAfterAdding or opens it at the price; a sale lowers the
// count at the same cost and deletes the holding it sells out. For a trade not refused.
HoldingChange holdingAfter(const TradeRequest& r, const HeldShares& held) {
    using Kind = HoldingChange::Kind;
    // Example: with 100 held, selling 100 deletes the holding and selling 40 leaves 60 at the
    // unchanged cost.
    if (r.side == TradeSide::Sell)
        return r.count == held.count
                   ? HoldingChange{Kind::Delete, 0, std::nullopt}
                   : HoldingChange{Kind::Update, held.count - r.count, std::nullopt};
    // A first purchase opens the holding at the trade price; the fees are not added to the cost.
    if (!held.held) return {Kind::Create, r.count, r.price};
    // Otherwise CostAfterAdding combines the old count and cost with the new count and price.
    return {Kind::Update, held.count + r.count,
            CostAfterAdding(held.count, held.cost, r.count, r.price)};
}

TradePlan planTrade(const TradeRequest& r, const HeldShares& held) {
    const bool buy = r.side == TradeSide::Buy;
    // This is the same computation ReadTradeForm range-checked, so the total booked is the one
    // that passed.
    const TradeMoney money = MoneyOfTrade(r);
    TradePlan plan;
    JournalEntry& e = plan.booking.entry;
    e.stockAccountId = r.stockAccountId;
    e.kind = buy ? JournalKind::Buy : JournalKind::Sell;
    e.date = r.date;
    // The journal amount is the total, with the fees already added for a purchase or taken off for
    // a sale.
    e.amount = money.total;
    // The account's RecordID is also stored as decimal text.
    e.accountText = QString::number(r.stockAccountId);
    e.stockType = StockTypeOf(r.code);
    e.stockCode = r.code;
    e.stockName = r.name;
    e.price = r.price;
    e.count = r.count;
    e.commission = r.commission;
    // Charge holds all the fees; the commission is also stored on its own.
    e.charge = money.fees;
    e.remark = r.remark;
    plan.booking.movementKind = buy ? kPurchaseMovement : kSaleMovement;
    // Shares are signed, + for a purchase and − for a sale: selling 40 books −40.
    plan.booking.shares = buy ? r.count : -r.count;
    plan.holding = holdingAfter(r, held);
    return plan;
}

// Writes the change into `holding`, the dataset of the trade's holding (empty for a new one).
void storeHolding(Dataset& holding, const HoldingChange& change, const JournalEntry& e,
                  int userNum) {
    switch (change.kind) {
        case HoldingChange::Kind::Delete:
            // Deletes the current row, which is the row heldShares read; a delete needs no post.
            holding.del();
            return;
        case HoldingChange::Kind::Create:
            holding.append();
            holding.field("StockCode").setAsString(e.stockCode);
            holding.field("StockName").setAsString(e.stockName);
            holding.field("UserNum").setAsInteger(userNum);
            holding.field("Count").setAsInteger(change.count);
            // holdingAfter always sets a cost for Create, so dereferencing it here is sound for a
            // new holding.
            holding.field("StockHoldCost").setAsCurrency(*change.cost);
            holding.field("StockType").setAsString(e.stockType);
            holding.field("StockAcountID").setAsInteger(e.stockAccountId);
            break;
        case HoldingChange::Kind::Update:
            holding.edit();
            holding.field("Count").setAsInteger(change.count);
            // A sale carries no cost, so the stored cost stays as it was.
            if (change.cost) holding.field("StockHoldCost").setAsCurrency(*change.cost);
            break;
    }
    holding.post();
}

// The unit of work of a planned trade: its journal row and movement, the holding, the balance.
bool writeTrade(int userNum, const TradePlan& plan, Dataset& holding, PostedTrade& posted) {
    // The journal row and movement are written first because StoreStockAccountBalance, at the end,
    // works the balance out from the journal.
    const auto rows = WriteHoldingBookings(userNum, {plan.booking});
    if (!rows) return false;
    // Exactly one booking was passed, so there is exactly one BookedRows.
    posted.historyId = rows->front().historyId;
    posted.detailId = rows->front().detailId;
    storeHolding(holding, plan.holding, plan.booking.entry, userNum);
    // After a delete there is no holding row to read, so holdingId, countAfter and costAfter stay
    // 0.
    if (plan.holding.kind != HoldingChange::Kind::Delete) {
        posted.holdingId = holding.field("RecordID").asInteger();
        posted.countAfter = holding.field("Count").asInteger();
        posted.costAfter = holding.field("StockHoldCost").asCurrency();
    }
    // Any false here makes SaveInOneUnit treat the whole unit as failed.
    return ui::SaveTable(holding, kStockHoldTable) &&
           StoreStockAccountBalance(userNum, plan.booking.entry.stockAccountId);
}

}  // namespace

std::optional<std::vector<BookedRows>> WriteHoldingBookings(
    int userNum, const std::vector<HoldingBooking>& bookings) {
    // One BookedRows per booking, filled by index in the two passes below; with no bookings both
    // tables are still loaded and saved and an empty vector is returned.
    std::vector<BookedRows> rows(bookings.size());
    Dataset journal;
    // A failure at any step returns none; undoing rows that were already saved is left to the
    // caller's unit of work.
    if (!LoadJournalForAppend(journal)) return std::nullopt;
    for (size_t i = 0; i < bookings.size(); ++i)
        rows[i].historyId = AppendJournalRow(journal, userNum, bookings[i].entry);
    if (!ui::SaveTable(journal, kStockHistoryTable)) return std::nullopt;

    Dataset details;
    if (!LoadTableForAppend(details, kStockHoldDetailTable, "DetailID")) return std::nullopt;
    for (size_t i = 0; i < bookings.size(); ++i)
        rows[i].detailId = appendMovement(details, bookings[i], rows[i].historyId);
    if (!ui::SaveTable(details, kStockHoldDetailTable)) return std::nullopt;
    return rows;
}

std::optional<PostedTrade> PostTrade(int userNum, const TradeRequest& r) {
    if (!HasTradeTables()) {
        platform::prompter().information(kNoTradeTables);
        return std::nullopt;
    }
    Dataset holding;
    // The holding is loaded from the data file by user, account and code, and heldShares reads its
    // current row.
    if (!ui::LoadMatchingRows(holding, kStockHoldTable,
                                   HoldingFilter(userNum, r.stockAccountId, r.code)) ||
        !holding.active() || !holding.setFiltered(false))
        return std::nullopt;
    const HeldShares held = heldShares(holding);
    // A refused trade is shown with its own message kind, and nothing is written.
    if (const std::optional<TradeRefusal> refusal = refusalOf(r, held)) {
        platform::prompter().ask(refusal->kind, refusal->text, platform::Buttons::Ok);
        return std::nullopt;
    }
    // The plan is made outside the unit of work, so the closure only writes.
    const TradePlan plan = planTrade(r, held);
    PostedTrade posted;
    // writeTrade fills `posted` through the captured reference; on failure SaveInOneUnit is given
    // kTradeSaveFailed and the result is none.
    if (!ui::SaveInOneUnit([&] { return writeTrade(userNum, plan, holding, posted); },
                                kTradeSaveFailed))
        return std::nullopt;
    return posted;
}

UndoOutcome UndoLastHoldingMovement(int userNum, int stockAccountId, const QString& code) {
    if (!HasTradeTables()) {
        platform::prompter().information(kNoTradeTables);
        return UndoOutcome::Failed;
    }
    Dataset details;
    // The rows are indexed by DetailID, so the last row is the most recent movement.
    if (!ui::LoadMatchingRows(details, kStockHoldDetailTable,
                                   MovementFilter(stockAccountId, code)) ||
        !details.active() || !details.setIndexFieldNames("DetailID"))
        return UndoOutcome::Failed;
    if (details.isEmpty()) return UndoOutcome::Nothing;
    std::vector<Movement> movements;
    movements.reserve(size_t(details.recordCount()));
    // All movements are collected oldest first, so UndoLastMovement can work out the state from
    // before the last one.
    for (details.first(); !details.eof(); details.next())
        movements.push_back({details.field("OperTypeID").asInteger(),
                             details.field("Amount").asInt64(),
                             details.field("StockPrice").asCurrency()});
    // The loop left the cursor past the end; last() moves it back, so both HistoryID and the later
    // del() refer to the movement being undone.
    details.last();
    // An opening movement is never undone.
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
    // The new state is computed before the unit of work, so the closure only writes.
    const HoldingState after = UndoLastMovement(now, movements);

    const bool saved = ui::SaveInOneUnit(
        [&] {
            // A movement with HistoryID 0 has no journal row to delete; the row is looked up under
            // the user's filter, so only the user's row can be deleted.
            if (historyId > 0) {
                Dataset journal;
                if (!ui::LoadMatchingRows(journal, kStockHistoryTable,
                                          storage::UserFilter(userNum) +
                                              QStringLiteral(" And RecordID=%1").arg(historyId)) ||
                    !journal.active())
                    return false;
                // A journal row that is already gone does not stop the undo.
                if (!journal.isEmpty()) {
                    journal.del();
                    if (!ui::SaveTable(journal, kStockHistoryTable)) return false;
                }
            }
            // Zero shares or fewer deletes the holding; an unchanged state is not edited, but the
            // table is still saved below.
            if (after.count <= 0) {
                holding.del();
            } else if (!(after == now)) {
                holding.edit();
                holding.field("Count").setAsInteger(after.count);
                holding.field("StockHoldCost").setAsCurrency(after.cost);
                holding.post();
            }
            if (!ui::SaveTable(holding, kStockHoldTable)) return false;
            // details is still on its last row, so this deletes the movement being undone.
            details.del();
            // The balance is recomputed last, after the journal row is gone.
            return ui::SaveTable(details, kStockHoldDetailTable) &&
                   StoreStockAccountBalance(userNum, stockAccountId);
        },
        kUndoSaveFailed);
    return saved ? UndoOutcome::Undone : UndoOutcome::Failed;
}

}  // namespace pelmora::securities
