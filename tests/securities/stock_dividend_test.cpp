/*
 * Tests the stock-distribution code at three levels: ReadDistributionForm's checks on the dialog's
 * text fields, TotalsOfDistribution's arithmetic on a share count, and PostDistribution booking
 * against the HoldingsTest fixture's data. The posting tests check the holding row, the journal
 * rows, the holding movements and the account balance together. They then call
 * UndoLastHoldingMovement to show that each kind added is taken back one movement at a time. The
 * last two tests show that a failed save, or a holding sold away, leaves the trade tables exactly
 * as they were.
 */
#include "securities/stock_dividend.h"

#include <gtest/gtest.h>

#include "platform/format.h"
#include "securities/holdings_fixture.h"
#include "securities/stock_holding.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

const QString kCode = QStringLiteral("600000");

// Each case changes one field of a form that passes and names the message expected; an empty
// QString means the form is accepted.
TEST(DistributionFormTest, ChecksInTheDialogsOrderWithNumericAmountsAndPrice) {
    DistributionForm good;
    good.stockAccountId = 3;
    good.holdingId = 9;
    good.code = kCode;
    good.name = QStringLiteral("浦发银行");
    good.date = QDate(2024, 3, 15);
    good.cash = good.bonus = good.rights = true;
    good.cashPerTen = QStringLiteral("1.8");
    good.bonusPerTen = QStringLiteral("2");
    good.rightsPerTen = QStringLiteral("3");
    good.rightsPrice = QStringLiteral("6.50");
    const struct {
        const char* what;
        std::function<void(DistributionForm&)> change;
        QString message;
    } cases[] = {
        {"no holding", [](DistributionForm& f) { f.holdingId = 0; }, kStockRequired},
        {"no code", [](DistributionForm& f) { f.code.clear(); }, kStockRequired},
        {"no kind", [](DistributionForm& f) { f.cash = f.bonus = f.rights = false; },
         kKindRequired},
        {"negative cash", [](DistributionForm& f) { f.cashPerTen = QStringLiteral("-1"); },
         kPerTenInvalid},
        {"blank bonus", [](DistributionForm& f) { f.bonusPerTen.clear(); }, kPerTenInvalid},
        {"rights no number", [](DistributionForm& f) { f.rightsPerTen = QStringLiteral("x"); },
         kPerTenInvalid},
        {"an amount not chosen is not read",
         [](DistributionForm& f) {
             // With the cash kind unticked, its unparsable amount must not be read, so the form
             // passes.
             f.cash = false;
             f.cashPerTen = QStringLiteral("x");
         },
         QString()},
        {"rights price 0", [](DistributionForm& f) { f.rightsPrice = QStringLiteral("0"); },
         kRightsPriceZero},
        {"rights price 0.00", [](DistributionForm& f) { f.rightsPrice = QStringLiteral("0.00"); },
         kRightsPriceZero},
        {"rights price blank", [](DistributionForm& f) { f.rightsPrice.clear(); },
         kRightsPriceZero},
        {"negative rights price", [](DistributionForm& f) { f.rightsPrice = QStringLiteral("-6"); },
         kRightsPriceInvalid},
        {"rights price no number", [](DistributionForm& f) { f.rightsPrice = QStringLiteral("-"); },
         kRightsPriceInvalid},
        {"the price matters only for rights",
         [](DistributionForm& f) {
             // A price of 0, refused when rights are chosen, passes once rights are not.
             f.rights = false;
             f.rightsPrice = QStringLiteral("0");
         },
         QString()},
        {"no date", [](DistributionForm& f) { f.date = QDate(); }, kDistributionDateRequired},
    };
    // Every case starts from a fresh copy of good, so exactly one change is in force and none
    // carries over to the next case.
    for (const auto& c : cases) {
        DistributionForm form = good;
        c.change(form);
        // d is only the output slot; the test compares just the returned message.
        Distribution d;
        EXPECT_EQ(ReadDistributionForm(form, d), c.message) << c.what;
    }
}

