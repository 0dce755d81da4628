#include "securities/fund_operations.h"

#include <climits>
#include <unordered_map>

#include "securities/stock_journal.h"
#include "storage/lookups.h"
#include "storage/table_access.h"

namespace pelmora::securities {

using engine::Dataset;
using platform::MessageKind;

namespace {

// A row written now sorts after every stored row of its day.
constexpr int kNewRowId = INT_MAX;

QString ofUser(int userNum) { return QStringLiteral("UserNum=%1").arg(userNum); }

bool loadAccountJournal(Dataset& journal, int userNum, int stockAccountId) {
    return storage::LoadMatchingRows(
        journal, kStockHistoryTable,
        ofUser(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId));
}

// The holding a fund row names in StockType; 0 when it names none.
int holdingIdOf(Dataset& journal) {
    bool numeric = false;
    const int id = journal.field("StockType").asString().trimmed().toInt(&numeric);
    return numeric && id > 0 ? id : 0;
}

FundMove moveOf(Dataset& journal) {
    FundMove m;
    m.kind = JournalKindOf(journal.field("HistoryType").asString()).value_or(JournalKind::FundDividend);
    m.date = journal.field("StockDate").asDate();
    m.recordId = journal.field("RecordID").asInteger();
    m.units = journal.field("StockCount").asInt64();
    m.netValue = journal.field("StockPrice").asCurrency();
    m.money = journal.field("Money").asCurrency();
    return m;
}

FundRefusal info(const QString& text) { return {text, MessageKind::Information}; }

// Shows a refusal of a change or delete; false.
bool refuse(const QString& text) {
    platform::prompter().information(text);
    return false;
}

// Whether adding, changing or removing rows makes a replay overdrawn that was not before.
bool overdraws(const std::vector<FundMove>& before, const std::vector<FundMove>& after) {
    return ReplayFund(after).overdrawn && !ReplayFund(before).overdrawn;
}

// Writes the replay into the holding row the dataset is on; true when a field changed.
bool storePosition(Dataset& holdings, const FundPosition& p) {
    engine::Field count = holdings.field("Count");
    engine::Field cost = holdings.field("StockHoldCost");
    const bool countSame = !count.isNull() && count.asInt64() == p.units;
    const bool costSame = !cost.isNull() && cost.asCurrency() == p.cost;
    if (countSame && costSame) return false;
    holdings.edit();
    if (!countSame) count.setAsInteger(p.units);
    if (!costSame) cost.setAsCurrency(p.cost);
    holdings.post();
    return true;
}

// The stored fund row `historyId` of the user, with what ties it to its holding.
struct StoredMove {
    Dataset journal;  // holds the one row
    FundMove move;
    int stockAccountId = 0;
    int holdingId = 0;
    QString code;
};

// False when the row is not the user's fund row or the journal could not be read.
bool loadStoredMove(int userNum, int historyId, StoredMove& s) {
    if (!storage::LoadMatchingRows(s.journal, kStockHistoryTable,
                                   ofUser(userNum) + QStringLiteral(" And RecordID=%1").arg(historyId)) ||
        !s.journal.active() || s.journal.isEmpty())
        return false;
    const std::optional<JournalKind> kind = JournalKindOf(s.journal.field("HistoryType").asString());
    if (!kind || !IsFundKind(*kind)) return false;
    s.move = moveOf(s.journal);
    s.stockAccountId = s.journal.field("StockAcountID").asInteger();
    s.holdingId = holdingIdOf(s.journal);
    s.code = s.journal.field("StockCode").asString();
    return true;
}

// The holding's rows, `change` applied to the row `historyId` (removing it when it returns false).
template <class Change>
std::vector<FundMove> withChange(std::vector<FundMove> moves, int historyId, Change change) {
    std::vector<FundMove> out;
    for (FundMove& m : moves)
        if (m.recordId != historyId || change(m)) out.push_back(m);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- holdings and their rows

std::optional<HeldFund> FindFundHolding(int userNum, int stockAccountId, const QString& code) {
    Dataset holdings;
    if (!storage::LoadMatchingRows(
            holdings, kFundHoldTable,
            ofUser(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId)))
        return std::nullopt;
    HeldFund held;
    if (!holdings.active()) return held;
    for (holdings.first(); !holdings.eof(); holdings.next()) {
        if (holdings.field("StockCode").asString() != code) continue;
        held.holdingId = holdings.field("RecordID").asInteger();
        held.name = holdings.field("StockName").asString();
        held.units = holdings.field("Count").asInt64();
        break;
    }
    return held;
}

bool IsRowOfFundHolding(Dataset& journal, int holdingId, const QString& code) {
    const std::optional<JournalKind> kind = JournalKindOf(journal.field("HistoryType").asString());
    return kind && IsFundKind(*kind) && holdingIdOf(journal) == holdingId &&
           journal.field("StockCode").asString() == code;
}

std::optional<std::vector<FundMove>> LoadFundMoves(int userNum, int stockAccountId, int holdingId,
                                                   const QString& code) {
    Dataset journal;
    if (!loadAccountJournal(journal, userNum, stockAccountId)) return std::nullopt;
    std::vector<FundMove> moves;
    if (!journal.active()) return moves;
    for (journal.first(); !journal.eof(); journal.next())
        if (IsRowOfFundHolding(journal, holdingId, code)) moves.push_back(moveOf(journal));
    return moves;
}

bool RebuildFundHolding(int userNum, int holdingId, bool dropWhenEmpty, bool* dropped) {
    if (dropped) *dropped = false;
    Dataset holdings;
    if (!storage::LoadMatchingRows(holdings, kFundHoldTable,
                                   ofUser(userNum) + QStringLiteral(" And RecordID=%1").arg(holdingId)))
        return false;
    if (!holdings.active() || holdings.isEmpty()) return true;
    const std::optional<std::vector<FundMove>> moves =
        LoadFundMoves(userNum, holdings.field("StockAcountID").asInteger(), holdingId,
                      holdings.field("StockCode").asString());
    if (!moves) return false;
    const FundPosition position = ReplayFund(*moves).position;
    if (dropWhenEmpty && position.units == 0) {
        holdings.del();
        if (dropped) *dropped = true;
        return storage::SaveTable(holdings, kFundHoldTable);
    }
    return !storePosition(holdings, position) || storage::SaveTable(holdings, kFundHoldTable);
}

bool RebuildFundHoldings(int userNum, int stockAccountId) {
    Dataset holdings;
    if (!storage::LoadMatchingRows(
            holdings, kFundHoldTable,
            ofUser(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId)))
        return false;
    if (!holdings.active() || holdings.isEmpty()) return true;
    struct Rows {
        QString code;
        std::vector<FundMove> moves;
    };
    std::unordered_map<int, Rows> byHolding;
    for (holdings.first(); !holdings.eof(); holdings.next())
        byHolding[holdings.field("RecordID").asInteger()].code =
            holdings.field("StockCode").asString();
    Dataset journal;
    if (!loadAccountJournal(journal, userNum, stockAccountId)) return false;
    for (journal.first(); journal.active() && !journal.eof(); journal.next()) {
        const auto it = byHolding.find(holdingIdOf(journal));
        if (it != byHolding.end() && IsRowOfFundHolding(journal, it->first, it->second.code))
            it->second.moves.push_back(moveOf(journal));
    }
    bool changed = false;
    holdings.disableControls();
    for (holdings.first(); !holdings.eof(); holdings.next()) {
        Rows& rows = byHolding[holdings.field("RecordID").asInteger()];
        if (storePosition(holdings, ReplayFund(std::move(rows.moves)).position)) changed = true;
    }
    holdings.enableControls();
    return !changed || storage::SaveTable(holdings, kFundHoldTable);
}

int64_t FundUnitsHeldOn(int userNum, int stockAccountId, const QString& code, const QDate& date) {
    const std::optional<HeldFund> held = FindFundHolding(userNum, stockAccountId, code);
    if (!held || held->holdingId == 0) return 0;
    const auto moves = LoadFundMoves(userNum, stockAccountId, held->holdingId, code);
    return moves ? FundUnitsOn(*moves, date) : 0;
}

// ---------------------------------------------------------------- the four operations

std::optional<FundRefusal> PlanFundOrder(int userNum, const FundOrder& order, FundPlan& plan) {
    plan = FundPlan{};
    plan.userNum = userNum;
    const QString code = order.code.trimmed();
    if (code.isEmpty()) return FundRefusal{kFundCodeRequired, MessageKind::Confirmation};
    const double rate = order.ratePercent.value_or(0);
    const JournalKind kind = order.kind;
    if (kind == JournalKind::FundSubscribe) {
        int64_t units = order.units.value_or(0);
        if (order.amount && order.netValue)
            units = SubscriptionUnits(*order.amount, *order.netValue, rate).value_or(units);
        if (units <= 0) return info(kFundUnitsRequired);
        storage::AddCustomFund(code, order.name);
        if (!order.netValue || *order.netValue < kLeastNetValue) return info(kFundNetValueRequired);
        if (rate < 0 || rate > 100) return info(kSubscribeRateInvalid);
        if (order.stockAccountId <= 0) return info(kFundAccountRequired);
        plan.units = units;
        plan.amount = order.amount.value_or(0);
    } else if (kind == JournalKind::FundRedeem) {
        if (!order.units || *order.units <= 0) return info(kFundUnitsRequired);
        if (!order.netValue || *order.netValue < kLeastNetValue) return info(kRedeemNetValueRequired);
        if (order.stockAccountId <= 0) return info(kRedeemAccountRequired);
        storage::AddCustomFund(code, order.name);
        if (rate < 0 || rate >= 100) return info(kRedeemRateInvalid);
        plan.units = *order.units;
        plan.amount = RedemptionAmount(plan.units, *order.netValue, rate);
    } else if (order.stockAccountId <= 0) {
        return info(kFundAccountRequired);
    }
    if (!order.date.isValid()) return info(kTradeDateRequired);

    const std::optional<HeldFund> held = FindFundHolding(userNum, order.stockAccountId, code);
    if (!held) return info(kFundTablesUnreadable);
    plan.holdingId = held->holdingId;
    if (kind != JournalKind::FundSubscribe && plan.holdingId == 0)
        return info(kind == JournalKind::FundRedeem  ? kFundNotHeld
                    : kind == JournalKind::FundSplit ? kSplitNotHeld
                                                     : kDividendNotHeld);
    std::vector<FundMove> moves;
    if (plan.holdingId > 0) {
        auto stored = LoadFundMoves(userNum, order.stockAccountId, plan.holdingId, code);
        if (!stored) return info(kFundTablesUnreadable);
        moves = std::move(*stored);
    }
    // The rows with this one added, for the checks of what it does to the holding.
    auto withAdded = [&](int64_t units) {
        std::vector<FundMove> after = moves;
        after.push_back({kind, order.date, kNewRowId, units, order.netValue.value_or(0), 0});
        return after;
    };

    JournalEntry& e = plan.entry;
    e.stockAccountId = order.stockAccountId;
    e.kind = kind;
    e.date = order.date;
    e.accountText = QString::number(order.stockAccountId);
    e.stockCode = code;
    e.stockName = order.name;
    e.remark = order.remark;
    if (kind == JournalKind::FundSubscribe || kind == JournalKind::FundRedeem) {
        const std::vector<FundMove> after = withAdded(plan.units);
        if (kind == JournalKind::FundRedeem &&
            (plan.units > ReplayFund(moves).position.units || overdraws(moves, after)))
            return FundRefusal{kRedeemTooMany, MessageKind::Warning};
        if (ReplayFund(after).position.units > INT_MAX) return info(kFundUnitsTooMany);
        e.amount = plan.amount;
        e.price = *order.netValue;
        e.count = int(plan.units);
        if (order.ratePercent && (kind == JournalKind::FundRedeem || order.amount))
            e.charge = FundCharge(plan.amount, *order.ratePercent);
    } else if (kind == JournalKind::FundSplit) {
        const int64_t before = FundUnitsOn(moves, order.date);
        if (before <= 0) return info(kSplitNotHeld);
        if (!order.ratio || *order.ratio <= 0) return info(kSplitRatioRequired);
        plan.units = UnitsAfterSplit(before, *order.ratio);
        if (plan.units <= 0) return info(kSplitUnitsNone);
        const std::vector<FundMove> after = withAdded(plan.units - before);
        if (overdraws(moves, after)) return info(kFundOverdrawn);
        if (plan.units > INT_MAX || ReplayFund(after).position.units > INT_MAX)
            return info(kFundUnitsTooMany);
        e.price = 0.0;
        e.count = int(plan.units - before);
        e.commission = 0.0;
        e.charge = 0.0;
    } else {
        if (!order.amount || *order.amount < 0) return info(kDividendAmountRequired);
        plan.amount = *order.amount;
        e.amount = plan.amount;
        e.price = 0.0;
        e.count = 0;
    }
    return std::nullopt;
}

std::optional<PostedFundOrder> PostFundOrder(const FundPlan& plan) {
    PostedFundOrder posted;
    const JournalEntry& e = plan.entry;
    const bool saved = storage::SaveInOneUnit(
        [&] {
            posted.holdingId = plan.holdingId;
            if (posted.holdingId == 0) {
                Dataset holdings;
                if (!LoadTableForAppend(holdings, kFundHoldTable)) return false;
                holdings.append();
                holdings.field("UserNum").setAsInteger(plan.userNum);
                holdings.field("StockAcountID").setAsInteger(e.stockAccountId);
                holdings.field("StockCode").setAsString(e.stockCode);
                holdings.field("StockName").setAsString(e.stockName);
                holdings.field("Count").setAsInteger(plan.units);
                holdings.field("StockHoldCost").setAsCurrency(e.price.value_or(0));
                holdings.post();
                posted.holdingId = holdings.field("RecordID").asInteger();
                if (!storage::SaveTable(holdings, kFundHoldTable)) return false;
            }
            Dataset journal;
            if (!LoadJournalForAppend(journal)) return false;
            JournalEntry entry = e;
            entry.stockType = QString::number(posted.holdingId);
            posted.historyId = AppendJournalRow(journal, plan.userNum, entry);
            return storage::SaveTable(journal, kStockHistoryTable) &&
                   RebuildFundHolding(plan.userNum, posted.holdingId,
                                      e.kind == JournalKind::FundRedeem, &posted.holdingDropped) &&
                   StoreStockAccountBalance(plan.userNum, e.stockAccountId);
        },
        kFundSaveFailed);
    if (!saved) return std::nullopt;
    return posted;
}

// ---------------------------------------------------------------- changing recorded rows

bool ChangeFundMove(int userNum, int historyId, const FundMoveChange& change) {
    StoredMove s;
    if (!loadStoredMove(userNum, historyId, s)) return false;
    FundMove changed = s.move;
    if (change.netValue) changed.netValue = *change.netValue;
    if (change.units) changed.units = *change.units;
    if (change.money) changed.money = *change.money;
    const bool redeem = changed.kind == JournalKind::FundRedeem;
    if (changed.kind == JournalKind::FundSubscribe || redeem) {
        if (changed.units <= 0) return refuse(kFundUnitsRequired);
        if (changed.netValue < kLeastNetValue)
            return refuse(redeem ? kRedeemNetValueRequired : kFundNetValueRequired);
    }
    if (changed.kind == JournalKind::FundDividend && changed.money < 0)
        return refuse(kDividendAmountRequired);
    const auto moves = LoadFundMoves(userNum, s.stockAccountId, s.holdingId, s.code);
    if (!moves) return refuse(kFundTablesUnreadable);
    if (overdraws(*moves, withChange(*moves, historyId, [&](FundMove& m) {
                      m = changed;
                      return true;
                  })))
        return refuse(kFundOverdrawn);

    return storage::SaveInOneUnit(
        [&] {
            Dataset& j = s.journal;
            j.edit();
            // Only what the editor changed is written.
            auto putMoney = [&j](const char* name, const std::optional<double>& v) {
                engine::Field f = j.field(name);
                if (v && (f.isNull() || f.asCurrency() != *v)) f.setAsCurrency(*v);
            };
            putMoney("StockPrice", change.netValue);
            putMoney("Money", change.money);
            putMoney("Charge", change.charge);
            engine::Field count = j.field("StockCount");
            if (change.units && (count.isNull() || count.asInt64() != *change.units))
                count.setAsInteger(*change.units);
            j.post();
            return storage::SaveTable(j, kStockHistoryTable) &&
                   RebuildFundHolding(userNum, s.holdingId) &&
                   StoreStockAccountBalance(userNum, s.stockAccountId);
        },
        kFundSaveFailed);
}

bool DeleteFundMove(int userNum, int historyId) {
    StoredMove s;
    if (!loadStoredMove(userNum, historyId, s)) return false;
    const auto moves = LoadFundMoves(userNum, s.stockAccountId, s.holdingId, s.code);
    if (!moves) return refuse(kFundTablesUnreadable);
    if (overdraws(*moves, withChange(*moves, historyId, [](FundMove&) { return false; })))
        return refuse(kFundOverdrawn);
    return storage::SaveInOneUnit(
        [&] {
            s.journal.del();
            return storage::SaveTable(s.journal, kStockHistoryTable) &&
                   RebuildFundHolding(userNum, s.holdingId) &&
                   StoreStockAccountBalance(userNum, s.stockAccountId);
        },
        kFundSaveFailed);
}

bool FundMoveDateAllowed(int userNum, int historyId, const QDate& date) {
    StoredMove s;
    if (!loadStoredMove(userNum, historyId, s)) return true;
    const auto moves = LoadFundMoves(userNum, s.stockAccountId, s.holdingId, s.code);
    if (!moves) return refuse(kFundTablesUnreadable);
    if (overdraws(*moves, withChange(*moves, historyId, [&](FundMove& m) {
                      m.date = date;
                      return true;
                  })))
        return refuse(kFundOverdrawn);
    return true;
}

bool RebuildFundHoldingOfRow(int userNum, int historyId) {
    StoredMove s;
    return !loadStoredMove(userNum, historyId, s) || RebuildFundHolding(userNum, s.holdingId);
}

}  // namespace pelmora::securities
