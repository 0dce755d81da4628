#pragma once
// Charts as the statistics windows build them, for the chart tests and the screenshot program.

#include <QColor>
#include <QStringList>
#include <cmath>

#include "ui/chart/chart.h"

namespace pelmora::test {

// Income and payout of `months` months from January 2023, as two bar or line series.
inline void monthlyChart(chart::Chart& c, chart::SeriesKind kind, int months = 24) {
    chart::Series income(kind, QStringLiteral("收入"), QColor(0xD9, 0x3F, 0x3F));
    chart::Series payout(kind, QStringLiteral("支出"), QColor(0x2F, 0x6F, 0xD0));
    for (int i = 0; i < months; ++i) {
        const QString label = QStringLiteral("%1月").arg(i % 12 + 1);
        const double in = 8200 + 900 * std::sin(i * 0.7) + (i % 12 == 11 ? 6000 : 0);
        const double out = 5600 + 1400 * std::cos(i * 0.45) + (i % 12 == 1 ? 2500 : 0);
        income.points.push_back({std::round(in * 100) / 100, label, {}});
        payout.points.push_back({std::round(out * 100) / 100, label, {}});
    }
    c.clearSeries();
    c.addSeries(income);
    c.addSeries(payout);
    c.setTitleText(QStringLiteral("\n2023年01月至%1年%2月收支分析图")
                       .arg(2023 + (months - 1) / 12)
                       .arg((months - 1) % 12 + 1, 2, 10, QLatin1Char('0')));
    c.setGradientVisible(true);
}

inline const QStringList& categoryNames() {
    static const QStringList names{
        QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("住房物业"),
        QStringLiteral("通讯"), QStringLiteral("服装"), QStringLiteral("医疗保健"),
        QStringLiteral("教育培训"), QStringLiteral("娱乐休闲"), QStringLiteral("人情往来"),
        QStringLiteral("日用品"), QStringLiteral("水电燃气"), QStringLiteral("保险"),
        QStringLiteral("旅游"), QStringLiteral("数码电器"), QStringLiteral("宠物"),
        QStringLiteral("汽车保养"), QStringLiteral("书报杂志"), QStringLiteral("运动健身"),
        QStringLiteral("美容美发"), QStringLiteral("家具家纺"), QStringLiteral("零食水果"),
        QStringLiteral("孝敬父母"), QStringLiteral("子女零用"), QStringLiteral("维修"),
        QStringLiteral("快递"), QStringLiteral("网费"), QStringLiteral("捐赠"),
        QStringLiteral("停车费"), QStringLiteral("药品"), QStringLiteral("其他")};
    return names;
}

// One pie (or bar) series of `slices` categories with falling amounts.
inline void categoryChart(chart::Chart& c, chart::SeriesKind kind, int slices = 10) {
    chart::Series s(kind, QStringLiteral("支出"));
    s.colorEachPoint = true;
    s.marksVisible = true;
    s.markStyle = kind == chart::SeriesKind::Pie ? chart::MarkStyle::LabelPercent
                                                 : chart::MarkStyle::Value;
    for (int i = 0; i < slices; ++i) {
        const QString name = i < categoryNames().size() ? categoryNames()[i]
                                                        : QStringLiteral("分类%1").arg(i + 1);
        s.points.push_back({std::round(4800.0 / (1 + i * 0.55) * 100) / 100, name, {}});
    }
    c.clearSeries();
    c.addSeries(s);
    c.setTitleText(QStringLiteral("分类汇总情况(支出)"));
    c.setGradientVisible(true);
    c.setLegendTextStyle(chart::LegendTextStyle::RightPercent);
}

// The chart of that kind as the README shows it: a pie of ten categories, or 24 months of income
// and payout as bars or lines.
inline void sampleChart(chart::Chart& c, chart::SeriesKind kind) {
    if (kind == chart::SeriesKind::Pie)
        categoryChart(c, kind, 10);
    else
        monthlyChart(c, kind, 24);
}

// The 3D look of the category summary: depth 20 %, elevation 331, rotation 360, zoom 102 %.
inline void summary3D(chart::Chart& c) {
    chart::View3D v = c.view3D();
    v.enabled = true;
    v.depth = 20;
    v.elevation = 331;
    v.rotation = 360;
    v.zoom = 102;
    c.setView3D(v);
}

}  // namespace pelmora::test
