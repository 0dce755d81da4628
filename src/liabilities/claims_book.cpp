/*
 * Keeps one user's credits or debts in five datasets (claims, the current claim's movements and
 * plan, and the accounts) and writes each change straight to the data file. The claims list drives
 * the other lists: listedId_ records which claim the movement and plan lists were loaded for, and
 * the append, proposal and balance methods act on that claim. A row and the balance worked out
 * from it are saved together, through SaveTogether or the caller's SaveWithEntry. After a failed
 * delete, reload drops the unsaved rows and shows the stored ones again. Balances are recomputed
 * from the stored movements, for one claim after each change or for all claims at once when the
 * book loads.
 */
#include "liabilities/claims_book.h"

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/name_lookups.h"
#include "liabilities/claims_saving.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

namespace {

QString claimFilter(int claimId) { return QStringLiteral(" CDID=%1").arg(claimId); }

}  // namespace

ClaimBook::ClaimBook(ClaimSide side, int userNum) : terms_(TermsOf(side)), userNum_(userNum) {
    claims_.addCalculatedField("RecID", FieldType::Integer);
    // RecID is the row's position in the list, recalculated for each row as it is shown.
    claims_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });

    movements_.addCalculatedField("RecID", FieldType::Integer);
    movements_.addCalculatedField("FirstMoney", FieldType::Currency);
    movements_.addCalculatedField("SecondMoney", FieldType::Currency);
    movements_.addLookupField("AccountAlias", FieldType::String, 50, "AcountID", &accounts_,
                              "RecordID", "AccountAlias");
    // The kind is converted once to the bytes that Action holds, so each row is compared as bytes
    // without decoding.
    const std::string firstKind = gbk::fromUnicode(terms_.firstColumnKind);
    movements_.setOnCalcFields([firstKind](Dataset& ds) {
        ds.field("RecID").setAsInteger(ds.recNo());
        const engine::Field money = ds.field("Money");
        // A row with no amount fills neither amount column.
        if (money.isNull()) return;
        // Any action other than the first column's kind lands under SecondMoney.
        const bool first = ds.field("Action").asBytes() == firstKind;
        ds.field(first ? "FirstMoney" : "SecondMoney").setAsCurrency(money.asCurrency());
    });

    plans_.addCalculatedField("RecID", FieldType::Integer);
    plans_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

bool ClaimBook::load() {
    const QString user = storage::UserFilter(userNum_);
    ui::ShowTable(accounts_, ledger::kAccountTable, user);
    ui::ShowTable(openAccounts_, ledger::kAccountTable, QStringLiteral("(IsLogout is null) And ") + user);
    // The order is set only when the accounts table loaded.
    if (openAccounts_.active()) openAccounts_.setIndexFieldNames("OrderNum");
    if (!ui::LoadTable(claims_, terms_.infoTable, user) ||
        !claims_.active())
        return false;
    // Balances are brought in line before the first claim becomes current, so the lists load for a
    // claim whose balance is already right.
    recalcAllBalances();
    claims_.first();
    loadLowerLists();
    return true;
}

int ClaimBook::currentClaimId() {
    if (!claims_.active() || claims_.isEmpty()) return 0;
    return claims_.field("RecordID").asInteger();
}

void ClaimBook::loadLowerLists() {
    // listedId_ is set before the lists close, so a claim whose tables are missing still counts as
    // the listed one.
    listedId_ = currentClaimId();
    // A table the data file lacks would leave a list as it was: close them first.
    movements_.close();
    plans_.close();
    // With no claim, both lists stay closed; appendMovement and appendPlan check for this through
    // listedId_ and active().
    if (listedId_ == 0) return;
    ui::ShowMatchingRows(movements_, terms_.detailTable, claimFilter(listedId_));
    ui::ShowMatchingRows(plans_, terms_.planTable, claimFilter(listedId_));
}

void ClaimBook::followCurrentClaim() {
    // Moving within the same claim causes no reload.
    if (currentClaimId() != listedId_) loadLowerLists();
}

// ---------------------------------------------------------------- claims

bool ClaimBook::appendClaim(const QDate& today) {
    if (!claims_.active()) return false;
    claims_.postOrDrop();
    claims_.append();
    claims_.field("UserNum").setAsInteger(userNum_);
    claims_.field("CDDate").setAsDate(today);
    return true;
}

bool ClaimBook::editClaim() { return EditCurrentRow(claims_); }

void ClaimBook::completeClaim(double opening) {
    // Does nothing unless the claim row is in insert or edit state, since the fields below are
    // written into that row.
    if (!IsPendingRow(claims_)) return;
    claims_.field("CDMoney").setAsCurrency(opening);
    // Reads the member name the editor has already written into the row; a name that matches no
    // member clears the ID.
    const int member = ledger::MemberIdOf(claims_.field("FmailyMemberName").asString().trimmed());
    if (member > 0)
        claims_.field("FamilyMemberID").setAsInteger(member);
    else
        claims_.field("FamilyMemberID").clear();
    const int id = claims_.field("RecordID").asInteger();
    // A stored claim whose movements cannot be read keeps the balance it has.
    const std::optional<double> balance = id > 0 ? storedBalance(id, opening) : opening;
    if (balance) claims_.field("CDBanlance").setAsCurrency(*balance);
}

