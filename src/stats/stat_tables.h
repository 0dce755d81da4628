#pragma once
// The tables the statistics windows show, filled from the computations of ledger_stats.h: the
// month table CDS_Stat, the category table CDS_TypeStat, the custom-field table dxMemStat, the
// year table CDS_YearStat and the month detail's rows CDS_Quorvex. Each Fill function (re)creates
// the dataset empty with its fields and appends one row per result in order; none is stored.

#include <vector>

#include "engine/dataset.h"
#include "stats/ledger_stats.h"

namespace pelmora::stats {

// The year table's twelve month fields, January first ("January", "February", "Mar", "April",
// "may", …, "December": these exact names).
const std::array<const char*, 12>& YearMonthFields();

// CDS_Stat: year, month, Income, PayOut, Title ("2008年3月"), Balance (empty for a month without
// ledger rows), RecordID (creation order); ordered by year and month.
void FillMonthStat(engine::Dataset& cds, const std::vector<MonthTotal>& months);

// CDS_TypeStat: RecordID, TypeName, Money, Percent, CustomField1…5 (only the shown ones carry
// values).
void FillCategoryStat(engine::Dataset& cds, const std::vector<CategoryTotal>& categories,
                      const CustomColumns& columns);

// dxMemStat: TypeName, CustomField1…5 (the shown ones), and RecId, the row's position.
void FillCustomFieldStat(engine::Dataset& mem, const std::vector<CategoryTotal>& categories,
                         const CustomColumns& columns);

// CDS_YearStat: RecordID, TypeName, the twelve month fields, IsShow (1/0), Total, and RecID, the
// row's position in the view. With `onlyShown`, the view is filtered on " IsShow=1 ".
void FillYearStat(engine::Dataset& cds, const std::vector<YearRow>& rows, bool onlyShown);
// The check box "不显示未发生的分类": filter " IsShow=1 " on or off.
void ShowOnlyBookedCategories(engine::Dataset& cds, bool onlyShown);

// The month detail: the user's ledger rows of the month (every kind), ordered by RecordDate and
// RecordID, with the calculated fields DetailIncome (Money of "收入" rows, else empty),
// DetailPayout (Money of the others, else empty), DetailBalance (+Money for "收入", −Money
// otherwise), RecID (position) and the lookup MemberName (MemberName of `members`' row whose
// RecordID is FamilyMemberNum). `members` must hold the user's FamilyMember rows and outlive
// `rows`. False, with `rows` closed, when the ledger could not be read.
bool LoadMonthDetail(engine::Dataset& rows, engine::Dataset& members, int userNum, int year, int month);
// "UserNum=user And RecordDate >= 'first day' And RecordDate <'first day of the next month'".
QString MonthDetailFilter(int userNum, int year, int month);

}  // namespace pelmora::stats
