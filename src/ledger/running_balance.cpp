#include "ledger/running_balance.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/gbk.h"
#include "engine/dataset.h"
#include "ledger/account_balance.h"
#include "storage/app_state.h"
#include "storage/table_access.h"

namespace pelmora::ledger {

using engine::Dataset;
using storage::ReadMatchingRows;
using storage::ReadWriteStatus;
using storage::UserFilter;
using storage::WriteTable;
using storage::WriteTableWithFloats;

Status SaveRecalculatedRealBalance(Dataset& ds, int userNum, const QDate& from, std::optional<double> carried) {
    RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum, from, carried);
    if (changes.rows.empty()) return WriteTable(ds, kQuorvexTable);
    return WriteTableWithFloats(ds, kQuorvexTable, changes.field, std::move(changes.rows));
}

namespace {

// The ledger's order over the rows of one user in a dataset, read in place (no cursor moves).
class LedgerOrder {
public:
    LedgerOrder(Dataset& ds, int userNum) : ds_(ds), userNum_(userNum), schema_(*ds.schema()) {
        std::tie(fUser_, tUser_) = column("UserNum");
        std::tie(fDate_, tDate_) = column("RecordDate");
        std::tie(fId_, tId_) = column("RecordID");
        std::tie(fBalance_, tBalance_) = column("RealBalance");
    }

    // A row's place: its day (a row without a date counts as the earliest), its RecordID (0 when
    // it has none), then its place in the view. 16 bytes: RecordID is a 32-bit auto-increment value.
    struct Entry {
        double day;
        int32_t id;
        int32_t pos;
    };
    static bool before(const Entry& a, const Entry& b) {
        if (a.day != b.day) return a.day < b.day;
        if (a.id != b.id) return a.id < b.id;
        return a.pos < b.pos;
    }
    // The day from which rows count as from `from` on (every row when it is invalid).
    static double fromDay(const QDate& from) {
        return from.isValid() ? engine::encodeDate(from.year(), from.month(), from.day()) : kNoDate;
    }

    // The row's place; nullopt for a row of another user.
    std::optional<Entry> entryAt(int pos) const {
        const engine::Row& row = *ds_.rowAt(pos);
        const std::optional<double> user = number(row, fUser_, tUser_);
        if (!user || *user != double(userNum_)) return std::nullopt;
        // A date cell that holds no number (NaN, from a damaged file) counts as no date: the order
        // must stay a strict one for the sort.
        const double day = number(row, fDate_, tDate_).value_or(kNoDate);
        return Entry{std::isnan(day) ? kNoDate : day, int32_t(number(row, fId_, tId_).value_or(0)), pos};
    }
    std::optional<double> balanceAt(int pos) const { return number(*ds_.rowAt(pos), fBalance_, tBalance_); }
    int balanceField() const { return fBalance_; }

    // A numeric cell as a number; nullopt when null.
    static std::optional<double> number(const engine::Row& row, int f, engine::FieldType t) {
        if (row.isNull(f)) return std::nullopt;
        if (engine::isFloatType(t)) return row.floatAt(f);
        if (t == engine::FieldType::Boolean) return row.boolAt(f) ? 1.0 : 0.0;
        if (engine::isBytesType(t)) throw EngineError("ledger field is not numeric");
        return double(row.intAt(f));
    }
    std::pair<int, engine::FieldType> column(std::string_view name) const {
        const int f = ds_.fieldIndex(name);
        if (f < 0 || f >= ds_.dataFieldCount()) throw EngineError("no ledger field " + std::string(name));
        return std::pair{f, schema_.at(f).type};
    }

private:
    static constexpr double kNoDate = -1e300;
    Dataset& ds_;
    int userNum_;
    const engine::Schema& schema_;
    int fUser_, fDate_, fId_, fBalance_;
    engine::FieldType tUser_, tDate_, tId_, tBalance_;
};

}  // namespace

