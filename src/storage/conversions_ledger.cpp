// Upgrades of the ledger "Quorvex" from its older layouts and versions, and its creation with
// the opening row.

#include <cmath>
#include <map>
#include <set>

#include "base/gbk.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_check.h"

namespace pelmora::storage::tablecheck {

namespace {

const std::string kLedger = "Quorvex";

Value gbkText(const QString& text) { return Value(gbk::fromUnicode(text)); }

const QString kIncome = QStringLiteral("收入");
const QString kOpeningSource = QStringLiteral("开户");
const QString kOpeningRemark = QStringLiteral("开户时初始结余额");
const QString kOldOpeningRemark = QStringLiteral("开户时初始节余额");

double todayNumber() {
    const QDate d = platform::clock().today();
    return engine::encodeDate(d.year(), d.month(), d.day());
}

// One field of every row of a loaded table by the row's RecordID (the first row of an id wins).
std::map<int64_t, Value> columnById(Dataset& ds, std::string_view key, std::string_view field) {
    std::map<int64_t, Value> out;
    if (!ds.active()) return out;
    for (ds.first(); !ds.eof(); ds.next())
        if (const auto id = idOf(valueOf(ds, key))) out.emplace(*id, valueOf(ds, field));
    return out;
}

// The opening row of a user: an income of 0 from "开户", record type 2. It comes first in the
// user's ledger, so its running balance is its own amount, 0.
void appendOpeningRow(Dataset& ledger, int* next, double dayNumber, int user) {
    if (next)
        appendNumbered(ledger, *next);
    else
        ledger.append();
    ledger.field("RecordDate").setAsDateTime(dayNumber);
    ledger.field("Type").setAsString(kIncome);
    ledger.field("Source").setAsString(kOpeningSource);
    ledger.field("Remark").setAsString(kOpeningRemark);
    ledger.field("Money").setAsFloat(0);
    ledger.field("RealBalance").setAsFloat(0);
    ledger.field("RecordType").setAsInteger(2);
    ledger.field("UserNum").setAsInteger(user);
    ledger.post();
}

// Rows of a table whose field names an old ledger row are pointed at its new number, which
// goes into `pointedAt` when one is given; a table the data file lacks is left alone.
void repoint(const std::map<int64_t, int64_t>& newIdOf, const std::string& fileType,
             const char* field, std::set<int64_t>* pointedAt) {
    Dataset ds;
    if (!loadAll(ds, fileType)) return;
    const int f = ds.field(field).index();
    for (ds.first(); !ds.eof(); ds.next()) {
        const auto old = idOf(ds.fieldAt(f).value());
        const auto it = old ? newIdOf.find(*old) : newIdOf.end();
        if (it == newIdOf.end()) continue;
        ds.edit();
        ds.fieldAt(f).setAsInteger(it->second);
        ds.post();
        if (pointedAt) pointedAt->insert(it->second);
    }
    save(ds, fileType);
}

// The stock transfers' ledger rows (FinanceID) and the line items' entries (BalanceID) follow
// renumbered ledger rows; the new numbers of entries with line items go into `withDetail`.
void repointLedgerReferences(const std::map<int64_t, int64_t>& newIdOf,
                             std::set<int64_t>* withDetail) {
    repoint(newIdOf, "StockTransfer", "FinanceID", nullptr);
    repoint(newIdOf, "BalanceDetail", "BalanceID", withDetail);
}

// Records, for every rebuilt row, the stored row's number and its new one.
void collectNewIds(RebuildRules& rules, std::map<int64_t, int64_t>& newIdOf) {
    rules.afterPost = [&newIdOf](Dataset& s, Dataset& r, int) {
        if (const auto old = idOf(valueOf(s, "RecordID")))
            newIdOf.emplace(*old, r.field("RecordID").asInteger());
    };
}

// The ledger without OldRecordID: rebuilt in date order with its amounts split into income and
// payout, display copies of account and member, the legacy custom fields and the running
// balance; line items and stock transfers follow the new numbers.
void convertFirstLayout(TDM_Main& dm) {
    Dataset stored;
    if (!loadAll(stored, kLedger) || hasField(stored, "OldRecordID")) return;
    orderBy(stored, "RecordDate;RecordID");

    Dataset accounts, members, custom;
    // Missing or unreadable (noted for the user), a table only leaves the copies of its names empty.
    (void)loadAll(accounts, "AccountManage");
    (void)loadAll(members, "FamilyMember");
    (void)loadAll(custom, "FinanceCustom");
    const auto aliasOf = columnById(accounts, "RecordID", "AccountAlias");
    const auto memberOf = columnById(members, "RecordID", "MemberName");
    std::map<int64_t, int> customRowOf;  // FinanceID -> 1-based position in `custom`
    if (custom.active())
        for (custom.first(); !custom.eof(); custom.next())
            if (const auto id = idOf(valueOf(custom, "FinanceID")))
                customRowOf.emplace(*id, custom.recNo());

    bool hasOpening = false;
    double firstDate = todayNumber();
    bool firstDateSet = false;
    for (stored.first(); !stored.eof(); stored.next()) {
        if (valueOf(stored, "Source") == gbkText(kOpeningSource)) hasOpening = true;
        const Value d = valueOf(stored, "RecordDate");
        if (!firstDateSet && d.isFloat()) {
            firstDate = d.floatValue() - 1;
            firstDateSet = true;
        }
    }

    const bool storedOrderNum = hasField(stored, "OrderNum");
    std::map<int64_t, int64_t> newIdOf;
    double running = 0;
    RebuildRules rules;
    if (stored.isEmpty() || !hasOpening)
        rules.leading = [&](Dataset& r, int& next) { appendOpeningRow(r, &next, firstDate, 1); };
    rules.beforePost = [&](Dataset& s, Dataset& r, int) {
        const double money = r.field("Money").asFloat();
        const bool income = r.field("Type").asString() == kIncome;
        if (income) {
            r.field("Income").setAsFloat(money);
            r.field("banlance").setAsFloat(money);
        } else {
            r.field("PayOut").setAsFloat(money);
            r.field("banlance").setAsFloat(money == 0 ? 0.0 : -money);
        }
        r.field("OldRecordID").setValue(valueOf(s, "RecordID"));
        if (const auto account = idOf(valueOf(s, "Account"))) {
            const auto it = aliasOf.find(*account);
            if (it != aliasOf.end()) r.field("AccountName").setValue(it->second);
        }
        if (const auto member = idOf(valueOf(s, "FamilyMemberNum"))) {
            const auto it = memberOf.find(*member);
            if (it != memberOf.end()) r.field("FamilyMemberName").setValue(it->second);
        }
        if (const auto old = idOf(valueOf(s, "RecordID"))) {
            const auto it = customRowOf.find(*old);
            if (it != customRowOf.end()) {
                custom.setRecNo(it->second);
                for (int i = 1; i <= 5; ++i)
                    r.field("CustomField" + std::to_string(i))
                        .setValue(valueOf(custom, "Field" + std::to_string(i)));
            }
        }
        if (!r.field("Money").isNull()) running += income ? money : -money;
        r.field("RealBalance").setAsFloat(running);
        if (r.field("RecordType").isNull()) r.field("RecordType").setAsInteger(1);
        if (r.field("UserNum").isNull()) r.field("UserNum").setAsInteger(1);
        if (!storedOrderNum || isEmpty(valueOf(s, "OrderNum")))
            r.field("OrderNum").setAsInteger(r.field("RecordID").asInteger());
    };
    collectNewIds(rules, newIdOf);
    Dataset& ledger = rebuild(dm, kLedger, stored, rules);

    inUnit([&] {
        std::set<int64_t> withDetail;
        repointLedgerReferences(newIdOf, &withDetail);
        if (!withDetail.empty())
            for (ledger.first(); !ledger.eof(); ledger.next())
                if (withDetail.count(ledger.field("RecordID").asInteger())) {
                    ledger.edit();
                    ledger.field("HasDetail").setAsInteger(1);
                    ledger.post();
                }
        save(ledger, kLedger);
    });
}

// Version 1.0: empty users and record types become 1 (then version 1.1); version 1.1: the old
// spelling of the opening remark is corrected (then version 1.2). A step that fails leaves the
// table and its version as they were.
void convertEarlyVersions() {
    // change() edits the current row when it needs to.
    const auto step = [](const std::function<void(Dataset&)>& change, const QString& raised) {
        try {
            inUnit([&] {
                Dataset ds;
                if (!loadAll(ds, kLedger)) throw EngineError("unreadable");
                for (ds.first(); !ds.eof(); ds.next()) change(ds);
                save(ds, kLedger);
                setFileVersion(kLedger, raised);
            });
        } catch (const EngineError&) {
        }
    };
    if (fileVersionOf(kLedger) == QLatin1String("1.0"))
        step(
            [](Dataset& ds) {
                for (const char* name : {"UserNum", "RecordType"})
                    if (ds.field(name).isNull()) {
                        if (ds.state() != Dataset::State::Edit) ds.edit();
                        ds.field(name).setAsInteger(1);
                    }
                ds.post();
            },
            QStringLiteral("1.1"));
    if (fileVersionOf(kLedger) == QLatin1String("1.1"))
        step(
            [](Dataset& ds) {
                if (ds.field("Remark").asString() != kOldOpeningRemark) return;
                ds.edit();
                ds.field("Remark").setAsString(kOpeningRemark);
                ds.post();
            },
            QStringLiteral("1.2"));
}

// Versions that sort before "1.17" as text: the current user's entries without a category
// number get the number of his category of the entry's name; then version 1.3. A failure
// leaves the table and its version as they were.
void fillCategoryNumbers() {
    const QString version = fileVersionOf(kLedger);
    if (version == QLatin1String("1.3") || !(version < QLatin1String("1.17"))) return;
    try {
        inUnit([&] {
            const int user = currentUser();
            Dataset categories;
            std::map<std::string, int64_t> categoryOf;
            if (loadForUser(categories, "HappenType", user))
                for (categories.first(); !categories.eof(); categories.next()) {
                    const Value name = valueOf(categories, "TypeName");
                    if (name.isBytes())
                        categoryOf.emplace(name.bytes(), categories.field("RecordID").asInteger());
                }
            Dataset ds;
            if (!loadForUser(ds, kLedger, user)) throw EngineError("unreadable");
            for (ds.first(); !ds.eof(); ds.next()) {
                if (!ds.field("HappenTypeNum").isNull()) continue;
                const Value source = ds.field("Source").value();
                const auto it =
                    source.isBytes() ? categoryOf.find(source.bytes()) : categoryOf.end();
                if (it == categoryOf.end()) continue;
                ds.edit();
                ds.field("HappenTypeNum").setAsInteger(it->second);
                ds.post();
            }
            save(ds, kLedger);
            setFileVersion(kLedger, QStringLiteral("1.3"));
        });
    } catch (const EngineError&) {
    }
}

// The ledger without `marker`: rebuilt in date order, so its rows are renumbered; the stock
// transfers and line items that name its rows follow, in the same unit of work.
void renumberWhenLacking(TDM_Main& dm, std::string_view marker) {
    Dataset stored;
    if (!loadAll(stored, kLedger) || hasField(stored, marker)) return;
    orderBy(stored, "RecordDate");
    std::map<int64_t, int64_t> newIdOf;
    RebuildRules rules;
    collectNewIds(rules, newIdOf);
    Dataset& ledger = rebuild(dm, kLedger, stored, rules);
    inUnit([&] {
        repointLedgerReferences(newIdOf, nullptr);
        save(ledger, kLedger);
    });
}

}  // namespace

void convertQuorvex(TDM_Main& dm) {
    if (!file().hasTable(kLedger)) return;
    convertFirstLayout(dm);
    convertEarlyVersions();
    renumberWhenLacking(dm, "FamilyMemberNum");
    fillCategoryNumbers();
    renumberWhenLacking(dm, "Flag");
}

void createLedger(TDM_Main& dm, const TableDef& def) {
    if (file().hasTable(def.fileType)) return;
    inUnit([&] {
        ensureTable(dm, def);
        Dataset& ledger = dm.datasetOf(def.fileType);
        const AppState& s = appState();
        appendOpeningRow(ledger, nullptr, todayNumber(), s.LoggedIn ? s.CurrentUserNum : 1);
        save(ledger, def.fileType);
    });
}

}  // namespace pelmora::storage::tablecheck
