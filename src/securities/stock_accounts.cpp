/*
 * Reads and writes the securities tables as free functions over local Datasets, each loading only
 * the rows a filter selects. The journal writer appends into a dataset opened empty by
 * LoadTableForAppend. Balances come from sumByAccount, which adds Money per account in MoneySum
 * units and serves both the full recalc and the single-account store. The reference checks load
 * each referring table with a narrow filter and report the first that has a row, turning a read
 * failure into Unreadable so callers refuse instead of deleting.
 */
#include "securities/stock_accounts.h"

#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::Value;

namespace {

using storage::UserFilter;

// Whether the user's rows of a table matching `more` exist: none when the table could not be read.
// A data file without the table has none.
std::optional<bool> anyRow(const char* table, const QString& filter) {
    Dataset ds;
    // nullopt only when the load itself fails; a dataset left inactive after a good load counts as
    // having no rows.
    if (!ui::LoadMatchingRows(ds, table, filter)) return std::nullopt;
    return ds.active() && !ds.isEmpty();
}

}  // namespace

// ---------------------------------------------------------------- the journal's rows

bool LoadTableForAppend(Dataset& ds, const char* table, const char* keyField) {
    // The filter keyField<0 matches no stored row; setFiltered(false) then turns filtering off so
    // a row appended later is not hidden by that filter. Any of the three steps failing gives
    // false.
    return ui::LoadMatchingRows(ds, table,
                                     QString::fromLatin1(keyField) + QStringLiteral("<0")) &&
           ds.active() && ds.setFiltered(false);
}

bool LoadJournalForAppend(Dataset& journal) { return LoadTableForAppend(journal, kStockHistoryTable); }

int AppendJournalRow(Dataset& journal, int userNum, const JournalEntry& e) {
    journal.append();
    journal.field("UserNum").setAsInteger(userNum);
    journal.field("StockAcountID").setAsInteger(e.stockAccountId);
    journal.field("StockAcount").setAsString(e.accountText);
    journal.field("HistoryType").setAsString(HistoryTypeOf(e.kind));
    // Each optional value is written only when present, so an unset date, price, count, commission
    // or charge leaves its field null instead of 0.
    if (e.date.isValid()) journal.field("StockDate").setAsDate(e.date);
    journal.field("Money").setAsCurrency(SignedMoneyOf(e.kind, e.amount));
    journal.field("StockType").setAsString(e.stockType);
    journal.field("StockCode").setAsString(e.stockCode);
    journal.field("StockName").setAsString(e.stockName);
    if (e.price) journal.field("StockPrice").setAsCurrency(*e.price);
    if (e.count) journal.field("StockCount").setAsInteger(*e.count);
    if (e.commission) journal.field("Commision").setAsCurrency(*e.commission);
    if (e.charge) journal.field("Charge").setAsCurrency(*e.charge);
    journal.field("Remark").setAsString(e.remark);
    journal.post();
    // Read after post, once the new row's key is in place.
    return journal.field("RecordID").asInteger();
}

// ---------------------------------------------------------------- balances

namespace {

// Σ Money per StockAcountID over the rows the journal dataset shows, in ten-thousandths.
std::map<int, int64_t> sumByAccount(Dataset& journal) {
    std::map<int, int64_t> out;
    // An inactive journal, or one without either field, gives an empty map, which callers read as
    // a balance of 0 for every account.
    if (!journal.active()) return out;
    const int account = journal.fieldIndex("StockAcountID");
    const int money = journal.fieldIndex("Money");
    if (account < 0 || money < 0) return out;
    // MoneySum keeps each total in whole ten-thousandths; units are copied out only after all rows
    // are added.
    std::map<int, MoneySum> sums;
    const int rows = journal.recordCount();
    // Rows of one account usually follow each other: remember the last sum touched.
    int lastId = 0;
    MoneySum* last = nullptr;
    for (int pos = 0; pos < rows; ++pos) {
        const engine::Row& row = *journal.rowAt(pos);
        // Rows without an account are skipped; a row with an account but null Money still creates
        // that account's entry with sum 0.
        if (row.isNull(account)) continue;
        const int id = int(row.intAt(account));
        // std::map keeps element addresses valid while other keys are inserted, so last stays
        // usable across the loop; the null start forces a lookup on the first row even for id 0.
        if (!last || id != lastId) {
            last = &sums[id];
            lastId = id;
        }
        if (!row.isNull(money)) last->addMoney(row.floatAt(money));
    }
    for (const auto& [id, sum] : sums) out[id] = sum.units();
    return out;
}

}  // namespace

