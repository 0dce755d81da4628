#pragma once
// The printed reports of the accounts: the account list, an account's statement and its month
// totals. Each is built over the window's dataset as shown (its filter and order) and handed to
// the report preview by the window.

#include <QString>

#include "engine/dataset.h"
#include "reports/engine/report.h"

namespace pelmora::ledger {

// Letter, landscape, margins 6.35 mm: title "(" + user name + ")帐户列表", columns 序号, 帐号, 卡号,
// 户主姓名, 开户银行, 币种, 开户日期, 存款额, 余额, 备注; "合计:" with the sums of 存款额 and 余额;
// "打印日期：" and the date in the page footer.
reports::Report AccountListReport(engine::Dataset& accounts, const QString& userName);

// Letter, upright, margins 6.35 mm: "帐户收支明细" over 序号, 发生日期, 收支分类, 说明, 收入, 支出, 余额.
reports::Report AccountStatementReport(engine::Dataset& statement);

// A4: "帐户统计" over "序 号", 年份, 月份, 收入, 支出, "差 额"; "收入总计：", "支出总计：", "差额总计：";
// "第" n "页" and "共" m "页" in the page footer.
reports::Report AccountMonthTotalsReport(engine::Dataset& totals);

}  // namespace pelmora::ledger
