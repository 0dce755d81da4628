/*
 * Tests recording money moved between a bank account and a securities account, at three levels.
 * The first level is the amount check alone. The second is the pure split of each transfer into a
 * bank part and a profit, using the principal that earlier transfers leave. The third is the
 * planned and posted transfer on a fixture holding one bank account and one linked securities
 * account. A posted transfer goes through PlanStockTransfer, which validates and computes the
 * split, then optionally through a linked income entry, whose id is handed to PostStockTransfer
 * inside that entry's unit of work. Deletes, date moves, ownership, and rollback when any table
 * fails to save are checked against the stored rows and balances.
 */
#include "securities/stock_transfer.h"

#include <gtest/gtest.h>

#include "ledger/account_register.h"
#include "ledger/linked_entry.h"
#include "platform/format.h"
#include "securities/stock_account_fixture.h"

namespace pelmora::securities::test {
namespace {

using engine::Value;
// Short aliases for the two directions, used by every table of steps below.
constexpr TransferDirection kIn = TransferDirection::In;
constexpr TransferDirection kOut = TransferDirection::Out;

// An empty expected message means the amount is accepted. Blank text reports empty, and "0.00001"
// is reported as zero rather than as not positive. Signs or dots alone, letters and the
// overflowing "1e999" are not positive, while spaces around a valid number are tolerated.
TEST(StockTransferAmountTest, OnlyANumberAboveZeroPasses) {
    const struct {
        const char* text;
        QString message;
    } cases[] = {
        {"", kAmountEmpty},          {"  ", kAmountEmpty},          {"0", kAmountZero},
        {"0.00", kAmountZero},       {"-0", kAmountZero},           {"0.00001", kAmountZero},
        {"-5", kAmountNotPositive},  {"-", kAmountNotPositive},     {".", kAmountNotPositive},
        {"abc", kAmountNotPositive}, {"1e999", kAmountNotPositive}, {"0.01", QString()},
        {" 12.5 ", QString()},
    };
    // The quoted input is streamed into the failure so the failing case can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(CheckTransferAmount(QString::fromLatin1(c.text)), c.message)
            << '"' << c.text << '"';
}

// One transfer after another, each split by the principal its predecessors leave.
struct Step {
    // Each step records the direction, the gross amount moved, and the bank part and profit that
    // the split is expected to yield.
    TransferDirection direction;
    double amount;
    double bank, profit;
};

// Each step's principal is computed from the steps before it only, and the step is then appended,
// so later steps see it.
void replay(const std::vector<Step>& steps) {
    std::vector<PastTransfer> past;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // For example, after 10000 in and 4000 out the principal is 6000. An 8000 transfer out
        // then splits into 6000 to the bank and 2000 profit, leaving 0, so the next 1000 out is
        // all profit.
        const TransferSplit split = SplitTransfer(s.direction, s.amount, RemainingPrincipal(past));
        // The comparisons are exact on doubles on purpose, so that sums such as 0.1 + 0.2 - 0.3
        // must land on zero without drift.
        EXPECT_EQ(split.bankPart, s.bank) << "step " << i + 1;
        EXPECT_EQ(split.profit, s.profit) << "step " << i + 1;
        // The first member is a 1-based order number. RemainingPrincipal replays by it, not by
        // list position: in order, in 100 then out 300 then in 500 gives 500, where list order
        // would give 300.
        past.push_back({int(i) + 1, s.direction, s.amount});
    }
}

TEST(StockTransferSplitTest, ProfitIsWhatIsTakenOutBeyondThePrincipalStillIn) {
    // The principal counts the bank parts only: profit taken out once is never counted again.
    replay({{kIn, 10000, 10000, 0},
            {kOut, 4000, 4000, 0},
            {kOut, 8000, 6000, 2000},
            {kOut, 1000, 0, 1000},
            {kIn, 5000, 5000, 0},
            {kOut, 5000, 5000, 0}});
    // Taken out exactly to the principal, then beyond it; cents add up without drift.
    replay({{kIn, 0.1, 0.1, 0}, {kIn, 0.2, 0.2, 0}, {kOut, 0.3, 0.3, 0}, {kOut, 0.01, 0, 0.01}});
    // Replayed in the order made, whatever the order of the list.
    EXPECT_EQ(RemainingPrincipal({{3, kIn, 500}, {1, kIn, 100}, {2, kOut, 300}}), 500);
}

// Fixture with one bank account opened at 1000, a securities account linked to it, and an income
// category that receives profits.
class StockTransferTest : public StockAccountTest {
protected:
    void SetUp() override {
        StockAccountTest::SetUp();
        bank = addAccount(QStringLiteral("工行"), 1000);
        stock = addStockAccount(QStringLiteral("国信"), bank);
        category = addCategory(QStringLiteral("股票收益"), ledger::kIncome);
        // The returned value is dropped; only the register load for the bank account runs here.
        balanceOf(bank);
    }

