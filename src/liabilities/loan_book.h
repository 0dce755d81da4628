#pragma once
// Personal loans (OnLoanAccount, per user) and their repayment schedules (OnLoanDetail): what
// the loan window shows, and every change made to them but rates and early repayments
// (loan_rates.h, loan_prepayment.h).
//
// Each change loads the rows it touches afresh from the data file, changes only the fields it
// is about and saves everything it touches in one unit of work: when any save fails the user is
// told once and every table stays as it was. The window's own datasets are for showing only; it
// reloads them after a change (LoanBook::reload).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "liabilities/loan_schedule.h"
#include "platform/seams.h"

namespace pelmora::ui {
class ProgressSink;
}

namespace pelmora::liabilities {

inline constexpr char kOnLoanAccountTable[] = "OnLoanAccount";
inline constexpr char kOnLoanDetailTable[] = "OnLoanDetail";
inline constexpr char kLoanTermTable[] = "Months";
inline constexpr char kReturnModeTable[] = "ReturnMode";
inline constexpr char kGoodTypeTable[] = "GoodType";
inline constexpr char kAdjustRateTable[] = "AdjustRate";

// Runs `work` (the saves of one change to loans, schedules, rates and the ledger rows that go
// with them) in one unit of work; a failed commit is reported as
// "贷款数据保存失败，数据未作改动。". False, with nothing written, when `work` returns false (it
// has told the user) or the commit fails. Inside a unit of work of the caller, the saves join it.
bool SaveLoanChanges(const std::function<bool()>& work);

// The rate a new loan starts with, in annual percent.
inline constexpr double kNewLoanRate = 6.12;
// The term a new loan starts with: MonthsType 11, "20年(240期)".
inline constexpr int kNewLoanTermType = 11;

// The progress window's texts while a schedule is generated.
inline const QString kScheduleProgressTitle = QStringLiteral("数据生成");
inline const QString kScheduleProgressTip = QStringLiteral("正在生成还款记录，请稍候。。。");

// The eleven kinds of loan offered in the editor, in order.
const QStringList& LoanKinds();
// The list's word for a repayment method: 1 "等额法", 2 "等差法", anything else empty.
QString RepayMethodCaption(int returnOnLoanMode);

// What the loan editor shows and the user types.
struct LoanInput {
    QString accountName;  // 帐户名称 (AcountName)
    QString bankName;     // 贷款机构
    QString loanType;     // 贷款类型 (OnLoanType)
    QString bargainNo;    // 合同号
    QString assetName;    // 资产名称
    QString remark;
    int assetType = 0;                 // GoodType RecordID; 0 = none
    int familyMember = 0;              // 债务人; 0 = none
    int bankAccount = 0;               // 还款帐户 (BankAcountID); 0 = none
    int termType = 0;                  // 期限: MonthsType code; 0 = none
    int method = 0;                    // ReturnOnLoanMode; 0 = none
    std::optional<double> assetValue;  // 资产总额
    std::optional<double> principal;   // 贷款金额 (OnLoanMoney)
    std::optional<double> rate;        // 年利率(%)
    QDateTime startDate;               // 贷款日期
    QDate maturity;                    // 到期日期 (AtTermDate)

