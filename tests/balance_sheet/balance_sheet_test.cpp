/*
 * Checks the balance sheet's figures without its window. A test reads the inputs for one user and
 * date into eight items with asset and liability columns, then feeds quote answers in by request
 * index. read() runs every reading through a progress sink that must see one begin, one end and
 * one step per item, so each test that uses it also checks the progress. The tests start from the
 * fixture's worked case and vary one input at a time: a quote answer, a stored or manual price, a
 * stale account, another user's rows, a damaged table or an amount too large to sum. Note texts
 * are compared whole.
 */
#include "balance_sheet/balance_sheet.h"

#include <gtest/gtest.h>

#include "balance_sheet/balance_sheet_fixture.h"
#include "liabilities/loan_schedule.h"
#include "platform/format.h"
#include "ui/progress_sink.h"
#include "ui/table_reports.h"

namespace pelmora::balance_sheet::test {
namespace {

using securities::QuoteRequest;
using securities::QuoteResult;
using securities::QuoteWay;

// A fixed reading date, used by ReadSheetInputs and by the loan schedules, so no result depends on
// the clock.
const QDate kToday(2024, 3, 15);

QuoteResult price(double p) { return QuoteResult{p, false, {}}; }
// A failed answer: no price and an error text. A holding answered this way ends up in the unpriced
// list.
QuoteResult failure() { return QuoteResult{0, true, QStringLiteral("网络请求超时")}; }

// Counts the progress steps and checks that the progress is hidden once.
class CountingProgress final : public ui::ProgressSink {
public:
    // Only the maximum and the tip are kept; the second argument is not checked.
    void begin(int maximum, int, const QString& tip) override {
        ++begun;
        max = maximum;
        this->tip = tip;
    }
    void setTip(const QString&) override {}
    void advance() override { ++steps; }
    void end() override { ++ended; }
    // read() expects begun and ended to finish at 1 and steps at kItemCount.
    int begun = 0, ended = 0, steps = 0, max = 0;
    QString tip;
};

class SheetTest : public BalanceSheetTest {
protected:
    // Every SheetTest reading goes through here except AUserWithoutRowsSeesEightZeros, which reads
    // directly for another user and so skips the progress checks.
    BalanceSheet read() {
        CountingProgress progress;
        BalanceSheet sheet(ReadSheetInputs(kUser, kToday, progress));
        EXPECT_EQ(progress.begun, 1);
        EXPECT_EQ(progress.ended, 1);
        EXPECT_EQ(progress.max, 10);
        EXPECT_EQ(progress.steps, kItemCount);
        EXPECT_EQ(progress.tip, "正在进行数据统计，请稍候。。。");
        return sheet;
    }
    // One asset and liability pair per item, in kItems order, so a single comparison covers all
    // eight rows.
    static std::vector<std::pair<double, double>> columns(const BalanceSheet& sheet) {
        std::vector<std::pair<double, double>> out;
        for (Item item : kItems) out.emplace_back(sheet.asset(item), sheet.liability(item));
        return out;
    }
    void expectKnownPriceIsNotQuoted(double newPrice, double manual);
    // Every call also checks net assets as assets minus liabilities.
    static void expectTotals(const BalanceSheet& sheet, double assets, double liabilities) {
        EXPECT_DOUBLE_EQ(sheet.totalAssets(), assets);
        EXPECT_DOUBLE_EQ(sheet.totalLiabilities(), liabilities);
        EXPECT_DOUBLE_EQ(sheet.netAssets(), assets - liabilities);
    }
};

// Checks the display order of the eight items and which three go in the liability column; the
// window's rows follow this order.
TEST(BalanceSheetItems, EightItemsInOrderWithTheirColumns) {
    QStringList names;
    QStringList liabilities;
    for (Item item : kItems) {
        names << ItemName(item);
        if (IsLiability(item)) liabilities << ItemName(item);
    }
    EXPECT_EQ(names, QStringList({"现金", "存款", "信用卡", "证券资产", "物品", "债权", "债务",
                                  "个人贷款"}));
    EXPECT_EQ(liabilities, QStringList({"信用卡", "债务", "个人贷款"}));
}

TEST_F(SheetTest, TheWorkedCaseWithTheQuoteOfItsHolding) {
    workedCaseWithoutHolding();
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000);
    BalanceSheet sheet = read();
    // With no stored or manual price, the one holding yields one stock request at index 0.
    ASSERT_EQ(sheet.quoteRequests(), (std::vector<QuoteRequest>{{"600000", QuoteWay::Stock}}));
    EXPECT_TRUE(sheet.quotesPending());
    // Until an answer arrives the holding counts as zero, leaving the worked case's 31,900.
    expectTotals(sheet, 31900, 10000);  // before the quote: the holding has no price yet

