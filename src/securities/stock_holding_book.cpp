/*
 * Keeps three datasets for the holdings window: the user's accounts, the holdings of one account
 * and the movements of one holding. showAccount loads the holdings and then the movements, and
 * reload puts the cursor back after loading again. showMovementsOfCurrent caches by the account
 * and code pair held in movementsAccount_ and movementsCode_. loadHoldings clears that pair so the
 * next call loads again. The calculated holding values use manualPrices_, which is read each time
 * the holdings load.
 */
#include "securities/stock_holding_book.h"

#include "securities/stock_holding.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_lists.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::Value;

// The calculated fields and the lookup field are declared once, before any load, so every later
// open of holdings_ carries them.
StockHoldBook::StockHoldBook(int userNum) : userNum_(userNum) {
    holdings_.addCalculatedField("RecID", engine::FieldType::Integer);
    holdings_.addCalculatedField("NewlyValue", engine::FieldType::Float);
    holdings_.addCalculatedField("Banlance", engine::FieldType::Float);
    // StockAcountName is looked up in accounts_, matching StockAcountID against RecordID and
    // showing AcountName.
    holdings_.addLookupField("StockAcountName", engine::FieldType::String, 40, "StockAcountID",
                             &accounts_, "RecordID", "AcountName");
    holdings_.setOnCalcFields([this](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        // A code without a manual price passes 0, so the value falls back to NewPrice or to 0.
        const auto manual = manualPrices_.constFind(ds.field("StockCode").asString());
        const HoldingValue v = ValueOfHolding(
            ds.field("Count").asInt64(), ds.field("StockHoldCost").asCurrency(),
            ds.field("NewPrice").asCurrency(), manual == manualPrices_.cend() ? 0.0 : *manual);
        ds.field("NewlyValue").setAsFloat(v.marketValue);
        ds.field("Banlance").setAsFloat(v.profit);
    });
    movements_.addCalculatedField("RecID", engine::FieldType::Integer);
    movements_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

void StockHoldBook::loadHoldings(int stockAccountId) {
    // A negative id is treated as 0, which closes both lists.
    accountId_ = stockAccountId > 0 ? stockAccountId : 0;
    // Movements shown until now are stale: the next showMovementsOfCurrent loads them.
    movementsCode_.clear();
    movementsAccount_ = 0;
    if (accountId_ == 0) {
        holdings_.close();
        movements_.close();
        return;
    }
    // A failed read of the manual prices leaves an empty map, not the old one.
    manualPrices_ = LatestStockPrices(userNum_).value_or(QHash<QString, double>{});
    ui::ShowTable(
        holdings_, kStockHoldTable,
        storage::UserFilter(userNum_) + QStringLiteral(" And StockAcountID=%1").arg(accountId_));
    if (holdings_.active()) holdings_.first();
}

void StockHoldBook::showAccount(int stockAccountId) {
    loadHoldings(stockAccountId);
    showMovementsOfCurrent();
}

void StockHoldBook::reload(const QString& code) {
    // The code and the RecordID are captured before loadHoldings replaces the rows they are read
    // from.
    const QString current = code.isEmpty() ? currentCode() : code;
    const int currentId = currentHoldingId();
    loadHoldings(accountId_);
    if (holdings_.active() && !holdings_.isEmpty()) {
        bool found = !current.isEmpty() && holdings_.locate("StockCode", current);
        // When the code is gone, the holding is found again by RecordID. Failing both, the cursor
        // goes to the first row.
        if (!found && currentId > 0) found = holdings_.locate("RecordID", Value(currentId));
        if (!found) holdings_.first();
    }
    showMovementsOfCurrent();
}

void StockHoldBook::showMovementsOfCurrent() {
    // While a holdings row is being edited or inserted nothing changes, and the cached pair is
    // kept.
    if (holdings_.state() == Dataset::State::Edit || holdings_.state() == Dataset::State::Insert)
        return;
    const QString code = currentCode();
    if (code.isEmpty()) {
        movements_.close();
        movementsCode_.clear();
        movementsAccount_ = 0;
        return;
    }
    // The same account and code, still open, skip the reload.
    if (movements_.active() && code == movementsCode_ && accountId_ == movementsAccount_) return;
    movementsCode_ = code;
    movementsAccount_ = accountId_;
    ui::ShowTable(movements_, kStockHoldDetailTable, MovementFilter(accountId_, code));
    if (movements_.active()) {
        movements_.setIndexFieldNames("DetailID");
        // Sorted by DetailID and placed on the last row.
        movements_.last();
    }
}

QString StockHoldBook::currentCode() {
    if (!holdings_.active() || holdings_.isEmpty()) return {};
    return holdings_.field("StockCode").asString();
}

int StockHoldBook::currentHoldingId() {
    if (!holdings_.active() || holdings_.isEmpty()) return 0;
    return holdings_.field("RecordID").asInteger();
}

QuoteResult StockHoldBook::fetchQuoteOfCurrent() {
    const QString code = currentCode();
    if (code.isEmpty()) return {};
    const QuoteResult quote = FetchStockQuote(code);
    if (quote.failed || quote.price <= 0) return quote;
    // The request let the program paint: the list may have moved meanwhile.
    if (currentCode() != code && !holdings_.locate("StockCode", code)) return quote;
    // Any pending edit is posted or dropped before this row is put in edit.
    holdings_.postOrDrop();
    holdings_.edit();
    holdings_.field("NewPrice").setAsCurrency(quote.price);
    holdings_.post();
    // When the save fails, the stored rows are loaded again on the same code.
    if (!ui::SaveTable(holdings_, kStockHoldTable)) reload(code);
    return quote;
}

UndoOutcome StockHoldBook::undoLast() {
    const QString code = currentCode();
    // No current holding, or no movements loaded, means nothing to undo and no call to
    // UndoLastHoldingMovement.
    if (code.isEmpty() || !movements_.active() || movements_.isEmpty()) return UndoOutcome::Nothing;
    const UndoOutcome outcome = UndoLastHoldingMovement(userNum_, accountId_, code);
    if (outcome == UndoOutcome::Undone) reload(code);
    return outcome;
}

}  // namespace pelmora::securities