    // A transfer as the dialog makes it: the profit's income entry posted unless `decline`, the
    // transfer written in the entry's unit of work.
    std::optional<PostedStockTransfer> transfer(TransferDirection direction, double amount,
                                                bool decline = false, const QDate& date = today()) {
        StockTransferRequest r;
        r.stockAccountId = stock;
        r.direction = direction;
        r.date = date;
        r.amount = amount;
        r.remark = QStringLiteral("说明");
        StockTransferPlan plan;
        // Planning must succeed with an empty message before anything is posted.
        EXPECT_EQ(PlanStockTransfer(kUser, r, plan), QString());
        // With no profit, or with the income declined, the transfer is posted with income id 0.
        // Later checks show that this gives a financeId of -1 when there is no profit and 0 when
        // there is a declined profit.
        if (plan.split.profit <= 0 || decline) return PostStockTransfer(plan, 0);
        ledger::LedgerEntry e;
        e.date = date;
        e.type = ledger::kIncome;
        e.money = plan.split.profit;
        e.source = QStringLiteral("股票收益");
        e.happenTypeNum = category;
        e.account = plan.bankAccountId;
        std::optional<PostedStockTransfer> posted;
        // The income entry is posted first, and its id is passed to the callback, which posts the
        // transfer. The callback's result tells the linked post whether to keep the entry, and a
        // result of zero or below makes this helper return nothing.
        if (ledger::PostLinkedEntry(ledger::kLinkedStock, -1, e, [&](int incomeId) {
                posted = PostStockTransfer(plan, incomeId);
                return posted.has_value();
            }) <= 0)
            return std::nullopt;
        return posted;
    }

    // Builds a fresh register for the user, loads every account as of today, and reads the Balance
    // value of the given account.
    static double balanceOf(int account) {
        ledger::AccountRegister reg(kUser);
        reg.loadAll(today());
        return accountValue(account, "Balance").floatValue();
    }
    double securitiesBalance() const { return stockAccountValue(stock, "Balance").floatValue(); }
    // Reads one column of the transfer row whose RecordID is the given id; the result is empty
    // once the row is deleted.
    static QStringList transferField(int id, const char* field) {
        return column(kStockTransferTable, QStringLiteral("RecordID=%1").arg(id), field);
    }

