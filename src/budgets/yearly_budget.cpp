/*
 * Implements yearly budgets over BudgetManage and BudgetDetail. YearBudgetList keeps one user's
 * headers, and YearBudgetDetail loads, builds, edits and synchronises the rows of one budget. Free
 * functions build those rows, recompute the three total rows, order rows into a tree, and compare
 * a budget with the ledger month by month. Every change to category amounts runs
 * RecalcYearBudgetTotals before saving, so stored totals follow the category rows. BudgetTree then
 * orders the rows for ComputeYearComparison, and FillBudgetTreeTable turns the result into the
 * grid's table.
 */
#include "budgets/yearly_budget.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "budgets/budget_amounts.h"
#include "ledger/category_links.h"
#include "platform/format.h"
#include "platform/seams.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::budgets {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

namespace {

const QString kIncomeCaption = QStringLiteral("收入");
const QString kExpenseCaption = QStringLiteral("支出");
const QString kDifferenceCaption = QStringLiteral("差额");

// monthField("BudgetValue", 3) gives "BudgetValue3"; months run from 1 to 12.
std::string monthField(const char* prefix, int month) { return prefix + std::to_string(month); }

QString budgetFilter(int budgetId) { return QStringLiteral("BudgetID=%1").arg(budgetId); }

// An empty field gives no value rather than 0, so a month without a budget stays distinct from a
// budget of 0.
std::optional<double> amountOf(Dataset& ds, int field) {
    const engine::Field f = ds.fieldAt(field);
    if (f.isNull()) return std::nullopt;
    return f.asFloat();
}

// The BudgetValue1…12 field indexes of the dataset.
std::array<int, 12> amountFields(const Dataset& ds) {
    std::array<int, 12> f{};
    // A field the dataset lacks gets a negative index, which BudgetTree reads as an empty month.
    for (int m = 1; m <= 12; ++m) f[size_t(m - 1)] = ds.fieldIndex(monthField("BudgetValue", m));
    return f;
}

// Appends and posts one row at once; all twelve amounts are left empty.
void appendDetail(Dataset& detail, int budgetId, int order, int id, const QString& name, int parent, int type) {
    detail.append();
    detail.field("BudgetID").setAsInteger(budgetId);
    detail.field("OrderNum").setAsInteger(order);
    detail.field("HappenTypeNum").setAsInteger(id);
    detail.field("HappenTypeName").setAsString(name);
    detail.field("ParentHappenTypeNum").setAsInteger(parent);
    detail.field("Type").setAsInteger(type);
    detail.post();
}

struct TopCategory {
    int id = 0;
    int order = 0;
    QString name;
    bool income = false;
};

// The first-level categories (ParentNodeID 0 or empty) of the view, in its order.
std::vector<TopCategory> topCategories(Dataset& categories) {
    std::vector<TopCategory> out;
    if (!categories.active()) return out;
    for (categories.first(); !categories.eof(); categories.next()) {
        // Any row whose ParentNodeID reads as non-zero is a subcategory and gets no row of its
        // own.
        if (categories.field("ParentNodeID").asInteger() != 0) continue;
        out.push_back({categories.field("RecordID").asInteger(), categories.field("OrderNum").asInteger(),
                       categories.field("TypeName").asString(),
                       categories.field("Type").asString() == kIncomeCaption});
    }
    return out;
}

void appendCategoryRow(Dataset& detail, int budgetId, const TopCategory& c) {
    // Income categories hang under -1 with Type 1, and all others under -2 with Type 2. Each keeps
    // its own OrderNum.
    appendDetail(detail, budgetId, c.order, c.id, c.name, c.income ? kIncomeTotalId : kExpenseTotalId,
                 c.income ? kIncomeType : kExpenseType);
}

bool loadCategories(Dataset& categories, int userNum) {
    // A load that reports success but leaves the dataset inactive also counts as failure.
    return ui::LoadTable(categories, kCategoryTable, storage::UserFilter(userNum)) &&
           categories.active();
}

bool loadBudgetRows(Dataset& rows, int budgetId) {
    return ui::LoadMatchingRows(rows, kBudgetDetailTable, budgetFilter(budgetId)) && rows.active();
}

int64_t cents(double amount) { return MoneyCents(amount); }

}  // namespace

// For example, 2024 gives "2024年年度预算".
QString DefaultBudgetTitle(int year) { return QString::number(year) + QStringLiteral("年年度预算"); }

