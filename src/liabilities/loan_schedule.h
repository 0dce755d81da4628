#pragma once
// The arithmetic of loan repayment schedules, as plain functions over rows in memory: building a
// schedule by equal instalments or equal principal, recomputing the open rows after rate changes,
// and replacing the rest of a schedule by an early repayment. Nothing here reads or writes a
// table; loan_book.h, loan_rates.h and loan_prepayment.h do that and call these.
//
// Rates: a loan and its rate history keep annual percentages; schedule rows keep the monthly
// fraction (annual percent / 100 / 12). Amounts are computed in doubles and stored as computed;
// only the display rounds them (platform/format.h), so the last row's remaining principal may be
// a tiny residue either side of 0 that shows as "0.00".
//
// Row dates: row k (from 1) of a schedule starting on S is due AddMonthsClamped(k, S), always
// counted from S and never from the row before, so a loan started on a 31st pays on the last day
// of shorter months and on the 31st again afterwards.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace pelmora::liabilities {

// How a loan is repaid: ReturnOnLoanMode 1 is equal instalments (等额法), any other value equal
// principal (the list says 等差法, the method table 递减法). DO NOT CHANGE: stored in data files.
enum class RepayMethod { EqualInstalment = 1, EqualPrincipal = 2 };
RepayMethod RepayMethodOf(int returnOnLoanMode);

// The monthly fraction of an annual percentage: 6.12 gives 0.0051.
double MonthlyRate(double annualPercent);

// The instalment that repays `principal` in `months` equal payments at the monthly rate:
// R·i·(1+i)^n / ((1+i)^n − 1), the power taken as exp(n·ln(1+i)); R / n when the rate is 0.
// `months` must be at least 1.
double EqualInstalment(double principal, double monthlyRate, int months);

// One instalment of a schedule (a row of OnLoanDetail without its keys and remark).
struct InstalmentRow {
    QDate payDate;
    double payMoney = 0;      // principal plus interest
    double corpus = 0;        // principal part
    double accrual = 0;       // interest part
    double remainCorpus = 0;  // principal still owed after this instalment
    double rate = 0;          // monthly fraction
    bool repaid = false;

    bool operator==(const InstalmentRow&) const = default;
};

// The whole schedule of `months` open rows for `principal` at `monthlyRate` (0 allowed), the
// k-th dated AddMonthsClamped(k, start). Empty for months < 1.
//   equal instalments: every payMoney is EqualInstalment(principal, i, n); accrual = R·i on the
//     principal R owed before the row, corpus = payMoney − accrual;
//   equal principal: corpus = principal / n; accrual = i · (principal − the corpus paid before).
std::vector<InstalmentRow> BuildSchedule(RepayMethod method, double principal, double monthlyRate,
                                         int months, const QDate& start);

// A rate of the history: the annual percent in force for rows due on or after `from`.
struct RateStep {
    QDate from;
    double annualPercent = 0;
};

// The index of the first open row after the last repaid one: rows.size() when the last row is
// repaid, 0 when none is.
int OpenTailStart(const std::vector<InstalmentRow>& rows);

// The principal owed before rows[index]: the remaining principal of the row before it, or, for
// the first row, its own principal and remaining principal together.
double PrincipalBefore(const std::vector<InstalmentRow>& rows, int index);

// Recomputes the open rows after the last repaid row (OpenTailStart on) from the remaining
// principal of that repaid row; repaid rows, and open rows before a repaid one, stay exactly as
// they are. Each recomputed row takes the rate of the latest step dated on or before its due date
// (steps are ordered by date, a later step of the same date winning); a row due before every
// step keeps its own rate. Equal instalments take a new payMoney over the rows still to come at
// the first recomputed row and wherever the rate changes; equal principal repays the principal
// owed before the first recomputed row in equal parts over the recomputed rows. Dates and the
// repaid marks never change.
void RecomputeOpenRows(std::vector<InstalmentRow>& rows, RepayMethod method,
                       std::vector<RateStep> steps);

// The rate of the step in force on `day` (the latest dated on or before it, a later step of the
// same date winning); `fallback` when none is.
double RateInForce(std::vector<RateStep> steps, const QDate& day, double fallback);
// The rate of the latest dated step (a later step of the same date winning); `fallback` when
// there is none. The loan's own rate always mirrors it.
double LatestRate(const std::vector<RateStep>& steps, double fallback);

