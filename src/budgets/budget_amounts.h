#pragma once
// What the monthly and yearly budgets compare: the actual amount of a list of categories in one
// month of the ledger (Quorvex), and the sum of the monthly budget's amounts of such a list.
//
// A category list is a category's id, followed by the ids of every category below it when the
// sub-categories count. Sums are kept in whole ten-thousandths (MoneySum) and floored once to
// whole cents, floor(sum × 100) / 100 (platform/format.h): 12.345 + 0.004 is 12.34, never 12.35;
// 1.15 stays 1.15 and a sum over no rows is 0.
// Month bounds are dates: from the first day of the month up to, not including, the first day
// of the next month (December runs to 1 January of the next year).

#include <QDate>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dataset.h"
#include "platform/format.h"

namespace pelmora::ledger {
class CategoryLinks;
}

namespace pelmora::budgets {

inline constexpr char kLedgerTable[] = "Quorvex";
inline constexpr char kCategoryTable[] = "HappenType";

// The first day of the month and the first day of the month after it. Invalid dates for a
// month outside 1..12 or a year outside the calendar.
std::pair<QDate, QDate> MonthBounds(int year, int month);

// The category's id, then its descendants (depth first) when withSubcategories is set.
std::vector<int> CategoryList(const ledger::CategoryLinks& links, int categoryId, bool withSubcategories);

// The user's ledger money of the months of one year, by category and month, every row counted
// whatever its Type (income and payout alike) and kind.
class LedgerMonthSums {
public:
    // Reads the user's rows dated from the first day of firstMonth up to the first day of the
    // month after lastMonth (1 <= firstMonth <= lastMonth <= 12). False when the ledger could not
    // be read (LoadTable has reported it); the sums are then empty. A data file without a ledger
    // gives empty sums and true.
    bool read(int userNum, int year, int firstMonth = 1, int lastMonth = 12);
    // Ten-thousandths of one category in one month (1..12); 0 when it has no rows.
    int64_t units(int categoryId, int month) const;
    int year() const { return year_; }

private:
    int year_ = 0;
    std::unordered_map<int, std::array<MoneySum, 12>> sums_;
};

// The actual amount of the list's categories in the month: the sum of their ledger money,
// floored to whole cents. Both the monthly execution and the yearly comparison use it.
double ActualSumOf(const LedgerMonthSums& sums, const std::vector<int>& categories, int month);

// The monthly budget's amounts (Budget.BudgetValue) of the user's rows by category, summed when
// a category has several rows.
class BudgetAmounts {
public:
    // Adds every row of the dataset's view.
    void addRows(engine::Dataset& budget);
    int64_t units(int categoryId) const;

private:
    std::unordered_map<int, MoneySum> units_;
};

// The budget of the list's categories: the sum of their amounts, floored to whole cents.
double BudgetSumOf(const BudgetAmounts& amounts, const std::vector<int>& categories);

}  // namespace pelmora::budgets
