#include "storage/lookups.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "storage/app_state.h"
#include "storage/table_access.h"

namespace pelmora::storage {

bool RecalcRealBalanceIn(Dataset& ds, int userNum, const QDate& from) {
    if (!ds.active() || ds.isEmpty()) return false;
    // The rows are read in place (no cursor moves); only a row whose balance changes is edited.
    const engine::Schema& schema = *ds.schema();
    const auto column = [&](std::string_view name) {
        const int f = ds.fieldIndex(name);
        if (f < 0 || f >= ds.dataFieldCount()) throw EngineError("no ledger field " + std::string(name));
        return std::pair{f, schema.at(f).type};
    };
    const auto [fUser, tUser] = column("UserNum");
    const auto [fDate, tDate] = column("RecordDate");
    const auto [fId, tId] = column("RecordID");
    const auto [fType, tType] = column("Type");
    const auto [fMoney, tMoney] = column("Money");
    const auto [fBalance, tBalance] = column("RealBalance");
    // A numeric cell as a number; nullopt when null.
    const auto number = [](const engine::Row& row, int f, engine::FieldType t) -> std::optional<double> {
        if (row.isNull(f)) return std::nullopt;
        if (engine::isFloatType(t)) return row.floatAt(f);
        if (t == engine::FieldType::Boolean) return row.boolAt(f) ? 1.0 : 0.0;
        if (engine::isBytesType(t)) throw EngineError("ledger field is not numeric");
        return double(row.intAt(f));
    };
    const std::string income = gbk::fromUnicode(QStringLiteral("收入"));
    // A row without a date counts as the earliest; rows of one day go by RecordID, then by their
    // place in the view.
    constexpr double kNoDate = -1e300;
    const double fromDay = from.isValid() ? engine::encodeDate(from.year(), from.month(), from.day()) : kNoDate;
    struct Entry {
        double day;
        double id;
        int pos;
    };
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.day != b.day) return a.day < b.day;
        if (a.id != b.id) return a.id < b.id;
        return a.pos < b.pos;
    };
    // Only the rows from the day on are ordered; of the rows before it only the last counts.
    std::vector<Entry> rows;
    std::optional<Entry> lastBefore;
    const int count = ds.recordCount();
    for (int pos = 0; pos < count; ++pos) {
        const engine::Row& row = *ds.rowAt(pos);
        const std::optional<double> user = number(row, fUser, tUser);
        if (!user || *user != double(userNum)) continue;
        const Entry e{number(row, fDate, tDate).value_or(kNoDate), number(row, fId, tId).value_or(0), pos};
        if (from.isValid() && e.day < fromDay) {
            if (!lastBefore || before(*lastBefore, e)) lastBefore = e;
        } else {
            rows.push_back(e);
        }
    }
    // The stored order is mostly the ledger's order already: the rows that keep it are taken as
    // they come, and only the others are sorted and merged in.
    std::vector<Entry> inOrder, outOfOrder;
    inOrder.reserve(rows.size());
    for (const Entry& e : rows) {
        if (inOrder.empty() || !before(e, inOrder.back()))
            inOrder.push_back(e);
        else
            outOfOrder.push_back(e);
    }
    std::sort(outOfOrder.begin(), outOfOrder.end(), before);
    std::merge(inOrder.begin(), inOrder.end(), outOfOrder.begin(), outOfOrder.end(), rows.begin(),
               before);
    // Rows before the day keep their balance; the total goes on from the last of them.
    double running = lastBefore ? number(*ds.rowAt(lastBefore->pos), fBalance, tBalance).value_or(0) : 0;
    std::vector<std::pair<int, double>> changes;  // view position, new balance
    for (const Entry& r : rows) {
        const engine::Row& row = *ds.rowAt(r.pos);
        const std::optional<double> balance = number(row, fBalance, tBalance);
        if (const std::optional<double> money = number(row, fMoney, tMoney)) {
            const bool isIncome = !row.isNull(fType) && engine::isBytesType(tType) && row.bytesAt(fType) == income;
            running = isIncome ? running + *money : running - *money;
        }
        // A row that already holds the right balance is left as it is, so the save writes only
        // the rows that changed.
        if (balance && *balance == running) continue;
        changes.emplace_back(r.pos, running);
    }
    if (changes.empty()) return false;
    ds.setFloatsAt(fBalance, changes);
    return true;
}

bool RecalcRealBalanceOf(int userNum, const QDate& from) {
    Dataset ds;
    if (!LoadMatchingRows(ds, "Quorvex", UserFilter(userNum))) return false;
    if (!ds.active()) return true;
    return !RecalcRealBalanceIn(ds, userNum, from) || SaveTable(ds, "Quorvex");
}

void RecalcRealBalance() { RecalcRealBalanceOf(appState().CurrentUserNum); }

}  // namespace pelmora::storage
