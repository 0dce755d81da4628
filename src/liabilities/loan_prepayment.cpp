/*
 * Reads a loan row and its schedule for one user. On that basis it builds the dialog's opening
 * view and commits the early repayment. CommitPrepayment does not trust the view: it reloads the
 * loan and repeats StartPrepayment. Its steps run in this order: the entry checks, the reload, the
 * input check against the stored schedule, the computing of new rows, and then the ledger row and
 * schedule replacement inside one SaveLoanChanges call.
 */
#include "liabilities/loan_prepayment.h"

#include "ledger/linked_entry.h"
#include "liabilities/loan_book.h"
#include "liabilities/loan_rates.h"
#include "platform/seams.h"
#include "ui/progress_sink.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;

namespace {

// The loan's single row, its schedule dataset and the instalments read from that dataset.
// CommitPrepayment uses an index into rows to delete the same positions in schedule.
struct StoredLoan {
    Dataset loan, schedule;
    std::vector<InstalmentRow> rows;
};

// Returns false when either table cannot be loaded or opened, or when this user has no loan with
// this id. An empty schedule still returns true, so each caller checks rows itself. The loan
// cursor is put on its first row so that later field reads see it.
bool loadLoan(int userNum, int loanId, StoredLoan& s) {
    const QString loanFilter =
        storage::UserFilter(userNum) + QStringLiteral(" And RecordID=%1").arg(loanId);
    if (!ui::LoadMatchingRows(s.loan, kOnLoanAccountTable, loanFilter) || !s.loan.active() ||
        s.loan.isEmpty())
        return false;
    if (!ui::LoadMatchingRows(s.schedule, kOnLoanDetailTable,
                                   ScheduleFilter(userNum, loanId)) ||
        !s.schedule.active())
        return false;
    s.loan.first();
    s.rows = ReadInstalments(s.schedule);
    return true;
}

}  // namespace

// The refusal is cleared first, so a false result with empty text means the loan was unreadable or
// had no schedule rows.
bool OpenPrepayment(int userNum, int loanId, PrepaymentView& view, QString& refusal) {
    refusal.clear();
    StoredLoan s;
    if (!loadLoan(userNum, loanId, s) || s.rows.empty()) return false;
    view.loanId = loanId;
    view.method = s.loan.field("ReturnOnLoanMode").asInteger();
    view.account = s.loan.field("BankAcountID").asInteger();
    view.familyMember = s.loan.field("FamilyMemberNum").asInteger();
    view.annualRate = s.loan.field("Rate").asFloat();
    // The view is filled either way; the result is true only when StartPrepayment set no refusal.
    view.start = StartPrepayment(s.rows, s.loan.field("StartDate").asDate(), refusal);
    return refusal.isEmpty();
}

PrepaymentOutcome CommitPrepayment(int userNum, int loanId, const ledger::LedgerEntry& entry,
                                   const PrepaymentInput& input, PrepaymentField& field,
                                   ui::ProgressSink& progress) {
    // field stays None unless a refusal names an input.
    field = PrepaymentField::None;
    auto refuse = [&field](PrepaymentField f, const QString& message) {
        field = f;
        platform::prompter().information(message);
        return PrepaymentOutcome::Refused;
    };
    // Only the presence of an amount reaches the entry check: "0" when money is set, empty text
    // when it is not. The value itself is not checked here.
    const QString entryProblem = ledger::CheckLinkedEntry(
        entry.source, entry.account, entry.money ? QStringLiteral("0") : QString());
    if (entryProblem == ledger::kChooseCategory)
        return refuse(PrepaymentField::Category, entryProblem);
    if (entryProblem == ledger::kChooseAccount)
        return refuse(PrepaymentField::Account, entryProblem);
    // Any other problem from the entry check is attributed to the amount.
    if (!entryProblem.isEmpty()) return refuse(PrepaymentField::Amount, entryProblem);

    StoredLoan s;
    if (!loadLoan(userNum, loanId, s) || s.rows.empty()) return PrepaymentOutcome::Failed;
    QString refusal;
    const PrepaymentStart start =
        StartPrepayment(s.rows, s.loan.field("StartDate").asDate(), refusal);
    // A refusal from StartPrepayment names no field, so the dialog moves no focus.
    if (!refusal.isEmpty()) return refuse(PrepaymentField::None, refusal);
    PrepaymentField inputField = PrepaymentField::None;
    const QString inputProblem = CheckPrepayment(input, start.previousRemain, inputField);
    if (!inputProblem.isEmpty()) return refuse(inputField, inputProblem);

    const RepayMethod method = RepayMethodOf(s.loan.field("ReturnOnLoanMode").asInteger());
    const std::vector<InstalmentRow> rows =
        ApplyPrepayment(s.rows, start.current, input, method, LoanRateSteps(loanId));
    // The new rows from the current instalment on. Their count can differ from the stored ones: if
    // ApplyPrepayment returns 10 rows and current is 4, six rows are written. The first of them is
    // the current instalment.
    const std::vector<InstalmentRow> replacing(rows.begin() + start.current, rows.end());
    // The ledger holds what the repayment row says was paid, in whole cents.
    ledger::LedgerEntry posted = entry;
    // The ledger amount is taken from the computed repayment row, not from the entry the caller
    // built.
    posted.money = replacing.front().payMoney;
    // Any step in the lambda that returns false makes SaveLoanChanges fail, and the outcome is
    // then Failed.
    const bool ok = SaveLoanChanges([&] {
        if (ledger::AddLedgerEntries(userNum, {posted}).empty()) return false;
        std::vector<int> replaced;
        // Every stored row from the current position to the end is deleted before the replacements
        // are appended.
        for (int pos = start.current; pos < s.schedule.recordCount(); ++pos) replaced.push_back(pos);
        s.schedule.deleteRows(std::move(replaced));
        progress.begin(int(replacing.size()), 0, kScheduleProgressTip);
        AppendInstalments(s.schedule, userNum, loanId, replacing, progress);
        progress.end();
        return ui::SaveTable(s.schedule, kOnLoanDetailTable);
    });
    return ok ? PrepaymentOutcome::Done : PrepaymentOutcome::Failed;
}

}  // namespace pelmora::liabilities