std::optional<std::map<int, double>> StockJournalBalances(int userNum) {
    Dataset journal;
    if (!ui::LoadMatchingRows(journal, kStockHistoryTable, UserFilter(userNum)))
        return std::nullopt;
    std::map<int, double> balances;
    // Units turn back into money only after the whole sum is formed.
    for (const auto& [id, units] : sumByAccount(journal)) balances[id] = MoneyOfUnits(units);
    return balances;
}

bool RecalcStockAccountBalances(Dataset& accounts, int userNum) {
    // An inactive dataset counts as done, since there are no rows to update.
    if (!accounts.active()) return true;
    const std::optional<std::map<int, double>> balances = StockJournalBalances(userNum);
    if (!balances) return false;
    // A pending row is ended first so the loop starts from browse state.
    accounts.postOrDrop();
    // Taken before the loop moves the cursor; an empty list gives 0 and later ends on the first
    // row.
    const int current = accounts.isEmpty() ? 0 : accounts.field("RecordID").asInteger();
    // Bound controls are held still while the cursor walks every row, and are enabled again only
    // after the current row is restored.
    accounts.disableControls();
    const engine::Field id = accounts.field("RecordID");
    engine::Field balance = accounts.field("Balance");
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        const auto it = balances->find(id.asInteger());
        const double sum = it == balances->end() ? 0.0 : it->second;
        // Compared exactly: a stored 100.50 against a sum of 100.50 skips the row, while a null
        // Balance is always written, even when the sum is 0.
        if (!balance.isNull() && balance.asCurrency() == sum) continue;
        accounts.edit();
        balance.setAsCurrency(sum);
        accounts.post();
    }
    if (current > 0)
        accounts.locate("RecordID", Value(current));
    else
        accounts.first();
    accounts.enableControls();
    if (ui::SaveTable(accounts, kStockAccountTable)) return true;
    // Balances that could not be stored are not shown as stored, nor saved by a later change.
    storage::DiscardUnsaved(accounts, kStockAccountTable);
    return false;
}

bool StoreStockAccountBalance(int userNum, int stockAccountId) {
    Dataset accounts;
    if (!ui::LoadMatchingRows(
            accounts, kStockAccountTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(stockAccountId)))
        return false;
    // No such account counts as success, since there is nothing to store.
    if (!accounts.active() || accounts.isEmpty()) return true;
    Dataset journal;
    if (!ui::LoadMatchingRows(
            journal, kStockHistoryTable,
            UserFilter(userNum) + QStringLiteral(" And StockAcountID=%1").arg(stockAccountId)))
        return false;
    // The journal is already narrowed to this account, so the map holds at most this one id; an
    // account without rows gives 0.
    const std::map<int, int64_t> sums = sumByAccount(journal);
    const auto it = sums.find(stockAccountId);
    const double sum = it == sums.end() ? 0.0 : MoneyOfUnits(it->second);
    engine::Field balance = accounts.field("Balance");
    // An unchanged balance is not written or saved.
    if (!balance.isNull() && balance.asCurrency() == sum) return true;
    accounts.edit();
    balance.setAsCurrency(sum);
    accounts.post();
    return ui::SaveTable(accounts, kStockAccountTable);
}

