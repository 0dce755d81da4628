// The credit and debt lists without their windows: balances kept in line with the movements,
// the ledger entry a saved claim or movement proposes, deleting with the movements and the plan,
// and saves that fail leaving every table as it was.

#include "liabilities/claims_book.h"

#include <gtest/gtest.h>

#include "liabilities/claims_fixture.h"
#include "support/data_file_fixture.h"
#include "support/table_rows.h"

namespace pelmora::liabilities::test {
namespace {

using pelmora::test::allowSaves;
using pelmora::test::failSavesOf;
using pelmora::test::storedTables;
using platform::Answer;

// kCollected lowers a credit's balance and kLent raises it, as the first test's 1000 − 300 + 200 =
// 900 shows.
const QString kCollected = QStringLiteral("收回债款");
const QString kLent = QStringLiteral("借出债款");

// Each test starts from ClaimsTest's empty tables of both sides and its bank and cash accounts, so
// ids and balances are only those the test writes itself.
class ClaimBookTest : public ClaimsTest {
protected:
    // Adds a movement to the book's current claim as an editor would, and saves it.
    static bool addMovement(ClaimBook& book, const QString& action, double money, int account,
                            std::vector<LinkedProposal>* proposed = nullptr) {
        // appendMovement returns false when the book has no current claim, so this expectation
        // fails if the caller has not loaded or located a claim first. The date is what a proposed
        // entry's date reads back.
        EXPECT_TRUE(book.appendMovement(QDate(2024, 3, 15)));
        book.movements().field("Action").setAsString(action);
        book.movements().field("Money").setAsCurrency(money);
        book.movements().field("AcountID").setAsInteger(account);
        book.movements().post();
        // The noting callback records the proposed entry and stores the saves without one. The
        // return value is false when any save fails, which the failure tests rely on.
        return book.saveMovement(true, noting(proposed));
    }
};

// The stale credit has no stored balance: 1000 − 300 + 200 = 900 must be written on load. The
// right credit keeps 500. The others credit belongs to user 2, so its wrong 7 is left untouched.
// The debt's 5000 becomes 5000 − 1000 + 2000 = 6000, and its empty-kind 99 row counts neither way.
TEST_F(ClaimBookTest, OpeningBringsEveryStaleBalanceInLineAndLeavesOtherUsersAlone) {
    const int stale = addClaim(ClaimSide::Credit, 1000);
    addClaimMovement(ClaimSide::Credit, stale, kCollected, 300);
    addClaimMovement(ClaimSide::Credit, stale, kLent, 200);
    const int right = addClaim(ClaimSide::Credit, 500, 500);
    const int others = addClaim(ClaimSide::Credit, 100, 7, 2);
    const int debt = addClaim(ClaimSide::Debt, 5000, 5000);
    addClaimMovement(ClaimSide::Debt, debt, QStringLiteral("归还债款"), 1000);
    addClaimMovement(ClaimSide::Debt, debt, QStringLiteral("借入债款"), 2000);
    addClaimMovement(ClaimSide::Debt, debt, QString(), 99);

    ClaimBook credits(ClaimSide::Credit, kUser);
    ASSERT_TRUE(credits.load());
    EXPECT_EQ(storedBalance(ClaimSide::Credit, stale), Value(900.0));
    EXPECT_EQ(storedBalance(ClaimSide::Credit, right), Value(500.0));
    EXPECT_EQ(storedBalance(ClaimSide::Credit, others), Value(7.0));
    // The first listed claim is the stale one, and only its two movements are loaded, so the
    // movement list follows the current claim.
    EXPECT_EQ(credits.listedClaimId(), stale);
    EXPECT_EQ(credits.movements().recordCount(), 2);

    ClaimBook debts(ClaimSide::Debt, kUser);
    ASSERT_TRUE(debts.load());
    EXPECT_EQ(storedBalance(ClaimSide::Debt, debt), Value(6000.0));
}

// With CreditDetail damaged, load still succeeds but no balance can be summed. recalcBalance then
// returns false and keeps 900 both in the table and in the open dataset.
TEST_F(ClaimBookTest, MovementsThatCannotBeReadLeaveEveryStoredBalanceAsItWas) {
    const int credit = addClaim(ClaimSide::Credit, 1000, 900);
    addClaimMovement(ClaimSide::Credit, credit, kCollected, 100);
    ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(dataFilePath, "CreditDetail"));

