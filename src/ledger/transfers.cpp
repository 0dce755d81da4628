/*
 * Writes transfers between two of the current user's accounts, and the securities bank-side
 * booking rows, into the TransferInfo and TransferDetail tables. Each public writer runs its table
 * work inside inOneUnit, so the transfer row, its booking rows and the MarkAccountsStale call
 * succeed or fail together. writeTransfer fills a TransferInfo row and writeBooking fills a
 * TransferDetail row; the callers only position the datasets, append or edit, and post. Transfer
 * bookings carry the transfer's RecordID in TransferID, while securities bookings carry TransferID
 * 0; changeSecuritiesBooking and DeleteTransferOfBooking use that difference to tell them apart.
 */
#include "ledger/transfers.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "engine/dataset.h"
#include "ledger/account_balance.h"
#include "ledger/name_lookups.h"
#include "platform/seams.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

namespace {

// Read on every call, so each write uses the user that is current at that moment.
int currentUser() { return appState().CurrentUserNum; }

QString userFilter() { return storage::UserFilter(currentUser()); }

// The one writer of a booking row's fields.
void writeBooking(Dataset& ds, int transferId, double money, const QDateTime& date, int account,
                  const QString& type, const QString& remark) {
    // Takes UserNum from the current user, not from any record, so the booking rows of
    // AddTransfers belong to the current user even when a record names another UserNum.
    ds.field("UserNum").setAsInteger(currentUser());
    ds.field("TransferID").setAsInteger(transferId);
    ds.field("Money").setAsCurrency(money);
    ds.field("RecordDate").setAsQDateTime(date);
    // An account of 0 or below is stored as an empty text rather than "0".
    ds.field("Account").setAsString(account > 0 ? QString::number(account) : QString());
    ds.field("Type").setAsString(type);
    ds.field("Source").setAsString(QStringLiteral("转帐"));
    ds.field("RecordType").setAsInteger(4);
    ds.field("Remark").setAsString(remark);
}

// Transfers book the full date and time of the record; TransferInfo keeps only the date (see
// writeTransfer).
void writeBooking(Dataset& ds, int transferId, const TTransferRecord& r, int account,
                  const QString& type, const QString& remark) {
    writeBooking(ds, transferId, r.Money, r.TransferDate, account, type, remark);
}

void writeTransfer(Dataset& ds, const TTransferRecord& r) {
    ds.field("SourceAccount").setAsInteger(r.SourceAccount);
    ds.field("DestAccount").setAsInteger(r.DestAccount);
    ds.field("TransferDate").setAsDate(r.TransferDate.date());
    ds.field("Money").setAsCurrency(r.Money);
    ds.field("Remark").setAsString(r.Remark);
}

// Every public writer below goes through this helper, and it passes the same failure text each
// time.
bool inOneUnit(const std::function<bool()>& work) { return ui::SaveInOneUnit(work, kTransferSaveFailed); }

}  // namespace

// The order decides which message wins. Source 0 and target 0 are equal, so they give the
// same-account message, not the missing-source one. An amount of 3 with source 5 and target 0
// gives the missing-target message.
QString CheckTransferInput(int sourceAccount, int destAccount, std::optional<double> amount) {
    if (sourceAccount == destAccount) return kSameAccountMessage;
    if (sourceAccount <= 0) return kNoSourceMessage;
    if (destAccount <= 0) return kNoTargetMessage;
    if (!amount || *amount == 0) return kZeroAmountMessage;
    return {};
}

QString AccountAliasById(int accountId) { return AccountAliasOf(accountId); }

QString TransferRemarkOf(int sourceAccount, int destAccount) {
    return QStringLiteral("帐户转帐:") + AccountAliasById(sourceAccount) + QStringLiteral("-->") +
           AccountAliasById(destAccount);
}

// A single-record call of AddTransfers, so both paths write rows the same way. Nothing saved gives
// an empty vector, which becomes 0.
int AddTransfer(const TTransferRecord& r) {
    const std::vector<int> ids = AddTransfers({r});
    return ids.empty() ? 0 : ids.front();
}