// ---------------------------------------------------------------- what refers to what

StockAccountUse StockAccountUseOf(int userNum, int stockAccountId) {
    // Holding movements are matched on the account alone, and StockTransfer uses its own field
    // name, StockAccountID, instead of the user filter.
    const QString ofAccount = QStringLiteral("StockAcountID=%1").arg(stockAccountId);
    const QString ofUser = UserFilter(userNum) + QStringLiteral(" And ") + ofAccount;
    const struct {
        const char* table;
        QString filter;
        StockAccountUse use;
    } checks[] = {
        {kStockHistoryTable, ofUser, StockAccountUse::Journal},
        {kStockHoldTable, ofUser, StockAccountUse::Holdings},
        {kFundHoldTable, ofUser, StockAccountUse::Holdings},
        // Movements carry no user; account ids are unique over all users.
        {kStockHoldDetailTable, ofAccount, StockAccountUse::Holdings},
        {kStockTransferTable, QStringLiteral("StockAccountID=%1").arg(stockAccountId),
         StockAccountUse::Transfers},
    };
    // Tables are checked in list order and the first one that has a row or cannot be read decides:
    // an account named in both the journal and transfers reports Journal, and a later table's read
    // failure shows only when every earlier table is clear.
    for (const auto& c : checks) {
        const std::optional<bool> found = anyRow(c.table, c.filter);
        if (!found) return StockAccountUse::Unreadable;
        if (*found) return c.use;
    }
    return StockAccountUse::Unused;
}

JournalOwner JournalOwnerOf(int userNum, int historyId) {
    Dataset row;
    if (!ui::LoadMatchingRows(
            row, kStockHistoryTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(historyId)))
        return JournalOwner::Unreadable;
    if (!row.active() || row.isEmpty()) return JournalOwner::None;
    const std::optional<bool> transfer =
        anyRow(kStockTransferTable, QStringLiteral("StockHistoryID=%1").arg(historyId));
    if (!transfer) return JournalOwner::Unreadable;
    if (*transfer) return JournalOwner::Transfer;
    const std::optional<bool> movement =
        anyRow(kStockHoldDetailTable, QStringLiteral("HistoryID=%1").arg(historyId));
    if (!movement) return JournalOwner::Unreadable;
    if (*movement) return JournalOwner::Holding;
    // An unknown HistoryType, a kind that is not a fund kind, or a StockType giving holding id 0
    // leaves the row to the journal alone.
    const std::optional<JournalKind> kind = JournalKindOf(row.field("HistoryType").asString());
    const int holdingId = FundHoldingIdOf(row.field("StockType").asString());
    if (!kind || !IsFundKind(*kind) || holdingId == 0) return JournalOwner::None;
    // A fund row belongs to its holding while that holding is there; once the holding was
    // redeemed in full and deleted, the row is the journal's alone.
    const std::optional<bool> holding = anyRow(
        kFundHoldTable, UserFilter(userNum) +
                            QStringLiteral(" And RecordID=%1 And StockAcountID=%2 And StockCode=")
                                .arg(holdingId)
                                .arg(row.field("StockAcountID").asInteger()) +
                            storage::QuotedFilterText(row.field("StockCode").asString()));
    if (!holding) return JournalOwner::Unreadable;
    return *holding ? JournalOwner::Fund : JournalOwner::None;
}

QString JournalOwnerMessage(JournalOwner owner) {
    switch (owner) {
        case JournalOwner::None:
            return {};
        case JournalOwner::Transfer:
            return kJournalOfTransfer;
        case JournalOwner::Holding:
            return kJournalOfHolding;
        case JournalOwner::Fund:
            return kJournalOfFund;
        case JournalOwner::Unreadable:
            return kJournalUnreadable;
    }
    // Reached only with a value outside the enum, which gets no message.
    return {};
}

}  // namespace pelmora::securities
