/*
 * Holds each side's words and table names and the plain rules built on them. TermsOf hands out one
 * of two fixed ClaimTerms, and EffectOf, MovementIsIncome and the claim and movement checks read
 * their words through it. A balance runs each movement's action through EffectOf into a
 * ClaimTally, and every check returns the first failing message or an empty string.
 */
#include "liabilities/claims_rules.h"

#include "ledger/linked_entry.h"
#include "liabilities/calculators.h"

namespace pelmora::liabilities {

// Function-local statics are built once on the first call, so the returned reference stays valid
// for the whole run. The last three flags are newClaimIsIncome, claimGridEdits and planGridEdits:
// a new credit is a payout, and credits are edited from the claim grid but not from the plan grid.
const ClaimTerms& TermsOf(ClaimSide side) {
    static const ClaimTerms credit{
        ClaimSide::Credit,
        "CreditInfo",
        "CreditDetail",
        "CreditPlan",
        "AcountID",
        QStringLiteral("债权管理"),
        QStringLiteral("债权人"),
        QStringLiteral("债务人"),
        QStringLiteral("债权信息编辑"),
        QStringLiteral("债权明细"),
        QStringLiteral("债权还款计划"),
        QStringLiteral("收回债款"),
        QStringLiteral("借出债款"),
        {QStringLiteral("借出债款"), QStringLiteral("收回债款")},
        QStringLiteral("收回债款"),
        QStringLiteral("收回金额"),
        QStringLiteral("借出金额"),
        QStringLiteral("还款记录"),
        QStringLiteral("还款计划"),
        ledger::kLinkedCredit,
        false,
        true,
        false,
    };
    // Mirrors credit, but here firstColumnKind is the side's moreKind, where credit uses its
    // repaidKind, and all three flags are reversed.
    static const ClaimTerms debt{
        ClaimSide::Debt,
        "DebtInfo",
        "DebtDetail",
        "DebtPlan",
        "AccountID",
        QStringLiteral("债务管理"),
        QStringLiteral("债务人"),
        QStringLiteral("债权人"),
        QStringLiteral("债务信息编辑"),
        QStringLiteral("债务明细"),
        QStringLiteral("债务计划编辑"),
        QStringLiteral("归还债款"),
        QStringLiteral("借入债款"),
        {QStringLiteral("归还债款"), QStringLiteral("借入债款")},
        QStringLiteral("借入债款"),
        QStringLiteral("借入债款"),
        QStringLiteral("归还债额"),
        QStringLiteral("还债记录"),
        QStringLiteral("还债计划"),
        ledger::kLinkedDebt,
        true,
        false,
        true,
    };
    return side == ClaimSide::Credit ? credit : debt;
}

// The whole string must match, so an action with stray blanks, or a word of the other side, gives
// None and leaves the balance alone.
MovementEffect EffectOf(ClaimSide side, const QString& action) {
    const ClaimTerms& t = TermsOf(side);
    if (action == t.repaidKind) return MovementEffect::Repaid;
    if (action == t.moreKind) return MovementEffect::More;
    return MovementEffect::None;
}

void ClaimTally::add(MovementEffect effect, double money) {
    if (effect == MovementEffect::Repaid) sum_.subtract(MoneyUnits(money));
    if (effect == MovementEffect::More) sum_.addMoney(money);
}

// Credit example: an opening of 1,000, then 收回债款 300, 借出债款 50 and 20 of an unknown kind gives
// 1,000 − 300 + 50 = 750.
double ClaimBalance(ClaimSide side, double opening, const std::vector<ClaimMovement>& movements) {
    ClaimTally tally(opening);
    for (const ClaimMovement& m : movements) tally.add(EffectOf(side, m.action), m.money);
    return tally.balance();
}

bool MovementIsIncome(ClaimSide side, const QString& action) {
    // Money paid back to the lender comes in on the credit side; on the debt side everything but
    // paying back is money that comes in.
    const ClaimTerms& t = TermsOf(side);
    // On the credit side only 收回债款 is income. On the debt side 借入债款 and any unknown action are
    // income, and 归还债款 is not.
    return side == ClaimSide::Credit ? action == t.repaidKind : action != t.repaidKind;
}

// No rounding is done: 1 % of 50 gives 0.5, and a negative percent gives a negative amount.
double PlanAmountOfPercent(int percent, double opening) { return percent * opening / 100; }

// toInt accepts a sign and no range is checked: " 25 " gives 25, "-5" gives −5 and "150" gives
// 150, while "25.5" or blank text gives nullopt.
std::optional<int> PercentOfText(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString NotAWholeNumberText(const QString& text) {
    return QStringLiteral("“%1”不是有效的整数！").arg(text.trimmed());
}

QString CheckPositiveAmount(const QString& text, const QString& emptyMessage) {
    if (text.trimmed().isEmpty()) return emptyMessage;
    const std::optional<double> value = TextToNumber(text);
    // The negated comparison rejects zero, negative values and NaN alike.
    if (!value || !(*value > 0)) return kAmountNotPositive;
    return {};
}

// Unreadable text becomes 0, so call this only on text that CheckPositiveAmount accepted.
double AmountOfText(const QString& text) { return TextToNumber(text).value_or(0); }

QString CheckClaim(ClaimSide side, const QString& memberName, const QString& customName,
                   const QString& amountText) {
    const ClaimTerms& t = TermsOf(side);
    const QString empty = QStringLiteral("不能为空，请输入！");
    if (memberName.trimmed().isEmpty()) return t.memberRole + empty;
    if (customName.trimmed().isEmpty()) return t.customRole + empty;
    return CheckPositiveAmount(amountText, kOpeningAmountEmpty);
}

QString CheckMovement(ClaimSide side, const QString& action, const QString& amountText) {
    // The action must match one of the side's kinds exactly, so a blank action fails here before
    // the amount is read.
    if (!TermsOf(side).kinds.contains(action)) return kChooseMovementKind;
    return CheckPositiveAmount(amountText, kEnterAmountShort);
}

QString CheckPlan(const QString& amountText) {
    return CheckPositiveAmount(amountText, kEnterAmountShort);
}

}  // namespace pelmora::liabilities
