/*
 * Runs the user's plans and keeps the editor's plan rows: RunDuePlans and ExecutePlan load the
 * user's AccountPlan rows and every FinancePlan and TransferPlan template, and hand each plan's
 * dates to runOccurrences. runOccurrences only gathers: an automatic plan adds dated copies of its
 * template to a Batch, a plan that asks passes them to the caller's PlanDialogs, and a reminder
 * adds its text to the DuePlanRun. saveBatch then posts the batch's records and the plans' new
 * LastAlertDate in one unit of work. The editor's helpers seed a new plan row, check its input in
 * a fixed order, and save or delete a plan together with its template rows, each in one unit.
 */
#include "ledger/plans.h"

#include <map>

#include "base/gbk.h"
#include "ledger/account_balance.h"
#include "ledger/plan_schedule.h"
#include "storage/app_state.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using engine::Dataset;
using engine::Value;

namespace {

const QString kPlanSaveFailed = QStringLiteral("理财计划没有保存：数据文件写入失败，数据未作改动。");

using storage::UserFilter;
int currentUser() { return appState().CurrentUserNum; }

// Every write below goes through this, so a failed unit is reported with kPlanSaveFailed.
bool inOneUnit(const std::function<bool()>& work) { return ui::SaveInOneUnit(work, kPlanSaveFailed); }

// A null date becomes an invalid QDate, so an unset date is never read as a real day.
QDate dateOf(const engine::Field& f) { return f.isNull() ? QDate() : f.asDate(); }

// Reads the plan row the dataset is on, so the caller must have positioned it first; LastAlertDate
// becomes the schedule's last run.
PlanSchedule scheduleOf(Dataset& plans) {
    PlanSchedule s;
    s.alertType = plans.field("AlertType").asString();
    s.alertDate = dateOf(plans.field("AlertDate"));
    s.startDate = dateOf(plans.field("StartDate"));
    s.endDate = dateOf(plans.field("EndDate"));
    s.param1 = plans.field("Param1").asString();
    s.param2 = plans.field("Param2").asString();
    s.lastRun = dateOf(plans.field("LastAlertDate"));
    return s;
}

// Integer fields may be null or text: null, blank or unparsable gives 0, e.g. " 12 " gives 12 and
// "abc" gives 0, so 0 means no value to every caller.
int integerOf(const engine::Field& f) {
    if (f.isNull()) return 0;
    bool ok = false;
    const int v = f.asString().trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The templates of the plans, by AlertID (the first row of each).
struct Templates {
    std::map<int, TFinanceRecord> entries;
    std::map<int, TTransferRecord> transfers;
};

// Both tables are read whole with no filter. Only the first row of each AlertID is kept, and rows
// whose AlertID is 0, negative or unparsable are ignored. A table that fails to load leaves its
// map empty, and runOccurrences then passes over every plan of that kind.
Templates loadTemplates(int userNum) {
    Templates t;
    Dataset ds;
    if (ui::LoadTable(ds, kFinancePlanTable, QString()) && ds.active()) {
        for (ds.first(); !ds.eof(); ds.next()) {
            const int plan = integerOf(ds.field("AlertID"));
            if (plan <= 0 || t.entries.count(plan)) continue;
            TFinanceRecord r;
            r.UserNum = userNum;
            r.Type = ds.field("Type").asString();
            r.Money = ds.field("Money").asCurrency();
            r.FamilyMemberNum = integerOf(ds.field("FamilyMemberNum"));
            // The account is stored as text and turned into an id by AccountIdOfText.
            r.Account = AccountIdOfText(ds.field("Account").asString());
            // Source is cut to 50 and Remark to 200 with gbk::cutText.
            r.Source = gbk::cutText(ds.field("Source").asString(), 50);
            r.HappenTypeNum = integerOf(ds.field("HappenTypeNum"));
            r.Remark = gbk::cutText(ds.field("Remark").asString(), 200);
            t.entries.emplace(plan, r);
        }
    }
    Dataset tr;
    if (ui::LoadTable(tr, kTransferPlanTable, QString()) && tr.active()) {
        for (tr.first(); !tr.eof(); tr.next()) {
            const int plan = integerOf(tr.field("AlertID"));
            if (plan <= 0 || t.transfers.count(plan)) continue;
            TTransferRecord r;
            // Transfers posted from a plan belong to the user who runs it.
            r.UserNum = userNum;
            r.SourceAccount = integerOf(tr.field("SourceAccount"));
            r.DestAccount = integerOf(tr.field("DestAccount"));
            r.Money = tr.field("Money").asCurrency();
            r.Remark = gbk::cutText(tr.field("Remark").asString(), 200);
            t.transfers.emplace(plan, r);
        }
    }
    return t;
}

// Each occurrence is dated at midnight of its day.
QDateTime at(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

// What a run posts at its end, in one unit of work.
struct Batch {
    std::vector<TFinanceRecord> entries;
    std::vector<TTransferRecord> transfers;
    std::map<int, QDate> lastRuns;  // plan id → its last occurrence run
};

// Runs the occurrences of the plan at the dataset's current row. False when its template is
// missing (nothing ran).
bool runOccurrences(Dataset& plans, const std::vector<QDate>& dates, const Templates& t,
                    const PlanDialogs& dialogs, Batch& batch, DuePlanRun& run, bool deferLastRun) {
    const int id = plans.field("RecordID").asInteger();
    const int type = integerOf(plans.field("PlanType"));
    const bool automatic = integerOf(plans.field("IsAutoExec")) == 1;
    const bool finance = type == int(PlanType::Finance);
    const bool transfer = type == int(PlanType::Transfer);
    // Only income/payout and transfer plans need a template. A reminder, or a plan with any other
    // PlanType number, goes on; the other numbers still count occurrences and get a last run,
    // though nothing is posted.
    if ((finance && !t.entries.count(id)) || (transfer && !t.transfers.count(id))) return false;
    for (const QDate& d : dates) {
        ++run.occurrences;
        if (finance) {
            // A fresh copy of the template for each date, so every occurrence carries its own
            // date.
            TFinanceRecord r = t.entries.at(id);
            r.RecordDate = at(d);
            // An automatic plan only collects the record here; saveBatch posts it. A plan that
            // asks hands it to the caller's dialog, if one was given, and the dialog's result is
            // not read.
            if (automatic) batch.entries.push_back(r);
            else if (dialogs.confirmEntry) dialogs.confirmEntry(r);
        } else if (transfer) {
            TTransferRecord r = t.transfers.at(id);
            r.TransferDate = at(d);
            if (automatic) batch.transfers.push_back(r);
            else if (dialogs.confirmTransfer) dialogs.confirmTransfer(r);
        } else if (type == int(PlanType::Reminder)) {
            run.reminders.push_back({plans.field("AlertCaption").asString(), plans.field("Remark").asString()});
        }
        // An occurrence the user was asked about counts as run, whatever the answer.
        if (!deferLastRun && !automatic && (finance || transfer)) SetPlanLastRun(id, d);
    }
    // Needs at least one date: RunDuePlans skips plans with none and ExecutePlan passes exactly
    // one. A plan that asks also lands here, and its dates were already saved one by one when
    // deferLastRun is false, so those survive a failed batch.
    batch.lastRuns[id] = dates.back();
    return true;
}

bool saveBatch(int userNum, Dataset& plans, const Batch& batch) {
    // With nothing to post, the data file is not touched and the run counts as saved.
    if (batch.entries.empty() && batch.transfers.empty() && batch.lastRuns.empty()) return true;
    return inOneUnit([&] {
        // An empty list of new ids from AddFinanceRecords or AddTransfers fails the whole unit.
        if (!batch.entries.empty() && AddFinanceRecords(userNum, batch.entries).empty()) return false;
        if (!batch.transfers.empty() && AddTransfers(batch.transfers).empty()) return false;
        for (const auto& [id, date] : batch.lastRuns) {
            // A plan that can no longer be found is skipped rather than failing the save.
            if (!plans.locate("RecordID", Value(id))) continue;
            plans.edit();
            plans.field("LastAlertDate").setAsDate(date);
            plans.post();
        }
        return ui::SaveTable(plans, kAccountPlanTable);
    });
}

}  // namespace

QString PlanTypeName(int planType) {
    switch (planType) {
        case 1:
            return QStringLiteral("收支计划");
        case 2:
            return QStringLiteral("转帐计划");
        case 3:
            return QStringLiteral("帐务提醒");
        default:
            return {};
    }
}

DuePlanRun RunDuePlans(int userNum, const QDate& today, const PlanDialogs& dialogs) {
    DuePlanRun run;
    Dataset plans;
    // A failed load returns an empty run with saved still true and no occurrences.
    if (!ui::LoadTable(plans, kAccountPlanTable, UserFilter(userNum)) || !plans.active()) return run;
    const Templates templates = loadTemplates(userNum);
    Batch batch;
    std::vector<int> ids;
    // The ids are taken up front because each locate below moves the cursor, which would upset a
    // loop over the rows.
    for (plans.first(); !plans.eof(); plans.next()) ids.push_back(plans.field("RecordID").asInteger());
    for (int id : ids) {
        if (!plans.locate("RecordID", Value(id))) continue;
        const std::vector<QDate> due = DueOccurrences(scheduleOf(plans), today);
        if (due.empty()) continue;
        // The result is ignored: a plan without its template is not in batch.lastRuns, so its
        // LastAlertDate stays and it comes due again.
        runOccurrences(plans, due, templates, dialogs, batch, run, false);
    }
    // saved is false when the unit failed; the automatic plans' records and dates are then all
    // left unwritten.
    run.saved = saveBatch(userNum, plans, batch);
    return run;
}

bool ExecutePlan(int planId, const QDate& date, const PlanDialogs& dialogs,
                 std::vector<PlanReminder>& reminders) {
    const int userNum = currentUser();
    Dataset plans;
    if (!ui::LoadTable(plans, kAccountPlanTable, UserFilter(userNum)) || !plans.active() ||
        !plans.locate("RecordID", Value(planId)))
        return false;
    Batch batch;
    DuePlanRun run;
    // deferLastRun is true, so a plan that asks gets its date through the batch, saved with the
    // rest rather than at once.
    if (!runOccurrences(plans, {date}, loadTemplates(userNum), dialogs, batch, run, true)) return false;
    // The reminders are handed back even if the save below then fails.
    reminders.insert(reminders.end(), run.reminders.begin(), run.reminders.end());
    return saveBatch(userNum, plans, batch);
}

bool SetPlanLastRun(int planId, const QDate& date) {
    Dataset plans;
    // The filter picks the one row of the current user with this RecordID; another user's plan or
    // an unknown id returns false without editing.
    if (!ui::LoadTable(plans, kAccountPlanTable,
                            UserFilter(currentUser()) + QStringLiteral(" And RecordID=%1").arg(planId)) ||
        !plans.active() || plans.isEmpty())
        return false;
    plans.first();
    plans.edit();
    plans.field("LastAlertDate").setAsDate(date);
    plans.post();
    return ui::SaveTable(plans, kAccountPlanTable);
}

void InitNewPlan(Dataset& plans, int userNum, PlanType type, const QDate& today) {
    // append leaves the dataset inserting the new row; the caller saves it, as the editor does
    // through SavePlan.
    plans.append();
    plans.field("UserNum").setAsInteger(userNum);
    plans.field("HaveEndDate").setAsBoolean(true);
    plans.field("AlertType").setAsString(kMonthly);
    plans.field("Param1").setAsString(QStringLiteral("1"));
    plans.field("Param2").setAsString(QStringLiteral("1"));
    plans.field("StartDate").setAsDate(today);
    plans.field("PlanType").setAsInteger(int(type));
    plans.field("IsAutoExec").setAsInteger(1);
}

// Returns only the first problem found, so the order decides which control gets the focus:
// caption, then the type's own fields as information boxes, then the frequency fields and start
// date as warnings.
PlanProblem CheckPlanInput(const PlanInput& in) {
    auto info = [](const QString& text, PlanField f) { return PlanProblem{text, false, f}; };
    auto warn = [](const char16_t* text, PlanField f) { return PlanProblem{QString::fromUtf16(text), true, f}; };
    if (in.caption.trimmed().isEmpty()) return info(kCaptionMissing, PlanField::Caption);
    if (in.type == PlanType::Finance) {
        if (in.amountText.trimmed().isEmpty()) return info(kEnterAmount, PlanField::Amount);
        if (in.source.trimmed().isEmpty()) return info(kChooseCategory, PlanField::Source);
    } else if (in.type == PlanType::Transfer) {
        if (in.sourceAccount <= 0) return info(kNoSourceMessage, PlanField::SourceAccount);
        if (in.destAccount <= 0) return info(kNoTargetMessage, PlanField::DestAccount);
        // The same account on both sides is pointed at the destination chooser.
        if (in.sourceAccount == in.destAccount) return info(kSameAccountMessage, PlanField::DestAccount);
        if (in.transferAmountText.trimmed().isEmpty())
            return info(QStringLiteral("转帐金额不能为空，请输入！"), PlanField::TransferAmount);
    }
    const QString kind = in.alertType.trimmed();
    // The interval checks only test that a value is present: a std::optional holding 0 passes.
    if (kind == kDaily && !in.dayInterval) return warn(u"请选择每隔几天执行此计划", PlanField::DayInterval);
    if (kind == kMonthly) {
        if (!in.monthInterval) return warn(u"请选择每隔几个月执行此计划", PlanField::MonthInterval);
        if (!in.monthDay) return warn(u"请选择几号执行此计划", PlanField::MonthDay);
    }
    // An alertType matching none of the four kinds skips every frequency check and needs only the
    // start date.
    if (kind == kYearly) {
        if (in.yearMonth.trimmed().isEmpty()) return warn(u"请选择几月", PlanField::YearMonth);
        if (in.yearDay.trimmed().isEmpty()) return warn(u"请选择几号", PlanField::YearDay);
    }
    if (kind == kOnce && !in.alertDate.isValid()) return warn(u"请选择计划时间", PlanField::AlertDate);
    // Checked for every kind, a one-off plan included.
    if (!in.startDate.isValid()) return PlanProblem{kStartDateMissing, true, PlanField::StartDate};
    return {};
}

namespace {

// Copies the stored fields of `from`'s current row, but RecordID, into `to`'s row being edited.
void copyRow(Dataset& from, Dataset& to) {
    for (const engine::FieldDef& def : from.fieldDefs()) {
        // RecordID is skipped so the target keeps its own id, new or existing; fields the target
        // lacks are left out.
        if (def.name == "RecordID") continue;
        if (std::optional<engine::Field> target = to.findField(def.name))
            target->setValue(from.field(def.name).value());
    }
}

}  // namespace

int SavePlan(Dataset& plans, Dataset* templ, const char* templTable) {
    // A row being inserted, or one without a RecordID, gives 0, so the save appends a new row; an
    // edited row with RecordID 7 is looked up as 7.
    const int shownId = plans.state() == Dataset::State::Insert || plans.field("RecordID").isNull()
                            ? 0
                            : plans.field("RecordID").asInteger();
    int id = 0;
    const bool ok = inOneUnit([&] {
        // The rows go out through datasets of their own, so that the caller's rows are untouched
        // when the save fails and can be saved again.
        Dataset stored;
        if (!ui::LoadTable(stored, kAccountPlanTable, QString()) || !stored.active()) return false;
        // An id no longer in the table, e.g. deleted by another window, is appended as a new plan.
        if (shownId > 0 && stored.locate("RecordID", Value(shownId))) stored.edit();
        else stored.append();
        copyRow(plans, stored);
        stored.post();
        // The id is read from the posted row and later becomes AlertID of the template; a failed
        // unit still makes SavePlan return 0.
        id = stored.field("RecordID").asInteger();
        if (!ui::SaveTable(stored, kAccountPlanTable)) return false;
        // A plan without a template, such as a reminder, is done once its row is saved.
        if (!templ) return true;
        Dataset storedTempl;
        if (!ui::LoadTable(storedTempl, templTable, QString()) || !storedTempl.active()) return false;
        if (storedTempl.locate("AlertID", Value(id))) storedTempl.edit();
        else storedTempl.append();
        copyRow(*templ, storedTempl);
        // AlertID is set after the copy so the copied value cannot overwrite it.
        storedTempl.field("AlertID").setAsInteger(id);
        storedTempl.post();
        return ui::SaveTable(storedTempl, templTable);
    });
    return ok ? id : 0;
}

bool DeletePlan(int planId) {
    return inOneUnit([&] {
        // The template rows go first, matched by AlertID alone; only the first matching row of
        // each table is deleted, and a table without one is passed over.
        for (const char* table : {kFinancePlanTable, kTransferPlanTable}) {
            Dataset ds;
            if (!ui::LoadTable(ds, table, QStringLiteral("AlertID = %1").arg(planId))) return false;
            if (!ds.active() || ds.isEmpty()) continue;
            ds.first();
            ds.del();
            if (!ui::SaveTable(ds, table)) return false;
        }
        Dataset plans;
        // A failed load of the plan rows fails the unit, so the template deletions above are not
        // kept either.
        if (!ui::LoadTable(plans, kAccountPlanTable, UserFilter(currentUser())) || !plans.active())
            return false;
        // A plan another window has deleted already leaves nothing more to do.
        if (!plans.locate("RecordID", Value(planId))) return true;
        plans.del();
        return ui::SaveTable(plans, kAccountPlanTable);
    });
}

}  // namespace pelmora::ledger