    // 1,000 shares at 10.50 add 10,500: securities become 3,000 + 10,500 = 13,500 and assets
    // 42,400.
    sheet.applyQuote(0, price(10.5));
    EXPECT_FALSE(sheet.quotesPending());
    EXPECT_EQ(columns(sheet), (std::vector<std::pair<double, double>>{{1000, 0},
                                                                      {25000, 0},
                                                                      {0, 500},
                                                                      {13500, 0},
                                                                      {2000, 0},
                                                                      {900, 0},
                                                                      {0, 1500},
                                                                      {0, 8000}}));
    expectTotals(sheet, 42400, 10000);
    EXPECT_DOUBLE_EQ(sheet.netAssets(), 32400);
    EXPECT_FALSE(sheet.incomplete());
}

TEST_F(SheetTest, AFailedQuoteWithoutAKnownPriceLeavesTheHoldingOutAndNamesIt) {
    workedCaseWithoutHolding();
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000);
    BalanceSheet sheet = read();
    // A failed answer leaves the totals at their pre-quote values, and the holding is named by
    // name and code.
    sheet.applyQuote(0, failure());
    expectTotals(sheet, 31900, 10000);
    ASSERT_TRUE(sheet.incomplete());
    EXPECT_EQ(UnpricedNote(sheet.unpriced()),
              "数据不完整，以下证券未取得最新价格：浦发银行(600000，未计入)");
}

// The worked case whose holding's price is known without the web: it is counted at that price
// and never quoted, whatever the server would say.
void SheetTest::expectKnownPriceIsNotQuoted(double newPrice, double manual) {
    workedCaseWithoutHolding();
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000, newPrice);
    if (manual > 0) manualPrice(QStringLiteral("600000"), QDate(2024, 3, 1), manual);
    BalanceSheet sheet = read();
    // A price known from the holding row or from a manual entry means no request at all, yet the
    // totals match the quoted case.
    EXPECT_TRUE(sheet.quoteRequests().empty());
    EXPECT_FALSE(sheet.quotesPending());
    expectTotals(sheet, 42400, 10000);
    EXPECT_FALSE(sheet.incomplete());
}

TEST_F(SheetTest, AStoredPriceIsTakenWithoutAQuote) { expectKnownPriceIsNotQuoted(10.5, 0); }

TEST_F(SheetTest, AManualPriceIsTakenWithoutAQuote) { expectKnownPriceIsNotQuoted(0, 10.5); }

TEST_F(SheetTest, AStaleAccountIsRecomputedFromItsMovements) {
    workedCaseWithoutHolding();
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000, 10.5);
    // Cached at 0 but marked stale: opening 200, income 1,000, payout 200 give 1,000.
    const int stale = account(QStringLiteral("现金"), 0, 200, true);
    ledgerEntry(stale, true, 1000);
    ledgerEntry(stale, false, 200);
    // A stale credit card: opening 0, spent 300 more than the cached −500 says.
    const int card = account(QStringLiteral("信用卡"), -500, 0, true);
    ledgerEntry(card, false, 800);
    BalanceSheet sheet = read();
    // The stale cash account adds its recomputed 1,000 to the other 1,000. The stale card's ledger
    // gives −800, which joins the cached −500 as 1,300 owed. Totals become 42,400 + 1,000 = 43,400
    // and 10,000 + 800 = 10,800.
    EXPECT_DOUBLE_EQ(sheet.asset(Item::Cash), 2000);
    EXPECT_DOUBLE_EQ(sheet.liability(Item::CreditCards), 1300);
    expectTotals(sheet, 43400, 10800);
    // Nothing was written: the cached balance stays as it was.
    Dataset accounts;
    ASSERT_TRUE(
        ui::LoadTable(accounts, "AccountManage", QStringLiteral("RecordID=%1").arg(stale)));
    EXPECT_DOUBLE_EQ(accounts.field("Balance").asCurrency(), 0);
    EXPECT_EQ(accounts.field("IsReCalcBalance").asInteger(), 1);
}

TEST_F(SheetTest, AUserWithoutRowsSeesEightZeros) {
    workedCaseWithoutHolding();
    // Switching the current user as well means the whole reading runs as user 2, who owns none of
    // the worked case's rows.
    appState().CurrentUserNum = kOtherUser;
    CountingProgress progress;
    BalanceSheet sheet(ReadSheetInputs(kOtherUser, kToday, progress));
    for (Item item : kItems) {
        EXPECT_EQ(sheet.asset(item), 0) << ItemName(item).toStdString();
        EXPECT_EQ(sheet.liability(item), 0) << ItemName(item).toStdString();
    }
    expectTotals(sheet, 0, 0);
    EXPECT_TRUE(sheet.quoteRequests().empty());
    EXPECT_FALSE(sheet.quotesPending());
}

