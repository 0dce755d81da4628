#pragma once
// The credits or the debts of one user, as their window keeps them: the claims (CreditInfo or
// DebtInfo, "UserNum=" + user), the movements and the plan of the current claim (" CDID=" + its
// RecordID), and the user's accounts. Every change is saved at once; the saves of one action go
// into one unit of work (claims_saving.h), and a failure leaves the data file as it was.
//
// Rows are added and changed in two steps: append*/edit* put a row into insert or edit state for
// an editor, the editor checks (claims_rules.h) and posts, and save* stores it. A claim's balance
// CDBanlance follows its movements (ClaimBalance) after every save that changes them.

#include <QDate>
#include <functional>
#include <optional>
#include <unordered_map>

#include "engine/dataset.h"
#include "liabilities/claims_rules.h"

namespace pelmora::liabilities {

inline const QString kDeleteClaimQuestion =
    QStringLiteral("您确信要删除当前记录吗？删除该记录后,对应的明细记录也会被删除!");

// How the window stores a new claim, movement or payment with the ledger entry proposed for it:
// given the proposal and the row's saves (SaveTable calls that report their own failures, to run
// inside one unit of work), it stores the saves, with the entry when the user posts one. True when
// the saves were stored.
using SaveWithEntry =
    std::function<bool(const LinkedProposal&, const std::function<bool()>& saves)>;

class ClaimBook {
public:
    ClaimBook(ClaimSide side, int userNum);
    ClaimBook(const ClaimBook&) = delete;
    ClaimBook& operator=(const ClaimBook&) = delete;

    const ClaimTerms& terms() const { return terms_; }
    ClaimSide side() const { return terms_.side; }

    // Loads the user's accounts and claims, brings every claim's stored balance in line with its
    // movements (saving only the rows that were off), and loads the first claim's lists. False
    // when the claims cannot be read.
    bool load();

    // Calculated fields: RecID (the row's position) in all three lists; in the movements
    // FirstMoney and SecondMoney (Money under the first or the second amount column) and
    // AccountAlias (of AcountID among the user's accounts).
    engine::Dataset& claims() { return claims_; }
    engine::Dataset& movements() { return movements_; }
    engine::Dataset& plans() { return plans_; }
    // All of the user's accounts, and the open ones ordered by OrderNum for the editors.
    engine::Dataset& accounts() { return accounts_; }
    engine::Dataset& openAccounts() { return openAccounts_; }

    // The RecordID of the current claim; 0 when there is none or it is not posted yet.
    int currentClaimId();
    // The claim whose lists are loaded; 0 when none are.
    int listedClaimId() const { return listedId_; }
    // Loads the movements and the plan of the current claim; with no claim both lists are closed.
    void loadLowerLists();
    // Loads the lists again when the current claim is not the one they show.
    void followCurrentClaim();

    // ---- claims
    // A new claim of the user dated `today`, in insert state. False when the list is not loaded.
    bool appendClaim(const QDate& today);
    // Puts the current claim into edit state; false when the list is empty.
    bool editClaim();
    // Before the editor posts: FamilyMemberID from the member's name (null when no family member
    // of the user bears it), CDMoney := `opening`, and the balance from the stored movements.
    void completeClaim(double opening);
    // Stores the posted claim; a new one through `withEntry` with its proposed ledger entry (the
    // entry of a new claim always carries the record number −1).
    bool saveClaim(bool isNew, const SaveWithEntry& withEntry = {});
    // After "删除" and the question kDeleteClaimQuestion answered Yes: deletes the current claim
    // with its movements and plan in one unit of work. False when nothing was deleted; after a
    // failure the list shows the stored rows again.
    bool deleteClaim();

    // ---- movements
    // A new movement of the current claim dated `today`, of the paid-back kind, in insert state.
    // False when no claim's lists are loaded.
    bool appendMovement(const QDate& today);
    bool editMovement();
    // Stores the posted movement and the claim's new balance together; a new movement through
    // `withEntry` with its proposed ledger entry.
    bool saveMovement(bool isNew, const SaveWithEntry& withEntry = {});
    // Deletes the current movement after "您确信要删除当前记录吗？" and saves the claim's new
    // balance with it. No ledger entry changes.
    bool deleteMovement();

    // ---- plan
    bool appendPlan(const QDate& today);
    bool editPlan();
    bool savePlan();
    // Deletes the current plan row after "您确信要删除当前记录吗？".
    bool deletePlan();
    // The opening amount of the current claim, for the plan's percentage.
    double openingAmount();

    // Recomputes the current claim's balance from its stored movements, posts and saves it (inside
    // the caller's unit of work, if any). Nothing, and true, when there is no claim; nothing,
    // and false, when its movements cannot be read.
    bool recalcBalance();
    // Brings the balance of every claim shown in line with the stored movements, in one pass
    // over them, and saves the claims whose balance changed. True when nothing needed saving;
    // false, with every balance as stored, when the movements cannot be read.
    bool recalcAllBalances();

    // Drops the rows of the lists that were not saved and loads them again, on the claim that was
    // current.
    void reload();

private:
    // The balance from the claim's stored movements; none when they cannot be read.
    std::optional<double> storedBalance(int claimId, double opening);
    LinkedProposal proposalForClaim();
    LinkedProposal proposalForMovement();

    const ClaimTerms& terms_;
    int userNum_;
    int listedId_ = 0;
    engine::Dataset claims_, movements_, plans_, accounts_, openAccounts_;
};

// The balance of every claim of `claims`' view by its RecordID, from one pass over `movements`
// (any rows; those of other claims are passed over).
std::unordered_map<int, double> ClaimBalances(ClaimSide side, engine::Dataset& claims,
                                              engine::Dataset& movements);

}  // namespace pelmora::liabilities
