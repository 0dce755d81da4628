/*
 * Computes account balances and this year's and month's movement counts from the user's ledger and
 * booking rows, and keeps those figures cached in AccountManage rows. walkTable reads one table
 * and hands each accepted row to a visitor as an AccountMovement. ForEachAccountMovement runs it
 * over the ledger table, then the booking table. The Compute functions fold those movements into
 * AccountFigures or AccountTotals, using PeriodBounds built from today. RecalcAccountBalances
 * collects the opening amounts of stale rows, computes all of them in one walk, writes them back
 * only when both tables were read, and saves; MarkAccountsStale sets the flag that makes a row
 * stale.
 */
#include "ledger/account_balance.h"

#include <map>

#include "base/gbk.h"
#include "engine/value.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

// Trims blanks at both ends, then needs one to nine decimal digits: " 42 " gives 42, while "4a",
// "" and "   " give 0.
int AccountIdOfBytes(std::string_view b) {
    size_t i = 0, n = b.size();
    while (i < n && b[i] == ' ') ++i;
    while (n > i && b[n - 1] == ' ') --n;
    // The nine-digit cap keeps id * 10 within int: the largest accepted text, 999999999, fits
    // below 2^31.
    if (i == n || n - i > 9) return 0;
    int id = 0;
    for (; i < n; ++i) {
        if (b[i] < '0' || b[i] > '9') return 0;
        id = id * 10 + (b[i] - '0');
    }
    return id;
}

namespace {

// A value stored as an integer is the id as it stands; stored bytes go through the text rule; any
// other kind, such as an empty or float value, names no account.
int accountIdOfBytes(const Value& v) {
    if (v.isInt()) return int(v.intValue());
    return v.isBytes() ? AccountIdOfBytes(v.bytes()) : 0;
}

// Anything not numeric, such as an empty Money field, counts as 0.
double numberOf(const Value& v) {
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    return 0;
}

// Walks one table's rows of the user; `ledger` skips the opening-balance row.
bool walkTable(const char* table, int userNum, bool ledger,
               const std::function<bool(int)>& wanted,
               const std::function<void(const AccountMovement&)>& visit, bool withTexts) {
    Dataset ds;
    if (!ui::LoadTable(ds, table, storage::UserFilter(userNum))) return false;
    // A load that succeeds but leaves no active dataset has nothing to walk and still counts as a
    // read.
    if (!ds.active()) return true;
    // Type is compared on its stored GBK bytes, so only an exact "收入" is income; the bytes are
    // converted once and kept.
    static const std::string incomeBytes = gbk::fromUnicode(kIncome);
    const int fAccount = ds.fieldIndex("Account"), fType = ds.fieldIndex("Type"),
              fMoney = ds.fieldIndex("Money"), fDate = ds.fieldIndex("RecordDate"),
              fKind = ds.fieldIndex("RecordType"), fId = ds.fieldIndex("RecordID"),
              fSource = withTexts ? ds.fieldIndex("Source") : -1,
              fRemark = withTexts ? ds.fieldIndex("Remark") : -1,
              fTransfer = ds.fieldIndex("TransferID");
    // Without Account, Type or Money the table gives no movements but counts as read; the other
    // columns are optional and give 0 or empty.
    if (fAccount < 0 || fType < 0 || fMoney < 0) return true;
    const int count = ds.recordCount();
    // One movement is reused for every row; the loop sets each field other than kind for every
    // row, so nothing carries over from the row before.
    AccountMovement m;
    m.kind = ledger ? AccountMovement::Kind::Ledger : AccountMovement::Kind::Booking;
    for (int pos = 0; pos < count; ++pos) {
        const int account = accountIdOfBytes(ds.valueAt(pos, fAccount));
        if (account == 0 || (wanted && !wanted(account))) continue;
        // Only in the ledger table is the RecordType 2 row skipped, because the caller supplies
        // the opening amount itself.
        if (ledger && fKind >= 0) {
            const Value kind = ds.valueAt(pos, fKind);
            if (kind.isInt() && kind.intValue() == 2) continue;
        }
        m.account = account;
        const Value type = ds.valueAt(pos, fType);
        m.income = type.isBytes() && type.bytes() == incomeBytes;
        m.money = numberOf(ds.valueAt(pos, fMoney));
        const Value date = fDate >= 0 ? ds.valueAt(pos, fDate) : Value();
        // Only a float date counts as dated; an undated row still moves the balance but falls in
        // neither the year count nor the month count.
        m.dated = date.isFloat();
        m.date = m.dated ? date.floatValue() : 0;
        m.rowId = fId >= 0 ? int(numberOf(ds.valueAt(pos, fId))) : 0;
        const Value source = fSource >= 0 ? ds.valueAt(pos, fSource) : Value();
        m.source = source.isBytes() ? gbk::toUnicode(source.bytes()) : QString();
        const Value remark = fRemark >= 0 ? ds.valueAt(pos, fRemark) : Value();
        m.remark = remark.isBytes() ? gbk::toUnicode(remark.bytes()) : QString();
        m.transferId = fTransfer >= 0 ? int(numberOf(ds.valueAt(pos, fTransfer))) : 0;
        visit(m);
    }
    return true;
}

double dayOf(const QDate& d) { return engine::encodeDate(d.year(), d.month(), d.day()); }

}  // namespace