    int bank = 0, stock = 0, category = 0;
};

// Type is 1 for a bank part alone, 2 for profit alone and 3 for both. The bank side is booked as
// payout going in and as income coming out. The bank balance runs 1000-10000=-9000, then -5000,
// then +6000+2000=3000, then 4000, -1000 and 4000. The securities balance falls by the whole gross
// amount, profit included.
TEST_F(StockTransferTest, EachTransferIsBookedOnBothSidesWithItsProfitAsIncome) {
    const struct {
        TransferDirection direction;
        double amount;
        double booked;  // the bank side's row
        QString bookingType;
        double income;
        int type;
        double bankBalance, securities;
    } steps[] = {
        // The bank account starts at 1000 and receives the income entries as well.
        {kIn, 10000, 10000, ledger::kPayout, 0, 1, -9000, 10000},
        {kOut, 4000, 4000, ledger::kIncome, 0, 1, -5000, 6000},
        {kOut, 8000, 6000, ledger::kIncome, 2000, 3, 3000, -2000},
        {kOut, 1000, 0, QString(), 1000, 2, 4000, -3000},
        {kIn, 5000, 5000, ledger::kPayout, 0, 1, -1000, 2000},
        {kOut, 5000, 5000, ledger::kIncome, 0, 1, 4000, -3000},
    };
    std::vector<int> ids;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.amount);
        const std::optional<PostedStockTransfer> posted = transfer(s.direction, s.amount);
        ASSERT_TRUE(posted);
        ids.push_back(posted->transferId);
        EXPECT_EQ(transferField(posted->transferId, "Type"), QStringList{QString::number(s.type)});
        EXPECT_EQ(transferField(posted->transferId, "TransferType"),
                  QStringList{TransferTypeOf(s.direction)});
        EXPECT_EQ(transferField(posted->transferId, "Remark"), QStringList{QStringLiteral("说明")});
        EXPECT_EQ(transferField(posted->transferId, "StockHistoryID"),
                  QStringList{QString::number(posted->historyId)});
        const QString booking = QStringLiteral("RecordID=%1").arg(posted->bookingId);
        // A booking row exists only when the bank part is above zero. Its TransferID is 0 and its
        // RecordType is 4.
        if (s.booked > 0) {
            EXPECT_EQ(column(ledger::kTransferDetailTable, booking, "Money"),
                      QStringList{QString::number(s.booked)});
            EXPECT_EQ(column(ledger::kTransferDetailTable, booking, "Type"),
                      QStringList{s.bookingType});
            EXPECT_EQ(column(ledger::kTransferDetailTable, booking, "TransferID"),
                      QStringList{"0"});
            EXPECT_EQ(column(ledger::kTransferDetailTable, booking, "RecordType"),
                      QStringList{"4"});
        } else {
            // No bank part means no booking, reported as id 0.
            EXPECT_EQ(posted->bookingId, 0);
        }
        if (s.income > 0) {
            const QString entry = QStringLiteral("RecordID=%1").arg(posted->financeId);
            EXPECT_EQ(column(ledger::kQuorvexTable, entry, "Money"),
                      QStringList{QString::number(s.income)});
            EXPECT_EQ(column(ledger::kQuorvexTable, entry, "Type"), QStringList{ledger::kIncome});
        } else {
            // No profit means no income entry, reported as -1.
            EXPECT_EQ(posted->financeId, -1);
        }
        EXPECT_EQ(balanceOf(bank), s.bankBalance);
        EXPECT_EQ(securitiesBalance(), s.securities);
    }
    // The journal keeps the signed gross amounts in the order made, and every row names the bank
    // account.
    const QString journal = QStringLiteral("StockAcountID=%1").arg(stock);
    EXPECT_EQ(column(kStockHistoryTable, journal, "Money"),
              QStringList({"10000", "-4000", "-8000", "-1000", "5000", "-5000"}));
    EXPECT_EQ(column(kStockHistoryTable, journal, "StockAcount"),
              QStringList(6, QString::number(bank)));
    // The booking remarks carry the securities account's name, one wording for the transfer in and
    // another for the transfer out.
    EXPECT_EQ(column(ledger::kTransferDetailTable, QString(), "Remark").first(),
              QStringLiteral("帐户转帐转证券帐户(国信)"));
    EXPECT_EQ(column(ledger::kTransferDetailTable, QString(), "Remark").last(),
              QStringLiteral("帐户转帐从证券帐户(国信)转入"));

    // Deleting the transfer that took out only profit removes its journal row and its income,
    // and the running balance of the ledger follows.
    const int incomeOnly = ids[3];
    // The finance id is read before the delete, because the transfer row holding it goes away.
    const QString financeId = transferField(incomeOnly, "FinanceID").first();
    ASSERT_TRUE(DeleteStockTransfer(kUser, incomeOnly, today()));
    EXPECT_TRUE(transferField(incomeOnly, "RecordID").isEmpty());
    EXPECT_TRUE(column(ledger::kQuorvexTable, QStringLiteral("RecordID=") + financeId, "RecordID")
                    .isEmpty());
    // Only the fourth journal row goes: securities -3000+1000=-2000, and bank 4000-1000=3000. The
    // single ledger entry left, the 2000 income, carries a running balance of 2000.
    EXPECT_EQ(column(kStockHistoryTable, journal, "Money").size(), 5);
    EXPECT_EQ(securitiesBalance(), -2000);
    EXPECT_EQ(balanceOf(bank), 3000);
    EXPECT_EQ(column(ledger::kQuorvexTable, QString(), "RealBalance"), QStringList{"2000"});

    // Deleting every other one leaves both accounts as they were before the first.
    for (int id : ids)
        if (id != incomeOnly) { ASSERT_TRUE(DeleteStockTransfer(kUser, id, today())); }
    // Removing all six restores the opening 1000 and a zero securities balance, and empties all
    // four tables.
    EXPECT_EQ(securitiesBalance(), 0);
    EXPECT_EQ(balanceOf(bank), 1000);
    for (const char* table : {kStockHistoryTable, kStockTransferTable, ledger::kTransferDetailTable,
                              ledger::kQuorvexTable})
        EXPECT_TRUE(column(table, QString(), "RecordID").isEmpty()) << table;
    // An id whose row is already gone cannot be deleted.
    EXPECT_FALSE(DeleteStockTransfer(kUser, ids[0], today()));
}

