/*
 * Keeps one user's securities journal for one chosen account. showAccount loads the rows, and
 * refresh reloads them while keeping the current row. removeCurrent deletes a row that no other
 * record owns. A date change runs beginDateEdit, then acceptDateEdit or cancelDateEdit. RecID is
 * computed from each row's position, and MoneyAcountCode is looked up in whatever accounts_ holds,
 * matched by StockAcountID.
 */
#include "securities/stock_journal.h"

#include "platform/seams.h"
#include "securities/fund_operations.h"
#include "securities/stock_accounts.h"
#include "securities/stock_transfer.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::Value;

StockJournal::StockJournal(int userNum) : userNum_(userNum) {
    journal_.addCalculatedField("RecID", engine::FieldType::Integer);
    // RecID is the row's record number in the dataset.
    journal_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    journal_.addLookupField("MoneyAcountCode", engine::FieldType::String, 20, "StockAcountID",
                            &accounts_, "RecordID", "MoneyAcountCode");
}

void StockJournal::showAccount(int stockAccountId) {
    // Negative ids become 0, so accountShown never returns a negative value.
    accountId_ = stockAccountId > 0 ? stockAccountId : 0;
    if (accountId_ == 0) {
        journal_.close();
        return;
    }
    ui::ShowTable(
        journal_, kStockHistoryTable,
        storage::UserFilter(userNum_) + QStringLiteral(" And StockAcountID=%1").arg(accountId_));
    // The StockDate order is set only when the load succeeded.
    if (journal_.active()) journal_.setIndexFieldNames("StockDate");
}

void StockJournal::refresh() {
    // Reloading in Edit or Insert would drop the date being typed, so refresh does nothing then.
    if (journal_.state() == Dataset::State::Edit || journal_.state() == Dataset::State::Insert)
        return;
    // Taken before the reload, since showAccount replaces the rows.
    const int current = currentId();
    showAccount(accountId_);
    if (!journal_.active()) return;
    // Falls back to the first row when no row was current or that row is gone.
    if (current <= 0 || !journal_.locate("RecordID", Value(current))) journal_.first();
}

int StockJournal::currentId() {
    if (!journal_.active() || journal_.isEmpty()) return 0;
    return journal_.field("RecordID").asInteger();
}

bool StockJournal::removeCurrent() {
    const int id = currentId();
    if (id == 0) return false;
    // Ownership is checked before the confirmation, so an owned row never asks.
    const JournalOwner owner = JournalOwnerOf(userNum_, id);
    if (owner != JournalOwner::None) {
        platform::prompter().information(JournalOwnerMessage(owner));
        return false;
    }
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return false;
    journal_.del();
    // On a failed save, refresh loads the stored rows again, so the deleted row reappears.
    if (ui::SaveTable(journal_, kStockHistoryTable)) return true;
    // Not saved (the user was told): the row comes back as stored.
    refresh();
    return false;
}

bool StockJournal::beginDateEdit() {
    if (currentId() == 0) return false;
    if (journal_.state() == Dataset::State::Browse) journal_.edit();
    return true;
}

bool StockJournal::acceptDateEdit() {
    if (!journal_.active()) return false;
    if (journal_.field("StockDate").isNull()) {
        platform::prompter().information(kTradeDateRequired);
        return false;
    }
    // A fund row's date orders the replay of its holding.
    const int id = currentId();
    // Checked before posting, so a refused date leaves the row in edit state for a retry.
    if (!FundMoveDateAllowed(userNum_, id, journal_.field("StockDate").asDate())) return false;
    if (journal_.state() != Dataset::State::Browse) journal_.post();
    const QDate date = journal_.field("StockDate").asDate();
    // A transfer is one event on both sides: its own row and the bank side's booking move with
    // the journal row, so the bank statement, the transfer history and the journal tell one day.
    return ui::SaveInOneUnit(
        [&] {
            // The steps run in this order and stop at the first one that returns false; a failure
            // is reported with kTradeDateSaveFailed.
            return ui::SaveTable(journal_, kStockHistoryTable) &&
                   RebuildFundHoldingOfRow(userNum_, id) &&
                   MoveStockTransferOfJournalRow(userNum_, id, date);
        },
        kTradeDateSaveFailed);
}

void StockJournal::cancelDateEdit() {
    if (journal_.state() == Dataset::State::Edit) journal_.cancel();
    // Changes still pending after the cancel mean an earlier post was not saved, so the stored
    // rows are loaded again.
    if (journal_.active() && journal_.hasChanges()) refresh();
}

}  // namespace pelmora::securities
