/*
 * Turns ledger and monthly-budget rows into per-category sums kept in ten-thousandths, then floors
 * the sum over a category list to cents. LedgerMonthSums::read filters the user's ledger rows by
 * date and sorts their money into category and month buckets. ActualSumOf adds those buckets for a
 * CategoryList in one month. BudgetAmounts::addRows collects budget values by category, and
 * BudgetSumOf adds them for a list the same way.
 */
#include "budgets/budget_amounts.h"

#include <optional>

#include "ledger/category_links.h"
#include "platform/dates.h"
#include "platform/format.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::budgets {

namespace {

// A cell of a numeric or date field as a number; none for null and texts.
std::optional<double> numberOf(const engine::Value& v) {
    // Floats are checked first and integers widened; null and text cells give nullopt, and callers
    // skip those rows.
    if (v.isFloat()) return v.floatValue();
    if (v.isInt()) return double(v.intValue());
    return std::nullopt;
}

}  // namespace

std::pair<QDate, QDate> MonthBounds(int year, int month) {
    const QDate first(year, month, 1);
    // Both dates come back invalid when the first day is not a real date; month 12 ends at January
    // of the following year through addMonths.
    if (!first.isValid()) return {};
    return {first, first.addMonths(1)};
}

std::vector<int> CategoryList(const ledger::CategoryLinks& links, int categoryId, bool withSubcategories) {
    // The category itself comes first; duplicates in descendants are not removed, so a repeated id
    // would be counted twice by the sum functions.
    std::vector<int> list{categoryId};
    if (withSubcategories) {
        const std::vector<int> below = links.descendants(categoryId);
        list.insert(list.end(), below.begin(), below.end());
    }
    return list;
}

bool LedgerMonthSums::read(int userNum, int year, int firstMonth, int lastMonth) {
    // Clearing first means a failed or empty read never leaves the sums of an earlier call behind.
    sums_.clear();
    year_ = year;
    const QDate start = MonthBounds(year, firstMonth).first;
    const QDate end = MonthBounds(year, lastMonth).second;
    // A bad or empty month range yields empty sums and still returns true.
    if (!start.isValid() || !end.isValid() || end <= start) return true;
    const QString filter = storage::UserFilter(userNum) +
                               QStringLiteral(" And RecordDate >= '%1' And RecordDate < '%2'")
                                   .arg(start.toString(QStringLiteral("yyyy-MM-dd")),
                                        end.toString(QStringLiteral("yyyy-MM-dd")));
    engine::Dataset ledger;
    if (!ui::LoadMatchingRows(ledger, kLedgerTable, filter)) return false;
    // An inactive dataset (no ledger in the file) is treated as empty, not as an error.
    if (!ledger.active()) return true;
    const int fDate = ledger.fieldIndex("RecordDate");
    const int fCategory = ledger.fieldIndex("HappenTypeNum");
    const int fMoney = ledger.fieldIndex("Money");
    if (fDate < 0 || fCategory < 0 || fMoney < 0) return true;
    const int rows = ledger.recordCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<double> category = numberOf(ledger.valueAt(r, fCategory));
        const std::optional<double> money = numberOf(ledger.valueAt(r, fMoney));
        const std::optional<double> date = numberOf(ledger.valueAt(r, fDate));
        if (!category || !money || !date) continue;
        const QDate day = DayNumberToDate(*date);
        // The query already limits the dates; this check also drops rows whose stored number is
        // not a date or falls in another year.
        if (!day.isValid() || day.year() != year) continue;
        // The first row of a category creates its twelve month buckets at zero.
        auto& months = sums_.try_emplace(int(*category)).first->second;
        months[size_t(day.month() - 1)].addMoney(*money);
    }
    return true;
}

int64_t LedgerMonthSums::units(int categoryId, int month) const {
    if (month < 1 || month > 12) return 0;
    const auto it = sums_.find(categoryId);
    return it == sums_.end() ? 0 : it->second[size_t(month - 1)].units();
}

double ActualSumOf(const LedgerMonthSums& sums, const std::vector<int>& categories, int month) {
    MoneySum total;
    for (int id : categories) total.add(sums.units(id, month));
    // Flooring once after adding keeps rounding from adding up: two categories of 50050 units each
    // make 100100 units, which is 10.01.
    return UnitsFloorCents(total.units());
}

// Rows are added to what is already held, so calling this twice on the same dataset counts every
// row twice.
void BudgetAmounts::addRows(engine::Dataset& budget) {
    if (!budget.active()) return;
    const int fCategory = budget.fieldIndex("HappenTypeNum");
    const int fValue = budget.fieldIndex("BudgetValue");
    if (fCategory < 0 || fValue < 0) return;
    const int rows = budget.recordCount();
    for (int r = 0; r < rows; ++r) {
        const std::optional<double> category = numberOf(budget.valueAt(r, fCategory));
        const std::optional<double> value = numberOf(budget.valueAt(r, fValue));
        if (category && value) units_[int(*category)].addMoney(*value);
    }
}

int64_t BudgetAmounts::units(int categoryId) const {
    const auto it = units_.find(categoryId);
    return it == units_.end() ? 0 : it->second.units();
}

double BudgetSumOf(const BudgetAmounts& amounts, const std::vector<int>& categories) {
    MoneySum total;
    for (int id : categories) total.add(amounts.units(id));
    return UnitsFloorCents(total.units());
}

}  // namespace pelmora::budgets
