/*
 * Tests the securities journal and stock accounts. It checks how each JournalKind maps to its
 * stored history text and its money sign, and how account balances are rebuilt from journal rows.
 * It also checks how an account reports what refers to it, and which journal rows belong to a
 * transfer, a holding movement or a fund holding. The StockAccountTest fixture adds accounts,
 * journal rows and rows of other tables, and each test reads them back through the functions under
 * test. The last test ties the owner of a fund row to what LoadFundMoves replays for that holding.
 */
#include <gtest/gtest.h>

#include "platform/format.h"
#include "securities/fund_operations.h"
#include "securities/stock_account_fixture.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using engine::Value;

// Each case pairs a kind with its stored history text, its sign on cash and whether it is a fund
// kind. A sign of -1 takes money out, 1 brings it in and 0 leaves cash alone. The size check below
// keeps this table in step with kAllJournalKinds.
TEST(JournalKindTest, EveryKindHasItsStoredTextAndSign) {
    const struct {
        JournalKind kind;
        const char16_t* text;
        int sign;
        bool fund;
    } cases[] = {
        {JournalKind::Buy, u"证券买入", -1, false},
        {JournalKind::Sell, u"证券卖出", 1, false},
        {JournalKind::Dividend, u"分红", 1, false},
        {JournalKind::BonusShares, u"送股", 0, false},
        {JournalKind::RightsShares, u"配股", -1, false},
        {JournalKind::TransferIn, u"资金转入", 1, false},
        {JournalKind::TransferOut, u"资金转出", -1, false},
        {JournalKind::FundSubscribe, u"基金申购", -1, true},
        {JournalKind::FundRedeem, u"基金赎回", 1, true},
        {JournalKind::FundSplit, u"基金拆分", 0, true},
        {JournalKind::FundDividend, u"基金分红", 1, true},
    };
    ASSERT_EQ(std::size(cases), std::size(kAllJournalKinds));
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HistoryTypeOf(c.kind), text);
        EXPECT_EQ(JournalKindOf(text), c.kind);
        EXPECT_EQ(MoneySignOf(c.kind), c.sign);
        // With sign 0, as for bonus shares or a fund split, the signed amount is 0 whatever amount
        // is passed.
        EXPECT_EQ(SignedMoneyOf(c.kind, 12.5), c.sign * 12.5);
        EXPECT_EQ(IsFundKind(c.kind), c.fund);
    }
    // A null string, a stored text with a trailing blank and a text that is only part of a stored
    // one all give no kind, so the lookup needs the whole text exactly.
    for (const QString& other : {QString(), QStringLiteral("分红 "), QStringLiteral("买入")})
        EXPECT_FALSE(JournalKindOf(other).has_value()) << other.toStdString();
}

TEST_F(StockAccountTest, BalanceIsTheJournalSumOverEveryMovementKind) {
    const int bank = addAccount(QStringLiteral("工行"));
    const int a = addStockAccount(QStringLiteral("A"), bank);
    // B starts with no balance and C with 55.0 but no journal rows; both end at their journal sum,
    // so the starting value never survives a recalculation.
    const int b = addStockAccount(QStringLiteral("B"), bank, std::nullopt);
    const int idle = addStockAccount(QStringLiteral("C"), bank, 55.0);
    // The fourth argument puts D under user 2, and its journal row is written under user 2 as
    // well.
    const int other = addStockAccount(QStringLiteral("D"), bank, 0.0, 2);
    // Amounts chosen so that a sum of doubles would drift: 0.1 + 0.2 is no 0.3.
    const struct {
        JournalKind kind;
        double amount;
    } rows[] = {
        {JournalKind::TransferIn, 10000.1},  {JournalKind::Buy, 5015.2},
        {JournalKind::Sell, 2990.3},         {JournalKind::Dividend, 225},
        {JournalKind::BonusShares, 301},     {JournalKind::RightsShares, 1500},
        {JournalKind::FundSubscribe, 10000}, {JournalKind::FundRedeem, 1293.5},
        {JournalKind::FundSplit, 1500},      {JournalKind::FundDividend, 6.4675},
        {JournalKind::TransferOut, 400.1},
    };
    // The expectation is summed in integer money units, so it cannot pick up the drift a running
    // double sum would.
    int64_t expected = 0;
    for (const auto& r : rows) {
        addJournal(a, r.kind, r.amount);
        expected += MoneySignOf(r.kind) * MoneyUnits(r.amount);
    }
    addJournal(b, JournalKind::TransferIn, 0.1);
    addJournal(b, JournalKind::TransferIn, 0.2);
    addJournal(other, JournalKind::TransferIn, 999, today(), {}, 2);

    Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, kStockAccountTable, QStringLiteral("UserNum=1")));
    // Making b current first lets the check below see whether the recalculation puts the cursor
    // back where it was.
    ASSERT_TRUE(accounts.locate("RecordID", Value(b)));
    ASSERT_TRUE(RecalcStockAccountBalances(accounts, kUser));
    // The account that was current stays current.
    EXPECT_EQ(accounts.field("RecordID").asInteger(), b);
    EXPECT_EQ(stockAccountValue(a, "Balance").floatValue(), MoneyOfUnits(expected));
    // Worked sum: 10000.1 − 5015.2 + 2990.3 + 225 − 1500 − 10000 + 1293.5 + 6.4675 − 400.1 =
    // −2399.9325. Bonus shares and the split count zero, and 6.4675 needs four decimal places to
    // survive the conversion to units.
    EXPECT_EQ(stockAccountValue(a, "Balance").floatValue(), -2399.9325);
    EXPECT_EQ(stockAccountValue(b, "Balance").floatValue(), 0.3);
    EXPECT_EQ(stockAccountValue(idle, "Balance").floatValue(), 0.0);
    // Another user's account is not among the rows recomputed.
    EXPECT_EQ(stockAccountValue(other, "Balance").floatValue(), 0.0);

    // One account alone, as a writer stores it, gives the same figure.
    addJournal(a, JournalKind::TransferIn, 0.9325);
    // Adding 0.9325 lifts −2399.9325 to exactly −2399.0 when only this account is recomputed and
    // stored.
    ASSERT_TRUE(StoreStockAccountBalance(kUser, a));
    EXPECT_EQ(stockAccountValue(a, "Balance").floatValue(), -2399.0);
}

