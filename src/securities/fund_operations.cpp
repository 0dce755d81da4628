/*
 * Records, changes and deletes open-ended fund moves and keeps each FundHold row equal to the
 * replay of its journal rows. PlanFundOrder runs the typed-number checks, loads the holding and
 * its rows through LoadFundMoves, builds the journal entry and hands the kind-specific checks to
 * planUnitsTraded, planSplit or planDividend. PostFundOrder then writes the new holding if needed,
 * the journal row, RebuildFundHolding and the account balance inside one SaveInOneUnit.
 * ChangeFundMove, DeleteFundMove and FundMoveDateAllowed load the stored row with loadStoredMove,
 * apply the edit to a copy of the holding's rows with withChange, and refuse when overdraws says
 * the replay becomes overdrawn.
 */
#include "securities/fund_operations.h"

#include <climits>
#include <unordered_map>

#include "base/day_number.h"
#include "base/gbk.h"
#include "securities/fund_lists.h"
#include "securities/stock_journal.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using platform::MessageKind;

namespace {

// A row written now sorts after every stored row of its day.
constexpr int kNewRowId = INT_MAX;

using storage::UserFilter;

// Loads every journal row of the user's account, of any kind; RebuildFundHoldings sorts them into
// holdings itself. False when the table could not be read.
bool loadAccountJournal(Dataset& journal, int userNum, int stockAccountId) {
    return ui::LoadMatchingRows(
        journal, kStockHistoryTable,
        UserFilter(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId));
}

// The stored HistoryType texts of the four fund kinds.
const std::vector<std::pair<std::string, JournalKind>>& fundKindTexts() {
    // Built once on first use; the texts are kept as GBK bytes so FundRowReader can compare a
    // row's raw HistoryType bytes without converting each row.
    static const std::vector<std::pair<std::string, JournalKind>> texts = [] {
        std::vector<std::pair<std::string, JournalKind>> out;
        for (JournalKind kind : kAllJournalKinds)
            if (IsFundKind(kind)) out.emplace_back(gbk::fromUnicode(HistoryTypeOf(kind)), kind);
        return out;
    }();
    return texts;
}

// A refusal in an information box; only a redemption beyond the units held uses Warning, and an
// empty code uses Confirmation.
FundRefusal info(const QString& text) { return {text, MessageKind::Information}; }

// Shows a refusal of a change or delete; false.
bool refuse(const QString& text) {
    platform::prompter().information(text);
    return false;
}

// Whether adding, changing or removing rows makes a replay overdrawn that was not before.
bool overdraws(const std::vector<FundMove>& before, const std::vector<FundMove>& after) {
    // A holding whose replay is already overdrawn before the edit is not blocked by this check;
    // only an edit that newly overdraws the replay is refused.
    return ReplayFund(after).overdrawn && !ReplayFund(before).overdrawn;
}

// Writes the replay into the holding row the dataset is on; true when a field changed.
bool storePosition(Dataset& holdings, const FundPosition& p) {
    // A null Count or StockHoldCost counts as different, so it is always written; the return value
    // lets callers skip the table save when nothing moved.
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
    // Kept open so ChangeFundMove can edit and DeleteFundMove can delete this row inside their
    // unit of work.
    Dataset journal;  // holds the one row
    FundMove move;
    int stockAccountId = 0;
    int holdingId = 0;
    QString code;
};

// False when the row is not the user's fund row or the journal could not be read.
bool loadStoredMove(int userNum, int historyId, StoredMove& s) {
    // The filter holds both the user and the RecordID, so another user's row loads empty and is
    // treated as not found.
    if (!ui::LoadMatchingRows(
            s.journal, kStockHistoryTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(historyId)) ||
        !s.journal.active() || s.journal.isEmpty())
        return false;
    const std::optional<JournalKind> kind =
        JournalKindOf(s.journal.field("HistoryType").asString());
    // A non-fund row gives false; FundMoveDateAllowed and RebuildFundHoldingOfRow read that as
    // "any other row" and return true.
    if (!kind || !IsFundKind(*kind)) return false;
    const FundRowReader reader(s.journal);
    // Position 0 is the one row the filter can load.
    s.move = reader.moveAt(0);
    s.stockAccountId = s.journal.field("StockAcountID").asInteger();
    s.holdingId = reader.holdingAt(0);
    s.code = s.journal.field("StockCode").asString();
    return true;
}

// The holding's rows, `change` applied to the row `historyId` (removing it when it returns false).
template <class Change>
std::vector<FundMove> withChange(std::vector<FundMove> moves, int historyId, Change change) {
    // Rows other than historyId pass unchanged; when historyId is not among them the result equals
    // the input.
    std::vector<FundMove> out;
    for (FundMove& m : moves)
        if (m.recordId != historyId || change(m)) out.push_back(m);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- holdings and their rows

std::optional<HeldFund> FindFundHolding(int userNum, int stockAccountId, const QString& code) {
    Dataset holdings;
    // None only when FundHold could not be read; an inactive or empty table gives a HeldFund with
    // holdingId 0.
    if (!ui::LoadMatchingRows(
            holdings, kFundHoldTable,
            UserFilter(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId)))
        return std::nullopt;
    HeldFund held;
    if (!holdings.active()) return held;
    for (holdings.first(); !holdings.eof(); holdings.next()) {
        // Exact QString comparison: the first row whose StockCode equals the code wins, with no
        // trimming or case folding here.
        if (holdings.field("StockCode").asString() != code) continue;
        held.holdingId = holdings.field("RecordID").asInteger();
        held.name = holdings.field("StockName").asString();
        held.units = holdings.field("Count").asInt64();
        break;
    }
    return held;
}

QString FundRowsFilter(int userNum, int stockAccountId, int holdingId, const QString& code) {
    QStringList kinds;
    for (const auto& [text, kind] : fundKindTexts())
        kinds << QStringLiteral("HistoryType=") + storage::QuotedFilterText(HistoryTypeOf(kind));
    // The kind tests are wrapped in parentheses so the Or's stay inside the surrounding And's, as
    // in "… And StockCode='x' And (HistoryType=… Or HistoryType=…)".
    return UserFilter(userNum) +
           QStringLiteral(" And StockAcountID=%1 And StockType=").arg(stockAccountId) +
           storage::QuotedFilterText(FundStockTypeOf(holdingId)) +
           QStringLiteral(" And StockCode=") + storage::QuotedFilterText(code) +
           QStringLiteral(" And (") + kinds.join(QStringLiteral(" Or ")) + QLatin1Char(')');
}

// Field indexes are looked up once here; the per-row readers then index rows directly.
FundRowReader::FundRowReader(Dataset& journal)
    : journal_(journal),
      type_(journal.fieldIndex("StockType")),
      code_(journal.fieldIndex("StockCode")),
      kind_(journal.fieldIndex("HistoryType")),
      date_(journal.fieldIndex("StockDate")),
      id_(journal.fieldIndex("RecordID")),
      units_(journal.fieldIndex("StockCount")),
      price_(journal.fieldIndex("StockPrice")),
      money_(journal.fieldIndex("Money")) {}

// Same GBK encoding as the stored bytes codeIs compares against.
std::string FundRowReader::storedCode(const QString& code) { return gbk::fromUnicode(code); }

std::optional<JournalKind> FundRowReader::kindAt(const engine::Row& row) const {
    // A null HistoryType is no fund kind.
    if (row.isNull(kind_)) return std::nullopt;
    const std::string_view text = row.bytesAt(kind_);
    for (const auto& [stored, kind] : fundKindTexts())
        if (text == stored) return kind;
    return std::nullopt;
}

int FundRowReader::holdingAt(int pos) const {
    const engine::Row* row = journal_.rowAt(pos);
    // A missing row, a null StockType or a non-fund kind all give 0; only a fund row has its
    // StockType parsed into a holding id.
    if (!row || row->isNull(type_) || !kindAt(*row)) return 0;
    return FundHoldingIdOf(row->bytesAt(type_));
}

bool FundRowReader::codeIs(int pos, const std::string& storedCode) const {
    const engine::Row* row = journal_.rowAt(pos);
    if (!row) return false;
    // As the filter of a holding's rows compares: a blank code matches no row.
    return !row->isNull(code_) && !storedCode.empty() && row->bytesAt(code_) == storedCode;
}

// Null fields leave FundMove's defaults in place.
FundMove FundRowReader::moveAt(int pos) const {
    FundMove m;
    const engine::Row* row = journal_.rowAt(pos);
    if (!row) return m;
    // A row whose HistoryType is no fund kind is read as a dividend; rows selected by
    // FundRowsFilter are always fund kinds.
    m.kind = kindAt(*row).value_or(JournalKind::FundDividend);
    // StockDate holds a day number that DayNumberToDate turns into a date.
    if (!row->isNull(date_)) m.date = DayNumberToDate(row->floatAt(date_));
    m.recordId = int(row->intAt(id_));
    if (!row->isNull(units_)) m.units = row->intAt(units_);
    if (!row->isNull(price_)) m.netValue = row->floatAt(price_);
    if (!row->isNull(money_)) m.money = row->floatAt(money_);
    return m;
}

std::optional<std::vector<FundMove>> LoadFundMoves(int userNum, int stockAccountId, int holdingId,
                                                   const QString& code) {
    // None when the journal could not be read; an inactive dataset gives an empty list, and rows
    // come in the dataset's view order.
    Dataset journal;
    if (!ui::LoadMatchingRows(journal, kStockHistoryTable,
                                   FundRowsFilter(userNum, stockAccountId, holdingId, code)))
        return std::nullopt;
    std::vector<FundMove> moves;
    if (!journal.active()) return moves;
    const FundRowReader reader(journal);
    moves.reserve(size_t(reader.rows()));
    for (int pos = 0; pos < reader.rows(); ++pos) moves.push_back(reader.moveAt(pos));
    return moves;
}

bool RebuildFundHolding(int userNum, int holdingId, bool dropWhenEmpty, bool* dropped) {
    // Reset first so every early return reports "not dropped".
    if (dropped) *dropped = false;
    Dataset holdings;
    if (!ui::LoadMatchingRows(
            holdings, kFundHoldTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(holdingId)))
        return false;
    // A holding that is not there, or not the user's, is nothing to rebuild and counts as success.
    if (!holdings.active() || holdings.isEmpty()) return true;
    const std::optional<std::vector<FundMove>> moves =
        LoadFundMoves(userNum, holdings.field("StockAcountID").asInteger(), holdingId,
                      holdings.field("StockCode").asString());
    if (!moves) return false;
    const FundPosition position = ReplayFund(*moves).position;
    // Only PostFundOrder of a redemption passes dropWhenEmpty, so a change or delete leaving 0
    // units keeps the holding row.
    if (dropWhenEmpty && position.units == 0) {
        holdings.del();
        if (dropped) *dropped = true;
        return ui::SaveTable(holdings, kFundHoldTable);
    }
    // When storePosition changed nothing, the short-circuit returns true without saving FundHold.
    return !storePosition(holdings, position) || ui::SaveTable(holdings, kFundHoldTable);
}

bool RebuildFundHoldings(int userNum, int stockAccountId) {
    Dataset holdings;
    if (!ui::LoadMatchingRows(
            holdings, kFundHoldTable,
            UserFilter(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId)))
        return false;
    if (!holdings.active() || holdings.isEmpty()) return true;
    struct Rows {
        std::string code;
        std::vector<FundMove> moves;
    };
    std::unordered_map<int, Rows> byHolding;
    // Keys every holding by RecordID with its code in stored bytes, so the journal pass compares
    // bytes only.
    for (holdings.first(); !holdings.eof(); holdings.next())
        byHolding[holdings.field("RecordID").asInteger()].code =
            FundRowReader::storedCode(holdings.field("StockCode").asString());
    Dataset journal;
    if (!loadAccountJournal(journal, userNum, stockAccountId)) return false;
    if (journal.active()) {
        const FundRowReader reader(journal);
        for (int pos = 0; pos < reader.rows(); ++pos) {
            // A journal row joins a holding only when its StockType names that holding and its
            // code matches, mirroring FundRowsFilter.
            const auto it = byHolding.find(reader.holdingAt(pos));
            if (it != byHolding.end() && reader.codeIs(pos, it->second.code))
                it->second.moves.push_back(reader.moveAt(pos));
        }
    }
    bool changed = false;
    holdings.disableControls();
    for (holdings.first(); !holdings.eof(); holdings.next()) {
        // operator[] finds the entry from the first loop; its moves can be moved into the replay
        // because each holding is visited once.
        Rows& rows = byHolding[holdings.field("RecordID").asInteger()];
        if (storePosition(holdings, ReplayFund(std::move(rows.moves)).position)) changed = true;
    }
    holdings.enableControls();
    // FundHold is saved once, and only when some holding changed.
    return !changed || ui::SaveTable(holdings, kFundHoldTable);
}

int64_t FundUnitsHeldOn(int userNum, int stockAccountId, const QString& code, const QDate& date) {
    const std::optional<HeldFund> held = FindFundHolding(userNum, stockAccountId, code);
    // No holding, or tables that could not be read, give 0 units.
    if (!held || held->holdingId == 0) return 0;
    const auto moves = LoadFundMoves(userNum, stockAccountId, held->holdingId, code);
    // FundUnitsOn counts the rows up to the end of `date`.
    return moves ? FundUnitsOn(*moves, date) : 0;
}

// ---------------------------------------------------------------- the four operations

namespace {

// The steps of PlanFundOrder, in its order: the numbers typed, the holding and its rows, the
// journal row and what the kind does to the holding.

// What a subscription's dialog typed: units > 0 (from amount, net value and rate when both are
// given), then the watch list, the net value, the rate and the account. Fills units and amount.
std::optional<FundRefusal> checkSubscription(const FundOrder& order, const QString& code,
                                             FundPlan& plan) {
    const double rate = order.ratePercent.value_or(0);
    int64_t units = order.units.value_or(0);
    if (order.amount && order.netValue)
        units = SubscriptionUnits(*order.amount, *order.netValue, rate).value_or(units);
    if (units <= 0) return info(kFundUnitsRequired);
    // Added before the later checks, so a subscription refused for its net value, rate or account
    // still leaves the fund on the watch list.
    AddCustomFund(code, order.name);  // a failure was told; the order goes on
    if (!order.netValue || *order.netValue < kLeastNetValue) return info(kFundNetValueRequired);
    if (rate < 0 || rate > 100) return info(kSubscribeRateInvalid);
    if (order.stockAccountId <= 0) return info(kFundAccountRequired);
    plan.units = units;
    // Amount is 0 when only units were typed.
    plan.amount = order.amount.value_or(0);
    return std::nullopt;
}

// What a redemption's dialog typed: units, net value and account, then the watch list and the
// rate. Fills units and the amount they bring.
std::optional<FundRefusal> checkRedemption(const FundOrder& order, const QString& code,
                                           FundPlan& plan) {
    const double rate = order.ratePercent.value_or(0);
    if (!order.units || *order.units <= 0) return info(kFundUnitsRequired);
    if (!order.netValue || *order.netValue < kLeastNetValue) return info(kRedeemNetValueRequired);
    if (order.stockAccountId <= 0) return info(kRedeemAccountRequired);
    AddCustomFund(code, order.name);  // a failure was told; the order goes on
    // A rate of exactly 100 is refused for a redemption but allowed for a subscription.
    if (rate < 0 || rate >= 100) return info(kRedeemRateInvalid);
    plan.units = *order.units;
    // The amount brought is computed here, not typed.
    plan.amount = RedemptionAmount(plan.units, *order.netValue, rate);
    return std::nullopt;
}

// What the dialog typed, before the date: a subscription's or a redemption's numbers, the
// account of a split or a dividend.
std::optional<FundRefusal> checkTyped(const FundOrder& order, const QString& code, FundPlan& plan) {
    if (order.kind == JournalKind::FundSubscribe) return checkSubscription(order, code, plan);
    if (order.kind == JournalKind::FundRedeem) return checkRedemption(order, code, plan);
    // A split or a dividend checks only the account here; their numbers are checked after the
    // holding is loaded.
    if (order.stockAccountId <= 0) return info(kFundAccountRequired);
    return std::nullopt;
}

// The holding of the code into `plan` and its rows into `moves`: every kind but a subscription
// needs one.
std::optional<FundRefusal> loadHolding(const FundOrder& order, const QString& code, FundPlan& plan,
                                       std::vector<FundMove>& moves) {
    const std::optional<HeldFund> held = FindFundHolding(plan.userNum, order.stockAccountId, code);
    if (!held) return info(kFundTablesUnreadable);
    plan.holdingId = held->holdingId;
    // A subscription may open a new holding, so only the other kinds are refused without one, each
    // with its own message.
    if (order.kind != JournalKind::FundSubscribe && plan.holdingId == 0)
        return info(order.kind == JournalKind::FundRedeem  ? kFundNotHeld
                    : order.kind == JournalKind::FundSplit ? kSplitNotHeld
                                                           : kDividendNotHeld);
    // Rows are loaded only for an existing holding; a new subscription keeps an empty list.
    if (plan.holdingId > 0) {
        auto stored = LoadFundMoves(plan.userNum, order.stockAccountId, plan.holdingId, code);
        if (!stored) return info(kFundTablesUnreadable);
        moves = std::move(*stored);
    }
    return std::nullopt;
}

// The journal row's fields every kind writes.
JournalEntry entryOf(const FundOrder& order, const QString& code) {
    JournalEntry e;
    e.stockAccountId = order.stockAccountId;
    e.kind = order.kind;
    e.date = order.date;
    // The account id as decimal text, e.g. 7 becomes "7".
    e.accountText = QString::number(order.stockAccountId);
    e.stockCode = code;
    e.stockName = order.name;
    e.remark = order.remark;
    return e;
}

// The holding's rows with the order's row of `units` added, for the checks of what it does.
std::vector<FundMove> withAdded(std::vector<FundMove> moves, const FundOrder& order,
                                int64_t units) {
    // The hypothetical row carries money 0; only its units, kind, date and net value matter to the
    // replay checks.
    moves.push_back({order.kind, order.date, kNewRowId, units, order.netValue.value_or(0), 0});
    return moves;
}

// A subscription or redemption: a redemption beyond the units held, then or at any later row, is
// refused, and no holding may pass INT_MAX units.
std::optional<FundRefusal> planUnitsTraded(const FundOrder& order,
                                           const std::vector<FundMove>& moves, FundPlan& plan) {
    const bool redeem = order.kind == JournalKind::FundRedeem;
    const std::vector<FundMove> after = withAdded(moves, order, plan.units);
    // Two tests: units above the holding's final replayed units, or a row that newly overdraws at
    // any date. Holding 100 units then a later redemption of 80 leaves 20, so a back-dated
    // redemption of 30 is refused even though 100 were held on its date.
    if (redeem && (plan.units > ReplayFund(moves).position.units || overdraws(moves, after)))
        return FundRefusal{kRedeemTooMany, MessageKind::Warning};
    // The journal's StockCount is an int, hence the cap on the replayed holding.
    if (ReplayFund(after).position.units > INT_MAX) return info(kFundUnitsTooMany);
    JournalEntry& e = plan.entry;
    e.amount = plan.amount;
    e.price = *order.netValue;
    e.count = int(plan.units);
    // A fee is written only when a rate was typed and the order is a redemption or a subscription
    // with a typed amount; a subscription typed by units alone writes none.
    if (order.ratePercent && (redeem || order.amount))
        e.charge = FundCharge(plan.amount, *order.ratePercent);
    return std::nullopt;
}

// A split of the units held at its date by the ratio: the row counts the units it adds.
std::optional<FundRefusal> planSplit(const FundOrder& order, const std::vector<FundMove>& moves,
                                     FundPlan& plan) {
    // Units held at the end of the split's date, not the holding's final units.
    const int64_t before = FundUnitsOn(moves, order.date);
    if (before <= 0) return info(kSplitNotHeld);
    if (!order.ratio || *order.ratio <= 0) return info(kSplitRatioRequired);
    plan.units = UnitsAfterSplit(before, *order.ratio);
    if (plan.units <= 0) return info(kSplitUnitsNone);
    // The row records the change in units: 1000 held and 1500 after gives a row of 500; a split
    // that leaves fewer units gives a negative count.
    const std::vector<FundMove> after = withAdded(moves, order, plan.units - before);
    if (overdraws(moves, after)) return info(kFundOverdrawn);
    // Both the units after the split and the final replay must fit in an int.
    if (plan.units > INT_MAX || ReplayFund(after).position.units > INT_MAX)
        return info(kFundUnitsTooMany);
    JournalEntry& e = plan.entry;
    e.price = 0.0;
    e.count = int(plan.units - before);
    e.commission = 0.0;
    e.charge = 0.0;
    return std::nullopt;
}

std::optional<FundRefusal> planDividend(const FundOrder& order, FundPlan& plan) {
    // A zero dividend is allowed; the holding check was already done by loadHolding.
    if (!order.amount || *order.amount < 0) return info(kDividendAmountRequired);
    plan.amount = *order.amount;
    JournalEntry& e = plan.entry;
    e.amount = plan.amount;
    e.price = 0.0;
    e.count = 0;
    return std::nullopt;
}

}  // namespace

std::optional<FundRefusal> PlanFundOrder(int userNum, const FundOrder& order, FundPlan& plan) {
    // Reset so nothing of an earlier plan survives a refusal.
    plan = FundPlan{};
    plan.userNum = userNum;
    // The trimmed code is the one used for every lookup and for the journal row.
    const QString code = order.code.trimmed();
    if (code.isEmpty()) return FundRefusal{kFundCodeRequired, MessageKind::Confirmation};
    // The typed numbers are checked before the date, so the watch-list add happens even when the
    // date then refuses the order.
    if (const std::optional<FundRefusal> refusal = checkTyped(order, code, plan)) return refusal;
    if (!order.date.isValid()) return info(kTradeDateRequired);

    std::vector<FundMove> moves;
    if (const std::optional<FundRefusal> refusal = loadHolding(order, code, plan, moves))
        return refusal;
    plan.entry = entryOf(order, code);
    switch (order.kind) {
        case JournalKind::FundSubscribe:
        case JournalKind::FundRedeem:
            return planUnitsTraded(order, moves, plan);
        case JournalKind::FundSplit:
            return planSplit(order, moves, plan);
        // FundDividend and any other kind take the dividend path.
        default:
            return planDividend(order, plan);
    }
}

std::optional<PostedFundOrder> PostFundOrder(const FundPlan& plan) {
    PostedFundOrder posted;
    const JournalEntry& e = plan.entry;
    // All writes happen inside the unit; a false from the lambda discards them and gives none.
    const bool saved = ui::SaveInOneUnit(
        [&] {
            posted.holdingId = plan.holdingId;
            // Only a subscription without a holding reaches here; its Count and cost are first
            // guesses that RebuildFundHolding replaces with the replay.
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
                // Read after post, since the new holding's RecordID is what ties the journal row
                // to it.
                posted.holdingId = holdings.field("RecordID").asInteger();
                if (!ui::SaveTable(holdings, kFundHoldTable)) return false;
            }
            Dataset journal;
            if (!LoadJournalForAppend(journal)) return false;
            JournalEntry entry = e;
            // The same StockType text FundRowsFilter and holdingAt use to find this holding's
            // rows.
            entry.stockType = FundStockTypeOf(posted.holdingId);
            posted.historyId = AppendJournalRow(journal, plan.userNum, entry);
            // Each step runs only if the previous one succeeded; any false fails the whole unit.
            return ui::SaveTable(journal, kStockHistoryTable) &&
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
    // A row that is not the user's fund row returns false with no message.
    StoredMove s;
    if (!loadStoredMove(userNum, historyId, s)) return false;
    // Only the fields the editor gave override the stored move; the date and kind stay.
    FundMove changed = s.move;
    if (change.netValue) changed.netValue = *change.netValue;
    if (change.units) changed.units = *change.units;
    if (change.money) changed.money = *change.money;
    const bool redeem = changed.kind == JournalKind::FundRedeem;
    // Units and net value are checked only for a subscription or redemption; a split row faces
    // only the overdraw check.
    if (changed.kind == JournalKind::FundSubscribe || redeem) {
        if (changed.units <= 0) return refuse(kFundUnitsRequired);
        if (changed.netValue < kLeastNetValue)
            return refuse(redeem ? kRedeemNetValueRequired : kFundNetValueRequired);
    }
    if (changed.kind == JournalKind::FundDividend && changed.money < 0)
        return refuse(kDividendAmountRequired);
    const auto moves = LoadFundMoves(userNum, s.stockAccountId, s.holdingId, s.code);
    if (!moves) return refuse(kFundTablesUnreadable);
    // The edited copy replaces the stored row in the holding's rows before the overdraw check.
    if (overdraws(*moves, withChange(*moves, historyId, [&](FundMove& m) {
            m = changed;
            return true;
        })))
        return refuse(kFundOverdrawn);

    return ui::SaveInOneUnit(
        [&] {
            Dataset& j = s.journal;
            j.edit();
            // Only what the editor changed is written.
            auto putMoney = [&j](const char* name, const std::optional<double>& v) {
                engine::Field f = j.field(name);
                // A field left as none, or equal to the stored value, is not touched.
                if (v && (f.isNull() || f.asCurrency() != *v)) f.setAsCurrency(*v);
            };
            putMoney("StockPrice", change.netValue);
            putMoney("Money", change.money);
            putMoney("Charge", change.charge);
            // Charge is written to the row but plays no part in the replay checks above.
            engine::Field count = j.field("StockCount");
            if (change.units && (count.isNull() || count.asInt64() != *change.units))
                count.setAsInteger(*change.units);
            j.post();
            // Rebuilt without dropping, so a holding edited down to 0 units keeps its row.
            return ui::SaveTable(j, kStockHistoryTable) &&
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
    // Returning false from the change removes the row from the copy, giving the holding's rows
    // without it.
    if (overdraws(*moves, withChange(*moves, historyId, [](FundMove&) { return false; })))
        return refuse(kFundOverdrawn);
    return ui::SaveInOneUnit(
        [&] {
            // The loaded journal holds only this row, so del removes exactly it.
            s.journal.del();
            return ui::SaveTable(s.journal, kStockHistoryTable) &&
                   RebuildFundHolding(userNum, s.holdingId) &&
                   StoreStockAccountBalance(userNum, s.stockAccountId);
        },
        kFundSaveFailed);
}

bool FundMoveDateAllowed(int userNum, int historyId, const QDate& date) {
    StoredMove s;
    // Any row that is not the user's fund row may take any date.
    if (!loadStoredMove(userNum, historyId, s)) return true;
    const auto moves = LoadFundMoves(userNum, s.stockAccountId, s.holdingId, s.code);
    // Unreadable tables refuse the date with a message.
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
    // The short-circuit skips the rebuild for a row that is not the user's fund row and returns
    // true.
    return !loadStoredMove(userNum, historyId, s) || RebuildFundHolding(userNum, s.holdingId);
}

}  // namespace pelmora::securities