// 101,800 moved in on 10 and 20 March; 500 moved out dated 1 March is principal going back to
// the bank (101,800 cover it), not profit.
TEST_F(StockTransferTest, ATransferOutDatedBeforeTheTransfersInCountsThemAll) {
    ASSERT_TRUE(transfer(kIn, 100000, false, QDate(2024, 3, 10)));
    ASSERT_TRUE(transfer(kIn, 1800, false, QDate(2024, 3, 20)));
    StockTransferRequest r;
    r.stockAccountId = stock;
    r.direction = kOut;
    r.date = QDate(2024, 3, 1);
    r.amount = 500;
    StockTransferPlan plan;
    ASSERT_EQ(PlanStockTransfer(kUser, r, plan), QString());
    EXPECT_EQ(plan.split.bankPart, 500);
    EXPECT_EQ(plan.split.profit, 0);
    // No profit is offered here, so it is posted with income id 0 and no income entry results.
    const std::optional<PostedStockTransfer> posted = PostStockTransfer(plan, 0);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->financeId, -1) << "no income offered";
    EXPECT_EQ(transferField(posted->transferId, "Type"), QStringList{"1"});
    // The bank pays out 101800 and gets 500 back: 1000-101800+500 = -100300.
    EXPECT_EQ(balanceOf(bank), 1000 - 101800 + 500);
    EXPECT_EQ(securitiesBalance(), 101300);
}

// Principal is 1000, so the 1500 out would be 1000 to the bank plus 500 profit. With the income
// declined, the whole 1500 is booked as the bank part with Type 1 and no ledger entry, leaving the
// bank at 1500 and securities at -500.
TEST_F(StockTransferTest, AProfitWhoseIncomeIsDeclinedGoesToTheBankWithThePrincipal) {
    ASSERT_TRUE(transfer(kIn, 1000));
    const std::optional<PostedStockTransfer> posted = transfer(kOut, 1500, true);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(posted->incomeDeclined);
    EXPECT_EQ(posted->financeId, 0);
    EXPECT_EQ(transferField(posted->transferId, "FinanceID"), QStringList{"0"});
    EXPECT_EQ(transferField(posted->transferId, "Type"), QStringList{"1"});
    EXPECT_EQ(column(ledger::kTransferDetailTable,
                     QStringLiteral("RecordID=%1").arg(posted->bookingId), "Money"),
              QStringList{"1500"});
    EXPECT_TRUE(column(ledger::kQuorvexTable, QString(), "RecordID").isEmpty());
    EXPECT_EQ(balanceOf(bank), 1500);
    EXPECT_EQ(securitiesBalance(), -500);
    // The principal is all back: the next transfer out is profit only.
    const std::optional<PostedStockTransfer> next = transfer(kOut, 100);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bookingId, 0);
    EXPECT_GT(next->financeId, 0);
}

// Each case is planned only and never posted. A bank id of 0, or one with no account behind it,
// has no bank account. An unknown securities id is refused. The account created with no balance
// value refuses a transfer out but accepts a transfer in.
TEST_F(StockTransferTest, ATransferThatCannotBeBookedIsRefusedBeforeAnythingIsWritten) {
    const int unlinked = addStockAccount(QStringLiteral("无银行"), 0);
    const int gone = addStockAccount(QStringLiteral("银行已删"), 9999);
    const int uncomputed = addStockAccount(QStringLiteral("未计算"), bank, std::nullopt);
    const struct {
        int account;
        TransferDirection direction;
        QString message;
    } cases[] = {
        {unlinked, kIn, kNoBankAccount},       {gone, kIn, kNoBankAccount},
        {uncomputed, kOut, kNoMoneyToMoveOut}, {4242, kIn, kNoSuchStockAccount},
        {uncomputed, kIn, QString()},
    };
    for (const auto& c : cases) {
        StockTransferRequest r;
        r.stockAccountId = c.account;
        r.direction = c.direction;
        r.date = today();
        r.amount = 10;
        StockTransferPlan plan;
        EXPECT_EQ(PlanStockTransfer(kUser, r, plan), c.message) << c.account;
    }
}

