/*
 * Runs fund orders through planning, posting, deleting and changing against stored tables. It then
 * checks the journal rows, holdings, account balances and watch list they leave behind.
 * PlanFundOrder either refuses an order or fills a FundPlan, which PostFundOrder writes.
 * DeleteFundMove and ChangeFundMove edit one journal row and rebuild its holding, and refuse when
 * the replay would overdraw. The tests expect each stored holding to match the replay of its
 * journal rows and each balance to be the sum of its journal money; the property test at the end
 * checks both after every random step.
 */
#include "securities/fund_operations.h"

#include <random>

#include "platform/format.h"
#include "securities/fund_fixture.h"
#include "securities/stock_journal.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using K = JournalKind;
using platform::MessageKind;

// Holding costs are compared at five decimals, as in the replay tests.
double cost5(double cost) { return RoundTo(cost, 5); }

// Returns one column of a table as strings in stored order; callers take its last entry as the row
// just written.
QStringList stored(const char* table, const char* field) {
    Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
    QStringList out;
    for (ds.first(); ds.active() && !ds.eof(); ds.next()) out << ds.field(field).asString();
    return out;
}

TEST_F(FundTest, TheWorkedCaseStepByStepWritesJournalHoldingAndBalance) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    const QString code = QStringLiteral("160105");
    const struct {
        const char* what;
        FundOrder order;
        int64_t units;
        double cost;
        QString money;   // the journal row's Money
        QString count;   // its StockCount
        double balance;  // the account's Balance
    } steps[] = {
        {"2,000 at 1.05", subscription(account, code, 2100, 1.05), 2000, 1.05, "-2100", "2000",
         -2100},
        {"1,000 at 1.20", subscription(account, code, 1200, 1.20), 3000, 1.10, "-1200", "1000",
         -3300},
        {"a split of 2", split(account, code, 2), 6000, 0.55, "0", "3000", -3300},
        {"1,000 redeemed for 597", redemption(account, code, 1000, 0.597), 5000, 0.55, "597",
         "1000", -2703},
        {"a dividend of 50", dividend(account, code, 50), 5000, 0.55, "50", "0", -2653},
    };
    // Each step is posted and then checked, so every expectation builds on the steps before it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(post(s.order), QString());
        const StoredHolding h = holding(account, code);
        EXPECT_EQ(h.units, s.units);
        EXPECT_DOUBLE_EQ(cost5(h.cost), s.cost);
        EXPECT_EQ(stored(kStockHistoryTable, "Money").last(), s.money);
        EXPECT_EQ(stored(kStockHistoryTable, "StockCount").last(), s.count);
        // A journal row's StockType holds the id of the holding it belongs to.
        EXPECT_EQ(stored(kStockHistoryTable, "StockType").last(), QString::number(h.id));
        // The balance moves by each row's Money: −2100, then −1200, nothing for the split, +597
        // for 1000 × 0.597, and +50 for the dividend.
        EXPECT_DOUBLE_EQ(balance(account), s.balance);
    }
    EXPECT_EQ(stored(kStockHistoryTable, "HistoryType"),
              QStringList({QStringLiteral("基金申购"), QStringLiteral("基金申购"),
                           QStringLiteral("基金拆分"), QStringLiteral("基金赎回"),
                           QStringLiteral("基金分红")}));
    EXPECT_EQ(stored(kCustomFundTable, "FundCode"), QStringList{code})
        << "subscriptions and redemptions put the fund on the watch list once";
}

