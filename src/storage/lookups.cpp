#include "storage/lookups.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/gbk.h"
#include "platform/text.h"
#include "storage/app_state.h"
#include "storage/table_access.h"

namespace pelmora::storage {

namespace {

using engine::Field;
using engine::Value;

// A walk up the category tree gives up after this many names (damaged parent links).
constexpr int kMaxPathDepth = 64;

QString currentUserFilter() { return UserFilter(appState().CurrentUserNum); }

// Loads the table into the scratch dataset; false when the data file lacks it or it could not
// be read (LoadTable has reported the latter).
bool loadScratch(Dataset& ds, const std::string& table, const QString& filter) {
    return LoadTable(ds, table, filter) && ds.active();
}

// Moves to the first row of the view whose key field equals the key, compared as the field's
// type holds it. A null key, or one that cannot be a value of the field, matches nothing.
bool seek(Dataset& ds, std::string_view keyField, const Value& key) {
    const Field field = ds.field(keyField);
    Value want;
    try {
        want = Dataset::coerce(key, field.type(), 0);
    } catch (const EngineError&) {
        return false;
    }
    return !want.isNull() && ds.locate(keyField, want);
}

Value textKey(const QString& text) { return Value(gbk::fromUnicode(text)); }

// The result field of the first row of the table (with the filter) whose key equals the key.
QString textOf(const std::string& table, const QString& filter, std::string_view keyField,
               const Value& key, std::string_view resultField) {
    Dataset ds;
    if (!loadScratch(ds, table, filter) || !seek(ds, keyField, key)) return QString();
    return ds.field(resultField).asString();
}

// The text as the field would store it, so that a code longer than the field still matches
// its own stored copy.
std::string storedForm(const Field& field, const QString& text) {
    const std::string bytes = gbk::fromUnicode(text);
    return field.size() > 0 ? std::string(gbk::cutBytes(bytes, size_t(field.size()))) : bytes;
}

// True when the view holds a row whose field stores exactly these bytes.
bool viewHolds(Dataset& ds, const Field& field, const std::string& bytes) {
    for (ds.first(); !ds.eof(); ds.next())
        if (field.asBytes() == bytes) return true;
    return false;
}

struct CategoryLink {
    QString name;
    int parent = 0;
};

}  // namespace

QString StockNameOf(const QString& code) {
    return textOf("StockCode", QString(), "StockCode", textKey(code), "StockName");
}

QString FundNameOf(const QString& code) {
    return textOf("FundCode", QString(), "FundCode", textKey(code), "FundName");
}

QString AccountAliasOf(int accountId) {
    return textOf("AccountManage", currentUserFilter(), "RecordID", Value(accountId),
                  "AccountAlias");
}

QString AccountAliasOf(const QString& accountId) {
    bool ok = false;
    const int id = accountId.toInt(&ok);
    return ok ? AccountAliasOf(id) : QString();
}

QString MemberNameOf(int memberId) {
    return textOf("FamilyMember", currentUserFilter(), "RecordID", Value(memberId), "MemberName");
}

int MemberIdOf(const QString& name) {
    Dataset ds;
    if (!loadScratch(ds, "FamilyMember", currentUserFilter()) ||
        !seek(ds, "MemberName", textKey(name)))
        return 0;
    return ds.field("RecordID").asInteger();
}

QString StockMoneyAccountOf(int stockAccountId) {
    return textOf("StockAccount", currentUserFilter(), "RecordID", Value(stockAccountId),
                  "MoneyAcountCode");
}

bool StockAccountUnused(int stockAccountId) {
    Dataset ds;
    if (!LoadTable(ds, "StockHistory", currentUserFilter())) return false;
    return !ds.active() || !seek(ds, "StockAcountID", Value(stockAccountId));
}

int MonthsOfType(int type) {
    const int user = appState().CurrentUserNum;
    Dataset ds;
    if (!loadScratch(ds, "Months", currentUserFilter() + QStringLiteral(" Or IsSys=1"))) return 0;
    const Field fType = ds.field("MonthsType");
    const Field fUser = ds.field("UserNum");
    const Field fMonths = ds.field("Months");
    std::optional<int> systemMonths;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (fType.isNull() || fType.asInteger() != type) continue;
        if (!fUser.isNull() && fUser.asInteger() == user) return fMonths.asInteger();
        if (!systemMonths) systemMonths = fMonths.asInteger();
    }
    return systemMonths.value_or(0);
}

