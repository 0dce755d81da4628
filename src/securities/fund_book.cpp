/*
 * Drives the fund window's three datasets. loadHoldings fills holdings_ for the account shown, and
 * sumMoney totals each holding's journal money into moneyOfHolding_. The holdings' calc-fields
 * handler reads those totals to derive market value and profit. showMovesOfCurrent then loads the
 * journal rows of the current holding, remembering movesHolding_ so the current row survives a
 * reload of the same holding. The commands on a row call storage functions and end in reload,
 * which puts back the current holding and row.
 */
#include "securities/fund_book.h"

#include <cmath>

#include "platform/format.h"
#include "platform/seams.h"
#include "securities/fund_holding.h"
#include "securities/fund_operations.h"
#include "securities/stock_journal_kinds.h"
#include "storage/settings.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::securities {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

int DefaultFundAccount() {
    bool ok = false;
    const int id = storage::ReadUserSetting(kDefaultFundAccountSetting).trimmed().toInt(&ok);
    // A missing, non-numeric or non-positive setting all read as 0, meaning no account.
    return ok && id > 0 ? id : 0;
}

void SetDefaultFundAccount(int stockAccountId) {
    storage::WriteUserSetting(kDefaultFundAccountSetting, QString::number(stockAccountId));
}

FundBook::FundBook(int userNum) : userNum_(userNum) {
    holdings_.addCalculatedField("RecID", FieldType::Integer);
    holdings_.addCalculatedField("NewlyValue", FieldType::Currency);
    holdings_.addCalculatedField("Banlance", FieldType::Currency);
    holdings_.addLookupField("StockAcountName", FieldType::String, 40, "StockAcountID", &accounts_,
                             "RecordID", "AcountName");
    holdings_.setOnCalcFields([this](Dataset& ds) {
        // RecID shows the row's position from recNo, not a stored id.
        ds.field("RecID").setAsInteger(ds.recNo());
        // A holding absent from moneyOfHolding_ passes 0 as its money; when FundWorthOf returns
        // none, the two money columns are not set.
        const auto money = moneyOfHolding_.find(ds.field("RecordID").asInteger());
        const std::optional<FundWorth> worth =
            FundWorthOf(ds.field("NewPrice").asCurrency(), ds.field("Count").asInt64(),
                        money == moneyOfHolding_.end() ? 0 : money->second.units());
        if (!worth) return;
        ds.field("NewlyValue").setAsCurrency(worth->value);
        ds.field("Banlance").setAsCurrency(worth->profit);
    });
    moves_.addCalculatedField("RecID", FieldType::Integer);
    moves_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
    moves_.addLookupField("MoneyAcountCode", FieldType::String, 20, "StockAcountID", &accounts_,
                          "RecordID", "MoneyAcountCode");
}

void FundBook::showAccount(int stockAccountId) {
    // Ids of 0 or less become 0, which loadHoldings takes as no account and closes holdings_.
    accountId_ = stockAccountId > 0 ? stockAccountId : 0;
    loadHoldings();
    if (holdings_.active()) holdings_.first();
    showMovesOfCurrent();
}

void FundBook::reload(int holdingId) {
    // Read before loadHoldings replaces the rows, so the old position can be found again.
    const int current = currentHoldingId();
    loadHoldings();
    // Preference order: the requested holdingId, then the previously current holding, then the
    // first row. locate is tried only for positive ids.
    if (holdings_.active() && !(holdingId > 0 && holdings_.locate("RecordID", Value(holdingId))) &&
        (current <= 0 || !holdings_.locate("RecordID", Value(current))))
        holdings_.first();
    showMovesOfCurrent();
}

void FundBook::loadHoldings() {
    // Cleared first, so a closed or failed load leaves no old sums for the calc fields.
    moneyOfHolding_.clear();
    if (accountId_ == 0) {
        holdings_.close();
        return;
    }
    const QString filter =
        storage::UserFilter(userNum_) + QStringLiteral(" And StockAcountID=%1").arg(accountId_);
    if (!ui::LoadMatchingRows(holdings_, kFundHoldTable, filter) || !holdings_.active())
        return;
    sumMoney();
}

void FundBook::sumMoney() {
    std::unordered_map<int, std::string> codes;
    // Maps each holding's RecordID to its code in stored form, so journal rows can be matched by
    // both holding and code.
    for (holdings_.first(); !holdings_.eof(); holdings_.next())
        codes[holdings_.field("RecordID").asInteger()] =
            FundRowReader::storedCode(holdings_.field("StockCode").asString());
    Dataset journal;
    // With no holdings, the journal is not queried at all.
    if (codes.empty() ||
        !ui::LoadMatchingRows(journal, kStockHistoryTable,
                              storage::UserFilter(userNum_) +
                                  QStringLiteral(" And StockAcountID=%1").arg(accountId_)) ||
        !journal.active())
        return;
    const FundRowReader reader(journal);
    for (int pos = 0; pos < reader.rows(); ++pos) {
        const int id = reader.holdingAt(pos);
        const auto code = codes.find(id);
        // A row adds to a sum only when its holding belongs to this account and its code matches
        // that holding's code.
        if (code != codes.end() && reader.codeIs(pos, code->second))
            moneyOfHolding_[id].addMoney(reader.moveAt(pos).money);
    }
}

