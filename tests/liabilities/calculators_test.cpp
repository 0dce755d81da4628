/*
 * Tests the calculator functions behind the dialogs without any widgets. They cover number
 * parsing, the income-tax brackets and result texts, the list of time-deposit terms, and time- and
 * demand-deposit interest with a 5% tax on the interest. They also cover the empty-input check and
 * the demand-deposit day count. Results come back as texts, so the tests compare exact strings,
 * which also fixes how many decimals each figure shows.
 */
#include "liabilities/calculators.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelmora::liabilities {
namespace {

// Same order as the dialogs' three result fields.
QStringList textsOf(const DepositResult& r) {
    return {r.interestText, r.interestTaxText, r.totalText};
}

// Accepts surrounding spaces, a sign, a leading or trailing point, and an exponent. Refuses blank
// text, thousands separators, a lone sign, point or exponent mark, inf, nan, hex, a value beyond
// double range, full-width digits and trailing units.
TEST(TextToNumberTest, ReadsNumbersAsTypedAndRefusesEverythingElse) {
    const struct {
        const char* text;
        double value;
    } good[] = {{"12", 12}, {" 3.5 ", 3.5}, {"-0.5", -0.5}, {".5", 0.5},
                {"3.", 3},  {"1e3", 1000},  {"+2", 2},      {"2.5E-2", 0.025}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        const auto value = TextToNumber(QString::fromUtf8(g.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_DOUBLE_EQ(*value, g.value);
    }
    for (const char* bad : {"", " ", "abc", "1,000", "1.2.3", "-", ".", "1e", "inf", "nan", "0x10",
                            "1e999", "１２", "12元"}) {
        EXPECT_FALSE(TextToNumber(QString::fromUtf8(bad)).has_value()) << bad;
    }
}

// Taxable income → tax and what is left, by the published brackets.
TEST(IncomeTaxTest, EachSideOfEveryBracketBound) {
    // A threshold of 0 makes the taxable amount equal to the income. The cases imply bounds at
    // 500, 2000, 5000, 20000, 40000, 60000, 80000 and 100000, with rates rising from 5% by 5
    // points per bracket. For example, 1999.99 gives 25 + 1499.99 × 10% = 174.999.
    const struct {
        double taxable;
        const char* tax;
        const char* remainder;
    } cases[] = {
        {0.01, "0.0005", "0.0095"}, {499.99, "24.9995", "474.9905"},
        {500, "25", "475"},         {1999.99, "174.999", "1824.991"},
        {2000, "175", "1825"},      {4999.99, "624.9985", "4374.9915"},
        {5000, "625", "4375"},      {19999.99, "3624.998", "16374.992"},
        {20000, "3625", "16375"},   {39999.99, "8624.9975", "31374.9925"},
        {40000, "8625", "31375"},   {59999.99, "14624.997", "45374.993"},
        {60000, "14625", "45375"},  {79999.99, "21624.9965", "58374.9935"},
        {80000, "21625", "58375"},  {99999.99, "29624.996", "70374.994"},
        {100000, "29625", "70375"}, {150000, "52125", "97875"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taxable);
        const IncomeTaxResult r = CalculateIncomeTax(c.taxable, 0);
        EXPECT_TRUE(r.taxDue);
        EXPECT_EQ(r.taxText, QString::fromUtf8(c.tax));
        EXPECT_EQ(r.remainderText, QString::fromUtf8(c.remainder));
    }
}

// Brackets run from the highest down, and each from is inclusive: the bound itself picks bracket i
// and the next double below picks i + 1. The tax on the two sides differs by under 1e-6.
TEST(IncomeTaxTest, TaxIsContinuousAtEveryBoundAndLowerBoundsAreInclusive) {
    const auto& brackets = IncomeTaxBrackets();
    for (size_t i = 0; i + 1 < brackets.size(); ++i) {
        const double bound = brackets[i].from;
        SCOPED_TRACE(bound);
        EXPECT_EQ(&IncomeTaxBracketOf(bound), &brackets[i]);
        EXPECT_EQ(&IncomeTaxBracketOf(std::nextafter(bound, 0.0)), &brackets[i + 1]);
        EXPECT_NEAR(IncomeTaxOn(bound), IncomeTaxOn(std::nextafter(bound, 0.0)), 1e-6);
    }
    EXPECT_EQ(brackets.back().from, 0);
    EXPECT_EQ(IncomeTaxOn(0), 0);
    EXPECT_EQ(IncomeTaxOn(-10), 0);
}

TEST(IncomeTaxTest, WorkedExamples) {
    IncomeTaxResult r = CalculateIncomeTax(3000, 1600);
    EXPECT_TRUE(r.taxDue);
    EXPECT_EQ(r.taxText, "115");
    EXPECT_EQ(r.remainderText, "2885");

    r = CalculateIncomeTax(3600, 1600);
    // 3600 − 1600 = 2000 lands on the lower bound of the 15% bracket, so the tax is 25 + 1500 ×
    // 10% = 175.
    EXPECT_EQ(r.taxText, "175") << "2,000 taxable is in the 15 % bracket";
    EXPECT_EQ(r.remainderText, "3425");

    // Amounts with cents: the difference and the tax are exact, with no binary noise.
    r = CalculateIncomeTax(1612.34, 1600);
    EXPECT_EQ(r.taxText, "0.617");
    EXPECT_EQ(r.remainderText, "1611.723");
    // 3600.1 − 1600.3 = 1999.8 taxable, so the tax is 25 + 1499.8 × 10% = 174.98 and the remainder
    // 3600.1 − 174.98 = 3425.12.
    r = CalculateIncomeTax(3600.1, 1600.3);
    EXPECT_EQ(r.taxText, "174.98");
    EXPECT_EQ(r.remainderText, "3425.12");

    // Income at or below the threshold means no tax is due and both texts are 0.
    for (const double income : {1600.0, 1000.0}) {
        r = CalculateIncomeTax(income, 1600);
        EXPECT_FALSE(r.taxDue) << income;
        EXPECT_EQ(r.taxText, "0");
        EXPECT_EQ(r.remainderText, "0");
    }
}

TEST(TimeDepositTest, TermsInListOrderWithTheirRatesAndYears) {
    const struct {
        const char* caption;
        const char* rate;
        double years;
    } expected[] = {{"一个月", "1.50", 1.0 / 12}, {"三个月", "1.71", 0.25}, {"半年", "1.98", 0.5},
                    {"一年", "2.25", 1},          {"二年", "2.79", 2},      {"三年", "3.33", 3},
                    {"五年", "3.60", 5}};
    // Years are exact fractions, with one month as 1/12. The preset rates are texts with two
    // decimals, as the dialog fills them in.
    const auto& terms = DepositTerms();
    ASSERT_EQ(terms.size(), std::size(expected));
    for (size_t i = 0; i < terms.size(); ++i) {
        EXPECT_EQ(terms[i].caption, QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(terms[i].presetRate, QString::fromUtf8(expected[i].rate));
        EXPECT_EQ(terms[i].years, expected[i].years) << expected[i].caption;
    }
}

// Interest is principal × rate% × years, the tax is 5% of it, and the total is principal +
// interest − tax. For example, 3000 × 1.71% × 0.25 = 12.825, tax 0.64125, total 3012.18375. Zero
// years gives 0, 0 and the principal.
TEST(TimeDepositTest, InterestTaxAndTotal) {
    const struct {
        double principal, rate, years;
        const char *interest, *tax, *total;
    } cases[] = {
        {10000, 2.25, 1, "225", "11.25", "10213.75"},
        {10000, 1.50, DepositTerms()[0].years, "12.5", "0.625", "10011.875"},
        {12000, 1.50, DepositTerms()[0].years, "15", "0.75", "12014.25"},
        {5000, 3.60, 5, "900", "45", "5855"},
        {3000, 1.71, 0.25, "12.825", "0.64125", "3012.18375"},
        {10000, 2.25, 0, "0", "0", "10000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textsOf(TimeDepositInterest(c.principal, c.rate, c.years)),
                  QStringList({c.interest, c.tax, c.total}));
    }
}

// An empty principal is reported first even when the rate is empty too, and "0" counts as filled.
TEST(DepositInputTest, PrincipalIsCheckedBeforeRate) {
    EXPECT_EQ(DepositInputProblem("", ""), QStringLiteral("初始存入金额不能为空！"));
    EXPECT_EQ(DepositInputProblem("", "2.25"), QStringLiteral("初始存入金额不能为空！"));
    EXPECT_EQ(DepositInputProblem("100", ""), QStringLiteral("年利率不能为空！"));
    EXPECT_EQ(DepositInputProblem("0", "0"), QString());
}

TEST(DemandDepositTest, DaysCountMonthsOfThirtyDays) {
    const struct {
        QDate deposit, withdrawal;
        int days;
    } cases[] = {
        {{2008, 1, 31}, {2008, 3, 1}, 30}, {{2008, 2, 1}, {2008, 3, 1}, 30},
        {{2009, 2, 28}, {2009, 3, 1}, 3},  {{2008, 1, 15}, {2008, 1, 20}, 5},
        {{2008, 1, 15}, {2008, 1, 15}, 0}, {{2007, 12, 31}, {2008, 1, 1}, 0},
        {{2008, 1, 1}, {2009, 1, 1}, 360}, {{2008, 3, 31}, {2008, 4, 30}, 29},
        {{2008, 3, 1}, {2008, 1, 31}, 0},  {{2008, 1, 20}, {2008, 1, 19}, 0},
    };
    // The cases fit 360 per year plus 30 per month plus the plain difference of the days of the
    // month, with a 31st left as 31 and 0 when the withdrawal comes first. For example, 2008-01-31
    // to 2008-03-01 is 2 × 30 + (1 − 31) = 30.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.deposit.toString(Qt::ISODate) + " " + c.withdrawal.toString(Qt::ISODate))
                         .toStdString());
        EXPECT_EQ(DemandDepositDays(c.deposit, c.withdrawal), c.days);
    }
}

// The month count is the calendar months between the two months, which is what the whole
// months from the 1st of the deposit month to the 5th of the withdrawal month come to at
// 30.4375 days each.
TEST(DemandDepositTest, MonthsAreCalendarMonthsBetweenTheTwoMonths) {
    for (int from = 0; from < 12 * 12; ++from) {
        const QDate first = QDate(1996, 1, 1).addMonths(from);
        // Spans step by one month up to 26, then by 7 up to ten years, from each of 144 starting
        // months.
        for (int span = 0; span <= 12 * 10; span += (span < 26 ? 1 : 7)) {
            const QDate last = first.addMonths(span);
            // Day 5 of the last month keeps the day count inside that month, so dividing by
            // 30.4375 truncates to the whole months between the two dates.
            const auto months =
                static_cast<int>(first.daysTo(QDate(last.year(), last.month(), 5)) / 30.4375);
            ASSERT_EQ(months, span) << first.toString(Qt::ISODate).toStdString() << " + " << span;
            // From a 1st to a 1st the count is exactly 30 per month.
            ASSERT_EQ(DemandDepositDays(first, last), 30 * span);
        }
    }
}

// Interest is rounded to two decimals before the tax is taken, and the year counts 360 days. For
// example, 1234.56 × 0.36% × 31 / 360 ≈ 0.3827 shows as 0.38, so the tax is 0.019 and the total
// 1234.921.
TEST(DemandDepositTest, InterestShownWithTwoDecimalsAndTaxOnTheShownInterest) {
    const struct {
        double principal, rate;
        int days;
        const char *interest, *tax, *total;
    } cases[] = {
        {10000, 0.36, 30, "3.00", "0.15", "10002.85"},
        {10000, 0.36, 0, "0.00", "0", "10000"},
        {1000, 0.72, 365, "7.30", "0.365", "1006.935"},
        {1234.56, 0.36, 31, "0.38", "0.019", "1234.921"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textsOf(DemandDepositInterest(c.principal, c.rate, c.days)),
                  QStringList({c.interest, c.tax, c.total}));
    }
}

}  // namespace
}  // namespace pelmora::liabilities