TEST(DistributionFormTest, TotalsFollowTheWorkedCases) {
    Distribution d;
    d.cashPerTen = 1.8;
    d.bonusPerTen = 0.7;
    d.rightsPerTen = 3;
    d.rightsPrice = 6.50;
    // Cash is expected as nine tenths of count / 10 × per ten: 1200 / 10 × 1.8 = 216, and 216 ×
    // 0.9 = 194.40. Bonus and rights shares are count / 10 × per ten (120 × 0.7 = 84, 120 × 3 =
    // 360), and rights money is rights shares × price: 360 × 6.50 = 2340.
    const DistributionTotals on1200 = TotalsOfDistribution(d, 1200);
    EXPECT_EQ(on1200.cash, 194.40);
    EXPECT_EQ(on1200.bonusShares, 84);
    EXPECT_EQ(on1200.rightsShares, 360);
    EXPECT_EQ(on1200.rightsMoney, 2340.0);
    const DistributionTotals on700 = TotalsOfDistribution(d, 700);
    // 700 / 10 × 0.7 = 49 bonus shares.
    EXPECT_EQ(on700.bonusShares, 49);
    const DistributionTotals on800 = TotalsOfDistribution(d, 800);
    // 800 / 10 × 3 = 240 rights shares, paid at 240 × 6.50 = 1560.
    EXPECT_EQ(on800.rightsShares, 240);
    EXPECT_EQ(on800.rightsMoney, 1560.0);
    // A default Distribution carries no cash amount, and its cash total is 0.
    EXPECT_EQ(TotalsOfDistribution(Distribution{}, 800).cash, 0.0);
}

class DistributionTest : public HoldingsTest {
protected:
    // Record id of the stored holding of kCode in the fixture's account, or 0 when there is no
    // such row; it is read again at each call.
    int holdingId() const {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kStockHoldTable, HoldingFilter(kUser, account, kCode)));
        return ds.active() && !ds.isEmpty() ? ds.field("RecordID").asInteger() : 0;
    }
    // An amount left as std::nullopt stands for a kind not chosen. The holding id is looked up
    // when this runs, so a Distribution built earlier keeps the id of that moment.
    Distribution distribution(std::optional<double> cash, std::optional<double> bonus,
                              std::optional<double> rights, double rightsPrice = 0) const {
        Distribution d;
        d.stockAccountId = account;
        d.holdingId = holdingId();
        d.code = kCode;
        d.name = QStringLiteral("浦发银行");
        d.date = today();
        d.cashPerTen = cash;
        d.bonusPerTen = bonus;
        d.rightsPerTen = rights;
        d.rightsPrice = rightsPrice;
        return d;
    }
};

// A cash dividend changes neither count nor cost. The journal row counts the 1200 shares and
// carries 194.40, and the movement adds no shares but the same money, pointing at that journal
// row. The balance ends at −12000 + 194.40.
TEST_F(DistributionTest, ACashDividendEntersTheAccountAndLeavesTheHolding) {
    ASSERT_TRUE(buy(kCode, 1200, 10.00));
    ASSERT_TRUE(PostDistribution(kUser, distribution(1.8, std::nullopt, std::nullopt)));
    EXPECT_EQ(holding(kCode), (std::pair{1200, 10.00}));
    const auto row = journal().back();
    EXPECT_EQ(row.type, QStringLiteral("分红"));
    EXPECT_EQ(row.count, 1200);
    EXPECT_EQ(row.money, 194.40);
    const auto move = movements(kCode).back();
    EXPECT_EQ(move.kind, kCashDividendMovement);
    EXPECT_EQ(move.amount, 0);
    EXPECT_EQ(move.money, 194.40);
    EXPECT_EQ(move.historyId, row.id);
    EXPECT_EQ(balance(), -12000 + 194.40);
}