QString BudgetHeaderProblem(const std::optional<int>& year) {
    // No year, 1999 or 2101 gives the warning; 2000 and 2100 pass.
    if (!year || *year < kFirstBudgetYear || *year > kLastBudgetYear)
        return QStringLiteral("请选择预算年度（%1至%2年）！").arg(kFirstBudgetYear).arg(kLastBudgetYear);
    return QString();
}

void BuildYearBudgetRows(Dataset& detail, int budgetId, Dataset& categories) {
    // The totals take OrderNum -2, -1 and 0 and the parent kTotalParent (-99). The category rows
    // follow in the order of the view.
    appendDetail(detail, budgetId, -2, kIncomeTotalId, kIncomeCaption, kTotalParent, kTotalType);
    appendDetail(detail, budgetId, -1, kExpenseTotalId, kExpenseCaption, kTotalParent, kTotalType);
    appendDetail(detail, budgetId, 0, kDifferenceId, kDifferenceCaption, kTotalParent, kDifferenceType);
    for (const TopCategory& c : topCategories(categories)) appendCategoryRow(detail, budgetId, c);
}

// Works in two passes. The first sums each month of every Type 1 and Type 2 row, skipping empty
// months. The second rewrites rows of Type at most 0 whose id is one of the three total ids.
// Example: March income rows of 300 and 200 and an expense row of 450 make BudgetValue3 500 for
// "收入", 450 for "支出" and 50 for "差额".
void RecalcYearBudgetTotals(Dataset& detail) {
    if (!detail.active()) return;
    const std::array<int, 12> f = amountFields(detail);
    const int fType = detail.fieldIndex("Type");
    const int fId = detail.fieldIndex("HappenTypeNum");
    std::array<MoneySum, 12> income{}, expense{};
    const int count = detail.recordCount();
    for (int r = 0; r < count; ++r) {
        const Value type = detail.valueAt(r, fType);
        // Rows with no integer Type, or any Type other than 1 or 2, add nothing. This includes the
        // totals themselves.
        if (!type.isInt() || (type.intValue() != kIncomeType && type.intValue() != kExpenseType)) continue;
        auto& sums = type.intValue() == kIncomeType ? income : expense;
        for (size_t m = 0; m < 12; ++m) {
            const Value v = detail.valueAt(r, f[m]);
            if (v.isFloat()) sums[m].addMoney(v.floatValue());
        }
    }
    for (int r = 0; r < count; ++r) {
        const Value type = detail.valueAt(r, fType);
        const Value id = detail.valueAt(r, fId);
        // A Type above 0 is skipped, so a category row can never be overwritten even if its id
        // matched a total id.
        if (!type.isInt() || type.intValue() > kTotalType || !id.isInt()) continue;
        const std::array<MoneySum, 12>* plus = nullptr;
        const std::array<MoneySum, 12>* minus = nullptr;
        if (id.intValue() == kIncomeTotalId) plus = &income;
        else if (id.intValue() == kExpenseTotalId) plus = &expense;
        else if (id.intValue() == kDifferenceId) plus = &income, minus = &expense;
        else continue;
        for (size_t m = 0; m < 12; ++m) {
            MoneySum total = (*plus)[m];
            if (minus) total.subtract((*minus)[m].units());
            // The sum is converted with UnitsToCents and compared with the stored value. A month
            // that is already equal is left alone, so a recalculation that changes nothing leaves
            // the row unmodified.
            const double want = UnitsToCents(total.units());
            const Value have = detail.valueAt(r, f[m]);
            if (have.isFloat() && have.floatValue() == want) continue;
            detail.setFloatAt(r, f[m], want);
        }
    }
}

// ---------------------------------------------------------------- headers