TEST_F(FundTest, RatesGiveUnitsAndChargesAndSplitsFloorWithoutLosingAUnit) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    ASSERT_EQ(post(subscription(account, QStringLiteral("000001"), 2000, 1.0)), QString());
    ASSERT_EQ(post(subscription(account, QStringLiteral("000001"), 5000, 1.023, 1.2)), QString());
    StoredHolding h = holding(account, QStringLiteral("000001"));
    // 5000 at 1.023 with 1.2% adds 5000 / 1.012 / 1.023 = 4829.6 units, rounded down to 4829.
    EXPECT_EQ(h.units, 2000 + 4829);
    EXPECT_DOUBLE_EQ(cost5(h.cost), 1.01626);
    // The charge is 1.2% of the whole 5000, while Money records the full amount paid.
    EXPECT_EQ(stored(kStockHistoryTable, "Charge").last(), QStringLiteral("60"));
    EXPECT_EQ(stored(kStockHistoryTable, "Money").last(), QStringLiteral("-5000"));

    // 2401.2 at 1.2 buys 2001 units; a split of 1.5 raises them to 3001 and spreads the 2401.2
    // over them.
    ASSERT_EQ(post(subscription(account, QStringLiteral("000002"), 2401.2, 1.2)), QString());
    ASSERT_EQ(post(split(account, QStringLiteral("000002"), 1.5)), QString());
    h = holding(account, QStringLiteral("000002"));
    EXPECT_EQ(h.units, 3001);
    EXPECT_DOUBLE_EQ(cost5(h.cost), 0.80013);

    ASSERT_EQ(post(subscription(account, QStringLiteral("000003"), 12500, 1.25, 1.5)), QString());
    // 12500 / 1.015 / 1.25 = 9852.2, rounded down to 9852.
    EXPECT_EQ(holding(account, QStringLiteral("000003")).units, 9852);
    ASSERT_EQ(post(redemption(account, QStringLiteral("000003"), 1000, 1.3, 0.5)), QString());
    // Redeeming 1000 at 1.3 with 0.5% returns 1300 × 0.995 = 1293.5.
    EXPECT_EQ(stored(kStockHistoryTable, "Money").last(), QStringLiteral("1293.5"));
    EXPECT_EQ(stored(kStockHistoryTable, "Charge").last(), QStringLiteral("6.4675"));

    // A blank rate writes no fee.
    FundOrder noRate = redemption(account, QStringLiteral("000003"), 10, 1.3);
    // Clearing the optional rate is what leaves Charge empty.
    noRate.ratePercent.reset();
    ASSERT_EQ(post(noRate), QString());
    EXPECT_EQ(stored(kStockHistoryTable, "Charge").last(), QString());
}

