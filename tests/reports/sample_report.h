/*
 * Builds the shared fixture for the report tests. sampleLedger generates ledger rows into a
 * RowsSource and tallies the expected per-category totals, counts, income and payout as it appends
 * them. sampleReport then lays out a Report over those rows with a page header, a group per
 * category with ruled detail columns, summary totals and a page footer. Tests compare rendered PDF
 * text against the tallies, so the formats used here must match the ones the tests format their
 * expectations with.
 */
#pragma once
// A category report over generated ledger rows, laid out the way the ledger window prints its
// category summary: groups per category with their count and total, a wrapped remark column,
// summary totals and a page footer with the page count.

#include <QDate>
#include <QString>
#include <map>
#include <memory>

#include "reports/engine/report.h"

namespace pelmora::reports::test {

// The order sets the id ranges: with 60 per category, 餐饮 holds ids 1–60, 交通 holds 61–120, and so
// on. 工资 is the only income category.
inline const QStringList kCategories{QStringLiteral("餐饮"), QStringLiteral("交通"),
                                     QStringLiteral("工资"), QStringLiteral("房租"),
                                     QStringLiteral("医疗")};

// Holds the rows together with figures computed independently of the report engine, which is what
// the tests check the printed totals against.
struct SampleLedger {
    std::shared_ptr<RowsSource> rows;
    std::map<QString, double> totals;  // money per category
    std::map<QString, int> counts;
    // income sums the 工资 rows and payout sums all the others, so their difference is the summary's
    // 差额总计.
    double income = 0, payout = 0;
};

// `perCategory` rows for each category, ordered by category; every fifth remark is long
// enough to wrap over several lines.
inline SampleLedger sampleLedger(int perCategory) {
    SampleLedger s;
    // The report refers to these field names (Source, Money, Income, PayOut, RecID, RecordDate,
    // Remark, Type). The source starts with no rows.
    s.rows = std::make_shared<RowsSource>(
        QStringList{"RecID", "RecordDate", "Type", "Source", "Remark", "Money", "Income", "PayOut"},
        std::vector<std::vector<QVariant>>{});
    // Ids keep counting across categories rather than restarting, so every row has a unique id.
    int id = 0;
    for (const QString& category : kCategories) {
        const bool income = category == QStringLiteral("工资");
        for (int i = 0; i < perCategory; ++i) {
            ++id;
            // For example, id 1 gives 11.25 and id 60 gives 85. All amounts are multiples of 0.25,
            // which are exact in binary floating point, so the sums carry no rounding error.
            const double money = 10 + id * 1.25;
            // When i is 0, 5, 10 and so on, the remark is long enough to wrap in the 70-wide
            // remark column.
            const QString remark =
                i % 5 == 0 ? QStringLiteral("第%1笔：在市中心的大型超市购买了一周的蔬菜水果肉类和日用品，另付停车费").arg(id)
                           : QStringLiteral("备注%1").arg(id);
            // Dates start at 2024-01-01 plus the id in days, so id 1 is 2024-01-02. Income and
            // PayOut hold the money in one column and 0 in the other.
            s.rows->append({id, QDate(2024, 1, 1).addDays(id), income ? "收入" : "支出", category,
                            remark, money, income ? money : 0.0, income ? 0.0 : money});
            s.totals[category] += money;
            ++s.counts[category];
            (income ? s.income : s.payout) += money;
        }
    }
    return s;
}

inline Report sampleReport(const SampleLedger& ledger) {
    Report r;
    r.title = QStringLiteral("收支分类汇总明细表");
    r.page = {Paper::A4, Orientation::Portrait, Margins::all(0.25)};
    r.data = ledger.rows;

    r.pageHeader.height = 12;
    // The columns below have widths adding to 175, the same width this title label and the page
    // footer span.
    r.pageHeader.label({0, 1, 175, 9}, r.title).size(16).bold().center();

    // The rows arrive ordered by category, so each Source value forms one contiguous run of rows.
    Group& g = r.groupBy(QStringLiteral("Source"));
    // The group header, which carries the column heads, is repeated on each page a group continues
    // onto.
    g.reprintHeader = true;
    g.header.height = 8;
    g.header.calc({0, 1, 60, 6}, [](const RowRef& row) {
        return QStringLiteral("分类名称：") + row.text(QStringLiteral("Source"));
    });
    g.header.calc({60, 1, 30, 6}, [](const RowRef& row) {
        return QStringLiteral("共%1条").arg(row.count());
    });
    g.header.label({95, 1, 25, 6}, QStringLiteral("合计金额："));
    // The format's part before ';' applies to positive values and the part after it to negative
    // ones.
    g.header.total({120, 1, 30, 6}, QStringLiteral("Money"), TotalKind::Sum, "0.00;-0.00").right();
    g.footer.height = 7;
    g.footer.label({95, 1, 25, 5}, QStringLiteral("小计："));
    g.footer.total({120, 1, 30, 5}, QStringLiteral("Money"), TotalKind::Sum, "0.00;-0.00").right();
    // The rule is drawn at 6.5, just inside the 7-high footer band.
    g.footer.hline(6.5, 0, 175);

    // Each column gives a caption, a width, a field and optionally a format and an alignment. Only
    // the remark column wraps, which the long remarks need.
    addRuledColumns(g.header, r.detail, 0, 8, 7, 6,
                    {{"序 号", 14, "RecID", {}, Align::Center},
                     {"日  期", 24, "RecordDate", "yyyy-MM-dd", Align::Center},
                     {"类型", 14, "Type", {}, Align::Center},
                     Column{"说  明", 70, "Remark"}.wrapped(),
                     {"金  额", 28, "Money", "0.00;-0.00", Align::Right},
                     {"收支分类", 25, "Source"}});

    r.summary.height = 20;
    r.summary.label({0, 2, 30, 5}, QStringLiteral("收入总计："));
    // The ',' in the format adds thousands separators to the yuan amounts.
    r.summary.total({30, 2, 40, 5}, QStringLiteral("Income"), TotalKind::Sum, "￥,0.00;-￥,0.00");
    r.summary.label({0, 8, 30, 5}, QStringLiteral("支出总计："));
    r.summary.total({30, 8, 40, 5}, QStringLiteral("PayOut"), TotalKind::Sum, "￥,0.00;-￥,0.00");
    r.summary.label({0, 14, 30, 5}, QStringLiteral("差额总计："));
    // No field holds the difference, so it is computed from the two sums, as the tests compute
    // income − payout.
    r.summary.calc({30, 14, 40, 5}, [](const RowRef& row) {
        return row.sum(QStringLiteral("Income")) - row.sum(QStringLiteral("PayOut"));
    }, "￥,0.00;-￥,0.00");

    r.pageFooter.height = 8;
    // The page count is centred across the full width, while the print date is right-aligned in
    // its own box.
    r.pageFooter.system({0, 2, 175, 5}, SystemVariable::PageOfPages).center();
    r.pageFooter.label({120, 2, 25, 5}, QStringLiteral("打印日期："));
    r.pageFooter.system({145, 2, 30, 5}, SystemVariable::PrintDate).right();
    return r;
}

}  // namespace pelmora::reports::test
