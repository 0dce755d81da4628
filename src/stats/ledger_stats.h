#pragma once
// The statistics over the current user's ledger (table Quorvex), as plain functions: the month
// table of the monthly statistics, the category table of the category and custom-field summaries,
// the year table by category and month, and the filter texts they load the ledger with.
//
// Every computation only reads tables. Sums are kept in whole ten-thousandths (the ledger's
// currency precision), so adding many amounts never drifts; a sum past what they can hold stays
// at the end of the range (MoneySum) instead of wrapping round. A ledger table that cannot be read
// has been reported by LoadTable ("文件打开出错!"); the computation then returns false and leaves
// its result empty, and the windows show nothing rather than an empty table that would read as
// "no entries".

#include <QDate>
#include <QString>
#include <array>
#include <vector>

#include "engine/dataset.h"

namespace pelmora::stats {

inline const QString kIncomeType = QStringLiteral("收入");
inline const QString kPayoutType = QStringLiteral("支出");

// ---------------------------------------------------------------- month texts

// The first day of the month that a six-character text names ("200801": January 2008); an
// invalid date for anything else.
QDate MonthOfText(const QString& yearMonth);
// "2008年3月": the year and month without leading zeros.
QString MonthTitle(int year, int month);
// The chart title line of a month range: "2008年01月至2008年12月收支分析图" from the texts
// "200801" and "200812" (their year and two month digits as they are written).
QString MonthRangeTitle(const QString& first, const QString& last);
// "yyyy-MM-dd".
QString FilterDate(const QDate& day);

// ---------------------------------------------------------------- monthly statistics

struct MonthTotal {
    int year = 0;
    int month = 0;
    double income = 0;
    double payout = 0;
    bool booked = false;  // the month has at least one ledger row; its difference is shown
    double balance() const { return income - payout; }
};

// One month per calendar month from the month of `start` to the month before `end` (the first
// day of the month after the last), in order, with zero sums. None when that month lies before
// the first.
std::vector<MonthTotal> SeedMonths(const QDate& start, const QDate& end);

// "RecordDate >= 'start' and RecordDate<'end' And UserNum=user".
QString MonthRangeFilter(const QDate& start, const QDate& end, int userNum);

// Adds each row of the ledger's view to its month: Money to the income when Type is exactly
// "收入", to the payout otherwise (every row kind counts, the opening row included). Rows of a
// month outside `months` are skipped.
void AddToMonths(engine::Dataset& ledger, std::vector<MonthTotal>& months);

// The month table of the user's rows dated start ≤ RecordDate < end. False when the ledger could
// not be read (`out` is then empty).
bool ComputeMonthTotals(int userNum, const QDate& start, const QDate& end, std::vector<MonthTotal>& out);

// ---------------------------------------------------------------- custom fields

// How the five custom fields of the ledger rows are summed and shown, from the user's CustomSet
// row: a field is shown when its flag is 1 and its kind is 2 (number); its caption is its name.
// Without a row, all five are shown under "自定义字段一" … "自定义字段五", without footer sums,
// and summed as numbers.
struct CustomColumns {
    bool hasSettings = false;
    std::array<bool, 5> shown{true, true, true, true, true};
    std::array<QString, 5> captions{};
    // The footer sums the column (only with settings).
    std::array<bool, 5> footerSum{};
    int shownCount() const;
};
CustomColumns DefaultCustomColumns();
// Reads the user's CustomSet row. A missing or unreadable table counts as no row.
CustomColumns ReadCustomColumns(int userNum);

// A custom-field text as a number: trimmed; empty or not a number gives 0. Thousands separators
// are not numbers here ("1,000" gives 0), as the classic conversion read them.
double CustomFieldNumber(const QString& text);

// ---------------------------------------------------------------- category summaries

struct CategoryTotal {
    QString name;  // the ledger rows' Source
    double money = 0;
    std::array<double, 5> custom{};
    QString percent;  // "%10.2f%" of the total; empty when the total is 0 or less, or past the
                      // range of amounts (a sum that cannot be held stays at its end)
};

// The kept ledger filter with the opening row excluded and the direction chosen:
// filter + " And RecordType<>2 And Type='收入'" for type 0, "…Type='支出'" otherwise.
QString CategoryFilter(const QString& kept, int type);
// "分类汇总情况(收入)" for type 0, "分类汇总情况(支出)" otherwise.
QString CategoryTitle(int type);
// The month mode's filter: "UserNum=user And RecordDate >= 'first day' And RecordDate <'first
// day of the next month'", then " And FamilyMemberNum = id " when a member is chosen (id > 0).
QString MonthCategoryFilter(int userNum, int year, int month, int memberId);
// Format("%10.2f", money / total × 100) + "%".
QString PercentText(double money, double total);

// Totals the ledger's view per Source (exact match, first appearance first): Money, and the
// shown custom fields parsed by CustomFieldNumber. Then the percentages when the total is > 0.
std::vector<CategoryTotal> TotalByCategory(engine::Dataset& ledger, const CustomColumns& columns);
// Loads the ledger with the filter text as given and totals it. False when it could not be read.
bool ComputeCategoryTotals(const QString& filter, const CustomColumns& columns,
                           std::vector<CategoryTotal>& out);

// ---------------------------------------------------------------- year table

// The type list of the year table: both directions, income only or payout only.
enum class YearType { Both, Income, Payout };

struct YearRow {
    QString name;
    std::array<double, 12> months{};
    // The month has at least one entry: its field shows a sum, 0.00 when the entries cancel
    // out; a month without entries stays empty.
    std::array<bool, 12> booked{};
    double total = 0;
    bool shown = true;  // false when |total| < 0.001 (hidden while "不显示未发生的分类" is ticked)
};

// The year table of the user: one row per category of the chosen directions (income categories
// first, each in the table's order, every level), then every row's entries of the year added
// signed (income +, anything else −) to the first row named like its Source, a row of its own
// appended for a Source no row carries; then the totals and the shown flags. With a type chosen
// only the entries of that Type are read. False when a table could not be read.
bool ComputeYearTable(int userNum, int year, YearType type, std::vector<YearRow>& out);

}  // namespace pelmora::stats