TEST_F(FundTest, RefusedOrdersWriteNothingButTheWatchListWhereTheirDialogSaysSo) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    const QString code = QStringLiteral("519001");
    // This subscription gives the cases that need a holding something to refer to, and it also
    // puts 519001 on the watch list before any case runs.
    ASSERT_EQ(post(subscription(account, code, 1000, 1.0)), QString());
    const auto kept = {kFundHoldTable, kStockHistoryTable, kStockAccountTable};

    // Copies an order, lets the lambda clear or change one field, and returns the copy.
    auto with = [](FundOrder o, auto change) {
        change(o);
        return o;
    };
    // Ten days back is before the only subscription, so at that date nothing is held.
    const QDate early = today().addDays(-10);
    const struct {
        const char* what;
        FundOrder order;
        QString text;
        MessageKind kind;
        bool watched;  // the fund reached the watch list
    } cases[] = {
        {"a blank code", subscription(account, QStringLiteral("  "), 100, 1), kFundCodeRequired,
         MessageKind::Confirmation, false},
        {"no units", subscription(account, QStringLiteral("1"), 0.5, 1), kFundUnitsRequired,
         MessageKind::Information, false},
        {"a negative amount", subscription(account, QStringLiteral("2"), -100, 1),
         kFundUnitsRequired, MessageKind::Information, false},
        {"a negative net value", subscription(account, QStringLiteral("3"), 100, -1.2),
         kFundUnitsRequired, MessageKind::Information, false},
        {"a net value below 0.1", subscription(account, QStringLiteral("4"), 100, 0.09),
         kFundNetValueRequired, MessageKind::Information, true},
        {"a negative rate", subscription(account, QStringLiteral("5"), 100, 1, -1),
         kSubscribeRateInvalid, MessageKind::Information, true},
        {"no account", subscription(0, QStringLiteral("6"), 100, 1), kFundAccountRequired,
         MessageKind::Information, true},
        {"no date",
         with(subscription(account, QStringLiteral("7"), 100, 1),
              [](FundOrder& o) { o.date = {}; }),
         kTradeDateRequired, MessageKind::Information, true},
        {"no units redeemed", redemption(account, QStringLiteral("8"), 0, 1), kFundUnitsRequired,
         MessageKind::Information, false},
        {"a redemption at no net value",
         with(redemption(account, QStringLiteral("9"), 10, 1),
              [](FundOrder& o) { o.netValue.reset(); }),
         kRedeemNetValueRequired, MessageKind::Information, false},
        {"a redemption from no account", redemption(0, QStringLiteral("10"), 10, 1),
         kRedeemAccountRequired, MessageKind::Information, false},
        {"a redemption rate of 100", redemption(account, QStringLiteral("11"), 10, 1, 100),
         kRedeemRateInvalid, MessageKind::Information, true},
        {"a fund not held", redemption(account, QStringLiteral("12"), 10, 1), kFundNotHeld,
         MessageKind::Information, true},
        {"more than held", redemption(account, code, 1001, 1), kRedeemTooMany, MessageKind::Warning,
         true},
        {"more than held at its date", redemption(account, code, 10, 1, 0, early), kRedeemTooMany,
         MessageKind::Warning, true},
        {"a split without a code", split(account, QString(), 2), kFundCodeRequired,
         MessageKind::Confirmation, false},
        {"a split of a fund not held", split(account, QStringLiteral("13"), 2), kSplitNotHeld,
         MessageKind::Information, false},
        {"a split before the fund was held", split(account, code, 2, early), kSplitNotHeld,
         MessageKind::Information, true},
        {"a split of ratio 0", split(account, code, 0), kSplitRatioRequired,
         MessageKind::Information, true},
        {"a split to no units", split(account, code, 0.0001), kSplitUnitsNone,
         MessageKind::Information, true},
        {"a split from no account", split(0, code, 2), kFundAccountRequired,
         MessageKind::Information, true},
        {"a dividend of a fund not held", dividend(account, QStringLiteral("14"), 5),
         kDividendNotHeld, MessageKind::Information, false},
        {"a negative dividend", dividend(account, code, -5), kDividendAmountRequired,
         MessageKind::Information, true},
        {"a dividend without an amount",
         with(dividend(account, code, 5), [](FundOrder& o) { o.amount.reset(); }),
         kDividendAmountRequired, MessageKind::Information, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three tables are snapshotted before planning and compared after it, so any write a
        // refusal makes shows up.
        const std::string before = pelmora::test::storedTables(kept);
        FundPlan plan;
        // Only planning runs here, so each refusal must come from PlanFundOrder itself.
        const std::optional<FundRefusal> refusal = PlanFundOrder(kUser, c.order, plan);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(refusal->kind, c.kind);
        EXPECT_EQ(pelmora::test::storedTables(kept), before);
        // The trimmed code is checked, so the blank-code case looks for an empty code. Cases on
        // 519001 find it watched since the first subscription, whatever the refusal did.
        EXPECT_EQ(stored(kCustomFundTable, "FundCode").contains(c.order.code.trimmed()), c.watched);
    }
}

TEST_F(FundTest, RedeemingEverythingDropsTheHoldingAndItsRowsStillCount) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    const QString code = QStringLiteral("270001");
    ASSERT_EQ(post(subscription(account, code, 1000, 1.0)), QString());
    const int first = holding(account, code).id;
    PostedFundOrder posted;
    // Redeeming all 1000 units at 1.2 returns 1200, moving the balance from −1000 to 200.
    ASSERT_EQ(post(redemption(account, code, 1000, 1.2), &posted), QString());
    EXPECT_TRUE(posted.holdingDropped);
    EXPECT_EQ(holding(account, code).id, 0);
    // Both journal rows still carry the dropped holding's id in StockType.
    EXPECT_EQ(stored(kStockHistoryTable, "StockType"), QStringList(2, QString::number(first)));
    EXPECT_DOUBLE_EQ(balance(account), 200);
    EXPECT_EQ(JournalOwnerOf(kUser, posted.historyId), JournalOwner::None)
        << "the rows of a holding that is gone belong to the journal alone";

    // A new subscription opens a new holding that the old rows do not enter.
    ASSERT_EQ(post(subscription(account, code, 500, 2.0)), QString());
    // 500 at 2.0 buys 250 units in a fresh row with its own id, which the earlier rows, still
    // tagged with the old id, are not replayed into.
    const StoredHolding again = holding(account, code);
    EXPECT_NE(again.id, first);
    EXPECT_EQ(again.units, 250);
    EXPECT_DOUBLE_EQ(again.cost, 2.0);
}

