/*
 * Moves money between a securities account and its bank account and keeps the linked records in
 * step. PlanStockTransfer checks the tables, the user's accounts and the known balance. For money
 * taken out, it uses RemainingPrincipal and SplitTransfer to split the amount into the principal
 * still paid in and the rest. PostStockTransfer then writes the journal row, the bank-side
 * booking, the transfer row and the refreshed balances in one unit of work. Each transfer row
 * links its journal row (StockHistoryID), its bank booking (TransferID) and its income entry
 * (FinanceID), and DeleteStockTransfer and MoveStockTransferOfJournalRow follow these links to
 * remove or redate them.
 */
#include "securities/stock_transfer.h"

#include <algorithm>
#include <cmath>

#include "ledger/account_balance.h"
#include "ledger/ledger_book.h"
#include "ledger/transfers.h"
#include "platform/format.h"
#include "securities/stock_accounts.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;

namespace {

const QString kStockTransferDeleteFailed =
    QStringLiteral("资金转帐没有删除：数据文件写入失败，各帐户没有改变。");

using storage::UserFilter;

// An inactive dataset gives an empty list; rows whose TransferType is neither direction's text are
// skipped.
std::vector<PastTransfer> pastTransfers(Dataset& transfers) {
    std::vector<PastTransfer> out;
    if (!transfers.active()) return out;
    for (transfers.first(); !transfers.eof(); transfers.next()) {
        const QString type = transfers.field("TransferType").asString();
        if (type != TransferTypeOf(TransferDirection::In) &&
            type != TransferTypeOf(TransferDirection::Out))
            continue;
        PastTransfer p;
        p.recordId = transfers.field("RecordID").asInteger();
        p.direction = type == TransferTypeOf(TransferDirection::In) ? TransferDirection::In
                                                                    : TransferDirection::Out;
        p.money = transfers.field("Money").asCurrency();
        out.push_back(p);
    }
    return out;
}

// Loads the transfer that `condition` selects into `transfers` when it is the user's: its
// securities account is one of his. (The row's own UserNum may name another user: the rows
// derived from older data carry the number of whoever logged in when they were made.) True when
// the user's transfer is loaded; false when there is none of his (the dataset is then empty);
// none when a table could not be read.
std::optional<bool> loadUsersTransfer(Dataset& transfers, int userNum, const QString& condition) {
    if (!ui::LoadMatchingRows(transfers, kStockTransferTable, condition)) return std::nullopt;
    if (!transfers.active() || transfers.isEmpty()) return false;
    Dataset account;
    // Ownership is judged by the loaded row's securities account, which must be one of the user's
    // accounts.
    if (!ui::LoadMatchingRows(account, kStockAccountTable,
                                   UserFilter(userNum) + QStringLiteral(" And RecordID=%1")
                                                             .arg(transfers.field("StockAccountID")
                                                                      .asInteger())))
        return std::nullopt;
    if (account.active() && !account.isEmpty()) return true;
    // Closing empties the dataset, so a caller cannot act on another user's row.
    transfers.close();
    return false;
}

}  // namespace

QString TransferTypeOf(TransferDirection direction) {
    // These texts are also what pastTransfers matches, so a row's TransferType decides its
    // direction.
    return direction == TransferDirection::In ? QStringLiteral("转入") : QStringLiteral("转出");
}

QString CheckTransferAmount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return kAmountEmpty;
    bool number = false;
    const double value = t.toDouble(&number);
    // Checked before the sign: "0" gives kAmountZero.
    if (number && std::isfinite(value) && MoneyUnits(value) == 0) return kAmountZero;
    // "abc" or "-5" gives kAmountNotPositive.
    if (!number || !std::isfinite(value) || value < 0) return kAmountNotPositive;
    return {};
}

double RemainingPrincipal(std::vector<PastTransfer> transfers) {
    // The stable sort replays the transfers in RecordID order, whatever order the dataset gave
    // them in.
    std::stable_sort(
        transfers.begin(), transfers.end(),
        [](const PastTransfer& a, const PastTransfer& b) { return a.recordId < b.recordId; });
    MoneySum principal;
    for (const PastTransfer& p : transfers) {
        const int64_t money = MoneyUnits(p.money);
        // An outgoing transfer takes off at most the principal left, so the principal never drops
        // below 0. Example: in 1000, out 300, out 900, in 200 gives 1000, then 700, then 0 (the
        // 900 is capped at 700), then 200.
        if (p.direction == TransferDirection::In)
            principal.add(money);
        else
            principal.subtract(
                std::clamp<int64_t>(money, 0, std::max<int64_t>(principal.units(), 0)));
    }
    return MoneyOfUnits(principal.units());
}