TEST_F(SheetTest, OnlyTheUsersRowsOfTheCountedKindsCount) {
    account(QStringLiteral("现金"), 100);
    account(QStringLiteral("现金"), 7, 0, false, kOtherUser);
    account(QString(), 1000);  // no kind
    account(QStringLiteral("基金"), 1000);
    account(QStringLiteral("信用卡"), 50);  // an overpayment shows as −50 under liabilities
    // Each row from here down belongs to user 2 and adds nothing.
    stockAccount(9, kOtherUser);
    stock(QStringLiteral("000001"), QStringLiteral("平安银行"), 10, 1, kOtherUser);
    goods(11, kOtherUser);
    claim("CreditInfo", 13, kOtherUser);
    claim("DebtInfo", 17, kOtherUser);
    loan({{19, 1, false}}, kOtherUser);
    BalanceSheet sheet = read();
    // Only the first 现金 row counts. The kindless and 基金 accounts are not counted kinds. The card's
    // positive 50 puts liabilities below zero.
    EXPECT_DOUBLE_EQ(sheet.asset(Item::Cash), 100);
    EXPECT_DOUBLE_EQ(sheet.liability(Item::CreditCards), -50);
    expectTotals(sheet, 100, -50);
    EXPECT_TRUE(sheet.quoteRequests().empty());
}

TEST_F(SheetTest, LoansCountThePrincipalOfOpenInstalmentsOnly) {
    loan({{1000, 90, true}, {1000, 80, true}});  // all repaid: nothing
    const int open = loan({{400, 30, false}, {600, 20, false}});
    scheduleRows(open, {{50, 5, false}}, kOtherUser);  // another user's row of the loan
    scheduleRows(9999, {{70, 7, false}});              // a row of a loan that is gone
    BalanceSheet sheet = read();
    // This is 400 + 600 from the open loan; the other user's 50, the orphaned 70 and all interest
    // are left out.
    EXPECT_DOUBLE_EQ(sheet.liability(Item::Loans), 1000);
}

TEST_F(SheetTest, OnlyHoldingsWithoutAKnownPriceAreQuoted) {
    // Securities cash of 100 is counted next to the holdings.
    stockAccount(100);
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 100, 10);  // stored price
    stock(QStringLiteral("000002"), QStringLiteral("万科A"), 200);         // manual price
    manualPrice(QStringLiteral("000002"), QDate(2024, 3, 1), 5);
    manualPrice(QStringLiteral("000002"), QDate(2024, 2, 1), 99);            // older
    manualPrice(QStringLiteral("000002"), QDate(2024, 3, 9), 98, kOtherUser);  // not his
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 50, 10);     // same code again
    stock(QStringLiteral("000003"), QStringLiteral("无价"), 300);            // nothing known
    stock(QStringLiteral("000004"), QStringLiteral("已清仓"), 0, 8);         // no shares: left out
    stock(QStringLiteral("600036"), QStringLiteral("招商银行"), 10, 8);      // one known,
    stock(QStringLiteral("600036"), QStringLiteral("招商银行"), 20);         // one not
    fund(QStringLiteral("000001"), QStringLiteral("华夏成长"), 1000, 1.25);  // last net value
    fund(QStringLiteral("600000"), QStringLiteral("同码基金"), 10);  // a fund, not the stock
    manualPrice(QStringLiteral("600000"), QDate(2024, 3, 1), 77);    // not for funds
    // Requests follow holding order, one per code and kind. 000003 has nothing known. One 600036
    // row lacks a price. The fund with code 600000 is asked for on any market, because manual
    // prices do not reach funds. 000004 has no shares and asks for nothing. Securities come to 100
    // + 1,500 + 1,000 + 80 + 1,250 = 3,930.
    BalanceSheet sheet = read();
    EXPECT_EQ(sheet.quoteRequests(), (std::vector<QuoteRequest>{{"000003", QuoteWay::Stock},
                                                                {"600036", QuoteWay::Stock},
                                                                {"600000", QuoteWay::AnyMarket}}));
    // 100 + 150 × 10 + 200 × 5 + 10 × 8 + 1000 × 1.25
    EXPECT_DOUBLE_EQ(sheet.asset(Item::Securities), 3930);

    sheet.applyQuote(1, price(9));    // only the holding of 600036 without a price
    sheet.applyQuote(1, price(100));  // a second answer changes nothing
    sheet.applyQuote(7, price(100));  // no such request
    // The stored-price 600036 row keeps its 8, so only 20 × 9 = 180 is added.
    EXPECT_DOUBLE_EQ(sheet.asset(Item::Securities), 3930 + 20 * 9);
    EXPECT_TRUE(sheet.quotesPending());
    EXPECT_FALSE(sheet.incomplete()) << "requests still running are not named yet";

    // A price of 0 counts as no price, so 000003 ends up unpriced just like the failed fund
    // request.
    sheet.applyQuote(0, price(0));
    sheet.applyQuote(2, failure());
    EXPECT_FALSE(sheet.quotesPending());
    // Unpriced holdings come in request order: 000003 first, then the fund.
    const std::vector<UnpricedHolding> unpriced = sheet.unpriced();
    ASSERT_EQ(unpriced.size(), 2u);
    EXPECT_EQ(unpriced[0].code, "000003");
    EXPECT_EQ(unpriced[1].name, "同码基金");
    EXPECT_TRUE(sheet.incomplete());
}

