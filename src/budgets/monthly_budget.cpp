/*
 * Keeps one budget row per category for a user and compares it with a month of the ledger. load
 * reads the user's rows in OrderNum, RecordID order. When there are none, it builds them from the
 * category table, each top-level category followed by its indented children, and stores them. sync
 * rebuilds the rows from the current categories, carrying each amount across by category id, then
 * reloads. ComputeMonthlyExecution sums budget and ledger amounts over each row's category list,
 * and FillExecutionTable copies the result into an in-memory table for display.
 */
#include "budgets/monthly_budget.h"

#include <algorithm>
#include <unordered_map>

#include "budgets/budget_amounts.h"
#include "ledger/category_links.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::budgets {

using engine::Dataset;
using engine::FieldType;
using engine::Value;

namespace {

// Prefixed to subcategory names when rows are built, and stored as part of HappenTypeName.
const QString kSubcategoryIndent = QStringLiteral("    ");
constexpr char kRowOrder[] = "OrderNum;RecordID";

using storage::UserFilter;

struct Category {
    int id = 0;
    int parent = 0;
    int order = 0;
    QString name;
    QString type;
};

// The user's categories in the view's order.
std::vector<Category> readCategories(Dataset& categories) {
    std::vector<Category> out;
    if (!categories.active()) return out;
    for (categories.first(); !categories.eof(); categories.next()) {
        Category c;
        c.id = categories.field("RecordID").asInteger();
        c.parent = categories.field("ParentNodeID").asInteger();
        c.order = categories.field("OrderNum").asInteger();
        c.name = categories.field("TypeName").asString();
        c.type = categories.field("Type").asString();
        out.push_back(std::move(c));
    }
    return out;
}

// Appends and posts one row with amount 0 and no remark; it reaches the table only when the caller
// saves.
void appendRow(Dataset& budget, int userNum, const Category& c, const QString& name, int order) {
    budget.append();
    budget.field("UserNum").setAsInteger(userNum);
    budget.field("Type").setAsString(c.type);
    budget.field("HappenTypeNum").setAsInteger(c.id);
    budget.field("HappenTypeName").setAsString(name);
    budget.field("BudgetValue").setAsCurrency(0);
    budget.field("OrderNum").setAsInteger(order);
    budget.post();
}

bool loadUserRows(Dataset& rows, int userNum) {
    if (!ui::LoadTable(rows, kBudgetTable, UserFilter(userNum)) || !rows.active()) return false;
    rows.setIndexFieldNames(kRowOrder);
    return true;
}

bool loadCategories(Dataset& categories, int userNum) {
    return ui::LoadTable(categories, kCategoryTable, UserFilter(userNum));
}

}  // namespace

void BuildMonthlyBudgetRows(Dataset& budget, Dataset& categories, int userNum) {
    const std::vector<Category> all = readCategories(categories);
    std::unordered_map<int, std::vector<const Category*>> children;
    // Only children of top-level categories are ever emitted; a category whose parent is itself a
    // child, or whose parent id matches no category, gets no row.
    for (const Category& c : all)
        if (c.parent != 0) children[c.parent].push_back(&c);
    for (auto& [parent, list] : children)
        std::stable_sort(list.begin(), list.end(),
                         [](const Category* a, const Category* b) { return a->order < b->order; });
    // Children are stored with their parent's OrderNum. A top category with order 3 and children
    // with orders 2 and 1 gives three rows, all with OrderNum 3, appended as parent, order-1
    // child, order-2 child; the stable sort keeps equal orders in the view's order.
    for (const Category& top : all) {
        if (top.parent != 0) continue;
        appendRow(budget, userNum, top, top.name, top.order);
        const auto it = children.find(top.id);
        if (it == children.end()) continue;
        for (const Category* child : it->second)
            appendRow(budget, userNum, *child, kSubcategoryIndent + child->name, top.order);
    }
}

// ---------------------------------------------------------------- setup

MonthlyBudget::MonthlyBudget(int userNum) : userNum_(userNum) {
    rows_.addCalculatedField("RecID", FieldType::Integer);
    // RecID is the row's record number, computed with the other calculated fields.
    rows_.setOnCalcFields([](Dataset& ds) { ds.field("RecID").setAsInteger(ds.recNo()); });
}

bool MonthlyBudget::load() {
    // On failure rows_ is closed, so later active() checks in hasUnsavedChanges, save and sync
    // return false.
    if (!loadUserRows(rows_, userNum_)) {
        rows_.close();
        return false;
    }
    // Existing rows are used as stored; categories added later appear only through sync.
    if (!rows_.isEmpty()) return true;
    Dataset categories;
    if (!loadCategories(categories, userNum_)) return false;
    BuildMonthlyBudgetRows(rows_, categories, userNum_);
    // Rows that could not be stored (reported) are not shown as the budget.
    if (!ui::SaveTable(rows_, kBudgetTable)) storage::DiscardUnsaved(rows_, kBudgetTable);
    rows_.first();
    return true;
}

bool MonthlyBudget::hasUnsavedChanges() {
    if (!rows_.active()) return false;
    rows_.postOrDrop();
    return rows_.hasChanges();
}

