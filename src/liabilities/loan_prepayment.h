#pragma once
// Early repayment of a loan: a larger payment on the current instalment (the first one, from the
// top, not yet repaid), booked in the ledger, after which the rest of the schedule is computed
// anew. The ledger row goes through the ledger's one row writer (stored copies, running balance,
// the mark of its account) and reaches the data file in one unit of work with the replaced
// schedule, or nothing does.

#include <QDate>
#include <QString>

#include "ledger/ledger_book.h"
#include "liabilities/loan_schedule.h"

namespace pelmora::ui {
class ProgressSink;
}

namespace pelmora::liabilities {

// What the early-repayment dialog shows of a loan when it opens.
struct PrepaymentView {
    int loanId = 0;
    int method = 0;         // ReturnOnLoanMode
    int account = 0;        // the loan's BankAcountID
    int familyMember = 0;   // the loan's FamilyMemberNum
    double annualRate = 0;  // the loan's Rate
    PrepaymentStart start;
};

// The view of the user's loan as stored now. False, with `refusal` set (kLoanAllRepaid,
// kLoanLaterRowRepaid), when the loan cannot be repaid early; false with an empty `refusal` when
// it has no schedule rows or cannot be read.
bool OpenPrepayment(int userNum, int loanId, PrepaymentView& view, QString& refusal);

enum class PrepaymentOutcome { Done, Refused, Failed };

// Checks and commits an early repayment of the user's loan:
// 1. the ledger entry as the linked-entry dialog checks it: a category, an account, an amount
//    (information boxes "请选择收支分类！", "请选择所属帐户！", "请输入金额！");
// 2. the input against the schedule as stored now (OpenPrepayment's refusals, CheckPrepayment),
//    each refusal shown as information, `field` naming the input it concerns;
// 3. in one unit of work: the ledger row (the entry as dated, of the repayment row's amount,
//    PrepaymentAmount), the schedule rows from the current instalment on replaced by
//    ApplyPrepayment's (`progress` stepped once per new row).
// Refused and Failed leave every table as it was; Failed has been reported.
PrepaymentOutcome CommitPrepayment(int userNum, int loanId, const ledger::LedgerEntry& entry,
                                   const PrepaymentInput& input, PrepaymentField& field,
                                   ui::ProgressSink& progress);

}  // namespace pelmora::liabilities