TEST_F(DistributionTest, BonusAndRightsTogetherBuildOnEachOtherAndUndoOneByOne) {
    ASSERT_TRUE(buy(kCode, 1000, 10.00));
    const std::pair<int, double> bought = *holding(kCode);
    const std::optional<PostedDistribution> posted =
        PostDistribution(kUser, distribution(2.5, 3, 3, 5.00));
    ASSERT_TRUE(posted);
    // The rights are bought on the shares held before the distribution, and they join the
    // holding after the bonus shares have.
    EXPECT_EQ(posted->totals.bonusShares, 300);
    EXPECT_EQ(posted->totals.rightsShares, 300);
    // Bonus shares are added at price 0, then rights at 5.00 onto the 1300 held; the cost ends at
    // (1000 × 10 + 300 × 5) / 1600 = 7.1875.
    const double afterBonus = CostAfterAdding(1000, 10.00, 300, 0);
    const double afterRights = CostAfterAdding(1300, afterBonus, 300, 5.00);
    EXPECT_EQ(holding(kCode), (std::pair{1600, afterRights}));
    EXPECT_EQ(RoundTo(afterRights, 4), RoundTo((1000 * 10.0 + 300 * 5.0) / 1600, 4));

    const auto rows = journal();
    // The rows are the purchase, then the dividend, bonus and rights rows in that order; the bonus
    // row carries no money and the rights row a negative amount paid.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].type, QStringLiteral("分红"));
    EXPECT_EQ(rows[1].money, 225.0);
    EXPECT_EQ(rows[2].type, QStringLiteral("送股"));
    EXPECT_EQ(rows[2].count, 300);
    EXPECT_EQ(rows[2].money, 0.0);
    EXPECT_EQ(rows[3].type, QStringLiteral("配股"));
    EXPECT_EQ(rows[3].price, 5.00);
    EXPECT_EQ(rows[3].money, -1500.0);
    const auto moves = movements(kCode);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[2].kind, kBonusMovement);
    EXPECT_EQ(moves[3].kind, kRightsMovement);
    EXPECT_EQ(moves[3].money, -1500.0);
    // Balance: −10000 for the purchase, +225 dividend, −1500 for the rights.
    EXPECT_EQ(balance(), -10000 + 225 - 1500.0);

    // Undo works back from the last movement: the rights first, restoring 1300 shares at
    // afterBonus, then the bonus, back to the holding as bought.
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_EQ(holding(kCode), (std::pair{1300, afterBonus}));
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_EQ(holding(kCode), bought);
    // The third undo removes the dividend, which leaves the holding alone but takes back its
    // money, its journal row and its movement.
    EXPECT_EQ(UndoLastHoldingMovement(kUser, account, kCode), UndoOutcome::Undone);
    EXPECT_EQ(holding(kCode), bought);
    EXPECT_EQ(journal().size(), 1u);
    EXPECT_EQ(movements(kCode).size(), 1u);
    EXPECT_EQ(balance(), -10000.0);
}

TEST_F(DistributionTest, AFailedSaveLeavesEverythingAsItWas) {
    ASSERT_TRUE(buy(kCode, 800, 12.00));
    // Snapshot of the trade tables, compared after the failed post.
    const std::string before = tradeTables();
    // Saving the holding table fails from here until allowSaves, so the post must undo whatever it
    // wrote before that save.
    pelmora::test::failSavesOf(kStockHoldTable);
    EXPECT_FALSE(PostDistribution(kUser, distribution(1, 2, 3, 6.5)));
    pelmora::test::allowSaves();
    EXPECT_EQ(tradeTables(), before);
    // The failure reaches the user as exactly one message.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
}

TEST_F(DistributionTest, AHoldingThatIsGoneIsRefused) {
    ASSERT_TRUE(buy(kCode, 800, 12.00));
    // Built while the holding exists, so it keeps that holding's id after the sale removes the
    // row.
    const Distribution d = distribution(1, std::nullopt, std::nullopt);
    ASSERT_TRUE(sell(kCode, 800, 12.00));
    const std::string before = tradeTables();
    EXPECT_FALSE(PostDistribution(kUser, d));
    EXPECT_EQ(tradeTables(), before);
    // The stale holding is refused with the same message as a form with no holding.
    EXPECT_EQ(seams.prompter.texts(), QStringList{kStockRequired});
}

}  // namespace
}  // namespace pelmora::securities::test