namespace {

// The manual price chosen so far for a code: an undated row counts as older than every dated
// one, and a later row of the same date wins.
struct PriceChoice {
    bool dated = false;
    double day = 0;
    double price = 0;
};
bool replacesChoice(const PriceChoice& best, bool dated, double day) {
    return !(best.dated && (!dated || day < best.day));
}

}  // namespace

double LastStockPrice(const QString& code) {
    Dataset ds;
    if (!loadScratch(ds, "StockPrice", currentUserFilter())) return 0;
    const Field fCode = ds.field("StockCode");
    const Field fDate = ds.field("StockDate");
    const Field fPrice = ds.field("StockPrice");
    const std::string wanted = gbk::fromUnicode(code);
    std::optional<PriceChoice> best;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (fCode.isNull() || fCode.asBytes() != wanted) continue;
        const bool dated = !fDate.isNull();
        const double day = dated ? fDate.asDateTime() : 0;
        if (best && !replacesChoice(*best, dated, day)) continue;
        best = PriceChoice{dated, day, fPrice.asFloat()};
    }
    return best ? best->price : 0;
}

QHash<QString, double> LatestStockPrices() {
    QHash<QString, double> prices;
    Dataset ds;
    if (!loadScratch(ds, "StockPrice", currentUserFilter())) return prices;
    const Field fCode = ds.field("StockCode");
    const Field fDate = ds.field("StockDate");
    const Field fPrice = ds.field("StockPrice");
    QHash<QString, PriceChoice> best;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (fCode.isNull()) continue;
        const QString code = fCode.asString();
        const bool dated = !fDate.isNull();
        const double day = dated ? fDate.asDateTime() : 0;
        const auto found = best.constFind(code);
        if (found != best.cend() && !replacesChoice(*found, dated, day)) continue;
        best.insert(code, PriceChoice{dated, day, fPrice.asFloat()});
    }
    for (auto it = best.cbegin(); it != best.cend(); ++it) prices.insert(it.key(), it->price);
    return prices;
}

bool CategoryLinks::load() {
    children_.clear();
    Dataset ds;
    if (!LoadTable(ds, "HappenType", QString())) return false;
    if (!ds.active()) return true;
    const Field fId = ds.field("RecordID");
    const Field fParent = ds.field("ParentNodeID");
    for (ds.first(); !ds.eof(); ds.next()) children_[fParent.asInteger()].push_back(fId.asInteger());
    return true;
}

std::vector<int> CategoryLinks::descendants(int categoryId) const {
    std::vector<int> out;
    std::unordered_set<int> seen{categoryId};
    // Depth first: a stack of the children still to visit, each level pushed in reverse so
    // that the first child comes off first.
    std::vector<int> pending;
    auto pushChildren = [&](int id) {
        auto it = children_.find(id);
        if (it == children_.end()) return;
        for (auto c = it->second.rbegin(); c != it->second.rend(); ++c) pending.push_back(*c);
    };
    pushChildren(categoryId);
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        if (!seen.insert(id).second) continue;
        out.push_back(id);
        pushChildren(id);
    }
    return out;
}

QString HappenTypeDescendants(int categoryId) {
    CategoryLinks links;
    if (!links.load()) return QString();
    QString out;
    for (int id : links.descendants(categoryId)) out += QLatin1Char(',') + QString::number(id);
    if (!out.isEmpty()) out += QLatin1Char(',');
    return out;
}

QString HappenTypePath(int categoryId) {
    Dataset ds;
    if (!loadScratch(ds, "HappenType", QString())) return QString();
    const Field fId = ds.field("RecordID");
    const Field fName = ds.field("TypeName");
    const Field fParent = ds.field("ParentNodeID");
    std::unordered_map<int, CategoryLink> links;
    for (ds.first(); !ds.eof(); ds.next())
        links.try_emplace(fId.asInteger(), CategoryLink{fName.asString(), fParent.asInteger()});

    QStringList names;
    auto it = links.find(categoryId);
    while (it != links.end() && names.size() < kMaxPathDepth) {
        names.prepend(it->second.name);
        const int parent = it->second.parent;
        it = parent > 0 ? links.find(parent) : links.end();
    }
    QString out;
    for (const QString& name : names) out += name + QStringLiteral("-->");
    return out;
}