LinkedProposal ClaimBook::proposalForClaim() {
    LinkedProposal p;
    p.income = terms_.newClaimIsIncome;
    p.member = IdOrUnknown(claims_.field("FamilyMemberID"));
    p.account = IdOrUnknown(claims_.field(terms_.accountField));
    p.recordNumber = -1;
    p.kind = terms_.linkedKind;
    p.amount = claims_.field("CDMoney").asCurrency();
    p.date = claims_.field("CDDate").asDate();
    return p;
}

bool ClaimBook::saveClaim(bool isNew, const SaveWithEntry& withEntry) {
    const std::function<bool()> saves = [this] {
        return ui::SaveTable(claims_, terms_.infoTable);
    };
    // Only a new row with a withEntry callback gets a ledger proposal; edits are saved on their
    // own.
    const bool saved =
        isNew && withEntry ? withEntry(proposalForClaim(), saves) : SaveTogether(saves);
    // The lists are loaded again so that they follow the claim just saved.
    if (saved) loadLowerLists();
    return saved;
}

bool ClaimBook::deleteClaim() {
    const int id = currentClaimId();
    if (id == 0) return false;
    if (!platform::prompter().confirm(kDeleteClaimQuestion)) return false;
    // Movements and plan rows are deleted before the claim row, all in one unit of work; if any
    // step fails, the lambda returns false and nothing of it is kept.
    const bool deleted = SaveTogether([&] {
        if (!DeleteRowsWhere(terms_.detailTable, claimFilter(id)) ||
            !DeleteRowsWhere(terms_.planTable, claimFilter(id)))
            return false;
        claims_.del();
        return ui::SaveTable(claims_, terms_.infoTable);
    });
    if (!deleted) {
        // Drops the local deletion so the list matches the stored rows.
        reload();
        return false;
    }
    loadLowerLists();
    return true;
}

// ---------------------------------------------------------------- movements

bool ClaimBook::appendMovement(const QDate& today) {
    if (!movements_.active() || listedId_ == 0) return false;
    movements_.postOrDrop();
    movements_.append();
    // The movement belongs to the listed claim, not to whichever claim row is current.
    movements_.field("CDID").setAsInteger(listedId_);
    movements_.field("DependDate").setAsDate(today);
    movements_.field("Action").setAsString(terms_.repaidKind);
    return true;
}

bool ClaimBook::editMovement() { return EditCurrentRow(movements_); }

LinkedProposal ClaimBook::proposalForMovement() {
    LinkedProposal p;
    p.income = MovementIsIncome(side(), movements_.field("Action").asString());
    p.member = -1;
    // The member stays −1 when the listed claim cannot be found.
    if (claims_.locate("RecordID", Value(listedId_)))
        p.member = IdOrUnknown(claims_.field("FamilyMemberID"));
    p.account = IdOrUnknown(movements_.field("AcountID"));
    p.recordNumber = listedId_;
    p.kind = terms_.linkedKind;
    p.amount = movements_.field("Money").asCurrency();
    p.date = movements_.field("DependDate").asDate();
    return p;
}

bool ClaimBook::saveMovement(bool isNew, const SaveWithEntry& withEntry) {
    const std::function<bool()> saves = [this] {
        // recalcBalance reads the stored movements, so it has to run after the movement is saved
        // and inside the same unit of work.
        return ui::SaveTable(movements_, terms_.detailTable) && recalcBalance();
    };
    return isNew && withEntry ? withEntry(proposalForMovement(), saves) : SaveTogether(saves);
}

bool ClaimBook::deleteMovement() {
    return DeleteCurrentTogether(
        movements_, terms_.detailTable, [this] { return recalcBalance(); }, [this] { reload(); });
}

// ---------------------------------------------------------------- plan

bool ClaimBook::appendPlan(const QDate& today) {
    if (!plans_.active() || listedId_ == 0) return false;
    plans_.postOrDrop();
    plans_.append();
    plans_.field("CDID").setAsInteger(listedId_);
    plans_.field("ReturnDate").setAsDate(today);
    return true;
}

bool ClaimBook::editPlan() { return EditCurrentRow(plans_); }

bool ClaimBook::savePlan() {
    return SaveTogether([this] { return ui::SaveTable(plans_, terms_.planTable); });
}

bool ClaimBook::deletePlan() {
    // No balance step here, because plan rows do not count towards the balance.
    return DeleteCurrentTogether(plans_, terms_.planTable, {}, [this] { reload(); });
}

double ClaimBook::openingAmount() {
    if (!claims_.locate("RecordID", Value(listedId_))) return 0;
    return claims_.field("CDMoney").asCurrency();
}

// ---------------------------------------------------------------- balances