int AccountIdOfText(const QString& text) {
    return accountIdOfBytes(Value(gbk::fromUnicode(text)));
}

bool ForEachAccountMovement(int userNum, const std::function<bool(int account)>& wanted,
                            const std::function<void(const AccountMovement&)>& visit, bool withTexts) {
    // The booking table is walked even when the ledger read failed, so visit may already have seen
    // rows; the result is false if either read failed.
    const bool ledgerRead = walkTable(kQuorvexTable, userNum, true, wanted, visit, withTexts);
    const bool bookingsRead = walkTable(kTransferDetailTable, userNum, false, wanted, visit, withTexts);
    return ledgerRead && bookingsRead;
}

// QDate::addMonths rolls the year, so when today is in December, nextMonth is January 1 of the
// next year.
PeriodBounds::PeriodBounds(const QDate& today)
    : yearStart(dayOf(QDate(today.year(), 1, 1))),
      nextYear(dayOf(QDate(today.year() + 1, 1, 1))),
      monthStart(dayOf(QDate(today.year(), today.month(), 1))),
      nextMonth(dayOf(QDate(today.year(), today.month(), 1).addMonths(1))) {}

// Example: opening 50, income 100, then payout 30 gives a balance of 120.
void AccountFigures::add(const AccountMovement& m, const PeriodBounds& bounds) {
    balance += m.income ? m.money : -m.money;
    if (!m.dated) return;
    if (bounds.inYear(m.date)) ++yearCount;
    if (bounds.inMonth(m.date)) ++monthCount;
}

AccountFigures ComputeAccountBalance(int userNum, int accountId, double opening, const QDate& today,
                                     bool* ok) {
    const PeriodBounds bounds(today);
    AccountFigures figures;
    figures.balance = opening;
    const bool read = ForEachAccountMovement(
        userNum, [accountId](int a) { return a == accountId; },
        [&](const AccountMovement& m) { figures.add(m, bounds); });
    if (ok) *ok = read;
    return figures;
}

std::optional<std::map<int, AccountFigures>> ComputeAccountBalances(
    int userNum, const std::map<int, double>& openings, const QDate& today) {
    std::map<int, AccountFigures> figures;
    // Each requested account is seeded with its opening, so an account without movements still
    // comes back with that amount.
    for (const auto& [id, opening] : openings) figures[id].balance = opening;
    // With no accounts asked for, no table is read and an empty map is returned as a success.
    if (figures.empty()) return figures;
    const PeriodBounds bounds(today);
    // The wanted filter accepts only seeded ids, so figures[m.account] in the visitor never adds a
    // new entry.
    const bool read = ForEachAccountMovement(
        userNum, [&figures](int a) { return figures.count(a) > 0; },
        [&](const AccountMovement& m) { figures[m.account].add(m, bounds); });
    if (!read) return std::nullopt;
    return figures;
}

