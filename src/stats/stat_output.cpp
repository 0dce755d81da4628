/*
 * Describes the statistics' outputs as data without reading any rows. Each SheetLayout function
 * lists a sheet's caption, merged title and columns, with their widths, source fields and cell
 * kinds, for the export. Each Report function lays out a printed report over a dataset the caller
 * passes by reference. The field names used here match those the Fill functions and
 * LoadMonthDetail give the datasets: RecordID, TypeName, Money, Percent, CustomField1 to 5, the
 * YearMonthFields names, RecID and the Detail fields.
 */
#include "stats/stat_output.h"

#include <memory>
#include <string>

#include "ledger/report_parts.h"
#include "stats/stat_tables.h"

namespace pelmora::stats {

using spreadsheets::CellType;
using spreadsheets::ExportCell;
using spreadsheets::ExportColumn;
using reports::Align;
using reports::Column;
using reports::Report;
using reports::SystemVariable;
using reports::TotalKind;

namespace {

// The page title at 16 points over the ruled columns, and "共 n 页 第 m 页" in the page footer.
void addTitleAndColumns(Report& r, const std::vector<Column>& columns) {
    ledger::AddTitledColumns(r, columns);
    r.pageHeader.items.front().size(16);
    r.pageFooter.height = 7;
    // The page counter's box starts at the left edge and is as wide as all columns together. For
    // example, it is 20+70+50+40 = 180 in the month category report, so centring puts it under the
    // middle of the table.
    r.pageFooter.system({0, 1, ledger::ColumnsWidth(columns), 5}, SystemVariable::PagesThenPage).center();
}

}  // namespace

spreadsheets::SheetLayout MonthStatSheet() {
    spreadsheets::SheetLayout s;
    s.caption = QStringLiteral("月收支情况");
    s.title = QStringLiteral("个人收支明细");
    s.titleColumns = 7;  // A1:G1, one column beyond 差额
    s.columns = {
        {QStringLiteral("序号"), 6, "RecordID", CellType::Auto},
        {QStringLiteral("年份"), 13, "year", CellType::Auto},
        {QStringLiteral("月份"), 13, "month", CellType::Auto},
        {QStringLiteral("收入"), 13, "Income", CellType::Money},
        {QStringLiteral("支出"), 13, "PayOut", CellType::Money},
        {QStringLiteral("差额"), 13, "Balance", CellType::Money},
    };
    return s;
}

spreadsheets::SheetLayout CategoryStatSheet(const CustomColumns& columns) {
    spreadsheets::SheetLayout s;
    s.caption = s.title = QStringLiteral("分类汇总情况");
    s.columns = {
        {QStringLiteral("序号"), 6, "RecordID", CellType::Auto},
        {QStringLiteral("收支分类"), 13, "TypeName", CellType::Text},
        {QStringLiteral("金额"), 13, "Money", CellType::Money},
        {QStringLiteral("百分比"), 13, "Percent", CellType::Text},
    };
    // Custom columns follow the four fixed ones in field order. With fields two and four hidden,
    // for example, the sheet gets CustomField1, 3 and 5 under their captions.
    for (size_t i = 0; i < 5; ++i)
        if (columns.shown[i])
            s.columns.push_back({columns.captions[i], 13, "CustomField" + std::to_string(i + 1), CellType::Auto});
    return s;
}

spreadsheets::SheetLayout MonthDetailSheet() {
    spreadsheets::SheetLayout s;
    s.caption = QStringLiteral("个人收支明细");
    s.title = QStringLiteral("月收支明细");
    // moneyWhen builds a cell function for one direction. The 收入 column takes Money only on rows
    // whose Type is exactly 收入, and the 支出 column takes it on every other row. A null Money leaves
    // the cell empty. Both columns name Money as their field; this function decides which one gets
    // the value.
    auto moneyWhen = [](bool income) {
        return [income](engine::Dataset& ds) {
            const bool isIncome = ds.field("Type").asString() == kIncomeType;
            const engine::Field money = ds.field("Money");
            if (isIncome != income || money.isNull()) return ExportCell::empty();
            return ExportCell::fromNumber(money.asFloat());
        };
    };
    s.columns = {
        {QStringLiteral("序号"), 6, "RecID", CellType::Auto},
        {QStringLiteral("发生日期"), 12.63, "RecordDate", CellType::Auto},
        {QStringLiteral("收支分类"), 13, "Source", CellType::Text},
        {QStringLiteral("说明"), 35, "Remark", CellType::Text},
        {QStringLiteral("收入"), 12.63, "Money", CellType::Money, {}, true, moneyWhen(true)},
        {QStringLiteral("支出"), 12.63, "Money", CellType::Money, {}, true, moneyWhen(false)},
        {QStringLiteral("结余"), 12.63, "RealBalance", CellType::Money},
        {QStringLiteral("人员"), 12.63, "MemberName", CellType::Text},
    };
    return s;
}

spreadsheets::SheetLayout YearStatSheet() {
    spreadsheets::SheetLayout s;
    s.caption = s.title = QStringLiteral("年度收支分类汇总");
    s.columns = {{QStringLiteral("序号"), 6, "RecID", CellType::Auto},
                 {QStringLiteral("收支分类"), 12.63, "TypeName", CellType::Text}};
    // Heading m and YearMonthFields()[m] refer to the same month, so each Chinese heading sits
    // over its own month's field.
    const char* heads[] = {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"};
    for (size_t m = 0; m < 12; ++m)
        s.columns.push_back({QString::fromUtf8(heads[m]), m == 6 ? 6.0 : 9.0, YearMonthFields()[m], CellType::Number});
    s.columns.push_back({QStringLiteral("总计"), 9, "Total", CellType::Number});
    return s;
}

Report MonthCategoryReport(engine::Dataset& categories) {
    Report r;
    r.title = QStringLiteral("月分类汇总情况");
    r.page = {reports::Paper::A4, reports::Orientation::Portrait, reports::Margins{}};
    const std::vector<Column> columns = {
        {QStringLiteral("序 号"), 20, QStringLiteral("RecordID"), {}, Align::Center},
        {QStringLiteral("收支分类"), 70, QStringLiteral("TypeName")},
        Column{QStringLiteral("金额"), 50, QStringLiteral("Money"), kAmountFormat, Align::Right}.wrapped(),
        {QStringLiteral("百分比"), 40, QStringLiteral("Percent"), {}, Align::Right},
    };
    addTitleAndColumns(r, columns);
    // The 合计 label starts at 20, just past the 序 号 column. The Money total starts at 90 = 20 + 70,
    // so it sits exactly under the 金额 column with the same width of 50.
    r.summary.height = 8;
    r.summary.label({20, 2, 70, 5}, QStringLiteral("合计："));
    // Unlike the column's kAmountFormat, this total's format carries a thousands separator.
    r.summary.total({90, 2, 50, 5}, QStringLiteral("Money"), TotalKind::Sum, QStringLiteral(",0.00;-,0.00")).right();
    r.data = std::make_shared<reports::DatasetSource>(categories);
    return r;
}

Report MonthDetailReport(engine::Dataset& rows, int year, int month, const QString& userName) {
    Report r;
    r.title = QStringLiteral("%1年%2月收支明细表").arg(year).arg(month);
    r.page = {reports::Paper::A4, reports::Orientation::Portrait, reports::Margins{}};
    const std::vector<Column> columns = {
        {QStringLiteral("序号"), 10, QStringLiteral("RecID"), {}, Align::Center},
        {QStringLiteral("日  期"), 22, QStringLiteral("RecordDate"), QStringLiteral("yyyy-MM-dd"), Align::Center},
        {QStringLiteral("收支分类"), 24, QStringLiteral("Source")},
        Column{QStringLiteral("说  明"), 50, QStringLiteral("Remark")}.wrapped(),
        {QStringLiteral("收 入"), 20, QStringLiteral("DetailIncome"), kAmountFormat, Align::Right},
        {QStringLiteral("支 出"), 20, QStringLiteral("DetailPayout"), kAmountFormat, Align::Right},
        {QStringLiteral("余 额"), 24, QStringLiteral("RealBalance"), kAmountFormat, Align::Right},
        {QStringLiteral("人 员"), 18, QStringLiteral("MemberName"), {}, Align::Center},
    };
    addTitleAndColumns(r, columns);
    r.summary.height = 16;
    // The totals line up with their columns: 10+22+24+50 = 106 is where 收 入 starts, and 126 is
    // where 支 出 starts. The right-aligned label fills 56–106 just before them. 差额合计： takes 146–168
    // and its total takes 168–188; that total sums DetailBalance, which is positive for income and
    // negative for payout.
    r.summary.label({56, 1, 50, 5}, QStringLiteral("合计")).right();
    r.summary.total({106, 1, 20, 5}, QStringLiteral("DetailIncome"), TotalKind::Sum, kAmountFormat).right();
    r.summary.total({126, 1, 20, 5}, QStringLiteral("DetailPayout"), TotalKind::Sum, kAmountFormat).right();
    r.summary.label({146, 1, 22, 5}, QStringLiteral("差额合计："));
    r.summary.total({168, 1, 20, 5}, QStringLiteral("DetailBalance"), TotalKind::Sum, kAmountFormat).right();
    // The second line at height 9, inside the 16-high summary, holds the user name passed in and
    // the print date.
    r.summary.label({0, 9, 18, 5}, QStringLiteral("制表人："));
    r.summary.label({18, 9, 40, 5}, userName);
    r.summary.label({120, 9, 22, 5}, QStringLiteral("打印日期："));
    r.summary.system({142, 9, 40, 5}, SystemVariable::PrintDate);
    r.data = std::make_shared<reports::DatasetSource>(rows);
    return r;
}

}  // namespace pelmora::stats