TEST_F(SheetTest, SharesAreCountedInWholeTenThousandthsWithoutDrift) {
    // In plain doubles, ten additions of 0.1 land just under 1 and 3 × 0.1 just over 0.3. The
    // exact comparisons below pass only if the sheet adds whole ten-thousandths.
    for (int i = 0; i < 10; ++i) goods(0.1);
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 3, 0.1);
    BalanceSheet sheet = read();
    EXPECT_EQ(sheet.asset(Item::Goods), 1);
    EXPECT_EQ(sheet.asset(Item::Securities), 0.3);
}

// The loan window shows 剩余本金 119,743.95 after the first of 240 instalments of 120,000 at
// 6.12 %, and 50,000 owed on 240 equal parts of principal with nothing repaid; the sheet shows
// the same (rounding each instalment first would give 119,743.96 and 49,999.99).
TEST_F(SheetTest, ALoanRowIsWhatTheLoanWindowShowsAsOwed) {
    using liabilities::BuildSchedule;
    using liabilities::InstalmentRow;
    using liabilities::RepayMethod;
    // The first `repaid` instalments are marked repaid; every row keeps the schedule's principal
    // and interest.
    auto addLoan = [this](const std::vector<InstalmentRow>& schedule, int repaid) {
        std::vector<Instalment> rows;
        for (size_t k = 0; k < schedule.size(); ++k)
            rows.push_back({schedule[k].corpus, schedule[k].accrual, int(k) < repaid});
        loan(rows);
    };
    const std::vector<InstalmentRow> house = BuildSchedule(
        RepayMethod::EqualInstalment, 120000, liabilities::MonthlyRate(6.12), 240, kToday);
    // This is the schedule's remaining principal after the first instalment, formatted to two
    // places.
    EXPECT_EQ(FormatFloat("0.00", house[0].remainCorpus), "119743.95");
    addLoan(house, 1);
    // The open rows' principal must add up to that remaining figure to the cent.
    EXPECT_DOUBLE_EQ(read().liability(Item::Loans), 119743.95);

    addLoan(BuildSchedule(RepayMethod::EqualPrincipal, 50000, liabilities::MonthlyRate(6.12), 240,
                          kToday),
            0);
    const BalanceSheet sheet = read();
    // Equal principal on 50,000 with nothing repaid adds exactly 50,000: 119,743.95 + 50,000.
    EXPECT_DOUBLE_EQ(sheet.liability(Item::Loans), 169743.95);
    expectTotals(sheet, 0, 169743.95);
}

// A household's year: assets of 206,556.8951 and liabilities of 100,515.8149 as stored show as
// 206,556.90 and 100,515.81, and the sheet nets the rows as shown: 106,041.09 (the raw doubles
// would give 106,041.08).
TEST_F(SheetTest, TheTotalsAreTheRowsAsShown) {
    account(QStringLiteral("活期"), 206556.8951);
    claim("DebtInfo", 100515.8149);
    const BalanceSheet sheet = read();
    // Each total is compared as formatted to two places.
    EXPECT_EQ(FormatFloat("0.00", sheet.totalAssets()), "206556.90");
    EXPECT_EQ(FormatFloat("0.00", sheet.totalLiabilities()), "100515.81");
    EXPECT_EQ(FormatFloat("0.00", sheet.netAssets()), "106041.09");
    // The raw difference formats one cent lower, so netAssets must come from the rounded totals.
    EXPECT_EQ(FormatFloat("0.00", 206556.8951 - 100515.8149), "106041.08");
}