TEST_F(FundTest, DeletingOrChangingARowRebuildsTheHoldingAndTheBalance) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    const QString code = QStringLiteral("020001");
    // The three rows are 1000 at 1.0, 1000 at 1.2, and 500 redeemed at 1.3 for 650. Their dates
    // fix the replay order whatever the ids.
    for (const FundOrder& o : {subscription(account, code, 1000, 1.0, 0, today().addDays(-3)),
                               subscription(account, code, 1200, 1.2, 0, today().addDays(-2)),
                               redemption(account, code, 500, 1.3, 0, today().addDays(-1))})
        ASSERT_EQ(post(o), QString());
    // The test takes the ids in posting order: first subscription, second subscription,
    // redemption.
    const QStringList ids = stored(kStockHistoryTable, "RecordID");
    EXPECT_EQ(holding(account, code).units, 1500);
    EXPECT_DOUBLE_EQ(cost5(holding(account, code).cost), 1.1);

    // Without the second subscription, 1000 at 1.0 less the 500 redeemed leaves 500 at 1.0, and
    // the balance loses its −1200.
    EXPECT_TRUE(DeleteFundMove(kUser, ids[1].toInt()));
    EXPECT_EQ(holding(account, code).units, 500);
    EXPECT_DOUBLE_EQ(holding(account, code).cost, 1.0);
    EXPECT_DOUBLE_EQ(balance(account), -1000 + 650);

    // Taking away the only subscription would redeem units never held.
    EXPECT_FALSE(DeleteFundMove(kUser, ids[0].toInt()));
    // A refused delete raises kFundOverdrawn and changes nothing.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kFundOverdrawn});
    // The change's fields are net value, money, units and charge, and empty ones are kept.
    // Redeeming 1001 of the 1000 subscribed would overdraw.
    EXPECT_FALSE(ChangeFundMove(kUser, ids[2].toInt(), {{}, {}, 1001, {}}));
    EXPECT_FALSE(ChangeFundMove(kUser, ids[0].toInt(), {-1.0, {}, {}, {}}));
    EXPECT_FALSE(ChangeFundMove(kUser, ids[0].toInt(), {{}, {}, 0, {}}));
    EXPECT_EQ(seams.prompter.texts(), QStringList({kFundOverdrawn, kFundOverdrawn,
                                                   kFundNetValueRequired, kFundUnitsRequired}));
    // None of the four refused edits touched the holding.
    EXPECT_EQ(holding(account, code).units, 500);

    // A change of units and money: the holding and the balance follow.
    EXPECT_TRUE(ChangeFundMove(kUser, ids[0].toInt(), {2.0, -4000.0, 2000, 12.5}));
    // 2000 units at 2.0 less the 500 redeemed leave 1500 at 2.0, and the balance takes the new
    // −4000 with the +650.
    EXPECT_EQ(holding(account, code).units, 1500);
    EXPECT_DOUBLE_EQ(holding(account, code).cost, 2.0);
    EXPECT_DOUBLE_EQ(balance(account), -4000 + 650);
    EXPECT_EQ(stored(kStockHistoryTable, "Charge").first(), QStringLiteral("12.5"));

    // Deleting the redemption, then the subscription: 0 units at cost 0; the row stays.
    EXPECT_TRUE(DeleteFundMove(kUser, ids[2].toInt()));
    EXPECT_TRUE(DeleteFundMove(kUser, ids[0].toInt()));
    // With both rows gone the holding row stays, at 0 units and cost 0, and the balance returns to
    // 0.
    const StoredHolding empty = holding(account, code);
    EXPECT_NE(empty.id, 0);
    EXPECT_EQ(empty.units, 0);
    EXPECT_EQ(empty.cost, 0);
    EXPECT_DOUBLE_EQ(balance(account), 0);
    EXPECT_FALSE(DeleteFundMove(kUser, ids[0].toInt())) << "gone already";
}