    bool operator==(const LoanInput&) const = default;
};

// The editor's inputs, for the focus after a refusal.
enum class LoanField {
    None,
    AccountName,
    LoanType,
    AssetType,
    AssetValue,
    Principal,
    Rate,
    Method,
    StartDate,
    Term
};

// The editor's checks in order; the message (empty when the loan may be saved), its kind and the
// input it concerns. Every loan needs a name (warning "帐户名称不能为空,请输入!"), a kind, an asset
// type, an asset value, a principal, a rate and a method ("请输入贷款类型!" … "请输入还贷方法!").
// A new loan, whose schedule is generated, also needs a principal above 0, a rate of at least 0,
// a loan date and a term of at least one month (`termMonths`).
QString CheckLoanInput(const LoanInput& input, bool adding, int termMonths, LoanField& field,
                       platform::MessageKind& kind);

// The maturity date: AddMonthsClamped(termMonths, start); invalid when the start is.
QDate LoanMaturity(const QDate& start, int termMonths);

// The number of months of the term with that code among the rows of `terms` (the user's Months
// rows); 0 when none has it.
int LoanTermMonths(engine::Dataset& terms, int termType);

// The input shown for the current row of a dataset of OnLoanAccount rows.
LoanInput LoanInputOf(engine::Dataset& loans);

// Adds the loan with its whole schedule (the term's months by the chosen method from the loan
// date, `progress` stepped once per row) in one unit of work. The new loan's RecordID; 0 when
// nothing was saved (the user was told). The input must have passed CheckLoanInput.
int AddLoan(int userNum, const LoanInput& input, int termMonths,
            ui::ProgressSink& progress);
// Writes the descriptive fields that differ between `before` (what the editor showed) and
// `after`; the principal, loan date, term, maturity, rate and method never change here, so the
// schedule stays as it is. True when saved (or nothing changed).
bool ChangeLoan(int userNum, int loanId, const LoanInput& before, const LoanInput& after);

inline const QString kDeleteLoanQuestion =
    QStringLiteral("您确信要删除当前记录吗？删除该记录后,对应的还贷明细记录也会被删除!");
// Deletes the user's loan with its schedule rows and its rate history in one unit of work.
// False, with nothing changed, when the user has no loan of that id (another user's loan and its
// rate history stay) or when the deletion was not saved.
bool DeleteLoan(int userNum, int loanId);

// The user's schedule rows of a loan ("UserNum=… And OnLoanAccount=…"), in stored order.
QString ScheduleFilter(int userNum, int loanId);
// The rows of a dataset of schedule rows as shown, in its order.
std::vector<InstalmentRow> ReadInstalments(engine::Dataset& schedule);
// Writes a row's amounts, rate, due date and mark into the current row of a schedule dataset in
// edit or insert state.
void WriteInstalment(engine::Dataset& schedule, const InstalmentRow& row);
// Appends the rows to a schedule dataset for the user's loan, stepping `progress` once a row.
void AppendInstalments(engine::Dataset& schedule, int userNum, int loanId,
                       const std::vector<InstalmentRow>& rows,
                       ui::ProgressSink& progress);

inline const QString kPayAgainQuestion = QStringLiteral("该期贷款已经归还，您确信要再次还款吗？");
// Marks a schedule row repaid (1) or open (0), inside the caller's unit of work when there is one.
bool SetInstalmentRepaid(int userNum, int rowId, bool repaid);
bool SetInstalmentRemark(int userNum, int rowId, const QString& remark);
bool DeleteInstalment(int userNum, int rowId);
// Whether the schedule row is stored as repaid.
bool InstalmentRepaid(int userNum, int rowId);

// What the user still owes on his loans: for every loan of the user, the principal (Corpus) of
// its schedule rows not marked repaid (BGiveBack = 0), never their interest; rows of a loan that
// is gone are left out. Summed as stored, without rounding each row (schedule amounts are kept as
// computed), so that the sum rounded once is what the loan window shows as owed. None when a
// table could not be read (LoadTable told the user); a data file without the tables owes nothing.
std::optional<double> OpenLoanPrincipal(int userNum);

// The loan window's datasets: the user's loans with their shown names, the current loan's
// schedule, and the lists the names come from (terms, members, accounts).
class LoanBook {
public:
    explicit LoanBook(int userNum);
    LoanBook(const LoanBook&) = delete;
    LoanBook& operator=(const LoanBook&) = delete;

    int userNum() const { return userNum_; }

    // Loads the user's terms, members, accounts and loans, then the first loan's schedule. False
    // when the loans cannot be read (the window then shows none).
    bool load();
    // Loads the schedule of the current loan (none when there is no loan).
    void loadSchedule();
    // loadSchedule() when the schedule shown is not the current loan's; true when it loaded.
    bool showScheduleOfCurrentLoan();
    // Reloads the loans and the schedule, back on the loan and the schedule row of these ids
    // when they are still there (else on the first).
    void reload(int loanId, int rowId);
    void reloadTerms();

    // OnLoanAccount rows with the calculated RecID (position), DebtorName, AccountAlias,
    // TermName and MethodName.
    engine::Dataset& loans() { return loans_; }
    // OnLoanDetail rows of the current loan with RecID.
    engine::Dataset& schedule() { return schedule_; }
    engine::Dataset& terms() { return terms_; }
    engine::Dataset& members() { return members_; }
    engine::Dataset& accounts() { return accounts_; }

    // RecordID of the current loan / schedule row; 0 when none.
    int currentLoanId();
    int currentRowId();

private:
    int userNum_;
    int scheduleLoanId_ = -1;  // the loan whose schedule schedule_ holds
    // The lists the loans' shown names are looked up in come first: they outlive the loans.
    engine::Dataset terms_, members_, accounts_;
    engine::Dataset loans_, schedule_;
};

}  // namespace pelmora::liabilities
