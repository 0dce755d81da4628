/*
 * Drives the stock fee settings dialog and the income calculator through their widgets, then
 * checks what reached storage and what the fee rules charge. storedCommissions reads a user's fee
 * rows back from the charge table, and editOf finds the DBEdit bound to a field on one tab page.
 * The tests show four things: the dialog builds and stores seven default rows for a user who has
 * none; a tab change posts an edit and BitBtn1 keeps it while BitBtn2 drops it; the
 * stamp-on-sales-only switch belongs to each user; and trade fees and the calculator follow the
 * stored rates and that switch.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "securities/securities_fixture.h"
#include "securities/stock_charge_set_dialog.h"
#include "securities/stock_charges.h"
#include "securities/stock_income_calc_dialog.h"
#include "storage/sys_param.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"
#include "support/typing.h"
#include "ui/controls/db_edit.h"

namespace pelmora::securities::test {
namespace {

using Texts = QStringList;

// The user's stored fee rows in RecordID order, each as its CommisionRate.
Texts storedCommissions(int user) {
    Texts out;
    engine::Dataset ds;
    EXPECT_TRUE(ui::LoadTable(ds, kStockChargeTable, QStringLiteral("UserNum=%1").arg(user)));
    // A load that leaves the dataset closed gives an empty list instead of walking an unopened
    // table.
    if (!ds.active()) return out;
    // Sorting by RecordID puts the rows in the order they were added, so index 2 is the row behind
    // the third tab.
    ds.setIndexFieldNames("RecordID");
    for (ds.first(); !ds.eof(); ds.next()) out << ds.field("CommisionRate").asString();
    return out;
}

// Returns the first edit under the page, in findChildren order, whose data field matches, or
// nullptr when no edit on the page is bound to that field.
ui::DBEdit* editOf(QWidget* page, const char* field) {
    for (auto* edit : page->findChildren<ui::DBEdit*>())
        if (edit->dataField() == field) return edit;
    return nullptr;
}

class FeeWindowsTest : public SecuritiesTest {};

TEST_F(FeeWindowsTest, EachUserGetsDefaultRowsAndEditsOnlyHisOwn) {
    // Seven rows, one per tab: commission 0.0015 on the first six and 0 on the last.
    const Texts defaults = {"0.0015", "0.0015", "0.0015", "0.0015", "0.0015", "0.0015", "0"};
    {
        TFm_StockChargeSet dialog;
        dialog.show();
        // By the time the dialog is shown, the defaults are already stored for user 1, who had no
        // rows.
        EXPECT_EQ(storedCommissions(1), defaults) << "a user without rows gets the defaults";
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        ASSERT_EQ(tabs->count(), 7);
        EXPECT_EQ(tabs->currentIndex(), 0);
        ASSERT_NO_FATAL_FAILURE(pelmora::test::clickTab(tabs, 2));  // 深A股
        // The charges dataset follows the tab, so tab index 2 is record number 3, counted from 1.
        EXPECT_EQ(dialog.charges().recNo(), 3);
        ui::DBEdit* commission = editOf(tabs->widget(2), "CommisionRate");
        ASSERT_NE(commission, nullptr);
        QTest::mouseClick(commission, Qt::LeftButton);
        commission->selectAll();
        pelmora::test::typeText(commission, QStringLiteral("0.003"));
        ASSERT_NO_FATAL_FAILURE(pelmora::test::clickTab(tabs, 3));  // the move posts 深A股
        auto* salesOnly = dialog.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        ASSERT_TRUE(salesOnly->isChecked());
        salesOnly->setFocus();
        QTest::keyClick(salesOnly, Qt::Key_Space);
        // BitBtn1 stores the edited rows and the switch. The closing brace destroys the dialog
        // before storage is read.
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    }
    Texts edited = defaults;
    edited[2] = QStringLiteral("0.003");
    EXPECT_EQ(storedCommissions(1), edited);
    // The switch is kept as the TaxDanXiang system parameter, which reads "0" after the uncheck
    // above.
    EXPECT_EQ(storage::GetSysParam(QStringLiteral("TaxDanXiang"), QStringLiteral("1")).value,
              QStringLiteral("0"));

    appState().CurrentUserNum = 2;
    EXPECT_EQ(UserStockCharges().size(), 7u);
    EXPECT_EQ(storedCommissions(2), defaults) << "a second user gets rows of his own";
    EXPECT_EQ(storedCommissions(1), edited);
    EXPECT_TRUE(StampOnSalesOnly()) << "his switch starts on";
}

// Buying or selling 1000 shares at 10 gives an amount of 10000; fees are added on a buy and taken
// off on a sale. For 600000, the buy is 10000 + 15 commission + 1 transfer fee = 10016, and the
// sale is 10000 − 15 − 10 stamp − 1 = 9974.
TEST_F(FeeWindowsTest, TradeFeesUseTheUsersRowOfTheCodeAndHisSwitch) {
    const struct {
        const char* code;
        TradeSide side;
        double total;
    } cases[] = {
        {"600000", TradeSide::Buy, 10016},  // 沪A股 with the transfer fee, no stamp
        {"600000", TradeSide::Sell, 9974},
        {"000001", TradeSide::Buy, 10015},  // 深A股: commission, no stamp on a purchase
        {"300750", TradeSide::Buy, 10000},  // 创业板 has no fee row: no fees
        {"150001", TradeSide::Sell, 9985},  // 深基金: commission only
        {"200002", TradeSide::Buy, 10020},  // 深B股: commission and settlement
        {"400001", TradeSide::Buy, 10000},  // no fee row: the amount, no fees
    };
    const UserFeeRules rules = LoadUserFeeRules();
    for (const auto& c : cases) {
        EXPECT_NEAR(rules.tradeFees(QString::fromLatin1(c.code), 1000, 10, c.side).total, c.total,
                    1e-9)
            << c.code;
    }
    // A code beginning with 5 is named 深市基金 and charged by that row, without the minimum
    // commission of 沪基金.
    EXPECT_NEAR(rules.tradeFees(QStringLiteral("510050"), 100, 1, TradeSide::Sell).total, 99.85,
                1e-9);
    // The rules are loaded again because the set above was read with the switch on. With stamp now
    // charged on purchases too, the same buy gains 0.001 × 10000 = 10, so 10026.
    ASSERT_TRUE(SetStampOnSalesOnly(false));
    EXPECT_NEAR(
        LoadUserFeeRules().tradeFees(QStringLiteral("600000"), 1000, 10, TradeSide::Buy).total,
        10026, 1e-9);
}

TEST_F(FeeWindowsTest, ClosingTheSettingsLosesTheEdits) {
    {
        TFm_StockChargeSet dialog;
        dialog.show();
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        ui::DBEdit* stamp = editOf(tabs->widget(0), "StampTaxRate");
        QTest::mouseClick(stamp, Qt::LeftButton);
        stamp->selectAll();
        pelmora::test::typeText(stamp, QStringLiteral("0.5"));
        // BitBtn2 closes without storing, so the 0.5 typed above never reaches the table and the
        // default 0.001 stays.
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    }
    engine::Dataset ds;
    ASSERT_TRUE(LoadUserStockCharges(ds));
    EXPECT_EQ(RatesOfCurrentRow(ds).StampTaxRate, 0.001);
}

// Default rows whose save fails are reported and not shown as if stored; trades are charged by
// them all the same, and the next load builds and stores them.
TEST_F(FeeWindowsTest, DefaultRowsThatCannotBeStoredAreNotShownAndAreBuiltAgainOnTheNextLoad) {
    pelmora::test::failSavesOf(kStockChargeTable);
    {
        TFm_StockChargeSet dialog;
        // Constructing the dialog, without showing it, already tries to store the defaults, and
        // the failed save raises exactly one prompt.
        ASSERT_EQ(seams.prompter.asked.size(), 1u) << "the failed save is reported";
        // Default rows that could not be saved are dropped from the dialog's dataset, leaving no
        // records and no pending changes.
        EXPECT_EQ(dialog.charges().recordCount(), 0) << "nothing shown that is not stored";
        EXPECT_FALSE(dialog.charges().hasChanges());
        auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        EXPECT_EQ(editOf(tabs->widget(0), "CommisionRate")->text(), QString());
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    }
    EXPECT_TRUE(storedCommissions(1).isEmpty());
    // Trade fees still come from defaults built in memory, giving the same 10016 as in the
    // trade-fee test.
    EXPECT_NEAR(
        LoadUserFeeRules().tradeFees(QStringLiteral("600000"), 1000, 10, TradeSide::Buy).total,
        10016, 1e-9);
    EXPECT_TRUE(storedCommissions(1).isEmpty());
    pelmora::test::allowSaves();
    seams.prompter.asked.clear();
    {
        TFm_StockChargeSet dialog;
        EXPECT_EQ(dialog.charges().recordCount(), 7);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    }
    EXPECT_TRUE(seams.prompter.asked.empty());
    // The second load stored all seven defaults, even though that dialog was closed with BitBtn2.
    EXPECT_EQ(storedCommissions(1).size(), 7);
}

TEST_F(FeeWindowsTest, TheCalculatorWorksTheExampleWithTheUsersRatesAndSwitch) {
    // market is the combo index chosen by keys; inputs are buy price, count, cash dividend, stock
    // dividend and market price, in that order.
    auto run = [](int market, const Texts& inputs) {
        TFm_StockIncomeCalc dialog;
        dialog.show();
        pelmora::test::chooseByKeys(dialog.findChild<QComboBox*>(QStringLiteral("ComboBox1")),
                                    market);
        const char* names[] = {"Edt_BuyPrice", "Edt_Count", "Edt_CashDividend", "Edt_StockDividend",
                               "Edt_MarketPrice"};
        for (int i = 0; i < 5; ++i) pelmora::test::typeInto(&dialog, names[i], inputs[i]);
        dialog.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        Texts out;
        for (const char* panel : {"Pnl_BuyFees", "Pnl_SellFees", "Pnl_TotalFees", "Pnl_Profit"})
            out << dialog.findChild<QLineEdit*>(QString::fromLatin1(panel))->text().trimmed();
        return out;
    };
    const Texts example = {"10", "1000", "0", "0", "12"};
    // Buying 1000 at 10 costs 10000 and selling at 12 returns 12000, so profit is 2000 − 67 =
    // 1933.
    EXPECT_EQ(run(0, example), (Texts{"25.00", "42.00", "67.00", "1933.00"}));
    ASSERT_TRUE(SetStampOnSalesOnly(false));
    // With the switch off, the purchase also pays stamp of 0.001 × 10000 = 10, so buy fees rise to
    // 35 and profit falls to 1923.
    EXPECT_EQ(run(0, example), (Texts{"35.00", "42.00", "77.00", "1923.00"}));
    EXPECT_EQ(run(2, {"10", "100", "0", "0", "11"}), (Texts{"6.00", "6.10", "12.10", "87.90"}));
    EXPECT_TRUE(seams.prompter.asked.empty());

    // A count of 0 leaves every panel empty and raises a prompt instead of computing.
    EXPECT_EQ(run(0, {"10", "0", "0", "0", "12"}), (Texts{"", "", "", ""}));
    EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("请输入买入数量！")});
}

}  // namespace
}  // namespace pelmora::securities::test
