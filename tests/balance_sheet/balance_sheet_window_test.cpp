/*
 * Drives the balance sheet window end to end against a loopback server that answers quote
 * requests. Each holding's code gets a route under quotePath, and the server's base address is
 * written where the quote code reads it. The window is then opened in one of two ways: from the
 * main menu entry as a modal dialog, or built directly and followed through its figuresShown and
 * completed signals. Checks read grid cells, footers and named labels, so they see the figures as
 * displayed. The cases cover quoted versus stored prices, a stale account, closing mid-quote, a
 * stalled request under a time limit, rounding and a damaged table.
 */
#include "balance_sheet/balance_sheet_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <map>

#include "balance_sheet/balance_sheet_fixture.h"
#include "platform/format.h"
#include "support/loopback_server.h"
#include "support/program_windows.h"
#include "ui/grid/db_grid.h"
#include "ui/grid/grid_model.h"

namespace pelmora::balance_sheet::test {
namespace {

using pelmora::test::child;
using pelmora::test::LoopbackServer;
using pelmora::test::whenModal;

// The request path the server answers for one code; every test here asks for 600000-style codes
// with the ".SS" suffix.
std::string quotePath(const QString& code, const char* market) {
    return "/d/quotes.csv?s=" + code.toStdString() + market + "&f=slc1wop";
}

// Reads one cell through the grid's model, by view row and by the column bound to the field, as
// the text the grid displays.
QString cell(TFm_BalanceSheet* w, int row, const char* field) {
    ui::TdxDBGrid* grid = w->grid();
    const QModelIndex index = grid->model()->indexOfViewRow(
        row, grid->columnByField(QString::fromLatin1(field))->index());
    return grid->model()->data(index).toString();
}

// The text of a named label, as displayed.
QString panel(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

// The grid as shown: one line per row, "序号 项目名称 资产 负债".
QStringList shownRows(TFm_BalanceSheet* w) {
    // The number of rows comes from the window's items dataset, and each row is read back from the
    // grid cells.
    QStringList rows;
    for (int row = 0; row < w->items().recordCount(); ++row)
        rows << QStringList{cell(w, row, "RecID"), cell(w, row, "ItemName"), cell(w, row, "Asset"),
                            cell(w, row, "Liabilities")}
                    .join(QLatin1Char(' '));
    return rows;
}

// Gives the tests the program's main window, whose menu opens the sheet.
class BalanceSheetProgramTest : public pelmora::test::ProgramWindowTest {};

// The worked case opened from the menu: cash 1,000 (in one case cached at 0 but marked stale, its
// opening 1,000 and no movements), deposits 5,000 and 20,000, a credit card at −500, securities
// cash 3,000 and 1,000 shares of 600000 at 10.50 (from the quote, or stored, and then never
// quoted), goods 2,000, a credit of 900, a debt of 1,500, a loan with 8,000 principal open.
struct WorkedCase {
    const char* name;
    // When set, the 现金 account is cached at 0, with its 1,000 as the opening amount and the stale
    // flag on.
    bool staleCash;
    // A value of 0 means the holding must be quoted.
    double storedPrice;
    LoopbackServer::Response quote;
    // The number of requests the server should have seen; 0 when the stored price makes a quote
    // unneeded.
    size_t requests;
};
void PrintTo(const WorkedCase& c, std::ostream* os) { *os << c.name; }

class WorkedCaseTest : public BalanceSheetProgramTest,
                       public ::testing::WithParamInterface<WorkedCase> {};

TEST_P(WorkedCaseTest, TheMenuEntryOpensTheSheetWithTheWorkedCase) {
    const WorkedCase& c = GetParam();
    pelmora::test::createCatalogueTable("GoodsManage");
    // The program fixture's current user owns every row added here.
    const int user = appState().CurrentUserNum;
    // Every row gets the user before the case's own fields are filled.
    auto add = [user](const char* table, auto fill) {
        return pelmora::test::appendRow(table, [&](engine::Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            fill(ds);
        });
    };
    const std::pair<const char*, double> accounts[] = {
        {"现金", 1000}, {"活期", 5000}, {"定期", 20000}, {"信用卡", -500}};
    for (auto [type, balance] : accounts) {
        // Only the 1,000 row is the cash account, so only it turns stale; with no movements it is
        // recomputed to 1,000.
        const bool stale = c.staleCash && balance == 1000;
        add("AccountManage", [&](engine::Dataset& ds) {
            ds.field("AccountType").setAsString(QString::fromUtf8(type));
            ds.field("Balance").setAsCurrency(stale ? 0 : balance);
            ds.field("Money").setAsCurrency(stale ? balance : 0);
            ds.field("IsReCalcBalance").setAsInteger(stale ? 1 : 0);
        });
    }
    add("StockAccount", [](engine::Dataset& ds) { ds.field("Balance").setAsCurrency(3000); });
    add("StockHold", [&](engine::Dataset& ds) {
        ds.field("StockCode").setAsString(QStringLiteral("600000"));
        ds.field("StockName").setAsString(QStringLiteral("浦发银行"));
        ds.field("Count").setAsInteger(1000);
        ds.field("NewPrice").setAsCurrency(c.storedPrice);
    });
    add("GoodsManage", [](engine::Dataset& ds) { ds.field("Price").setAsCurrency(2000); });
    // Only the balance field is filled here, and the sheet still shows 900 and 1,500.
    add("CreditInfo", [](engine::Dataset& ds) { ds.field("CDBanlance").setAsCurrency(900); });
    add("DebtInfo", [](engine::Dataset& ds) { ds.field("CDBanlance").setAsCurrency(1500); });
    const int loanId = add("OnLoanAccount", [](engine::Dataset& ds) {
        ds.field("AcountName").setAsString(QStringLiteral("房贷"));
    });
    // One open instalment: 8,000 principal owed, with its 400 interest ignored.
    add("OnLoanDetail", [loanId](engine::Dataset& ds) {
        ds.field("OnLoanAccount").setAsInteger(loanId);
        ds.field("Corpus").setAsCurrency(8000);
        ds.field("Accrual").setAsCurrency(400);
        ds.field("BGiveBack").setAsInteger(0);
    });
    LoopbackServer server({{quotePath(QStringLiteral("600000"), ".SS"), c.quote}});
    platform::WriteRegSetting(securities::kQuoteServerSetting, server.base());

    bool ran = false;
    // The handler is set before the entry is triggered. `ran` being true after trigger returns
    // shows it ran while the window was open.
    whenModal<TFm_BalanceSheet>([&](TFm_BalanceSheet* w) {
        ran = true;
        EXPECT_EQ(w->windowTitle(), "资产负债");
        // Waits until the quote is applied, or found unneeded, before any figure is read.
        EXPECT_TRUE(QTest::qWaitFor([w] { return w->complete(); }, 5000));
        QStringList captions;
        for (ui::GridColumn* col : w->grid()->headerColumns()) captions << col->caption();
        EXPECT_EQ(captions, QStringList({"序号", "项目名称", "资产", "负债"}));
        // Both columns are formatted to two places, and the card's −500 shows as 500 owed.
        EXPECT_EQ(shownRows(w), QStringList({"1 现金 1000.00 0.00", "2 存款 25000.00 0.00",
                                             "3 信用卡 0.00 500.00", "4 证券资产 13500.00 0.00",
                                             "5 物品 2000.00 0.00", "6 债权 900.00 0.00",
                                             "7 债务 0.00 1500.00", "8 个人贷款 0.00 8000.00"}));
        EXPECT_TRUE(w->grid()->isFooterVisible());
        EXPECT_EQ(w->grid()->footerText(w->grid()->columnByField(QStringLiteral("Asset"))),
                  "42400.00");
        EXPECT_EQ(w->grid()->footerText(w->grid()->columnByField(QStringLiteral("Liabilities"))),
                  "10000.00");
        EXPECT_EQ(panel(w, "Pnl_TotalAssets"), "42400.00");
        EXPECT_EQ(panel(w, "Pnl_TotalLiabilities"), "10000.00");
        EXPECT_EQ(panel(w, "Pnl_NetAssets"), "32400.00");
        EXPECT_EQ(panel(w, "Lbl_QuoteNote"), "");
        // 1 when quoted; 0 with a stored price, even though the server would have said 20.00.
        EXPECT_EQ(server.requests().size(), c.requests);
        EXPECT_EQ(child(w, "BitBtn1")->text(), "关闭(&C)");
        // Closing ends the modal run, which lets trigger return.
        child(w, "BitBtn1")->click();
    });
    auto* entry = main->findChild<QAction*>(QStringLiteral("N_BalanceSheet"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "资产负债");
    entry->trigger();
    EXPECT_TRUE(ran);
}

// In the stored-price case the server would answer 20.00, yet the shown figures match the quoted
// case, so the stored price wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkedCaseTest,
    ::testing::Values(WorkedCase{"Quoted", false, 0, {200, "<b>10.50</b>"}, 1},
                      WorkedCase{"StoredPriceNotQuoted", false, 10.5, {200, "<b>20.00</b>"}, 0},
                      WorkedCase{"StaleCashAccount", true, 0, {200, "<b>10.50</b>"}, 1}),
    [](const ::testing::TestParamInfo<WorkedCase>& info) { return info.param.name; });

TEST_F(BalanceSheetProgramTest, ClosingWhileQuotesAreRunningGivesThemUp) {
    const int user = appState().CurrentUserNum;
    std::map<std::string, LoopbackServer::Response> routes;
    for (int i = 0; i < 5; ++i) {
        const QString code = QStringLiteral("60000%1").arg(i);
        pelmora::test::appendRow("StockHold", [&](engine::Dataset& ds) {
            ds.field("UserNum").setAsInteger(user);
            ds.field("StockCode").setAsString(code);
            ds.field("Count").setAsInteger(100);
        });
        // Each route answers like the stalled holding in the fifty-holding test, so all five are
        // still open when the window closes.
        routes[quotePath(code, ".SS")] = LoopbackServer::Response{200, "<b>3</b>", 0, true};
    }
    LoopbackServer server(std::move(routes));
    platform::WriteRegSetting(securities::kQuoteServerSetting, server.base());

    bool closed = false;
    whenModal<TFm_BalanceSheet>([&](TFm_BalanceSheet* w) {
        // All five requests have reached the server, so closing happens while they are open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 5; }, 5000));
        EXPECT_FALSE(w->complete());
        // No price is known and nothing else is held, so total assets show zero while quotes run.
        EXPECT_EQ(panel(w, "Pnl_TotalAssets"), "0.00") << "shown at the prices known";
        EXPECT_EQ(panel(w, "Lbl_QuoteNote"), "正在获取最新行情……");
        child(w, "BitBtn1")->click();
        closed = true;
    });
    main->findChild<QAction*>(QStringLiteral("N_BalanceSheet"))->trigger();
    ASSERT_TRUE(closed);
    // The window is gone; nothing that was running may reach it.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(BalanceSheetTest, FiftyHoldingsWithOneStalledAreShownAtOnceAndCompleteWithinTheLimit) {
    stockAccount(3000);
    std::map<std::string, LoopbackServer::Response> routes;
    for (int i = 0; i < 50; ++i) {
        // Codes 600000 to 600049, zero-padded to two digits.
        const QString code = QStringLiteral("6000%1").arg(i, 2, 10, QLatin1Char('0'));
        const bool stalled = i == 17;
        stock(code, QStringLiteral("股票%1").arg(i), 100);
        // Holding i answers i + 1; holding 17 is the stalled one.
        routes[quotePath(code, ".SS")] =
            stalled ? LoopbackServer::Response{200, "<b>99</b>", 0, true}
                    : LoopbackServer::Response{
                          200, QByteArray("<b>") + QByteArray::number(i + 1) + "</b>", 100};
    }
    LoopbackServer server(std::move(routes));
    useQuoteServer(server.base());

    constexpr int kLimitMs = 1500;
    // The second argument is the time the window waits for quotes before it completes with what it
    // has.
    TFm_BalanceSheet window(nullptr, kLimitMs);
    QSignalSpy shown(&window, &TFm_BalanceSheet::figuresShown);
    QSignalSpy completed(&window, &TFm_BalanceSheet::completed);
    QElapsedTimer clock;
    clock.start();
    window.show();
    // figuresShown fires before any quote is in, with only the 3,000 of securities cash counted.
    ASSERT_TRUE(shown.wait(3000));
    EXPECT_FALSE(window.complete());
    EXPECT_EQ(panel(&window, "Pnl_TotalAssets"), "3000.00") << "no holding has a known price";

    // The count check covers a completed signal that fired before the wait began.
    ASSERT_TRUE(completed.count() == 1 || completed.wait(kLimitMs + 5000));
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(window.complete());
    // Shares 100 × (1 + … + 50, without 18); the stalled one is left out.
    const double quoted = 100.0 * (50 * 51 / 2 - 18);
    EXPECT_EQ(panel(&window, "Pnl_TotalAssets"),
              FormatFloat(QStringLiteral("0.00"), 3000 + quoted));
    EXPECT_EQ(panel(&window, "Lbl_QuoteNote"),
              "数据不完整，以下证券未取得最新价格：股票17(600017，未计入)");
    EXPECT_EQ(server.requests().size(), 50u);
    // The limit, the reading's 200 ms and a generous allowance for a loaded machine.
    EXPECT_LT(waited, kLimitMs + 4000);
}

// 1,000 shares at 12.34 in the holdings window with securities cash of −9,277: 证券资产 3,063.00,
// whatever the server would quote (20 would give 10,723.00); the server is not asked.
TEST_F(BalanceSheetTest, AHoldingIsValuedAtTheStoredPriceTheHoldingsWindowShows) {
    // −9,277 + 1,000 × 12.34 = 3,063.
    stockAccount(-9277);
    stock(QStringLiteral("600000"), QStringLiteral("浦发银行"), 1000, 12.34);
    LoopbackServer server({{quotePath(QStringLiteral("600000"), ".SS"), {200, "<b>20.00</b>"}}});
    useQuoteServer(server.base());
    TFm_BalanceSheet window;
    QSignalSpy completed(&window, &TFm_BalanceSheet::completed);
    window.show();
    ASSERT_TRUE(completed.wait(5000));
    // Row 3 is 证券资产.
    EXPECT_EQ(cell(&window, 3, "Asset"), "3063.00");
    EXPECT_EQ(panel(&window, "Pnl_TotalAssets"), "3063.00");
    EXPECT_TRUE(server.requests().empty());
}

// The rows and totals add up on screen: 206,556.8951 and 100,515.8149 as stored show as 206,556.90
// and 100,515.81, and 净资产 is 106,041.09, their difference as shown.
TEST_F(BalanceSheetTest, TheSheetAddsUpOnScreen) {
    account(QStringLiteral("活期"), 206556.8951);
    claim("DebtInfo", 100515.8149);
    TFm_BalanceSheet window;
    QSignalSpy completed(&window, &TFm_BalanceSheet::completed);
    window.show();
    ASSERT_TRUE(completed.wait(5000));
    // Row 1 is 存款 and row 6 is 债务; cells, footers and panels all show the rounded figures.
    EXPECT_EQ(cell(&window, 1, "Asset"), "206556.90");
    EXPECT_EQ(cell(&window, 6, "Liabilities"), "100515.81");
    ui::TdxDBGrid* grid = window.grid();
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Asset"))), "206556.90");
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Liabilities"))), "100515.81");
    EXPECT_EQ(panel(&window, "Pnl_TotalAssets"), "206556.90");
    EXPECT_EQ(panel(&window, "Pnl_TotalLiabilities"), "100515.81");
    EXPECT_EQ(panel(&window, "Pnl_NetAssets"), "106041.09");
}

TEST_F(BalanceSheetTest, ASheetWithATableThatCannotBeReadSaysItIsIncompleteAndWhatIsMissing) {
    account(QStringLiteral("活期"), 5000);
    goods(2000);
    // The table is damaged after the rows are in, so the goods row exists but cannot be read.
    ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(dataFilePath, "GoodsManage"));
    TFm_BalanceSheet window;
    QSignalSpy completed(&window, &TFm_BalanceSheet::completed);
    window.show();
    ASSERT_TRUE(completed.wait(5000));
    // The failed open raises a prompt as well as the note.
    ASSERT_FALSE(seams.prompter.asked.empty());
    EXPECT_TRUE(seams.prompter.asked.front().text.startsWith("文件打开出错!"));
    EXPECT_EQ(panel(&window, "Lbl_QuoteNote"), "数据不完整，以下项目有数据无法读取：物品");
    // Row 4 is 物品, shown as zero, while the 5,000 of deposits still makes the total.
    EXPECT_EQ(cell(&window, 4, "Asset"), "0.00");
    EXPECT_EQ(panel(&window, "Pnl_TotalAssets"), "5000.00");
}

}  // namespace
}  // namespace pelmora::balance_sheet::test
