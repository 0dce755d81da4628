#pragma once
// The user's plans (table AccountPlan) with their templates: an income or payout plan (type 1)
// keeps the entry it posts in FinancePlan, a transfer plan (type 2) the transfer in TransferPlan,
// each row tied to its plan by AlertID; a reminder (type 3) keeps its text in the plan row.
//
// RunDuePlans runs every occurrence that has fallen due (plan_schedule.h). A plan marked to run
// by itself (IsAutoExec 1) posts without asking; the others ask through the dialogs the caller
// hands in, one occurrence at a time, and count as run whatever the user answered. Everything
// the plans that run by themselves post (ledger entries, transfers, their accounts' marks, the
// running balance) and the plans' new LastAlertDate reach the data file in one unit of work, so a
// failed save leaves the plans to run again at the next start-up. A plan whose template row is
// missing is passed over and keeps its LastAlertDate.

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "engine/dataset.h"
#include "ledger/linked_entry.h"
#include "ledger/transfers.h"

namespace pelmora::ledger {

inline constexpr char kAccountPlanTable[] = "AccountPlan";
inline constexpr char kFinancePlanTable[] = "FinancePlan";
inline constexpr char kTransferPlanTable[] = "TransferPlan";

enum class PlanType { Finance = 1, Transfer = 2, Reminder = 3 };
// "收支计划", "转帐计划", "帐务提醒"; empty for any other number.
QString PlanTypeName(int planType);

// A reminder collected by a run: the plan's caption and text.
struct PlanReminder {
    QString caption;
    QString remark;
};

// What asks the user about an occurrence of a plan that does not run by itself.
struct PlanDialogs {
    // The entry dialog; returns the posted RecordID or 0.
    std::function<int(const TFinanceRecord&)> confirmEntry;
    std::function<void(const TTransferRecord&)> confirmTransfer;
};

struct DuePlanRun {
    std::vector<PlanReminder> reminders;  // in the order collected
    int occurrences = 0;                  // occurrences run (asked, posted or collected)
    bool saved = true;                    // false when the batch could not be saved
};

// Runs the due occurrences of the user's plans on `today` (see the header comment).
DuePlanRun RunDuePlans(int userNum, const QDate& today, const PlanDialogs& dialogs);

// Runs one occurrence of the current user's plan `planId` dated `date` on its own, as an
// occurrence of RunDuePlans would run, then sets the plan's LastAlertDate to the date. A
// reminder's text is appended to `reminders`. False when the plan or its template is missing.
bool ExecutePlan(int planId, const QDate& date, const PlanDialogs& dialogs,
                 std::vector<PlanReminder>& reminders);

// Sets LastAlertDate of the current user's plan `planId` and saves; nothing when it is missing.
bool SetPlanLastRun(int planId, const QDate& date);

// ---- the plan editor's rules
// The plan kinds' defaults of a new plan row: UserNum, HaveEndDate true, "每月" on day 1 of
// every month, starting today, to run by itself.
void InitNewPlan(engine::Dataset& plans, int userNum, PlanType type, const QDate& today);

// What the editor shows and the checks read, in the editor's terms.
struct PlanInput {
    PlanType type = PlanType::Finance;
    QString caption;
    // income/expense plans
    QString amountText;
    QString source;
    // transfer plans
    int sourceAccount = 0, destAccount = 0;
    QString transferAmountText;
    // frequency
    QString alertType;
    std::optional<int> dayInterval;    // 每天
    std::optional<int> monthInterval;  // 每月
    std::optional<int> monthDay;       // 每月
    QString yearMonth, yearDay;        // 每年
    QDate alertDate;                   // 一次性
    QDate startDate;
};

// Which control a failed check points at, for the focus.
enum class PlanField { None, Caption, Amount, Source, SourceAccount, DestAccount, TransferAmount,
                       DayInterval, MonthInterval, MonthDay, YearMonth, YearDay, AlertDate, StartDate };
struct PlanProblem {
    QString message;
    bool warning = false;  // a warning box; otherwise information
    PlanField field = PlanField::None;
    explicit operator bool() const { return !message.isEmpty(); }
};
// The editor's checks at OK, in order; an empty problem when the plan may be saved. A plan
// without a start date is refused ("请选择开始时间"), since its catch-up would have no beginning.
PlanProblem CheckPlanInput(const PlanInput& input);

inline const QString kCaptionMissing = QStringLiteral("标题不能为空，请输入！");
inline const QString kStartDateMissing = QStringLiteral("请选择开始时间");

// Saves the plan row shown in `plans` (being inserted or edited) and, for a plan with one, its
// template row shown in `templ` into `templTable` (AlertID := the plan's RecordID), in one unit
// of work. The rows are written through datasets of their own: `plans` and `templ` keep their
// pending rows either way, so a failed save can be tried again. The plan's RecordID, 0 when
// nothing was saved.
int SavePlan(engine::Dataset& plans, engine::Dataset* templ, const char* templTable);

// Deletes the plan (the current user's row `planId`) with its FinancePlan and TransferPlan rows,
// in one unit of work. False when nothing was deleted.
bool DeletePlan(int planId);

}  // namespace pelmora::ledger
