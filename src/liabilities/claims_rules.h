#pragma once
// Credits (money lent, CreditInfo) and debts (money borrowed, DebtInfo) are one design with
// mirrored words: an opening amount, movements (more lent or borrowed, money paid back) and a
// free repayment plan. This header holds what the two sides share as plain rules: the words and
// table names of each side, the balance, the direction of the ledger entry a movement proposes,
// the plan's percentage and the editors' checks. The amount check is the one the insurance and
// the older borrow/lend register use as well.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/format.h"

namespace pelmora::liabilities {

enum class ClaimSide { Credit, Debt };

// Everything that differs between the credit and the debt side.
struct ClaimTerms {
    ClaimSide side;
    const char* infoTable;     // "CreditInfo" / "DebtInfo"
    const char* detailTable;   // movements: "CreditDetail" / "DebtDetail"
    const char* planTable;     // "CreditPlan" / "DebtPlan"
    const char* accountField;  // the main row's account: "AcountID" / "AccountID"
    QString caption;           // "债权管理" / "债务管理"
    QString memberRole;        // FmailyMemberName: "债权人" / "债务人"
    QString customRole;        // CustomName: "债务人" / "债权人"
    QString editCaption;       // "债权信息编辑" / "债务信息编辑"
    QString detailCaption;     // "债权明细" / "债务明细"
    QString planCaption;       // "债权还款计划" / "债务计划编辑"
    QString repaidKind;        // paid back, subtracted: "收回债款" / "归还债款"
    QString moreKind;          // more lent or borrowed, added: "借出债款" / "借入债款"
    QStringList kinds;         // the movement editor's list, in its order
    // The movement grid's two amount columns: the first shows the Money of rows of
    // `firstColumnKind`, the second that of every other row.
    QString firstColumnKind;
    QString firstColumnCaption;   // "收回金额" / "借入债款"
    QString secondColumnCaption;  // "借出金额" / "归还债额"
    QString movementTab;          // "还款记录" / "还债记录"
    QString planTab;              // "还款计划" / "还债计划"
    QString linkedKind;           // the linked-entry kind: "Credit" / "Debt"
    bool newClaimIsIncome;        // a new debt is money received, a new credit money paid out
    // Double clicks that open an editor.
    bool claimGridEdits;
    bool planGridEdits;
};

const ClaimTerms& TermsOf(ClaimSide side);

// ---- balance

struct ClaimMovement {
    QString action;
    double money = 0;
};

// How a movement changes its claim's balance: money paid back is subtracted, more lent or
// borrowed added; a movement of any other kind does not count.
enum class MovementEffect { None, Repaid, More };
MovementEffect EffectOf(ClaimSide side, const QString& action);

// The one rule of CDBanlance: opening − (Σ paid back − Σ more), every amount in whole
// ten-thousandths (MoneySum), so that a balance is exact to the cent whatever the number and
// order of its movements.
class ClaimTally {
public:
    explicit ClaimTally(double opening = 0) { sum_.addMoney(opening); }
    void add(MovementEffect effect, double money);
    double balance() const { return MoneyOfUnits(sum_.units()); }

private:
    MoneySum sum_;
};

// CDBanlance of a claim with these movements (ClaimTally).
double ClaimBalance(ClaimSide side, double opening, const std::vector<ClaimMovement>& movements);

// ---- ledger entries a claim proposes

// Whether a movement's entry is an income: a credit's money paid back, a debt's money borrowed.
bool MovementIsIncome(ClaimSide side, const QString& action);

// The ledger entry proposed for a claim or a movement, for AddLinkedIncome/AddLinkedPayout.
struct LinkedProposal {
    bool income = false;
    int member = 0;
    int account = 0;
    int recordNumber = 0;  // −1 for a new claim, the claim's RecordID for its movements
    QString kind;
    double amount = 0;
    QDate date;
};

// ---- plans

// The plan's amount for a percentage of the opening amount: 25 % of 1,000 is 250.
double PlanAmountOfPercent(int percent, double opening);
// The percent edit's text as a whole number (blanks around allowed); nullopt otherwise.
std::optional<int> PercentOfText(const QString& text);
// The message for a percent text that is no whole number.
QString NotAWholeNumberText(const QString& text);

// ---- checks

inline const QString kEnterAmountShort = QStringLiteral("请输入金额!");
inline const QString kOpeningAmountEmpty = QStringLiteral("初始金额不能为空，请输入！");
inline const QString kAmountNotPositive = QStringLiteral("金额必须是大于零的数字，请重新输入！");
inline const QString kChooseMovementKind = QStringLiteral("请选择类别！");

// An amount as typed must be a number greater than 0: blank text gives `emptyMessage`, any other
// text that is no number > 0 gives kAmountNotPositive; empty text when it is one.
QString CheckPositiveAmount(const QString& text, const QString& emptyMessage);
// The amount an accepted text stands for.
double AmountOfText(const QString& text);

// The claim editor's checks in order: the family member's name, the other party's name (both
// trimmed), the opening amount. The message to show, empty when the claim may be saved.
QString CheckClaim(ClaimSide side, const QString& memberName, const QString& customName,
                   const QString& amountText);
// The movement editor's: the kind (one of the side's kinds), then the amount.
QString CheckMovement(ClaimSide side, const QString& action, const QString& amountText);
// The plan editor's: the amount.
QString CheckPlan(const QString& amountText);

}  // namespace pelmora::liabilities
