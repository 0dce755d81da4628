/*
 * Wraps a ReferenceList of the user's loan terms with the guards the term dialog needs. The
 * constructor adds the calculated RecID and Explain fields. append fills in the new row's code and
 * IsSys. edit and remove first refuse system rows, then any code that one of the user's loans
 * stores, checked by LoanTermInUse against the loan table. post checks the month count before
 * handing over to the list, which asks for the required fields and saves.
 */
#include "liabilities/loan_terms.h"

#include <algorithm>

#include "liabilities/loan_book.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::liabilities {

using engine::Dataset;

// Walks every row with controls disabled so that bound views do not follow the scan, then returns
// to the starting row. With codes 1 to 12 and 15 the result is 16.
int NextLoanTermType(Dataset& terms) {
    if (!terms.active()) return 1;
    int largest = 0;
    const int at = terms.recNo();
    terms.disableControls();
    for (terms.first(); !terms.eof(); terms.next())
        largest = std::max(largest, terms.field("MonthsType").asInteger());
    // Only a positive position is restored; otherwise the cursor is left where the scan ended.
    if (at > 0) terms.setRecNo(at);
    terms.enableControls();
    return largest + 1;
}

bool LoanTermInUse(int userNum, int termType) {
    Dataset loans;
    if (!ui::LoadMatchingRows(
            loans, kOnLoanAccountTable,
            storage::UserFilter(userNum) + QStringLiteral(" And Months=%1").arg(termType)))
        return true;
    return loans.active() && !loans.isEmpty();
}

LoanTerms::LoanTerms(int userNum)
    : userNum_(userNum),
      list_(kLoanTermTable,
            {{"MonthsName", QStringLiteral("请输入类别名称!")},
             {"Months", QStringLiteral("请输入期限!")}},
            userNum) {
    Dataset& ds = list_.dataSet();
    ds.addCalculatedField("Explain", engine::FieldType::String, 20);
    ds.setOnCalcFields([](Dataset& d) {
        // RecID is the row's position, set again each time calculated fields are computed.
        d.field("RecID").setAsInteger(d.recNo());
        d.field("Explain").setAsString(d.field("IsSys").asInteger() == 1
                                           ? QStringLiteral("系统分类")
                                           : QStringLiteral("自定义分类"));
    });
}

bool LoanTerms::load() { return list_.load(); }

bool LoanTerms::currentIsSystem() {
    return terms().active() && !terms().isEmpty() && terms().field("IsSys").asInteger() == 1;
}

void LoanTerms::append() {
    if (!terms().active()) return;
    // The code is taken before list_.append, so the new blank row is not part of the scan.
    const int next = NextLoanTermType(terms());
    list_.append();
    terms().field("MonthsType").setAsInteger(next);
    terms().field("IsSys").setAsInteger(0);
}

bool LoanTerms::edit() {
    if (!terms().active() || terms().isEmpty()) return false;
    if (currentIsSystem()) {
        platform::prompter().information(kSystemTermNoEdit);
        return false;
    }
    if (LoanTermInUse(userNum_, terms().field("MonthsType").asInteger())) {
        platform::prompter().information(kTermInUseNoEdit);
        return false;
    }
    return list_.edit();
}

bool LoanTerms::post() {
    const Dataset::State state = terms().state();
    const bool pending = state == Dataset::State::Edit || state == Dataset::State::Insert;
    // A blank name or an empty term is left to list_.post, which was given both fields and their
    // messages in the constructor, so those prompts come before kTermMonthsTooFew.
    if (pending && !terms().field("MonthsName").asString().trimmed().isEmpty() &&
        !terms().field("Months").isNull() && terms().field("Months").asInteger() < 1) {
        platform::prompter().information(kTermMonthsTooFew);
        return false;
    }
    return list_.post();
}

void LoanTerms::cancel() { list_.cancel(); }

bool LoanTerms::remove() {
    if (!terms().active() || terms().isEmpty()) return false;
    if (currentIsSystem()) {
        platform::prompter().information(kSystemTermNoDelete);
        return false;
    }
    if (LoanTermInUse(userNum_, terms().field("MonthsType").asInteger())) {
        platform::prompter().information(kTermInUseNoDelete);
        return false;
    }
    return list_.remove();
}

}  // namespace pelmora::liabilities
