/*
 * Builds the printable definitions of the account list, one account's statement and its month
 * totals, each a reports::Report over a dataset the caller passes in. Each builder sets the title
 * and page, lays out headers and fields through AddTitledColumns, adds any summary band and page
 * footer, and finally points the report's data at a DatasetSource over that dataset. Summary
 * totals are placed by x position, so in the list report they depend on the column widths listed
 * above them.
 */
#include "ledger/account_reports.h"

#include <memory>

#include "ledger/report_parts.h"

namespace pelmora::ledger {

using reports::Align;
using reports::Column;
using reports::Report;
using reports::SystemVariable;
using reports::TotalKind;

namespace {

// Amount format shared by the list's 存款额 and 余额 columns and by the summary totals of both the list
// and the month totals, whose own columns use "0.00;-0.00" instead.
const QString kAmount = QStringLiteral(",0.00;-,0.00");

}  // namespace

Report AccountListReport(engine::Dataset& accounts, const QString& userName) {
    Report r;
    r.title = QStringLiteral("(") + userName + QStringLiteral(")帐户列表");
    r.page = {reports::Paper::Letter, reports::Orientation::Landscape, reports::Margins::all(kQuarterInch)};
    const std::vector<Column> columns = {
        {QStringLiteral("序号"), 12, QStringLiteral("RecID"), {}, Align::Center},
        {QStringLiteral("帐号"), 30, QStringLiteral("Account")},
        {QStringLiteral("卡号"), 30, QStringLiteral("CardID")},
        {QStringLiteral("户主姓名"), 20, QStringLiteral("PersonName")},
        {QStringLiteral("开户银行"), 30, QStringLiteral("BankName")},
        {QStringLiteral("币种"), 14, QStringLiteral("MoneyType")},
        {QStringLiteral("开户日期"), 22, QStringLiteral("OpenAccountDate"), QStringLiteral("yyyy-MM-dd"), Align::Center},
        {QStringLiteral("存款额"), 25, QStringLiteral("Money"), kAmount, Align::Right},
        {QStringLiteral("余额"), 25, QStringLiteral("Balance"), kAmount, Align::Right},
        Column{QStringLiteral("备注"), 55, QStringLiteral("Remark")}.wrapped(),
    };
    AddTitledColumns(r, columns);
    const double width = ColumnsWidth(columns);
    r.summary.height = 7;
    r.summary.label({0, 1, 60, 5}, QStringLiteral("合计:")).bold();
    // Left edge of 存款额, found from the right: the total width less 备注 (55) and the two 25-wide
    // amount columns. If ColumnsWidth adds up the widths above, that is 263 − 55 − 50 = 158 =
    // 12+30+30+20+30+14+22, so the two totals land under 存款额 and 余额; changing the width of 存款额, 余额
    // or 备注 means changing these constants too.
    const double moneyX = width - 55 - 50;
    r.summary.total({moneyX, 1, 25, 5}, QStringLiteral("Money"), TotalKind::Sum, kAmount).right();
    r.summary.total({moneyX + 25, 1, 25, 5}, QStringLiteral("Balance"), TotalKind::Sum, kAmount).right();
    r.pageFooter.height = 7;
    r.pageFooter.label({0, 1, 25, 5}, QStringLiteral("打印日期："));
    r.pageFooter.system({25, 1, 40, 5}, SystemVariable::PrintDate);
    r.data = std::make_shared<reports::DatasetSource>(accounts);
    return r;
}

// Only the title and the columns are printed: there is no summary band and no page footer.
Report AccountStatementReport(engine::Dataset& statement) {
    Report r;
    r.title = QStringLiteral("帐户收支明细");
    r.page = {reports::Paper::Letter, reports::Orientation::Portrait, reports::Margins::all(kQuarterInch)};
    const std::vector<Column> columns = {
        {QStringLiteral("序号"), 12, QStringLiteral("RowNO"), {}, Align::Center},
        {QStringLiteral("发生日期"), 22, QStringLiteral("DependDate"), QStringLiteral("yyyy-MM-dd"), Align::Center},
        {QStringLiteral("收支分类"), 28, QStringLiteral("Source")},
        Column{QStringLiteral("说明"), 60, QStringLiteral("Remark")}.wrapped(),
        {QStringLiteral("收入"), 22, QStringLiteral("Income"), QStringLiteral("0.00;-0.00"), Align::Right},
        {QStringLiteral("支出"), 22, QStringLiteral("Payout"), QStringLiteral("0.00;-0.00"), Align::Right},
        {QStringLiteral("余额"), 24, QStringLiteral("Balance"), QStringLiteral("0.00;-0.00"), Align::Right},
    };
    AddTitledColumns(r, columns);
    r.data = std::make_shared<reports::DatasetSource>(statement);
    return r;
}

Report AccountMonthTotalsReport(engine::Dataset& totals) {
    Report r;
    r.title = QStringLiteral("帐户统计");
    // Default margins, unlike the quarter-inch margins of the two Letter reports.
    r.page = {reports::Paper::A4, reports::Orientation::Portrait, reports::Margins{}};
    const QString amount = QStringLiteral("0.00;-0.00");
    const std::vector<Column> columns = {
        {QStringLiteral("序 号"), 15, QStringLiteral("RecId"), {}, Align::Center},
        {QStringLiteral("年份"), 20, QStringLiteral("StatYear"), {}, Align::Center},
        {QStringLiteral("月份"), 15, QStringLiteral("StatMonth"), {}, Align::Center},
        {QStringLiteral("收入"), 35, QStringLiteral("Income"), amount, Align::Right},
        {QStringLiteral("支出"), 35, QStringLiteral("Payout"), amount, Align::Right},
        {QStringLiteral("差 额"), 35, QStringLiteral("Balance"), amount, Align::Right},
    };
    AddTitledColumns(r, columns);
    r.summary.height = 8;
    const std::pair<const char*, QString> sums[] = {{"Income", QStringLiteral("收入总计：")},
                                                    {"Payout", QStringLiteral("支出总计：")},
                                                    {"Balance", QStringLiteral("差额总计：")}};
    // Each label and total pair takes 22 + 30 units, and the next pair starts 55 further on, so
    // the pairs sit at x 0, 55 and 110, not under the 收入, 支出 and 差 额 columns.
    double x = 0;
    for (const auto& [field, caption] : sums) {
        r.summary.label({x, 2, 22, 5}, caption);
        r.summary.total({x + 22, 2, 30, 5}, QString::fromLatin1(field), TotalKind::Sum, kAmount);
        x += 55;
    }
    // Page numbers go in the footer here, where the list report prints the print date.
    AddPageNumbers(r.pageFooter);
    r.data = std::make_shared<reports::DatasetSource>(totals);
    return r;
}

}  // namespace pelmora::ledger
