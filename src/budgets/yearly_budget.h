#pragma once
// Yearly budgets: named plans for one year (BudgetManage, per user) with twelve monthly amounts
// per first-level income or expense category (BudgetDetail, scoped by BudgetID), kept beside
// three total rows, and compared month by month with the ledger.
//
// The rows of one budget form a tree: the income total "收入" (HappenTypeNum -1) over the income
// categories (parent -1, Type 1), the expense total "支出" (-2) over the expense categories
// (parent -2, Type 2), and the difference "差额" (0, Type -1). The totals (Type 0 and -1) are
// computed, never typed: for each month "收入" holds the sum of the income categories, "支出"
// that of the expense categories and "差额" their difference.

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::budgets {

inline constexpr char kBudgetManageTable[] = "BudgetManage";
inline constexpr char kBudgetDetailTable[] = "BudgetDetail";

// DO NOT CHANGE: stored in BudgetDetail rows.
inline constexpr int kIncomeTotalId = -1;    // HappenTypeNum of "收入"; parent of income rows
inline constexpr int kExpenseTotalId = -2;   // HappenTypeNum of "支出"; parent of expense rows
inline constexpr int kDifferenceId = 0;      // HappenTypeNum of "差额"
inline constexpr int kTotalParent = -99;     // ParentHappenTypeNum of the three total rows
inline constexpr int kTotalType = 0;         // Type of "收入" and "支出"
inline constexpr int kDifferenceType = -1;   // Type of "差额"
inline constexpr int kIncomeType = 1;        // Type of an income category row
inline constexpr int kExpenseType = 2;       // Type of an expense category row

// The years a budget may be for.
inline constexpr int kFirstBudgetYear = 2000;
inline constexpr int kLastBudgetYear = 2100;

using MonthAmounts = std::array<std::optional<double>, 12>;

// Only category rows (Type > 0) take typed amounts.
inline bool IsEditableBudgetRow(int type) { return type > 0; }

// "2024年年度预算".
QString DefaultBudgetTitle(int year);
// The warning for a header that cannot be stored, empty when it can: the year is required and
// must lie in kFirstBudgetYear..kLastBudgetYear.
QString BudgetHeaderProblem(const std::optional<int>& year);

// Appends the rows of a new budget to `detail`: the three total rows, then one row per
// first-level category of `categories` (the user's HappenType rows, in the view's order).
// Nothing is saved.
void BuildYearBudgetRows(engine::Dataset& detail, int budgetId, engine::Dataset& categories);

// Recomputes the total rows among the rows in the view of `detail` (one budget's rows) from its
// category rows, writing only the months whose value changes. Nothing is saved.
void RecalcYearBudgetTotals(engine::Dataset& detail);

// The budget headers of one user, in stored order.
class YearBudgetList {
public:
    // The rows carry their position as the calculated field RecID.
    explicit YearBudgetList(int userNum);
    // False when BudgetManage could not be read (reported); the rows are then closed.
    bool load();
    engine::Dataset& rows() { return rows_; }
    // Appends a header for the user, dated today (the clock seam), for the editor to fill.
    bool append();
    // Posts the header being edited and saves it after checking it; a refused header is
    // reported (BudgetHeaderProblem) and stays in the editor. False when refused or the save
    // failed (reported; the header stays to be saved again).
    bool postHeader();
    // Deletes the current budget with its amounts, after "您确信要删除当前记录吗？", in one unit
    // of work. False when the list is empty, the answer is not Yes or a write failed (reported;
    // the list is then loaded again as stored).
    bool removeCurrent();

private:
    int userNum_;
    engine::Dataset rows_;
};

// The amounts of one budget, for its amount editor.
class YearBudgetDetail {
public:
    YearBudgetDetail(int userNum, int budgetId) : userNum_(userNum), budgetId_(budgetId) {}
    // Loads the budget's rows; a budget without rows gets them built and saved. False when a
    // table could not be read (reported).
    bool load();
    engine::Dataset& rows() { return rows_; }
    int budgetId() const { return budgetId_; }
    // Sets the amounts of one category row (DetailID), recomputes the totals and saves. A total
    // row or an unknown id is refused (false, nothing changes). False when the save failed
    // (reported): the typed amounts stay, to be saved with the next change.
    bool setAmounts(int detailId, const MonthAmounts& amounts);
    // Brings the rows in line with the user's first-level categories: names refreshed, a row
    // added for each category without one, rows of categories that are no longer first-level
    // categories of the user deleted, the totals recomputed; then saves. False when a table
    // could not be read or the save failed (reported; the stored rows stay as they were).
    bool syncCategories();

private:
    int userNum_;
    int budgetId_;
    engine::Dataset rows_;
};

// One row of a budget as the trees show it.
struct BudgetTreeRow {
    int detailId = 0;
    int id = 0;  // HappenTypeNum
    int parent = 0;
    int type = 0;
    int order = 0;
    QString name;
    QString remark;
    MonthAmounts budget{};
    MonthAmounts actual{};
    MonthAmounts balance{};
};

// The rows of the view of `detail` in tree order: "收入" with the income rows (by OrderNum),
// "支出" with the expense rows, then "差额"; rows under no total come last.
std::vector<BudgetTreeRow> BudgetTree(engine::Dataset& detail);

// The yearly comparison of one budget with the user's ledger of `year`: per category row the
// actual amount of the category and everything below it in each month and the balance (actual −
// budget, empty when the month has no budget); the totals' actual amounts are the sums of their
// categories' and "差额" their difference. `progress` hears of three steps per row (step 1 to
// steps). False when a table could not be read (reported; `out` empty).
bool ComputeYearComparison(int userNum, int budgetId, int year, std::vector<BudgetTreeRow>& out,
                           const std::function<void(int step, int steps)>& progress = {});

// (Re)creates an in-memory table of tree rows: DetailID, HappenTypeNum, ParentHappenTypeNum,
// Type, OrderNum, HappenTypeName, Remark, and per
// month BudgetValue1…12, RealValue1…12 and Balance1…12. Never stored.
void FillBudgetTreeTable(engine::Dataset& table, const std::vector<BudgetTreeRow>& rows);

}  // namespace pelmora::budgets