    ClaimBook credits(ClaimSide::Credit, kUser);
    ASSERT_TRUE(credits.load());
    EXPECT_EQ(storedBalance(ClaimSide::Credit, credit), Value(900.0));
    EXPECT_FALSE(credits.recalcBalance());
    EXPECT_EQ(storedBalance(ClaimSide::Credit, credit), Value(900.0));
    EXPECT_EQ(credits.claims().field("CDBanlance").asCurrency(), 900);
    // The count covers load and recalcBalance together, so a second read of the same table must
    // not prompt again.
    EXPECT_EQ(seams.prompter.asked.size(), 1u) << "the damaged table is reported once";
}

// The stored 700 already equals 1000 − 300, so an identical dump of CreditInfo before and after
// load shows that no row is rewritten when nothing changed.
TEST_F(ClaimBookTest, AnUpToDateListIsNotWrittenWhenOpened) {
    const int claim = addClaim(ClaimSide::Credit, 1000, 700);
    addClaimMovement(ClaimSide::Credit, claim, kCollected, 300);
    const std::string before = storedTables({"CreditInfo"});
    ClaimBook book(ClaimSide::Credit, kUser);
    ASSERT_TRUE(book.load());
    EXPECT_EQ(storedTables({"CreditInfo"}), before);
}

// The two saves move 1000 to 1000 − 300 + 200 = 900 and propose one entry each. A collected
// movement is income, a lent one is not, and both use the claim's own id as their record number.
TEST_F(ClaimBookTest, AMovementMovesTheBalanceAndProposesItsEntry) {
    const int claim = addClaim(ClaimSide::Credit, 1000, 1000);
    ClaimBook book(ClaimSide::Credit, kUser);
    ASSERT_TRUE(book.load());
    std::vector<LinkedProposal> proposed;
    ASSERT_TRUE(addMovement(book, kCollected, 300, cash, &proposed));
    ASSERT_TRUE(addMovement(book, kLent, 200, bank, &proposed));
    EXPECT_EQ(storedBalance(ClaimSide::Credit, claim), Value(900.0));
    EXPECT_EQ(book.claims().field("CDBanlance").asCurrency(), 900);
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_TRUE(proposed[0].income);
    EXPECT_EQ(proposed[0].account, cash);
    EXPECT_EQ(proposed[0].recordNumber, claim);
    EXPECT_EQ(proposed[0].kind, QStringLiteral("Credit"));
    EXPECT_EQ(proposed[0].amount, 300);
    EXPECT_EQ(proposed[0].member, -1);  // 张三 is no family member of the user
    EXPECT_EQ(proposed[0].date, QDate(2024, 3, 15));
    EXPECT_FALSE(proposed[1].income);

    // Deleting the 200 row brings the balance to 700.
    ASSERT_TRUE(book.movements().locate("Money", Value(200.0)));
    // The prompter's queued answer Yes accepts the delete question. texts() then shows that
    // exactly this one question was asked.
    seams.prompter.answers = {Answer::Yes};
    ASSERT_TRUE(book.deleteMovement());
    EXPECT_EQ(storedBalance(ClaimSide::Credit, claim), Value(700.0));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("您确信要删除当前记录吗？")});
}