std::vector<int> AddTransfers(const std::vector<TTransferRecord>& records) {
    std::vector<int> ids;
    if (records.empty()) return ids;
    // Caches one remark per (source, target) pair, so ten transfers from account 2 to account 7
    // look up the two aliases only once.
    std::map<std::pair<int, int>, QString> remarks;
    // A set, so an account used by several transfers is passed to MarkAccountsStale only once.
    std::set<int> accounts;
    const bool saved = inOneUnit([&] {
        Dataset transfers;
        // Loaded without a filter so that each new row stays in view and shows its id.
        if (!ui::LoadTable(transfers, kTransferInfoTable, QString()) || !transfers.active())
            return false;
        Dataset bookings;
        // The filter matches no row, so the dataset starts empty and only receives the new
        // bookings.
        if (!ui::LoadTable(bookings, kTransferDetailTable, QStringLiteral(" 1>2 ")) ||
            !bookings.active())
            return false;
        for (const TTransferRecord& r : records) {
            transfers.append();
            transfers.field("UserNum").setAsInteger(r.UserNum);
            writeTransfer(transfers, r);
            transfers.post();
            // Read after post, once the new row has its RecordID; the two booking rows then link
            // to it through TransferID.
            const int transferId = transfers.field("RecordID").asInteger();
            ids.push_back(transferId);
            const auto key = std::make_pair(r.SourceAccount, r.DestAccount);
            auto remark = remarks.find(key);
            if (remark == remarks.end())
                remark = remarks.emplace(key, TransferRemarkOf(r.SourceAccount, r.DestAccount)).first;
            bookings.append();
            writeBooking(bookings, transferId, r, r.SourceAccount, kPayout, remark->second);
            bookings.post();
            bookings.append();
            writeBooking(bookings, transferId, r, r.DestAccount, kIncome, remark->second);
            bookings.post();
            accounts.insert(r.SourceAccount);
            accounts.insert(r.DestAccount);
        }
        // The tables are saved in this order, and the marks come last. The && stops at the first
        // failure, and the lambda then returns false to inOneUnit.
        return ui::SaveTable(transfers, kTransferInfoTable) &&
               ui::SaveTable(bookings, kTransferDetailTable) &&
               MarkAccountsStale(currentUser(), std::vector<int>(accounts.begin(), accounts.end()));
    });
    // When the unit of work failed, the ids gathered in the loop name rows that were never stored,
    // so they are dropped.
    if (!saved) ids.clear();
    return ids;
}

bool ChangeTransfer(int transferId, const TTransferRecord& r) {
    // Built before the unit of work starts, from the new accounts, so both rewritten bookings get
    // the new remark.
    const QString remark = TransferRemarkOf(r.SourceAccount, r.DestAccount);
    return inOneUnit([&] {
        Dataset transfers;
        if (!ui::LoadTable(transfers, kTransferInfoTable, userFilter()) || !transfers.active() ||
            !transfers.locate("RecordID", Value(transferId)))
            return false;
        transfers.edit();
        writeTransfer(transfers, r);
        transfers.post();
        // The TransferInfo row is saved before the bookings are read. A false return from here on
        // still ends the whole unit of work.
        if (!ui::SaveTable(transfers, kTransferInfoTable)) return false;

        Dataset bookings;
        if (!ui::LoadTable(bookings, kTransferDetailTable,
                                userFilter() + QStringLiteral(" And TransferID=%1").arg(transferId)))
            return false;
        // Starts with the new accounts. The loop then adds the old account of each rewritten row,
        // so a change from A→B to A→C marks A, C, A and B.
        std::vector<int> marks{r.SourceAccount, r.DestAccount};
        bool payoutDone = false, incomeDone = false;
        // Only the first 支出 row and the first 收入 row are rewritten. Any later row of the same type
        // is skipped, and so is a row of another type. Each rewritten row keeps its own Type.
        for (bookings.first(); bookings.active() && !bookings.eof(); bookings.next()) {
            const QString type = bookings.field("Type").asString();
            const bool payout = type == kPayout && !payoutDone;
            const bool income = type == kIncome && !incomeDone;
            if (!payout && !income) continue;
            marks.push_back(AccountIdOfText(bookings.field("Account").asString()));
            bookings.edit();
            writeBooking(bookings, transferId, r, payout ? r.SourceAccount : r.DestAccount, type,
                         remark);
            bookings.post();
            (payout ? payoutDone : incomeDone) = true;
        }
        // An inactive bookings dataset (for example a transfer without booking rows) skips the
        // save but still marks the new accounts.
        return (!bookings.active() || ui::SaveTable(bookings, kTransferDetailTable)) &&
               MarkAccountsStale(currentUser(), marks);
    });
}

bool DeleteTransfer(int transferId) {
    return inOneUnit([&] {
        Dataset transfers;
        if (!ui::LoadTable(transfers, kTransferInfoTable, userFilter()) || !transfers.active())
            return false;
        // A missing TransferInfo row does not stop the work: booking rows with that TransferID are
        // still deleted below.
        if (transfers.locate("RecordID", Value(transferId))) {
            transfers.del();
            if (!ui::SaveTable(transfers, kTransferInfoTable)) return false;
        }
        Dataset bookings;
        if (!ui::LoadTable(bookings, kTransferDetailTable,
                                userFilter() + QStringLiteral(" And TransferID=%1").arg(transferId)))
            return false;
        std::vector<int> marks;
        // Deletes from the end until the dataset is empty, and records each row's account before
        // that row goes.
        while (bookings.active() && !bookings.isEmpty()) {
            bookings.last();
            marks.push_back(AccountIdOfText(bookings.field("Account").asString()));
            bookings.del();
        }
        return (!bookings.active() || ui::SaveTable(bookings, kTransferDetailTable)) &&
               MarkAccountsStale(currentUser(), marks);
    });
}