bool MonthlyBudget::save() {
    if (!rows_.active()) return false;
    rows_.postOrDrop();
    return ui::SaveTable(rows_, kBudgetTable);
}

bool MonthlyBudget::sync() {
    // Amounts survive by category id: rows whose category is gone are dropped, new categories
    // start at 0 and every remark is lost. The new rows are built in a separate dataset, so rows_
    // keeps the old rows if loading or saving fails.
    if (!rows_.active()) return false;
    rows_.postOrDrop();
    // The amounts shown, by category; remarks are not carried over.
    std::unordered_map<int, Value> kept;
    const int fCategory = rows_.fieldIndex("HappenTypeNum");
    const int fAmount = rows_.fieldIndex("BudgetValue");
    // Walking from the last row back means each earlier row overwrites a later one in kept.
    for (int r = rows_.recordCount() - 1; r >= 0; --r) {
        const Value category = rows_.valueAt(r, fCategory);
        if (category.isNull()) continue;
        // The first row of a category wins, as a lookup in the grid finds it.
        kept[int(category.intValue())] = rows_.valueAt(r, fAmount);
    }

    Dataset categories;
    Dataset rebuilt;
    if (!loadCategories(categories, userNum_) || !loadUserRows(rebuilt, userNum_)) return false;
    rebuilt.deleteRowsWhere(nullptr);
    BuildMonthlyBudgetRows(rebuilt, categories, userNum_);
    for (rebuilt.first(); !rebuilt.eof(); rebuilt.next()) {
        const auto it = kept.find(rebuilt.field("HappenTypeNum").asInteger());
        if (it == kept.end()) continue;
        rebuilt.edit();
        // The amount is copied as a Value, so a null amount stays null.
        rebuilt.field("BudgetValue").setValue(it->second);
        rebuilt.post();
    }
    if (!ui::SaveTable(rebuilt, kBudgetTable)) return false;
    return loadUserRows(rows_, userNum_);
}

// ---------------------------------------------------------------- execution

QString BalanceRatioText(double balance, double budget) {
    // A zero budget gives empty text instead of a division. With budget 200 and balance -50, -50 *
    // 100 / 200 = -25, shown as "-25.00%".
    if (budget == 0) return QString();
    return FormatFloat(QStringLiteral("0.00"), balance * 100 / budget) + QStringLiteral("%");
}

bool ComputeMonthlyExecution(int userNum, int year, int month, bool withSubcategories,
                             std::vector<ExecutionRow>& out) {
    // Cleared first, so a false return always leaves out empty.
    out.clear();
    Dataset budget;
    if (!loadUserRows(budget, userNum)) return false;
    BudgetAmounts amounts;
    amounts.addRows(budget);
    ledger::CategoryLinks links;
    // The category links are read only when subcategories are wanted; otherwise CategoryList
    // receives them unloaded.
    if (withSubcategories && !links.load()) return false;
    LedgerMonthSums sums;
    // The ledger is read for a single month, as the range from month to month.
    if (!sums.read(userNum, year, month, month)) return false;

    const int fCategory = budget.fieldIndex("HappenTypeNum");
    const int fName = budget.fieldIndex("HappenTypeName");
    const int fRemark = budget.fieldIndex("Remark");
    out.reserve(size_t(budget.recordCount()));
    for (budget.first(); !budget.eof(); budget.next()) {
        ExecutionRow row;
        row.name = budget.fieldAt(fName).asString();
        row.remark = budget.fieldAt(fRemark).asString();
        const std::vector<int> list = CategoryList(links, budget.fieldAt(fCategory).asInteger(), withSubcategories);
        row.budget = BudgetSumOf(amounts, list);
        row.actual = ActualSumOf(sums, list, month);
        // Balance is actual minus budget: a budget of 200 and an actual of 150 give -50.
        row.balance = RoundTo(row.actual - row.budget, 2);
        row.ratio = BalanceRatioText(row.balance, row.budget);
        out.push_back(std::move(row));
    }
    return true;
}

void FillExecutionTable(Dataset& table, const std::vector<ExecutionRow>& rows) {
    // Closes and redefines the table on each call, so no rows from an earlier fill remain.
    table.close();
    table.setFieldDefs({
        {"RecID", FieldType::Integer, 0, false},
        {"HappenTypeName", FieldType::String, 100, false},
        {"BudgetValue", FieldType::Currency, 0, false},
        {"RealValue", FieldType::Currency, 0, false},
        {"Balance", FieldType::Currency, 0, false},
        {"BalanceRate", FieldType::String, 30, false},
        {"Remark", FieldType::String, 200, false},
    });
    table.createDataSet();
    table.disableControls();
    int position = 0;
    for (const ExecutionRow& r : rows) {
        table.append();
        table.field("RecID").setAsInteger(++position);
        table.field("HappenTypeName").setAsString(r.name);
        table.field("BudgetValue").setAsCurrency(r.budget);
        table.field("RealValue").setAsCurrency(r.actual);
        table.field("Balance").setAsCurrency(r.balance);
        table.field("BalanceRate").setAsString(r.ratio);
        table.field("Remark").setAsString(r.remark);
        table.post();
    }
    table.first();
    table.enableControls();
}

}  // namespace pelmora::budgets