std::optional<double> ClaimBook::storedBalance(int claimId, double opening) {
    Dataset rows;
    // An unreadable table gives none; a table that is readable but not active gives the opening
    // amount alone.
    if (!ui::LoadMatchingRows(rows, terms_.detailTable, claimFilter(claimId)))
        return std::nullopt;
    std::vector<ClaimMovement> movements;
    if (rows.active()) {
        for (rows.first(); !rows.eof(); rows.next())
            movements.push_back(
                {rows.field("Action").asString(), rows.field("Money").asCurrency()});
    }
    return ClaimBalance(side(), opening, movements);
}

bool ClaimBook::recalcBalance() {
    // There is nothing to recompute, which counts as success.
    if (listedId_ == 0 || !claims_.locate("RecordID", Value(listedId_))) return true;
    const std::optional<double> stored =
        storedBalance(listedId_, claims_.field("CDMoney").asCurrency());
    if (!stored) return false;
    const double balance = *stored;
    const engine::Field shown = claims_.field("CDBanlance");
    // A missing stored balance, or one that differs, is rewritten and posted before the save.
    if (shown.isNull() || shown.asCurrency() != balance) {
        claims_.edit();
        claims_.field("CDBanlance").setAsCurrency(balance);
        claims_.post();
    } else if (!claims_.hasChanges()) {
        return true;
    }
    // A balance shown right but held unsaved since a rolled-back save is stored now.
    return ui::SaveTable(claims_, terms_.infoTable);
}

std::unordered_map<int, double> ClaimBalances(ClaimSide side, Dataset& claims, Dataset& movements) {
    // Each claim's tally starts from its opening amount; a non-numeric opening counts as 0.
    std::unordered_map<int, ClaimTally> sums;
    const int idField = claims.fieldIndex("RecordID");
    const int openingField = claims.fieldIndex("CDMoney");
    for (int pos = 0, n = claims.recordCount(); pos < n; ++pos) {
        const Value id = claims.valueAt(pos, idField);
        const Value opening = claims.valueAt(pos, openingField);
        if (id.isInt())
            sums[int(id.intValue())] = ClaimTally(opening.isFloat() ? opening.floatValue() : 0);
    }
    if (movements.active()) {
        const int claimField = movements.fieldIndex("CDID");
        const int actionField = movements.fieldIndex("Action");
        const int moneyField = movements.fieldIndex("Money");
        for (int pos = 0, n = movements.recordCount(); pos < n; ++pos) {
            const Value claim = movements.valueAt(pos, claimField);
            if (!claim.isInt()) continue;
            const auto it = sums.find(int(claim.intValue()));
            // Movements of claims not in this view, or with an unknown CDID, are skipped.
            if (it == sums.end()) continue;
            const Value action = movements.valueAt(pos, actionField);
            if (!action.isBytes()) continue;
            const Value money = movements.valueAt(pos, moneyField);
            // Action is stored as GBK bytes and is decoded before EffectOf classifies it.
            it->second.add(EffectOf(side, gbk::toUnicode(action.bytes())),
                           money.isFloat() ? money.floatValue() : 0);
        }
    }
    std::unordered_map<int, double> balances;
    balances.reserve(sums.size());
    // Every claim seeded above gets a balance, including one with no movements.
    for (const auto& [id, tally] : sums) balances[id] = tally.balance();
    return balances;
}

bool ClaimBook::recalcAllBalances() {
    if (!claims_.active() || claims_.isEmpty()) return true;
    Dataset all;
    // Without the movements the stored balances are kept: none is known to be stale.
    if (!ui::LoadTable(all, terms_.detailTable, QString())) return false;
    const std::unordered_map<int, double> balances = ClaimBalances(side(), claims_, all);
    const int idField = claims_.fieldIndex("RecordID");
    const int balanceField = claims_.fieldIndex("CDBanlance");
    bool changed = false;
    for (int pos = 0, n = claims_.recordCount(); pos < n; ++pos) {
        const Value id = claims_.valueAt(pos, idField);
        if (!id.isInt()) continue;
        // at cannot miss: every integer RecordID in claims_ was seeded by ClaimBalances from this
        // same dataset.
        const double balance = balances.at(int(id.intValue()));
        const Value stored = claims_.valueAt(pos, balanceField);
        // Exact comparison; a stored balance that is not a float is always rewritten.
        if (stored.isFloat() && stored.floatValue() == balance) continue;
        claims_.setFloatAt(pos, balanceField, balance);
        changed = true;
    }
    // The cursor ends on the first claim whether or not anything changed.
    claims_.first();
    if (!changed) return true;
    if (ui::SaveTable(claims_, terms_.infoTable)) return true;
    // The stored balances stay as they were; the list shows them.
    ui::ShowTable(claims_, terms_.infoTable, storage::UserFilter(userNum_));
    return false;
}

void ClaimBook::reload() {
    // listedId_ is tried first because it names a stored claim; the current claim's ID is used
    // only when no lists are loaded.
    const int id = listedId_ ? listedId_ : currentClaimId();
    ui::ShowTable(claims_, terms_.infoTable, storage::UserFilter(userNum_));
    if (claims_.active() && id) claims_.locate("RecordID", Value(id));
    loadLowerLists();
}

}  // namespace pelmora::liabilities
