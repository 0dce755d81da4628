#pragma once
// The monthly budget (table Budget, per user): one planned amount per first- and second-level
// income or expense category that applies to every month, edited in "预算设置" and compared with
// one month of the ledger in "预算执行情况".
//
// Rows follow the category tree: each first-level category of the user (ParentNodeID 0 or
// empty, in stored order) is directly followed by its children (in OrderNum order), whose names
// are indented by four blanks and who take their parent's OrderNum. Deeper categories get no row.
// The rows are shown in OrderNum, RecordID order, which keeps each parent before its children.

#include <QString>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::budgets {

inline constexpr char kBudgetTable[] = "Budget";
// What the setup grid and the execution grid show money with.
inline const QString kBudgetMoneyFormat = QStringLiteral(",0.00;-,0.00");

// Appends to `budget` the rows of the user's categories in `categories` (its view holds the
// user's HappenType rows in stored order), each with amount 0. Nothing is saved.
void BuildMonthlyBudgetRows(engine::Dataset& budget, engine::Dataset& categories, int userNum);

// The setup's rows of one user, edited in place and written only by save() or sync().
class MonthlyBudget {
public:
    // The rows carry their position as the calculated field RecID.
    explicit MonthlyBudget(int userNum);
    MonthlyBudget(const MonthlyBudget&) = delete;
    MonthlyBudget& operator=(const MonthlyBudget&) = delete;

    // Loads the user's rows; a user without any gets them built from his categories and saved.
    // False when a table could not be read (reported by LoadTable): the rows are then closed.
    bool load();
    engine::Dataset& rows() { return rows_; }

    // Posts a pending edit; true when anything is not saved yet.
    bool hasUnsavedChanges();
    // Writes the edits. False when the save failed (reported): the edits stay to be saved again.
    bool save();
    // Rebuilds the rows from the categories as they are now, every category that kept its id
    // keeping the amount shown for it (unsaved edits included; remarks are not carried over),
    // saves them and loads them again. False when a table could not be read or the save failed
    // (reported): the stored rows and the shown ones, edits included, stay as they were.
    bool sync();

private:
    int userNum_;
    engine::Dataset rows_;
};

// One row of the execution view.
struct ExecutionRow {
    QString name;
    double budget = 0;
    double actual = 0;
    double balance = 0;  // actual − budget
    QString ratio;       // "差额比例": balance × 100 / budget as "0.00" + "%"; empty for a budget of 0
    QString remark;
};

// "-60.00%" for a balance of -300 on a budget of 500; empty when the budget is 0.
QString BalanceRatioText(double balance, double budget);

// The execution of the user's monthly budget in one month: per Budget row (in the setup's
// order), the budget and the actual amount of its category, or of the category and everything
// below it when withSubcategories is set. False when a table could not be read (`out` empty).
bool ComputeMonthlyExecution(int userNum, int year, int month, bool withSubcategories,
                             std::vector<ExecutionRow>& out);

// (Re)creates the in-memory execution table: RecID (position), HappenTypeName, BudgetValue,
// RealValue, Balance, BalanceRate, Remark. Never stored.
void FillExecutionTable(engine::Dataset& table, const std::vector<ExecutionRow>& rows);

}  // namespace pelmora::budgets
