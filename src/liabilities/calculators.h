#pragma once
// The rules of the three calculators: the monthly income tax by brackets with quick deductions,
// the interest of a time deposit by term, and the interest of a demand deposit by a day count of
// 30-day months, each with the 5 % interest tax. Results come as the texts the windows show:
// through the shared formatter with 15 significant digits (FloatToStr), so 3.00 × 0.05 shows
// "0.15", and the demand-deposit interest with two decimals. Nothing here is stored.

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace pelmora::liabilities {

// A number as typed: optional blanks around an optional sign, digits with at most one '.', an
// optional exponent ("12", "-0.5", ".5", "3.", "1e3"). nullopt for anything else, for empty
// text and for values beyond the range of a double.
std::optional<double> TextToNumber(const QString& text);

inline const QString kEnterNumber = QStringLiteral("请输入一个数字！");
inline const QString kNoTaxDue = QStringLiteral("您无需交税！");
inline const QString kPrincipalEmpty = QStringLiteral("初始存入金额不能为空！");
inline const QString kRateEmpty = QStringLiteral("年利率不能为空！");

// ---------------------------------------------------------------- income tax

// One bracket of the monthly income tax: taxable income from `from` on (inclusive) is taxed at
// `ratePercent` less the quick deduction, which keeps the tax continuous at every bound.
struct IncomeTaxBracket {
    double from;
    double ratePercent;
    double quickDeduction;
};

// The brackets, highest first; the last starts at 0.
const std::array<IncomeTaxBracket, 9>& IncomeTaxBrackets();
// The first bracket, highest first, whose lower bound the taxable income reaches (the 0 bracket
// for anything below 500, negative amounts included).
const IncomeTaxBracket& IncomeTaxBracketOf(double taxable);
// rate × taxable / 100 − quick deduction of the taxable income's bracket; 0 when taxable ≤ 0.
double IncomeTaxOn(double taxable);

struct IncomeTaxResult {
    // False when income − threshold ≤ 0: both texts are "0" and no tax is due.
    bool taxDue = false;
    QString taxText;
    // Income less the tax as shown.
    QString remainderText;
};
// Computed in whole ten-thousandths of the amounts (the data file's currency precision), so the
// texts carry no binary noise: 1,612.34 over a threshold of 1,600 owes "0.617".
IncomeTaxResult CalculateIncomeTax(double income, double threshold);

// ---------------------------------------------------------------- deposits

struct DepositResult {
    QString interestText;
    QString interestTaxText;
    QString totalText;
};

// One term of a time deposit as the term list offers it: its caption, the rate text it puts
// into the rate edit when chosen, and its length in years.
struct DepositTerm {
    QString caption;
    QString presetRate;
    double years;
};
// The seven terms in list order, "一个月" (1/12 year) to "五年".
const std::array<DepositTerm, 7>& DepositTerms();

// The first empty text among principal and rate, as the deposit calculators check them before
// they compute: kPrincipalEmpty, kRateEmpty, or empty text when both are filled in.
QString DepositInputProblem(const QString& principalText, const QString& rateText);

// Principal P at the annual rate R percent for Y years: interest P × R % × Y, interest tax 5 % of
// it, total P plus 95 % of the interest; each shown with 15 significant digits.
DepositResult TimeDepositInterest(double principal, double ratePercent, double years);

// Days of a demand deposit counted in months of 30 days: 30 × the calendar months between the
// two dates' months + (withdrawal day − deposit day). 0 when the deposit date is after the
// withdrawal date; 2008-01-31 to 2008-03-01 gives 30.
int DemandDepositDays(const QDate& deposit, const QDate& withdrawal);

// Interest R / 36000 × (days × P) shown with two decimals; the tax is 5 % and the total P plus
// 95 % of the interest as shown, each with 15 significant digits.
DepositResult DemandDepositInterest(double principal, double ratePercent, int days);

}  // namespace pelmora::liabilities