int AddSecuritiesBooking(const SecuritiesBooking& b) {
    int id = 0;
    const bool saved = inOneUnit([&] {
        Dataset bookings;
        // Holds none of the stored rows; unfiltered, so the new row stays in view with its id.
        if (!ui::LoadMatchingRows(bookings, kTransferDetailTable, QStringLiteral("RecordID<0")) ||
            !bookings.active() || !bookings.setFiltered(false))
            return false;
        bookings.append();
        // The transfer id is 0, which marks the row as a securities booking. The booking is dated
        // at midnight of the given date.
        writeBooking(bookings, 0, b.money, QDateTime(b.date, QTime(0, 0)), b.account, b.type, b.remark);
        bookings.post();
        // Read after post, when the new row has its RecordID. The outer id stays 0 unless the unit
        // of work succeeds.
        id = bookings.field("RecordID").asInteger();
        return ui::SaveTable(bookings, kTransferDetailTable) &&
               MarkAccountsStale(currentUser(), {b.account});
    });
    return saved ? id : 0;
}

namespace {

// Changes the current user's securities booking row `bookingId` with `change` (which deletes or
// edits and posts it), saves the table and marks the row's account, in one unit of work. A row
// that is not there, or that is a booking of a transfer between two accounts (not the securities
// side's), is left alone. False when the table could not be read or written.
bool changeSecuritiesBooking(int bookingId, const std::function<bool(Dataset&)>& change) {
    return inOneUnit([&] {
        Dataset bookings;
        if (!ui::LoadMatchingRows(
                bookings, kTransferDetailTable,
                userFilter() + QStringLiteral(" And RecordID=%1").arg(bookingId)))
            return false;
        // A row that is missing counts as success and saves nothing.
        if (!bookings.active() || bookings.isEmpty()) return true;
        // Rows that belong to a transfer between two accounts are left alone and reported as
        // success.
        if (bookings.field("TransferID").asInteger() != 0) return true;
        // Read before change() runs, because a delete removes the row whose account must be
        // marked.
        const int account = AccountIdOfText(bookings.field("Account").asString());
        // change() returns false when there is nothing to alter, so nothing is saved or marked and
        // the result is still true.
        if (!change(bookings)) return true;
        return ui::SaveTable(bookings, kTransferDetailTable) &&
               MarkAccountsStale(currentUser(), {account});
    });
}

}  // namespace

bool DeleteSecuritiesBooking(int bookingId) {
    return changeSecuritiesBooking(bookingId, [](Dataset& bookings) {
        bookings.del();
        return true;
    });
}

bool MoveSecuritiesBooking(int bookingId, const QDate& date) {
    return changeSecuritiesBooking(bookingId, [&](Dataset& bookings) {
        engine::Field when = bookings.field("RecordDate");
        const QDateTime was = when.isNull() ? QDateTime() : when.asQDateTime();
        // The row is already on that date, so nothing is edited. A row with no date is always
        // moved.
        if (was.isValid() && was.date() == date) return false;
        bookings.edit();
        // A row at 14:30 stays at 14:30 on the new date; a row with no valid time gets midnight.
        when.setAsQDateTime(QDateTime(date, was.isValid() ? was.time() : QTime(0, 0)));
        bookings.post();
        return true;
    });
}

BookingDeleteResult DeleteTransferOfBooking(int bookingId) {
    // This lookup runs outside any unit of work. Only the DeleteTransfer call below writes
    // anything.
    Dataset bookings;
    if (!ui::LoadTable(bookings, kTransferDetailTable, userFilter()) || !bookings.active() ||
        !bookings.locate("RecordID", Value(bookingId)))
        return BookingDeleteResult::NotFound;
    const int transferId = bookings.field("TransferID").asInteger();
    // TransferID 0 marks the bank side of a securities transfer, which is not deleted here; the
    // user gets a warning instead.
    if (transferId == 0) {
        platform::prompter().warning(kSecuritiesSideMessage);
        return BookingDeleteResult::SecuritiesSide;
    }
    return DeleteTransfer(transferId) ? BookingDeleteResult::Deleted : BookingDeleteResult::Failed;
}

}  // namespace pelmora::ledger