TEST_F(FundTest, AFailedSaveLeavesHoldingJournalAndBalanceAsTheyWere) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    ASSERT_EQ(post(subscription(account, QStringLiteral("110011"), 1000, 1.0)), QString());
    const auto tables = {kFundHoldTable, kStockHistoryTable, kStockAccountTable};
    const std::string before = pelmora::test::storedTables(tables);
    const int row = stored(kStockHistoryTable, "RecordID").first().toInt();
    // Whichever of the three tables refuses to save, none of the three may be left changed by a
    // post, a delete or a change.
    for (const char* failing : {kStockHistoryTable, kFundHoldTable, kStockAccountTable}) {
        SCOPED_TRACE(failing);
        seams.prompter.asked.clear();
        pelmora::test::failSavesOf(failing);
        FundPlan plan;
        // Planning is not refused here, so the failure can only come from posting the plan.
        ASSERT_FALSE(
            PlanFundOrder(kUser, subscription(account, QStringLiteral("110012"), 10, 1), plan));
        EXPECT_FALSE(PostFundOrder(plan).has_value());
        EXPECT_FALSE(DeleteFundMove(kUser, row));
        EXPECT_FALSE(ChangeFundMove(kUser, row, {{}, -2000.0, 2000, {}}));
        pelmora::test::allowSaves();
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        // There are three prompts, one per failed call, and the first of them is an error.
        ASSERT_EQ(seams.prompter.asked.size(), 3u) << "each failure reported once";
        EXPECT_EQ(seams.prompter.asked.front().kind, MessageKind::Error);
    }
}

TEST_F(FundTest, RebuildingEveryHoldingOfAnAccountMendsStaleRows) {
    const int account = addStockAccount(QStringLiteral("国信"), 0);
    const int other = addStockAccount(QStringLiteral("华泰"), 0);
    ASSERT_EQ(post(subscription(account, QStringLiteral("1"), 1000, 1.0)), QString());
    ASSERT_EQ(post(subscription(account, QStringLiteral("2"), 300, 1.5)), QString());
    ASSERT_EQ(post(subscription(other, QStringLiteral("1"), 700, 1.4)), QString());
    Dataset ds;
    ASSERT_TRUE(ui::LoadTable(ds, kFundHoldTable, QString()));
    // Every holding row in both accounts is overwritten with 1 unit and no cost, then saved
    // directly to the table, outside the fund writers.
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("Count").setAsInteger(1);
        ds.field("StockHoldCost").clear();
        ds.post();
    }
    ASSERT_TRUE(ui::SaveTable(ds, kFundHoldTable));
    EXPECT_TRUE(RebuildFundHoldings(kUser, account));
    EXPECT_EQ(holding(account, QStringLiteral("1")).units, 1000);
    // 300 at 1.5 bought 200 units; the rebuild restores both units and cost from the journal.
    EXPECT_EQ(holding(account, QStringLiteral("2")).units, 200);
    EXPECT_DOUBLE_EQ(holding(account, QStringLiteral("2")).cost, 1.5);
    EXPECT_EQ(holding(other, QStringLiteral("1")).units, 1) << "another account's is left alone";
    // The single rebuild by holding id restores the other account's row to 700 / 1.4 = 500.
    EXPECT_TRUE(RebuildFundHolding(kUser, holding(other, QStringLiteral("1")).id));
    EXPECT_EQ(holding(other, QStringLiteral("1")).units, 500);
}