// A credit of 1,000.10 with 300.20 and 0.30 collected and 200.30 lent more: 1,000.10 − (300.50 −
// 200.30) = 899.90 exactly, both when a movement is saved and when the list is opened (summed
// in doubles it is 899.9000000000001).
TEST_F(ClaimBookTest, ThreeMovementsGiveABalanceExactToTheCent) {
    const int claim = addClaim(ClaimSide::Credit, 1000.1, 1000.1);
    ClaimBook book(ClaimSide::Credit, kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(addMovement(book, kCollected, 300.2, cash));
    ASSERT_TRUE(addMovement(book, kLent, 200.3, bank));
    ASSERT_TRUE(addMovement(book, kCollected, 0.3, cash));
    EXPECT_EQ(storedBalance(ClaimSide::Credit, claim), Value(899.9));

    // Clearing the stored balance makes the reopened book recompute it from the three stored
    // movements, so the exact 899.90 must also come out of the sum taken on load.
    pelmora::test::editRow("CreditInfo", claim,
                           [](engine::Dataset& ds) { ds.field("CDBanlance").clear(); });
    ClaimBook reopened(ClaimSide::Credit, kUser);
    ASSERT_TRUE(reopened.load());
    EXPECT_EQ(storedBalance(ClaimSide::Credit, claim), Value(899.9));
}

// The member is added to the family first, so the proposal can carry its id. A new debt brings
// money in, so the proposal is income, with record number -1 and kind Debt.
TEST_F(ClaimBookTest, ANewClaimProposesItsOpeningAmountUnderTheSharedNumber) {
    const int member = pelmora::test::addFamilyMember(QStringLiteral("张三"), kUser);
    ClaimBook book(ClaimSide::Debt, kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.appendClaim(QDate(2024, 3, 15)));
    book.claims().field("FmailyMemberName").setAsString(QStringLiteral("张三"));
    book.claims().field("CustomName").setAsString(QStringLiteral("李四"));
    book.claims().field("AccountID").setAsInteger(bank);
    // After completeClaim(5000) and post, the saved row's balance reads 5000, the full opening
    // amount.
    book.completeClaim(5000);
    book.claims().post();
    std::vector<LinkedProposal> proposed;
    ASSERT_TRUE(book.saveClaim(true, noting(&proposed)));
    const int id = book.currentClaimId();
    EXPECT_EQ(storedBalance(ClaimSide::Debt, id), Value(5000.0));
    // After saving, the list is positioned on the new claim.
    EXPECT_EQ(book.listedClaimId(), id);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_TRUE(proposed[0].income);
    EXPECT_EQ(proposed[0].member, member);
    EXPECT_EQ(proposed[0].account, bank);
    EXPECT_EQ(proposed[0].recordNumber, -1);
    EXPECT_EQ(proposed[0].kind, QStringLiteral("Debt"));
    EXPECT_EQ(proposed[0].amount, 5000);
}

// The scenario runs twice, failing the movements' table and then the claims' table. Each pass adds
// a fresh claim and snapshots all four tables only after setup, so the earlier pass's rows are
// part of the expected state.
TEST_F(ClaimBookTest, AFailedSaveOfAMovementLeavesClaimPlanMovementsAndLedgerAsTheyWere) {
    for (const char* failing : {"CreditDetail", "CreditInfo"}) {
        SCOPED_TRACE(failing);
        const int claim = addClaim(ClaimSide::Credit, 1000, 1000);
        addClaimPlan(ClaimSide::Credit, claim, 250);
        ClaimBook book(ClaimSide::Credit, kUser);
        ASSERT_TRUE(book.load());
        ASSERT_TRUE(book.claims().locate("RecordID", Value(claim)));
        // followCurrentClaim makes the movements and plans follow the claim just located. Without
        // it they would stay on the first listed claim.
        book.followCurrentClaim();
        const std::string before =
            storedTables({"CreditInfo", "CreditDetail", "CreditPlan", "Quorvex"});
        // Clearing the earlier questions lets the count below see only this save's single failure
        // report.
        seams.prompter.asked.clear();
        failSavesOf(failing);
        std::vector<LinkedProposal> proposed;
        EXPECT_FALSE(addMovement(book, kCollected, 300, cash, &proposed));
        allowSaves();
        // The entry is proposed before the save, to be written with it: none was written.
        EXPECT_EQ(proposed.size(), 1u);
        EXPECT_EQ(seams.prompter.asked.size(), 1u) << "the failure is reported once";
        EXPECT_EQ(storedTables({"CreditInfo", "CreditDetail", "CreditPlan", "Quorvex"}), before);
        // The row is still there, unsaved, for the editor to show again.
        EXPECT_EQ(book.movements().field("Money").asCurrency(), 300);
        // reload re-reads the stored tables. The unsaved 300 row is gone, and the balance is the
        // stored 1000, not 1000 − 300.
        book.reload();
        EXPECT_TRUE(book.movements().isEmpty());
        EXPECT_EQ(book.claims().field("CDBanlance").asCurrency(), 1000);
    }
}

// After a failed save the row is kept. A second edit and post followed by a successful save stores
// 1000 − 300 = 700, and reload finds one movement, so the failed attempt left no extra row.
TEST_F(ClaimBookTest, ARetryAfterAFailedSaveStoresTheMovementWithItsBalance) {
    for (const char* failing : {"CreditDetail", "CreditInfo"}) {
        SCOPED_TRACE(failing);
        const int claim = addClaim(ClaimSide::Credit, 1000, 1000);
        ClaimBook book(ClaimSide::Credit, kUser);
        ASSERT_TRUE(book.load());
        ASSERT_TRUE(book.claims().locate("RecordID", Value(claim)));
        book.followCurrentClaim();
        failSavesOf(failing);
        EXPECT_FALSE(addMovement(book, kCollected, 300, cash));
        allowSaves();
        // The editor shows the row again and the user confirms it once more.
        book.movements().edit();
        book.movements().post();
        ASSERT_TRUE(book.saveMovement(true, noting(nullptr)));
        EXPECT_EQ(storedBalance(ClaimSide::Credit, claim), Value(700.0));
        book.reload();
        EXPECT_EQ(book.claims().field("CDBanlance").asCurrency(), 700);
        EXPECT_EQ(book.movements().recordCount(), 1);
    }
}

// The kept claim has its own movement and plan, so the counts show that deleting removes only the
// gone claim's rows. The answer No refuses the delete, and a failing plan save rolls everything
// back.
TEST_F(ClaimBookTest, DeletingAClaimTakesItsMovementsAndPlanAfterTheQuestion) {
    const int kept = addClaim(ClaimSide::Credit, 50, 50);
    addClaimMovement(ClaimSide::Credit, kept, kLent, 5);
    addClaimPlan(ClaimSide::Credit, kept, 10);
    const int gone = addClaim(ClaimSide::Credit, 1000, 1000);
    addClaimMovement(ClaimSide::Credit, gone, kCollected, 300);
    addClaimPlan(ClaimSide::Credit, gone, 250);

    ClaimBook book(ClaimSide::Credit, kUser);
    ASSERT_TRUE(book.load());
    ASSERT_TRUE(book.claims().locate("RecordID", Value(gone)));
    book.followCurrentClaim();

    seams.prompter.answers = {Answer::No};
    EXPECT_FALSE(book.deleteClaim());
    EXPECT_EQ(rowCount("CreditInfo"), 2);

    // A failing save of the plan keeps everything, and the list shows the stored rows.
    failSavesOf("CreditPlan");
    seams.prompter.answers = {Answer::Yes};
    EXPECT_FALSE(book.deleteClaim());
    allowSaves();
    EXPECT_EQ(rowCount("CreditInfo"), 2);
    // Two rows: one movement for each claim, so neither was removed.
    EXPECT_EQ(rowCount("CreditDetail"), 2);
    EXPECT_EQ(book.claims().recordCount(), 2);
    // After the failure the list is rebuilt from the stored rows and stays on the gone claim.
    EXPECT_EQ(book.listedClaimId(), gone);

    seams.prompter.answers = {Answer::Yes};
    ASSERT_TRUE(book.deleteClaim());
    EXPECT_EQ(seams.prompter.asked.back().text, kDeleteClaimQuestion);
    EXPECT_EQ(rowCount("CreditInfo"), 1);
    // Only the kept claim's movement is left, in the fixture's "CDID Action Money" form.
    EXPECT_EQ(storedMovements(ClaimSide::Credit),
              QStringList{QStringLiteral("%1 借出债款 5").arg(kept)});
    EXPECT_EQ(rowCount("CreditPlan"), 1);
    EXPECT_EQ(book.listedClaimId(), kept);
}

// With an empty debt list, changing, deleting and adding a movement or plan all refuse without
// asking anything. Recalculating over no claims succeeds, and nothing is written.
TEST_F(ClaimBookTest, WithNoClaimThereIsNothingToChangeOrAddBelow) {
    ClaimBook book(ClaimSide::Debt, kUser);
    ASSERT_TRUE(book.load());
    EXPECT_FALSE(book.editClaim());
    EXPECT_FALSE(book.deleteClaim());
    EXPECT_FALSE(book.appendMovement(QDate(2024, 3, 15)));
    EXPECT_FALSE(book.appendPlan(QDate(2024, 3, 15)));
    EXPECT_TRUE(book.recalcBalance());
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(rowCount("DebtInfo"), 0);
}

}  // namespace
}  // namespace pelmora::liabilities::test