// One damaged table and the full note expected for it.
struct UnreadableCase {
    const char* table;
    const char* note;
};
// Prints the case as its table name in test output.
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.table; }

class UnreadableTableTest : public SheetTest,
                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableTableTest, MarksItsItemsAndTheRestIsCounted) {
    const UnreadableCase& c = GetParam();
    workedCaseWithoutHolding();
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000, 10.5);
    // A stale cash account forces a read of the ledger table, so damaging Quorvex has something to
    // lose.
    account(QStringLiteral("现金"), 0, 0, true);  // stale: recomputed from the ledger
    ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(dataFilePath, c.table));
    // Prompts raised before the reading are dropped, so the check below sees only what the reading
    // raised.
    seams.prompter.asked.clear();
    const BalanceSheet sheet = read();
    EXPECT_TRUE(sheet.incomplete());
    EXPECT_EQ(SheetNote(sheet), QString::fromUtf8(c.note));
    ASSERT_FALSE(seams.prompter.asked.empty());
    EXPECT_TRUE(seams.prompter.asked.front().text.startsWith("文件打开出错!"));
    // Only damage to AccountManage loses the deposits; with any other table the 25,000 still
    // counts.
    const bool accounts = std::string(c.table) == "AccountManage";
    EXPECT_DOUBLE_EQ(sheet.asset(Item::Deposits), accounts ? 0 : 25000) << "the rest is counted";
}

// Each table is listed with the items it feeds: the accounts table feeds three items, the ledger
// only 现金, and three tables feed 证券资产.
INSTANTIATE_TEST_SUITE_P(
    Tables, UnreadableTableTest,
    ::testing::Values(
        UnreadableCase{"AccountManage", "数据不完整，以下项目有数据无法读取：现金、存款、信用卡"},
        UnreadableCase{"Quorvex", "数据不完整，以下项目有数据无法读取：现金"},
        UnreadableCase{"StockAccount", "数据不完整，以下项目有数据无法读取：证券资产"},
        UnreadableCase{"StockHold", "数据不完整，以下项目有数据无法读取：证券资产"},
        UnreadableCase{"StockPrice", "数据不完整，以下项目有数据无法读取：证券资产"},
        UnreadableCase{"GoodsManage", "数据不完整，以下项目有数据无法读取：物品"},
        UnreadableCase{"CreditInfo", "数据不完整，以下项目有数据无法读取：债权"},
        UnreadableCase{"DebtInfo", "数据不完整，以下项目有数据无法读取：债务"},
        UnreadableCase{"OnLoanDetail", "数据不完整，以下项目有数据无法读取：个人贷款"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) {
        // The table name becomes the test name suffix.
        return std::string(info.param.table);
    });

TEST_F(SheetTest, AnItemPastWhatCanBeSummedCountsNothingAndIsNamed) {
    workedCaseWithoutHolding();
    // A claim of 2e14 pushes 债权 past what the sheet will sum. The whole item then counts zero, the
    // 900 included: assets 31,900 − 900 = 31,000.
    claim("CreditInfo", 2e14);
    const BalanceSheet sheet = read();
    EXPECT_EQ(sheet.asset(Item::Credits), 0);
    expectTotals(sheet, 31000, 10000);
    EXPECT_EQ(SheetNote(sheet), "数据不完整，以下项目的金额超出可计算的范围，未计入：债权");
}

TEST(UnpricedNote, NamesTheFirstHoldingsAndCountsTheRest) {
    // No unpriced holdings give an empty note.
    EXPECT_EQ(UnpricedNote({}), "");
    std::vector<UnpricedHolding> many;
    // Twelve holdings whose codes cycle through 600000 to 600009. The second has no name, so its
    // code is shown in the name's place.
    for (int i = 0; i < 12; ++i)
        many.push_back({QStringLiteral("60000%1").arg(i % 10),
                        i == 1 ? QString() : QStringLiteral("股%1").arg(i)});
    // With a limit of 2, the first two are named and the rest are summed up by the total of 12.
    EXPECT_EQ(
        UnpricedNote(many, 2),
        "数据不完整，以下证券未取得最新价格：股0(600000，未计入)、600001(600001，未计入)等共12只");
    // Without a limit the note names fewer than 12 and so carries the count suffix; a limit of 12
    // names all and drops it.
    EXPECT_TRUE(UnpricedNote(many).endsWith("等共12只"));
    EXPECT_FALSE(UnpricedNote(many, 12).contains("等共"));
}

}  // namespace
}  // namespace pelmora::balance_sheet::test
