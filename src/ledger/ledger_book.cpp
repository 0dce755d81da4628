#include "ledger/ledger_book.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <set>

#include "engine/id_set.h"
#include "ledger/account_balance.h"
#include "ledger/running_balance.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

namespace {

using storage::UserFilter;

bool inOneUnit(const std::function<bool()>& work) { return ui::SaveInOneUnit(work, kLedgerSaveFailed); }

// The names of the user's accounts and members by RecordID, for the display copies: each table
// is read once, when a row first needs a name of it, however many rows are written.
class DisplayNames {
public:
    explicit DisplayNames(int userNum) : userNum_(userNum) {}
    QString account(int id) { return nameOf(accounts_, kAccountTable, "AccountAlias", id); }
    QString member(int id) { return nameOf(members_, "FamilyMember", "MemberName", id); }

private:
    struct Names {
        bool loaded = false;
        QHash<int, QString> byId;
    };
    QString nameOf(Names& names, const char* table, const char* nameField, int id) {
        if (id <= 0) return {};
        if (!names.loaded) {
            names.loaded = true;
            Dataset ds;
            if (ui::LoadTable(ds, table, UserFilter(userNum_)) && ds.active())
                for (ds.first(); !ds.eof(); ds.next())
                    names.byId.insert(ds.field("RecordID").asInteger(),
                                      ds.field(nameField).asString());
        }
        return names.byId.value(id);
    }

