/*
 * Drives the holdings window and its dialogs through the main window, as a user would. Menu
 * actions and buttons open the windows, and whenModal registers a handler that runs when a dialog
 * of the given type goes modal, so it is set before the click that opens that dialog. Quotes come
 * from a LoopbackServer whose base address goes into the registry setting, or from a refusing
 * address to force a failure. Each test then checks the stored tables, the open windows' datasets
 * and the messages seams.prompter recorded, so an unexpected box fails a test.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "platform/format.h"
#include "platform/registry.h"
#include "securities/quotes.h"
#include "securities/stock_account_edit_dialog.h"
#include "securities/stock_account_window.h"
#include "securities/stock_charges.h"
#include "securities/stock_code_window.h"
#include "securities/stock_editors_dialog.h"
#include "securities/stock_dividend_dialog.h"
#include "securities/stock_history_window.h"
#include "securities/stock_hold_window.h"
#include "securities/stock_holding.h"
#include "securities/stock_journal_kinds.h"
#include "securities/stock_lists.h"
#include "securities/stock_search_dialog.h"
#include "securities/stock_trade_dialog.h"
#include "securities/stock_trades.h"
#include "shell/group_bar.h"
#include "storage/app_state.h"
#include "support/data_file_fixture.h"
#include "support/loopback_server.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/controls/input_notes.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::LoopbackServer;

using engine::Dataset;
using pelmora::test::child;
using pelmora::test::chooseByKeys;
using pelmora::test::typeInto;
using pelmora::test::whenModal;

const QString kCode = QStringLiteral("600000");

// The path a test's LoopbackServer is keyed by for one symbol's quote.
std::string quotePath(const char* symbol) {
    return std::string("/d/quotes.csv?s=") + symbol + "&f=slc1wop";
}

class HoldWindowTest : public pelmora::test::ProgramWindowTest {
protected:
    void SetUp() override {
        ProgramWindowTest::SetUp();
        // The bank account row comes first, since the stock account stores its id in BankAcountID.
        bank = pelmora::test::appendRow("AccountManage", [](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("AccountAlias").setAsString(QStringLiteral("工行"));
            ds.field("OpenAccountDate").setAsDate(QDate(2024, 1, 1));
        });
        account = addStockAccount(QStringLiteral("国信"));
    }

    // Appends a stock account for user 1 with a zero balance, tied to the bank row made in SetUp,
    // and returns the id appendRow gives.
    int addStockAccount(const QString& name) const {
        return pelmora::test::appendRow(kStockAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("AcountName").setAsString(name);
            ds.field("BankAcountID").setAsInteger(bank);
            ds.field("Balance").setAsCurrency(0);
        });
    }

    // A purchase booked by the trade writer, for tests about what follows it.
    void bought(const QString& code, int count, double price) const {
        TradeRequest r;
        r.stockAccountId = account;
        r.date = QDate(2024, 3, 1);
        r.code = code;
        r.count = count;
        r.price = price;
        ASSERT_TRUE(PostTrade(1, r));
    }

    static void useQuoteServer(const QString& base) {
        // Stored with WriteRegSetting under kQuoteServerSetting, so it holds for every quote asked
        // for later in the test.
        platform::WriteRegSetting(kQuoteServerSetting, base);
    }

    TFm_StockHold* openHoldings() {
        main->findChild<QAction*>(QStringLiteral("N_StockHold"))->trigger();
        // Fm_StockHold() returns the window the action left open, or null if there is none.
        EXPECT_NE(Fm_StockHold(), nullptr);
        return Fm_StockHold();
    }

    static QString text(QWidget* window, const char* name) {
        // Trimmed, so padding around a shown amount does not affect comparisons.
        return child<QLineEdit>(window, name)->text().trimmed();
    }
    // Waits for the quote asked for when the code was left.
    static void waitForQuote(QWidget* dialog) {
        auto* label = child<QLabel>(dialog, "Lbl_Quote");
        // Waits up to five seconds; the label stays empty until either a price or a failure
        // arrives.
        EXPECT_TRUE(QTest::qWaitFor([label] { return !label->text().isEmpty(); }, 5000));
    }

    // The stored holding of the code: count and cost.
    std::optional<std::pair<int, double>> holding(const QString& code = kCode) const {
        Dataset ds;
        // Reads the stored table, not the window, for user 1 and the fixture's account; no row
        // gives std::nullopt.
        EXPECT_TRUE(ui::LoadTable(ds, kStockHoldTable, HoldingFilter(1, account, code)));
        if (!ds.active() || ds.isEmpty()) return std::nullopt;
        return std::pair{ds.field("Count").asInteger(), ds.field("StockHoldCost").asCurrency()};
    }
    // The account's journal: (kind, Money) in RecordID order.
    std::vector<std::pair<QString, double>> journal() const {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, kStockHistoryTable,
                                       QStringLiteral("StockAcountID=%1").arg(account)));
        std::vector<std::pair<QString, double>> out;
        // Sorted by RecordID so back() is the row booked last.
        ds.setIndexFieldNames("RecordID");
        for (ds.first(); ds.active() && !ds.eof(); ds.next())
            out.emplace_back(ds.field("HistoryType").asString(), ds.field("Money").asCurrency());
        return out;
    }
    // The balance the open account window shows for the account.
    double shownBalance() const {
        // Needs the account window open, since FM_StockAcount() is dereferenced; locate also moves
        // that dataset's current row to the account.
        Dataset& ds = FM_StockAcount()->accounts();
        EXPECT_TRUE(ds.locate("RecordID", engine::Value(account)));
        return ds.field("Balance").asCurrency();
    }

    // Ids of the rows SetUp appends.
    int bank = 0;
    int account = 0;
};

// The menu action, tool button and navigator link all lead to one maximized MDI child, with the
// fixture's only account chosen and no holdings.
TEST_F(HoldWindowTest, MenuToolButtonAndNavigatorOpenOneHoldingsWindow) {
    TFm_StockHold* w = openHoldings();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("持股情况"));
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    main->findChild<QAbstractButton*>(QStringLiteral("TB_StockHold"))->click();
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_StockHold"))->click();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w->accountSelector()->currentText(), QStringLiteral("国信"));
    EXPECT_EQ(w->currentAccountId(), account);
    EXPECT_TRUE(w->book().holdings().isEmpty());
    EXPECT_EQ(pelmora::test::shownToolButtons(w),
              (QStringList{"买入(&A) ", "卖出(&D)", "分红(&M)", "获取最新股价", "退出(&X)"}));
    // An empty list: the quote and the undo do nothing.
    child<QToolButton>(w, "TB_Quote")->click();
    child<QPushButton>(w, "Btn_Undo")->click();
    EXPECT_TRUE(seams.prompter.asked.empty());
    child<QToolButton>(w, "TB_Exit")->click();
    // The window is deleted later, so deferred deletes are run before checking that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_StockHold(), nullptr);
}

// The fee rules and the stock list's names are read when the trade dialog opens: tables that
// cannot be read afterwards open no box while the price, the count and the code are typed and
// left, and the name and the fees are those read at the opening.
TEST_F(HoldWindowTest, TypingInATradeDialogReadsNoTableAndOpensNoBox) {
    TFm_StockHold* w = openHoldings();
    ASSERT_NE(w, nullptr);
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        ASSERT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('|').toStdString();
        // The code, fee and parameter tables are damaged only once the dialog is open, so what it
        // shows afterwards can come only from reads made at opening.
        for (const std::string& table :
             {kStockCodeTable, kStockChargeTable, std::string("SysParam")})
            ASSERT_NO_FATAL_FAILURE(pelmora::test::damageTable(appState().DataFileName, table));
        const std::pair<const char*, QString> typed[] = {{"Edt_Price", QStringLiteral("8.20")},
                                                         {"Edt_Count", QStringLiteral("500")},
                                                         {"Edt_Code", kCode}};
        for (const auto& [field, keys] : typed) typeInto(d, field, keys);
        EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('|').toStdString();
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("浦发银行"));
        // 4100 + 6.15 commission + 1.00 transfer = 4107.15, the same total as with readable
        // tables.
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("4107.15")) << "the fees of the rules read";
        child(d, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
}

// A buy at a typed price, a buy at the quoted price, a sale of a stock picked from the watch list,
// a cash dividend and the undo of it, with the account and journal windows open beside.
TEST_F(HoldWindowTest, TradesAndADividendThroughTheDialogsReachEveryTableAndWindow) {
    // The quote body marks the price with <b></b>; the dialogs show 9.40 as 9.4.
    LoopbackServer server({{quotePath("600000.SS"), {200, "\"600000.SS\",<b>9.40</b>"}}});
    useQuoteServer(server.base());
    // Puts kCode on the watch list, the one entry the sale dialog's ComboBox1 offers later.
    AddCustomStock(kCode, QStringLiteral("浦发银行"));
    ASSERT_TRUE(seams.prompter.asked.empty());
    // The account and journal windows are opened first, so shownBalance and FM_StockHistory() can
    // read them after each step.
    main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
    main->findChild<QAction*>(QStringLiteral("N_StockHistory"))->trigger();
    TFm_StockHold* w = openHoldings();
    ASSERT_NE(w, nullptr);

    // 500 at 8.20, the price typed before the code: no quote is asked for.
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("买入股票"));
        EXPECT_EQ(child<QComboBox>(d, "CBX_Account")->currentText(), QStringLiteral("国信"));
        typeInto(d, "Edt_Price", QStringLiteral("8.20"));
        typeInto(d, "Edt_Count", QStringLiteral("500"));
        typeInto(d, "Edt_Code", kCode);
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("浦发银行"));
        // 沪A股: commission 0.15 % (6.15), transfer fee raised to 1.00, no stamp tax on a purchase.
        EXPECT_EQ(text(d, "Edt_Commision"), QStringLiteral("6.15"));
        EXPECT_EQ(text(d, "Edt_StampTax"), QStringLiteral("0.00"));
        EXPECT_EQ(text(d, "Edt_Transfer"), QStringLiteral("1.00"));
        EXPECT_EQ(text(d, "Edt_Money"), QStringLiteral("4100"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("4107.15"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    // The price was typed before the code was left, so the server saw no request.
    EXPECT_TRUE(server.requests().empty());
    // The holding's cost is the bare price, while the balance falls by the total including fees.
    EXPECT_EQ(holding(), (std::pair{500, 8.20}));
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-4107.15));
    EXPECT_EQ(FM_StockHistory()->history().recordCount(), 1);

    // 300 at the quote: 9.40.
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        // Only the code is typed: the quote fills in the price.
        typeInto(d, "Edt_Code", kCode);
        waitForQuote(d);
        EXPECT_EQ(child<QLabel>(d, "Lbl_Quote")->text(), kQuoteShown + QStringLiteral("9.4"));
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("9.4"));
        typeInto(d, "Edt_Count", QStringLiteral("300"));
        // 300 × 9.4 = 2820, plus 6.00 of fees.
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("2826.00"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    ASSERT_TRUE(holding());
    EXPECT_EQ(holding()->first, 800);
    // Cost averages prices without fees: (500 × 8.20 + 300 × 9.40) / 800 = 8.65.
    EXPECT_EQ(RoundTo(holding()->second, 4), 8.65);
    EXPECT_EQ(w->book().holdings().recordCount(), 1);
    EXPECT_EQ(w->book().movements().recordCount(), 2);
    // −4107.15 − 2826.00.
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-6933.15));

    // Sell 200 of the stock picked from the watch list, at the quote.
    whenModal<TFm_SaleStock>([&](TFm_SaleStock* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("卖出股票"));
        auto* watchList = child<QComboBox>(d, "ComboBox1");
        ASSERT_EQ(watchList->count(), 1);
        // Choosing the watch-list entry fills in the code, and the price is there without a
        // waitForQuote.
        chooseByKeys(watchList, 0);
        EXPECT_EQ(text(d, "Edt_Code"), kCode);
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("9.4"));
        typeInto(d, "Edt_Count", QStringLiteral("200"));
        // A sale carries the stamp tax: 1880 − 5.00 − 1.88 − 1.00.
        EXPECT_EQ(text(d, "Edt_StampTax"), QStringLiteral("1.88"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("1872.12"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Sale")->click();
    EXPECT_EQ(holding()->first, 600);
    // A sale leaves the average cost as it was.
    EXPECT_EQ(RoundTo(holding()->second, 4), 8.65);
    EXPECT_EQ(journal().back(), (std::pair{HistoryTypeOf(JournalKind::Sell), 1872.12}));
    // −6933.15 + 1872.12.
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-5061.03));

    // A cash dividend of 1.8 per 10 on the 600 shares: 97.2.
    whenModal<TFm_CutAMelon>([&](TFm_CutAMelon* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("股市分红"));
        auto* holdings = child<QComboBox>(d, "ComboBox1");
        ASSERT_EQ(holdings->count(), 1);
        EXPECT_EQ(holdings->itemText(0), QStringLiteral("浦发银行"));
        chooseByKeys(holdings, 0);
        EXPECT_EQ(text(d, "Edt_Code"), kCode);
        // The dialog shows the chosen holding's 600 shares, the count its totals use.
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("600"));
        child<QCheckBox>(d, "CheckBox1")->click();
        typeInto(d, "Edt_Cash", QStringLiteral("1.8"));
        // 600 / 10 × 1.8 = 108, shown as nine tenths of that.
        EXPECT_EQ(text(d, "Edt_CashTotal"), QStringLiteral("97.2"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Dividend")->click();
    EXPECT_EQ(journal().back(), (std::pair{HistoryTypeOf(JournalKind::Dividend), 97.2}));
    EXPECT_EQ(holding()->first, 600);
    // The movements are the two purchases, the sale and the dividend.
    EXPECT_EQ(w->book().movements().recordCount(), 4);
    // −5061.03 + 97.2.
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-4963.83));
    EXPECT_EQ(FM_StockHistory()->history().recordCount(), 4);

    // 撤销上一步 takes the dividend back, then the sale.
    child<QPushButton>(w, "Btn_Undo")->click();
    // Undoing the dividend removes its journal and movement rows and its money, and the history
    // window follows.
    EXPECT_EQ(journal().size(), 3u);
    EXPECT_EQ(w->book().movements().recordCount(), 3);
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-5061.03));
    EXPECT_EQ(FM_StockHistory()->history().recordCount(), 3);
    child<QPushButton>(w, "Btn_Undo")->click();
    // The second undo restores the 200 shares sold and takes back the money they brought.
    EXPECT_EQ(holding()->first, 800);
    EXPECT_EQ(MoneyUnits(shownBalance()), MoneyUnits(-6933.15));
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('|').toStdString();
}

TEST_F(HoldWindowTest, AFailedQuoteIsShownAndThePriceIsTypedInstead) {
    useQuoteServer(LoopbackServer::refusingBase());
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        typeInto(d, "Edt_Code", kCode);
        waitForQuote(d);
        EXPECT_TRUE(child<QLabel>(d, "Lbl_Quote")->text().startsWith(kQuoteFailed));
        // A failed quote leaves the price at 0 for the user to type.
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("0"));
        typeInto(d, "Edt_Price", QStringLiteral("10"));
        typeInto(d, "Edt_Count", QStringLiteral("100"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    // The purchase still books, and the failed quote opened no box inside the dialog.
    EXPECT_EQ(holding(), (std::pair{100, 10.0}));
    EXPECT_TRUE(seams.prompter.asked.empty());

    // The window's quote: a failure in an error box, the price as it was; then a price stored.
    child<QToolButton>(w, "TB_Quote")->click();
    // From the window, the same failure shows as an error box.
    ASSERT_EQ(seams.prompter.asked.size(), 1u);
    EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(seams.prompter.asked[0].text.startsWith(kQuoteFailed));
    // A second server now answers with only the marked price.
    LoopbackServer server({{quotePath("600000.SS"), {200, "<b>12.50</b>"}}});
    useQuoteServer(server.base());
    child<QToolButton>(w, "TB_Quote")->click();
    Dataset& rows = w->book().holdings();
    EXPECT_EQ(rows.field("NewPrice").asCurrency(), 12.50);
    // NewlyValue = 100 × 12.50, and Banlance = 1250 − 100 × 10.00 cost; the grid's footer shows
    // the NewlyValue total.
    EXPECT_EQ(rows.field("NewlyValue").asFloat(), 1250.0);
    EXPECT_EQ(rows.field("Banlance").asFloat(), 250.0);
    EXPECT_EQ(*w->holdingsGrid()->footerValue(w->holdingsGrid()->columnByField("NewlyValue")),
              1250.0);
    Dataset stored;
    ASSERT_TRUE(ui::LoadTable(stored, kStockHoldTable, QString()));
    // The price reaches the stored holding too, not just the window's dataset.
    EXPECT_EQ(stored.field("NewPrice").asCurrency(), 12.50);
}

// A manual price added in 股票价格维护 (股票代码查询) values the open holdings at once, and
// deleting it takes the value back; the tab's date shows as every date does.
TEST_F(HoldWindowTest, AManualPriceValuesTheOpenHoldingsAtOnce) {
    bought(kCode, 500, 8.20);
    TFm_StockHold* w = openHoldings();
    ASSERT_NE(w, nullptr);
    ui::TdxDBGrid* grid = w->holdingsGrid();
    // value_or(-1) keeps a missing footer apart from a footer of 0.
    const auto shownValue = [grid] {
        return grid->footerValue(grid->columnByField(QStringLiteral("NewlyValue"))).value_or(-1);
    };
    // No price is known yet, so the holdings are valued at 0.
    ASSERT_EQ(shownValue(), 0.0);

    // The handlers are nested: the price editor's is registered inside the code list's handler,
    // before TB_Add3 opens it.
    whenModal<TFM_StockCode>([&](TFM_StockCode* codes) {
        auto* date = codes->findChild<QLineEdit*>(QStringLiteral("DateEdit1"));
        EXPECT_EQ(date ? date->text() : QString(), QStringLiteral("2024-03-15"));
        whenModal<TFM_StockPriceEdit>([](TFM_StockPriceEdit* editor) {
            typeInto(editor, "DBEdit1", kCode);
            typeInto(editor, "DBEdit3", QStringLiteral("9.10"));
            child(editor, "BitBtn1")->click();
        });
        codes->findChild<QAction*>(QStringLiteral("TB_Add3"))->trigger();
        // The window's footer is updated while the code list is still modal.
        EXPECT_EQ(MoneyUnits(shownValue()), MoneyUnits(4550)) << "500 × 9.10 while the list is open";

        // The delete's one confirmation is answered Yes; it is the single prompt counted at the
        // end.
        seams.prompter.answers = {platform::Answer::Yes};
        codes->findChild<QAction*>(QStringLiteral("TB_Delete3"))->trigger();
        EXPECT_EQ(shownValue(), 0.0) << "the price deleted";
        codes->accept();
    });
    main->findChild<QAction*>(QStringLiteral("N_StockCode"))->trigger();
    EXPECT_EQ(seams.prompter.asked.size(), 1u);
}

// In 买入股票 and 卖出股票 a price typed with a minus sign (as an input method gives it) is taken
// as typed and refused by 确定 with the price's message, the dialog staying open; keys that no
// number takes are refused beside their edit. Nothing is traded.
TEST_F(HoldWindowTest, ANegativePriceIsRefusedAndKeysNoNumberTakesAreTold) {
    useQuoteServer(LoopbackServer::refusingBase());
    bought(kCode, 1000, 8);
    TFm_StockHold* w = openHoldings();
    // A generic lambda, so the same steps run in both the buy and the sale dialog.
    auto trade = [&](auto* d) {
        typeInto(d, "Edt_Code", kCode);
        waitForQuote(d);
        typeInto(d, "Edt_Count", QStringLiteral("100"));
        // The price is typed with the U+2212 minus sign; the edit keeps it as an ASCII '-' and OK
        // refuses it.
        typeInto(d, "Edt_Price", QStringLiteral("−5"));
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("-5"));
        child(d, "BitBtn1")->click();
        EXPECT_EQ(seams.prompter.texts(), QStringList{kPriceRequired});
        EXPECT_TRUE(d->isVisible());
        // Keys no number takes are dropped from the edit, and a note beside it names what was
        // refused: from 1e5 the e is dropped, leaving 15.
        typeInto(d, "Edt_Price", QStringLiteral("1e5"));
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("15"));
        EXPECT_EQ(ui::InputNoteOf(child<QLineEdit>(d, "Edt_Price")), QStringLiteral("“1e”不是有效的数值。"));
        typeInto(d, "Edt_Count", QStringLiteral("abc12.5x"));
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("125"));
        EXPECT_EQ(ui::InputNoteOf(child<QLineEdit>(d, "Edt_Count")), QStringLiteral("“125x”不是有效的数值。"));
        // Only the price refusal at OK opened a box.
        EXPECT_EQ(seams.prompter.asked.size(), 1u) << "no box for a key";
        d->reject();
    };
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) { trade(d); });
    child<QToolButton>(w, "TB_Buy")->click();
    // Cleared so the sale dialog's checks count only its own prompts.
    seams.prompter.asked.clear();
    whenModal<TFm_SaleStock>([&](TFm_SaleStock* d) { trade(d); });
    child<QToolButton>(w, "TB_Sale")->click();
    // Both dialogs were rejected, so only the purchase from bought() is in the journal.
    EXPECT_EQ(journal().size(), 1u) << "only the purchase before";
    EXPECT_EQ(holding(), (std::pair{1000, 8.0}));
}

TEST_F(HoldWindowTest, AStockPickedFromTheListJoinsTheWatchListAndIsQuoted) {
    LoopbackServer server({{quotePath("600000.SS"), {200, "<b>9.40</b>"}}});
    useQuoteServer(server.base());
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        // The watch list starts empty for user 1.
        EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->count(), 0);
        whenModal<TFM_StockSearch>([&](TFM_StockSearch* picker) {
            // The picker takes the typed text, and its first button hands the chosen stock back to
            // the buy dialog.
            typeInto(picker, "Edit1", QStringLiteral("PFYH"));
            child(picker, "BitBtn1")->click();
        });
        child(d, "SpeedButton1")->click();
        EXPECT_EQ(text(d, "Edt_Code"), kCode);
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("浦发银行"));
        // The pick joins the watch list and is shown as code:name.
        EXPECT_EQ(child<QComboBox>(d, "ComboBox1")->currentText(),
                  QStringLiteral("600000:浦发银行"));
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("9.4"));
        typeInto(d, "Edt_Count", QStringLiteral("100"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    EXPECT_EQ(holding(), (std::pair{100, 9.40}));
    Dataset watched;
    // The pick is stored in CustomStock for user 1 as the one watched code.
    ASSERT_TRUE(ui::LoadTable(watched, "CustomStock", QStringLiteral("UserNum=1")));
    ASSERT_EQ(watched.recordCount(), 1);
    EXPECT_EQ(watched.field("StockCode").asString(), kCode);
}

TEST_F(HoldWindowTest, FeesFollowTheNumbersAtOkAndFeesTypedOverAreKept) {
    useQuoteServer(LoopbackServer::refusingBase());
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        typeInto(d, "Edt_Price", QStringLiteral("10"));
        typeInto(d, "Edt_Code", kCode);
        typeInto(d, "Edt_Count", QStringLiteral("1000"));
        // 10 × 1000 = 10000, plus commission 15.00 and transfer 1.00.
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("10016.00"));
        // The count changed without leaving its edit: OK computes fees and total again.
        auto* count = child<QLineEdit>(d, "Edt_Count");
        count->setFocus();
        count->selectAll();
        // typeText leaves focus in the edit, so no leave event recomputes the fees before OK.
        pelmora::test::typeText(count, QStringLiteral("2000"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    // 20000: commission 30.00, transfer 2.00.
    EXPECT_EQ(journal().back().second, -20032.0);

    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        typeInto(d, "Edt_Price", QStringLiteral("10"));
        typeInto(d, "Edt_Code", kCode);
        typeInto(d, "Edt_Count", QStringLiteral("1000"));
        // A commission typed over the computed one gives 10000 + 3 + 1.00 transfer, and OK keeps
        // it rather than computing it again.
        typeInto(d, "Edt_Commision", QStringLiteral("3"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("10004.00"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    EXPECT_EQ(journal().back().second, -10004.0);
    // 1000 + 2000 shares, all at 10.
    EXPECT_EQ(holding(), (std::pair{3000, 10.0}));
}

// A buy typed from the keyboard alone: Enter walks from field to field, past the picker button
// beside the code (which only the mouse clicks), and the trade is booked with the fees computed.
TEST_F(HoldWindowTest, EnterWalksTheBuyDialogPastThePickerButton) {
    LoopbackServer server({{quotePath("600000.SS"), {200, "<b>10.00</b>"}}});
    useQuoteServer(server.base());
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        // Key clicks go to the focus widget, which needs the dialog to be the active window.
        QApplication::setActiveWindow(d);
        auto* code = child<QLineEdit>(d, "Edt_Code");
        code->setFocus();
        pelmora::test::typeText(code, kCode);
        auto enter = [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        enter();
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d, "ComboBox1"));
        enter();
        // Enter from the watch list skips SpeedButton1 and lands on the name.
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d, "Edt_Name"))
            << "not the picker button";
        // The quote was asked for when Enter left the code; 10.00 shows as 10.
        waitForQuote(d);
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("10"));
        enter();
        ASSERT_EQ(QApplication::focusWidget(), child<QWidget>(d, "Edt_Count"));
        pelmora::test::typeText(QApplication::focusWidget(), QStringLiteral("1000"));
        // Leaving the count computes the fees: 10000 + 15.00 + 1.00.
        enter();
        EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(d, "Edt_Price"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("10016.00"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    EXPECT_EQ(holding(), (std::pair{1000, 10.0}));
    EXPECT_EQ(journal().back().second, -10016.0);
}

// The growth board (创业板) has no fee row: the fee edits keep what they hold, the user types
// the fees, and the trade stores the market under the name the fee rules went by.
TEST_F(HoldWindowTest, AGrowthBoardTradeTakesTheFeesTypedAndStoresItsMarket) {
    useQuoteServer(LoopbackServer::refusingBase());
    const QString growth = QStringLiteral("300750");
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        typeInto(d, "Edt_Price", QStringLiteral("10"));
        typeInto(d, "Edt_Code", growth);
        typeInto(d, "Edt_Count", QStringLiteral("1000"));
        // With no fee row for this code, the fee edits keep their initial 0 and the total is the
        // bare 10 × 1000.
        EXPECT_EQ(text(d, "Edt_Commision"), QStringLiteral("0"));
        EXPECT_EQ(text(d, "Edt_StampTax"), QStringLiteral("0"));
        EXPECT_EQ(text(d, "Edt_Transfer"), QStringLiteral("0"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("10000.00"));
        typeInto(d, "Edt_Commision", QStringLiteral("5"));
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("10005.00"));
        // Leaving the count again computes nothing over the fee typed.
        typeInto(d, "Edt_Count", QStringLiteral("1000"));
        EXPECT_EQ(text(d, "Edt_Commision"), QStringLiteral("5"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    EXPECT_EQ(journal().back().second, -10005.0);
    Dataset rows;
    ASSERT_TRUE(ui::LoadTable(rows, kStockHistoryTable, QStringLiteral("UserNum=1")));
    // The journal row and the window's holding row both store the market the fee rules looked up.
    EXPECT_EQ(rows.field("StockType").asString(), QStringLiteral("创业板"));
    EXPECT_EQ(w->book().holdings().field("StockType").asString(), QStringLiteral("创业板"));
}

// Choosing another holding in the dividend dialog moves the holdings window to it, and the
// totals follow its shares, which OK books them on.
TEST_F(HoldWindowTest, TheDividendTotalsFollowTheHoldingChosen) {
    bought(kCode, 1000, 10);
    bought(QStringLiteral("000001"), 500, 10);
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_CutAMelon>([&](TFm_CutAMelon* d) {
        auto* holdings = child<QComboBox>(d, "ComboBox1");
        ASSERT_EQ(holdings->count(), 2);
        // Item 0 is kCode with 1000 shares: cash at 2.5 gives 225 (nine tenths of 250) and bonus
        // at 3 gives 300.
        chooseByKeys(holdings, 0);
        child<QCheckBox>(d, "CheckBox1")->click();
        child<QCheckBox>(d, "CheckBox2")->click();
        typeInto(d, "Edt_Cash", QStringLiteral("2.5"));
        typeInto(d, "Edt_Bonus", QStringLiteral("3"));
        EXPECT_EQ(text(d, "Edt_CashTotal"), QStringLiteral("225"));
        EXPECT_EQ(text(d, "Edt_BonusTotal"), QStringLiteral("300"));
        // Item 1 is the 500-share holding: the window's current code follows it and both totals
        // halve.
        chooseByKeys(holdings, 1);
        EXPECT_EQ(w->book().currentCode(), QStringLiteral("000001"));
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("500"));
        EXPECT_EQ(text(d, "Edt_CashTotal"), QStringLiteral("112.5"));
        EXPECT_EQ(text(d, "Edt_BonusTotal"), QStringLiteral("150"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Dividend")->click();
    // The bonus row is booked after the dividend row, so it is the last, with no money.
    EXPECT_EQ(journal().back(), (std::pair{HistoryTypeOf(JournalKind::BonusShares), 0.0}));
    // Bonus shares come at no cost: 500 × 10 spread over 650 shares.
    EXPECT_EQ(holding(QStringLiteral("000001")), (std::pair{650, 500 * 10.0 / 650}));
    EXPECT_EQ(holding(), (std::pair{1000, 10.0}));
}

// From the keyboard: Space ticks a kind and Tab goes on to its amount per 10 shares, then to the
// next kind.
TEST_F(HoldWindowTest, TabGoesFromADividendKindToItsAmount) {
    bought(kCode, 1000, 10);
    TFm_StockHold* w = openHoldings();
    whenModal<TFm_CutAMelon>([&](TFm_CutAMelon* d) {
        auto* holdings = child<QComboBox>(d, "ComboBox1");
        chooseByKeys(holdings, 0);
        QApplication::setActiveWindow(d);
        auto* cash = child<QCheckBox>(d, "CheckBox1");
        cash->setFocus();
        // Presses a key on the focus widget and returns the name of the widget that has focus
        // afterwards, or an empty string if none does.
        auto key = [](Qt::Key k) {
            QTest::keyClick(QApplication::focusWidget(), k);
            QCoreApplication::processEvents();
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QString();
        };
        key(Qt::Key_Space);
        EXPECT_TRUE(cash->isChecked());
        ASSERT_EQ(key(Qt::Key_Tab), QStringLiteral("Edt_Cash"));
        // selectAll, so the typed amount replaces whatever the edit held.
        child<QLineEdit>(d, "Edt_Cash")->selectAll();
        pelmora::test::typeText(QApplication::focusWidget(), QStringLiteral("2.5"));
        EXPECT_EQ(text(d, "Edt_CashTotal"), QStringLiteral("225"));
        EXPECT_EQ(key(Qt::Key_Tab), QStringLiteral("Edt_CashTotal"));
        // From the total, Tab reaches the next kind's check box.
        EXPECT_EQ(key(Qt::Key_Tab), QStringLiteral("CheckBox2"));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(w, "TB_Dividend")->click();
    EXPECT_EQ(journal().back(), (std::pair{HistoryTypeOf(JournalKind::Dividend), 225.0}));
}

TEST_F(HoldWindowTest, RefusedAndFailedSalesKeepTheDialogWithWhatWasTyped) {
    useQuoteServer(LoopbackServer::refusingBase());
    bought(kCode, 1000, 8.0);
    TFm_StockHold* w = openHoldings();
    const auto tables = {kStockHistoryTable, kStockHoldTable, kStockHoldDetailTable,
                         kStockAccountTable};
    // Snapshot of every table a sale writes, compared after three failed OKs.
    const std::string before = pelmora::test::storedTables(tables);
    whenModal<TFm_SaleStock>([&](TFm_SaleStock* d) {
        typeInto(d, "Edt_Price", QStringLiteral("0.09"));
        typeInto(d, "Edt_Code", kCode);
        typeInto(d, "Edt_Count", QStringLiteral("1001"));
        // The first OK, at price 0.09, is refused with the price message.
        child(d, "BitBtn1")->click();
        typeInto(d, "Edt_Price", QStringLiteral("9"));
        // The second OK, at price 9, asks for 1001 of the 1000 shares and is refused as too many.
        child(d, "BitBtn1")->click();
        typeInto(d, "Edt_Count", QStringLiteral("1000"));
        // The third OK passes the checks, but saving the detail table fails; nothing stays
        // written, and the dialog keeps the count typed.
        pelmora::test::failSavesOf(kStockHoldDetailTable);
        child(d, "BitBtn1")->click();
        pelmora::test::allowSaves();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("1000"));
        EXPECT_EQ(pelmora::test::storedTables(tables), before);
        child(d, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Sale")->click();
    const QStringList texts = seams.prompter.texts();
    // Three messages, one for each OK; the last is an error box.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], kPriceRequired);
    EXPECT_EQ(texts[1], kSellingTooMany);
    EXPECT_EQ(seams.prompter.asked[2].kind, platform::MessageKind::Error);
    EXPECT_EQ(holding(), (std::pair{1000, 8.0}));
    // The window's dataset also still shows the 1000 shares.
    EXPECT_EQ(w->book().holdings().field("Count").asInteger(), 1000);
}

TEST_F(HoldWindowTest, AnAccountAddedMeanwhileIsOfferedButNotChosen) {
    TFm_StockHold* w = openHoldings();
    main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
    whenModal<TFM_StockAcountEdit>([&](TFM_StockAcountEdit* e) {
        typeInto(e, "DBEdit_AcountName", QStringLiteral("华泰"));
        child(e, "BitBtn1")->click();
    });
    // The edit dialog opened by the account window's add button saves a second account.
    child<QToolButton>(FM_StockAcount(), "TB_Add")->click();
    // The holdings window's selector offers the new account but keeps the one already chosen.
    EXPECT_EQ(w->accountSelector()->count(), 2);
    EXPECT_EQ(w->currentAccountId(), account);

    // With no account chosen the buy dialog shows the blank entry and refuses.
    w->accountSelector()->setCurrentIndex(-1);
    whenModal<TFm_BuyStock>([&](TFm_BuyStock* d) {
        // With the selector cleared, the dialog's account list shows its blank entry at index 0.
        EXPECT_EQ(child<QComboBox>(d, "CBX_Account")->currentIndex(), 0);
        typeInto(d, "Edt_Price", QStringLiteral("10"));
        typeInto(d, "Edt_Code", kCode);
        typeInto(d, "Edt_Count", QStringLiteral("100"));
        // OK is refused for want of an account, and the second button then closes the dialog.
        child(d, "BitBtn1")->click();
        child(d, "BitBtn2")->click();
    });
    child<QToolButton>(w, "TB_Buy")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kAccountRequired});
}

}  // namespace
}  // namespace pelmora::securities::test