// Damaging the history table makes the journal unreadable. The recalculation must then fail with
// no pending edits in the dataset and the stored 12.0 untouched.
TEST_F(StockAccountTest, AnUnreadableJournalChangesNoBalance) {
    const int a = addStockAccount(QStringLiteral("A"), 0, 12.0);
    addJournal(a, JournalKind::TransferIn, 100);
    pelmora::test::damageTable(dataFilePath, kStockHistoryTable);
    Dataset accounts;
    ASSERT_TRUE(ui::LoadTable(accounts, kStockAccountTable, QStringLiteral("UserNum=1")));
    EXPECT_FALSE(RecalcStockAccountBalances(accounts, kUser));
    EXPECT_FALSE(accounts.hasChanges());
    EXPECT_EQ(stockAccountValue(a, "Balance").floatValue(), 12.0);
}

// Each case makes a fresh account, adds one row that refers to it, and expects that kind of
// reference back. Stock holdings, fund holdings and holding movements all report Holdings.
TEST_F(StockAccountTest, AnAccountThatAnythingNamesIsInUse) {
    const struct {
        const char* what;
        std::function<void(int account)> add;
        StockAccountUse use;
    } cases[] = {
        {"nothing", [](int) {}, StockAccountUse::Unused},
        {"journal", [](int a) { addJournal(a, JournalKind::TransferIn, 1); },
         StockAccountUse::Journal},
        {"stock holding",
         [](int a) {
             addRowWith(kStockHoldTable, {{"UserNum", kUser}, {"StockAcountID", a}});
         },
         StockAccountUse::Holdings},
        {"fund holding",
         [](int a) {
             addRowWith(kFundHoldTable, {{"UserNum", kUser}, {"StockAcountID", a}});
         },
         StockAccountUse::Holdings},
        {"holding movement",
         [](int a) {
             // The movement row has no UserNum, yet it still marks the account as used by
             // holdings.
             addRowWith(kStockHoldDetailTable, {{"StockAcountID", a}});
         },
         StockAccountUse::Holdings},
        {"transfer",
         [](int a) {
             addRowWith(kStockTransferTable, {{"UserNum", kUser}, {"StockAccountID", a}});
         },
         StockAccountUse::Transfers},
    };
    for (const auto& c : cases) {
        const int account = addStockAccount(QString::fromLatin1(c.what), 0);
        c.add(account);
        EXPECT_EQ(StockAccountUseOf(kUser, account), c.use) << c.what;
    }
}