YearBudgetList::YearBudgetList(int userNum) : userNum_(userNum) {
    // RecID is taken from recNo whenever fields are calculated, so it numbers rows by their
    // position, not by a stored id.
    rows_.addCalculatedField("RecID", FieldType::Integer);
    rows_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

bool YearBudgetList::load() {
    if (!ui::LoadTable(rows_, kBudgetManageTable, storage::UserFilter(userNum_)) ||
        !rows_.active()) {
        // After a failed or inactive read, callers find the rows closed.
        rows_.close();
        return false;
    }
    return true;
}

bool YearBudgetList::append() {
    if (!rows_.active()) return false;
    // Any pending edit is settled before the new row starts.
    rows_.postOrDrop();
    rows_.append();
    // Only the owner and the creation date are set here. Year and title are filled by the header
    // editor.
    rows_.field("UserNum").setAsInteger(userNum_);
    rows_.field("CreateDate").setAsDate(platform::clock().today());
    return true;
}

bool YearBudgetList::postHeader() {
    if (!rows_.active()) return false;
    // Only a row in edit or insert state is checked and posted. In browse state the save still
    // writes rows posted earlier, so a failed save can be retried.
    const bool editing = rows_.state() == Dataset::State::Edit || rows_.state() == Dataset::State::Insert;
    if (editing) {
        const engine::Field year = rows_.field("BudgetYear");
        const QString problem = BudgetHeaderProblem(year.isNull() ? std::nullopt : std::optional<int>(year.asInteger()));
        if (!problem.isEmpty()) {
            platform::prompter().warning(problem);
            return false;
        }
        rows_.post();
    }
    return ui::SaveTable(rows_, kBudgetManageTable);
}

bool YearBudgetList::removeCurrent() {
    if (!rows_.active() || rows_.isEmpty()) return false;
    rows_.postOrDrop();
    // The question comes after the pending edit is settled, so declining the delete still leaves
    // that edit posted.
    if (!platform::prompter().confirm(QStringLiteral("您确信要删除当前记录吗？"))) return false;
    const int budgetId = rows_.field("BudgetID").asInteger();
    Dataset detail;
    // The amounts are deleted and saved before the header row. Any false return from the lambda
    // fails the unit, and the message is shown.
    const bool done = ui::SaveInOneUnit(
        [&] {
            if (!ui::LoadMatchingRows(detail, kBudgetDetailTable, budgetFilter(budgetId))) return false;
            if (detail.active()) {
                // Called with no predicate to remove every loaded row of this BudgetID.
                detail.deleteRowsWhere(nullptr);
                if (!ui::SaveTable(detail, kBudgetDetailTable)) return false;
            }
            rows_.del();
            return ui::SaveTable(rows_, kBudgetManageTable);
        },
        QStringLiteral("数据文件写入失败，预算没有删除！"));
    // Reloading brings back what is stored, including the header whose deletion failed.
    if (!done) load();
    return done;
}

// ---------------------------------------------------------------- amounts

bool YearBudgetDetail::load() {
    // Only rows matching BudgetID=<id> are loaded.
    if (!loadBudgetRows(rows_, budgetId_)) {
        rows_.close();
        return false;
    }
    // A budget that already has rows is shown as stored; only an empty one is built from the
    // categories.
    if (!rows_.isEmpty()) return true;
    Dataset categories;
    // If the categories cannot be read, the rows stay open but empty and load reports failure.
    if (!loadCategories(categories, userNum_)) return false;
    BuildYearBudgetRows(rows_, budgetId_, categories);
    // Rows that could not be stored (reported) are not shown as the budget.
    if (!ui::SaveTable(rows_, kBudgetDetailTable))
        storage::DiscardUnsaved(rows_, kBudgetDetailTable);
    return true;
}

bool YearBudgetDetail::setAmounts(int detailId, const MonthAmounts& amounts) {
    if (!rows_.active()) return false;
    rows_.postOrDrop();
    // An unknown DetailID returns false before anything is edited.
    if (!rows_.locate("DetailID", Value(detailId))) return false;
    // Total rows (Type 0 or -1) are refused, so their amounts come only from
    // RecalcYearBudgetTotals.
    if (!IsEditableBudgetRow(rows_.field("Type").asInteger())) return false;
    const std::array<int, 12> f = amountFields(rows_);
    bool changed = false;
    rows_.edit();
    for (size_t m = 0; m < 12; ++m) {
        const std::optional<double> have = amountOf(rows_, f[m]);
        // Optionals compare empty to empty and value to value. Entering 0 where a month was empty,
        // or clearing a month, therefore counts as a change.
        if (have == amounts[m]) continue;
        if (amounts[m]) rows_.fieldAt(f[m]).setAsCurrency(*amounts[m]);
        else rows_.fieldAt(f[m]).clear();
        changed = true;
    }
    // The totals are recalculated after the post, so they read the new amounts.
    if (changed) {
        rows_.post();
        RecalcYearBudgetTotals(rows_);
    } else {
        rows_.cancel();
    }
    // An earlier change whose save failed goes along.
    return !rows_.hasChanges() || ui::SaveTable(rows_, kBudgetDetailTable);
}

// Builds the new rows from a fresh load of the stored ones and then reloads rows_. Afterwards the
// shown rows are what was saved. On any failure rows_ is not touched.
bool YearBudgetDetail::syncCategories() {
    if (!rows_.active()) return false;
    rows_.postOrDrop();
    Dataset categories;
    Dataset fresh;
    if (!loadCategories(categories, userNum_) || !loadBudgetRows(fresh, budgetId_)) return false;
    const std::vector<TopCategory> tops = topCategories(categories);
    std::unordered_set<int> topIds;
    for (const TopCategory& c : tops) {
        topIds.insert(c.id);
        if (fresh.locate("HappenTypeNum", Value(c.id))) {
            // Rows are matched by HappenTypeNum; a row whose name already agrees is left
            // unmodified.
            if (fresh.field("HappenTypeName").asString() == c.name) continue;
            fresh.edit();
            fresh.field("HappenTypeName").setAsString(c.name);
            fresh.post();
        } else {
            appendCategoryRow(fresh, budgetId_, c);
        }
    }
    // Ids of 0 or below (the three totals) are always kept. Example: once category 17 is moved
    // under another category, its row and amounts are deleted.
    fresh.deleteRowsWhere([&](Dataset& row) {
        const int id = row.field("HappenTypeNum").asInteger();
        return id > 0 && !topIds.count(id);
    });
    // Recalculated because deleted or added rows change the sums.
    RecalcYearBudgetTotals(fresh);
    if (!ui::SaveTable(fresh, kBudgetDetailTable)) return false;
    // rows_ is replaced only after a successful save.
    return loadBudgetRows(rows_, budgetId_);
}

// ---------------------------------------------------------------- trees

std::vector<BudgetTreeRow> BudgetTree(Dataset& detail) {
    std::vector<BudgetTreeRow> all;
    if (!detail.active()) return all;
    const std::array<int, 12> f = amountFields(detail);
    // Copies each row of the view with its twelve budget months, keeping the view's order for
    // ties.
    for (detail.first(); !detail.eof(); detail.next()) {
        BudgetTreeRow r;
        r.detailId = detail.field("DetailID").asInteger();
        r.id = detail.field("HappenTypeNum").asInteger();
        r.parent = detail.field("ParentHappenTypeNum").asInteger();
        r.type = detail.field("Type").asInteger();
        r.order = detail.field("OrderNum").asInteger();
        r.name = detail.field("HappenTypeName").asString();
        r.remark = detail.field("Remark").asString();
        for (size_t m = 0; m < 12; ++m) r.budget[m] = f[m] < 0 ? std::nullopt : amountOf(detail, f[m]);
        all.push_back(std::move(r));
    }
    std::vector<BudgetTreeRow> out;
    out.reserve(all.size());
    std::vector<bool> placed(all.size());
    // take appends every unplaced row the predicate accepts, sorted by OrderNum with ties in view
    // order. The placed flags stop any row from appearing twice.
    auto take = [&](auto&& wanted) {
        std::vector<size_t> picked;
        for (size_t i = 0; i < all.size(); ++i)
            if (!placed[i] && wanted(all[i])) picked.push_back(i);
        std::stable_sort(picked.begin(), picked.end(), [&](size_t a, size_t b) { return all[a].order < all[b].order; });
        for (size_t i : picked) {
            placed[i] = true;
            out.push_back(all[i]);
        }
    };
    // Each total comes first, then its children. Rows with parent 0 are not gathered under "差额"
    // and fall to the last pass. Resulting order: 收入, income rows, 支出, expense rows, 差额, then
    // leftovers.
    for (int total : {kIncomeTotalId, kExpenseTotalId, kDifferenceId}) {
        take([&](const BudgetTreeRow& r) { return r.parent == kTotalParent && r.id == total; });
        take([&](const BudgetTreeRow& r) { return r.parent == total && r.parent != kDifferenceId; });
    }
    // Rows left over, such as one whose parent is no total, come last in OrderNum order.
    take([](const BudgetTreeRow&) { return true; });
    return out;
}

bool ComputeYearComparison(int userNum, int budgetId, int year, std::vector<BudgetTreeRow>& out,
                           const std::function<void(int step, int steps)>& progress) {
    out.clear();
    Dataset detail;
    ledger::CategoryLinks links;
    LedgerMonthSums sums;
    // On any read failure the function returns with `out` already cleared.
    if (!loadBudgetRows(detail, budgetId) || !links.load() || !sums.read(userNum, year)) return false;
    std::vector<BudgetTreeRow> rows = BudgetTree(detail);
    std::array<MoneySum, 12> income{}, expense{};
    // Every row reports three steps, so the last report is steps of steps.
    const int steps = 3 * int(rows.size());
    int done = 0;
    auto step = [&] {
        if (progress) progress(++done, steps);
    };
    for (BudgetTreeRow& r : rows) {
        step();
        // Only category rows read the ledger, over the ids CategoryList returns for the row's id.
        // The totals are filled in the second loop from the per-month sums gathered here.
        if (r.type > 0) {
            const std::vector<int> list = CategoryList(links, r.id, true);
            for (int m = 1; m <= 12; ++m) {
                const double actual = ActualSumOf(sums, list, m);
                r.actual[size_t(m - 1)] = actual;
                if (r.type == kIncomeType) income[size_t(m - 1)].addMoney(actual);
                if (r.type == kExpenseType) expense[size_t(m - 1)].addMoney(actual);
            }
        }
        step();
        step();
    }
    // Totals take as their actual the income sum, the expense sum or their difference, and their
    // balance treats an empty budget as 0. A category row gets a balance only when the month has a
    // budget. Example: budget 500 and actual 200 give (20000 − 50000) / 100 = −300.00.
    for (BudgetTreeRow& r : rows) {
        for (size_t m = 0; m < 12; ++m) {
            if (r.parent == kTotalParent) {
                MoneySum total;
                if (r.id == kIncomeTotalId) total = income[m];
                else if (r.id == kExpenseTotalId) total = expense[m];
                else if (r.id == kDifferenceId) total = MoneySum(income[m]).subtract(expense[m].units());
                else continue;
                // Sums of whole cents: their units are whole cents too.
                const int64_t actualCents = UnitsToWholeCents(total.units());
                r.actual[m] = double(actualCents) / 100.0;
                r.balance[m] = double(actualCents - cents(r.budget[m].value_or(0))) / 100.0;
            } else if (r.actual[m] && r.budget[m]) {
                r.balance[m] = double(cents(*r.actual[m]) - cents(*r.budget[m])) / 100.0;
            }
        }
    }
    out = std::move(rows);
    return true;
}

void FillBudgetTreeTable(Dataset& table, const std::vector<BudgetTreeRow>& rows) {
    // The table is closed and redefined on every call, so no rows give an empty table. An empty
    // month leaves its field empty rather than 0.
    table.close();
    std::vector<engine::FieldDef> defs = {
        {"DetailID", FieldType::Integer, 0, false},
        {"HappenTypeNum", FieldType::Integer, 0, false},
        {"ParentHappenTypeNum", FieldType::Integer, 0, false},
        {"Type", FieldType::Integer, 0, false},
        {"OrderNum", FieldType::Integer, 0, false},
        {"HappenTypeName", FieldType::String, 120, false},
        {"Remark", FieldType::String, 200, false},
    };
    for (const char* prefix : {"BudgetValue", "RealValue", "Balance"})
        for (int m = 1; m <= 12; ++m) defs.push_back({monthField(prefix, m), FieldType::Currency, 0, false});
    table.setFieldDefs(std::move(defs));
    table.createDataSet();
    // Bound controls are switched off during the appends and back on once the cursor is on the
    // first row.
    table.disableControls();
    for (const BudgetTreeRow& r : rows) {
        table.append();
        table.field("DetailID").setAsInteger(r.detailId);
        table.field("HappenTypeNum").setAsInteger(r.id);
        table.field("ParentHappenTypeNum").setAsInteger(r.parent);
        table.field("Type").setAsInteger(r.type);
        table.field("OrderNum").setAsInteger(r.order);
        table.field("HappenTypeName").setAsString(r.name);
        table.field("Remark").setAsString(r.remark);
        for (int m = 1; m <= 12; ++m) {
            const size_t i = size_t(m - 1);
            if (r.budget[i]) table.field(monthField("BudgetValue", m)).setAsCurrency(*r.budget[i]);
            if (r.actual[i]) table.field(monthField("RealValue", m)).setAsCurrency(*r.actual[i]);
            if (r.balance[i]) table.field(monthField("Balance", m)).setAsCurrency(*r.balance[i]);
        }
        table.post();
    }
    table.first();
    table.enableControls();
}

}  // namespace pelmora::budgets
