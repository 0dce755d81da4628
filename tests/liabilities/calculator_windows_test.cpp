/*
 * Drives the income tax, time deposit and demand deposit dialogs through their widgets, found by
 * object name. Each test checks captions, labels, defaults and which fields are read-only. It then
 * types into the edits, clicks the calculate button, and compares the result fields and the
 * messages the prompter recorded. ScopedSeams supplies that recording prompter and a clock the
 * tests can set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "liabilities/accrual_calc_dialog.h"
#include "liabilities/active_accrual_calc_dialog.h"
#include "liabilities/income_tax_dialog.h"
#include "support/scripted_seams.h"
#include "support/typing.h"
#include "ui/controls/date_edit.h"

namespace pelmora::liabilities {
namespace {

class CalculatorWindowTest : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because ASSERT needs a void function, so a missing widget
    // fails the test and this returns null.
    static QLineEdit* edit(QWidget* w, const char* name) {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    static QPushButton* button(QWidget* w, const char* name) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    // Reads Label1, Label2 and so on, stopping at the first missing number, so a gap in the
    // numbering hides every later label.
    static QStringList labels(QWidget* w) {
        QStringList texts;
        for (int i = 1; auto* l = w->findChild<QLabel*>(QStringLiteral("Label%1").arg(i)); ++i)
            texts << l->text();
        return texts;
    }
    // Same order as textsOf in the calculator tests: interest, interest tax, total.
    static QStringList results(QWidget* w) {
        return {edit(w, "Edt_Interest")->text(), edit(w, "Edt_InterestTax")->text(),
                edit(w, "Edt_Total")->text()};
    }

    test::ScopedSeams seams;
};

TEST_F(CalculatorWindowTest, IncomeTaxComputesOrAsksForANumberWithTheFocusOnTheField) {
    TFm_IncomeTax window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("个人所得税计算"));
    EXPECT_EQ(labels(&window),
              QStringList({"月收入：", "所得税起征额：", "应缴所得税：", "结余："}));
    EXPECT_EQ(button(&window, "BitBtn1")->text(), QStringLiteral("计算(&C)"));
    EXPECT_EQ(button(&window, "BitBtn2")->text(), QStringLiteral("关闭(&X)"));
    QLineEdit* income = edit(&window, "Edt_Income");
    QLineEdit* threshold = edit(&window, "Edt_Threshold");
    QLineEdit* tax = edit(&window, "Edt_Tax");
    QLineEdit* remainder = edit(&window, "Edt_Remainder");
    EXPECT_TRUE(threshold->text().isEmpty()) << "the threshold has no default";
    EXPECT_FALSE(income->isReadOnly());
    EXPECT_TRUE(tax->isReadOnly());
    EXPECT_TRUE(remainder->isReadOnly());

    // The remainder is income minus tax. For example, 3000 with a threshold of 1600 taxes 1400 as
    // 500 × 5% + 900 × 10% = 115, leaving 3000 − 115 = 2885. The second 3000 case puts known
    // results back, so the refused inputs after it can be seen to leave 115 and 2885 untouched.
    const struct {
        const char *income, *threshold;
        const char *tax, *remainder;
        const char* message;  // empty when none
        const char* focus;    // the field that gets the focus, or null
    } cases[] = {
        {"3000", "1600", "115", "2885", "", nullptr},
        {"200000", "5000", "72375", "127625", "", nullptr},
        {"1612.34", "1600", "0.617", "1611.723", "", nullptr},
        {"1600", "1600", "0", "0", "您无需交税！", nullptr},
        {"3000", "1600", "115", "2885", "", nullptr},
        {"3千", "1600", "115", "2885", "请输入一个数字！", "Edt_Income"},
        {"", "1600", "115", "2885", "请输入一个数字！", "Edt_Income"},
        {"3000", "", "115", "2885", "请输入一个数字！", "Edt_Threshold"},
        {"3000", "1,600", "115", "2885", "请输入一个数字！", "Edt_Threshold"},
    };
    // Each case starts from a cleared prompter. A refused input must keep the last good results,
    // show one Information message and put the focus on the field that could not be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.income) + " / " + c.threshold);
        seams.prompter.asked.clear();
        test::typeInto(&window, "Edt_Income", QString::fromUtf8(c.income));
        test::typeInto(&window, "Edt_Threshold", QString::fromUtf8(c.threshold));
        // The focus moves to the button first, so the check below shows the dialog moved it back
        // to the bad field rather than leaving it where typing put it.
        button(&window, "BitBtn1")->setFocus();
        button(&window, "BitBtn1")->click();
        EXPECT_EQ(tax->text(), QString::fromUtf8(c.tax));
        EXPECT_EQ(remainder->text(), QString::fromUtf8(c.remainder));
        // An empty message text means no prompt at all is expected.
        const QStringList expected =
            *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
        EXPECT_EQ(seams.prompter.texts(), expected);
        if (!seams.prompter.asked.empty()) {
            EXPECT_EQ(seams.prompter.asked[0].kind, platform::MessageKind::Information);
        }
        if (c.focus) {
            EXPECT_EQ(window.focusWidget(), edit(&window, c.focus));
        }
    }

    button(&window, "BitBtn2")->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(CalculatorWindowTest, TimeDepositTermsPresetTheRateAndCountFromNoTerm) {
    TFm_AccrualCalc window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("存款计算器"));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("存款计算器"));
    // The calculate button sits on the single tab's page.
    EXPECT_EQ(button(&window, "BitBtn1")->parentWidget(), tabs->widget(0));
    EXPECT_EQ(button(&window, "BitBtn1")->text(), QStringLiteral("计算(&C)"));
    EXPECT_EQ(button(&window, "BitBtn2")->text(), QStringLiteral("关闭(&Q)"));
    EXPECT_EQ(labels(&window), QStringList({"初始存入金额", "年利率", "%", "利息", "利息税",
                                            "本息总额", "储蓄存期"}));
    QLineEdit* principal = edit(&window, "Edt_Principal");
    QLineEdit* rate = edit(&window, "Edt_Rate");
    EXPECT_EQ(principal->text(), "0");
    EXPECT_EQ(rate->text(), "0");
    for (const char* result : {"Edt_Interest", "Edt_InterestTax", "Edt_Total"})
        EXPECT_TRUE(edit(&window, result)->isReadOnly()) << result;

    auto* terms = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(terms, nullptr);
    EXPECT_FALSE(terms->isEditable());
    EXPECT_EQ(terms->currentIndex(), -1) << "no term is chosen at first";
    QStringList captions;
    for (int i = 0; i < terms->count(); ++i) captions << terms->itemText(i);
    EXPECT_EQ(captions, QStringList({"一个月", "三个月", "半年", "一年", "二年", "三年", "五年"}));

    principal->clear();
    // Letters, the minus sign and the comma are dropped as they are typed, so "10a00-0," becomes
    // 10000.
    test::typeText(principal, "10a00-0,");
    EXPECT_EQ(principal->text(), "10000") << "only digits and one point can be typed";
    test::typeInto(&window, "Edt_Rate", "2.25");
    // With no term chosen the period is zero, so a rate of 2.25 still gives no interest and the
    // total equals the principal.
    button(&window, "BitBtn1")->click();
    EXPECT_EQ(results(&window), QStringList({"0", "0", "10000"})) << "no term: no interest";

    test::typeInto(&window, "Edt_Rate", "9");
    // Choosing a term overwrites the 9 typed before with that term's preset rate.
    test::chooseByKeys(terms, QStringLiteral("一年"));
    EXPECT_EQ(rate->text(), "2.25") << "the term chosen sets its rate";
    button(&window, "BitBtn1")->click();
    // 10000 × 2.25% for one year is 225. The tax is 5% of that, 11.25, and the total is 10000 +
    // 225 − 11.25 = 10213.75.
    EXPECT_EQ(results(&window), QStringList({"225", "11.25", "10213.75"}));

    test::chooseByKeys(terms, QStringLiteral("一个月"));
    // One month sets the rate to 1.50, giving interest of 10000 × 1.5% / 12 = 12.5 and tax of
    // 0.625.
    EXPECT_EQ(rate->text(), "1.50");
    button(&window, "BitBtn1")->click();
    EXPECT_EQ(results(&window), QStringList({"12.5", "0.625", "10011.875"}))
        << "one month is a twelfth of a year";

    // A rate typed after choosing a term is used as typed, with the term kept: 10000 × 3% / 12 =
    // 25.
    test::typeInto(&window, "Edt_Rate", "3");
    button(&window, "BitBtn1")->click();
    EXPECT_EQ(results(&window), QStringList({"25", "1.25", "10023.75"})) << "the rate typed";
    EXPECT_TRUE(seams.prompter.asked.empty());

    button(&window, "BitBtn2")->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST_F(CalculatorWindowTest, DemandDepositCountsDaysBetweenTheDates) {
    // The clock is set before the dialog is built, so both date edits start at that day.
    seams.clock.set(QDate(2024, 3, 15));
    TFm_ActiveAccrualCalc window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("活期储蓄计算器"));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("存款计算器"));
    EXPECT_EQ(button(&window, "BitBtn1")->text(), QStringLiteral("计算(&C)"));
    EXPECT_EQ(button(&window, "BitBtn2")->text(), QStringLiteral("关闭(&C)"));
    EXPECT_EQ(labels(&window), QStringList({"初始存入金额", "年利率", "%", "利息", "利息税",
                                            "本息总额", "存入日期", "支取日期"}));
    EXPECT_EQ(edit(&window, "Edt_Principal")->text(), "0");
    EXPECT_EQ(edit(&window, "Edt_Rate")->text(), "0.36");
    auto* deposit = window.findChild<ui::DateEdit*>(QStringLiteral("DateEdit1"));
    auto* withdrawal = window.findChild<ui::DateEdit*>(QStringLiteral("DateEdit2"));
    ASSERT_NE(deposit, nullptr);
    ASSERT_NE(withdrawal, nullptr);
    EXPECT_EQ(deposit->date(), QDate(2024, 3, 15));
    EXPECT_EQ(withdrawal->date(), QDate(2024, 3, 15));

    test::typeInto(&window, "Edt_Principal", "10000");
    // Dates are typed as digits. 2008-01-31 to 2008-03-01 counts 30 days, so the interest is 10000
    // × 0.36% × 30 / 360 = 3.00 and the tax 0.15.
    test::typeInto(&window, "DateEdit1", "20080131");
    test::typeInto(&window, "DateEdit2", "20080301");
    button(&window, "BitBtn1")->click();
    EXPECT_EQ(results(&window), QStringList({"3.00", "0.15", "10002.85"}));

    // A deposit after the withdrawal gives 0 days. The interest still shows two decimals, while
    // the tax and total do not.
    test::typeInto(&window, "DateEdit1", "20080302");
    button(&window, "BitBtn1")->click();
    EXPECT_EQ(results(&window), QStringList({"0.00", "0", "10000"}))
        << "a withdrawal before the deposit earns nothing";
    EXPECT_TRUE(seams.prompter.asked.empty());
}

// Empty texts get their own messages; a text that is no number or no date gets the conversion
// error; the results stay as they were.
TEST_F(CalculatorWindowTest, DepositCalculatorsRefuseInputTheyCannotRead) {
    TFm_ActiveAccrualCalc window;
    window.show();
    test::typeInto(&window, "DateEdit1", "20080131");
    test::typeInto(&window, "DateEdit2", "20080301");
    test::typeInto(&window, "Edt_Principal", "10000");
    button(&window, "BitBtn1")->click();
    // The first good result is kept so each refused case can be checked against it.
    const QStringList shown = results(&window);
    ASSERT_EQ(shown, QStringList({"3.00", "0.15", "10002.85"}));

    // An empty principal is reported before the rate, even when both are empty. Empty fields give
    // an Information message. Unreadable text gives an Error whose text includes the input, so the
    // check uses contains rather than equality.
    const struct {
        const char *principal, *rate;
        bool blankDate;
        platform::MessageKind kind;
        const char* message;
    } cases[] = {
        {"", "0.36", false, platform::MessageKind::Information, "初始存入金额不能为空！"},
        {"", "", false, platform::MessageKind::Information, "初始存入金额不能为空！"},
        {"10000", "", false, platform::MessageKind::Information, "年利率不能为空！"},
        {".", "0.36", false, platform::MessageKind::Error, "“.”不是有效的数值。"},
        {"10000", ".", false, platform::MessageKind::Error, "“.”不是有效的数值。"},
        {"10000", "0.36", true, platform::MessageKind::Error, "不是有效的日期。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        seams.prompter.asked.clear();
        test::typeInto(&window, "Edt_Principal", QString::fromUtf8(c.principal));
        test::typeInto(&window, "Edt_Rate", QString::fromUtf8(c.rate));
        // Clearing the deposit date while the numbers are valid gives the date conversion error.
        if (c.blankDate) test::typeInto(&window, "DateEdit1", QString());
        button(&window, "BitBtn1")->click();
        ASSERT_EQ(seams.prompter.asked.size(), 1u);
        EXPECT_EQ(seams.prompter.asked[0].kind, c.kind);
        EXPECT_TRUE(seams.prompter.asked[0].text.contains(QString::fromUtf8(c.message)))
            << seams.prompter.asked[0].text.toStdString();
        EXPECT_EQ(results(&window), shown);
    }

    // The time deposit dialog gives the same two empty-field messages.
    TFm_AccrualCalc time;
    time.show();
    test::typeInto(&time, "Edt_Principal", QString());
    button(&time, "BitBtn1")->click();
    test::typeInto(&time, "Edt_Principal", "1");
    test::typeInto(&time, "Edt_Rate", QString());
    button(&time, "BitBtn1")->click();
    // mid(1) skips the message left by the last case above, because the prompter is not cleared in
    // between.
    EXPECT_EQ(seams.prompter.texts().mid(1),
              QStringList({"初始存入金额不能为空！", "年利率不能为空！"}));
    // Results that were never computed stay empty.
    EXPECT_EQ(results(&time), QStringList({"", "", ""}));
}

}  // namespace
}  // namespace pelmora::liabilities