AccountTotals ComputeAccountTotals(int userNum, int accountId, const QDate& today) {
    const PeriodBounds bounds(today);
    AccountTotals t;
    // The read result is not returned; the totals hold whatever rows were read.
    ForEachAccountMovement(
        userNum, [accountId](int a) { return a == accountId; },
        [&](const AccountMovement& m) {
            (m.income ? t.totalIncome : t.totalPayout) += m.money;
            if (m.dated && bounds.inYear(m.date)) (m.income ? t.yearIncome : t.yearPayout) += m.money;
            if (m.dated && bounds.inMonth(m.date)) (m.income ? t.monthIncome : t.monthPayout) += m.money;
        });
    return t;
}

bool AccountNeedsRecalc(Dataset& accounts, const QDate& today) {
    return accounts.field("IsReCalcBalance").asInteger() == 1 ||
           accounts.field("ThisYear").asInteger() != today.year() ||
           accounts.field("ThisMonth").asInteger() != today.month();
}

int RecalcAccountBalances(Dataset& accounts, int userNum, const QDate& today) {
    // No open dataset counts as success with nothing done.
    if (!accounts.active()) return 1;
    // The cursor walks every row twice; controls stay disabled until the end so bound widgets do
    // not follow it.
    accounts.disableControls();
    // -1 when empty; only a positive id is located again at the end.
    const int current = accounts.isEmpty() ? -1 : accounts.field("RecordID").asInteger();
    std::map<int, double> openings;
    // First pass: only rows that need it give their Money as the opening amount.
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        if (AccountNeedsRecalc(accounts, today))
            openings.emplace(accounts.field("RecordID").asInteger(),
                             accounts.field("Money").asCurrency());
    }
    const std::optional<std::map<int, AccountFigures>> computed =
        ComputeAccountBalances(userNum, openings, today);
    bool saved = false;
    // Figures from a ledger read in part are never written.
    if (computed) {
        const std::map<int, AccountFigures>& stale = *computed;
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const auto it = stale.find(accounts.field("RecordID").asInteger());
            // Rows that did not need recomputing are left as they are.
            if (it == stale.end()) continue;
            accounts.edit();
            accounts.field("Balance").setAsCurrency(it->second.balance);
            accounts.field("ThisYearTimes").setAsInteger(it->second.yearCount);
            accounts.field("ThisMonthTimes").setAsInteger(it->second.monthCount);
            accounts.field("IsReCalcBalance").setAsInteger(0);
            accounts.field("ThisYear").setAsInteger(today.year());
            accounts.field("ThisMonth").setAsInteger(today.month());
            accounts.post();
        }
        // The table is saved even when no row was edited, for example when no row was stale.
        saved = ui::SaveTable(accounts, kAccountTable);
    }
    if (current > 0) accounts.locate("RecordID", Value(current));
    accounts.enableControls();
    return saved ? 1 : 0;
}

bool MarkAccountsStale(int userNum, const std::vector<int>& accountIds) {
    Dataset accounts;
    if (!ui::LoadTable(accounts, kAccountTable, storage::UserFilter(userNum)))
        return false;
    // Nothing loaded: no account to mark, which counts as success.
    if (!accounts.active()) return true;
    bool changed = false;
    for (int id : accountIds) {
        // Ids of 0 or below, and ids not among the user's loaded accounts, are skipped.
        if (id <= 0 || !accounts.locate("RecordID", Value(id))) continue;
        accounts.edit();
        accounts.field("IsReCalcBalance").setAsInteger(1);
        accounts.post();
        changed = true;
    }
    // The table is written only when some row was marked; otherwise the result is true without a
    // write.
    return !changed || ui::SaveTable(accounts, kAccountTable);
}

}  // namespace pelmora::ledger
