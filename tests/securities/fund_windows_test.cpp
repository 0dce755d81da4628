/*
 * Drives the open-ended fund window end to end through the program's real windows and dialogs. The
 * fixture stores one bank account and one stock account linked to it. Its helpers open the window,
 * type into controls as a user does, and run each tool-button dialog through a modal hook
 * registered before the click. Quote lookups go to a local loopback server whose base address is
 * written to the quote-server registry setting. Results are checked against the holding grid, the
 * journal and tables reloaded from storage.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <tuple>

#include "platform/format.h"
#include "platform/registry.h"
#include "securities/fund_dialogs.h"
#include "securities/fund_edit_dialogs.h"
#include "securities/fund_lists.h"
#include "securities/fund_search_dialog.h"
#include "securities/fund_window.h"
#include "securities/quotes.h"
#include "securities/stock_account_window.h"
#include "securities/stock_date_edit_dialog.h"
#include "securities/stock_history_window.h"
#include "shell/group_bar.h"
#include "storage/app_state.h"
#include "storage/catalogue.h"
#include "support/data_file_fixture.h"
#include "support/loopback_server.h"
#include "support/program_windows.h"
#include "support/table_rows.h"
#include "support/typing.h"
#include "ui/combo_fill.h"
#include "ui/controls/date_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/grid/db_grid.h"
#include "ui/table_reports.h"

namespace pelmora::securities::test {
namespace {

using pelmora::test::LoopbackServer;

using engine::Dataset;
using engine::Value;
using pelmora::test::Answer;
using pelmora::test::child;
using pelmora::test::whenModal;
using platform::MessageKind;

// Fund code used by most tests; the watch-list items and quote paths are built from it.
const QString kCode = QStringLiteral("110022");

// Request path the quote lookup is expected to send for a code on one market suffix; the loopback
// server answers by exact path match, so the tests can tell which suffix was asked and in what
// order.
std::string quotePath(const QString& code, const char* market) {
    return "/d/quotes.csv?s=" + code.toStdString() + market + "&f=slc1wop";
}

class FundWindowTest : public pelmora::test::ProgramWindowTest {
protected:
    // Each test starts with one bank row and one stock account tied to it, so `bank` must be set
    // before addStockAccount reads it.
    void SetUp() override {
        ProgramWindowTest::SetUp();
        bank = pelmora::test::appendRow("AccountManage", [](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("AccountAlias").setAsString(QStringLiteral("工行"));
            ds.field("Money").setAsCurrency(0);
        });
        account = addStockAccount(QStringLiteral("国信"));
    }

    // Appends a stock account of user 1 linked to the fixture's bank account and returns its
    // record id. The money-account code is "MA-" plus the name; the journal's MoneyAcountCode
    // column is checked against it later.
    int addStockAccount(const QString& name) {
        return pelmora::test::appendRow(kStockAccountTable, [&](Dataset& ds) {
            ds.field("UserNum").setAsInteger(1);
            ds.field("AcountName").setAsString(name);
            ds.field("BankAcountID").setAsInteger(bank);
            ds.field("MoneyAcountCode").setAsString(QStringLiteral("MA-") + name);
            ds.field("Balance").setAsCurrency(0);
        });
    }

    // Opens the window through its menu action. The EXPECT records a failure but still returns the
    // pointer, so callers that need the window go on with whatever the accessor gives.
    TFm_OpenEndedFund* openFunds() {
        main->findChild<QAction*>(QStringLiteral("N_FundHold"))->trigger();
        EXPECT_NE(Fm_OpenEndedFund(), nullptr);
        return Fm_OpenEndedFund();
    }

    // Points later quote lookups at `server`. The setting stays until it is written again, so a
    // test that swaps servers must call this for each one.
    static void useQuoteServer(const LoopbackServer& server) {
        platform::WriteRegSetting(kQuoteServerSetting, server.base());
    }

    // Types into an edit or a spin edit as a user does, and leaves it.
    // A date as the keys typed into a date edit.
    static QString typedDate(const QDate& date) {
        // Eight digits with no separators, e.g. 2024-03-05 becomes "20240305", typed into a date
        // edit key by key.
        return date.toString(QStringLiteral("yyyyMMdd"));
    }
    // A spin box found by `name` gets focus and select-all, so the typed keys replace its text.
    // Clearing the focus then lets the dialog react as when the user leaves the field, and
    // processEvents runs the updates it queued. A name with no spin box goes to the generic
    // typeInto.
    static void type(QWidget* window, const char* name, const QString& text) {
        auto* spin = window->findChild<QAbstractSpinBox*>(QString::fromLatin1(name));
        if (!spin) return pelmora::test::typeInto(window, name, text);
        QApplication::setActiveWindow(window);
        spin->setFocus();
        spin->selectAll();
        pelmora::test::typeText(spin, text);
        spin->clearFocus();
        QCoreApplication::processEvents();
    }
    // Reads what a control shows, as a spin box's text when the name is a spin box and as a line
    // edit's otherwise, so callers need not know which kind a field is.
    static QString text(QWidget* window, const char* name) {
        if (auto* spin = window->findChild<QAbstractSpinBox*>(QString::fromLatin1(name)))
            return spin->text();
        return child<QLineEdit>(window, name)->text();
    }
    // Picks the fund from the dialog's watch-list drop-down.
    static void pickWatched(QWidget* dialog, const QString& code) {
        // Items are matched by the prefix "code:", so "110022" does not match an item for
        // "1100220". The first match is chosen by keys, as a user would. With no match the test
        // fails but goes on with the dialog unchanged.
        auto* list = child<QComboBox>(dialog, "ComboBox1");
        for (int i = 0; i < list->count(); ++i)
            if (list->itemText(i).startsWith(code + QLatin1Char(':'))) {
                pelmora::test::chooseByKeys(list, i);
                return;
            }
        ADD_FAILURE() << "not on the watch list: " << code.toStdString();
    }

    // Runs a dialog of the fund window's tool button `button`; `act` fills it in and confirms.
    template <class Dialog>
    void operation(TFm_OpenEndedFund* w, const char* button, std::function<void(Dialog*)> act) {
        // The hook must be registered before the click, because the click opens the dialog modally
        // and does not return until `act` has closed it.
        whenModal<Dialog>(std::move(act));
        child<QToolButton>(w, button)->click();
    }
    // Runs one subscription through the dialog. With daysAgo 10 the trade date is typed as today
    // minus 10 days; with 0 the date edit's default, today, is kept.
    void subscribe(TFm_OpenEndedFund* w, const QString& price, const QString& amount,
                   int daysAgo = 0, const QString& code = kCode) {
        operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
            if (daysAgo > 0)
                type(d, "DateEdit1", typedDate(platform::clock().today().addDays(-daysAgo)));
            type(d, "Edt_Code", code);
            type(d, "Edt_Price", price);
            type(d, "Edt_Total", amount);
            child(d, "BitBtn1")->click();
        });
    }

    // units -1 means no holding row was found, so a holding of 0 units stays distinguishable from
    // a missing one.
    struct Held {
        int64_t units = -1;
        double cost = 0;
    };
    // Reads the row for `code` from the window's holding dataset. It returns the default Held when
    // the dataset is closed or has no such row, and leaves the dataset's current row on the
    // located one.
    static Held held(TFm_OpenEndedFund* w, const QString& code = kCode) {
        Dataset& ds = w->holdings();
        if (!ds.active() || !ds.locate("StockCode", code)) return {};
        return {ds.field("Count").asInt64(), ds.field("StockHoldCost").asCurrency()};
    }
    // Loads `table` anew through LoadTable rather than reading a window's dataset, so it shows
    // what was written to the data file. Values come back in dataset order, and an empty table
    // gives an empty list.
    static QStringList stored(const char* table, const char* field) {
        Dataset ds;
        EXPECT_TRUE(ui::LoadTable(ds, table, QString()));
        QStringList out;
        for (ds.first(); ds.active() && !ds.eof(); ds.next()) out << ds.field(field).asString();
        return out;
    }
    // Needs the stock account window open, since it reads that window's dataset. The tests that
    // call it trigger N_StockAccount first, and a missing account row fails the EXPECT.
    double balance() {
        Dataset& ds = FM_StockAcount()->accounts();
        EXPECT_TRUE(ds.locate("RecordID", Value(account)));
        return ds.field("Balance").asCurrency();
    }

    // Record ids of the rows stored by SetUp.
    int bank = 0;
    int account = 0;
};

TEST_F(FundWindowTest, MenuAndNavigatorOpenOneFundWindowOnTheAccountChosenLast) {
    // The second account is added before the window opens, so the selector lists both. The window
    // still starts on the first one.
    const int second = addStockAccount(QStringLiteral("华泰"));
    TFm_OpenEndedFund* w = openFunds();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("持基情况"));
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    main->findChild<shell::ActionLink*>(QStringLiteral("NL_FundHold"))->click();
    // Clicking the navigator link while the window is open brings the same window forward rather
    // than adding a second MDI child.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);

    QComboBox* selector = w->accountSelector();
    ASSERT_EQ(selector->count(), 2) << "no entry for all accounts";
    EXPECT_EQ(ui::ChosenComboId(selector), account);
    // An account without funds: the commands on a holding or a row do nothing.
    for (const char* name : {"TB_FetchNetValue", "TB_SetNetValue", "SpeedButton1", "SpeedButton2"})
        child<QToolButton>(w, name)->click();
    // With no holding or journal row, none of the four buttons above asked the user anything.
    EXPECT_TRUE(seams.prompter.asked.empty());
    EXPECT_EQ(pelmora::test::shownToolButtons(w),
              (QStringList{"申购(&A) ", "赎回(&D)", "拆分", "分红", "获取最新净值", "设置最新净值",
                           "退出(&X)"}));

    // Choosing index 1 switches the shown account. The choice is remembered and checked after the
    // window is reopened.
    pelmora::test::chooseByKeys(selector, 1);
    EXPECT_EQ(w->book().accountShown(), second);
    child<QToolButton>(w, "TB_Exit")->click();
    // The exit button only schedules deletion, so deferred deletes are flushed before checking
    // that the window pointer is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Fm_OpenEndedFund(), nullptr);

    w = openFunds();
    EXPECT_EQ(ui::ChosenComboId(w->accountSelector()), second) << "the account chosen last";
    EXPECT_EQ(w->book().accountShown(), second);
}

TEST_F(FundWindowTest, TheFourOperationsThroughTheirDialogsWithAQuoteFromTheWeb) {
    // The lookup tries ".SZ" first. Its "N/A" answer is not a net value, so the ".SS" path is
    // asked next and supplies 1.05.
    LoopbackServer server({{quotePath(kCode, ".SZ"), {200, "<b>N/A</b>"}},
                           {quotePath(kCode, ".SS"), {200, "<b>1.05</b>"}}});
    useQuoteServer(server);
    // The account and journal windows are opened first: balance() reads the former, and the
    // journal's row count is checked at the end.
    main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
    main->findChild<QAction*>(QStringLiteral("N_StockHistory"))->trigger();
    TFm_OpenEndedFund* w = openFunds();

    // 申购: the fund picked in the picker, its net value fetched, 申购份数 from the amount.
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("基金申购"));
        EXPECT_EQ(child<QComboBox>(d, "Cmb_Account")->currentText(), QStringLiteral("国信"));
        EXPECT_FALSE(child<QComboBox>(d, "Cmb_Account")->isEnabled());
        EXPECT_EQ(child<ui::DateEdit>(d, "DateEdit1")->date(), platform::clock().today());
        // Hook for the fund picker that SpeedButton1 opens. Typing "1100" filters the list to one
        // fund, and confirming fills code and name into the subscription dialog.
        whenModal<TFm_FundSearch>([](TFm_FundSearch* picker) {
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择基金"));
            type(picker, "Edit1", QStringLiteral("1100"));
            EXPECT_EQ(picker->funds().recordCount(), 1);
            child(picker, "BitBtn1")->click();
        });
        child(d, "SpeedButton1")->click();
        EXPECT_EQ(text(d, "Edt_Code"), kCode);
        // The list's name, cut to the 16 bytes of the holding's field.
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("易方达消费行业股"));
        EXPECT_EQ(text(d, "Edt_Price"), QStringLiteral("1.05"));
        type(d, "Edt_Total", QStringLiteral("2100"));
        // 2100 / 1.05 = 2000 units, worked out by the dialog from amount and net value.
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("2000"));
        child(d, "BitBtn1")->click();
    });
    // The lookup ran while the picker filled in the code, trying ".SZ" and then ".SS", exactly
    // once each.
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{quotePath(kCode, ".SZ"), quotePath(kCode, ".SS")}));
    EXPECT_EQ(held(w).units, 2000);
    EXPECT_DOUBLE_EQ(held(w).cost, 1.05);
    EXPECT_EQ(stored(kCustomFundTable, "FundCode"), QStringList{kCode});
    // The subscription amount left the stock account, which started at 0.
    EXPECT_DOUBLE_EQ(balance(), -2100);

    // A second subscription from the watch list; the net value changed after the amount was
    // typed still counts.
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        pickWatched(d, kCode);
        type(d, "Edt_Total", QStringLiteral("1200"));
        type(d, "Edt_Price", QStringLiteral("1.2"));
        // The count follows whichever of amount and price is typed last: 1200 / 1.2 = 1000.
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("1000"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 3000);
    // Average cost (2100 + 1200) / 3000 units = 1.1, rounded to 5 places to absorb floating-point
    // error.
    EXPECT_DOUBLE_EQ(RoundTo(held(w).cost, 5), 1.1);

    // 拆分: 原有份额 is what the account holds and cannot be typed over.
    operation<TFm_FundSplit>(w, "TB_Split", [&](TFm_FundSplit* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("基金拆分"));
        pickWatched(d, kCode);
        EXPECT_EQ(text(d, "Edt_Amount"), QStringLiteral("3000"));
        EXPECT_TRUE(child<ui::SpinEdit>(d, "Edt_Amount")->isReadOnly());
        type(d, "Edt_Rate", QStringLiteral("2"));
        // A ratio of 2 doubles 3000 units to 6000.
        EXPECT_EQ(text(d, "EdtAmount2"), QStringLiteral("6000"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 6000);
    // The split keeps the total cost of 3300, so the unit cost falls to 3300 / 6000 = 0.55.
    EXPECT_DOUBLE_EQ(RoundTo(held(w).cost, 5), 0.55);

    // 赎回: 赎回金额 follows units, net value and rate.
    operation<TFm_FundRedeem>(w, "TB_Redeem", [&](TFm_FundRedeem* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("基金赎回"));
        type(d, "Edt_Code", kCode);
        // The list's name, cut to the 16 bytes of the holding's field.
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("易方达消费行业股"));
        type(d, "Edt_Count", QStringLiteral("1000"));
        type(d, "Edt_Price", QStringLiteral("0.6"));
        type(d, "Edt_Rate", QStringLiteral("0.5"));
        // 1000 units × 0.6 = 600, less the 0.5 % rate of 3, gives 597. The 3 shows up below as the
        // journal charge 2.985 rounded to whole money.
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("597"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 5000);
    EXPECT_DOUBLE_EQ(balance(), -2100 - 1200 + 597);
    // The charge is stored unrounded: 600 × 0.005 = 2.985.
    EXPECT_EQ(stored(kStockHistoryTable, "Charge").last(), QStringLiteral("2.985"));

    // Without a net value 市值 and 买卖盈亏 stay empty; with the one from the web they are in the
    // grid and its footers.
    for (const char* field : {"NewlyValue", "Banlance"})
        EXPECT_TRUE(w->holdings().field(field).isNull()) << field;
    {
        // A quote without a net value above 0 is not taken, and the user is told why.
        LoopbackServer none({{quotePath(kCode, ".SZ"), {200, "<b>0.00</b>"}},
                             {quotePath(kCode, ".SS"), {200, "<b>-1</b>"}}});
        // Neither answer is a net value above 0: the ".SZ" one is 0.00 and the ".SS" one is -1.
        // Only one message is shown for both.
        useQuoteServer(none);
        child<QToolButton>(w, "TB_FetchNetValue")->click();
        EXPECT_EQ(seams.prompter.texts(), QStringList{kNoFundNetValue});
        EXPECT_EQ(w->holdings().field("NewPrice").asCurrency(), 0);
        seams.prompter.asked.clear();
    }
    // This server answers only the ".SZ" path, so a positive value there ends the lookup without
    // the ".SS" request.
    LoopbackServer later({{quotePath(kCode, ".SZ"), {200, "<b>0.60</b>"}}});
    useQuoteServer(later);
    child<QToolButton>(w, "TB_FetchNetValue")->click();
    ui::TdxDBGrid* grid = w->holdingGrid();
    EXPECT_EQ(w->holdings().field("NewPrice").asCurrency(), 0.6);
    // 市值 5000 units × 0.6 = 3000. 买卖盈亏 is 3000 plus the account's net cash of -2100 - 1200 + 597 =
    // -2703, giving 297.
    for (const auto& [field, shown] : {std::pair{"NewlyValue", QStringLiteral("3000.000")},
                                       {"Banlance", QStringLiteral("297.000")}})
        EXPECT_EQ(grid->footerText(grid->columnByField(QString::fromLatin1(field))), shown);

    // 分红: money in, the holding unchanged.
    operation<TFm_FundDividends>(w, "TB_Dividend", [&](TFm_FundDividends* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("基金分红"));
        pickWatched(d, kCode);
        type(d, "Edt_Money", QStringLiteral("50"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 5000);
    EXPECT_DOUBLE_EQ(balance(), -2100 - 1200 + 597 + 50);
    // The 50 of dividend adds straight to the result: 297 + 50 = 347.
    EXPECT_EQ(grid->footerText(grid->columnByField(QStringLiteral("Banlance"))),
              QStringLiteral("347.000"));

    // The journal window followed every operation; the lower grid shows the fund's rows.
    EXPECT_EQ(FM_StockHistory()->history().recordCount(), 5);
    Dataset& rows = w->history();
    EXPECT_EQ(rows.recordCount(), 5);
    ui::TdxDBGrid* lower = w->historyGrid();
    // Sum of the money column: -2100 - 1200 + 597 + 0 + 50 = -2653.
    EXPECT_EQ(lower->footerText(lower->columnByField(QStringLiteral("Money"))),
              QStringLiteral("-2653.00"));
    EXPECT_EQ(rows.field("MoneyAcountCode").asString(), QStringLiteral("MA-国信"));
    EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join(u'|').toStdString();

    // A subscription of another fund: the window moves to it.
    subscribe(w, QStringLiteral("1"), QStringLiteral("10"), 0, QStringLiteral("519066"));
    EXPECT_EQ(w->book().currentCode(), QStringLiteral("519066"));
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(w->holdings().recordCount(), 2);
}

// A subscription typed from the keyboard alone: Enter goes down the form as it is shown, past
// the picker button, from 交易日期 to the dialog's own figures and only then to 备注.
TEST_F(FundWindowTest, EnterWalksTheSubscriptionDownTheForm) {
    TFm_OpenEndedFund* w = openFunds();
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        // The dialog must be the active window for focus changes and key clicks to reach its
        // controls.
        QApplication::setActiveWindow(d);
        auto* code = child<QLineEdit>(d, "Edt_Code");
        code->setFocus();
        pelmora::test::typeText(code, kCode);
        // Optionally types into the focused control, presses Return there, lets the focus change
        // settle, and returns the object name of the control that has the focus afterwards, or
        // empty when none has it.
        auto enter = [](const QString& typed = QString()) {
            if (!typed.isEmpty()) pelmora::test::typeText(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCoreApplication::processEvents();
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                               : QString();
        };
        // From the code, Return goes to the watch-list drop-down and then the name, skipping the
        // picker button.
        EXPECT_EQ(enter(), QStringLiteral("ComboBox1"));
        EXPECT_EQ(enter(), QStringLiteral("Edt_Name"));
        EXPECT_EQ(enter(), QStringLiteral("DateEdit1"));
        ASSERT_EQ(enter(), QStringLiteral("Edt_Price"));
        // Select-all first, so the typed net value replaces the text already in the field.
        child<QLineEdit>(d, "Edt_Price")->selectAll();
        EXPECT_EQ(enter(QStringLiteral("1.05")), QStringLiteral("Edt_Rate"));
        EXPECT_EQ(enter(), QStringLiteral("Edt_Total"));
        child<QLineEdit>(d, "Edt_Total")->selectAll();
        EXPECT_EQ(enter(QStringLiteral("2100")), QStringLiteral("Edt_Count"));
        // Leaving the amount with Return also recomputes the count: 2100 / 1.05 = 2000.
        EXPECT_EQ(text(d, "Edt_Count"), QStringLiteral("2000"));
        EXPECT_EQ(enter(), QStringLiteral("Edt_Remark"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 2000);
    EXPECT_DOUBLE_EQ(held(w).cost, 1.05);
}

// The fund list's names are read when the dialog opens: a fund list that cannot be read
// afterwards opens no box while a code is typed, and the name is the one read at the opening.
TEST_F(FundWindowTest, TypingAFundCodeReadsNoTableAndOpensNoBox) {
    TFm_OpenEndedFund* w = openFunds();
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        // The fund list is damaged only after the dialog has opened. Any later read of it would
        // fail, so a name filled in below must come from what the dialog read at opening.
        ASSERT_NO_FATAL_FAILURE(
            pelmora::test::damageTable(appState().DataFileName, kFundCodeTable));
        type(d, "Edt_Code", QStringLiteral("519066"));
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("汇添富蓝筹稳健灵"));
        EXPECT_TRUE(seams.prompter.asked.empty()) << seams.prompter.texts().join('|').toStdString();
        // BitBtn2 closes the dialog without a subscription.
        child(d, "BitBtn2")->click();
    });
}

// A fund's name keeps to the GBK bytes its shortest stored field holds (the holding's name):
// typing stops there, which is told, a longer name from the fund list is shown cut, and the
// journal, the holding and the watch list keep the name whole.
TEST_F(FundWindowTest, ATypedFundNameStopsAtTheBytesItsFieldsHold) {
    TFm_OpenEndedFund* w = openFunds();
    // The holding's name field holds 16 bytes. In GBK a Chinese character takes two bytes, so
    // eight characters fit.
    ASSERT_EQ(storage::textFieldSize(kFundHoldTable, "StockName"), 16);
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        type(d, "Edt_Code", QStringLiteral("519066"));
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("汇添富蓝筹稳健灵"));
        // 519999 is a code the fund list does not have, so the name must be typed by hand.
        type(d, "Edt_Code", QStringLiteral("519999"));
        type(d, "Edt_Name", QStringLiteral("自选成长混合基金甲乙丙"));
        // Eleven characters typed, eight kept: typing stops at 16 bytes, and the message checked
        // below says so.
        EXPECT_EQ(text(d, "Edt_Name"), QStringLiteral("自选成长混合基金"));
        type(d, "Edt_Price", QStringLiteral("1"));
        type(d, "Edt_Total", QStringLiteral("100"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(seams.prompter.texts(),
              QStringList{QStringLiteral("此处最多可存16个字节（8个汉字），超出的部分已截去。")});
    const QStringList name{QStringLiteral("自选成长混合基金")};
    EXPECT_EQ(stored(kStockHistoryTable, "StockName"), name);
    EXPECT_EQ(stored(kFundHoldTable, "StockName"), name);
    EXPECT_EQ(stored(kCustomFundTable, "FundName"), name);
}

TEST_F(FundWindowTest, RefusalsKeepTheDialogOpenWithWhatWasTyped) {
    TFm_OpenEndedFund* w = openFunds();
    operation<TFm_FundApplyBuy>(w, "TB_ApplyBuy", [&](TFm_FundApplyBuy* d) {
        // An empty form is refused first. That message is a Confirmation, unlike the Warning
        // asserted for redemption below.
        child(d, "BitBtn1")->click();
        type(d, "Edt_Code", kCode);
        type(d, "Edt_Total", QStringLiteral("-5"));
        type(d, "Edt_Price", QStringLiteral("1"));
        child(d, "BitBtn1")->click();
        EXPECT_TRUE(d->isVisible());
        // The refused amount stays as typed, so the user can correct it in place.
        EXPECT_EQ(text(d, "Edt_Total"), QStringLiteral("-5"));
        type(d, "Edt_Total", QStringLiteral("100"));
        child(d, "BitBtn1")->click();
    });
    // Exactly two refusals, empty code and then non-positive units, before the 100 at 1 that goes
    // through.
    ASSERT_EQ(seams.prompter.asked.size(), 2u);
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(seams.prompter.texts(), QStringList({kFundCodeRequired, kFundUnitsRequired}));
    EXPECT_EQ(held(w).units, 100);

    seams.prompter.asked.clear();
    operation<TFm_FundRedeem>(w, "TB_Redeem", [&](TFm_FundRedeem* d) {
        type(d, "Edt_Code", kCode);
        // 101 units asked when only 100 are held.
        type(d, "Edt_Count", QStringLiteral("101"));
        type(d, "Edt_Price", QStringLiteral("1"));
        child(d, "BitBtn1")->click();
        EXPECT_TRUE(d->isVisible());
        child(d, "BitBtn2")->click();
    });
    operation<TFm_FundSplit>(w, "TB_Split", [&](TFm_FundSplit* d) {
        type(d, "Edt_Code", kCode);
        // Confirming without a split ratio is refused.
        child(d, "BitBtn1")->click();
        child(d, "BitBtn2")->click();
    });
    operation<TFm_FundDividends>(w, "TB_Dividend", [&](TFm_FundDividends* d) {
        // 519066 has no holding in this account, so there is nothing to pay a dividend on.
        type(d, "Edt_Code", QStringLiteral("519066"));
        child(d, "BitBtn1")->click();
        child(d, "BitBtn2")->click();
    });
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({kRedeemTooMany, kSplitRatioRequired, kDividendNotHeld}));
    EXPECT_EQ(seams.prompter.asked[0].kind, MessageKind::Warning);
    // Only the accepted subscription reached the journal; the three refused operations wrote no
    // row.
    EXPECT_EQ(stored(kStockHistoryTable, "RecordID").size(), 1);
}

TEST_F(FundWindowTest, EditorsAndDeleteRebuildTheHoldingAndTheBalance) {
    main->findChild<QAction*>(QStringLiteral("N_StockAccount"))->trigger();
    TFm_OpenEndedFund* w = openFunds();
    // 1000 at 1 and 1200 at 1.2 give 1000 units each, 2000 in all. The redemption of 500 at 1.3
    // then brings in 650 and leaves 1500.
    subscribe(w, QStringLiteral("1"), QStringLiteral("1000"));
    subscribe(w, QStringLiteral("1.2"), QStringLiteral("1200"));
    operation<TFm_FundRedeem>(w, "TB_Redeem", [&](TFm_FundRedeem* d) {
        pickWatched(d, kCode);
        type(d, "Edt_Count", QStringLiteral("500"));
        type(d, "Edt_Price", QStringLiteral("1.3"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 1500);
    Dataset& rows = w->history();
    ASSERT_EQ(rows.recordCount(), 3);

    // 修改 of the redemption: a count beyond the units held is refused and the editor stays.
    rows.last();
    whenModal<TFM_FundRedeemEdit>([&](TFM_FundRedeemEdit* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("基金赎回编辑"));
        EXPECT_EQ(text(e, "DBCalcEdit2"), QStringLiteral("650"));
        // 2001 is more than the 2000 units held before this redemption, so the editor refuses it
        // with kFundOverdrawn and stays open.
        type(e, "DBCalcEdit3", QStringLiteral("2001"));
        child(e, "BitBtn1")->click();
        EXPECT_TRUE(e->isVisible());
        type(e, "DBCalcEdit3", QStringLiteral("1000"));
        child(e, "BitBtn1")->click();
    });
    child<QToolButton>(w, "SpeedButton1")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kFundOverdrawn});
    EXPECT_EQ(held(w).units, 1000);
    // The holding is rebuilt from the journal: 2000 bought less 1000 redeemed leaves 1000. The
    // journal row's count itself is now 1000.
    EXPECT_EQ(stored(kStockHistoryTable, "StockCount").last(), QStringLiteral("1000"));

    // 修改 of the first subscription's amount: the balance follows.
    rows.first();
    whenModal<TFm_FundApplyBuyEdit>([&](TFm_FundApplyBuyEdit* e) {
        EXPECT_EQ(text(e, "DBCalcEdit2"), QStringLiteral("-1000"));
        type(e, "DBCalcEdit2", QStringLiteral("-1010"));
        child(e, "BitBtn1")->click();
    });
    child<QToolButton>(w, "SpeedButton1")->click();
    // Only the first subscription's money changed; the redemption still brings in the 650 shown in
    // its editor: -1010 - 1200 + 650.
    EXPECT_DOUBLE_EQ(balance(), -1010 - 1200 + 650);

    // 删除: No leaves the row; Yes takes it, and holding and balance follow.
    ASSERT_TRUE(rows.locate("HistoryType", QStringLiteral("基金申购")));
    rows.next();
    // Answers are used in order: No on the first delete, Yes on the second.
    seams.prompter.answers = {Answer::No, Answer::Yes};
    child<QToolButton>(w, "SpeedButton2")->click();
    EXPECT_EQ(rows.recordCount(), 3);
    child<QToolButton>(w, "SpeedButton2")->click();
    EXPECT_EQ(rows.recordCount(), 2);
    // Without the second subscription, the 1000 units bought first are all redeemed by the edited
    // redemption.
    EXPECT_EQ(held(w).units, 0);
    EXPECT_DOUBLE_EQ(balance(), -1010 + 650);
}

TEST_F(FundWindowTest, TheTypedNetValueAndAJournalDateChangeReachTheHolding) {
    TFm_OpenEndedFund* w = openFunds();
    // Ten days ago 1000 at 1, today 2000 at 2, 1000 units each. Average cost (1000 + 2000) / 2000
    // = 1.5, and the redemption leaves the average cost unchanged.
    subscribe(w, QStringLiteral("1"), QStringLiteral("1000"), 10);
    subscribe(w, QStringLiteral("2"), QStringLiteral("2000"));
    operation<TFm_FundRedeem>(w, "TB_Redeem", [&](TFm_FundRedeem* d) {
        pickWatched(d, kCode);
        type(d, "Edt_Count", QStringLiteral("1000"));
        type(d, "Edt_Price", QStringLiteral("2"));
        child(d, "BitBtn1")->click();
    });
    EXPECT_EQ(held(w).units, 1000);
    EXPECT_DOUBLE_EQ(held(w).cost, 1.5);

    // 设置最新净值: a text that is not a number above 0 is refused with a message and asked for
    // again, what was typed still there and the focus on it; the second answer counts.
    for (const auto& [typed, retyped, kept] :
         {std::tuple{QStringLiteral("abc"), QString(), QString()},
          {QStringLiteral("-1"), QString(), QString()},
          {QStringLiteral("0"), QStringLiteral("1.234"), QStringLiteral("1.234")}}) {
        // Each case types a text, is refused once with the same message, and sees the box again
        // with that text and the focus on it. "abc" and "-1" are then cancelled, so nothing is
        // stored and the row's NewPrice reads as an empty string. "0" is retyped as 1.234, which
        // is stored.
        SCOPED_TRACE(typed.toStdString());
        seams.prompter.asked.clear();
        bool askedAgain = false;
        // The outer hook handles the first box. The nested hook is registered while the first box
        // is still open, so it catches the box asked again after OK is refused.
        whenModal<QDialog>([&](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("设置最新净值"));
            type(d, "Edit", typed);
            child(d, "OKButton")->click();
            whenModal<QDialog>([&](QDialog* again) {
                askedAgain = true;
                auto* edit = child<QLineEdit>(again, "Edit");
                EXPECT_EQ(edit->text(), typed);
                EXPECT_EQ(again->focusWidget(), edit);
                if (retyped.isNull()) return child(again, "CancelButton")->click();
                type(again, "Edit", retyped);
                child(again, "OKButton")->click();
            });
        });
        child<QToolButton>(w, "TB_SetNetValue")->click();
        EXPECT_TRUE(askedAgain);
        EXPECT_EQ(seams.prompter.texts(), QStringList{kNetValueNotPositive});
        EXPECT_EQ(stored(kFundHoldTable, "NewPrice"), QStringList{kept});
    }
    seams.prompter.asked.clear();

    // The redemption dated back in the journal window, before the second subscription: the
    // holding keeps the second one's net value. Before the first, it would redeem units not held.
    main->findChild<QAction*>(QStringLiteral("N_StockHistory"))->trigger();
    TFM_StockHistory* journal = FM_StockHistory();
    Dataset& rows = journal->history();
    // The journal window's dataset is positioned on the redemption row, which TB_DateEdit then
    // edits.
    ASSERT_TRUE(rows.locate("HistoryType", QStringLiteral("基金赎回")));
    whenModal<TFm_StockDateEdit>([&](TFm_StockDateEdit* d) {
        // Twenty days ago is before the first subscription ten days ago. The redemption would then
        // sell units not yet held, so it is refused with kFundOverdrawn and the dialog stays.
        type(d, "DBDateEdit1", typedDate(platform::clock().today().addDays(-20)));
        child(d, "BitBtn1")->click();
        EXPECT_TRUE(d->isVisible());
        // Five days ago falls between the two subscriptions. The first 1000 at 1 is redeemed in
        // full, and the holding is only the later 1000 at 2, so the cost becomes 2.0.
        type(d, "DBDateEdit1", typedDate(platform::clock().today().addDays(-5)));
        child(d, "BitBtn1")->click();
    });
    child<QToolButton>(journal, "TB_DateEdit")->click();
    EXPECT_EQ(seams.prompter.texts(), QStringList{kFundOverdrawn});
    EXPECT_EQ(held(w).units, 1000);
    EXPECT_DOUBLE_EQ(held(w).cost, 2.0);
}

TEST_F(FundWindowTest, ThePickerFindsCodesByDigitsAndAddsFundsByHand) {
    // No window is opened here; PickFundCode below opens the picker, and this hook drives it.
    whenModal<TFm_FundSearch>([&](TFm_FundSearch* picker) {
        EXPECT_EQ(picker->funds().recordCount(), 5) << "the whole list at first";
        whenModal<TFm_FundAdd>([&](TFm_FundAdd* add) {
            EXPECT_EQ(add->windowTitle(), QStringLiteral("基金添加"));
            // Three confirms: an empty form gives kFundCodeEmpty, a code alone gives
            // kFundNameEmpty, and a code with a name adds the fund.
            child(add, "BitBtn1")->click();
            type(add, "DBEdit1", QStringLiteral("020001"));
            child(add, "BitBtn1")->click();
            type(add, "DBEdit2", QStringLiteral("易方达债券"));
            child(add, "BitBtn1")->click();
        });
        child(picker, "BitBtn2")->click();
        // Adding the same code again is refused with kFundCodeTaken and the dialog stays open
        // until it is cancelled.
        whenModal<TFm_FundAdd>([&](TFm_FundAdd* add) {
            type(add, "DBEdit1", QStringLiteral("020001"));
            type(add, "DBEdit2", QStringLiteral("重复"));
            child(add, "BitBtn1")->click();
            EXPECT_TRUE(add->isVisible());
            child(add, "BitBtn2")->click();
        });
        child(picker, "BitBtn2")->click();
        // Digits typed match as part of the code, so "20001" finds 020001.
        type(picker, "Edit1", QStringLiteral("20001"));
        EXPECT_EQ(picker->funds().recordCount(), 1);
        type(picker, "Edit1", QStringLiteral("yfdzq"));
        // Letters are shown upper-case and match the fund names by their pinyin initials.
        EXPECT_EQ(child<QLineEdit>(picker, "Edit1")->text(), QStringLiteral("YFDZQ"));
        EXPECT_EQ(picker->funds().recordCount(), 1) << "by the pinyin initials";
        picker->close();
    });
    // The picker was closed, not confirmed, yet PickFundCode returns the code of the one fund left
    // in the filtered list.
    EXPECT_EQ(PickFundCode(main), QStringLiteral("020001"));
    EXPECT_EQ(seams.prompter.texts(),
              QStringList({kFundCodeEmpty, kFundNameEmpty, kFundCodeTaken}));
    // The duplicate was refused, so the code is stored once.
    EXPECT_EQ(stored(kFundCodeTable, "FundCode").count(QStringLiteral("020001")), 1);
}

}  // namespace
}  // namespace pelmora::securities::test
