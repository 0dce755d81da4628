#pragma once
// The ledger window's printed reports: the list of the entries shown ("(user)收支明细") and the
// category report "收支分类汇总明细表"; the window hands them to the report preview.

#include <QString>
#include <memory>

#include "engine/dataset.h"
#include "reports/engine/report.h"

namespace pelmora::ledger {

// A4 upright, margins 6.35 mm: 序 号, 日  期, 类型, 说  明 (wrapped), 金  额, 收支分类 over the rows of
// the view in its order; "收入总计：", "支出总计：", "差额总计：" over Income, PayOut and banlance;
// "第" n "页" "共" m "页".
reports::Report LedgerReport(engine::Dataset& view, const QString& userName);

// The rows of the filter, each category named by its path ("A-->B"; a row whose category no
// longer exists keeps its Source), with Income, PayOut and banlance worked out from Money and
// Type, ordered by Source (letter case ignored) and RecordDate. Nothing is saved.
bool LoadCategoryReportRows(engine::Dataset& out, int userNum, const QString& filter);
// One group per Source: "分类名称：", "共" n "条", "合计金额：" Σ Money (income and payout alike).
reports::Report CategoryReport(engine::Dataset& rows);

}  // namespace pelmora::ledger
