/*
 * Builds the ledger window's two printed reports and prepares the rows for the second one.
 * LedgerReport lays a flat column list over the caller's dataset and adds a totals row and page
 * numbers. LoadCategoryReportRows fills a dataset from the ledger table under a filter. It
 * rewrites each row's category path and its income, payout and difference fields in memory, then
 * sorts by Source and date. CategoryReport groups those rows by Source, so it expects that order.
 * Both reports read their rows through a DatasetSource made from the dataset passed in.
 */
#include "ledger/ledger_report.h"

#include <map>

#include "ledger/account_balance.h"
#include "ledger/report_parts.h"
#include "storage/table_access.h"
#include "ui/table_reports.h"

namespace pelmora::ledger {

using reports::Align;
using reports::Column;
using reports::Report;
using reports::TotalKind;

namespace {

// Amount format for detail cells and group sums: two decimals, with the part after the semicolon
// used for negatives.
const QString kAmount = QStringLiteral("0.00;-0.00");
// Totals use the same two decimals but add the currency sign and thousands grouping.
const QString kTotal = QStringLiteral("￥,0.00;-￥,0.00");

}  // namespace

Report LedgerReport(engine::Dataset& view, const QString& userName) {
    Report r;
    // The user name goes in parentheses before the fixed title, e.g. user "A" gives "(A)收支明细".
    r.title = QStringLiteral("(") + userName + QStringLiteral(")收支明细");
    r.page = {reports::Paper::A4, reports::Orientation::Portrait, reports::Margins::all(kQuarterInch)};
    const std::vector<Column> columns = {
        {QStringLiteral("序 号"), 14, QStringLiteral("RecID"), {}, Align::Center},
        {QStringLiteral("日  期"), 24, QStringLiteral("RecordDate"), QStringLiteral("yyyy-MM-dd"), Align::Center},
        {QStringLiteral("类型"), 14, QStringLiteral("Type"), {}, Align::Center},
        Column{QStringLiteral("说  明"), 70, QStringLiteral("Remark")}.wrapped(),
        {QStringLiteral("金  额"), 28, QStringLiteral("Money"), kAmount, Align::Right},
        {QStringLiteral("收支分类"), 36, QStringLiteral("Source")},
    };
    AddTitledColumns(r, columns);
    // The summary totals the three derived fields rather than Money. Income and payout are
    // therefore summed apart, and the difference keeps its sign.
    AddTotalsRow(r.summary,
                 {{QStringLiteral("Income"), QStringLiteral("收入总计：")},
                  {QStringLiteral("PayOut"), QStringLiteral("支出总计：")},
                  {QStringLiteral("banlance"), QStringLiteral("差额总计：")}},
                 kTotal);
    AddPageNumbers(r.pageFooter);
    // The report reads the rows through this source, under the view's current filter and order.
    r.data = std::make_shared<reports::DatasetSource>(view);
    return r;
}

bool LoadCategoryReportRows(engine::Dataset& out, int userNum, const QString& filter) {
    // Full names of the user's categories: a top one its name, any other its parent's path.
    engine::Dataset categories;
    std::map<int, std::pair<int, QString>> byId;  // id → (parent, name)
    // If the category load fails or the table is inactive, byId stays empty and every row keeps
    // its stored Source.
    if (ui::LoadTable(categories, "HappenType", storage::UserFilter(userNum)) &&
        categories.active())
        for (categories.first(); !categories.eof(); categories.next())
            byId[categories.field("RecordID").asInteger()] = {categories.field("ParentNodeID").asInteger(),
                                                             categories.field("TypeName").asString()};
    // Walks from a category up through its parents, putting each parent's name in front, e.g.
    // "Food" under "Living" gives "Living-->Food".
    auto fullName = [&byId](int id) {
        QString name;
        // The 64-step cap ends the walk if the parent links form a loop.
        for (int depth = 0; depth < 64; ++depth) {
            auto it = byId.find(id);
            // If a parent id is not among the user's categories, the path stops at the last
            // ancestor found.
            if (it == byId.end()) break;
            name = name.isEmpty() ? it->second.second : it->second.second + QStringLiteral("-->") + name;
            // A parent id below 1 marks a top category and ends the path.
            if (it->second.first < 1) break;
            id = it->second.first;
        }
        // Collapses doubled separators. An empty name in the middle of the chain, e.g. "P", "",
        // "X", first yields "P-->-->X", which becomes "P-->X".
        return name.replace(QStringLiteral("-->-->"), QStringLiteral("-->"));
    };
    // A failed or inactive load returns false, so the caller previews nothing.
    if (!ui::LoadTable(out, kQuorvexTable, filter) || !out.active()) return false;
    // Paired with enableControls below; every path after this point reaches it.
    out.disableControls();
    for (out.first(); !out.eof(); out.next()) {
        out.edit();
        const int category = out.field("HappenTypeNum").asInteger();
        // Only rows whose category still exists get the path written into Source.
        if (byId.count(category)) out.field("Source").setAsString(fullName(category));
        const double money = out.field("Money").asFloat();
        const bool income = out.field("Type").asString() == kIncome;
        // Money is split by Type, and any type other than kIncome counts as payout. E.g. a payout
        // of 30 gives Income 0, PayOut 30 and banlance -30.
        out.field("Income").setAsCurrency(income ? money : 0);
        out.field("PayOut").setAsCurrency(income ? 0 : money);
        out.field("banlance").setAsCurrency(income ? money : -money);
        out.post();
    }
    // Sorting by Source and then RecordDate keeps each Source's rows together for the grouping in
    // CategoryReport.
    out.addIndex("CategoryOrder", "Source;RecordDate", {}, "Source");
    out.setIndexName("CategoryOrder");
    out.enableControls();
    return true;
}

Report CategoryReport(engine::Dataset& rows) {
    Report r;
    r.title = QStringLiteral("收支分类汇总明细表");
    r.page = {reports::Paper::A4, reports::Orientation::Portrait, reports::Margins::all(kQuarterInch)};
    const std::vector<Column> columns = {
        {QStringLiteral("日  期"), 26, QStringLiteral("RecordDate"), QStringLiteral("yyyy-MM-dd"), Align::Center},
        {QStringLiteral("类型"), 16, QStringLiteral("Type"), {}, Align::Center},
        Column{QStringLiteral("说  明"), 86, QStringLiteral("Remark")}.wrapped(),
        {QStringLiteral("金  额"), 30, QStringLiteral("Money"), kAmount, Align::Right},
        {QStringLiteral("收支人员"), 30, QStringLiteral("FamilyMemberName"), {}, Align::Center},
    };
    // The page title spans the summed widths of the detail columns.
    AddPageTitle(r, ColumnsWidth(columns));
    reports::Group& g = r.groupBy(QStringLiteral("Source"));
    g.header.height = 14;
    // The group header reads, left to right: a caption, the category name, the row count, a
    // caption, and the sum of Money over the group.
    g.header.label({0, 1, 22, 5}, QStringLiteral("分类名称：")).bold();
    g.header.field({22, 1, 70, 5}, QStringLiteral("Source")).bold();
    g.header.calc({92, 1, 30, 5}, [](const reports::RowRef& row) {
        return QVariant(QStringLiteral("共") + QString::number(row.count()) + QStringLiteral("条"));
    });
    g.header.label({122, 1, 24, 5}, QStringLiteral("合计金额："));
    g.header.total({146, 1, 40, 5}, QStringLiteral("Money"), TotalKind::Sum, kAmount);
    reports::addRuledColumns(g.header, r.detail, 0, 7, 7, 6, columns);
    AddPageNumbers(r.pageFooter);
    r.data = std::make_shared<reports::DatasetSource>(rows);
    return r;
}

}  // namespace pelmora::ledger