void AddCustomStock(const QString& code, const QString& name) {
    Dataset ds;
    if (!loadScratch(ds, "CustomStock", currentUserFilter())) return;
    Field fCode = ds.field("StockCode");
    if (viewHolds(ds, fCode, storedForm(fCode, code))) return;
    const QString market = StockTypeOf(code);
    ds.append();
    fCode.setAsString(code);
    ds.field("StockName").setAsString(name);
    ds.field("StockPY").setAsString(PinyinInitials(name));
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.field("StockType").setAsString(market);
    ds.post();
    // A failure was reported; the scratch rows go with the dataset.
    (void)SaveTable(ds, "CustomStock");
}

void AddCustomFund(const QString& code, const QString& name) {
    Dataset ds;
    if (!loadScratch(ds, "CustomFund", currentUserFilter())) return;
    Field fCode = ds.field("FundCode");
    if (viewHolds(ds, fCode, storedForm(fCode, code))) return;
    ds.append();
    fCode.setAsString(code);
    ds.field("FundName").setAsString(name);
    ds.field("FundPY").setAsString(PinyinInitials(name));
    ds.field("UserNum").setAsInteger(appState().CurrentUserNum);
    ds.post();
    (void)SaveTable(ds, "CustomFund");
}

bool RecalcRealBalanceIn(Dataset& ds, int userNum, const QDate& from) {
    const RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum, from);
    if (changes.rows.empty()) return false;
    ds.setFloatsAt(changes.field, changes.rows);
    return true;
}

bool SaveRecalculatedRealBalance(Dataset& ds, int userNum, const QDate& from, std::optional<double> carried) {
    const RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum, from, carried);
    if (changes.rows.empty()) return SaveTable(ds, "Quorvex");
    return SaveTableWithFloats(ds, "Quorvex", changes.field, changes.rows);
}

RealBalanceChanges RealBalanceChangesIn(Dataset& ds, int userNum, const QDate& from,
                                        std::optional<double> carried) {
    RealBalanceChanges changes;
    if (!ds.active() || ds.isEmpty()) return changes;
    // The rows are read in place (no cursor moves); only the rows whose balance changes are listed.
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
    // 16 bytes a row: RecordID is a 32-bit auto-increment value.
    struct Entry {
        double day;
        int32_t id;
        int32_t pos;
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
    rows.reserve(size_t(count));
    for (int pos = 0; pos < count; ++pos) {
        const engine::Row& row = *ds.rowAt(pos);
        const std::optional<double> user = number(row, fUser, tUser);
        if (!user || *user != double(userNum)) continue;
        const Entry e{number(row, fDate, tDate).value_or(kNoDate), int32_t(number(row, fId, tId).value_or(0)), pos};
        if (from.isValid() && e.day < fromDay) {
            if (!lastBefore || before(*lastBefore, e)) lastBefore = e;
        } else {
            rows.push_back(e);
        }
    }
    // The stored order is mostly the ledger's order already: the rows that keep it stay where they
    // are, only the others are sorted, and the walk below takes the next row from either list.
    std::vector<Entry> outOfOrder;
    size_t inOrder = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (inOrder == 0 || !before(rows[i], rows[inOrder - 1]))
            rows[inOrder++] = rows[i];
        else
            outOfOrder.push_back(rows[i]);
    }
    rows.resize(inOrder);
    std::sort(outOfOrder.begin(), outOfOrder.end(), before);
    // Rows before the day keep their balance; the total goes on from the last of them.
    double running = lastBefore ? number(*ds.rowAt(lastBefore->pos), fBalance, tBalance).value_or(0)
                                : carried.value_or(0);
    changes.field = fBalance;
    changes.rows.reserve(rows.size() + outOfOrder.size());
    for (size_t a = 0, b = 0; a < rows.size() || b < outOfOrder.size();) {
        const bool fromSorted = a == rows.size() || (b < outOfOrder.size() && before(outOfOrder[b], rows[a]));
        const Entry& r = fromSorted ? outOfOrder[b++] : rows[a++];
        const engine::Row& row = *ds.rowAt(r.pos);
        const std::optional<double> balance = number(row, fBalance, tBalance);
        if (const std::optional<double> money = number(row, fMoney, tMoney)) {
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

bool RecalcRealBalanceOf(int userNum, const QDate& from) {
    Dataset ds;
    if (!LoadMatchingRows(ds, "Quorvex", UserFilter(userNum))) return false;
    if (!ds.active()) return true;
    const RealBalanceChanges changes = RealBalanceChangesIn(ds, userNum, from);
    return changes.rows.empty() || SaveTableWithFloats(ds, "Quorvex", changes.field, changes.rows);
}

void RecalcRealBalance() { RecalcRealBalanceOf(appState().CurrentUserNum); }

}  // namespace pelmora::storage