void FundBook::showMovesOfCurrent() {
    // Nothing is reloaded while a journal row is in Edit state, leaving the edit in place.
    if (moves_.state() == Dataset::State::Edit) return;
    const int holding = currentHoldingId();
    if (holding == 0) {
        moves_.close();
        return;
    }
    // The current row is kept only when the same holding is shown again; a different holding
    // starts at its first row.
    const int current = holding == movesHolding_ ? currentMoveId() : 0;
    const QString code = currentCode();
    movesHolding_ = holding;
    if (!ui::LoadMatchingRows(moves_, kStockHistoryTable,
                                   FundRowsFilter(userNum_, accountId_, holding, code)) ||
        !moves_.active())
        return;
    // Rows are ordered by StockDate after loading. The remembered RecordID is then looked up, and
    // a missing one falls back to the first row.
    moves_.setIndexFieldNames("StockDate");
    if (current <= 0 || !moves_.locate("RecordID", Value(current))) moves_.first();
}

int FundBook::currentHoldingId() {
    if (!holdings_.active() || holdings_.isEmpty()) return 0;
    return holdings_.field("RecordID").asInteger();
}

QString FundBook::currentCode() {
    if (!holdings_.active() || holdings_.isEmpty()) return {};
    return holdings_.field("StockCode").asString();
}

int FundBook::currentMoveId() {
    if (!moves_.active() || moves_.isEmpty()) return 0;
    return moves_.field("RecordID").asInteger();
}

std::optional<double> TypedNetValue(const QString& text) {
    bool number = false;
    const double value = text.trimmed().toDouble(&number);
    // Zero, negatives, NaN and infinities all give none.
    if (!number || !std::isfinite(value) || !(value > 0)) return std::nullopt;
    return value;
}

bool FundBook::setNetValue(double netValue) {
    if (currentHoldingId() == 0 || !(netValue > 0)) return false;
    holdings_.edit();
    holdings_.field("NewPrice").setAsCurrency(netValue);
    holdings_.post();
    if (ui::SaveTable(holdings_, kFundHoldTable)) return true;
    // reload with no id returns to the holding that was current.
    reload();  // the stored value again
    return false;
}

std::optional<QuoteResult> FundBook::fetchNetValue() {
    const QString code = currentCode();
    // An absent holding returns none before any fetch.
    if (currentHoldingId() == 0) return std::nullopt;
    const QuoteResult quote = FetchQuoteAnyMarket(code);
    // A quote without a positive price stores nothing, yet it is still returned for the caller to
    // report.
    if (quote.price > 0) setNetValue(quote.price);
    return quote;
}

bool FundBook::removeCurrentMove() {
    const int id = currentMoveId();
    if (id == 0) return false;
    // Declining still rebuilds the current holding and reloads the lists.
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) {
        rebuildCurrent();
        return false;
    }
    const bool deleted = DeleteFundMove(userNum_, id);
    // reload runs whether or not the delete succeeded.
    reload();
    return deleted;
}

bool FundBook::rebuildCurrent() {
    const int holding = currentHoldingId();
    if (holding == 0) return false;
    const bool stored = RebuildFundHolding(userNum_, holding);
    reload();
    return stored;
}

std::optional<JournalKind> FundBook::currentMoveKind() {
    if (currentMoveId() == 0) return std::nullopt;
    return JournalKindOf(moves_.field("HistoryType").asString());
}

bool FundBook::beginMoveEdit() {
    if (currentHoldingId() == 0 || currentMoveId() == 0) return false;
    // Only Browse is turned into Edit; a row already in Edit stays as it is, and true is returned.
    if (moves_.state() == Dataset::State::Browse) moves_.edit();
    return true;
}

bool FundBook::acceptMoveEdit() {
    const int id = currentMoveId();
    if (id == 0) return false;
    // A null field gives none, leaving that part of the change unset rather than 0.
    auto money = [this](const char* name) -> std::optional<double> {
        const engine::Field f = moves_.field(name);
        return f.isNull() ? std::nullopt : std::optional<double>(f.asCurrency());
    };
    FundMoveChange change;
    change.netValue = money("StockPrice");
    change.money = money("Money");
    change.charge = money("Charge");
    if (const engine::Field units = moves_.field("StockCount"); !units.isNull())
        change.units = units.asInt64();
    if (!ChangeFundMove(userNum_, id, change)) return false;
    // moves_ is cancelled only after a successful change, so the Edit-state check in
    // showMovesOfCurrent does not block the reload.
    moves_.cancel();
    reload();
    return true;
}

void FundBook::cancelMoveEdit() {
    if (moves_.state() == Dataset::State::Edit) moves_.cancel();
}

}  // namespace pelmora::securities