// One journal row is built for each owner. A transfer row is linked through StockHistoryID, and a
// trade through a holding movement's HistoryID. Fund rows are linked by a stock type that names
// the fund holding's RecordID, together with the holding's code.
TEST_F(StockAccountTest, AJournalRowWithAnOwnerIsDeletedOnlyWhereItsOwnerIs) {
    const int a = addStockAccount(QStringLiteral("A"), 0);
    const int transferRow = addJournal(a, JournalKind::TransferIn, 100);
    addRowWith(kStockTransferTable, {{"StockAccountID", a}, {"StockHistoryID", transferRow}});
    const int tradeRow = addJournal(a, JournalKind::Buy, 100);
    addRowWith(kStockHoldDetailTable, {{"StockAcountID", a}, {"HistoryID", tradeRow}});
    const QString code = QStringLiteral("270001");
    const int holding = pelmora::test::appendRow(kFundHoldTable, [&](Dataset& ds) {
        ds.field("UserNum").setAsInteger(kUser);
        ds.field("StockAcountID").setAsInteger(a);
        ds.field("StockCode").setAsString(code);
    });
    auto fundRow = [&](JournalKind kind, const QString& stockType, const QString& rowCode) {
        return writeJournalRow(a, kind, 100, today(), stockType, kUser, rowCode);
    };
    // This is the holding's RecordID as text. A fund row belongs to the holding only when its
    // stock type is exactly this text and its code is exactly the holding's code.
    const QString named = FundStockTypeOf(holding);
    const int plainRow = addJournal(a, JournalKind::TransferIn, 1);

    const struct {
        const char* what;
        int row;
        JournalOwner owner;
        QString message;
    } cases[] = {
        {"transfer", transferRow, JournalOwner::Transfer, kJournalOfTransfer},
        {"trade", tradeRow, JournalOwner::Holding, kJournalOfHolding},
        {"fund row", fundRow(JournalKind::FundSubscribe, named, code), JournalOwner::Fund,
         kJournalOfFund},
        {"fund dividend", fundRow(JournalKind::FundDividend, named, code), JournalOwner::Fund,
         kJournalOfFund},
        // A fund row whose holding was redeemed in full and deleted is the journal's alone.
        {"holding gone", fundRow(JournalKind::FundDividend, QStringLiteral("9999"), code),
         JournalOwner::None, QString()},
        // Rows the holding's replay does not read are not its rows either.
        {"leading zero", fundRow(JournalKind::FundSubscribe, QLatin1Char('0') + named, code),
         JournalOwner::None, QString()},
        {"blank before", fundRow(JournalKind::FundSubscribe, QLatin1Char(' ') + named, code),
         JournalOwner::None, QString()},
        {"blank after", fundRow(JournalKind::FundSubscribe, named + QLatin1Char(' '), code),
         JournalOwner::None, QString()},
        {"other code", fundRow(JournalKind::FundSubscribe, named, QStringLiteral("270002")),
         JournalOwner::None, QString()},
        {"code with a blank", fundRow(JournalKind::FundSubscribe, named, code + QLatin1Char(' ')),
         JournalOwner::None, QString()},
        {"not a fund kind", fundRow(JournalKind::Dividend, named, code), JournalOwner::None,
         QString()},
        {"cash", plainRow, JournalOwner::None, QString()},
        {"no such row", 99999, JournalOwner::None, QString()},
    };
    // The holding is replayed once. Each case then expects a row to appear in the replay exactly
    // when its owner is Fund, so deleting and replaying follow the same rule.
    const std::optional<std::vector<FundMove>> replayed = LoadFundMoves(kUser, a, holding, code);
    ASSERT_TRUE(replayed.has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalOwner owner = JournalOwnerOf(kUser, c.row);
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(JournalOwnerMessage(owner), c.message);
        const bool read = std::any_of(replayed->begin(), replayed->end(),
                                      [&](const FundMove& m) { return m.recordId == c.row; });
        EXPECT_EQ(read, owner == JournalOwner::Fund) << "one rule for the rows of a holding";
    }
}

// Only a positive decimal id with no sign, padding, leading zero or fraction maps back to a
// holding. Anything else gives 0, including a value too large for int. For valid ids,
// FundStockTypeOf turns the id back into the same text.
TEST(FundHoldingIdOf, OnlyTheRecordIdAsWrittenNamesAHolding) {
    const struct {
        const char* text;
        int id;
    } cases[] = {{"17", 17}, {"1", 1}, {"017", 0}, {" 17", 0}, {"17 ", 0},      {"+17", 0},
                 {"-17", 0}, {"0", 0}, {"", 0},    {"1.0", 0}, {"沪市股票", 0}, {"99999999999", 0}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FundHoldingIdOf(text), c.id) << c.text;
        if (c.id > 0) { EXPECT_EQ(FundStockTypeOf(c.id), text); }
    }
}

}  // namespace
}  // namespace pelmora::securities::test
