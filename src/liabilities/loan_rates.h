#pragma once
// The rate history of a loan (AdjustRate, no UserNum: scoped through the loan's OnloanID) and
// what a change of it does to the schedule.
//
// Every rate row applies to the loan's open instalments due on or after its AdjustDate, the rows
// taken in AdjustDate order (of one date, the one entered later wins): adding or deleting a rate
// recomputes the open rows after the last repaid one with the whole history (RecomputeOpenRows),
// and the loan's Rate becomes the rate of the latest dated row. The rate row, the schedule and
// the loan are saved in one unit of work.

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "liabilities/loan_schedule.h"

namespace pelmora::ui {
class ProgressSink;
}

namespace pelmora::liabilities {

inline const QString kOpeningRateRemark = QStringLiteral("开户利率");
inline const QString kEnterRate = QStringLiteral("请输入贷款利率!");
inline const QString kEnterRateDate = QStringLiteral("请输入开始生效日期!");

// The filter of a loan's rate rows.
QString RateFilter(int loanId);

// Loads the loan's rate rows in stored order into `rates`. A loan without any gets its opening
// row {loan's rate, loan's start date, "开户利率"} first, saved at once. False when the rows
// cannot be read or the opening row not saved (the user was told; `rates` then holds the rows as
// stored, without it).
bool LoadLoanRates(engine::Dataset& rates, int loanId, const QDate& loanStart, double loanRate);

// The steps of the rate rows of a dataset, in its order.
std::vector<RateStep> RateStepsIn(engine::Dataset& rates);
// The stored rate history of a loan, in stored order; empty when it has none or it cannot be read.
std::vector<RateStep> LoanRateSteps(int loanId);

enum class RateField { None, Rate, Date };
// The entry dialog's checks: a rate ("请输入贷款利率!") of at least 0 and a date
// ("请输入开始生效日期!"). The message, empty when the rate may be added.
QString CheckRateInput(const std::optional<double>& rate, const QDate& from, RateField& field);

// Adds the rate row and applies the history to the loan's schedule (see above). The new row's
// RecordID; 0 when nothing was saved.
int AddLoanRate(int userNum, int loanId, const QDate& from, double rate, const QString& remark,
                ui::ProgressSink& progress);
// Deletes the rate row and applies the remaining history. Does nothing, and returns false,
// when it is the loan's only rate row or no row of the loan.
bool DeleteLoanRate(int userNum, int loanId, int rateRowId, ui::ProgressSink& progress);

}  // namespace pelmora::liabilities