// Random orders, changes and deletes on random funds of two accounts: after every step each
// stored holding is the replay of its journal rows, no replay is overdrawn, and each account's
// balance is the sum of its journal.
TEST_F(FundTest, PropertyEveryStoredHoldingIsTheReplayOfItsJournal) {
    // Two accounts and three codes keep collisions frequent, so many orders land on existing
    // holdings.
    const int accounts[] = {addStockAccount(QStringLiteral("甲"), 0),
                            addStockAccount(QStringLiteral("乙"), 0)};
    const QString codes[] = {QStringLiteral("000011"), QStringLiteral("000012"),
                             QStringLiteral("000013")};
    // A fixed seed makes every run take the same 200 steps, so a failing step can be found again
    // by its trace number.
    std::mt19937 random(20240315);
    // pick(n) lies in 0 to n−1, and money(most) is a whole number of cents from 0.01 to most.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    auto money = [&](int most) { return (1 + pick(most * 100)) / 100.0; };
    int posted = 0, refused = 0;
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const int account = accounts[pick(2)];
        const QString code = codes[pick(3)];
        // Dates up to 60 days back let new rows land before older ones and change the replay
        // order.
        const QDate date = today().addDays(-pick(60));
        // Units held now, so redemptions reach up to ten past the holding and some are refused.
        const int64_t held = holding(account, code).units;
        // Row ids are taken before the step for the delete and change cases.
        const QStringList rows = stored(kStockHistoryTable, "RecordID");
        seams.prompter.asked.clear();
        // Of the seven choices, subscriptions take two and every other kind takes one, with change
        // as the default.
        switch (pick(7)) {
            case 0:
            case 1:
                (post(subscription(account, code, money(5000), 0.5 + money(2), money(2), date))
                         .isEmpty()
                     ? posted
                     : refused)++;
                break;
            case 2:
                (post(redemption(account, code, 1 + pick(int(held) + 10), 0.5 + money(2), money(1),
                                 date))
                         .isEmpty()
                     ? posted
                     : refused)++;
                break;
            case 3:
                (post(split(account, code, 0.5 + money(2), date)).isEmpty() ? posted : refused)++;
                break;
            case 4:
                (post(dividend(account, code, money(100), date)).isEmpty() ? posted : refused)++;
                break;
            case 5:
                // With no journal rows yet there is nothing to delete, and the step counts neither
                // way.
                if (!rows.isEmpty())
                    (DeleteFundMove(kUser, rows[pick(int(rows.size()))].toInt()) ? posted
                                                                                 : refused)++;
                break;
            default:
                if (!rows.isEmpty())
                    (ChangeFundMove(kUser, rows[pick(int(rows.size()))].toInt(),
                                    {0.5 + money(2), {}, 1 + pick(3000), {}})
                         ? posted
                         : refused)++;
                break;
        }
        Dataset hold;
        ASSERT_TRUE(ui::LoadTable(hold, kFundHoldTable, QString()));
        for (hold.first(); !hold.eof(); hold.next()) {
            // Each stored holding is replayed from the moves loaded for its own account, id and
            // code.
            const auto moves = LoadFundMoves(kUser, hold.field("StockAcountID").asInteger(),
                                             hold.field("RecordID").asInteger(),
                                             hold.field("StockCode").asString());
            ASSERT_TRUE(moves);
            const FundReplay replay = ReplayFund(*moves);
            ASSERT_FALSE(replay.overdrawn);
            ASSERT_EQ(hold.field("Count").asInt64(), replay.position.units);
            // The stored cost must equal the replayed cost exactly, not just to five decimals.
            ASSERT_EQ(hold.field("StockHoldCost").asCurrency(), replay.position.cost);
        }
        const auto sums = StockJournalBalances(kUser);
        ASSERT_TRUE(sums);
        // An account without journal rows has no sum and must hold a balance of 0.
        for (int a : accounts) ASSERT_DOUBLE_EQ(balance(a), sums->count(a) ? sums->at(a) : 0.0);
    }
    // Both thresholds make sure the run exercised posting as well as refusal.
    EXPECT_GT(posted, 100);
    EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace pelmora::securities::test