// ---- early repayment

// What the early-repayment dialog starts from, for the current instalment: the first row, from
// the top, that is not repaid.
struct PrepaymentStart {
    int current = 0;            // index of the current instalment
    QDate previousDate;         // 上次日期: due date of the row before, else the loan's start
    double previousRemain = 0;  // 上次余本: principal owed before the current instalment
    double corpus = 0;          // 当期本金
    double accrual = 0;         // 当期利息
    double remain = 0;          // 剩余本金: previousRemain − corpus
    double payMoney = 0;        // 本次合计: the current instalment's payMoney
    QDate payDate;              // 还款日期 and 开始日期: the current instalment's due date
    int remainMonths = 0;       // 剩余月数: the rows after the current instalment
};

inline const QString kLoanAllRepaid = QStringLiteral("该贷款的还款记录已全部归还，不能提前还款！");
inline const QString kLoanLaterRowRepaid =
    QStringLiteral("当期之后已有标记为已归还的还款记录，不能提前还款！");

// The start of an early repayment of `rows` (a loan started on `loanStart`), or, in `refusal`,
// why there can be none: every row repaid (kLoanAllRepaid), or a repaid row after the current
// instalment, which the new schedule would replace (kLoanLaterRowRepaid). `rows` must not be
// empty.
PrepaymentStart StartPrepayment(const std::vector<InstalmentRow>& rows, const QDate& loanStart,
                                QString& refusal);

// What the user confirms in the early-repayment dialog; an input left blank is empty.
struct PrepaymentInput {
    QDate payDate;                    // 还款日期: the repayment row's due date
    std::optional<double> corpus;     // 当期本金
    std::optional<double> accrual;    // 当期利息
    double annualRate = 0;            // 年利率 (percent)
    std::optional<int> remainMonths;  // 剩余月数
    QDate startDate;  // 开始日期: the new rows are due one month after it and so on
};

// At most this much principal left after an early repayment counts as repaid in full: no new
// rows follow.
inline constexpr double kPaidOffResidue = 0.005;

inline const QString kEnterPayDate = QStringLiteral("请输入还款日期！");
inline const QString kEnterCorpus = QStringLiteral("请输入当期本金！");
inline const QString kEnterAccrual = QStringLiteral("请输入当期利息！");
inline const QString kEnterStartDate = QStringLiteral("请输入开始日期！");
inline const QString kCorpusTooLarge = QStringLiteral("当期本金不能大于上次余本！");
inline const QString kCorpusNegative = QStringLiteral("当期本金不能小于0！");
inline const QString kAccrualNegative = QStringLiteral("当期利息不能小于0！");
inline const QString kRateNegative = QStringLiteral("贷款利率不能小于0！");
inline const QString kMonthsMissing = QStringLiteral("剩余月数必须大于0！");

// Which input a refusal concerns, so that the dialog can put the focus there.
enum class PrepaymentField {
    None,
    Category,
    Account,
    Amount,
    Corpus,
    Accrual,
    Rate,
    Months,
    PayDate,
    StartDate
};

// Checks the input against the principal owed before the current instalment; the message to
// show (empty when it may be applied) and the input it concerns. Refused: a blank repayment
// date, principal part or interest part; a negative principal or interest part; a principal part
// larger than what is owed (beyond half a cent); a negative rate; and, while principal remains,
// fewer than one remaining month or a blank start date.
QString CheckPrepayment(const PrepaymentInput& input, double previousRemain,
                        PrepaymentField& field);

// What an early repayment pays, and what its ledger row holds: corpus + accrual rounded to whole
// cents (50,000 + 1,220.66 is 51,220.66, never 51,220.659999999996).
double PrepaymentAmount(double corpus, double accrual);

// The schedule after the early repayment (input checked by CheckPrepayment): the rows before the
// current instalment as they were; the repayment row, repaid, of PrepaymentAmount with the
// remaining principal previousRemain − corpus at the monthly fraction of the input's rate; then,
// unless at most kPaidOffResidue remains, remainMonths new open rows from the input's start date
// by the loan's method, recomputed with the loan's rate history.
std::vector<InstalmentRow> ApplyPrepayment(const std::vector<InstalmentRow>& rows, int current,
                                           const PrepaymentInput& input, RepayMethod method,
                                           const std::vector<RateStep>& steps);

}  // namespace pelmora::liabilities
