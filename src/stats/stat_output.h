#pragma once
// What the statistics windows hand to the export procedure and to the report preview: the sheet
// layouts of their spreadsheet exports and their printed reports, built over the window's table.

#include <QString>

#include "engine/dataset.h"
#include "reports/engine/report.h"
#include "spreadsheets/sheet_export.h"
#include "stats/ledger_stats.h"

namespace pelmora::stats {

// How the statistics show an amount in their grids, sheets and reports: two decimals, a minus
// sign before a negative one.
inline const QString kAmountFormat = QStringLiteral("0.00;-0.00");

// "月收支情况": title "个人收支明细" merged over A1:G1; 序号, 年份, 月份, 收入, 支出, 差额 (widths 6, then 13; the
// amounts in the money format) over CDS_Stat.
spreadsheets::SheetLayout MonthStatSheet();
// "分类汇总情况": title "分类汇总情况"; 序号 (6), 收支分类, 金额 (money format), 百分比, then each
// shown custom field under its caption (13 each) over CDS_TypeStat.
spreadsheets::SheetLayout CategoryStatSheet(const CustomColumns& columns);
// "个人收支明细": title "月收支明细"; 序号, 发生日期, 收支分类, 说明, 收入, 支出, 结余, 人员 over the
// month detail's rows; Money under 收入 or 支出 by Type, the running balance under 结余.
spreadsheets::SheetLayout MonthDetailSheet();
// "年度收支分类汇总": title "年度收支分类汇总"; 序号, 收支分类, 一月 … 十二月, 总计, without number
// formats, over the rows of CDS_YearStat's view.
spreadsheets::SheetLayout YearStatSheet();

// "月分类汇总情况" (A4 upright): 序 号, 收支分类, 金额, 百分比; "合计：" with the sum of Money;
// "共 n 页 第 m 页".
reports::Report MonthCategoryReport(engine::Dataset& categories);
// "<year>年<month>月收支明细表" (A4 upright) over the month detail's rows: 序号, 日  期, 收支分类,
// 说  明, 收 入, 支 出, 余 额 (the ledger's running balance), 人 员; "合计" with the income and
// payout sums, "差额合计：", "制表人：" with the user's name, "打印日期：".
reports::Report MonthDetailReport(engine::Dataset& rows, int year, int month, const QString& userName);

}  // namespace pelmora::stats
