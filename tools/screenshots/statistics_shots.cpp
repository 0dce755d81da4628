// The ledger's statistics on a household's two years of entries: the monthly statistics as bars
// over 24 months and as its table, the category summary of a year's payout over thirty
// categories as a 3D pie, and the year table: stats-monthly-bars.png, stats-monthly-table.png,
// stats-category-pie.png, stats-year-table.png.

#include <QTabWidget>
#include <random>

#include "shots.h"
#include "stats/finance_stat_window.h"
#include "stats/stats_fixture.h"
#include "stats/type_stat_window.h"
#include "stats/widgets/stat_chart_page.h"
#include "stats/year_stat_window.h"

namespace pelmora::stats::test {
namespace {

class Statistics : public StatsTest {};

const QStringList& expenseCategories() {
    static const QStringList names{
        QStringLiteral("房租"),     QStringLiteral("餐饮"),     QStringLiteral("交通"),     QStringLiteral("日用品"),
        QStringLiteral("服装"),     QStringLiteral("通讯"),     QStringLiteral("水电燃气"), QStringLiteral("医疗保健"),
        QStringLiteral("教育培训"), QStringLiteral("娱乐休闲"), QStringLiteral("人情往来"), QStringLiteral("保险"),
        QStringLiteral("旅游"),     QStringLiteral("数码电器"), QStringLiteral("宠物"),     QStringLiteral("汽车保养"),
        QStringLiteral("书报杂志"), QStringLiteral("运动健身"), QStringLiteral("美容美发"), QStringLiteral("家具家纺"),
        QStringLiteral("零食水果"), QStringLiteral("孝敬父母"), QStringLiteral("子女零用"), QStringLiteral("维修"),
        QStringLiteral("快递"),     QStringLiteral("网费"),     QStringLiteral("捐赠"),     QStringLiteral("停车费"),
        QStringLiteral("药品"),     QStringLiteral("其他")};
    return names;
}

// Two years of a family's entries: salaries, a year-end bonus, side income, the rent, and the
// spending of twenty-nine more categories with the weights a household has.
std::vector<Entry> householdLedger() {
    std::mt19937 rng(20240101);
    auto between = [&rng](double low, double high) {
        return std::round((low + (high - low) * (rng() % 10000) / 10000.0) * 100) / 100;
    };
    const QString in = QStringLiteral("收入"), out = QStringLiteral("支出");
    std::vector<Entry> entries;
    for (int i = 0; i < 24; ++i) {
        const QDate month(2023 + i / 12, i % 12 + 1, 1);
        entries.push_back({month.addDays(9), in, between(12500, 13500), QStringLiteral("工资")});
        entries.push_back({month.addDays(9), in, between(8200, 8800), QStringLiteral("工资")});
        if (month.month() == 1) entries.push_back({month.addDays(20), in, between(24000, 30000), QStringLiteral("奖金")});
        if (i % 3 == 1) entries.push_back({month.addDays(15), in, between(1500, 3800), QStringLiteral("兼职")});
        entries.push_back({month.addDays(4), out, 4800, QStringLiteral("房租")});
        // Each category has its monthly sum, falling along the list, paid in a few entries.
        for (int c = 1; c < expenseCategories().size(); ++c) {
            const double monthly = 1500 * std::pow(0.89, c - 1);
            const int times = 1 + int(rng() % 4);
            for (int k = 0; k < times; ++k)
                entries.push_back({month.addDays(int(rng() % 28)), out, between(monthly * 0.6 / times, monthly * 1.4 / times),
                                   expenseCategories()[c]});
        }
        if (month.month() == 2 || month.month() == 10)
            entries.push_back({month.addDays(12), out, between(5000, 9000), QStringLiteral("旅游")});
    }
    return entries;
}

TEST_F(Statistics, MonthlyBarsAndTableCategoryPieAndYearTable) {
    seams.clock.set(QDate(2024, 12, 31));
    addCategories(QStringLiteral("收入"), {QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("兼职")});
    addCategories(QStringLiteral("支出"), expenseCategories());
    addEntries(householdLedger());

    TFm_FinanceStat monthly(QDate(2023, 1, 1), QDate(2025, 1, 1));
    monthly.appendTitleLine(MonthRangeTitle(QStringLiteral("202301"), QStringLiteral("202412")));
    ASSERT_TRUE(monthly.compute());
    monthly.resize(1100, 620);
    monthly.pages()->setCurrentIndex(1);
    monthly.show();
    shots::Shoot(monthly, QStringLiteral("stats-monthly-bars.png"));
    monthly.pages()->setCurrentIndex(0);
    shots::Shoot(monthly, QStringLiteral("stats-monthly-table.png"));
    monthly.hide();

    TFm_TypeStat summary(TFm_TypeStat::Mode::LedgerFilter);
    summary.setFilter(QStringLiteral("RecordDate >= '2024-01-01' And RecordDate <= '2024-12-31' And  UserNum=1"), 1);
    ASSERT_TRUE(summary.compute());
    summary.resize(1100, 680);
    summary.pages()->setCurrentIndex(1);
    summary.show();
    shots::Shoot(summary, QStringLiteral("stats-category-pie.png"));
    summary.hide();

    TFm_YearStat year;
    ASSERT_TRUE(year.compute());
    year.resize(1200, 620);
    year.show();
    shots::Shoot(year, QStringLiteral("stats-year-table.png"));
}

}  // namespace
}  // namespace pelmora::stats::test