    int userNum_;
    Names accounts_;
    Names members_;
};

// Loads the user's ledger rows (only they are held: every operation here works on one user's
// rows); false when the table could not be read or does not exist.
bool loadLedger(Dataset& ds, int userNum, const QString& more = {}) {
    QString filter = UserFilter(userNum);
    if (!more.isEmpty()) filter += QStringLiteral(" And ") + more;
    return ui::LoadMatchingRows(ds, kQuorvexTable, filter) && ds.active();
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// How far before a recomputation's first day its load looks for the row the running total
// goes on from.
constexpr int kLookBackDays = 31;

// Loads, once each, what the recomputation of the user's balances from `from` on needs: his rows
// from a few weeks before that day on into `ds`, which usually hold the row the running total goes
// on from; when they hold none before the day, the balance of the last of his other rows (all
// older; one without a date counting as the earliest), read from them without keeping them, is
// `carried` (empty when he has none).
bool loadForRecalcFrom(Dataset& ds, int userNum, const QDate& from, std::optional<double>& carried) {
    carried.reset();
    const QString recent = QStringLiteral("RecordDate >= '%1'").arg(dateText(from.addDays(-kLookBackDays)));
    if (!loadLedger(ds, userNum, recent)) return false;
    if (BalanceBefore(ds, userNum, from)) return true;
    // The complement of the first load: it holds the rows whose date is empty or no number too,
    // which pass no comparison.
    Dataset earlier;
    if (loadLedger(earlier, userNum, QStringLiteral("Not (%1)").arg(recent)))
        carried = BalanceBefore(earlier, userNum, from);
    return true;
}

bool markAccounts(int userNum, const std::set<int>& ids) {
    std::vector<int> list;
    for (int id : ids)
        if (id > 0) list.push_back(id);
    return list.empty() || MarkAccountsStale(userNum, list);
}

// Recomputes the user's balances from `from` (in full when invalid) on `ds`, which shows every
// ledger row of the user, and saves the rows and the balances together.
// Gives the current row, posted, its RecordID as OrderNum when that is empty and asked for.
void numberRow(Dataset& ds, OrderNumbering numbering) {
    if (numbering != OrderNumbering::FromRecordId || !ds.field("OrderNum").isNull()) return;
    ds.edit();
    ds.field("OrderNum").setAsInteger(ds.field("RecordID").asInteger());
    ds.post();
}

// Saves the dataset's rows with the balances they change, recomputed from `from` on (in full when
// invalid): the balances of rows it holds as stored are written where the rows lie.
bool saveWithBalances(Dataset& ds, int userNum, const QDate& from = QDate(),
                      std::optional<double> carried = std::nullopt) {
    return ui::Saved(SaveRecalculatedRealBalance(ds, userNum, from, carried));
}

}  // namespace

RecordKind RecordKindOf(Dataset& quorvex) {
    const engine::Field f = quorvex.field("RecordType");
    if (f.isNull()) return RecordKind::Ordinary;
    const int v = f.asInteger();
    return v == 2 ? RecordKind::Opening : v == 3 ? RecordKind::Adjustment : RecordKind::Ordinary;
}

namespace {

// WriteLedgerRow, with the names of accounts and members taken from `names`.
void writeLedgerRow(Dataset& ds, int userNum, const LedgerEntry& e, DisplayNames& names) {
    const int accountBefore = AccountIdOfText(ds.field("Account").asString());
    ds.field("UserNum").setAsInteger(userNum);
    if (e.date.isValid()) ds.field("RecordDate").setAsDate(e.date);
    else ds.field("RecordDate").clear();
    ds.field("Type").setAsString(e.type);
    if (e.money) ds.field("Money").setAsCurrency(*e.money);
    else ds.field("Money").clear();
    ds.field("Source").setAsString(e.source);
    if (e.happenTypeNum > 0) ds.field("HappenTypeNum").setAsInteger(e.happenTypeNum);
    else ds.field("HappenTypeNum").clear();
    ds.field("Remark").setAsString(e.remark);
    ds.field("Account").setAsString(e.account > 0 ? QString::number(e.account) : QString());
    if (e.familyMember > 0) ds.field("FamilyMemberNum").setAsInteger(e.familyMember);
    else ds.field("FamilyMemberNum").clear();
    for (int i = 0; i < 5; ++i)
        ds.field("CustomField" + std::to_string(i + 1)).setAsString(e.customFields[i]);
    // The stored copies: only the row's own direction is written.
    const double money = e.money.value_or(0);
    const bool income = e.type == kIncome;
    ds.field(income ? "Income" : "PayOut").setAsCurrency(money);
    // A payout of 0 is +0 here too: a negative zero would show as "-0.00".
    ds.field("banlance").setAsCurrency(income || money == 0 ? money + 0.0 : -money);
    // An account the user no longer has keeps the name the row was saved with.
    const QString accountName = e.account > 0 ? names.account(e.account) : e.unlinkedAccountName;
    if (!accountName.isEmpty() || e.account <= 0 || e.account != accountBefore)
        ds.field("AccountName").setAsString(accountName);
    ds.field("FamilyMemberName")
        .setAsString(e.familyMember > 0 ? names.member(e.familyMember) : e.unlinkedMemberName);
}

}  // namespace

void WriteLedgerRow(Dataset& ds, int userNum, const LedgerEntry& e) {
    DisplayNames names(userNum);
    writeLedgerRow(ds, userNum, e, names);
}

bool RecalcRunningBalance(int userNum) { return ui::LoadedAndSaved(RecalcRealBalanceOf(userNum)); }

double SumAccountOpeningAmounts(int userNum) {
    Dataset ds;
    if (!ui::LoadTable(ds, kAccountTable, UserFilter(userNum)) || !ds.active()) return 0;
    double sum = 0;
    for (ds.first(); !ds.eof(); ds.next()) sum += ds.field("Money").asFloat();
    return sum;
}

bool EnsureOpeningBalanceRow(int userNum, const QDate& today) {
    Dataset ds;
    if (!loadLedger(ds, userNum, QStringLiteral("RecordType=2"))) return false;
    if (!ds.isEmpty()) return false;
    const double opening = SumAccountOpeningAmounts(userNum);
    return inOneUnit([&] {
        ds.append();
        ds.field("UserNum").setAsInteger(userNum);
        ds.field("RecordDate").setAsDate(today);
        ds.field("Type").setAsString(kIncome);
        ds.field("Source").setAsString(kOpeningSource);
        ds.field("Remark").setAsString(kOpeningRemark);
        ds.field("Money").setAsCurrency(opening);
        ds.field("RecordType").setAsInteger(int(RecordKind::Opening));
        ds.post();
        return ui::SaveTable(ds, kQuorvexTable) && RecalcRunningBalance(userNum);
    });
}

std::vector<int> AddLedgerEntries(int userNum, const std::vector<LedgerEntry>& entries, OrderNumbering numbering) {
    std::vector<int> ids;
    if (entries.empty()) return ids;
    QDate earliest;
    bool undated = false;
    for (const LedgerEntry& e : entries) {
        if (!e.date.isValid()) undated = true;
        else if (!earliest.isValid() || e.date < earliest) earliest = e.date;
    }
    // Every new row must stay in the view, current after its post and showing the id its save
    // gave it: a row without a date passes no date condition, so then the table is shown whole.
    Dataset ds;
    std::optional<double> carried;
    if (undated) {
        earliest = QDate(1899, 12, 30);
        if (!ui::LoadTable(ds, kQuorvexTable, QString()) || !ds.active()) return ids;
    } else if (!loadForRecalcFrom(ds, userNum, earliest, carried)) {
        return ids;
    }
    std::set<int> accounts;
    DisplayNames names(userNum);
    const bool ok = inOneUnit([&] {
        for (const LedgerEntry& e : entries) {
            ds.append();
            writeLedgerRow(ds, userNum, e, names);
            ds.post();  // gives the row its RecordID
            numberRow(ds, numbering);
            ids.push_back(ds.field("RecordID").asInteger());
            accounts.insert(e.account);
        }
        // The new rows and the balances they change go out in one save.
        return saveWithBalances(ds, userNum, earliest, carried) && markAccounts(userNum, accounts);
    });
    if (!ok) ids.clear();
    return ids;
}

bool ChangeLedgerEntry(int userNum, int recordId, const LedgerEntry& entry, OrderNumbering numbering) {
    Dataset ds;
    if (!loadLedger(ds, userNum) || !ds.locate("RecordID", Value(recordId))) return false;
    std::set<int> accounts{AccountIdOfText(ds.field("Account").asString()), entry.account};
    return inOneUnit([&] {
        ds.edit();
        WriteLedgerRow(ds, userNum, entry);
        ds.post();
        numberRow(ds, numbering);
        return saveWithBalances(ds, userNum) && markAccounts(userNum, accounts);
    });
}

DeleteResult DeleteLedgerEntries(int userNum, const std::vector<int>& recordIds, const QDate& today) {
    DeleteResult result;
    result.recomputedFrom = today;
    Dataset ds;
    if (!loadLedger(ds, userNum)) {
        result.ok = false;
        return result;
    }
    std::set<int> accounts;
    std::vector<int> deleted;  // ascending once found
    // RecordID is a 32-bit number: its bits are the key.
    engine::IdSet wanted;
    for (int id : recordIds) wanted.insert(uint32_t(id));
    result.ok = inOneUnit([&] {
        // One walk over the user's rows finds the selected ones, and they go in one pass.
        const int fId = ds.fieldIndex("RecordID"), fKind = ds.fieldIndex("RecordType"),
                  fDate = ds.fieldIndex("RecordDate"), fAccount = ds.fieldIndex("Account");
        std::vector<int> doomed;
        // The earliest day so far as stored: only an earlier one is decoded.
        double earliest = engine::encodeDate(today.year(), today.month(), today.day());
        for (int pos = 0; pos < ds.recordCount(); ++pos) {
            const engine::Row& row = *ds.rowAt(pos);
            const int id = int(row.intAt(fId));
            if (row.isNull(fId) || !wanted.count(uint32_t(id))) continue;
            if (!row.isNull(fKind) && row.intAt(fKind) == int(RecordKind::Opening)) continue;
            int y = 0, m = 0, d = 0;
            if (const double day = row.isNull(fDate) ? earliest : row.floatAt(fDate);
                day < earliest && engine::decodeDate(day, y, m, d)) {
                earliest = day;
                result.recomputedFrom = QDate(y, m, d);
            }
            accounts.insert(row.isNull(fAccount) ? 0 : AccountIdOfBytes(row.bytesAt(fAccount)));
            doomed.push_back(pos);
            deleted.push_back(id);
        }
        std::sort(deleted.begin(), deleted.end());
        ds.deleteRows(std::move(doomed));
        if (!saveWithBalances(ds, userNum, result.recomputedFrom)) return false;
        if (!deleted.empty()) {
            // The line items of the deleted entries go with them.
            Dataset details;
            if (!ui::LoadTable(details, kBalanceDetailTable, QString())) return false;
            if (details.active()) {
                const int fEntry = details.fieldIndex("BalanceID");
                std::vector<int> items;
                for (int pos = 0; pos < details.recordCount(); ++pos) {
                    const Value entry = details.valueAt(pos, fEntry);
                    if (entry.isInt() && std::binary_search(deleted.begin(), deleted.end(), int(entry.intValue())))
                        items.push_back(pos);
                }
                if (!items.empty()) {
                    details.deleteRows(std::move(items));
                    if (!ui::SaveTable(details, kBalanceDetailTable)) return false;
                }
            }
        }
        return markAccounts(userNum, accounts);
    });
    result.deleted = result.ok ? int(deleted.size()) : 0;
    return result;
}

double BookBalanceOn(int userNum, const QDate& day) {
    Dataset ds;
    if (!loadLedger(ds, userNum, QStringLiteral("RecordDate <= '%1'").arg(dateText(day)))) return 0;
    ds.setIndexFieldNames("RecordDate;RecordID");
    if (ds.isEmpty()) return 0;
    ds.last();
    return ds.field("RealBalance").asFloat();
}

QDate EarliestOtherEntryDate(int userNum, const QDate& today) {
    Dataset ds;
    if (!loadLedger(ds, userNum, QStringLiteral("(RecordType<>2)"))) return today;
    // The smallest date in one pass; the ledger's order is not needed. A cell that holds no date
    // (NaN or a number out of range, from a damaged file) counts as no date.
    const int date = ds.fieldIndex("RecordDate");
    QDate earliest;
    for (int pos = 0; pos < ds.recordCount(); ++pos) {
        const engine::Row& row = *ds.rowAt(pos);
        int y = 0, m = 0, d = 0;
        if (row.isNull(date) || !engine::decodeDate(row.floatAt(date), y, m, d)) continue;
        if (const QDate day(y, m, d); !earliest.isValid() || day < earliest) earliest = day;
    }
    return earliest.isValid() ? earliest : today;
}

bool ChangeOpeningRow(int userNum, const QDate& date, std::optional<double> money, const QDate& today) {
    if (!date.isValid() || date > EarliestOtherEntryDate(userNum, today)) {
        platform::prompter().information(kOpeningTooLate);
        return false;
    }
    Dataset ds;
    if (!loadLedger(ds, userNum, QStringLiteral("RecordType=2")) || ds.isEmpty()) return false;
    return inOneUnit([&] {
        ds.first();
        ds.edit();
        ds.field("RecordDate").setAsDate(date);
        if (money) ds.field("Money").setAsCurrency(*money);
        else ds.field("Money").clear();
        ds.post();
        return ui::SaveTable(ds, kQuorvexTable) && RecalcRunningBalance(userNum);
    });
}

int AdjustBalance(int userNum, const QDate& date, double actual, int account, const QDate& today) {
    const double diff = actual - BookBalanceOn(userNum, date);
    Dataset ds;
    if (!ui::LoadTable(ds, kQuorvexTable, QString()) || !ds.active()) return 0;
    int id = 0;
    const bool ok = inOneUnit([&] {
        ds.append();
        ds.field("UserNum").setAsInteger(userNum);
        ds.field("RecordDate").setAsDate(date);
        ds.field("Source").setAsString(kAdjustSource);
        ds.field("RecordType").setAsInteger(int(RecordKind::Adjustment));
        ds.field("Type").setAsString(diff > 0 ? kIncome : kPayout);
        ds.field("Money").setAsCurrency(diff > 0 ? diff : -diff);
        ds.field("Remark").setAsString(dateText(today) + kAdjustSource);
        ds.field("Account").setAsString(account > 0 ? QString::number(account) : QString());
        ds.post();
        id = ds.field("RecordID").asInteger();
        // The account's cached balance must take the adjustment in: mark it.
        return saveWithBalances(ds, userNum) && markAccounts(userNum, {account});
    });
    return ok ? id : 0;
}

const std::vector<MarkColour>& MarkColours() {
    static const std::vector<MarkColour> colours{
        {QStringLiteral("黑色"), QStringLiteral("clBlack"), QColor(0x00, 0x00, 0x00)},
        {QStringLiteral("蓝色"), QStringLiteral("clBlue"), QColor(0x00, 0x00, 0xFF)},
        {QStringLiteral("蓝绿"), QStringLiteral("clAqua"), QColor(0x00, 0xFF, 0xFF)},
        {QStringLiteral("鲜绿"), QStringLiteral("clLime"), QColor(0x00, 0xFF, 0x00)},
        {QStringLiteral("粉红"), QStringLiteral("clFuchsia"), QColor(0xFF, 0x00, 0xFF)},
        {QStringLiteral("红色"), QStringLiteral("clRed"), QColor(0xFF, 0x00, 0x00)},
        {QStringLiteral("黄色"), QStringLiteral("clYellow"), QColor(0xFF, 0xFF, 0x00)},
        {QStringLiteral("白色"), QStringLiteral("clWhite"), QColor(0xFF, 0xFF, 0xFF)},
        {QStringLiteral("深蓝"), QStringLiteral("clNavy"), QColor(0x00, 0x00, 0x80)},
        {QStringLiteral("青色"), QStringLiteral("clTeal"), QColor(0x00, 0x80, 0x80)},
        {QStringLiteral("绿色"), QStringLiteral("clGreen"), QColor(0x00, 0x80, 0x00)},
        {QStringLiteral("紫色"), QStringLiteral("clPurple"), QColor(0x80, 0x00, 0x80)},
        {QStringLiteral("深红"), QStringLiteral("clMaroon"), QColor(0x80, 0x00, 0x00)},
        {QStringLiteral("深黄"), QStringLiteral("clOlive"), QColor(0x80, 0x80, 0x00)},
        {QStringLiteral("深灰"), QStringLiteral("clGray"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("银色"), QStringLiteral("clSilver"), QColor(0xC0, 0xC0, 0xC0)},
    };
    return colours;
}

QColor ColourOfMark(const QString& recordColor) {
    const QString name = recordColor.trimmed();
    for (const MarkColour& c : MarkColours())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.colour;
    bool ok = false;
    const uint value = name.startsWith(u'$') ? name.mid(1).toUInt(&ok, 16) : name.toUInt(&ok, 10);
    // The toolkit keeps colours as 00BBGGRR.
    if (ok) return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    return QColor(0x00, 0xFF, 0xFF);
}

namespace {
bool editRow(int recordId, const std::function<void(Dataset&)>& change) {
    Dataset ds;
    if (!ui::LoadTable(ds, kQuorvexTable, QStringLiteral("RecordID=%1").arg(recordId)) ||
        !ds.active() || ds.isEmpty())
        return false;
    ds.first();
    ds.edit();
    change(ds);
    ds.post();
    return ui::SaveTable(ds, kQuorvexTable);
}
}  // namespace

bool SetRowMark(int recordId, std::optional<QString> colourName) {
    return editRow(recordId, [&](Dataset& ds) {
        ds.field("Flag").setAsInteger(1);
        if (colourName) ds.field("RecordColor").setAsString(*colourName);
    });
}

bool ClearRowMark(int recordId) {
    return editRow(recordId, [](Dataset& ds) { ds.field("Flag").setAsInteger(0); });
}

bool UpdateHasDetailFlag(int recordId) {
    Dataset details;
    bool has = false;
    if (ui::LoadTable(details, kBalanceDetailTable, QStringLiteral("BalanceID=%1").arg(recordId)) &&
        details.active())
        has = !details.isEmpty();
    return editRow(recordId, [&](Dataset& ds) { ds.field("HasDetail").setAsInteger(has ? 1 : 0); });
}

LedgerHooks& ledgerHooks() {
    static LedgerHooks hooks;
    return hooks;
}

}  // namespace pelmora::ledger
