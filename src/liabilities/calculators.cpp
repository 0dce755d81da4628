/*
 * Implements the calculator rules: number parsing, the income-tax brackets, the deposit terms and
 * the interest of time and demand deposits. The bracket and term tables are function-local
 * statics, built on first use and returned by reference. Income tax is worked out in integer money
 * units, so its texts carry no binary rounding. Deposit results come back as display texts; the
 * demand-deposit tax and total are based on the interest after it has been rounded to two
 * decimals.
 */
#include "liabilities/calculators.h"

#include <QRegularExpression>
#include <cmath>

#include "platform/format.h"

namespace pelmora::liabilities {

namespace {

// Reads back a number the formatter wrote; the formatter only writes numbers it can read.
double shownValue(const QString& shown) { return TextToNumber(shown).value_or(0); }

// The interest tax: 5 % of the interest goes to tax, 95 % to the saver.
constexpr double kInterestTax = 0.05;
constexpr double kInterestKept = 0.95;

}  // namespace

std::optional<double> TextToNumber(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString t = text.trimmed();
    if (!form.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Catches forms the pattern allows but a double cannot hold, such as "1e999".
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

const std::array<IncomeTaxBracket, 9>& IncomeTaxBrackets() {
    static const std::array<IncomeTaxBracket, 9> brackets{{
        {100000, 45, 15375},
        {80000, 40, 10375},
        {60000, 35, 6375},
        {40000, 30, 3375},
        {20000, 25, 1375},
        {5000, 20, 375},
        {2000, 15, 125},
        {500, 10, 25},
        {0, 5, 0},
    }};
    return brackets;
}

const IncomeTaxBracket& IncomeTaxBracketOf(double taxable) {
    // The brackets run highest first, so the first bound reached is the right one. For example,
    // 3000 skips every bound down to 2000 and gets rate 15 with deduction 125.
    for (const IncomeTaxBracket& b : IncomeTaxBrackets()) {
        if (taxable >= b.from) return b;
    }
    // Reached only for negative input or NaN, since the last bound is 0.
    return IncomeTaxBrackets().back();
}

double IncomeTaxOn(double taxable) {
    if (taxable <= 0) return 0;
    const IncomeTaxBracket& b = IncomeTaxBracketOf(taxable);
    // For example, 3000 owes 15 × 3000 / 100 − 125 = 325.
    return b.ratePercent * taxable / 100 - b.quickDeduction;
}

IncomeTaxResult CalculateIncomeTax(double income, double threshold) {
    // In whole ten-thousandths, so that 1,612.34 less 1,600 is 12.34 and not 12.3399999…; the
    // tax, a whole percentage of that, is then exact in millionths.
    const __int128 incomeUnits = MoneyUnits(income);
    const __int128 taxableUnits = incomeUnits - MoneyUnits(threshold);
    IncomeTaxResult result;
    if (taxableUnits <= 0) {
        result.taxText = result.remainderText = QStringLiteral("0");
        return result;
    }
    result.taxDue = true;
    const IncomeTaxBracket& b = IncomeTaxBracketOf(double(taxableUnits) / 10000);
    // Ten-thousandths times a whole percent gives millionths. For example, 12.34 is 123400 units,
    // and 123400 × 5 = 617000 millionths, or 0.617; the quick deduction is scaled from whole money
    // to millionths to match.
    const __int128 taxMillionths =
        taxableUnits * __int128(b.ratePercent) - __int128(b.quickDeduction) * 1000000;
    result.taxText = FloatToStr(double(taxMillionths) / 1e6);
    // Multiplying by 100 brings the income from ten-thousandths into the same millionths as the
    // tax.
    result.remainderText = FloatToStr(double(incomeUnits * 100 - taxMillionths) / 1e6);
    return result;
}

const std::array<DepositTerm, 7>& DepositTerms() {
    static const std::array<DepositTerm, 7> terms{{
        {QStringLiteral("一个月"), QStringLiteral("1.50"), 1.0 / 12},
        {QStringLiteral("三个月"), QStringLiteral("1.71"), 0.25},
        {QStringLiteral("半年"), QStringLiteral("1.98"), 0.5},
        {QStringLiteral("一年"), QStringLiteral("2.25"), 1},
        {QStringLiteral("二年"), QStringLiteral("2.79"), 2},
        {QStringLiteral("三年"), QStringLiteral("3.33"), 3},
        {QStringLiteral("五年"), QStringLiteral("3.60"), 5},
    }};
    return terms;
}

QString DepositInputProblem(const QString& principalText, const QString& rateText) {
    if (principalText.isEmpty()) return kPrincipalEmpty;
    if (rateText.isEmpty()) return kRateEmpty;
    return {};
}

DepositResult TimeDepositInterest(double principal, double ratePercent, double years) {
    // For example, 10000 at 2.25 for one year gives interest 225, tax 11.25 and total 10000 +
    // 213.75 = 10213.75.
    const double interest = principal * ratePercent * 0.01 * years;
    return {FloatToStr(interest), FloatToStr(interest * kInterestTax),
            FloatToStr(principal + interest * kInterestKept)};
}

int DemandDepositDays(const QDate& deposit, const QDate& withdrawal) {
    if (deposit > withdrawal) return 0;
    // Day numbers are ignored here; the day difference below may be negative. For example, 31 Jan
    // to 1 Mar gives 2 months, 60 + 1 − 31 = 30.
    const int months =
        (withdrawal.year() - deposit.year()) * 12 + withdrawal.month() - deposit.month();
    return 30 * months + withdrawal.day() - deposit.day();
}

DepositResult DemandDepositInterest(double principal, double ratePercent, int days) {
    const QString interestText =
        FormatFloat(QStringLiteral("0.00"), ratePercent / 36000 * (days * principal));
    // Reading back the shown text makes the tax and total follow the rounded interest: 3.00 gives
    // tax 0.15 and total 10002.85.
    const double interest = shownValue(interestText);
    return {interestText, FloatToStr(interest * kInterestTax),
            FloatToStr(principal + interest * kInterestKept)};
}

}  // namespace pelmora::liabilities