std::optional<double> BalanceBefore(Dataset& ds, int userNum, const QDate& from) {
    if (!ds.active() || ds.isEmpty()) return std::nullopt;
    const LedgerOrder order(ds, userNum);
    const double fromDay = LedgerOrder::fromDay(from);
    std::optional<LedgerOrder::Entry> last;
    for (int pos = 0; pos < ds.recordCount(); ++pos) {
        const std::optional<LedgerOrder::Entry> e = order.entryAt(pos);
        if (e && e->day < fromDay && (!last || LedgerOrder::before(*last, *e))) last = e;
    }
    if (!last) return std::nullopt;
    return order.balanceAt(last->pos).value_or(0);
}

RealBalanceChanges RealBalanceChangesIn(Dataset& ds, int userNum, const QDate& from,
                                        std::optional<double> carried) {
    RealBalanceChanges changes;
    if (!ds.active() || ds.isEmpty()) return changes;
    // The rows are read in place (no cursor moves); only the rows whose balance changes are listed.
    const LedgerOrder order(ds, userNum);
    const auto [fType, tType] = order.column("Type");
    const auto [fMoney, tMoney] = order.column("Money");
    const std::string income = gbk::fromUnicode(QStringLiteral("收入"));
    const double fromDay = LedgerOrder::fromDay(from);
    using Entry = LedgerOrder::Entry;
    const auto before = [](const Entry& a, const Entry& b) { return LedgerOrder::before(a, b); };
    // Only the rows from the day on are ordered; of the rows before it only the last counts.
    std::vector<Entry> rows;
    std::optional<Entry> lastBefore;
    const int count = ds.recordCount();
    rows.reserve(size_t(count));
    for (int pos = 0; pos < count; ++pos) {
        const std::optional<Entry> e = order.entryAt(pos);
        if (!e) continue;
        if (from.isValid() && e->day < fromDay) {
            if (!lastBefore || before(*lastBefore, *e)) lastBefore = e;
        } else {
            rows.push_back(*e);
        }
    }
    // The stored order is mostly the ledger's order already: the rows that keep it move to the
    // front, in their order, the others behind them, which alone are sorted; the walk below takes
    // the next row from either part. Both stay in the one list: a ledger stored out of date order
    // (an import) costs no second list of its rows.
    size_t inOrder = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (inOrder == 0 || !before(rows[i], rows[inOrder - 1])) std::swap(rows[inOrder++], rows[i]);
    const auto sortedFirst = rows.begin() + long(inOrder), sortedEnd = rows.end();
    std::sort(sortedFirst, sortedEnd, before);
    // Rows before the day keep their balance; the total goes on from the last of them.
    double running = lastBefore ? order.balanceAt(lastBefore->pos).value_or(0) : carried.value_or(0);
    changes.field = order.balanceField();
    changes.rows.reserve(rows.size());
    for (auto a = rows.begin(), b = sortedFirst; a != sortedFirst || b != sortedEnd;) {
        const bool fromSorted = a == sortedFirst || (b != sortedEnd && before(*b, *a));
        const Entry& r = fromSorted ? *b++ : *a++;
        const engine::Row& row = *ds.rowAt(r.pos);
        const std::optional<double> balance = order.balanceAt(r.pos);
        if (const std::optional<double> money = LedgerOrder::number(row, fMoney, tMoney)) {
            const bool isIncome = !row.isNull(fType) && engine::isBytesType(tType) && row.bytesAt(fType) == income;
            running = isIncome ? running + *money : running - *money;
        }
        // A row that already holds the right balance is left as it is, so the save writes only
        // the rows that changed.
        if (balance && *balance == running) continue;
        changes.rows.emplace_back(r.pos, running);
    }
    changes.rows.shrink_to_fit();
    return changes;
}

ReadWriteStatus RecalcRealBalanceOf(int userNum) {
    Dataset ds;
    ReadWriteStatus status{kQuorvexTable, ReadMatchingRows(ds, kQuorvexTable, UserFilter(userNum)), Status::ok()};
    if (!status.isOk() || !ds.active()) return status;
    RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum);
    if (!changes.rows.empty())
        status.written = WriteTableWithFloats(ds, kQuorvexTable, changes.field, std::move(changes.rows));
    return status;
}

ReadWriteStatus RecalcRealBalance() { return RecalcRealBalanceOf(appState().CurrentUserNum); }

}  // namespace pelmora::ledger