TransferSplit SplitTransfer(TransferDirection direction, double amount, double principal) {
    // An incoming transfer is all principal, with nothing over.
    if (direction == TransferDirection::In) return {amount, 0};
    const int64_t total = MoneyUnits(amount);
    // Example: taking out 1000 with principal 700 gives 700 covered and 300 over; with principal
    // 1500 all 1000 is covered. A negative principal counts as 0.
    const int64_t covered = std::clamp<int64_t>(MoneyUnits(principal), 0, total);
    return {MoneyOfUnits(covered), MoneyOfUnits(total - covered)};
}

QString BankSideRemark(TransferDirection direction, const QString& accountName) {
    return direction == TransferDirection::In
               ? QStringLiteral("帐户转帐转证券帐户(") + accountName + QStringLiteral(")")
               : QStringLiteral("帐户转帐从证券帐户(") + accountName + QStringLiteral(")转入");
}

QString PlanStockTransfer(int userNum, const StockTransferRequest& request,
                          StockTransferPlan& plan) {
    const storage::DataFile* file = storage::containerDataSet();
    for (const char* table :
         {kStockAccountTable, kStockHistoryTable, kStockTransferTable, ledger::kTransferDetailTable,
          ledger::kQuorvexTable, ledger::kAccountTable})
        if (!file || !file->hasTable(table)) return kNoTransferTables;
    Dataset account;
    // A failed read reports missing tables, while no matching row of the user's gives
    // kNoSuchStockAccount.
    if (!ui::LoadMatchingRows(
            account, kStockAccountTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(request.stockAccountId)))
        return kNoTransferTables;
    if (!account.active() || account.isEmpty()) return kNoSuchStockAccount;
    const int bank = account.field("BankAcountID").asInteger();
    Dataset banks;
    if (!ui::LoadMatchingRows(
            banks, ledger::kAccountTable,
            UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(bank)))
        return kNoTransferTables;
    // The bank account must have an id above 0 and belong to the same user.
    if (bank <= 0 || !banks.active() || banks.isEmpty()) return kNoBankAccount;
    // An account whose balance was never computed has nothing known to take out.
    if (request.direction == TransferDirection::Out && account.field("Balance").isNull())
        return kNoMoneyToMoveOut;
    Dataset transfers;
    // Filtered by account alone, so rows that carry another UserNum still count toward the
    // principal.
    if (!ui::LoadMatchingRows(transfers, kStockTransferTable,
                                   QStringLiteral("StockAccountID=%1").arg(request.stockAccountId)))
        return kNoTransferTables;
    // The plan is filled only after every check passes, so `plan` is untouched whenever a message
    // is returned.
    plan.request = request;
    plan.userNum = userNum;
    plan.bankAccountId = bank;
    plan.accountName = account.field("AcountName").asString();
    const double principal = RemainingPrincipal(pastTransfers(transfers));
    plan.split = SplitTransfer(request.direction, request.amount, principal);
    return {};
}