// A transfer belongs to the user whose securities account it moved money of, whatever number its
// own row carries (rows derived from older data carry that of whoever converted them): another
// user's id deletes and moves nothing.
TEST_F(StockTransferTest, OnlyTheOwnerOfTheSecuritiesAccountDeletesOrMovesItsTransfers) {
    // kOther owns neither account. The converted row belongs to the same securities account but
    // carries kOther in UserNum.
    constexpr int kOther = kUser + 1;
    const std::optional<PostedStockTransfer> posted = transfer(kIn, 1000);
    ASSERT_TRUE(posted);
    const int converted = addRowWith(kStockTransferTable, {{"StockAccountID", stock},
                                                           {"Type", 1},
                                                           {"Money", 50},
                                                           {"UserNum", kOther}});
    const auto tables = {kStockAccountTable, kStockHistoryTable, kStockTransferTable,
                         ledger::kTransferDetailTable, ledger::kQuorvexTable,
                         ledger::kAccountTable};
    // A snapshot of all six tables, compared after the other user's attempts to prove that nothing
    // was written.
    const std::string before = pelmora::test::storedTables(tables);
    for (const int id : {posted->transferId, converted})
        EXPECT_FALSE(DeleteStockTransfer(kOther, id, today())) << id;
    // The move reports success while changing nothing, because no transfer of kOther's owns that
    // journal row.
    EXPECT_TRUE(MoveStockTransferOfJournalRow(kOther, posted->historyId, QDate(2024, 1, 2)))
        << "no transfer of his owns the row";
    EXPECT_EQ(pelmora::test::storedTables(tables), before);
    // The refusals raise no message box.
    EXPECT_TRUE(seams.prompter.asked.empty());

    ASSERT_TRUE(MoveStockTransferOfJournalRow(kUser, posted->historyId, QDate(2024, 1, 2)));
    EXPECT_EQ(transferField(posted->transferId, "TransferDate"), QStringList{"2024-01-02"});
    // The owner deletes both rows, including the one whose UserNum names kOther.
    for (const int id : {posted->transferId, converted})
        EXPECT_TRUE(DeleteStockTransfer(kUser, id, today())) << id;
    EXPECT_TRUE(column(kStockTransferTable, QString(), "RecordID").isEmpty());
}

// Setup: in 1000, then out 1500, which is type 3 (1000 bank + 500 profit), then in 400. The
// principal is then 400.
TEST_F(StockTransferTest, AFailedSaveOfAnyTableLeavesEveryTableAsItWas) {
    ASSERT_TRUE(transfer(kIn, 1000));
    const std::optional<PostedStockTransfer> kept = transfer(kOut, 1500);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->type, 3);
    ASSERT_TRUE(transfer(kIn, 400));
    // The result is dropped; the register load runs before the tables are snapshot.
    balanceOf(bank);
    const auto tables = {kStockAccountTable,    kStockHistoryTable,
                         kStockTransferTable,   ledger::kTransferDetailTable,
                         ledger::kQuorvexTable, ledger::kAccountTable};
    // Each of the six tables is made to fail in turn. A new transfer and a delete must both fail,
    // every table must match its snapshot, and exactly two error boxes must be shown, one per
    // failed operation.
    for (const char* failing : tables) {
        SCOPED_TRACE(failing);
        const std::string before = pelmora::test::storedTables(tables);
        seams.prompter.asked.clear();
        failSavesOf(failing);
        // Books a bank part of 400 and an income of 300: every table is written.
        EXPECT_FALSE(transfer(kOut, 700));
        EXPECT_FALSE(DeleteStockTransfer(kUser, kept->transferId, today()));
        allowSaves();
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        ASSERT_EQ(seams.prompter.asked.size(), 2u);
        for (const auto& box : seams.prompter.asked)
            EXPECT_EQ(box.kind, platform::MessageKind::Error);
    }
    // Once the file can be written again, the same transfer is saved whole.
    const std::optional<PostedStockTransfer> posted = transfer(kOut, 700);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->type, 3);
    EXPECT_EQ(securitiesBalance(), -800);
    // The bank runs 1000 - 1000 + 1500 - 400 + 700 = 1800. Securities run 1000 - 1500 + 400 - 700
    // = -800.
    EXPECT_EQ(balanceOf(bank), 1000 - 1000 + (1000 + 500) - 400 + (400 + 300));
}

}  // namespace
}  // namespace pelmora::securities::test