std::optional<PostedStockTransfer> PostStockTransfer(const StockTransferPlan& plan, int incomeId) {
    const StockTransferRequest& r = plan.request;
    const bool in = r.direction == TransferDirection::In;
    PostedStockTransfer posted;
    const bool offered = plan.split.profit > 0;
    const bool withIncome = offered && incomeId > 0;
    // Example: taking out 1000 split into 700 and 300 with incomeId 0 declines the income, so the
    // bank booking is the full 1000.
    posted.incomeDeclined = offered && !withIncome;
    // Money without an income entry goes back to the bank with the principal.
    posted.bankPart = posted.incomeDeclined ? r.amount : plan.split.bankPart;
    const bool saved = ui::SaveInOneUnit(
        [&] {
            Dataset journal;
            // The journal row is written first so that its id can be stored in the transfer row.
            if (!LoadJournalForAppend(journal)) return false;
            JournalEntry e;
            e.stockAccountId = r.stockAccountId;
            e.kind = in ? JournalKind::TransferIn : JournalKind::TransferOut;
            e.date = r.date;
            e.amount = r.amount;
            e.accountText = QString::number(plan.bankAccountId);
            posted.historyId = AppendJournalRow(journal, plan.userNum, e);
            if (!ui::SaveTable(journal, kStockHistoryTable)) return false;

            // There is no bank booking when the bank part is zero units, as when the whole
            // outgoing amount is booked as income; bookingId then stays 0.
            if (MoneyUnits(posted.bankPart) > 0) {
                ledger::SecuritiesBooking b;
                b.account = plan.bankAccountId;
                b.date = r.date;
                // Money into the securities account is booked as the bank account's payout, and
                // money out of it as the bank account's income.
                b.type = in ? ledger::kPayout : ledger::kIncome;
                b.money = posted.bankPart;
                b.remark = BankSideRemark(r.direction, plan.accountName);
                posted.bookingId = ledger::AddSecuritiesBooking(b);
                if (posted.bookingId <= 0) return false;
            }

            // FinanceID is the income entry's id, 0 when income was offered but declined, and −1
            // when there was nothing over the principal.
            posted.financeId = withIncome ? incomeId : offered ? 0 : -1;
            // Type is 3 with an income entry and a bank booking, 2 with an income entry only, and
            // 1 without an income entry.
            posted.type = posted.financeId > 0 ? (posted.bookingId > 0 ? 3 : 2) : 1;

            Dataset transfers;
            if (!LoadTableForAppend(transfers, kStockTransferTable)) return false;
            transfers.append();
            transfers.field("UserNum").setAsInteger(plan.userNum);
            transfers.field("StockAccountID").setAsInteger(r.stockAccountId);
            transfers.field("TransferDate").setAsDate(r.date);
            transfers.field("TransferType").setAsString(TransferTypeOf(r.direction));
            transfers.field("Money").setAsCurrency(r.amount);
            transfers.field("TransferID").setAsInteger(posted.bookingId);
            transfers.field("StockHistoryID").setAsInteger(posted.historyId);
            transfers.field("FinanceID").setAsInteger(posted.financeId);
            transfers.field("Remark").setAsString(r.remark);
            transfers.field("Type").setAsInteger(posted.type);
            transfers.post();
            posted.transferId = transfers.field("RecordID").asInteger();
            // The securities balance is refreshed from its journal, then the bank account is
            // marked stale; any false fails the unit with kStockTransferSaveFailed.
            return ui::SaveTable(transfers, kStockTransferTable) &&
                   StoreStockAccountBalance(plan.userNum, r.stockAccountId) &&
                   ledger::MarkAccountsStale(plan.userNum, {plan.bankAccountId});
        },
        kStockTransferSaveFailed);
    if (!saved) return std::nullopt;
    return posted;
}

bool DeleteStockTransfer(int userNum, int transferId, const QDate& today) {
    Dataset transfers;
    // An unreadable table and a transfer that is not the user's both return false with nothing
    // changed.
    if (!loadUsersTransfer(transfers, userNum, QStringLiteral("RecordID=%1").arg(transferId))
             .value_or(false))
        return false;
    const int stockAccountId = transfers.field("StockAccountID").asInteger();
    const int bookingId = transfers.field("TransferID").asInteger();
    const int financeId = transfers.field("FinanceID").asInteger();
    const int historyId = transfers.field("StockHistoryID").asInteger();
    return ui::SaveInOneUnit(
        [&] {
            // The transfer row goes first, then what it links to; a link id of 0 or below
            // (FinanceID is 0 or −1 when no income entry was written) is skipped.
            transfers.del();
            if (!ui::SaveTable(transfers, kStockTransferTable)) return false;
            if (bookingId > 0 && !ledger::DeleteSecuritiesBooking(bookingId)) return false;
            if (financeId > 0 && !ledger::DeleteLedgerEntries(userNum, {financeId}, today).ok)
                return false;
            if (historyId > 0) {
                Dataset journal;
                // The journal row is looked up under the user's filter, and a missing row is not
                // an error.
                if (!ui::LoadMatchingRows(
                        journal, kStockHistoryTable,
                        UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(historyId)))
                    return false;
                if (journal.active() && !journal.isEmpty()) {
                    journal.del();
                    if (!ui::SaveTable(journal, kStockHistoryTable)) return false;
                }
            }
            // The balance is recomputed last, once the journal row is gone.
            return StoreStockAccountBalance(userNum, stockAccountId);
        },
        kStockTransferDeleteFailed);
}

bool MoveStockTransferOfJournalRow(int userNum, int historyId, const QDate& date) {
    Dataset transfers;
    // The owner as the journal's delete check finds it (JournalOwnerOf).
    const std::optional<bool> owned =
        loadUsersTransfer(transfers, userNum, QStringLiteral("StockHistoryID=%1").arg(historyId));
    // A failed read gives false; when the user has no transfer for this journal row there is
    // nothing to move, which counts as success.
    if (!owned) return false;
    if (!*owned) return true;
    const int bookingId = transfers.field("TransferID").asInteger();
    // The date is written only when it is null or different, so an unchanged transfer is not saved
    // again.
    if (transfers.field("TransferDate").isNull() ||
        transfers.field("TransferDate").asDate() != date) {
        transfers.edit();
        transfers.field("TransferDate").setAsDate(date);
        transfers.post();
        if (!ui::SaveTable(transfers, kStockTransferTable)) return false;
    }
    // The bank booking, when there is one, is moved to the same date.
    return bookingId <= 0 || ledger::MoveSecuritiesBooking(bookingId, date);
}

}  // namespace pelmora::securities
